/*
 * Shows its first visible child through a clipped view and moves it by a scroll offset. Layout
 * clamps the offset and places the child at its negative. Wheel and drag input arrive through
 * intercept, before controls inside get the event, which lets a drag take the pointer from a
 * pressed button.
 */
#include "platform/ScrollContainer.h"

#include <algorithm>
#include <cmath>

namespace vh::ui {

ScrollContainer::ScrollContainer(std::string name) : Container(std::move(name)) {
  set_clip_contents(true);
  set_mouse_filter(MouseFilter::Stop);
}

Control* ScrollContainer::content() const {
  auto kids = visible_controls();
  return kids.empty() ? nullptr : kids.front();
}

Vec2 ScrollContainer::content_minimum_size() const {
  Control* c = content();
  if (!c) return {0, 0};
  Vec2 m = c->minimum_size();
  // A scrolling axis asks for no room, so the view can be smaller than its content; the other axis
  // must fit it whole.
  return {h_ ? 0 : m.x, v_ ? 0 : m.y};
}

Vec2 ScrollContainer::max_scroll() const {
  Control* c = content();
  if (!c) return {0, 0};
  Vec2 m = c->minimum_size();
  // Content 500 high in a view 200 high gives 300; content that fits gives 0.
  return {h_ ? std::max(0.f, m.x - size().x) : 0, v_ ? std::max(0.f, m.y - size().y) : 0};
}

Vec2 ScrollContainer::clamp(Vec2 s) const {
  Vec2 mx = max_scroll();
  return {std::clamp(s.x, 0.f, mx.x), std::clamp(s.y, 0.f, mx.y)};
}

void ScrollContainer::set_scroll(Vec2 s) {
  if (s == scroll_) return;
  // Stored unclamped, so scroll_to_bottom can pass a huge offset that arrange cuts to the real
  // maximum once sizes are known.
  scroll_ = s;
  scrolled.emit();
}

void ScrollContainer::arrange() {
  Control* c = content();
  if (c) {
    scroll_ = clamp(scroll_);
    Vec2 m = c->minimum_size();
    // Content smaller than the view is stretched to fill it.
    Vec2 sz{h_ ? std::max(m.x, size().x) : size().x, v_ ? std::max(m.y, size().y) : size().y};
    c->fit({{-scroll_.x, -scroll_.y}, sz});
  }
  for (Control* k : visible_controls())
    if (k != c) fit_child(k, {{0, 0}, size()});
  arrange_others();
}

bool ScrollContainer::intercept(const InputEvent& ev) {
  auto move_to = [this](Vec2 s) {
    Vec2 before = scroll_;
    Vec2 after = clamp(s);
    if (after != before) {
      scroll_ = after;
      arrange();
      scrolled.emit();
    }
    return after != before;
  };
  switch (ev.type) {
    case InputType::Wheel: {
      // A vertical area scrolls with the wheel; a horizontal-only one turns
      // the vertical wheel into sideways scrolling.
      Vec2 d{h_ ? ev.wheel.x * wheel_step_ : 0, v_ ? -ev.wheel.y * wheel_step_ : 0};
      if (h_ && !v_) d.x -= ev.wheel.y * wheel_step_;
      // Takes the wheel even at the end of the range, so an outer scroll area does not start
      // moving; with nothing to scroll, the event passes on.
      return move_to(scroll_ + d) || (max_scroll().x > 0 || max_scroll().y > 0);
    }
    case InputType::MouseButton:
      if (ev.button != kButtonLeft) return false;
      if (ev.pressed) {
        armed_ = true, dragging_ = false;
        press_ = last_ = ev.pos;
        // The press is only noted, so a button inside still receives it.
        return false;
      } else {
        bool was = dragging_;
        armed_ = dragging_ = false;
        // Claims the release only after a drag; a plain click goes through to the control.
        return was;
      }
    case InputType::MouseMotion: {
      if (!armed_ || !(ev.button_mask & mask_of(kButtonLeft))) return false;
      Vec2 from_press = ev.pos - press_;
      if (!dragging_) {
        float along = (h_ ? std::fabs(from_press.x) : 0) + (v_ ? std::fabs(from_press.y) : 0);
        // last_ still equals press_ here, so the first drag step covers the whole distance:
        // pressed at y 100, 106 does nothing, and 112 then scrolls by 12 at scale 1.
        if (along < DRAG_THRESHOLD) return false;
        dragging_ = true;
      }
      // Content follows the pointer, in this control's units.
      Transform2 t = canvas_transform();
      Vec2 delta = ev.pos - last_;
      last_ = ev.pos;
      Vec2 d{t.scale.x != 0 ? delta.x / t.scale.x : 0, t.scale.y != 0 ? delta.y / t.scale.y : 0};
      move_to(scroll_ - Vec2{h_ ? d.x : 0, v_ ? d.y : 0});
      return true;
    }
    default:
      return false;
  }
}

}  // namespace vh::ui
