#pragma once
// Bit counts over byte strings: how a proof of work is judged, the same on
// the service that asks for it and the client that solves it.

#include <cstdint>
#include <string_view>

namespace vh {

/// Zero bits at the start of the bytes, each byte read from its most
/// significant bit (8 per byte for a string of zero bytes).
int64_t leading_zero_bits(std::string_view bytes);

}  // namespace vh
