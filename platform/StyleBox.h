#pragma once
#include <array>
#include <memory>

#include "platform/Color.h"
#include "platform/Rect2.h"
#include "platform/Texture.h"

namespace vh::ui {

/// The look of a panel or button background: a flat box (fill, corners,
/// per-side borders, shadow) or a nine-patch picture, plus the margins
/// between its edge and the content. Sides are ordered left, top, right,
/// bottom; corners top-left, top-right, bottom-right, bottom-left.
struct StyleBox {
  enum class Kind { Empty, Flat, Texture };
  Kind kind = Kind::Empty;

  // Flat box.
  Color bg{0.6f, 0.6f, 0.6f, 1};
  std::array<float, 4> corner_radius{0, 0, 0, 0};
  std::array<float, 4> border{0, 0, 0, 0};
  Color border_color{0.8f, 0.8f, 0.8f, 1};
  float shadow_size = 0;
  Color shadow_color{0, 0, 0, 0.6f};
  Vec2 shadow_offset{0, 0};
  bool draw_center = true;

  // Nine-patch picture.
  std::shared_ptr<Texture> texture;
  std::array<float, 4> patch_margin{0, 0, 0, 0};
  Rect2 region;  // part of the picture; empty for the whole picture
  Color modulate = kWhite;

  /// Margins around the content; a negative side falls back on the
  /// border (flat) or patch margin (texture) of that side.
  std::array<float, 4> content_margin{-1, -1, -1, -1};

  static StyleBox flat(Color bg, float radius = 0);
  static StyleBox nine_patch(std::shared_ptr<Texture> tex, std::array<float, 4> margins);
  void set_corner_radius_all(float r) { corner_radius = {r, r, r, r}; }
  void set_border_all(float w) { border = {w, w, w, w}; }
  void set_content_margin_all(float m) { content_margin = {m, m, m, m}; }

  /// The effective content margin of side 0..3.
  float margin(int side) const;
  /// Smallest size: the content margins on both axes.
  Vec2 minimum_size() const { return {margin(0) + margin(2), margin(1) + margin(3)}; }
  /// The content area of a box drawn in `r`.
  Rect2 content_rect(const Rect2& r) const { return r.inset(margin(0), margin(1), margin(2), margin(3)); }
};

}  // namespace vh::ui
