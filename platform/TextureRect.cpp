/*
 * Works out where a picture lands in its box and which part of it is sampled, then draws it. The
 * geometry sits in a free function, while the control supplies the region, the flips and the
 * minimum size.
 */
#include "platform/TextureRect.h"

#include <algorithm>
#include <cmath>

namespace vh::ui {

bool stretch_rects(Stretch mode, Vec2 box, const Rect2& src, Rect2& dst, Rect2& out_src) {
  out_src = src;
  Vec2 ts = src.size;
  // Empty sizes leave before the divisions below, with dst unwritten.
  if (ts.x <= 0 || ts.y <= 0 || box.x <= 0 || box.y <= 0) return false;
  switch (mode) {
    case Stretch::Scale:
    case Stretch::Tile:
      dst = {{0, 0}, box};
      return true;
    case Stretch::Keep:
      dst = {{0, 0}, ts};
      return true;
    case Stretch::KeepCentered:
      dst = {{std::floor((box.x - ts.x) / 2), std::floor((box.y - ts.y) / 2)}, ts};
      return true;
    case Stretch::KeepAspect:
    case Stretch::KeepAspectCentered: {
      // The smaller ratio fits both axes: a 100x50 picture in a 200x200 box gets k = 2 and is
      // drawn 200x100.
      float k = std::min(box.x / ts.x, box.y / ts.y);
      Vec2 sz = ts * k;
      Vec2 at = mode == Stretch::KeepAspect ? Vec2{0, 0} : Vec2{(box.x - sz.x) / 2, (box.y - sz.y) / 2};
      dst = {at, sz};
      return true;
    }
    case Stretch::KeepAspectCovered: {
      // The larger ratio covers the box: 100x50 in 200x200 gives k = 4, so a 50x50 part starting
      // at x = 25 is shown.
      float k = std::max(box.x / ts.x, box.y / ts.y);
      Vec2 shown = box / k;  // the part of the picture that fits, in its pixels
      out_src = {{src.pos.x + (ts.x - shown.x) / 2, src.pos.y + (ts.y - shown.y) / 2}, shown};
      dst = {{0, 0}, box};
      return true;
    }
  }
  return false;
}

TextureRect::TextureRect(std::string name, std::shared_ptr<Texture> t) : Control(std::move(name)), tex_(std::move(t)) {
  set_mouse_filter(MouseFilter::Pass);
}

Rect2 TextureRect::source() const {
  if (!tex_) return {};
  return region_.empty() ? Rect2{{0, 0}, tex_->size()} : region_;
}

Vec2 TextureRect::content_minimum_size() const {
  if (ignore_size_ || !tex_) return {0, 0};
  return source().size;
}

void TextureRect::draw(DrawList& d) {
  if (!tex_) return;
  Rect2 dst, src;
  if (!stretch_rects(stretch_, size(), source(), dst, src)) return;
  d.draw_texture_rect(tex_, dst, kWhite, flip_h_, flip_v_, src, stretch_ == Stretch::Tile);
}

}  // namespace vh::ui
