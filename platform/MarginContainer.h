/*
 * Adds the margins to the base container's minimum size and gives each visible control the same
 * inner box, so several children overlap instead of stacking.
 */
#pragma once
#include <array>

#include "platform/Container.h"

namespace vh::ui {

/// Fits its children into its box less a margin on each side.
class MarginContainer : public Container {
 public:
  using Container::Container;
  void set_margins(float l, float t, float r, float b) { margins_ = {l, t, r, b}; }
  void set_margin_all(float m) { margins_ = {m, m, m, m}; }
  float margin(int side) const { return margins_[side]; }

  Vec2 content_minimum_size() const override {
    Vec2 m = Container::content_minimum_size();
    // A base minimum of 50 by 20 with margins of 4 left and right and 2 above and below gives 58
    // by 24.
    return {m.x + margins_[0] + margins_[2], m.y + margins_[1] + margins_[3]};
  }
  void arrange() override {
    Rect2 inner = Rect2{{0, 0}, size()}.inset(margins_[0], margins_[1], margins_[2], margins_[3]);
    for (Control* c : visible_controls()) fit_child(c, inner);
    arrange_others();
  }

 private:
  std::array<float, 4> margins_{0, 0, 0, 0};
};

}  // namespace vh::ui
