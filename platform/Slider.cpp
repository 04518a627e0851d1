/*
 * Turns pointer, wheel and arrow-key input into a value within a range. Changes pass through snap,
 * and set_value emits only when the snapped result differs, so dragging within one step stays
 * silent.
 */
#include "platform/Slider.h"

#include <algorithm>
#include <cmath>

namespace vh::ui {

namespace {
constexpr float kGrabRadius = 10;
}

Slider::Slider(std::string name) : Control(std::move(name)) { set_focus_mode(FocusMode::All); }

double Slider::snap(double v) const {
  v = std::clamp(v, min_, max_);
  // Steps count from min_, and the second clamp catches rounding past the end: for 0 to 11 in
  // steps of 3, 11 rounds to 12 and is cut back to 11.
  if (step_ > 0) v = std::clamp(min_ + std::round((v - min_) / step_) * step_, min_, max_);
  return v;
}

void Slider::set_value(double v) {
  v = snap(v);
  if (v == value_) return;
  value_ = v;
  queue_redraw();
  value_changed.emit(value_);
}

void Slider::set_value_no_signal(double v) {
  value_ = snap(v);
  queue_redraw();
}

void Slider::set_range(double mn, double mx) {
  // std::clamp needs min_ <= max_, so a reversed range collapses to mn. No signal is sent if the
  // value changes here.
  min_ = mn, max_ = std::max(mn, mx);
  value_ = snap(value_);
  queue_redraw();
}

double Slider::value_at(float x) const {
  // The knob's radius is left free at both ends: at width 120 the track is 100, so x = 35 gives a
  // quarter of the range.
  float track = size().x - 2 * kGrabRadius;
  if (track <= 0) return min_;
  double t = std::clamp((x - kGrabRadius) / track, 0.0f, 1.0f);
  return min_ + t * (max_ - min_);
}

bool Slider::gui_input(const InputEvent& ev) {
  if (Control::gui_input(ev)) return true;
  switch (ev.type) {
    case InputType::MouseButton:
      if (ev.button != kButtonLeft) return false;
      dragging_ = ev.pressed;
      if (ev.pressed) set_value(value_at(ev.local.x));
      return true;
    case InputType::MouseMotion:
      if (!dragging_) return false;
      set_value(value_at(ev.local.x));
      return true;
    case InputType::Wheel:
      set_value(value_ + (ev.wheel.y > 0 ? step_ : -step_));
      return true;
    case InputType::Key:
      if (!ev.pressed) return false;
      if (ev.key == kKeyLeft) set_value(value_ - step_);
      else if (ev.key == kKeyRight) set_value(value_ + step_);
      else return false;
      return true;
    default:
      return false;
  }
}

void Slider::draw(DrawList& d) {
  float cy = size().y / 2;
  float x0 = kGrabRadius, x1 = size().x - kGrabRadius;
  float gx = x0 + float(ratio()) * (x1 - x0);
  d.draw_polyline({{x0, cy}, {x1, cy}}, {0, 0, 0, 0.5f}, 6);
  d.draw_polyline({{x0, cy}, {std::max(gx, x0 + 0.01f), cy}}, {0.45f, 0.7f, 1, 1}, 6);
  d.draw_disc({gx, cy}, kGrabRadius, hovered() || dragging_ ? Color{1, 1, 1, 1} : Color{0.9f, 0.9f, 0.9f, 1});
}

}  // namespace vh::ui
