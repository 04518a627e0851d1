/*
 * Counts the zero bits that stand before the first set bit of a byte string.
 */
#include "core/Bits.h"

namespace vh {

int64_t leading_zero_bits(std::string_view bytes) {
  int64_t bits = 0;
  for (unsigned char b : bytes) {
    if (b == 0) {
      bits += 8;
      continue;
    }
    // Ends because b is not zero here: for the bytes 0x00 0x1F the result is 8 + 3 = 11.
    while (!(b & 0x80)) {
      ++bits;
      b = static_cast<unsigned char>(b << 1);
    }
    break;
  }
  return bits;
}

}  // namespace vh
