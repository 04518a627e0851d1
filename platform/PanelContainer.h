/*
 * Reserves room for a style box around its children, then gives each visible one the same inner
 * rectangle, so several children overlap instead of stacking.
 */
#pragma once
#include "platform/Container.h"
#include "platform/StyleBox.h"

namespace vh::ui {

/// A style box behind its children, which fill the box's content area.
class PanelContainer : public Container {
 public:
  explicit PanelContainer(std::string name = {}) : Container(std::move(name)) { set_mouse_filter(MouseFilter::Stop); }
  const StyleBox& style() const { return style_; }
  void set_style(const StyleBox& s) {
    style_ = s;
    queue_redraw();
  }
  Vec2 content_minimum_size() const override {
    Vec2 m = Container::content_minimum_size();
    // The box's own minimum goes on top of the children's, so that the content rectangle taken in
    // arrange() still leaves them room.
    return m + style_.minimum_size();
  }
  void arrange() override {
    Rect2 inner = style_.content_rect({{0, 0}, size()});
    for (Control* c : visible_controls()) fit_child(c, inner);
    arrange_others();
  }

 protected:
  void draw(DrawList& d) override { d.draw_style_box(style_, {{0, 0}, size()}); }

 private:
  StyleBox style_;
};

}  // namespace vh::ui
