#pragma once
#include "platform/Control.h"

namespace vh::ui {

/// A plain rectangle of one colour (also the window-sized dim layer of
/// modals, which stops presses).
class ColorRect : public Control {
 public:
  explicit ColorRect(std::string name = {}, Color c = kWhite) : Control(std::move(name)), color_(c) {}
  Color color() const { return color_; }
  void set_color(Color c) {
    color_ = c;
    queue_redraw();
  }

 protected:
  void draw(DrawList& d) override { d.draw_rect({{0, 0}, size()}, color_); }

 private:
  Color color_;
};

}  // namespace vh::ui
