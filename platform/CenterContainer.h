#pragma once
#include <cmath>

#include "platform/Container.h"

namespace vh::ui {

/// Keeps each child at its minimum size in the middle of its box.
class CenterContainer : public Container {
 public:
  using Container::Container;
  void arrange() override {
    for (Control* c : visible_controls()) {
      Vec2 m = c->minimum_size();
      c->fit({{std::floor((size().x - m.x) / 2), std::floor((size().y - m.y) / 2)}, m});
    }
    arrange_others();
  }
};

}  // namespace vh::ui
