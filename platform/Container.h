#pragma once
#include <vector>

#include "platform/Control.h"

namespace vh::ui {

/// A control that places its children itself rather than by their anchors.
/// Containers let presses pass to their parents by default.
class Container : public Control {
 public:
  explicit Container(std::string name = {}) : Control(std::move(name)) { set_mouse_filter(MouseFilter::Pass); }

  /// The largest minimum size of the visible children.
  Vec2 content_minimum_size() const override;
  void arrange() override;

 protected:
  /// Visible control children, in order.
  std::vector<Control*> visible_controls() const;
  /// Fits `c` into `area` by its size flags: filling an axis, or at its
  /// minimum size at the start, centre or end of it.
  static void fit_child(Control* c, const Rect2& area);
  /// Lays out the non-control children (and controls it does not place).
  void arrange_others();
};

}  // namespace vh::ui
