/*
 * Parses six or eight hex digits into components from 0 to 1, keeping alpha at 1 when only six are
 * given.
 */
#include "platform/Color.h"

#include "core/Bits.h"

namespace vh::ui {

Color Color::from_hex(std::string_view hex) {
  if (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
  if (hex.size() != 6 && hex.size() != 8) return kWhite;
  float c[4] = {1, 1, 1, 1};
  for (size_t i = 0; i < hex.size() / 2; ++i) {
    int hi = hex_digit(hex[2 * i]), lo = hex_digit(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return kWhite;
    // The pair "80" gives 128 / 255, about 0.502.
    c[i] = float(hi * 16 + lo) / 255.0f;
  }
  return {c[0], c[1], c[2], c[3]};
}

}  // namespace vh::ui
