#pragma once
#include "platform/CanvasItem.h"

namespace vh::ui {

/// A drawing node placed by a position and a scale (map objects, sprites).
class Node2D : public CanvasItem {
 public:
  using CanvasItem::CanvasItem;
  Vec2 position() const { return position_; }
  void set_position(Vec2 p) { position_ = p; }
  Vec2 scale() const { return scale_; }
  void set_scale(Vec2 s) { scale_ = s; }
  Transform2 local_transform() const override { return {scale_, position_}; }

 private:
  Vec2 position_{0, 0};
  Vec2 scale_{1, 1};
};

}  // namespace vh::ui
