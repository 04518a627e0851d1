#pragma once
#include "platform/Rect2.h"

namespace vh::ui {

/// A scale followed by a translation (no rotation): maps local coordinates
/// to the coordinates of an outer space, so rectangles stay rectangles.
struct Transform2 {
  Vec2 scale{1, 1};
  Vec2 offset{0, 0};

  Vec2 apply(Vec2 p) const { return {p.x * scale.x + offset.x, p.y * scale.y + offset.y}; }
  Vec2 inverse_apply(Vec2 p) const {
    return {scale.x != 0 ? (p.x - offset.x) / scale.x : 0, scale.y != 0 ? (p.y - offset.y) / scale.y : 0};
  }
  Rect2 apply(const Rect2& r) const { return {apply(r.pos), r.size * scale}; }
  /// This transform applied after `inner`.
  Transform2 operator*(const Transform2& inner) const {
    return {scale * inner.scale, apply(inner.offset)};
  }
  static Transform2 translation(Vec2 t) { return {{1, 1}, t}; }
  friend bool operator==(const Transform2&, const Transform2&) = default;
};

}  // namespace vh::ui
