#pragma once
// Rate limit for log lines that outside traffic can cause (refused
// requests, kicks, malformed packets): each kind of line gets a budget per
// minute; lines past it are counted, and the count is written once the next
// minute opens, so a flood cannot fill the disk and still leaves a trace.

#include <cstdint>
#include <map>
#include <ostream>
#include <string>

namespace vh {

class LogGate {
 public:
  explicit LogGate(int64_t per_window = 20, double window_s = 60.0) : per_window_(per_window), window_s_(window_s) {}

  /// Whether a line of this kind may be written now (`now` in seconds, any
  /// monotonic origin). When a new window opens after lines were held back,
  /// a summary line is written to `out` first.
  bool allow(const std::string& kind, double now, std::ostream& out, const std::string& tag) {
    Window& w = windows_[kind];
    if (now - w.start >= window_s_ || now < w.start) {
      if (w.dropped > 0)
        out << tag << w.dropped << " more \"" << kind << "\" lines were not written in the last "
            << static_cast<int64_t>(window_s_) << " s\n";
      w = Window{now, 0, 0};
    }
    if (w.written < per_window_) {
      ++w.written;
      return true;
    }
    ++w.dropped;
    return false;
  }

 private:
  struct Window {
    double start = -1e18;
    int64_t written = 0;
    int64_t dropped = 0;
  };
  int64_t per_window_;
  double window_s_;
  std::map<std::string, Window> windows_;
};

}  // namespace vh
