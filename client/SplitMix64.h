#pragma once
// A small pseudo-random source whose sequence is fixed by its seed on every
// compiler and standard library: SplitMix64 (Steele, Lea and Flood), with our
// own mapping to ranges.

#include <cstdint>

namespace vh::client {

class SplitMix64 {
 public:
  explicit SplitMix64(uint64_t seed) : state_(seed) {}

  uint64_t next() {
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  /// A real in [0, 1): the top 53 bits of the next output, scaled.
  double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
  /// A real in [lo, hi).
  double between(double lo, double hi) { return lo + (hi - lo) * unit(); }

 private:
  uint64_t state_;
};

}  // namespace vh::client
