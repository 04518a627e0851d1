// libFuzzer target for the match wire decoder. Any packet must be either
// refused (an empty dictionary) or give a message with a text "t" that
// survives being encoded and decoded again, byte for byte. A "cmd" message
// goes on through the shape check and, when well formed, the normalisation of
// its arguments. The raw bytes also go through the pre-scan alone, and are
// read once more over the message the previous input left, as a connector
// reads its snapshots: that must accept and give the same.
//
// Build with clang and -DVH_FUZZ=ON, then run for instance
//   build-fuzz/bin/decode_fuzz -max_len=70000 <scratch-corpus> tests/fuzz/corpus

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "net/NetProtocol.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "decode_fuzz: %s\n", what);
  std::abort();
}

void check_command(const vh::WireMessage& m) {
  const std::string error = vh::NetProtocol::cmd_shape_error(m);
  if (!error.empty()) return;
  const vh::CommandSpec* row = vh::find_command(m["name"].get<std::string>());
  if (!row) fail("a well-formed command with an unknown name");
  const vh::Value args = vh::NetProtocol::normalized_args(m);
  if (!args.is_array() || args.size() != row->args.size()) fail("normalised arguments of the wrong count");
  for (size_t i = 0; i < args.size(); ++i) {
    const vh::Value& a = args[i];
    switch (row->args[i]) {
      case vh::ArgKind::WHOLE:
        if (!a.is_number_integer()) fail("a whole-number argument left unnormalised");
        break;
      case vh::ArgKind::TEXT:
        if (!a.is_string()) fail("a text argument changed kind");
        break;
      case vh::ArgKind::DICT:
        if (!a.is_object()) fail("a dictionary argument changed kind");
        break;
    }
  }
}

// Reads CBOR with the reference reader's event interface and tells whether
// some map repeats a key (the reference reader itself keeps the last one).
struct RepeatedKeyFinder {
  using number_integer_t = vh::Value::number_integer_t;
  using number_unsigned_t = vh::Value::number_unsigned_t;
  using number_float_t = vh::Value::number_float_t;
  using string_t = vh::Value::string_t;
  using binary_t = vh::Value::binary_t;

  std::vector<std::set<std::string>> maps;  // the keys of each open map
  bool repeated = false;

  bool null() { return true; }
  bool boolean(bool) { return true; }
  bool number_integer(number_integer_t) { return true; }
  bool number_unsigned(number_unsigned_t) { return true; }
  bool number_float(number_float_t, const string_t&) { return true; }
  bool string(string_t&) { return true; }
  bool binary(binary_t&) { return true; }
  bool start_object(std::size_t) {
    maps.emplace_back();
    return true;
  }
  bool key(string_t& k) {
    if (!maps.back().insert(k).second) repeated = true;
    return true;
  }
  bool end_object() {
    maps.pop_back();
    return true;
  }
  bool start_array(std::size_t) { return true; }
  bool end_array() { return true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const bool scanned = vh::NetProtocol::scan_encoding(bytes);
  const vh::WireMessage m = vh::NetProtocol::decode(bytes);
  if (!m.is_object()) fail("decode gave something other than a dictionary");
  static vh::WireMessage reused;
  const bool reread = vh::NetProtocol::decode_into(bytes, reused);
  if (reread == m.empty()) fail("reading over an earlier message accepts otherwise than decode");
  if (reread && vh::NetProtocol::encode(reused) != vh::NetProtocol::encode(m))
    fail("reading over an earlier message gives another message");
  if (m.empty()) {
    // A refused packet that the scan and the reference reader both accept
    // must lack a text "t" or repeat a key.
    if (!scanned || size == 0 || size > vh::NetProtocol::MAX_PACKET_SIZE) return 0;
    const vh::Value other = vh::Value::from_cbor(bytes.begin(), bytes.end(), true, false);
    if (other.is_discarded() || !other.is_object() || !other.contains("t") || !other["t"].is_string()) return 0;
    RepeatedKeyFinder finder;
    vh::Value::sax_parse(bytes.begin(), bytes.end(), &finder, nlohmann::detail::input_format_t::cbor, true);
    if (!finder.repeated) fail("decode refused a valid message");
    return 0;
  }

  if (!scanned) fail("decode accepted bytes the scan refuses");
  if (size > vh::NetProtocol::MAX_PACKET_SIZE) fail("decode accepted an oversized packet");
  if (!m.contains("t") || !m["t"].is_string()) fail("decode accepted a message without a text \"t\"");
  (void)m.dump();  // throws on invalid UTF-8

  // The message comes back the same through the wire, kinds included.
  const std::string again = vh::NetProtocol::encode(m);
  if (again.size() <= vh::NetProtocol::MAX_PACKET_SIZE) {
    const vh::WireMessage back = vh::NetProtocol::decode(again);
    if (back.empty()) fail("a decoded message does not decode once encoded again");
    if (vh::NetProtocol::encode(back) != again) fail("encoding is not stable through decode");
  }
  // An independent CBOR reader agrees on every accepted packet.
  const vh::Value other = vh::Value::from_cbor(bytes.begin(), bytes.end(), true, false);
  if (other.is_discarded()) fail("a packet decode accepts is not CBOR to the reference reader");
  if (vh::NetProtocol::encode(other) != again) fail("decode disagrees with the reference reader");

  if (m["t"] == "cmd") check_command(m);
  return 0;
}
