#pragma once
// Holds each key (an account) to a steady pace: it may act `burst` times
// at once, then once every `every_s` seconds, as a person writing does. A
// key that goes quiet earns its burst back. Memory stays bounded: keys that
// have their whole burst again are forgotten by `purge`.

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace vh::backend {

class Pace {
 public:
  Pace(int64_t burst, double every_s) : burst_(std::max<int64_t>(1, burst)), every_s_(std::max(1e-6, every_s)) {}

  /// Seconds the key must wait before its next act; 0 when it may act now.
  double wait(const std::string& key, double now) const {
    const auto it = keys_.find(key);
    if (it == keys_.end()) return 0.0;
    // `due` is when the key has used up its burst's worth of time ahead.
    const double ahead = it->second - now;
    const double allowed = static_cast<double>(burst_ - 1) * every_s_;
    return ahead > allowed ? ahead - allowed : 0.0;
  }
  /// Counts one act of the key.
  void hit(const std::string& key, double now) {
    double& due = keys_[key];
    due = std::max(due, now) + every_s_;
  }
  /// Forgets the keys that have their whole burst back.
  void purge(double now) {
    std::erase_if(keys_, [&](const auto& kv) { return kv.second <= now; });
  }
  size_t size() const { return keys_.size(); }

 private:
  int64_t burst_;
  double every_s_;
  std::unordered_map<std::string, double> keys_;  ///< key -> time its count of acts has run down to none
};

}  // namespace vh::backend
