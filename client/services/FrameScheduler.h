#pragma once
// The client's frame clock for its asynchronous routines: a routine that
// waits for the next frame hands its coroutine to the scheduler, and the
// frame loop resumes every waiting routine once per frame with that frame's
// duration. One thread, no locks; nothing is resumed outside `run_frame`.

#include <coroutine>
#include <vector>

namespace vh::client {

/// Resumes the routines that wait for the next frame.
class FrameScheduler {
 public:
  /// One frame of `dt` seconds: every routine that was waiting when the
  /// frame began is resumed once, in the order it began to wait. Routines
  /// that wait again meanwhile are resumed on the next frame.
  void run_frame(double dt) {
    frame_dt_ = dt;
    std::vector<std::coroutine_handle<>> now;
    now.swap(waiting_);
    for (std::coroutine_handle<> h : now) h.resume();
  }
  /// The duration of the frame being run (of the last one between frames).
  double frame_dt() const { return frame_dt_; }
  /// Routines waiting for the next frame.
  size_t waiting() const { return waiting_.size(); }
  void add_waiter(std::coroutine_handle<> h) { waiting_.push_back(h); }

  /// The awaiter of `co_await scheduler.next_frame()`: gives the duration
  /// of the frame that resumed the routine.
  struct NextFrame {
    FrameScheduler& s;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) { s.add_waiter(h); }
    double await_resume() const noexcept { return s.frame_dt_; }
  };
  NextFrame next_frame() { return NextFrame{*this}; }

 private:
  std::vector<std::coroutine_handle<>> waiting_;
  double frame_dt_ = 0.0;
};

}  // namespace vh::client
