/*
 * Turns draw calls into DrawCommand records appended through push, and hashes those records so a
 * renderer can compare recordings. Calls lacking the picture, font, text or points they need
 * return before push, so they add no command and leave the cached digest valid. Hashing is split
 * in two: digest_shape covers what is fixed once recorded and is cached by DrawList::digest, while
 * digest_version covers picture versions, which can move on without the list being touched.
 */
#include "platform/DrawList.h"

#include <cmath>

namespace vh::ui {

void DrawList::draw_rect(const Rect2& r, Color c, bool filled, float width) {
  DrawCommand d;
  d.kind = DrawKind::Rect;
  d.rect = r, d.color = c, d.filled = filled, d.width = width;
  push(std::move(d));
}

void DrawList::draw_texture(std::shared_ptr<Texture> t, Vec2 pos, Color modulate) {
  if (!t) return;
  // Read before the move below: the order in which arguments are evaluated is not fixed, so
  // t->size() written inside the call could find t already emptied.
  Vec2 sz = t->size();
  draw_texture_rect(std::move(t), {pos, sz}, modulate);
}

void DrawList::draw_texture_rect(std::shared_ptr<Texture> t, const Rect2& dst, Color modulate, bool flip_h,
                                 bool flip_v, Rect2 src, bool tile) {
  if (!t) return;
  DrawCommand d;
  d.kind = DrawKind::Texture;
  d.texture = std::move(t);
  d.rect = dst, d.src = src, d.color = modulate, d.flip_h = flip_h, d.flip_v = flip_v, d.tile = tile;
  push(std::move(d));
}

void DrawList::draw_nine_patch(std::shared_ptr<Texture> t, const Rect2& dst, std::array<float, 4> margins,
                               Color modulate, Rect2 src, bool draw_center) {
  if (!t) return;
  DrawCommand d;
  d.kind = DrawKind::NinePatch;
  d.texture = std::move(t);
  d.rect = dst, d.src = src, d.margins = margins, d.color = modulate, d.draw_center = draw_center;
  push(std::move(d));
}

// A textured box is recorded as a plain nine-patch of its picture, so it follows that path's
// rules: without a texture nothing is recorded. The other kinds keep the whole box for the
// renderer.
void DrawList::draw_style_box(const StyleBox& s, const Rect2& r) {
  if (s.kind == StyleBox::Kind::Empty) return;
  if (s.kind == StyleBox::Kind::Texture) {
    draw_nine_patch(s.texture, r, s.patch_margin, s.modulate, s.region, s.draw_center);
    return;
  }
  DrawCommand d;
  d.kind = DrawKind::Style;
  // The command owns a copy, so the caller may change or destroy its box afterwards without
  // altering what was recorded or making the cached digest stale.
  d.style = std::make_shared<const StyleBox>(s);
  d.rect = r;
  push(std::move(d));
}

void DrawList::draw_disc(Vec2 center, float radius, Color c) {
  DrawCommand d;
  d.kind = DrawKind::Disc;
  d.center = center, d.radius = radius, d.color = c;
  push(std::move(d));
}

void DrawList::draw_arc(Vec2 center, float radius, float start, float end, Color c, float width) {
  DrawCommand d;
  d.kind = DrawKind::Arc;
  d.center = center, d.radius = radius, d.start_angle = start, d.end_angle = end, d.color = c, d.width = width;
  push(std::move(d));
}

// Recorded as an arc from 0 to 2π, so a ring and such a full arc give the same command and the
// same digest.
void DrawList::draw_ring(Vec2 center, float radius, float width, Color c) {
  draw_arc(center, radius, 0, float(2 * M_PI), c, width);
}

void DrawList::draw_polyline(std::vector<Vec2> points, Color c, float width, bool closed) {
  if (points.size() < 2) return;
  DrawCommand d;
  d.kind = DrawKind::Polyline;
  d.points = std::move(points), d.color = c, d.width = width, d.closed = closed;
  push(std::move(d));
}

void DrawList::draw_polygon(std::vector<Vec2> points, Color c) {
  if (points.size() < 3) return;
  DrawCommand d;
  d.kind = DrawKind::Polygon;
  d.points = std::move(points), d.color = c;
  push(std::move(d));
}

void DrawList::draw_text(std::shared_ptr<Font> font, int size, Vec2 baseline, std::string text, Color c,
                         float outline, Color outline_color) {
  if (!font || text.empty()) return;
  DrawCommand d;
  d.kind = DrawKind::Text;
  d.font = std::move(font), d.font_size = size, d.pos = baseline, d.text = std::move(text), d.color = c;
  d.outline = outline, d.outline_color = outline_color;
  push(std::move(d));
}

namespace {

// Adds the fields one by one, not the struct's bytes, which would bring in padding and pointer
// values. Fields the kind does not use are added as well; they hold their defaults, so equal calls
// still hash equally.
void digest_shape(Digest& g, const DrawCommand& d) {
  g.add(int(d.kind));
  g.add(d.color);
  g.add(d.rect);
  g.add(d.src);
  g.add(d.texture ? d.texture->id() : 0);
  // Six flags in one byte, flip_h in bit 0 up to closed in bit 5. A default command has filled and
  // draw_center set, 8 + 16 = 24; flipping it horizontally gives 25.
  g.add(uint8_t(d.flip_h | d.flip_v << 1 | d.tile << 2 | d.filled << 3 | d.draw_center << 4 | d.closed << 5));
  for (float m : d.margins) g.add(m);
  // Hashed by content, since draw_style_box makes a new copy on each recording and its address
  // would differ even for an identical box.
  if (d.style) {
    const StyleBox& s = *d.style;
    g.add(int(s.kind)), g.add(s.bg), g.add(s.border_color), g.add(s.shadow_color), g.add(s.modulate);
    for (float v : s.corner_radius) g.add(v);
    for (float v : s.border) g.add(v);
    for (float v : s.patch_margin) g.add(v);
    g.add(s.shadow_size), g.add(s.shadow_offset.x), g.add(s.shadow_offset.y), g.add(s.draw_center), g.add(s.region);
    g.add(s.texture ? s.texture->id() : 0);
  }
  g.add(d.center.x), g.add(d.center.y), g.add(d.radius), g.add(d.start_angle), g.add(d.end_angle), g.add(d.width);
  // The count goes in ahead of the points, so lists of different lengths stay distinct from the
  // fields that follow. The points are hashed as raw memory, which relies on Vec2 having no
  // padding.
  g.add(d.points.size());
  if (!d.points.empty()) g.bytes(d.points.data(), d.points.size() * sizeof(Vec2));
  g.add(d.font ? d.font->path() : std::string());
  g.add(d.font_size), g.add(d.pos.x), g.add(d.pos.y), g.add(d.outline), g.add(d.outline_color);
  g.add(d.text);
}

// A missing picture adds 0 instead of being skipped, so the command's own texture and its style's
// texture keep their places in the hash.
void digest_version(Digest& g, const DrawCommand& d) {
  g.add(d.texture ? d.texture->version() : 0);
  g.add(d.style && d.style->texture ? d.style->texture->version() : 0);
}

}  // namespace

void digest_command(Digest& g, const DrawCommand& d) {
  digest_shape(g, d);
  digest_version(g, d);
}

// Computed on the first call and kept until push, clear or mark_backdrop resets digested_. The
// backdrop mark is hashed too: the same commands split at another point give another digest.
uint64_t DrawList::digest() const {
  if (!digested_) {
    Digest g;
    g.add(commands_.size());
    g.add(backdrop_end_);
    for (const DrawCommand& d : commands_) digest_shape(g, d);
    digest_ = g.h;
    digested_ = true;
  }
  return digest_;
}

// Not cached, because a version can change with no call on this list. Commands with neither
// texture nor style are skipped, as they would add only zeros.
void DrawList::digest_versions(Digest& g) const {
  for (const DrawCommand& d : commands_)
    if (d.texture || d.style) digest_version(g, d);
}

}  // namespace vh::ui
