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

bool Image::save_png(const std::string& path, std::string* error) const {
  auto fail = [error](std::string why) {
    if (error) *error = why.empty() ? "the image writer gave no reason" : std::move(why);
    return false;
  };
  if (empty()) return fail("the image is empty");
  // An old message may linger in SDL's error slot: only this call's counts.
  SDL_ClearError();
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<Rgba*>(px_.data()), w_, h_, 32, w_ * 4,
                                                      SDL_PIXELFORMAT_RGBA32);
  if (!s) return fail(SDL_GetError());
  int rc = IMG_SavePNG(s, path.c_str());
  SDL_FreeSurface(s);
  if (rc != 0) return fail(SDL_GetError());
  return true;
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
    const Rgba* s_row = &src.px_[size_t(y - oy) * src.w_ + (x0 - ox)];
    Rgba* d_row = &px_[size_t(y) * w_ + x0];
    for (int i = 0, n = x1 - x0; i < n; ++i) {
      const Rgba s = s_row[i];
      if (s.a == 0) continue;
      Rgba& d = d_row[i];
      // An opaque source, or a transparent destination, takes the source as
      // it is (what the mix below gives, without its cost).
      if (s.a == 255 || d.a == 0) {
        d = s;
        continue;
      }
      // Source over destination, straight alpha; values are never negative,
      // so adding a half and truncating rounds to nearest.
      const float sa = s.a / 255.0f, db = d.a / 255.0f * (1 - sa);
      const float oa = sa + db, inv = 1 / oa;
      auto mix = [&](uint8_t sc, uint8_t dc) { return uint8_t((sc * sa + dc * db) * inv + 0.5f); };
      d = {mix(s.r, d.r), mix(s.g, d.g), mix(s.b, d.b), uint8_t(oa * 255 + 0.5f)};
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
  auto row_has = [&](int y) {
    const Rgba* r = &px_[size_t(y) * w_];
    for (int x = 0; x < w_; ++x)
      if (r[x].a > threshold) return true;
    return false;
  };
  // The first and last rows holding such a pixel, then within them the
  // columns, each row scanned only outside the columns already found.
  int y0 = 0;
  while (y0 < h_ && !row_has(y0)) ++y0;
  if (y0 == h_) return {};
  int y1 = h_ - 1;
  while (y1 > y0 && !row_has(y1)) --y1;
  int x0 = w_, x1 = -1;
  for (int y = y0; y <= y1; ++y) {
    const Rgba* r = &px_[size_t(y) * w_];
    for (int x = 0; x < x0; ++x)
      if (r[x].a > threshold) {
        x0 = x;
        break;
      }
    for (int x = w_ - 1; x > x1; --x)
      if (r[x].a > threshold) {
        x1 = x;
        break;
      }
  }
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

// The filter taps of one pass: for each destination index, the first
// source index and `span` normalised weights (zero-padded).
struct Taps {
  int span = 0;
  std::vector<int> first;
  std::vector<float> weights;
};

Taps taps(int src_len, int dst_len) {
  Taps t;
  const double scale = double(dst_len) / src_len;
  const double support = scale < 1 ? 3 / scale : 3;
  const double filter_scale = scale < 1 ? scale : 1;
  t.span = int(std::ceil(support)) * 2 + 2;
  t.first.resize(size_t(dst_len));
  t.weights.assign(size_t(dst_len) * t.span, 0.0f);
  std::vector<double> w(size_t(t.span));
  for (int d = 0; d < dst_len; ++d) {
    const double center = (d + 0.5) / scale - 0.5;
    const int lo = std::max(0, int(std::floor(center - support)));
    const int hi = std::min({src_len - 1, int(std::ceil(center + support)), lo + t.span - 1});
    double sum = 0;
    for (int s = lo; s <= hi; ++s) sum += w[size_t(s - lo)] = lanczos3((s - center) * filter_scale);
    if (sum == 0) sum = 1;
    t.first[size_t(d)] = lo;
    for (int s = lo; s <= hi; ++s) t.weights[size_t(d) * t.span + (s - lo)] = float(w[size_t(s - lo)] / sum);
  }
  return t;
}

// Separable resampling of premultiplied float pixels (4 floats a pixel):
// down the columns first, whose inner loop walks whole rows (and so
// vectorises), then along the rows of the shorter result.
// Built for AVX2 as well where the compiler can, picked when the processor has it.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define VH_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define VH_VECTOR_CLONES
#endif

VH_VECTOR_CLONES void resample_columns(const std::vector<float>& in, int w, int h, int nh, std::vector<float>& out) {
  const Taps t = taps(h, nh);
  const size_t stride = size_t(w) * 4;
  out.assign(stride * nh, 0.0f);
  for (int d = 0; d < nh; ++d) {
    const int lo = t.first[size_t(d)];
    const int n = std::min(t.span, h - lo);
    float* __restrict dst = &out[size_t(d) * stride];
    const float* wt = &t.weights[size_t(d) * t.span];
    int k = 0;
    // Four source rows at a time: the destination row is read and written
    // a quarter as often.
    for (; k + 4 <= n; k += 4) {
      const float w0 = wt[k], w1 = wt[k + 1], w2 = wt[k + 2], w3 = wt[k + 3];
      const float* __restrict s0 = &in[size_t(lo + k) * stride];
      const float* __restrict s1 = s0 + stride;
      const float* __restrict s2 = s1 + stride;
      const float* __restrict s3 = s2 + stride;
      for (size_t i = 0; i < stride; ++i) dst[i] += s0[i] * w0 + s1[i] * w1 + s2[i] * w2 + s3[i] * w3;
    }
    for (; k < n; ++k) {
      const float* __restrict src = &in[size_t(lo + k) * stride];
      for (size_t i = 0; i < stride; ++i) dst[i] += src[i] * wt[k];
    }
  }
}

// Along rows: each destination pixel sums its taps as one 4-float vector.
#if defined(__GNUC__)
typedef float Px4 __attribute__((vector_size(16)));
#endif

VH_VECTOR_CLONES void resample_rows(const std::vector<float>& in, int w, int h, int nw, std::vector<float>& out) {
  const Taps t = taps(w, nw);
  out.resize(size_t(nw) * h * 4);
  for (int y = 0; y < h; ++y) {
    const float* row = &in[size_t(y) * w * 4];
    float* dst = &out[size_t(y) * nw * 4];
    for (int d = 0; d < nw; ++d) {
      const int lo = t.first[size_t(d)];
      const int n = std::min(t.span, w - lo);
      const float* wt = &t.weights[size_t(d) * t.span];
      const float* p = row + size_t(lo) * 4;
#if defined(__GNUC__)
      Px4 acc = {0, 0, 0, 0};
      for (int k = 0; k < n; ++k, p += 4) {
        Px4 v;
        std::memcpy(&v, p, sizeof v);
        acc += v * wt[k];
      }
      std::memcpy(dst + size_t(d) * 4, &acc, sizeof acc);
#else
      float a0 = 0, a1 = 0, a2 = 0, a3 = 0;
      for (int k = 0; k < n; ++k, p += 4) a0 += p[0] * wt[k], a1 += p[1] * wt[k], a2 += p[2] * wt[k], a3 += p[3] * wt[k];
      dst[d * 4] = a0, dst[d * 4 + 1] = a1, dst[d * 4 + 2] = a2, dst[d * 4 + 3] = a3;
#endif
    }
  }
}

// Working buffers kept between calls: fresh multi-megabyte buffers on every
// resize cost more in page faults than the filtering itself.
struct Scratch {
  std::vector<float> a, b;
};
Scratch& scratch() {
  thread_local Scratch s;
  return s;
}
}  // namespace

