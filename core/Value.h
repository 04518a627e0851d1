#pragma once
// The one value type for records that cross a boundary (data files, maps,
// events, command results, wire messages), and readers that never throw.
//
// Objects keep their insertion order (key order is behaviour), and whole and
// real numbers stay distinct kinds.

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vh {

using Value = nlohmann::ordered_json;

/// Hash for tables keyed by text ids that are looked up with string views.
struct IdHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

/// An empty object, returned by readers when a record is missing.
const Value& empty_object();
/// A null value, returned by readers when a key is missing.
const Value& null_value();

/// True for whole and real numbers (booleans are not numbers).
bool is_number(const Value& v);
/// True for a number whose value is whole (an integer, or a real without fraction).
bool is_whole_number(const Value& v);

/// The value under `key`, or null when `obj` is not an object or lacks it.
const Value& member(const Value& obj, std::string_view key);
/// The object under `key`, or an empty object when absent or of another kind.
const Value& object_at(const Value& obj, std::string_view key);
/// Whether `obj` is an object holding `key`.
bool has_key(const Value& obj, std::string_view key);

/// A number read as a real; `def` when absent or not a number.
double num_of(const Value& v, double def);
double read_num(const Value& obj, std::string_view key, double def);
/// A number read as a whole number (the whole part of a real, saturated to
/// the 64-bit range); `def` when absent, not a number or not finite.
int64_t whole_of(const Value& v, int64_t def);
int64_t read_whole(const Value& obj, std::string_view key, int64_t def);
/// A text; `def` when absent or not a text.
std::string read_text(const Value& obj, std::string_view key, std::string_view def = "");
/// A boolean; `def` when absent or not a boolean.
bool read_bool(const Value& obj, std::string_view key, bool def);

/// Parses JSON text without throwing; a discarded value on any error.
Value parse_json(std::string_view text);

/// Equality that also compares number kinds (1 and 1.0 differ), recursively.
bool same_value(const Value& a, const Value& b);

}  // namespace vh
