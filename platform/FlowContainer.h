#pragma once
#include "platform/Container.h"

namespace vh::ui {

/// Children side by side at their minimum sizes, wrapping onto a new line
/// when the next one does not fit the width (a shop grid in a narrow window).
class FlowContainer : public Container {
 public:
  using Container::Container;
  void set_separation(float h, float v) { h_sep_ = h, v_sep_ = v; }
  /// The widest child, and the height of the lines at the current width.
  Vec2 content_minimum_size() const override;
  bool minimum_follows_width() const override { return true; }
  void arrange() override;

 private:
  /// Positions for a given width; returns the total height.
  float flow(float width, std::vector<Rect2>* out) const;
  float h_sep_ = 4, v_sep_ = 4;
};

}  // namespace vh::ui
