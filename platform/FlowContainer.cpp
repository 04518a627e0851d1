/*
 * Places children in wrapping lines with one routine, flow, run without an output list to get the
 * height and with one to get the rectangles, so measuring and arranging break lines by the same
 * rule.
 */
#include "platform/FlowContainer.h"

#include <algorithm>

namespace vh::ui {

float FlowContainer::flow(float width, std::vector<Rect2>* out) const {
  float x = 0, y = 0, line_h = 0;
  bool line_empty = true;
  for (Control* c : visible_controls()) {
    Vec2 m = c->minimum_size();
    // A line's first child is placed even when too wide, so no line stays empty. At width 100 and
    // separation 4, children 40 wide start at 0 and 44; a third at 88 would reach 128 and wraps.
    if (!line_empty && x + m.x > width) {
      y += line_h + v_sep_;
      x = 0, line_h = 0;
      line_empty = true;
    }
    if (out) out->push_back({{x, y}, m});
    x += m.x + h_sep_;
    line_h = std::max(line_h, m.y);
    line_empty = false;
  }
  return line_empty ? y : y + line_h;
}

Vec2 FlowContainer::content_minimum_size() const {
  float w = 0;
  for (Control* c : visible_controls()) w = std::max(w, c->minimum_size().x);
  // Before the first layout the width is still 0, so the widest child stands in for it.
  float width = size().x > 0 ? size().x : w;
  return {w, flow(std::max(width, w), nullptr)};
}

void FlowContainer::arrange() {
  std::vector<Rect2> rects;
  flow(size().x, &rects);
  auto kids = visible_controls();
  for (size_t i = 0; i < kids.size(); ++i) kids[i]->fit(rects[i]);
  arrange_others();
}

}  // namespace vh::ui
