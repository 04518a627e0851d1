#pragma once
// Counts what one key (an account, a client address, a pair of both) did in
// fixed windows of time: once a key has reached its limit, it waits until
// its window ends. Used for log-ins, mails and refused claims. Memory stays
// bounded: keys whose window has ended are forgotten by `purge`.

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>

namespace vh::backend {

class Throttle {
 public:
  Throttle(int64_t limit, double window_s) : limit_(limit), window_s_(window_s) {}

  /// Seconds this key must still wait before acting again; 0 when it may.
  double wait(const std::string& key, double now) const {
    auto it = keys_.find(key);
    if (it == keys_.end() || now - it->second.start >= window_s_ || it->second.count < limit_) return 0.0;
    return std::max(0.0, it->second.start + window_s_ - now);
  }
  /// Counts one more for the key.
  void hit(const std::string& key, double now) {
    Window& w = keys_[key];
    if (w.count == 0 || now - w.start >= window_s_) w = Window{now, 0};
    ++w.count;
  }
  /// Takes back one count of the key's current window (an attempt counted
  /// when it started that turned out to be allowed, or was never made).
  void unhit(const std::string& key, double now) {
    auto it = keys_.find(key);
    if (it == keys_.end() || now - it->second.start >= window_s_) return;
    if (--it->second.count <= 0) keys_.erase(it);
  }
  /// Forgets the key (a successful login ends its pair's count).
  void clear(const std::string& key) { keys_.erase(key); }
  /// Forgets every key whose window has ended.
  void purge(double now) {
    std::erase_if(keys_, [&](const auto& kv) { return now - kv.second.start >= window_s_; });
  }
  size_t size() const { return keys_.size(); }

 private:
  struct Window {
    double start = 0;
    int64_t count = 0;
  };
  int64_t limit_;
  double window_s_;
  std::map<std::string, Window> keys_;
};

}  // namespace vh::backend
