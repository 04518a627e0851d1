#pragma once
// The client's asynchronous routine: a C++20 coroutine that starts at once,
// runs until it first waits (for a frame, or for another routine), and is
// then resumed only from the frame loop. Awaiting a routine gives its
// result. A routine whose Task is dropped before it ends keeps running and
// frees itself when it ends, so callers may fire and forget.

#include <coroutine>
#include <exception>
#include <optional>
#include <utility>

namespace vh::client {

template <typename T>
class Task {
 public:
  struct promise_type {
    std::optional<T> value;
    std::exception_ptr error;
    std::coroutine_handle<> continuation;
    bool detached = false;

    Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_never initial_suspend() noexcept { return {}; }
    struct Final {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
        promise_type& p = h.promise();
        if (p.detached) {
          h.destroy();
          return std::noop_coroutine();
        }
        return p.continuation ? p.continuation : std::noop_coroutine();
      }
      void await_resume() noexcept {}
    };
    Final final_suspend() noexcept { return {}; }
    template <typename U>
    void return_value(U&& v) {
      value.emplace(std::forward<U>(v));
    }
    void unhandled_exception() { error = std::current_exception(); }
  };

  Task() = default;
  Task(Task&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Task& operator=(Task&& o) noexcept {
    if (this != &o) {
      release();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() { release(); }

  /// Whether the routine has ended.
  bool done() const { return !h_ || h_.done(); }
  /// The result of an ended routine (an exception it let out is thrown here).
  T& get() {
    if (h_.promise().error) std::rethrow_exception(h_.promise().error);
    return *h_.promise().value;
  }

  // Awaiting: the awaiting routine resumes when this one ends.
  bool await_ready() const noexcept { return done(); }
  void await_suspend(std::coroutine_handle<> awaiting) noexcept { h_.promise().continuation = awaiting; }
  T await_resume() { return std::move(get()); }

 private:
  explicit Task(std::coroutine_handle<promise_type> h) : h_(h) {}
  void release() {
    if (!h_) return;
    if (h_.done()) {
      h_.destroy();
    } else {
      h_.promise().detached = true;  // frees itself at its end
    }
    h_ = {};
  }
  std::coroutine_handle<promise_type> h_;
};

}  // namespace vh::client
