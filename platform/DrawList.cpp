#include "platform/DrawList.h"

#include <cmath>

namespace vh::ui {

void DrawList::draw_rect(const Rect2& r, Color c, bool filled, float width) {
  DrawCommand d;
  d.kind = DrawKind::Rect;
  d.rect = r, d.color = c, d.filled = filled, d.width = width;
  commands_.push_back(std::move(d));
}

void DrawList::draw_texture(std::shared_ptr<Texture> t, Vec2 pos, Color modulate) {
  if (!t) return;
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
  commands_.push_back(std::move(d));
}

void DrawList::draw_nine_patch(std::shared_ptr<Texture> t, const Rect2& dst, std::array<float, 4> margins,
                               Color modulate, Rect2 src, bool draw_center) {
  if (!t) return;
  DrawCommand d;
  d.kind = DrawKind::NinePatch;
  d.texture = std::move(t);
  d.rect = dst, d.src = src, d.margins = margins, d.color = modulate, d.draw_center = draw_center;
  commands_.push_back(std::move(d));
}

void DrawList::draw_style_box(const StyleBox& s, const Rect2& r) {
  if (s.kind == StyleBox::Kind::Empty) return;
  if (s.kind == StyleBox::Kind::Texture) {
    draw_nine_patch(s.texture, r, s.patch_margin, s.modulate, s.region, s.draw_center);
    return;
  }
  DrawCommand d;
  d.kind = DrawKind::Style;
  d.style = std::make_shared<const StyleBox>(s);
  d.rect = r;
  commands_.push_back(std::move(d));
}

void DrawList::draw_disc(Vec2 center, float radius, Color c) {
  DrawCommand d;
  d.kind = DrawKind::Disc;
  d.center = center, d.radius = radius, d.color = c;
  commands_.push_back(std::move(d));
}

void DrawList::draw_arc(Vec2 center, float radius, float start, float end, Color c, float width) {
  DrawCommand d;
  d.kind = DrawKind::Arc;
  d.center = center, d.radius = radius, d.start_angle = start, d.end_angle = end, d.color = c, d.width = width;
  commands_.push_back(std::move(d));
}

void DrawList::draw_ring(Vec2 center, float radius, float width, Color c) {
  draw_arc(center, radius, 0, float(2 * M_PI), c, width);
}

void DrawList::draw_polyline(std::vector<Vec2> points, Color c, float width, bool closed) {
  if (points.size() < 2) return;
  DrawCommand d;
  d.kind = DrawKind::Polyline;
  d.points = std::move(points), d.color = c, d.width = width, d.closed = closed;
  commands_.push_back(std::move(d));
}

void DrawList::draw_polygon(std::vector<Vec2> points, Color c) {
  if (points.size() < 3) return;
  DrawCommand d;
  d.kind = DrawKind::Polygon;
  d.points = std::move(points), d.color = c;
  commands_.push_back(std::move(d));
}

void DrawList::draw_text(std::shared_ptr<Font> font, int size, Vec2 baseline, std::string text, Color c,
                         float outline, Color outline_color) {
  if (!font || text.empty()) return;
  DrawCommand d;
  d.kind = DrawKind::Text;
  d.font = std::move(font), d.font_size = size, d.pos = baseline, d.text = std::move(text), d.color = c;
  d.outline = outline, d.outline_color = outline_color;
  commands_.push_back(std::move(d));
}

}  // namespace vh::ui
