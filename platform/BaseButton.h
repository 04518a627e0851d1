#pragma once
#include "platform/Control.h"

namespace vh::ui {

/// The look a button shows.
enum class ButtonState { Normal, Hover, Pressed, Disabled };

/// What buttons share: a press with the left button released over the
/// button emits `pressed` (toggle buttons flip first and emit `toggled`);
/// disabled buttons ignore presses. Keyed handlers let a widget kit hook
/// its click sound beside the page's own handler.
class BaseButton : public Control {
 public:
  explicit BaseButton(std::string name = {});

  bool disabled() const { return disabled_; }
  void set_disabled(bool d);
  bool toggle_mode() const { return toggle_; }
  void set_toggle_mode(bool t) { toggle_ = t; }
  /// The toggle state.
  bool is_on() const { return on_; }
  /// Sets the toggle state, emitting `toggled` when it changes.
  void set_on(bool on);
  void set_on_no_signal(bool on);
  ButtonState state() const;
  /// Held down by the pointer right now.
  bool held() const { return holding_; }

  bool gui_input(const InputEvent& ev) override;
  void press_cancelled() override;

  Signal<> pressed;
  Signal<bool> toggled;
  Signal<> button_down;
  Signal<> button_up;

 protected:
  void on_hover_changed() override { queue_redraw(); }
  void on_focus_changed() override { queue_redraw(); }

 private:
  bool disabled_ = false;
  bool toggle_ = false;
  bool on_ = false;
  bool holding_ = false;
};

}  // namespace vh::ui
