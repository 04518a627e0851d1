#pragma once

namespace vh::ui {

/// A monotonic clock in seconds, injected into the tree so that timers
/// and tweens can be driven by hand in tests.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual double now() const = 0;
};

}  // namespace vh::ui
