#pragma once
#include <string_view>

namespace vh::ui {

/// A colour with straight alpha; components may exceed 1 when used as a
/// modulation factor (hover looks brighten by multiplying).
struct Color {
  float r = 1, g = 1, b = 1, a = 1;

  friend Color operator*(Color x, Color y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }
  friend bool operator==(Color, Color) = default;
  Color with_alpha(float alpha) const { return {r, g, b, alpha}; }
  /// Towards white by `amount` (0..1).
  Color lightened(float amount) const {
    return {r + (1 - r) * amount, g + (1 - g) * amount, b + (1 - b) * amount, a};
  }
  /// Towards black by `amount` (0..1).
  Color darkened(float amount) const { return {r * (1 - amount), g * (1 - amount), b * (1 - amount), a}; }
  /// "#rrggbb" or "#rrggbbaa" (leading '#' optional); white for malformed text.
  static Color from_hex(std::string_view hex);
};

inline constexpr Color kWhite{1, 1, 1, 1};
inline constexpr Color kBlack{0, 0, 0, 1};
inline constexpr Color kTransparent{0, 0, 0, 0};

}  // namespace vh::ui
