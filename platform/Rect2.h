#pragma once
#include <algorithm>

#include "platform/Vec2.h"

namespace vh::ui {

/// An axis-aligned rectangle: top-left corner and size.
struct Rect2 {
  Vec2 pos;
  Vec2 size;

  Vec2 end() const { return pos + size; }
  bool empty() const { return size.x <= 0 || size.y <= 0; }
  bool contains(Vec2 p) const {
    return p.x >= pos.x && p.y >= pos.y && p.x < pos.x + size.x && p.y < pos.y + size.y;
  }
  /// The common part of two rectangles; an empty rectangle when they do not meet.
  Rect2 intersection(const Rect2& o) const {
    float x0 = std::max(pos.x, o.pos.x), y0 = std::max(pos.y, o.pos.y);
    float x1 = std::min(end().x, o.end().x), y1 = std::min(end().y, o.end().y);
    if (x1 <= x0 || y1 <= y0) return {{x0, y0}, {0, 0}};
    return {{x0, y0}, {x1 - x0, y1 - y0}};
  }
  /// The rectangle shrunk by the given margins on each side.
  Rect2 inset(float left, float top, float right, float bottom) const {
    return {{pos.x + left, pos.y + top}, {size.x - left - right, size.y - top - bottom}};
  }
  friend bool operator==(const Rect2&, const Rect2&) = default;
};

}  // namespace vh::ui
