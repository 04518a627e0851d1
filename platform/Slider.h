#pragma once
#include "platform/Control.h"

namespace vh::ui {

/// A horizontal slider between a minimum and a maximum, snapped to a step;
/// set by pressing or dragging along it, by the wheel, or by the arrow keys
/// when focused. `set_value_no_signal` sets it without notifying.
class Slider : public Control {
 public:
  explicit Slider(std::string name = {});
  double value() const { return value_; }
  void set_value(double v);
  void set_value_no_signal(double v);
  void set_range(double min, double max);
  void set_step(double s) { step_ = s; }
  double min() const { return min_; }
  double max() const { return max_; }
  double step() const { return step_; }
  /// The value's place between the ends, 0..1.
  double ratio() const { return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0; }

  Vec2 content_minimum_size() const override { return {48, 24}; }
  bool gui_input(const InputEvent& ev) override;
  Signal<double> value_changed;

 protected:
  void draw(DrawList& d) override;

 private:
  double snap(double v) const;
  double value_at(float x) const;
  double min_ = 0, max_ = 1, step_ = 0.05, value_ = 0;
  bool dragging_ = false;
};

}  // namespace vh::ui
