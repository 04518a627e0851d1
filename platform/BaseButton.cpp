/*
 * Turns left-button events into a hold, and a hold released inside the button into a press.
 * `holding_` links the two events: disabling or cancelling clears it, so the release that follows
 * presses nothing.
 */
#include "platform/BaseButton.h"

namespace vh::ui {

BaseButton::BaseButton(std::string name) : Control(std::move(name)) {
  set_focus_mode(FocusMode::Click);
  set_hand_cursor(true);
}

void BaseButton::set_disabled(bool d) {
  if (d == disabled_) return;
  disabled_ = d;
  holding_ = false;
  queue_redraw();
}

void BaseButton::set_on(bool on) {
  if (on == on_) return;
  on_ = on;
  queue_redraw();
  toggled.emit(on_);
}

void BaseButton::set_on_no_signal(bool on) {
  on_ = on;
  queue_redraw();
}

ButtonState BaseButton::state() const {
  if (disabled_) return ButtonState::Disabled;
  // Dragging off a held button drops the pressed look, though the hold lasts; a toggle that is on
  // keeps it.
  if ((holding_ && hovered()) || (toggle_ && on_)) return ButtonState::Pressed;
  if (hovered()) return ButtonState::Hover;
  return ButtonState::Normal;
}

bool BaseButton::gui_input(const InputEvent& ev) {
  if (Control::gui_input(ev)) return true;
  if (ev.type != InputType::MouseButton || ev.button != kButtonLeft) return false;
  if (disabled_) return true;
  if (ev.pressed) {
    holding_ = true;
    queue_redraw();
    button_down.emit();
    return true;
  }
  if (!holding_) return false;
  // Cleared before the signals, so handlers already see the button released. A release outside
  // emits `button_up` but not `pressed`.
  holding_ = false;
  queue_redraw();
  button_up.emit();
  if (has_point(ev.local)) {
    if (toggle_) set_on(!on_);
    pressed.emit();
  }
  return true;
}

void BaseButton::press_cancelled() {
  if (!holding_) return;
  holding_ = false;
  queue_redraw();
}

}  // namespace vh::ui
