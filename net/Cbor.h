#pragma once
// CBOR (RFC 8949) output for the match wire: whole numbers as integers in
// their shortest form, reals as 32-bit floats when that is exact and as
// 64-bit floats otherwise (NaN and the infinities as half floats), texts,
// booleans, null, arrays and maps with text keys in order, all of definite
// length. Messages can be written straight from the match state, or from a
// Value; both give the same bytes.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/Value.h"

namespace vh {

/// Appends CBOR items to a byte string.
class CborWriter {
 public:
  std::string out;

  void begin_map(size_t n) { head(5, n); }
  void begin_array(size_t n) { head(4, n); }
  void end() {}
  void key(std::string_view k) { text(k); }
  void text(std::string_view s);
  void whole(int64_t v);
  void real(double d);
  void boolean(bool b) { out.push_back(static_cast<char>(b ? 0xF5 : 0xF4)); }
  void null() { out.push_back(static_cast<char>(0xF6)); }
  /// Writes any value (binary values as byte strings).
  void value(const Value& v);

 private:
  void head(int major, uint64_t n);
};

/// Builds a Value through the same calls as CborWriter, so one function can
/// produce either. Containers must receive exactly the number of items
/// announced (their storage is reserved up front).
class ValueBuilder {
 public:
  Value root;

  void begin_map(size_t n);
  void begin_array(size_t n);
  void end();
  void key(std::string_view k) { key_.assign(k); }
  void text(std::string_view s) { add(Value(std::string(s))); }
  void whole(int64_t v) { add(Value(v)); }
  void real(double d) { add(Value(d)); }
  void boolean(bool b) { add(Value(b)); }
  void null() { add(Value()); }
  void value(const Value& v) { add(v); }

 private:
  std::vector<Value*> stack_;
  std::string key_;
  Value* add(Value v);
};

}  // namespace vh

namespace vh {

/// Reads one CBOR item (as accepted by NetProtocol::scan_encoding) into a
/// Value without recursion: integers as whole numbers, floats (half, single,
/// double) as reals, byte strings as binary values. Gives a discarded value
/// for anything else: trailing bytes, a map key that is not a text, a key
/// repeated within one map.
Value decode_cbor(std::string_view bytes);

/// Reads the same as `decode_cbor` into `out`, reusing the storage of what
/// `out` holds (arrays, maps, their members and texts) where the new value
/// has the same shape, so that reading a stream of similar messages into one
/// Value allocates little. `out` must hold a value without repeated keys (any
/// value this function or `decode_cbor` gave qualifies). True on success,
/// with `out` equal to what `decode_cbor` gives; false for what
/// `decode_cbor` refuses, with `out` reset to null. With `check_texts`, a
/// text (or a chunk of one) that is not valid UTF-8 is refused as well, so
/// that exactly what NetProtocol::scan_encoding accepts is read, in one pass.
bool decode_cbor_into(std::string_view bytes, Value& out, bool check_texts = false);

}  // namespace vh
