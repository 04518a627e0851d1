#pragma once
// Bit counts over byte strings: how a proof of work is judged, the same on
// the service that asks for it and the client that solves it; and the
// hexadecimal digits that colours and digests are written in.

#include <cstdint>
#include <string_view>

namespace vh {

/// Zero bits at the start of the bytes, each byte read from its most
/// significant bit (8 per byte for a string of zero bytes).
int64_t leading_zero_bits(std::string_view bytes);

/// The value of one hexadecimal digit, either case; -1 for any other
/// character.
constexpr int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace vh
