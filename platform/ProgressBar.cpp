/*
 * Draws the background over the whole control, then a fill whose width is ratio() of the
 * control's.
 */
#include "platform/ProgressBar.h"

#include <algorithm>

namespace vh::ui {

ProgressBar::ProgressBar(std::string name) : Control(std::move(name)) {
  set_mouse_filter(MouseFilter::Pass);
  bg_ = StyleBox::flat({0, 0, 0, 0.5f}, 6);
  fill_ = StyleBox::flat({0.45f, 0.85f, 0.3f, 1}, 6);
}

double ProgressBar::ratio() const {
  // An empty or reversed range reads as 0, which also avoids dividing by zero.
  if (max_ <= min_) return 0;
  return std::clamp((value_ - min_) / (max_ - min_), 0.0, 1.0);
}

void ProgressBar::draw(DrawList& d) {
  d.draw_style_box(bg_, {{0, 0}, size()});
  float w = float(ratio()) * size().x;
  if (w > 0) d.draw_style_box(fill_, {{0, 0}, {w, size().y}});
}

}  // namespace vh::ui
