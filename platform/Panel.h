#pragma once
#include "platform/Control.h"
#include "platform/StyleBox.h"

namespace vh::ui {

/// A style box filling the control; children keep their anchors.
class Panel : public Control {
 public:
  using Control::Control;
  const StyleBox& style() const { return style_; }
  void set_style(const StyleBox& s) {
    style_ = s;
    queue_redraw();
  }

 protected:
  void draw(DrawList& d) override { d.draw_style_box(style_, {{0, 0}, size()}); }

 private:
  StyleBox style_;
};

}  // namespace vh::ui
