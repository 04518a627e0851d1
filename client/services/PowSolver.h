#pragma once
// The proof of work asked before an account is created: find a nonce whose
// SHA-256 of "<challenge>:<nonce>" starts with enough zero bits.

#include <cstdint>
#include <string>

namespace vh::client {

/// The search, as static functions.
class PowSolver {
 public:
  static constexpr int64_t DEFAULT_LIMIT = int64_t{1} << 22;
  /// A digest cannot have more leading zero bits than this.
  static constexpr int64_t MAX_BITS = 256;

  /// SHA-256 (32 raw bytes).
  static std::string sha256(const std::string& bytes);
  /// True when bits is 0 or less; else whether the hash of challenge, ':'
  /// and the nonce has at least `bits` leading zero bits.
  static bool meets(const std::string& challenge, const std::string& nonce, int64_t bits);
  /// "0" when bits is 0 or less; else the first nonce in [from, from + limit)
  /// that meets the challenge, in decimal, or "" when none does (always ""
  /// above MAX_BITS, at once).
  static std::string find(const std::string& challenge, int64_t bits, int64_t limit = DEFAULT_LIMIT,
                          int64_t from = 0);
};

}  // namespace vh::client
