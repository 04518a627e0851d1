/*
 * Fills placeholders in one pass over the pattern, matching each '%' against a fixed list, so
 * snprintf only sees formats written here. Arguments are used from left to right and converted to
 * the kind their placeholder wants. Inserted text is not scanned again, so a '%' inside an
 * argument stays as it is.
 */
#include "core/TextFormat.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

namespace vh {

int64_t truncate_real(double d) {
  if (std::isnan(d)) return 0;
  d = std::trunc(d);
  // A cast outside the int64_t range is undefined, so both ends saturate first. 2^63 does not fit
  // and is caught by >=, while -2^63 fits exactly and passes.
  if (d >= 9223372036854775808.0) return std::numeric_limits<int64_t>::max();
  if (d < -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(d);
}

namespace {

// A text argument counts as 0 here, even one made of digits: "%d" with the text "7" writes 0.
int64_t as_whole(const FmtArg& a) {
  if (auto* i = std::get_if<int64_t>(&a.v)) return *i;
  if (auto* d = std::get_if<double>(&a.v)) return truncate_real(*d);
  return 0;
}

double as_real(const FmtArg& a) {
  if (auto* i = std::get_if<int64_t>(&a.v)) return static_cast<double>(*i);
  if (auto* d = std::get_if<double>(&a.v)) return *d;
  return 0.0;
}

std::string as_text(const FmtArg& a) {
  if (auto* s = std::get_if<std::string>(&a.v)) return *s;
  if (auto* i = std::get_if<int64_t>(&a.v)) return std::to_string(*i);
  char buf[64];
  // %g keeps six significant digits: 2.5 gives "2.5", 1234567.0 gives "1.23457e+06".
  std::snprintf(buf, sizeof buf, "%g", std::get<double>(a.v));
  return buf;
}

}  // namespace

std::string format_text(std::string_view pattern, std::initializer_list<FmtArg> args) {
  std::vector<const FmtArg*> list;
  for (const FmtArg& a : args) list.push_back(&a);
  size_t next = 0;
  std::string out;
  out.reserve(pattern.size() + 16);
  size_t i = 0;
  while (i < pattern.size()) {
    char c = pattern[i];
    if (c != '%') {
      out += c;
      ++i;
      continue;
    }
    std::string_view rest = pattern.substr(i);
    auto starts = [&](std::string_view p) { return rest.substr(0, p.size()) == p; };
    if (starts("%%")) {
      out += '%';
      i += 2;
      continue;
    }
    static const std::string_view specs[] = {"%s", "%d", "%02d", "%+d", "%.1f", "%.0f"};
    std::string_view spec;
    // No entry is a prefix of another, so at most one matches and their order is free.
    for (auto s : specs)
      if (starts(s)) spec = s;
    // Only the '%' is copied and no argument is used up; the rest follows as ordinary text. "%x
    // %d" with 5 gives "%x 5".
    if (spec.empty() || next >= list.size()) {
      out += c;
      ++i;
      continue;
    }
    const FmtArg& a = *list[next++];
    char buf[64];
    if (spec == "%s") {
      out += as_text(a);
    } else if (spec == "%d") {
      out += std::to_string(as_whole(a));
    } else if (spec == "%02d") {
      std::snprintf(buf, sizeof buf, "%02lld", static_cast<long long>(as_whole(a)));
      out += buf;
    } else if (spec == "%+d") {
      std::snprintf(buf, sizeof buf, "%+lld", static_cast<long long>(as_whole(a)));
      out += buf;
    } else if (spec == "%.1f") {
      std::snprintf(buf, sizeof buf, "%.1f", as_real(a));
      out += buf;
    } else {
      std::snprintf(buf, sizeof buf, "%.0f", as_real(a));
      out += buf;
    }
    i += spec.size();
  }
  return out;
}

}  // namespace vh
