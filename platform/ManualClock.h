#pragma once
#include "platform/Clock.h"

namespace vh::ui {

/// A clock that moves only when told.
class ManualClock : public Clock {
 public:
  double now() const override { return t_; }
  void advance(double dt) { t_ += dt; }
  void set(double t) { t_ = t; }

 private:
  double t_ = 0;
};

}  // namespace vh::ui