Image Image::scaled(int nw, int nh) const {
  if (empty() || nw <= 0 || nh <= 0) return Image(std::max(0, nw), std::max(0, nh));
  Scratch& sc = scratch();
  std::vector<float>& f = sc.a;
  f.resize(px_.size() * 4);
  for (size_t i = 0; i < px_.size(); ++i) {
    const float a = px_[i].a * (1 / 255.0f);
    f[i * 4] = px_[i].r * a, f[i * 4 + 1] = px_[i].g * a, f[i * 4 + 2] = px_[i].b * a, f[i * 4 + 3] = a;
  }
  resample_columns(sc.a, w_, h_, nh, sc.b);  // b: w_ x nh
  resample_rows(sc.b, w_, nh, nw, sc.a);     // a: nw x nh
  const std::vector<float>& v = sc.a;
  Image out(nw, nh);
  // Rounded half up after clamping: the same as rounding to nearest, then
  // clamping, for every value.
  auto to_byte = [](float x) { return uint8_t(std::clamp(x, 0.0f, 255.0f) + 0.5f); };
  for (size_t i = 0; i < out.px_.size(); ++i) {
    float a = std::clamp(v[i * 4 + 3], 0.0f, 1.0f);
    if (a <= 0) {
      out.px_[i] = {0, 0, 0, 0};
      continue;
    }
    const float inv = 1.0f / a;
    out.px_[i] = {to_byte(v[i * 4] * inv), to_byte(v[i * 4 + 1] * inv), to_byte(v[i * 4 + 2] * inv), to_byte(a * 255)};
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
