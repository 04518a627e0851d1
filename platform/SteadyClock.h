#pragma once
#include <chrono>

#include "platform/Clock.h"

namespace vh::ui {

/// The real monotonic clock, counting from its construction.
class SteadyClock : public Clock {
 public:
  double now() const override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace vh::ui
