/*
 * Builds flat and nine-patch boxes and resolves the per-side margin on which the minimum size and
 * content area depend.
 */
#include "platform/StyleBox.h"

namespace vh::ui {

StyleBox StyleBox::flat(Color bg, float radius) {
  StyleBox s;
  s.kind = Kind::Flat;
  s.bg = bg;
  s.set_corner_radius_all(radius);
  return s;
}

StyleBox StyleBox::nine_patch(std::shared_ptr<Texture> tex, std::array<float, 4> margins) {
  StyleBox s;
  s.kind = Kind::Texture;
  s.texture = std::move(tex);
  s.patch_margin = margins;
  return s;
}

float StyleBox::margin(int side) const {
  // Zero counts as set, so a content margin of 0 wins over a border of 3.
  if (content_margin[side] >= 0) return content_margin[side];
  if (kind == Kind::Flat) return border[side];
  if (kind == Kind::Texture) return patch_margin[side];
  return 0;
}

}  // namespace vh::ui
