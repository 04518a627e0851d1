/*
 * Reads fields out of JSON values by testing the kind before fetching, so a missing key or a wrong
 * kind gives a default, a shared null or a shared empty object. member does the key lookup for
 * object_at and the read_ functions, and num_of and whole_of convert the numbers. same_value
 * compares more strictly than the library's ==.
 */
#include "core/Value.h"

#include <cmath>
#include <limits>

namespace vh {

const Value& empty_object() {
  // A static object lets readers return a reference that does not dangle when there is nothing to
  // point at.
  static const Value v = Value::object();
  return v;
}

const Value& null_value() {
  static const Value v;
  return v;
}

bool is_number(const Value& v) { return v.is_number(); }

bool is_whole_number(const Value& v) {
  // The library's is_number_integer is true for unsigned values as well.
  if (v.is_number_integer()) return true;
  if (v.is_number_float()) {
    double d = v.get<double>();
    return std::isfinite(d) && std::trunc(d) == d;
  }
  return false;
}

// A found value is a reference into `obj`, so it must not be used after `obj` is destroyed or its
// members change.
const Value& member(const Value& obj, std::string_view key) {
  if (!obj.is_object()) return null_value();
  auto it = obj.find(key);
  return it == obj.end() ? null_value() : *it;
}

const Value& object_at(const Value& obj, std::string_view key) {
  const Value& v = member(obj, key);
  return v.is_object() ? v : empty_object();
}

bool has_key(const Value& obj, std::string_view key) {
  return obj.is_object() && obj.find(key) != obj.end();
}

double num_of(const Value& v, double def) {
  if (v.is_number_float()) return v.get<double>();
  // Unsigned goes before integer, whose test it also passes; read as int64_t, a value above 2^63 -
  // 1 would turn negative.
  if (v.is_number_unsigned()) return static_cast<double>(v.get<uint64_t>());
  if (v.is_number_integer()) return static_cast<double>(v.get<int64_t>());
  return def;
}

double read_num(const Value& obj, std::string_view key, double def) {
  return num_of(member(obj, key), def);
}

int64_t whole_of(const Value& v, int64_t def) {
  if (v.is_number_unsigned()) {
    uint64_t u = v.get<uint64_t>();
    return u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
               ? std::numeric_limits<int64_t>::max()
               : static_cast<int64_t>(u);
  }
  if (v.is_number_integer()) return v.get<int64_t>();
  // The fraction is dropped towards zero, so -2.7 gives -2, and 1e30 gives the largest int64_t.
  if (v.is_number_float()) {
    double d = v.get<double>();
    if (!std::isfinite(d)) return def;
    d = std::trunc(d);
    // 2^63 is exactly representable; anything at or beyond it saturates.
    if (d >= 9223372036854775808.0) return std::numeric_limits<int64_t>::max();
    // -2^63 itself fits, so only values below it saturate.
    if (d < -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(d);
  }
  return def;
}

int64_t read_whole(const Value& obj, std::string_view key, int64_t def) {
  return whole_of(member(obj, key), def);
}

std::string read_text(const Value& obj, std::string_view key, std::string_view def) {
  const Value& v = member(obj, key);
  return v.is_string() ? v.get<std::string>() : std::string(def);
}

bool read_bool(const Value& obj, std::string_view key, bool def) {
  const Value& v = member(obj, key);
  return v.is_boolean() ? v.get<bool>() : def;
}

Value parse_json(std::string_view text) {
  // The nullptr stands for no parser callback. With exceptions off, callers detect an error with
  // is_discarded().
  return Value::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
}

bool same_value(const Value& a, const Value& b) {
  if (a.type() != b.type()) {
    // Signed and unsigned integers are one kind: whole numbers.
    bool a_int = a.is_number_integer(), b_int = b.is_number_integer();
    // The parser stores 5 as unsigned while a Value built from an int is signed, so differing
    // types can still hold the same number.
    if (a_int && b_int) return a == b;
    return false;
  }
  if (a.is_object()) {
    // Equal sizes are needed before the loop, which tests only `ia` for the end.
    if (a.size() != b.size()) return false;
    auto ia = a.begin();
    auto ib = b.begin();
    for (; ia != a.end(); ++ia, ++ib) {
      // Keys are compared position by position, so the same members in another order are not the
      // same value.
      if (ia.key() != ib.key() || !same_value(ia.value(), ib.value())) return false;
    }
    return true;
  }
  if (a.is_array()) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (!same_value(a[i], b[i])) return false;
    return true;
  }
  // Both types are equal here, so == cannot match a whole number with a real.
  return a == b;
}

}  // namespace vh
