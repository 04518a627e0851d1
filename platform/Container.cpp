/*
 * Supplies the default container layout: the largest child minimum becomes its own, and visible
 * child controls are each fitted into the whole box, one over another. Children that are not
 * controls go to layout_children() instead. Hidden controls take part in neither step, so they
 * keep their last box.
 */
#include "platform/Container.h"

#include <algorithm>

#include "platform/Layout.h"

namespace vh::ui {

std::vector<Control*> Container::visible_controls() const {
  std::vector<Control*> out;
  for (size_t i = 0; i < child_count(); ++i)
    if (auto* c = dynamic_cast<Control*>(child(i)); c && c->visible()) out.push_back(c);
  return out;
}

Vec2 Container::content_minimum_size() const {
  Vec2 m{0, 0};
  for (Control* c : visible_controls()) {
    Vec2 s = c->minimum_size();
    m = {std::max(m.x, s.x), std::max(m.y, s.y)};
  }
  return m;
}

void Container::fit_child(Control* c, const Rect2& area) {
  Vec2 min = c->minimum_size();
  Rect2 r = area;
  auto axis = [](int flags, float start, float len, float want, float& out_pos, float& out_len) {
    // Fill wins over the shrink flags. Without it, a child wanting 30 of a length of 100 starting
    // at 0 lands at 35 for centre, 70 for end and 0 otherwise.
    if (flags & kSizeFill) {
      out_pos = start, out_len = len;
      return;
    }
    out_len = std::min(want, len);
    if (flags & kSizeShrinkCenter) out_pos = start + std::floor((len - out_len) / 2);
    else if (flags & kSizeShrinkEnd) out_pos = start + len - out_len;
    else out_pos = start;
  };
  axis(c->size_flags_h(), area.pos.x, area.size.x, min.x, r.pos.x, r.size.x);
  axis(c->size_flags_v(), area.pos.y, area.size.y, min.y, r.pos.y, r.size.y);
  c->fit(r);
}

void Container::arrange() {
  for (Control* c : visible_controls()) fit_child(c, {{0, 0}, size()});
  arrange_others();
}

void Container::arrange_others() {
  for (size_t i = 0; i < child_count(); ++i) {
    Node* n = child(i);
    if (!dynamic_cast<Control*>(n)) layout_children(*n, size());
  }
}

}  // namespace vh::ui
