#pragma once
#include "platform/Control.h"
#include "platform/StyleBox.h"

namespace vh::ui {

/// A bar filled from the left in proportion to its value, drawn from two
/// style boxes (background and fill).
class ProgressBar : public Control {
 public:
  explicit ProgressBar(std::string name = {});
  void set_range(double min, double max) {
    min_ = min, max_ = max;
    queue_redraw();
  }
  void set_value(double v) {
    value_ = v;
    queue_redraw();
  }
  double value() const { return value_; }
  /// The filled share, 0..1.
  double ratio() const;
  void set_styles(const StyleBox& background, const StyleBox& fill) {
    bg_ = background, fill_ = fill;
    queue_redraw();
  }
  Vec2 content_minimum_size() const override { return bg_.minimum_size(); }

 protected:
  void draw(DrawList& d) override;

 private:
  double min_ = 0, max_ = 100, value_ = 0;
  StyleBox bg_, fill_;
};

}  // namespace vh::ui
