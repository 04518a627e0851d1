#pragma once
#include "platform/Node.h"
#include "platform/Transform2.h"

namespace vh::ui {

/// A drawing layer: everything beneath it is drawn through its transform,
/// in canvas units. The world layer holds the map under a camera (position
/// and uniform scale); the interface layer above it keeps the identity, so
/// panning and zooming the map leave the interface in place.
class Layer : public Node {
 public:
  using Node::Node;
  const Transform2& transform() const { return transform_; }
  void set_transform(const Transform2& t) { transform_ = t; }
  /// A camera: world point (0, 0) drawn at `offset`, everything scaled by `zoom`.
  void set_view(Vec2 offset, float zoom) { transform_ = {{zoom, zoom}, offset}; }

 private:
  Transform2 transform_;
};

}  // namespace vh::ui
