#pragma once
#include "platform/Container.h"

namespace vh::ui {

/// A clipped view onto one larger child, scrolled vertically and/or
/// horizontally by the wheel or by dragging (also when the drag starts on
/// a button inside: past a few units the scroll area takes the pointer and
/// the button forgets its press).
class ScrollContainer : public Container {
 public:
  explicit ScrollContainer(std::string name = {});
  void set_scroll_modes(bool horizontal, bool vertical) { h_ = horizontal, v_ = vertical; }
  bool horizontal() const { return h_; }
  bool vertical() const { return v_; }
  Vec2 scroll() const { return scroll_; }
  /// Scrolls to that offset (clamped at the next layout).
  void set_scroll(Vec2 s);
  void scroll_to_bottom() { set_scroll({scroll_.x, 1e9f}); }
  /// The largest offset on each axis for the current content.
  Vec2 max_scroll() const;
  /// Canvas units moved per wheel step.
  void set_wheel_step(float s) { wheel_step_ = s; }
  static constexpr float DRAG_THRESHOLD = 10;

  Vec2 content_minimum_size() const override;
  void arrange() override;
  bool intercept(const InputEvent& ev) override;

  Signal<> scrolled;

 private:
  Control* content() const;
  Vec2 clamp(Vec2 s) const;
  bool h_ = false, v_ = true;
  Vec2 scroll_{0, 0};
  float wheel_step_ = 80;
  bool armed_ = false, dragging_ = false;
  Vec2 press_{0, 0}, last_{0, 0};
};

}  // namespace vh::ui
