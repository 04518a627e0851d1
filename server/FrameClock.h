#pragma once
// The frame loop of the headless programs: at most a given number of frames
// a second, each told how many real seconds passed since the previous one.

#include <chrono>
#include <thread>

namespace vh {

/// Caps a loop's frame rate and measures each frame's duration.
class FrameClock {
 public:
  explicit FrameClock(double max_fps = 60.0)
      : frame_(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / max_fps))),
        last_(Clock::now()), next_(last_ + frame_) {}

  /// Waits for the next frame; gives the real seconds since the last one.
  double next_frame() {
    std::this_thread::sleep_until(next_);
    const Clock::time_point now = Clock::now();
    const double delta = std::chrono::duration<double>(now - last_).count();
    last_ = now;
    next_ += frame_;
    if (next_ < now) next_ = now + frame_;  // do not race to catch up after a stall
    return delta;
  }

 private:
  using Clock = std::chrono::steady_clock;
  Clock::duration frame_;
  Clock::time_point last_, next_;
};

}  // namespace vh
