#pragma once
// The pseudo-random source of every sequence that must repeat from its seed
// (bot pauses, particles, pitches) on every compiler and standard library:
// SplitMix64 (Steele, Lea and Flood), with our own mappings to ranges.

#include <cstdint>

namespace vh {

class SplitMix64 {
 public:
  explicit SplitMix64(uint64_t seed) : state_(seed) {}

  uint64_t next() {
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  /// A whole number from 0 to n - 1 (the next output modulo n; 0 when n < 1).
  int64_t below(int64_t n) { return n <= 0 ? 0 : static_cast<int64_t>(next() % static_cast<uint64_t>(n)); }
  /// A real in [0, 1): the top 53 bits of the next output, scaled.
  double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
  /// A real in [lo, hi).
  double between(double lo, double hi) { return lo + (hi - lo) * unit(); }

 private:
  uint64_t state_;
};

}  // namespace vh
