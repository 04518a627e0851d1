#include "platform/Renderer.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/CanvasItem.h"
#include "platform/Control.h"
#include "platform/FontCache.h"
#include "platform/Layer.h"
#include "platform/SceneTree.h"

namespace vh::ui {

namespace {

// Entries not used for this many frames are destroyed.
constexpr uint64_t kKeepFrames = 180;

Uint8 to8(float v) { return Uint8(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

// Quantised text of a number for cache keys (1/8 pixel).
void key_num(std::string& k, double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%ld,", long(std::lround(v * 8)));
  k += buf;
}

// The pixels of a cairo ARGB32 surface (premultiplied) in straight alpha.
std::vector<uint32_t> straight_pixels(cairo_surface_t* s) {
  cairo_surface_flush(s);
  int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  int stride = cairo_image_surface_get_stride(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  std::vector<uint32_t> px(size_t(w) * h);
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
    for (int x = 0; x < w; ++x) {
      uint32_t p = row[x];
      uint32_t a = p >> 24;
      if (a == 0) {
        px[size_t(y) * w + x] = 0;
        continue;
      }
      uint32_t rr = ((p >> 16) & 0xFF) * 255 / a, gg = ((p >> 8) & 0xFF) * 255 / a, bb = (p & 0xFF) * 255 / a;
      px[size_t(y) * w + x] = (a << 24) | (std::min(rr, 255u) << 16) | (std::min(gg, 255u) << 8) | std::min(bb, 255u);
    }
  }
  return px;
}

SDL_Texture* make_texture(SDL_Renderer* r, const uint32_t* px, int w, int h, int pitch_px) {
  SDL_Texture* tex = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
  if (!tex) return nullptr;
  SDL_UpdateTexture(tex, nullptr, px, pitch_px * 4);
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  return tex;
}

// A texture of RGBA pixels in the layout of the render target (ARGB, as the
// shapes' are), so that copying it converts nothing.
SDL_Texture* native_texture(SDL_Renderer* r, const void* rgba, int w, int h, int pitch) {
  std::vector<uint32_t> px(size_t(w) * h);
  if (SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGBA32, rgba, pitch, SDL_PIXELFORMAT_ARGB8888, px.data(), w * 4) != 0)
    return nullptr;
  return make_texture(r, px.data(), w, h, w);
}

void rounded_rect(cairo_t* cr, double x, double y, double w, double h, const std::array<double, 4>& rad) {
  double m = std::min(w, h) / 2;
  double tl = std::min(rad[0], m), tr = std::min(rad[1], m), br = std::min(rad[2], m), bl = std::min(rad[3], m);
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - tr, y + tr, tr, -M_PI / 2, 0);
  cairo_arc(cr, x + w - br, y + h - br, br, 0, M_PI / 2);
  cairo_arc(cr, x + bl, y + h - bl, bl, M_PI / 2, M_PI);
  cairo_arc(cr, x + tl, y + tl, tl, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void set_source(cairo_t* cr, Color c) {
  cairo_set_source_rgba(cr, std::clamp(c.r, 0.f, 1.f), std::clamp(c.g, 0.f, 1.f), std::clamp(c.b, 0.f, 1.f),
                        std::clamp(c.a, 0.f, 1.f));
}

// A destination on whole pixels: each edge rounded on its own, so pieces
// that share an edge (a nine-patch's parts, tiles, cells side by side) meet
// on the same pixel at any scale. The software renderer would truncate the
// position and the size separately instead, which opens one-pixel gaps
// between neighbours whose edges fall between pixels. Sizes keep their sign
// (mirrored transforms).
Rect2 on_pixels(const Rect2& r) {
  const float x0 = std::round(r.pos.x), y0 = std::round(r.pos.y);
  return {{x0, y0}, {std::round(r.pos.x + r.size.x) - x0, std::round(r.pos.y + r.size.y) - y0}};
}

SDL_Rect to_sdl(const Rect2& r) {
  int x0 = int(std::floor(r.pos.x)), y0 = int(std::floor(r.pos.y));
  int x1 = int(std::ceil(r.pos.x + r.size.x)), y1 = int(std::ceil(r.pos.y + r.size.y));
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

}  // namespace

Renderer::Renderer(SDL_Renderer* r) : r_(r) {
  SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(r_, &w, &h);
  viewport_px_ = {{0, 0}, {float(w), float(h)}};
}

void Renderer::release(Cached& c) {
  if (c.tex) SDL_DestroyTexture(c.tex);
  for (auto& t : c.tiles) SDL_DestroyTexture(t.tex);
  c.tex = nullptr;
  c.tiles.clear();
}

Renderer::~Renderer() {
  for (auto* cache : {&shapes_, &texts_, &scaled_})
    for (auto& [k, c] : *cache) release(c);
  for (auto& [k, c] : textures_) release(c);
  for (auto& [k, set] : tiled_) release(set);
  if (backdrop_.tex) SDL_DestroyTexture(backdrop_.tex);
  if (scene_.tex) SDL_DestroyTexture(scene_.tex);
  if (kept_.tex) SDL_DestroyTexture(kept_.tex);
}

void Renderer::render(SceneTree& tree, Color clear) {
  ++frame_;
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(r_, &w, &h);
  viewport_px_ = {{0, 0}, {float(w), float(h)}};
  clear_rgba_ = uint32_t(to8(clear.r)) << 24 | uint32_t(to8(clear.g)) << 16 | uint32_t(to8(clear.b)) << 8 | to8(clear.a);
  blank_ = true;
  Transform2 to_px = tree.window().canvas_to_pixels();
  Vec2 vp = tree.viewport_size();
  // Everything outside the visible canvas is a band: clip to it.
  Rect2 clip = to_px.apply(Rect2{{0, 0}, vp}).intersection(viewport_px_);
  drawn_.clear();
  scene_count_ = kNoScene;
  flatten(&tree.root(), to_px, kWhite, clip);
  const Plan plan = plan_frame();
  SDL_RenderSetClipRect(r_, nullptr);
  size_t i = plan.copied;
  const bool recording = plan.record_to > plan.copied && begin_keeping(*plan.kept, plan.copied > 0);
  if (plan.copied > 0 && !recording) copy_whole(plan.kept->tex);
  if (!recording && plan.copied == 0) clear_target();
  if (recording) {
    for (; i < plan.record_to; ++i) draw_item(drawn_[i]);
    end_keeping(plan.key, plan.record_to);
  }
  for (; i < drawn_.size(); ++i) {
    // What follows the page beneath a window is drawn over it, not over a
    // cleared target.
    if (i >= scene_count_) blank_ = false;
    draw_item(drawn_[i]);
  }
  SDL_RenderSetClipRect(r_, nullptr);
  evict();
}

void Renderer::clear_target() {
  SDL_RenderSetClipRect(r_, nullptr);
  SDL_SetRenderDrawColor(r_, Uint8(clear_rgba_ >> 24), Uint8(clear_rgba_ >> 16), Uint8(clear_rgba_ >> 8),
                         Uint8(clear_rgba_));
  SDL_RenderClear(r_);
}

namespace {

/// Where a node is drawn: its transform to pixels, the modulation it
/// passes on, its clip and the node as a drawing item (null for others).
struct Placed {
  Transform2 t;
  Color modulate;
  Rect2 clip;
  CanvasItem* item = nullptr;
};

/// False when the node and its subtree draw nothing (hidden, or clipped
/// away).
bool place(Node* n, const Transform2& parent_px, Color modulate, const Rect2& clip, Placed& p) {
  if (!n->visible()) return false;
  p.t = parent_px;
  p.modulate = modulate;
  p.clip = clip;
  if (auto* layer = dynamic_cast<Layer*>(n)) p.t = parent_px * layer->transform();
  p.item = dynamic_cast<CanvasItem*>(n);
  if (p.item) {
    p.t = parent_px * p.item->local_transform();
    p.modulate = modulate * p.item->modulate();
    // A clipping control clips its own drawing and its children's.
    if (auto* c = dynamic_cast<Control*>(n); c && c->clip_contents()) {
      p.clip = clip.intersection(p.t.apply(Rect2{{0, 0}, c->size()}));
      if (p.clip.empty()) return false;
    }
  }
  return true;
}

}  // namespace

void Renderer::flatten(Node* n, const Transform2& parent_px, Color modulate, const Rect2& clip) {
  Placed p;
  if (!place(n, parent_px, modulate, clip, p)) return;
  if (p.item) {
    const DrawList& list = p.item->draw_list();
    if (!list.empty()) drawn_.push_back({&list, p.t, p.modulate * p.item->self_modulate(), p.clip});
    // The first item shown that ends the backdrop counts, with its own
    // drawing and not its children's.
    if (p.item->ends_backdrop() && scene_count_ == kNoScene) scene_count_ = drawn_.size();
  }
  for (size_t i = 0; i < n->child_count(); ++i) flatten(n->child(i), p.t, p.modulate, p.clip);
}

void Renderer::draw_item(const Drawn& d) {
  const DrawList& list = *d.list;
  set_clip(d.clip);
  size_t from = 0;
  // (A list's own backdrop is drawn into the target; not while the target
  // is a kept picture.)
  if (list.backdrop_end() > 0 && blank_ && !keeping_) from = draw_backdrop(list, d.t, d.modulate, d.clip);
  for (size_t i = from; i < list.commands().size(); ++i) draw_command(list.commands()[i], d.t, d.modulate, d.clip);
}

Renderer::Plan Renderer::plan_frame() {
  Plan plan;
  const size_t n = drawn_.size();
  keys_.resize(n);
  if (!backdrop_on_) {
    last_keys_.clear();
    return plan;
  }
  // Each item's key digests everything drawn up to and including it.
  Digest g;
  g.add(viewport_px_);
  g.add(clear_rgba_);
  for (size_t i = 0; i < n; ++i) {
    const Drawn& d = drawn_[i];
    g.add(d.list->digest());
    d.list->digest_versions(g);
    g.add(d.t.offset.x), g.add(d.t.offset.y), g.add(d.t.scale.x), g.add(d.t.scale.y);
    g.add(d.modulate);
    g.add(d.clip);
    keys_[i] = g.h;
  }
  // How many first items are drawn as in the previous frame.
  size_t same = 0;
  while (same < n && same < last_keys_.size() && keys_[same] == last_keys_[same]) ++same;
  std::swap(keys_, last_keys_);
  const std::vector<uint64_t>& keys = last_keys_;
  auto copy = [&](Kept& k) {
    plan.kept = &k;
    plan.copied = k.count;
    k.seen = frame_;
    ++k.reuses;
    // The large pictures drawn into it stay ready as if drawn.
    for (const TileLevel& level : k.levels)
      if (auto it = tiled_.find(level); it != tiled_.end()) it->second.last_used = frame_;
  };
  auto keep = [&](Kept& k, size_t count) {
    plan.kept = &k;
    plan.record_to = count;
    plan.key = keys[count - 1];
  };
  if (scene_count_ != kNoScene) {
    // The page beneath a window: kept once it stays the same for two
    // frames running, as a list's backdrop is.
    Kept& s = scene_;
    if (scene_count_ == 0) return plan;
    const uint64_t key = keys[scene_count_ - 1];
    if (s.ready && s.count == scene_count_ && s.key == key) {
      copy(s);
      return plan;
    }
    const bool steady = s.key == key && s.seen + 1 == frame_;
    s.key = key;
    s.seen = frame_;
    s.ready = false;
    if (steady) keep(s, scene_count_);
    return plan;
  }
  // Otherwise the first items that hold still, up to the first with a
  // backdrop of its own (kept apart, beneath what moves over it).
  size_t held = 0;
  while (held < same && drawn_[held].list->backdrop_end() == 0) ++held;
  Kept& k = kept_;
  if (k.ready && k.count <= n && keys[k.count - 1] == k.key) {
    copy(k);
    // More items held still since: drawn into the picture too.
    if (held > k.count) keep(k, held);
  } else if (held > 0) {
    k.ready = false;
    keep(k, held);
  }
  return plan;
}

bool Renderer::begin_keeping(Kept& k, bool extend) {
  const int w = int(viewport_px_.size.x), h = int(viewport_px_.size.y);
  if (w <= 0 || h <= 0) return false;
  if (!extend) {
    k.ready = false;
    k.levels.clear();
    if (!k.tex || k.w != w || k.h != h) {
      if (k.tex) SDL_DestroyTexture(k.tex);
      k.tex = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
      k.w = w, k.h = h;
      if (!k.tex) return false;
    }
  }
  if (SDL_SetRenderTarget(r_, k.tex) != 0) return false;
  SDL_RenderSetClipRect(r_, nullptr);
  if (!extend) clear_target();
  blank_ = !extend;
  keeping_ = &k;
  return true;
}

void Renderer::end_keeping(uint64_t key, size_t count) {
  Kept& k = *keeping_;
  keeping_ = nullptr;
  SDL_SetRenderTarget(r_, nullptr);
  k.ready = true;
  k.key = key;
  k.count = count;
  k.seen = frame_;
  copy_whole(k.tex);
}

void Renderer::copy_whole(SDL_Texture* tex) {
  SDL_RenderSetClipRect(r_, nullptr);
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
  SDL_SetTextureColorMod(tex, 255, 255, 255);
  SDL_SetTextureAlphaMod(tex, 255);
  SDL_RenderCopy(r_, tex, nullptr, nullptr);
  blank_ = false;
}

size_t Renderer::draw_backdrop(const DrawList& list, const Transform2& t, Color mod, const Rect2& clip) {
  if (!backdrop_on_) return 0;
  const size_t end = std::min(list.backdrop_end(), list.commands().size());
  Digest g;
  for (size_t i = 0; i < end; ++i) digest_command(g, list.commands()[i]);
  g.add(t.offset.x), g.add(t.offset.y), g.add(t.scale.x), g.add(t.scale.y);
  g.add(mod);
  g.add(clip);
  g.add(viewport_px_);
  g.add(clear_rgba_);
  Backdrop& b = backdrop_;
  const SDL_Rect area = to_sdl(clip.intersection(viewport_px_));
  auto copy = [&] {
    SDL_SetTextureBlendMode(b.tex, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(b.tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(b.tex, 255);
    SDL_RenderCopy(r_, b.tex, &area, &area);
    blank_ = false;
  };
  if (b.ready && b.key == g.h) {
    b.seen = frame_;
    ++b.reuses;
    copy();
    return end;
  }
  // A backdrop is kept once it stays the same for two frames running (the
  // frame in which a zoom level is first drawn is not yet the one its
  // tiles give); until then it is drawn directly.
  const bool steady = b.key == g.h && b.seen + 1 == frame_;
  b.key = g.h;
  b.seen = frame_;
  b.ready = false;
  if (!steady || area.w <= 0 || area.h <= 0) return 0;
  const int w = int(viewport_px_.size.x), h = int(viewport_px_.size.y);
  if (!b.tex || b.w != w || b.h != h) {
    if (b.tex) SDL_DestroyTexture(b.tex);
    b.tex = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    b.w = w, b.h = h;
    if (!b.tex) return 0;
  }
  if (SDL_SetRenderTarget(r_, b.tex) != 0) return 0;
  SDL_RenderSetClipRect(r_, nullptr);
  SDL_SetRenderDrawColor(r_, Uint8(clear_rgba_ >> 24), Uint8(clear_rgba_ >> 16), Uint8(clear_rgba_ >> 8),
                         Uint8(clear_rgba_));
  SDL_RenderClear(r_);
  set_clip(clip);
  for (size_t i = 0; i < end; ++i) draw_command(list.commands()[i], t, mod, clip);
  SDL_SetRenderTarget(r_, nullptr);
  set_clip(clip);
  b.ready = true;
  copy();
  return end;
}

void Renderer::set_clip(const Rect2& clip) {
  clip_px_ = clip;
  SDL_Rect r = to_sdl(clip);
  SDL_RenderSetClipRect(r_, &r);
}

void Renderer::draw(const DrawList& list, const Transform2& to_pixels, Color modulate, const Rect2& clip) {
  Rect2 c = clip.empty() ? viewport_px_ : clip;
  set_clip(c);
  for (const auto& d : list.commands()) draw_command(d, to_pixels, modulate, c);
  SDL_RenderSetClipRect(r_, nullptr);
}

void Renderer::fill_rect(const Rect2& px, Color c) {
  if (c.a <= 0) return;
  // Opaque fills need no blending (much faster in the software renderer).
  SDL_SetRenderDrawBlendMode(r_, to8(c.a) == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(r_, to8(c.r), to8(c.g), to8(c.b), to8(c.a));
  const Rect2 p = on_pixels(px);
  if (p.size.x == 0 || p.size.y == 0) return;
  SDL_FRect f{p.pos.x, p.pos.y, p.size.x, p.size.y};
  SDL_RenderFillRectF(r_, &f);
}

void Renderer::blit(SDL_Texture* tex, const Rect2* src, const Rect2& dst, Color c, bool flip_h, bool flip_v,
                    bool opaque) {
  if (!tex || c.a <= 0 || dst.size.x == 0 || dst.size.y == 0) return;
  SDL_Rect s;
  if (src) s = {int(std::lround(src->pos.x)), int(std::lround(src->pos.y)), int(std::lround(src->size.x)),
                int(std::lround(src->size.y))};
  if (src && (s.w <= 0 || s.h <= 0)) return;
  bool has_src = src != nullptr;
  SDL_FRect d{dst.pos.x, dst.pos.y, dst.size.x, dst.size.y};
  // Negative sizes (mirrored transforms) become flips.
  if (d.w < 0) d.x += d.w, d.w = -d.w, flip_h = !flip_h;
  if (d.h < 0) d.y += d.h, d.h = -d.h, flip_v = !flip_v;
  // A large copy reaching beyond the clip (a zoomed-in map background) is
  // cut to the part that shows: the software renderer scales the whole
  // source into a temporary surface of the destination's size before it
  // clips.
  const Rect2 bound = clip_px_.empty() ? viewport_px_ : clip_px_.intersection(viewport_px_);
  const bool beyond = d.x < bound.pos.x || d.y < bound.pos.y || d.x + d.w > bound.end().x || d.y + d.h > bound.end().y;
  if (beyond && d.w * d.h > 256.f * 256.f) {
    if (!has_src) {
      int tw = 0, th = 0;
      if (SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th) != 0 || tw <= 0 || th <= 0) return;
      s = {0, 0, tw, th};
    }
    const Rect2 shown = Rect2{{d.x, d.y}, {d.w, d.h}}.intersection(bound);
    if (shown.empty()) return;
    // The source pixels under the shown part, widened to whole pixels, and
    // the destination of exactly those pixels (so nothing shifts).
    auto cut = [](float d0, float dlen, float v0, float vlen, int s0, int slen, bool flipped, float& out_d0,
                  float& out_dlen, int& out_s0, int& out_slen) {
      double f0 = (v0 - d0) / dlen, f1 = (v0 + vlen - d0) / dlen;
      if (flipped) std::swap(f0, f1), f0 = 1 - f0, f1 = 1 - f1;
      const int a = std::max(0, int(std::floor(f0 * slen))), b = std::min(slen, int(std::ceil(f1 * slen)));
      out_s0 = s0 + a;
      out_slen = std::max(1, b - a);
      const double g0 = double(a) / slen, g1 = double(a + out_slen) / slen;
      const double p0 = flipped ? 1 - g1 : g0;
      out_d0 = float(d0 + p0 * dlen);
      out_dlen = float((g1 - g0) * dlen);
    };
    SDL_Rect cs;
    SDL_FRect cd;
    cut(d.x, d.w, shown.pos.x, shown.size.x, s.x, s.w, flip_h, cd.x, cd.w, cs.x, cs.w);
    cut(d.y, d.h, shown.pos.y, shown.size.y, s.y, s.h, flip_v, cd.y, cd.h, cs.y, cs.h);
    s = cs;
    d = cd;
    has_src = true;
  }
  const Rect2 whole_px = on_pixels({{d.x, d.y}, {d.w, d.h}});
  if (whole_px.size.x <= 0 || whole_px.size.y <= 0) return;
  d = {whole_px.pos.x, whole_px.pos.y, whole_px.size.x, whole_px.size.y};
  auto flip = SDL_RendererFlip((flip_h ? SDL_FLIP_HORIZONTAL : 0) | (flip_v ? SDL_FLIP_VERTICAL : 0));
  SDL_SetTextureAlphaMod(tex, to8(c.a));
  SDL_SetTextureColorMod(tex, to8(c.r), to8(c.g), to8(c.b));
  // An opaque picture drawn without transparency needs no blending (much
  // faster in the software renderer).
  SDL_SetTextureBlendMode(tex, opaque && to8(c.a) == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  // Without a flip the plain copy avoids the software renderer's slow path.
  if (flip == SDL_FLIP_NONE) SDL_RenderCopyF(r_, tex, has_src ? &s : nullptr, &d);
  else SDL_RenderCopyExF(r_, tex, has_src ? &s : nullptr, &d, 0, nullptr, flip);
  // Factors above 1 brighten: add the excess on top.
  float er = std::max(0.f, c.r - 1), eg = std::max(0.f, c.g - 1), eb = std::max(0.f, c.b - 1);
  if (er > 0 || eg > 0 || eb > 0) {
    SDL_SetTextureColorMod(tex, to8(er), to8(eg), to8(eb));
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_ADD);
    if (flip == SDL_FLIP_NONE) SDL_RenderCopyF(r_, tex, has_src ? &s : nullptr, &d);
    else SDL_RenderCopyExF(r_, tex, has_src ? &s : nullptr, &d, 0, nullptr, flip);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  }
}

SDL_Texture* Renderer::texture_of(const Texture& t) {
  auto& c = textures_[t.id()];
  c.last_used = frame_;
  if (c.tex && c.version == t.version()) return c.tex;
  if (c.tex) SDL_DestroyTexture(c.tex);
  c.tex = nullptr;
  const Image& img = t.image();
  if (img.empty()) return nullptr;
  c.tex = native_texture(r_, img.pixels().data(), img.width(), img.height(), img.width() * 4);
  c.version = t.version();
  c.w = img.width(), c.h = img.height();
  return c.tex;
}

void Renderer::blit_texture(const Texture& t, const Rect2& src, const Rect2& dst_any, Color c, bool flip_h,
                            bool flip_v) {
  SDL_Texture* tex = texture_of(t);
  if (!tex) return;
  // Scaled once to the whole pixels it covers, so the copy itself is 1:1.
  const Rect2 dst = on_pixels(dst_any);
  int sx = int(std::lround(src.pos.x)), sy = int(std::lround(src.pos.y));
  int sw = int(std::lround(src.size.x)), sh = int(std::lround(src.size.y));
  int dw = int(std::lround(std::fabs(dst.size.x))), dh = int(std::lround(std::fabs(dst.size.y)));
  bool scaled = dw != sw || dh != sh;
  // The software renderer scales with a temporary surface per copy: for
  // pictures of interface size, scale once and copy unscaled afterwards.
  constexpr long kMaxCachedPixels = 1L << 20;
  // Larger ones (map pictures) are scaled in tiles, which also tell which
  // parts are empty or opaque.
  constexpr long kMinTiledPixels = 1L << 18;
  // (Their scale comes from the unrounded size, so a pan keeps one level.)
  if (scaled && !flip_h && !flip_v && long(dw) * dh > kMinTiledPixels && blit_tiled(t, src, dst_any, c)) return;
  if (!scaled || dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0 || long(dw) * dh > kMaxCachedPixels) {
    blit(tex, &src, dst, c, flip_h, flip_v);
    return;
  }
  std::string key = std::to_string(t.id()) + ":" + std::to_string(t.version()) + ":" + std::to_string(sx) + "," +
                    std::to_string(sy) + "," + std::to_string(sw) + "," + std::to_string(sh) + ">" +
                    std::to_string(dw) + "x" + std::to_string(dh);
  auto& e = scaled_[key];
  e.last_used = frame_;
  if (!e.tex) {
    const Image& img = t.image();
    SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<Rgba*>(img.pixels().data()), img.width(),
                                                           img.height(), 32, img.width() * 4, SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* to = SDL_CreateRGBSurfaceWithFormat(0, dw, dh, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Rect sr{sx, sy, sw, sh};
    if (from && to && SDL_SoftStretchLinear(from, &sr, to, nullptr) == 0) {
      e.tex = native_texture(r_, to->pixels, dw, dh, to->pitch);
    }
    if (from) SDL_FreeSurface(from);
    if (to) SDL_FreeSurface(to);
    e.w = dw, e.h = dh;
    if (!e.tex) {
      scaled_.erase(key);
      blit(tex, &src, dst, c, flip_h, flip_v);
      return;
    }
  }
  Rect2 whole{{0, 0}, {float(e.w), float(e.h)}};
  blit(e.tex, &whole, dst, c, flip_h, flip_v);
}

void Renderer::release(TileSet& set) {
  for (auto& [k, e] : set.tiles)
    if (e.tex) SDL_DestroyTexture(e.tex);
  set.tiles.clear();
}

size_t Renderer::tile_cache_size() const {
  size_t n = 0;
  for (const auto& [id, set] : tiled_) n += set.tiles.size();
  return n;
}

bool Renderer::blit_tiled(const Texture& t, const Rect2& src, const Rect2& dst, Color c) {
  // A zoomed-in map picture would otherwise be scaled whole every frame
  // (the software renderer scales into a temporary surface per copy). Its
  // tiles are scaled once per zoom level instead, and a pan only scales the
  // tiles it brings into view. A level is tiled once it is drawn in two
  // frames running, so a pinch or a zoom animation, new every frame, costs
  // one plain copy as before; levels not drawn for a few frames are freed.
  if (src.size.x <= 0 || src.size.y <= 0 || dst.size.x <= 0 || dst.size.y <= 0) return false;
  const Image& img = t.image();
  if (img.empty()) return false;
  const double kx = double(dst.size.x) / src.size.x, ky = double(dst.size.y) / src.size.y;
  const int64_t qx = std::llround(kx * 65536), qy = std::llround(ky * 65536);
  // The source pixels the copy may show.
  const int s0x = std::max(0, int(std::floor(src.pos.x))), s1x = std::min(img.width(), int(std::ceil(src.end().x)));
  const int s0y = std::max(0, int(std::floor(src.pos.y))), s1y = std::min(img.height(), int(std::ceil(src.end().y)));
  if (s0x >= s1x || s0y >= s1y) return false;
  auto [at, fresh] = tiled_.try_emplace(TileLevel{t.id(), {qx, qy, s0x, s1x, s0y, s1y}});
  if (keeping_) keeping_->levels.push_back(at->first);
  TileSet& set = at->second;
  const bool steady = !fresh && set.last_used + 1 >= frame_;
  set.last_used = frame_;
  if (!steady && set.tiles.empty()) return false;
  if (set.version != t.version()) {
    release(set);
    set.version = t.version();
  }
  // Where the picture's pixel (0, 0) lands, on a whole pixel so that the
  // tiles meet exactly.
  const double ox = std::round(dst.pos.x - src.pos.x * kx), oy = std::round(dst.pos.y - src.pos.y * ky);
  const Rect2 bound = (clip_px_.empty() ? viewport_px_ : clip_px_.intersection(viewport_px_)).intersection(dst);
  if (bound.empty()) return true;
  const int vx0 = std::max(s0x, int(std::floor((bound.pos.x - ox) / kx)));
  const int vx1 = std::min(s1x, int(std::ceil((bound.end().x - ox) / kx)));
  const int vy0 = std::max(s0y, int(std::floor((bound.pos.y - oy) / ky)));
  const int vy1 = std::min(s1y, int(std::ceil((bound.end().y - oy) / ky)));
  // Tiles about 256 pixels a side on screen: small enough that the empty
  // parts of an overlay are skipped and its opaque parts copied unblended.
  const int kTile = std::clamp(int(std::lround(256 / std::max(kx, ky))), 16, 1024);  // source pixels a side
  for (int j = vy0 / kTile; j * kTile < vy1; ++j) {
    for (int i = vx0 / kTile; i * kTile < vx1; ++i) {
      const uint64_t key = (uint64_t(uint32_t(j)) << 32) | uint32_t(i);
      const int u0 = std::max(i * kTile, s0x), u1 = std::min((i + 1) * kTile, s1x);
      const int v0 = std::max(j * kTile, s0y), v1 = std::min((j + 1) * kTile, s1y);
      auto [it, fresh] = set.tiles.try_emplace(key);
      TileSet::Entry& e = it->second;
      if (fresh) {
        e.x = int(std::lround(u0 * kx)), e.w = int(std::lround(u1 * kx)) - e.x;
        e.y = int(std::lround(v0 * ky)), e.h = int(std::lround(v1 * ky)) - e.y;
        if (e.w <= 0 || e.h <= 0) continue;
        bool opaque = true, clear = true;
        for (int y = v0; y < v1 && (opaque || clear); ++y)
          for (int x = u0; x < u1; ++x) {
            const uint8_t a = img.pixels()[size_t(y) * img.width() + x].a;
            opaque = opaque && a == 255;
            clear = clear && a == 0;
          }
        e.opaque = opaque;
        // A tile with nothing in it (most of an overlay) is never drawn.
        if (clear) {
          e.w = e.h = 0;
          continue;
        }
        SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<Rgba*>(img.pixels().data()), img.width(),
                                                               img.height(), 32, img.width() * 4, SDL_PIXELFORMAT_RGBA32);
        SDL_Surface* to = SDL_CreateRGBSurfaceWithFormat(0, e.w, e.h, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_Rect sr{u0, v0, u1 - u0, v1 - v0};
        if (from && to && SDL_SoftStretchLinear(from, &sr, to, nullptr) == 0)
          e.tex = native_texture(r_, to->pixels, e.w, e.h, to->pitch);
        if (from) SDL_FreeSurface(from);
        if (to) SDL_FreeSurface(to);
      }
      const Rect2 to_px{{float(ox + e.x), float(oy + e.y)}, {float(e.w), float(e.h)}};
      if (e.tex) {
        blit(e.tex, nullptr, to_px, c, false, false, e.opaque);
      } else if (e.w > 0 && e.h > 0) {
        // No tile could be made: this part scaled as a plain copy.
        const Rect2 part{{float(u0), float(v0)}, {float(u1 - u0), float(v1 - v0)}};
        blit(texture_of(t), &part, to_px, c, false, false);
      }
    }
  }
  return true;
}

void Renderer::draw_command(const DrawCommand& d, const Transform2& t, Color mod, const Rect2& clip) {
  blank_ = false;
  Color c = mod * d.color;
  switch (d.kind) {
    case DrawKind::Rect: {
      Rect2 px = t.apply(d.rect);
      if (d.filled) {
        fill_rect(px, c);
      } else {
        float wx = d.width * t.scale.x, wy = d.width * t.scale.y;
        fill_rect({px.pos, {px.size.x, wy}}, c);
        fill_rect({{px.pos.x, px.end().y - wy}, {px.size.x, wy}}, c);
        fill_rect({{px.pos.x, px.pos.y + wy}, {wx, px.size.y - 2 * wy}}, c);
        fill_rect({{px.end().x - wx, px.pos.y + wy}, {wx, px.size.y - 2 * wy}}, c);
      }
      break;
    }
    case DrawKind::Texture: {
      SDL_Texture* tex = texture_of(*d.texture);
      if (!tex) break;
      Rect2 src = d.src.empty() ? Rect2{{0, 0}, d.texture->size()} : d.src;
      Rect2 dst = t.apply(d.rect);
      if (!d.tile) {
        blit_texture(*d.texture, src, dst, c, d.flip_h, d.flip_v);
        break;
      }
      // Tiles at the picture's size (in local units), the last ones cut.
      Vec2 tile = src.size * t.scale;
      if (tile.x <= 0 || tile.y <= 0) break;
      // Each tile's edges come from its index, so neighbours share them.
      const int nx = int(std::ceil(dst.size.x / tile.x - 1e-4f)), ny = int(std::ceil(dst.size.y / tile.y - 1e-4f));
      for (int j = 0; j < ny; ++j) {
        const float y = j * tile.y, h = std::min(tile.y, dst.size.y - y);
        for (int i = 0; i < nx; ++i) {
          const float x = i * tile.x, w = std::min(tile.x, dst.size.x - x);
          Rect2 part{src.pos, {src.size.x * w / tile.x, src.size.y * h / tile.y}};
          blit_texture(*d.texture, part, {{dst.pos.x + x, dst.pos.y + y}, {w, h}}, c, d.flip_h, d.flip_v);
        }
      }
      break;
    }
    case DrawKind::NinePatch: {
      SDL_Texture* tex = texture_of(*d.texture);
      if (!tex) break;
      Rect2 src = d.src.empty() ? Rect2{{0, 0}, d.texture->size()} : d.src;
      Rect2 dst = t.apply(d.rect);
      float sl = d.margins[kLeft], st = d.margins[kTop], sr = d.margins[kRight], sb = d.margins[kBottom];
      float dl = sl * t.scale.x, dt = st * t.scale.y, dr = sr * t.scale.x, db = sb * t.scale.y;
      // Margins larger than the box shrink in proportion.
      if (dl + dr > dst.size.x && dl + dr > 0) {
        float k = dst.size.x / (dl + dr);
        dl *= k, dr *= k;
      }
      if (dt + db > dst.size.y && dt + db > 0) {
        float k = dst.size.y / (dt + db);
        dt *= k, db *= k;
      }
      float sx[4] = {src.pos.x, src.pos.x + sl, src.end().x - sr, src.end().x};
      float sy[4] = {src.pos.y, src.pos.y + st, src.end().y - sb, src.end().y};
      float dx[4] = {dst.pos.x, dst.pos.x + dl, dst.end().x - dr, dst.end().x};
      float dy[4] = {dst.pos.y, dst.pos.y + dt, dst.end().y - db, dst.end().y};
      // Every edge on a whole pixel, so that neighbouring patches meet with
      // no seam between them when the box is scaled by a fraction.
      for (float& e : dx) e = std::round(e);
      for (float& e : dy) e = std::round(e);
      for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
          if (i == 1 && j == 1 && !d.draw_center) continue;
          Rect2 s{{sx[i], sy[j]}, {sx[i + 1] - sx[i], sy[j + 1] - sy[j]}};
          Rect2 o{{dx[i], dy[j]}, {dx[i + 1] - dx[i], dy[j + 1] - dy[j]}};
          if (s.empty() || o.empty()) continue;
          blit_texture(*d.texture, s, o, c, false, false);
        }
      break;
    }
    case DrawKind::Text:
      draw_text(d, t, mod);
      break;
    default:
      draw_shape(d, t, c);
  }
  (void)clip;
}

void Renderer::draw_shape(const DrawCommand& d, const Transform2& t, Color c) {
  // Geometry in pixels.
  std::vector<Vec2> pts;
  float pad = 2;
  float sx = t.scale.x, sy = t.scale.y;
  float lw = d.width * std::sqrt(std::fabs(sx * sy));
  Rect2 box;
  const StyleBox* st = d.style.get();
  switch (d.kind) {
    case DrawKind::Style: {
      box = t.apply(d.rect);
      float sh = st->shadow_size * sx;
      Vec2 so = st->shadow_offset * t.scale;
      pad += sh + std::max(std::fabs(so.x), std::fabs(so.y));
      break;
    }
    case DrawKind::Disc:
    case DrawKind::Arc: {
      Vec2 ctr = t.apply(d.center);
      float r = d.radius * sx + (d.kind == DrawKind::Arc ? lw / 2 : 0);
      box = {{ctr.x - r, ctr.y - r}, {2 * r, 2 * r}};
      break;
    }
    default: {
      for (Vec2 p : d.points) pts.push_back(t.apply(p));
      float x0 = pts[0].x, y0 = pts[0].y, x1 = x0, y1 = y0;
      for (Vec2 p : pts) x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
      float half = d.kind == DrawKind::Polyline ? lw / 2 : 0;
      box = {{x0 - half, y0 - half}, {x1 - x0 + 2 * half, y1 - y0 + 2 * half}};
    }
  }
  int ox = int(std::floor(box.pos.x - pad)), oy = int(std::floor(box.pos.y - pad));
  int w = int(std::ceil(box.end().x + pad)) - ox, h = int(std::ceil(box.end().y + pad)) - oy;
  // Nothing outside the target is rasterised.
  Rect2 visible = Rect2{{float(ox), float(oy)}, {float(w), float(h)}}.intersection(viewport_px_);
  if (visible.empty() || w <= 0 || h <= 0 || w > 16384 || h > 16384) return;

  // The key: the geometry relative to the texture's origin, and the colour,
  // which is rasterised in (copies without modulation are the fast ones).
  std::string key = std::to_string(int(d.kind)) + ":" + std::to_string(w) + "x" + std::to_string(h) + ":";
  Color paint = d.kind == DrawKind::Style ? kWhite : c;
  key_num(key, paint.r), key_num(key, paint.g), key_num(key, paint.b), key_num(key, paint.a);
  double fx = ox, fy = oy;
  switch (d.kind) {
    case DrawKind::Style:
      key_num(key, box.pos.x - fx), key_num(key, box.pos.y - fy), key_num(key, box.size.x), key_num(key, box.size.y);
      key_num(key, sx);
      for (float v : st->corner_radius) key_num(key, v);
      for (float v : st->border) key_num(key, v);
      for (Color col : {st->bg, st->border_color, st->shadow_color})
        key_num(key, col.r), key_num(key, col.g), key_num(key, col.b), key_num(key, col.a);
      key_num(key, st->shadow_size), key_num(key, st->shadow_offset.x), key_num(key, st->shadow_offset.y);
      key += st->draw_center ? "c" : "-";
      break;
    case DrawKind::Disc:
    case DrawKind::Arc: {
      Vec2 ctr = t.apply(d.center);
      key_num(key, ctr.x - fx), key_num(key, ctr.y - fy), key_num(key, d.radius * sx), key_num(key, lw);
      key_num(key, d.start_angle * 1000), key_num(key, d.end_angle * 1000);
      break;
    }
    default:
      key_num(key, lw);
      key += d.closed ? "c" : "o";
      for (Vec2 p : pts) key_num(key, p.x - fx), key_num(key, p.y - fy);
  }

  auto& entry = shapes_[key];
  entry.last_used = frame_;
  if (!entry.tex && entry.tiles.empty() && entry.w == 0) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
    cairo_translate(cr, -fx, -fy);
    switch (d.kind) {
      case DrawKind::Style: {
        std::array<double, 4> rad;
        for (int i = 0; i < 4; ++i) rad[i] = st->corner_radius[i] * sx;
        double x = box.pos.x, y = box.pos.y, bw = box.size.x, bh = box.size.y;
        if (st->shadow_size > 0 && st->shadow_color.a > 0) {
          // A soft shadow: stacked, widening boxes of falling alpha.
          double size = st->shadow_size * sx;
          Vec2 so = st->shadow_offset * t.scale;
          int steps = std::max(1, int(std::ceil(size)));
          for (int i = steps; i >= 1; --i) {
            double g = size * i / steps;
            std::array<double, 4> rr;
            for (int k = 0; k < 4; ++k) rr[k] = rad[k] + g;
            rounded_rect(cr, x + so.x - g, y + so.y - g, bw + 2 * g, bh + 2 * g, rr);
            set_source(cr, st->shadow_color.with_alpha(st->shadow_color.a / float(steps)));
            cairo_fill(cr);
          }
        }
        double bl = st->border[kLeft] * sx, bt = st->border[kTop] * sy, br = st->border[kRight] * sx,
               bb = st->border[kBottom] * sy;
        std::array<double, 4> inner_rad{std::max(0.0, rad[0] - std::max(bl, bt)), std::max(0.0, rad[1] - std::max(br, bt)),
                                        std::max(0.0, rad[2] - std::max(br, bb)), std::max(0.0, rad[3] - std::max(bl, bb))};
        double ix = x + bl, iy = y + bt, iw = bw - bl - br, ih = bh - bt - bb;
        bool border = bl > 0 || bt > 0 || br > 0 || bb > 0;
        if (border) {
          cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
          rounded_rect(cr, x, y, bw, bh, rad);
          if (iw > 0 && ih > 0) rounded_rect(cr, ix, iy, iw, ih, inner_rad);
          set_source(cr, st->border_color);
          cairo_fill(cr);
          cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        }
        if (st->draw_center && iw > 0 && ih > 0) {
          rounded_rect(cr, ix, iy, iw, ih, border ? inner_rad : rad);
          set_source(cr, st->bg);
          cairo_fill(cr);
        }
        break;
      }
      case DrawKind::Disc: {
        Vec2 ctr = t.apply(d.center);
        cairo_arc(cr, ctr.x, ctr.y, d.radius * sx, 0, 2 * M_PI);
        set_source(cr, paint);
        cairo_fill(cr);
        break;
      }
      case DrawKind::Arc: {
        Vec2 ctr = t.apply(d.center);
        cairo_new_sub_path(cr);
        cairo_arc(cr, ctr.x, ctr.y, d.radius * sx, d.start_angle, d.end_angle);
        if (std::fabs(d.end_angle - d.start_angle) >= 2 * M_PI - 1e-4) cairo_close_path(cr);
        cairo_set_line_width(cr, lw);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        set_source(cr, paint);
        cairo_stroke(cr);
        break;
      }
      case DrawKind::Polyline:
      case DrawKind::Polygon: {
        cairo_move_to(cr, pts[0].x, pts[0].y);
        for (size_t i = 1; i < pts.size(); ++i) cairo_line_to(cr, pts[i].x, pts[i].y);
        if (d.closed || d.kind == DrawKind::Polygon) cairo_close_path(cr);
        set_source(cr, paint);
        if (d.kind == DrawKind::Polygon) {
          cairo_fill(cr);
        } else {
          // One stroke of the whole path: where it crosses or turns, the
          // overlap is painted once, so translucent roads show no blotches.
          cairo_set_line_width(cr, lw);
          cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
          cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
          cairo_stroke(cr);
        }
        break;
      }
      default:
        break;
    }
    cairo_destroy(cr);
    std::vector<uint32_t> px = straight_pixels(s);
    cairo_surface_destroy(s);
    entry.w = w, entry.h = h;
    // The software renderer blends every pixel of a copy, transparent or
    // not: a long road's box is mostly empty, so large shapes are cut into
    // tiles and the empty tiles dropped.
    constexpr int kTile = 128;
    if (long(w) * h <= long(kTile) * kTile * 2) {
      entry.tex = make_texture(r_, px.data(), w, h, w);
    } else {
      for (int ty = 0; ty < h; ty += kTile)
        for (int tx = 0; tx < w; tx += kTile) {
          int tw = std::min(kTile, w - tx), th = std::min(kTile, h - ty);
          bool any = false;
          for (int y = ty; y < ty + th && !any; ++y)
            for (int x = tx; x < tx + tw; ++x)
              if (px[size_t(y) * w + x] >> 24) {
                any = true;
                break;
              }
          if (!any) continue;
          if (SDL_Texture* t = make_texture(r_, &px[size_t(ty) * w + tx], tw, th, w))
            entry.tiles.push_back({t, tx, ty, tw, th});
        }
    }
  }
  // Style boxes carry their own colours: only the modulation applies.
  Color mod = d.kind == DrawKind::Style ? c : kWhite;
  if (entry.tex) blit(entry.tex, nullptr, {{float(ox), float(oy)}, {float(w), float(h)}}, mod, false, false);
  for (const auto& tile : entry.tiles)
    blit(tile.tex, nullptr, {{float(ox + tile.x), float(oy + tile.y)}, {float(tile.w), float(tile.h)}}, mod, false,
         false);
}

void Renderer::draw_text(const DrawCommand& d, const Transform2& t, Color mod) {
  int px = std::max(1, int(std::lround(d.font_size * t.scale.y)));
  int outline_px = d.outline > 0 ? std::max(1, int(std::lround(d.outline * t.scale.y))) : 0;
  Vec2 base = t.apply(d.pos);
  float x = std::round(base.x);
  float baseline = std::round(base.y);
  for (const auto& run : d.font->runs(d.text)) {
    TTF_Font* face = FontCache::instance().face(run.font->path(), px);
    if (!face) continue;
    int run_w = 0, run_h = 0;
    TTF_SizeUTF8(face, run.text.c_str(), &run_w, &run_h);
    float top = baseline - float(TTF_FontAscent(face));
    for (int pass = outline_px > 0 ? 0 : 1; pass < 2; ++pass) {
      int o = pass == 0 ? outline_px : 0;
      Color c = pass == 0 ? mod * d.outline_color : mod * d.color;
      SDL_Color rgb{to8(c.r), to8(c.g), to8(c.b), 255};
      std::string key = run.font->path() + "\x1f" + std::to_string(px) + "\x1f" + std::to_string(o) + "\x1f" +
                        std::to_string(rgb.r << 16 | rgb.g << 8 | rgb.b) + "\x1f" + run.text;
      auto& entry = texts_[key];
      entry.last_used = frame_;
      if (!entry.tex) {
        TTF_Font* f = FontCache::instance().face(run.font->path(), px, o);
        if (!f) continue;
        SDL_Surface* s = TTF_RenderUTF8_Blended(f, run.text.c_str(), rgb);
        if (!s) continue;
        entry.tex = SDL_CreateTextureFromSurface(r_, s);
        entry.w = s->w, entry.h = s->h;
        SDL_FreeSurface(s);
        if (!entry.tex) continue;
      }
      blit(entry.tex, nullptr, {{x - o, top - o}, {float(entry.w), float(entry.h)}}, kWhite.with_alpha(c.a), false,
           false);
    }
    x += float(run_w);
  }
}

void Renderer::evict() {
  auto sweep = [this](auto& cache) {
    for (auto it = cache.begin(); it != cache.end();) {
      if (frame_ - it->second.last_used > kKeepFrames) {
        release(it->second);
        it = cache.erase(it);
      } else {
        ++it;
      }
    }
  };
  sweep(shapes_);
  sweep(texts_);
  sweep(scaled_);
  sweep(textures_);
  // A kept picture is let go once no frame has asked for it for a while.
  for (Kept* k : {&scene_, &kept_})
    if (k->tex && frame_ - k->seen > kKeepFrames) {
      SDL_DestroyTexture(k->tex);
      k->tex = nullptr;
      k->ready = false;
    }
  // Tiles are many and large: a level not drawn for half a second goes.
  constexpr uint64_t kKeepTileFrames = 30;
  for (auto it = tiled_.begin(); it != tiled_.end();) {
    if (frame_ - it->second.last_used > kKeepTileFrames) {
      release(it->second);
      it = tiled_.erase(it);
    } else {
      ++it;
    }
  }
}

Image Renderer::read_pixels() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(r_, &w, &h);
  Image img(w, h);
  if (w <= 0 || h <= 0) return img;
  SDL_RenderSetClipRect(r_, nullptr);
  if (SDL_RenderReadPixels(r_, nullptr, SDL_PIXELFORMAT_RGBA32, img.pixels().data(), w * 4) != 0) return {};
  return img;
}

}  // namespace vh::ui
