#include "platform/Image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vh::ui {

Image::Image(int w, int h, Rgba fill) : w_(std::max(0, w)), h_(std::max(0, h)), px_(size_t(w_) * h_, fill) {}

Image Image::load(const std::string& path) {
  SDL_Surface* raw = IMG_Load(path.c_str());
  if (!raw) return {};
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(raw);
  if (!s) return {};
  Image img(s->w, s->h);
  SDL_LockSurface(s);
  for (int y = 0; y < s->h; ++y) {
    const auto* row = static_cast<const uint8_t*>(s->pixels) + size_t(y) * s->pitch;
    std::memcpy(&img.px_[size_t(y) * img.w_], row, size_t(s->w) * 4);
  }
  SDL_UnlockSurface(s);
  SDL_FreeSurface(s);
  return img;
}

bool Image::save_png(const std::string& path) const {
  if (empty()) return false;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<Rgba*>(px_.data()), w_, h_, 32, w_ * 4,
                                                      SDL_PIXELFORMAT_RGBA32);
  if (!s) return false;
  int rc = IMG_SavePNG(s, path.c_str());
  SDL_FreeSurface(s);
  return rc == 0;
}

Image Image::region(PixelRect r) const {
  int x0 = std::clamp(r.x, 0, w_), y0 = std::clamp(r.y, 0, h_);
  int x1 = std::clamp(r.x + r.w, 0, w_), y1 = std::clamp(r.y + r.h, 0, h_);
  Image out(x1 - x0, y1 - y0);
  for (int y = y0; y < y1; ++y)
    std::copy_n(&px_[size_t(y) * w_ + x0], x1 - x0, &out.px_[size_t(y - y0) * out.w_]);
  return out;
}

void Image::blend(const Image& src, int ox, int oy) {
  int x0 = std::max(0, ox), y0 = std::max(0, oy);
  int x1 = std::min(w_, ox + src.w_), y1 = std::min(h_, oy + src.h_);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      Rgba s = src.at(x - ox, y - oy);
      if (s.a == 0) continue;
      Rgba& d = px_[size_t(y) * w_ + x];
      float sa = s.a / 255.0f, da = d.a / 255.0f;
      float oa = sa + da * (1 - sa);
      auto mix = [&](uint8_t sc, uint8_t dc) {
        return uint8_t(std::lround((sc * sa + dc * da * (1 - sa)) / oa));
      };
      d = {mix(s.r, d.r), mix(s.g, d.g), mix(s.b, d.b), uint8_t(std::lround(oa * 255))};
    }
  }
}

void Image::tint(Color c) {
  auto mul = [](uint8_t v, float k) { return uint8_t(std::clamp<long>(std::lround(v * k), 0, 255)); };
  for (auto& p : px_) p = {mul(p.r, c.r), mul(p.g, c.g), mul(p.b, c.b), mul(p.a, c.a)};
}

void Image::grey_out() {
  for (auto& p : px_) {
    auto l = uint8_t(std::lround(0.299 * p.r + 0.587 * p.g + 0.114 * p.b));
    p = {l, l, l, p.a};
  }
}

PixelRect Image::opaque_bounds(uint8_t threshold) const {
  int x0 = w_, y0 = h_, x1 = -1, y1 = -1;
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x)
      if (at(x, y).a > threshold) {
        x0 = std::min(x0, x), y0 = std::min(y0, y);
        x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
  if (x1 < 0) return {};
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

Image Image::trimmed(uint8_t threshold) const { return region(opaque_bounds(threshold)); }

namespace {
double lanczos3(double x) {
  x = std::fabs(x);
  if (x < 1e-9) return 1;
  if (x >= 3) return 0;
  double px = M_PI * x;
  return 3 * std::sin(px) * std::sin(px / 3) / (px * px);
}

// One pass of separable resampling along rows (horizontal) of premultiplied
// float pixels.
std::vector<float> resample(const std::vector<float>& in, int w, int h, int nw, bool horizontal) {
  // `nw` is the new length along the pass.
  int src_len = horizontal ? w : h, dst_len = nw;
  int other = horizontal ? h : w;
  std::vector<float> out(size_t(dst_len) * other * 4, 0.0f);
  double scale = double(dst_len) / src_len;
  double support = scale < 1 ? 3 / scale : 3;
  double filter_scale = scale < 1 ? scale : 1;
  for (int d = 0; d < dst_len; ++d) {
    double center = (d + 0.5) / scale - 0.5;
    int lo = std::max(0, int(std::floor(center - support)));
    int hi = std::min(src_len - 1, int(std::ceil(center + support)));
    std::vector<double> wts;
    double sum = 0;
    for (int s = lo; s <= hi; ++s) {
      double wt = lanczos3((s - center) * filter_scale);
      wts.push_back(wt);
      sum += wt;
    }
    if (sum == 0) sum = 1;
    for (int o = 0; o < other; ++o) {
      double acc[4] = {0, 0, 0, 0};
      for (int s = lo; s <= hi; ++s) {
        size_t idx = horizontal ? (size_t(o) * w + s) * 4 : (size_t(s) * w + o) * 4;
        double wt = wts[size_t(s - lo)] / sum;
        for (int k = 0; k < 4; ++k) acc[k] += in[idx + k] * wt;
      }
      size_t di = horizontal ? (size_t(o) * dst_len + d) * 4 : (size_t(d) * w + o) * 4;
      for (int k = 0; k < 4; ++k) out[di + k] = float(acc[k]);
    }
  }
  return out;
}
}  // namespace

Image Image::scaled(int nw, int nh) const {
  if (empty() || nw <= 0 || nh <= 0) return Image(std::max(0, nw), std::max(0, nh));
  std::vector<float> f(px_.size() * 4);
  for (size_t i = 0; i < px_.size(); ++i) {
    float a = px_[i].a / 255.0f;
    f[i * 4] = px_[i].r * a, f[i * 4 + 1] = px_[i].g * a, f[i * 4 + 2] = px_[i].b * a, f[i * 4 + 3] = a;
  }
  auto hpass = resample(f, w_, h_, nw, true);
  auto vpass = resample(hpass, nw, h_, nh, false);
  Image out(nw, nh);
  for (size_t i = 0; i < out.px_.size(); ++i) {
    float a = std::clamp(vpass[i * 4 + 3], 0.0f, 1.0f);
    auto un = [&](float v) { return uint8_t(a > 0 ? std::clamp(std::lround(v / a), 0L, 255L) : 0); };
    out.px_[i] = {un(vpass[i * 4]), un(vpass[i * 4 + 1]), un(vpass[i * 4 + 2]), uint8_t(std::lround(a * 255))};
  }
  return out;
}

Image Image::silhouette(int grow, Rgba color) const {
  grow = std::max(0, grow);
  Image out(w_ + 2 * grow, h_ + 2 * grow);
  const int g2 = grow * grow;
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      if (at(x, y).a == 0) continue;
      for (int dy = -grow; dy <= grow; ++dy)
        for (int dx = -grow; dx <= grow; ++dx) {
          if (dx * dx + dy * dy > g2) continue;
          Rgba& d = out.px_[size_t(y + grow + dy) * out.w_ + (x + grow + dx)];
          uint8_t a = std::max(d.a, at(x, y).a);
          d = {color.r, color.g, color.b, uint8_t(a * color.a / 255)};
        }
    }
  return out;
}

}  // namespace vh::ui
