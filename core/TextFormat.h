#pragma once
// Our own filler for texts with placeholders. Patterns may come from data
// files and translation catalogues, so they are never handed to printf.
//
// Supported: %s (text), %d (whole number; a real is truncated towards zero),
// %02d (two digits, zero-padded), %+d (signed), %.1f and %.0f (reals, one or no decimal) and
// %% (a percent sign). An unknown placeholder or one without an argument is
// copied as written.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace vh {

/// One argument of `format_text`.
struct FmtArg {
  std::variant<int64_t, double, std::string> v;
  FmtArg(int v_) : v(static_cast<int64_t>(v_)) {}
  FmtArg(long v_) : v(static_cast<int64_t>(v_)) {}
  FmtArg(long long v_) : v(static_cast<int64_t>(v_)) {}
  FmtArg(unsigned v_) : v(static_cast<int64_t>(v_)) {}
  FmtArg(unsigned long v_) : v(static_cast<int64_t>(v_)) {}
  FmtArg(double v_) : v(v_) {}
  FmtArg(const char* s) : v(std::string(s)) {}
  FmtArg(std::string s) : v(std::move(s)) {}
  FmtArg(std::string_view s) : v(std::string(s)) {}
};

std::string format_text(std::string_view pattern, std::initializer_list<FmtArg> args);

/// A real truncated towards zero, saturated to the 64-bit range (0 for NaN).
int64_t truncate_real(double d);

}  // namespace vh
