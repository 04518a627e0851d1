// The match wire protocol: the CBOR bytes of a message, what decode accepts
// and refuses, kinds kept through a round trip, the command shape check and
// the normalisation of arguments, and the command table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "net/NetProtocol.h"
#include "sim/SimReplay.h"
#include "tests/TestSupport.h"
#include "tests/SimFixtures.h"

using namespace vh;
using namespace vh::test;
using vh::testing_support::numbered;

namespace {

// CBOR integers reach from -2^64 to 2^64 - 1, wider than int64_t on both sides. These two limits
// mark the range that decode has to accept in full, and the range tests step just past them.
constexpr int64_t I64_MAX = std::numeric_limits<int64_t>::max();
constexpr int64_t I64_MIN = std::numeric_limits<int64_t>::min();

// Takes ints so that values such as 0xff can be listed without a narrowing error; the cast keeps
// the low eight bits, so each entry should lie in 0 to 255.
std::string bytes(std::initializer_list<int> list) {
  std::string out;
  for (int b : list) out.push_back(static_cast<char>(b));
  return out;
}

// Gives two lower-case digits per byte with a space between bytes, so that a failed comparison
// prints packets in the notation of the byte tables below.
std::string hex(const std::string& s) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  // The loop variable must be unsigned: where char is signed, a byte of 0x80 or more would make c
  // >> 4 negative and index before the digits. As written, 0xa4 gives digits[10] and digits[4],
  // "a4".
  for (unsigned char c : s) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// A CBOR head with the shortest argument encoding.
std::string head(int major, uint64_t arg) {
  // The major type fills the top three bits of the first byte: 5 (map) becomes 0xa0, 3 (text)
  // becomes 0x60 and 4 (array) becomes 0x80.
  const char m = static_cast<char>(major << 5);
  std::string out;
  // An argument below 24 sits in the low five bits and needs no further byte, so head(5, 2) is the
  // single byte a2 and head(3, 1) is 61.
  if (arg < 24) return std::string(1, static_cast<char>(m | static_cast<char>(arg)));
  // Picks the narrowest of the four widths that holds the argument: 255 takes one byte, 256 takes
  // two, 65536 takes four.
  int len = arg <= 0xFF ? 1 : arg <= 0xFFFF ? 2 : arg <= 0xFFFFFFFFull ? 4 : 8;
  // Low bits of 24 to 27 announce 1, 2, 4 or 8 argument bytes. An unsigned argument of 1000 needs
  // two, so its first byte is 0 | 25 = 0x19.
  out.push_back(static_cast<char>(m | (len == 1 ? 24 : len == 2 ? 25 : len == 4 ? 26 : 27)));
  // CBOR arguments are big-endian, so the loop runs from the highest byte down: 1000 (0x03e8) with
  // len 2 writes 03 for i = 1, then e8 for i = 0.
  for (int i = len - 1; i >= 0; --i) out.push_back(static_cast<char>((arg >> (8 * i)) & 0xFF));
  return out;
}

// The length counts bytes, not characters, so "\xc3\xa9" becomes 62 c3 a9. The content isn't
// checked, which lets the UTF-8 test build packets around invalid texts.
std::string text(const std::string& s) { return head(3, s.size()) + s; }

// {"t": "x", key: <value>} with the value given as raw CBOR bytes.
std::string with_t(const std::string& key, const std::string& value) {
  // The map head promises exactly two pairs, so a well-formed packet needs `value` to be one
  // complete item. The refusal tests pass values that break this while the part before them stays
  // correct.
  return head(5, 2) + text("t") + text("x") + text(key) + value;
}

// n nested arrays (n >= 1), the innermost empty.
std::string nested_arrays(int n, bool indefinite) {
  // Each level opens with 9f and needs its own break ff, so all the openers come first and all the
  // breaks last: n = 3 gives 9f 9f 9f ff ff ff.
  if (indefinite) return std::string(static_cast<size_t>(n), '\x9f') + std::string(static_cast<size_t>(n), '\xff');
  // Arrays of known length need no closing byte: n - 1 arrays of one item, then an empty one, so n
  // = 3 gives 81 81 80. With n = 0 the cast of n - 1 would wrap to a huge length.
  return std::string(static_cast<size_t>(n - 1), '\x81') + "\x80";
}

// n nested maps (n >= 1), each holding the next under "a", the innermost empty.
std::string nested_maps(int n, bool indefinite) {
  // For n = 3 the definite form is a1 61 61 a1 61 61 a0, three bytes for each level but the
  // innermost. The indefinite form swaps a1 for bf and closes every level with ff.
  std::string out;
  for (int i = 1; i < n; ++i) {
    out += indefinite ? "\xbf" : "\xa1";
    out += text("a");
  }
  // The innermost indefinite map is closed on the spot, which is why only n - 1 breaks are left to
  // add after it.
  out += indefinite ? "\xbf\xff" : "\xa0";
  if (indefinite) out += std::string(static_cast<size_t>(n - 1), '\xff');
  return out;
}

// The decoded counterpart of nested_arrays(n): it is built from the inside out, so n = 1 gives []
// and n = 3 gives [[[]]]. The two must count levels alike for the depth test to compare them.
Value nested_array_value(int n) {
  Value v = Value::array();
  for (int i = 1; i < n; ++i) v = Value::array({v});
  return v;
}

// The decoded counterpart of nested_maps(n), with the same key "a" at each level; n = 3 gives
// {"a": {"a": {}}}.
Value nested_map_value(int n) {
  Value v = Value::object();
  for (int i = 1; i < n; ++i) {
    Value outer = Value::object();
    // The inner value is moved into its parent and the parent moved back into v, so growing by a
    // level doesn't copy the levels already built. v is assigned again before it is next read.
    outer["a"] = std::move(v);
    v = std::move(outer);
  }
  return v;
}

// decode reports a refusal as an empty object. This can't be confused with an accepted message,
// because an accepted one holds at least the key "t".
bool refused(const Value& v) { return v.is_object() && v.empty(); }

// A null parameter leaves its key out altogether instead of storing a null. A message that carries
// an explicit null, such as the "args null" case, therefore has to be written out by hand.
Value cmd(const Value& name, const Value& args, const Value& seq = 1) {
  Value c = {{"t", "cmd"}};
  if (!seq.is_null()) c["seq"] = seq;
  if (!name.is_null()) c["name"] = name;
  if (!args.is_null()) c["args"] = args;
  return c;
}

}  // namespace

// --- the bytes of a message ------------------------------------------------------------------

TEST(NetProtocolEncoding, MessagesHaveTheirCborBytes) {
  struct Case {
    const char* label;
    Value message;
    std::string expected;
  };
  // The expected bytes are written out literally and don't go through head() or text(), so these
  // cases don't depend on the helpers. Integers and lengths take their shortest form, and a real
  // takes 32 bits only when that loses nothing: 1.5 does, 0.1 needs 64.
  const std::vector<Case> cases = {
      // a4                             map of 4 pairs
      // 61 74                          text(1) "t"
      // 63 63 6d 64                    text(3) "cmd"
      // 63 73 65 71                    text(3) "seq"
      // 01                             unsigned 1
      // 64 6e 61 6d 65                 text(4) "name"
      // 69 63 61 73 74 5f 68 65 72 6f  text(9) "cast_hero"
      // 64 61 72 67 73                 text(4) "args"
      // 80                             array of 0
      {"cast_hero",
       {{"t", "cmd"}, {"seq", 1}, {"name", "cast_hero"}, {"args", Value::array()}},
       bytes({0xa4, 0x61, 0x74, 0x63, 0x63, 0x6d, 0x64, 0x63, 0x73, 0x65, 0x71, 0x01, 0x64, 0x6e,
              0x61, 0x6d, 0x65, 0x69, 0x63, 0x61, 0x73, 0x74, 0x5f, 0x68, 0x65, 0x72, 0x6f, 0x64,
              0x61, 0x72, 0x67, 0x73, 0x80})},
      // a4 | 61 74 | 63 "cmd" | 63 "seq" | 02 | 64 "name" | 6c "create_units" | 64 "args"
      // | 82 array of 2: 67 "fighter", 0c unsigned 12
      {"create_units",
       {{"t", "cmd"}, {"seq", 2}, {"name", "create_units"}, {"args", {"fighter", 12}}},
       bytes({0xa4, 0x61, 0x74, 0x63, 0x63, 0x6d, 0x64, 0x63, 0x73, 0x65, 0x71, 0x02, 0x64,
              0x6e, 0x61, 0x6d, 0x65, 0x6c, 0x63, 0x72, 0x65, 0x61, 0x74, 0x65, 0x5f, 0x75,
              0x6e, 0x69, 0x74, 0x73, 0x64, 0x61, 0x72, 0x67, 0x73, 0x82, 0x67, 0x66, 0x69,
              0x67, 0x68, 0x74, 0x65, 0x72, 0x0c})},
      // a2 | 61 74 | 65 "start" | 64 "tick" | 19 03 e8 unsigned 1000 in two bytes
      {"start",
       {{"t", "start"}, {"tick", 1000}},
       bytes({0xa2, 0x61, 0x74, 0x65, 0x73, 0x74, 0x61, 0x72, 0x74, 0x64, 0x74, 0x69, 0x63, 0x6b,
              0x19, 0x03, 0xe8})},
      // a7 map of 7 | 61 74 | 61 78 "x"
      // | 61 61 "a" | fa 3f c0 00 00            1.5 as float32 (exact)
      // | 61 62 "b" | fb 3f b9 99 99 99 99 99 9a 0.1 as float64 (not exact in 32 bits)
      // | 61 63 "c" | 21                        negative -2
      // | 61 64 "d" | f5                        true
      // | 61 65 "e" | fa 3f 80 00 00            1.0 as float32: a real, not the integer 1
      // | 61 66 "f" | 3b 7f ff ff ff ff ff ff ff  INT64_MIN
      {"scalars",
       {{"t", "x"}, {"a", 1.5}, {"b", 0.1}, {"c", -2}, {"d", true}, {"e", 1.0}, {"f", I64_MIN}},
       bytes({0xa7, 0x61, 0x74, 0x61, 0x78, 0x61, 0x61, 0xfa, 0x3f, 0xc0, 0x00, 0x00, 0x61,
              0x62, 0xfb, 0x3f, 0xb9, 0x99, 0x99, 0x99, 0x99, 0x99, 0x9a, 0x61, 0x63, 0x21,
              0x61, 0x64, 0xf5, 0x61, 0x65, 0xfa, 0x3f, 0x80, 0x00, 0x00, 0x61, 0x66, 0x3b,
              0x7f, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff})},
      // Keys in insertion order, not sorted:
      // a3 | 61 74 | 61 78 | 61 7a "z" | 01 | 61 61 "a" | 02
      {"insertion order",
       {{"t", "x"}, {"z", 1}, {"a", 2}},
       bytes({0xa3, 0x61, 0x74, 0x61, 0x78, 0x61, 0x7a, 0x01, 0x61, 0x61, 0x02})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string encoded = NetProtocol::encode(c.message);
    // Both sides are turned to hex so that a mismatch shows which byte differs.
    EXPECT_EQ(hex(encoded), hex(c.expected));
    // Decodes the listed bytes, not the encoder's output, so this check holds or fails on its own:
    // an encoder and a decoder sharing the same mistake would not pass it.
    EXPECT_TRUE(same_value(NetProtocol::decode(c.expected), c.message));
  }
}

// encode returns a packet over the limit without complaint, and the refusal comes from decode. A
// sender that must stay within the limit has to look at the size itself.
TEST(NetProtocolEncoding, EncodeDoesNotCheckTheSize) {
  // With shortest heads this comes to 70014 bytes: 14 for the map head, the keys, "x" and the
  // five-byte text head, then the 70000 letters.
  const Value big = {{"t", "x"}, {"pad", std::string(70000, 'a')}};
  const std::string encoded = NetProtocol::encode(big);
  EXPECT_GT(encoded.size(), NetProtocol::MAX_PACKET_SIZE);
  EXPECT_TRUE(refused(NetProtocol::decode(encoded)));
}

// --- kinds through a round trip ---------------------------------------------------------------

TEST(NetProtocolRoundTrip, EveryKindComesBackUnchanged) {
  struct Case {
    const char* label;
    Value message;
  };
  // The extremes include the smallest subnormal double (5e-324), the largest finite one, and 1/3,
  // which 32 bits can't hold exactly. The text with a NUL is built with an explicit length of 3,
  // since a plain literal would end at the NUL and test only "a".
  const std::vector<Case> cases = {
      {"hello", {{"t", "hello"}, {"version", NetProtocol::VERSION}, {"name", "Ana"}, {"token", ""}}},
      {"welcome",
       {{"t", "welcome"}, {"version", 2}, {"player_id", 1}, {"team", 1}, {"map", "map_1v1"},
        {"players_expected", 2}}},
      {"start", {{"t", "start"}, {"tick", 0}}},
      {"cmd_result",
       {{"t", "cmd_result"}, {"seq", 7}, {"ok", false}, {"error", "not enough gold"}, {"group_id", 12},
        {"grade", "silver_3"}}},
      {"error", {{"t", "error"}, {"error", "malformed packet"}}},
      {"nested dict and mixed array",
       {{"t", "cmd"}, {"seq", 3}, {"name", "split"},
        {"args", {4, {{"fighter", 2}, {"ratio", 1.5}}, "rab"}},
        {"extra", {{"inner", {{"real", 1.5}}}, {"mixed", {3, "text", true}}}}}},
      {"whole and real ones", {{"t", "x"}, {"whole", 1}, {"real", 1.0}, {"list", {1, 1.0, -1, -1.0}}}},
      {"extremes",
       {{"t", "x"}, {"max", I64_MAX}, {"min", I64_MIN}, {"zero", 0}, {"neg_zero", -0.0},
        {"tiny", 5e-324}, {"huge", 1.7976931348623157e308}, {"third", 1.0 / 3.0},
        {"inf", std::numeric_limits<double>::infinity()}, {"-inf", -std::numeric_limits<double>::infinity()}}},
      {"texts",
       {{"t", "\xc3\xa9t\xc3\xa9"}, {"empty", ""}, {"euro", "\xe2\x82\xac"}, {"clef", "\xf0\x9d\x84\x9e"},
        {"nul", std::string("a\0b", 3)}}},
      {"empty containers", {{"t", "x"}, {"a", Value::array()}, {"d", Value::object()}, {"n", nullptr}}},
      {"snapshot-like",
       {{"t", "snapshot"},
        {"state",
         {{"tick", 40}, {"match_over", false}, {"winner_team", -1},
          {"nodes", {{"c0", {{"owner", 0}, {"hp", 5000.0}, {"hp_max", 5000.0}}}}},
          {"groups", Value::array({{{"id", 1}, {"progress", 0.0}, {"units", {{"fighter", 3}}}}})}}},
        {"events", Value::array({{{"type", "hero_killed"}, {"player", 1}, {"tick", 39}}})}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // If decode refused one of these, the empty object it returns would differ from the message,
    // which has a "t", so the comparison also covers acceptance.
    const Value back = NetProtocol::decode(NetProtocol::encode(c.message));
    EXPECT_TRUE(same_value(back, c.message)) << back.dump() << "\nvs\n" << c.message.dump();
  }
}

TEST(NetProtocolRoundTrip, WholeAndRealStayDistinct) {
  const Value back = NetProtocol::decode(NetProtocol::encode(
      {{"t", "x"}, {"whole", 1}, {"real", 1.0}, {"nested", {{"r", 1.5}, {"a", {7, "s", false}}}}}));
  // Stops the test on a refusal, because the empty object has none of the keys that the checks
  // below read.
  ASSERT_FALSE(refused(back));
  EXPECT_TRUE(back["whole"].is_number_integer());
  EXPECT_TRUE(back["real"].is_number_float());
  EXPECT_EQ(back["real"].get<double>(), 1.0);
  EXPECT_TRUE(back["nested"]["r"].is_number_float());
  EXPECT_TRUE(back["nested"]["a"][0].is_number_integer());
  EXPECT_TRUE(back["nested"]["a"][1].is_string());
  EXPECT_TRUE(back["nested"]["a"][2].is_boolean());
  // The kind check itself tells them apart.
  EXPECT_FALSE(same_value(back["whole"], back["real"]));
  // NaN is not equal to itself, so it is checked apart: it stays a real NaN.
  const Value nan = NetProtocol::decode(NetProtocol::encode({{"t", "x"}, {"nan", std::nan("")}}));
  // The kind is asserted before the value is read, since get<double>() would also convert a whole
  // number and hide a change of kind.
  ASSERT_TRUE(nan["nan"].is_number_float());
  EXPECT_TRUE(std::isnan(nan["nan"].get<double>()));
}

// --- what decode refuses -----------------------------------------------------------------------

TEST(NetProtocolDecode, RefusedPacketsGiveAnEmptyDictionary) {
  // Five bytes, a1 61 74 61 78. Cases below append to it, or cut the final "x" so that the text
  // head still claims one byte that isn't there.
  const std::string good = NetProtocol::encode({{"t", "x"}});
  struct Case {
    const char* label;
    std::string packet;
  };
  // Some claimed sizes are picked for their arithmetic. A map of 2^63 pairs has 2^64 items, which
  // wraps to 0 in 64 bits, so a reader that doubles the pair count would see an empty map. A byte
  // string of 2^64 - 1 bytes likewise wraps when its length is added to a position. The text head
  // 65 claims five bytes where two remain.
  const std::vector<Case> cases = {
      {"empty packet", ""},
      {"three arbitrary bytes", bytes({0xde, 0xad, 0xbe})},
      {"a whole number", NetProtocol::encode(42)},
      {"a text", NetProtocol::encode("hello")},
      {"an array", NetProtocol::encode({"t", "x"})},
      {"a dictionary without t", NetProtocol::encode({{"seq", 1}, {"name", "cast_hero"}})},
      {"t is a whole number", NetProtocol::encode({{"t", 3}})},
      {"t is a real", NetProtocol::encode({{"t", 3.5}})},
      {"t is an array", NetProtocol::encode({{"t", {"cmd"}}})},
      {"t is null", NetProtocol::encode({{"t", nullptr}})},
      {"t is a byte string", head(5, 1) + text("t") + head(2, 3) + "cmd"},
      {"trailing byte", good + bytes({0x00})},
      {"two messages in one packet", good + good},
      {"truncated", good.substr(0, good.size() - 1)},
      {"truncated length", with_t("n", bytes({0x19, 0x01}))},
      {"a text longer than the packet", with_t("s", bytes({0x65, 0x61, 0x62}))},
      {"an array claiming 2^64-1 items", with_t("a", bytes({0x9b, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}))},
      {"a map claiming 2^63 pairs", with_t("a", bytes({0xbb, 0x80, 0, 0, 0, 0, 0, 0, 0}))},
      {"a byte string claiming 2^64-1 bytes", with_t("b", bytes({0x5b, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}))},
      {"a whole-number key", head(5, 2) + text("t") + text("x") + bytes({0x01, 0x02})},
      {"a byte-string key", head(5, 2) + text("t") + text("x") + head(2, 1) + "k" + bytes({0x02})},
      {"an array key", head(5, 2) + text("t") + text("x") + bytes({0x80, 0x02})},
      {"a boolean key", head(5, 2) + text("t") + text("x") + bytes({0xf5, 0x02})},
      {"a map key after t in an indefinite map", bytes({0xbf}) + text("t") + text("x") + bytes({0x01, 0x02, 0xff})},
      {"an indefinite map with a key and no value", bytes({0xbf}) + text("t") + text("x") + text("k") + bytes({0xff})},
      {"an unclosed indefinite map", bytes({0xbf}) + text("t") + text("x")},
      // A map with a repeated key is not valid CBOR (RFC 8949, section 5.6).
      {"a repeated key", head(5, 3) + text("t") + text("x") + text("k") + bytes({0x01}) + text("k") + bytes({0x02})},
      {"a repeated t", head(5, 2) + text("t") + text("x") + text("t") + text("y")},
      {"a repeated key in a nested map", with_t("d", head(5, 2) + text("a") + bytes({0x01}) + text("a") + bytes({0x01}))},
      {"a tag around the message", bytes({0xd9, 0xd9, 0xf7}) + good},
      {"a tagged value", with_t("when", bytes({0xc1, 0x1a, 0x00, 0x00, 0x00, 0x00}))},
      {"a bignum", with_t("n", bytes({0xc2, 0x42, 0x01, 0x00}))},
      {"undefined", with_t("u", bytes({0xf7}))},
      {"a small simple value", with_t("u", bytes({0xf0}))},
      {"a one-byte simple value", with_t("u", bytes({0xf8, 0xff}))},
      {"reserved additional information", with_t("n", bytes({0x1c}))},
      {"reserved in major 7", with_t("n", bytes({0xfe}))},
      {"an indefinite-length integer", with_t("n", bytes({0x1f}))},
      {"a stray break", with_t("n", bytes({0xff}))},
      {"a break in a definite array", with_t("a", bytes({0x81, 0xff}))},
      {"a break as the whole packet", bytes({0xff})},
      {"a text chunk in an indefinite byte string", with_t("b", bytes({0x5f, 0x61, 0x61, 0xff}))},
      {"a byte chunk in an indefinite text", with_t("s", bytes({0x7f, 0x41, 0x61, 0xff}))},
      {"an indefinite chunk in an indefinite text", with_t("s", bytes({0x7f, 0x7f, 0xff, 0xff}))},
      {"an array in an indefinite text", with_t("s", bytes({0x7f, 0x80, 0xff}))},
      {"an unclosed indefinite text", with_t("s", bytes({0x7f, 0x61, 0x61}))},
  };
  for (const Case& c : cases) {
    // Prints at most the first 40 bytes of the packet next to the label, enough to recognise the
    // case.
    SCOPED_TRACE(std::string(c.label) + ": " + hex(c.packet.substr(0, 40)));
    EXPECT_TRUE(refused(NetProtocol::decode(c.packet)));
  }
}

TEST(NetProtocolDecode, AcceptedPacketsAreReturnedUnchanged) {
  struct Case {
    const char* label;
    std::string packet;
    Value expected;
  };
  // decode accepts more forms than encode writes: indefinite lengths, half floats, and 5 spelled
  // in eight bytes. An empty "t" passes because its kind matters and not its content. Chunks of an
  // indefinite text are joined, so 62 c3 a9 and 61 61 give one text of three bytes. A negative is
  // stored as -1 - n, so 3b 7f ff ... ff is -1 - (2^63 - 1), INT64_MIN.
  const std::vector<Case> cases = {
      {"only t", bytes({0xa1, 0x61, 0x74, 0x60}), {{"t", ""}}},
      {"other fields are not looked at", NetProtocol::encode({{"t", "whatever"}, {"seq", "x"}}),
       {{"t", "whatever"}, {"seq", "x"}}},
      {"t not first", NetProtocol::encode({{"a", 1}, {"t", "x"}}), {{"a", 1}, {"t", "x"}}},
      {"an indefinite map", bytes({0xbf}) + text("t") + text("x") + bytes({0xff}), {{"t", "x"}}},
      {"an indefinite array", with_t("a", bytes({0x9f, 0x01, 0x61, 0x62, 0xff})), {{"t", "x"}, {"a", {1, "b"}}}},
      {"an indefinite text", with_t("s", bytes({0x7f, 0x62, 0xc3, 0xa9, 0x61, 0x61, 0xff})),
       {{"t", "x"}, {"s", "\xc3\xa9" "a"}}},
      {"an empty indefinite text", with_t("s", bytes({0x7f, 0xff})), {{"t", "x"}, {"s", ""}}},
      {"an indefinite byte string", with_t("b", bytes({0x5f, 0x41, 0x01, 0x41, 0x02, 0xff})),
       {{"t", "x"}, {"b", Value::binary({1, 2})}}},
      {"a non-minimal length", with_t("n", bytes({0x1b, 0, 0, 0, 0, 0, 0, 0, 0x05})), {{"t", "x"}, {"n", 5}}},
      {"a half float", with_t("r", bytes({0xf9, 0x3c, 0x00})), {{"t", "x"}, {"r", 1.0}}},
      {"a float32", with_t("r", bytes({0xfa, 0x3f, 0xc0, 0x00, 0x00})), {{"t", "x"}, {"r", 1.5}}},
      {"null", with_t("n", bytes({0xf6})), {{"t", "x"}, {"n", nullptr}}},
      {"INT64_MAX", with_t("n", bytes({0x1b, 0x7f, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff})),
       {{"t", "x"}, {"n", I64_MAX}}},
      {"INT64_MIN", with_t("n", bytes({0x3b, 0x7f, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff})),
       {{"t", "x"}, {"n", I64_MIN}}},
      {"2^32-1", with_t("n", bytes({0x1a, 0xff, 0xff, 0xff, 0xff})), {{"t", "x"}, {"n", 4294967295LL}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.label) + ": " + hex(c.packet));
    const Value got = NetProtocol::decode(c.packet);
    EXPECT_TRUE(same_value(got, c.expected)) << got.dump();
  }
}

TEST(NetProtocolDecode, BigMapsKeepTheirKeysInOrderAndRefuseRepeats) {
  // Many distinct keys, in an order that is not sorted.
  Value big = {{"t", "x"}};
  // 7919 shares no factor with 2000, so the products modulo 2000 hit each number from 0 to 1999
  // once, out of order: 0, 1919, 1838 and so on. A factor sharing 2 or 5 with 2000 would repeat
  // keys, and the map would end up smaller.
  for (int i = 0; i < 2000; ++i) big[numbered("k", (i * 7919) % 2000)] = i;
  const std::string packet = NetProtocol::encode(big);
  // Keeps the size limit out of the picture: the refusal further down must come from the repeated
  // key, and that packet is only a few bytes longer than this one.
  ASSERT_LE(packet.size(), NetProtocol::MAX_PACKET_SIZE);
  EXPECT_TRUE(same_value(NetProtocol::decode(packet), big));
  // The same keys with the last one repeating an early one.
  std::string repeated = head(5, big.size() + 1);
  // The map is put together as bytes because a Value can't hold the same key twice. The head
  // counts one pair more than big has, for the repeat added after the loop.
  for (auto it = big.begin(); it != big.end(); ++it) repeated += text(it.key()) + NetProtocol::encode(it.value());
  repeated += text("k0") + bytes({0x00});
  // The repeat comes some 2000 keys after the first k0, so comparing a key with its neighbours
  // alone wouldn't find it.
  EXPECT_TRUE(refused(NetProtocol::decode(repeated)));
}

TEST(NetProtocolDecode, ReadingOverAnEarlierMessageGivesWhatAFreshReadGives) {
  // One message read into over and over, as a connector does with
  // snapshots: whatever it held before, the outcome is decode's.
  auto group = [](int64_t id, const Value& units) { return Value{{"id", id}, {"node", "camp_2"}, {"units", units}}; };
  // Builds the whole packet, not just the message, so the sequence below can also cut one short
  // with substr.
  auto snapshot = [](int64_t tick, const Value& groups, const Value& nodes) {
    return NetProtocol::encode(
        {{"t", "snapshot"}, {"state", {{"tick", tick}, {"groups", groups}, {"nodes", nodes}}}, {"events", Value::array()}});
  };
  // 41 keys: "t" and then k0 to k39.
  Value big = {{"t", "x"}};
  for (int i = 0; i < 40; ++i) big[numbered("k", i)] = i;
  Value big_changed = {{"t", "x"}};
  // Swaps only the key k20 for k99. The number of keys and the 21 keys before it stay the same, so
  // a reader that matches incoming keys against those it already holds departs from them midway.
  for (int i = 0; i < 40; ++i) big_changed[numbered("k", i == 20 ? 99 : i)] = i;
  // Announces 42 pairs for the 41 of big plus a second k3, so the count itself is right and the
  // repeated key is the sole fault.
  std::string big_repeat = head(5, big.size() + 1);
  for (auto it = big.begin(); it != big.end(); ++it) big_repeat += text(it.key()) + NetProtocol::encode(it.value());
  big_repeat += text("k3") + bytes({0x00});
  struct Case {
    const char* label;
    std::string packet;
  };
  // The order of the rows is part of the test, since each packet is read over what the one before
  // left behind. For example, the cmd_result with t, seq, ok, error is followed by one that agrees
  // on t, seq, ok, then brings x and repeats seq. A row inserted or moved changes what its
  // successor is tested against.
  const std::vector<Case> sequence = {
      {"a first snapshot", snapshot(1, {group(1, {{"fighter", 3}}), group(2, {{"rider", 1}, {"shooter", 2}})},
                                    {{"camp_2", {{"owner", 0}}}})},
      {"more groups, other unit keys, one more node",
       snapshot(3, {group(1, {{"fighter", 2}, {"rider", 1}}), group(2, {{"shooter", 2}}), group(5, {{"ram", 1}})},
                {{"camp_2", {{"owner", 1}}}, {"camp_3", {{"owner", -1}}}})},
      {"fewer groups and nodes", snapshot(5, {group(2, Value::object())}, Value::object())},
      {"kinds change place", NetProtocol::encode({{"t", "snapshot"},
                                                  {"state", {{"tick", 2.5}, {"groups", "none"}, {"nodes", {1, 2}}}},
                                                  {"events", {{"k", nullptr}}}})},
      {"another message kind", NetProtocol::encode({{"t", "cmd_result"}, {"seq", 4}, {"ok", true}, {"error", ""}})},
      {"a key repeated past the keys held before", head(5, 5) + text("t") + text("cmd_result") + text("seq") +
                                                        bytes({0x04}) + text("ok") + bytes({0xf5}) + text("x") +
                                                        bytes({0x01}) + text("seq") + bytes({0x02})},
      {"the keys held before, one too many", head(5, 3) + text("t") + text("x") + text("k") + bytes({0x01}) +
                                                 text("k") + bytes({0x02})},
      {"a message after a refused one", NetProtocol::encode({{"t", "x"}, {"k", 1}})},
      {"the same keys once more", head(5, 3) + text("t") + text("x") + text("k") + bytes({0x01}) + text("k") +
                                      bytes({0x02})},
      {"indefinite containers and texts over definite ones",
       bytes({0xbf}) + text("t") + bytes({0x7f, 0x61, 0x78, 0x61, 0x79, 0xff}) + text("a") +
           bytes({0x9f, 0x01, 0x02, 0x03, 0xff}) + bytes({0xff})},
      {"a shorter indefinite array", bytes({0xbf}) + text("t") + text("x") + text("a") + bytes({0x9f, 0x05, 0xff}) +
                                         bytes({0xff})},
      {"empty containers over full ones", NetProtocol::encode({{"t", "x"}, {"a", Value::array()}})},
      {"an array as the whole packet", NetProtocol::encode({1, "t", 3})},
      {"a byte string", with_t("b", head(2, 2) + "\x01\x02")},
      {"a big map", NetProtocol::encode(big)},
      {"the big map with one key changed", NetProtocol::encode(big_changed)},
      {"the big map with a key repeated at the end", big_repeat},
      {"a truncated snapshot", snapshot(7, {group(1, {{"fighter", 3}})}, Value::object()).substr(0, 30)},
      {"a last snapshot", snapshot(9, {group(1, {{"fighter", 3}}), group(2, {{"rider", 1}})}, {{"camp_2", {{"owner", 0}}}})},
  };
  // Declared outside the loop on purpose: a new object for each packet would make every read a
  // fresh one.
  WireMessage reused;
  for (const Case& c : sequence) {
    SCOPED_TRACE(c.label);
    const Value fresh = NetProtocol::decode(c.packet);
    const bool ok = NetProtocol::decode_into(c.packet, reused);
    // decode_into reports through its return value what decode reports through an empty object;
    // the two verdicts must agree for each packet.
    EXPECT_EQ(ok, !refused(fresh));
    // After a refusal the contents of `reused` aren't compared, so callers shouldn't rely on them.
    // The object does go into the next read, which must give the right result whatever was left in
    // it.
    if (ok) {
      EXPECT_TRUE(same_value(reused, fresh)) << reused.dump() << " vs " << fresh.dump();
      // Comparing the encoded bytes as well brings in the order of the keys, which encode writes
      // in insertion order. Keys left in the order of an earlier message would show here.
      EXPECT_EQ(hex(NetProtocol::encode(reused)), hex(NetProtocol::encode(fresh)));
    }
  }
}

TEST(NetProtocolDecode, IntegersOutsideTheSigned64BitRangeAreRefused) {
  struct Case {
    const char* label;
    std::string value;
  };
  // A negative is carried as -1 - n. With n = 2^63 (3b 80 00 ...) that is one below INT64_MIN, and
  // with n = 2^64 - 1 it is -2^64. An unchecked conversion to int64_t would wrap such values into
  // valid-looking numbers.
  const std::vector<Case> cases = {
      {"INT64_MAX + 1", bytes({0x1b, 0x80, 0, 0, 0, 0, 0, 0, 0})},
      {"2^64 - 1", bytes({0x1b, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff})},
      {"INT64_MIN - 1", bytes({0x3b, 0x80, 0, 0, 0, 0, 0, 0, 0})},
      {"-2^64", bytes({0x3b, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_TRUE(refused(NetProtocol::decode(with_t("n", c.value))));
    // 82 01 opens an array of two whose first item is a good 1, so the bad integer has to be
    // noticed inside a container and after an accepted item.
    EXPECT_TRUE(refused(NetProtocol::decode(with_t("a", bytes({0x82, 0x01}) + c.value))));  // in an array
    // The bare integer already fails the scan, so the range is part of the encoding check and
    // doesn't depend on the surrounding message.
    EXPECT_FALSE(NetProtocol::scan_encoding(c.value));
  }
}

TEST(NetProtocolDecode, SizeLimitIsInclusive) {
  // {"t": "x", "p": <text of n bytes>}: a2 61 74 61 78 61 70 79 hh ll, then the text.
  auto padded = [](size_t n) { return Value{{"t", "x"}, {"p", std::string(n, 'a')}}; };
  // Counts 1 for the map head, 2 for each of "t", "x" and "p", and 3 for the text head. The last
  // figure holds for lengths from 256 to 65535; the 65526 and 65527 used here both fall inside, so
  // one more letter adds exactly one byte.
  const size_t overhead = 10;
  const std::string exact = NetProtocol::encode(padded(NetProtocol::MAX_PACKET_SIZE - overhead));
  // Checks the hand-counted overhead first; if it were off, the tests on either side of the limit
  // would no longer sit next to it.
  ASSERT_EQ(exact.size(), NetProtocol::MAX_PACKET_SIZE);
  EXPECT_TRUE(same_value(NetProtocol::decode(exact), padded(NetProtocol::MAX_PACKET_SIZE - overhead)));
  const std::string one_more = NetProtocol::encode(padded(NetProtocol::MAX_PACKET_SIZE - overhead + 1));
  ASSERT_EQ(one_more.size(), NetProtocol::MAX_PACKET_SIZE + 1);
  EXPECT_TRUE(refused(NetProtocol::decode(one_more)));

  // A byte array of MAX_PACKET_SIZE bytes cannot fit with its message.
  const Value blob = {{"t", "x"}, {"b", Value::binary(std::vector<uint8_t>(NetProtocol::MAX_PACKET_SIZE, 7))}};
  // The 65536 bytes of content fill the limit by themselves, so the heads and keys push the packet
  // over it.
  EXPECT_TRUE(refused(NetProtocol::decode(NetProtocol::encode(blob))));
  // The overhead of 10 serves here too: a byte string of this length has a three-byte head (59 hh
  // ll) just like a text (79 hh ll).
  const Value fits = {{"t", "x"}, {"b", Value::binary(std::vector<uint8_t>(NetProtocol::MAX_PACKET_SIZE - overhead, 7))}};
  ASSERT_EQ(NetProtocol::encode(fits).size(), NetProtocol::MAX_PACKET_SIZE);
  EXPECT_TRUE(same_value(NetProtocol::decode(NetProtocol::encode(fits)), fits));
}

TEST(NetProtocolDecode, NestingUpTo64LevelsIsAccepted) {
  struct Case {
    const char* label;
    bool maps, indefinite;
  };
  const std::vector<Case> cases = {
      {"definite arrays", false, false},
      {"indefinite arrays", false, true},
      {"definite maps", true, false},
      {"indefinite maps", true, true},
  };
  // The message dictionary is the first level; its "a" holds the other levels.
  auto packet = [](const Case& c, int depth) {
    // Asks for depth - 1 levels because the message map is itself one: at the limit of 64 the
    // value under "a" has 63.
    const std::string inner = c.maps ? nested_maps(depth - 1, c.indefinite) : nested_arrays(depth - 1, c.indefinite);
    // In the indefinite cases the message map is indefinite as well, so the whole nest consists of
    // containers closed by a break.
    if (c.indefinite) return bytes({0xbf}) + text("t") + text("x") + text("a") + inner + bytes({0xff});
    return with_t("a", inner);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string at_limit = packet(c, NetProtocol::MAX_DEPTH);
    // Built from Values at the same depth, so the check shows that all 64 levels come back, not
    // merely that the packet is accepted.
    Value expected = {{"t", "x"}};
    expected["a"] = c.maps ? nested_map_value(NetProtocol::MAX_DEPTH - 1) : nested_array_value(NetProtocol::MAX_DEPTH - 1);
    EXPECT_TRUE(NetProtocol::scan_encoding(at_limit));
    EXPECT_TRUE(same_value(NetProtocol::decode(at_limit), expected));

    // One level more than the packet above and otherwise alike, which pins the limit exactly: 64
    // passes and 65 doesn't.
    const std::string beyond = packet(c, NetProtocol::MAX_DEPTH + 1);
    EXPECT_FALSE(NetProtocol::scan_encoding(beyond));
    EXPECT_TRUE(refused(NetProtocol::decode(beyond)));
  }
  // Pins the number that the test's name gives and that the sibling case below relies on.
  EXPECT_EQ(NetProtocol::MAX_DEPTH, 64);
  // Depth is nesting, not the number of containers: many siblings are fine.
  std::string wide = head(4, 500);
  // Each sibling reaches level 62: the message, the wide array, then 60 of its own. If closing a
  // container didn't lower the depth, the second sibling would already pass 64. Alternating the
  // two forms covers both ways of closing, a count running out and a break. The total is about
  // 45000 bytes, within the size limit.
  for (int i = 0; i < 500; ++i) wide += nested_arrays(60, i % 2 == 1);
  EXPECT_FALSE(refused(NetProtocol::decode(with_t("a", wide))));
}

TEST(NetProtocolDecode, VeryDeepNestingIsRefusedWithoutACrash) {
  // 100000 levels: larger than a packet, and refused by the scan as well.
  const std::string definite = nested_arrays(100000, false);
  const std::string indefinite = nested_arrays(100000, true);
  // Openers with no break at all, so the scan meets only growing depth. A reader that recursed
  // once per level without a bound could exhaust its stack on input like this.
  const std::string unclosed(100000, '\x9f');
  // This packet is over the size limit, so decode may refuse it without looking at the nesting;
  // the scan checks that follow cover the nesting itself.
  EXPECT_TRUE(refused(NetProtocol::decode(definite)));
  EXPECT_FALSE(NetProtocol::scan_encoding(definite));
  EXPECT_FALSE(NetProtocol::scan_encoding(indefinite));
  EXPECT_FALSE(NetProtocol::scan_encoding(unclosed));
  // Within the size limit, the nesting alone refuses it.
  EXPECT_TRUE(refused(NetProtocol::decode(with_t("a", nested_arrays(60000, false)))));
  // 60000 openers plus the 7 bytes in front of them stay below 65536, so the size can't be what
  // refuses this packet.
  EXPECT_TRUE(refused(NetProtocol::decode(with_t("a", std::string(60000, '\x9f')))));
  // Nested maps cost three bytes a level, hence only 20000 levels: 59998 bytes plus 7.
  EXPECT_TRUE(refused(NetProtocol::decode(with_t("a", nested_maps(20000, false)))));
}

TEST(NetProtocolDecode, TextsMustBeValidUtf8Everywhere) {
  struct Case {
    const char* label;
    std::string raw;
    bool valid;
  };
  // The valid rows sit on the edges of each length and on both sides of the surrogate range
  // (U+D7FF and U+E000); the invalid ones lie just past them. The longer rows put the interesting
  // bytes after a run of ASCII, where a check that steps over several bytes at once still has to
  // notice them. A literal is split, as in "\x80" "cde", where a following hex digit would
  // otherwise be taken into the escape.
  const std::vector<Case> cases = {
      {"ascii", "plain", true},
      {"empty", "", true},
      {"nul inside", std::string("a\0b", 3), true},
      {"two bytes", "\xc3\xa9", true},
      {"three bytes", "\xe2\x82\xac", true},
      {"four bytes", "\xf0\x9d\x84\x9e", true},
      {"U+0080", "\xc2\x80", true},
      {"U+0800", "\xe0\xa0\x80", true},
      {"U+D7FF", "\xed\x9f\xbf", true},
      {"U+E000", "\xee\x80\x80", true},
      {"U+10000", "\xf0\x90\x80\x80", true},
      {"U+10FFFF", "\xf4\x8f\xbf\xbf", true},
      {"overlong slash", "\xc0\xaf", false},
      {"overlong two bytes", "\xc1\xbf", false},
      {"overlong three bytes", "\xe0\x80\xaf", false},
      {"overlong U+07FF in three bytes", "\xe0\x9f\xbf", false},
      {"overlong four bytes", "\xf0\x80\x80\xaf", false},
      {"overlong U+FFFF in four bytes", "\xf0\x8f\xbf\xbf", false},
      {"high surrogate", "\xed\xa0\x80", false},
      {"low surrogate", "\xed\xbf\xbf", false},
      {"surrogate pair as CESU", "\xed\xa0\xbd\xed\xb8\x80", false},
      {"above U+10FFFF", "\xf4\x90\x80\x80", false},
      {"lead byte f5", "\xf5\x80\x80\x80", false},
      {"five bytes", "\xf8\x88\x80\x80\x80", false},
      {"ff", "a\xff", false},
      {"lone continuation", "\x80", false},
      {"truncated two bytes", "ab\xc3", false},
      {"truncated three bytes", "\xe2\x82", false},
      {"truncated four bytes", "\xf0\x9d\x84", false},
      {"bad continuation", "\xc3\x28", false},
      {"continuation missing mid-text", "\xe2\x82x", false},
      {"long ascii", "abcdefghijklmnopqrstu", true},
      {"long, two bytes at the end", "abcdefghijklm\xc3\xa9", true},
      {"long, lone continuation in the last word", "abcdefghijk\x80", false},
      {"six bytes, lone continuation inside", "ab\x80" "cde", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The head gives the true byte count even for a cut-off character: "ab\xc3" becomes 63 61 62
    // c3. The packet is therefore complete, and only the UTF-8 rule can refuse it.
    const std::string t = text(c.raw);
    struct Place {
      const char* where;
      std::string packet;
      Value expected;
    };
    Value as_value = {{"t", "x"}, {"s", c.raw}};
    Value as_key = {{"t", "x"}};
    // Works for the empty text too, which is a valid key. A row whose raw text is "t" would
    // overwrite the entry above and make the packet repeat a key, so no row may use it.
    as_key[c.raw] = 1;
    // The same text goes through each position where decode can meet one, so a check missing from
    // a single path, such as keys or chunks, shows up under its own label. The expected values are
    // built for invalid texts as well but are compared only for valid ones.
    const std::vector<Place> places = {
        {"in a value", with_t("s", t), as_value},
        {"in a key", head(5, 2) + text("t") + text("x") + t + bytes({0x01}), as_key},
        {"in t", head(5, 1) + text("t") + t, {{"t", c.raw}}},
        {"in an array", with_t("a", head(4, 2) + text("ok") + t), {{"t", "x"}, {"a", {"ok", c.raw}}}},
        {"in an indefinite-length text chunk", with_t("s", bytes({0x7f}) + text("ok") + t + bytes({0xff})),
         {{"t", "x"}, {"s", "ok" + c.raw}}},
    };
    for (const Place& p : places) {
      SCOPED_TRACE(p.where);
      const Value got = NetProtocol::decode(p.packet);
      if (c.valid) {
        EXPECT_TRUE(same_value(got, p.expected)) << got.dump();
      } else {
        EXPECT_TRUE(refused(got));
      }
    }
  }
  // Each chunk of an indefinite text must be valid on its own: a character
  // split over two chunks is refused.
  EXPECT_TRUE(refused(NetProtocol::decode(with_t("s", bytes({0x7f, 0x61, 0xc3, 0x61, 0xa9, 0xff})))));
  // Byte strings are not texts and may hold anything.
  EXPECT_FALSE(refused(NetProtocol::decode(with_t("b", head(2, 2) + "\xc0\xaf"))));
}

TEST(NetProtocolDecode, ScanAgreesWithDecodeOnTheEncoding) {
  // A well-formed item that is not a message passes the scan; decode refuses it later.
  EXPECT_TRUE(NetProtocol::scan_encoding(NetProtocol::encode(42)));
  EXPECT_TRUE(NetProtocol::scan_encoding(NetProtocol::encode({1, "a", 2.5})));
  // No bytes means no item, so the scan fails; it wants exactly one complete item, and for the
  // same reason the extra 00 after 42 fails below.
  EXPECT_FALSE(NetProtocol::scan_encoding(""));
  EXPECT_FALSE(NetProtocol::scan_encoding(NetProtocol::encode(42) + bytes({0x00})));
  // c1 is a tag, and tags fail the scan even when the item they wrap, here 0, is well formed.
  EXPECT_FALSE(NetProtocol::scan_encoding(bytes({0xc1, 0x00})));
}

// --- the shape check and normalisation --------------------------------------------------------

TEST(NetProtocolShape, CommandsAreCheckedInOrder) {
  const double NaN = std::numeric_limits<double>::quiet_NaN();
  const double Inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* label;
    Value message;
    std::string error;
    Value normalized;  // for a well-formed message
  };
  // These texts are compared whole, so changing the wording in the protocol code means changing it
  // here.
  const std::string seq_err = "cmd: missing or invalid seq";
  const std::string name_err = "cmd: unknown command";
  const std::string args_err = "cmd: args must be an Array";
  const Value counts = {{"fighter", 2}, {"shooter", 1}};
  // The checks run in a fixed order (seq, name, args being an array, argument count, argument
  // kinds) and the first failure is reported; the "before" rows break two rules at once to show
  // it. A real is taken as a whole-number argument when it has no fraction and fits int64_t: -2^63
  // is accepted, while 2^63 is refused although INT64_MAX converted to double rounds to that very
  // value. seq is stricter and refuses even 1.0. The counts of a split aren't looked into, so 2.0
  // stays 2.0 there.
  const std::vector<Case> cases = {
      // well formed
      {"create_units", cmd("create_units", {"fighter", 10}), "", {"fighter", 10}},
      {"create_units with 10.0", cmd("create_units", {"fighter", 10.0}), "", {"fighter", 10}},
      {"create_units with -3.0", cmd("create_units", {"fighter", -3.0}), "", {"fighter", -3}},
      {"create_units with -2^63 as a real", cmd("create_units", {"fighter", -9223372036854775808.0}), "",
       {"fighter", I64_MIN}},
      {"cast_hero", cmd("cast_hero", Value::array()), "", Value::array()},
      {"split", cmd("split", {4, counts, "rab"}), "", {4, counts, "rab"}},
      {"split with a real group id", cmd("split", {4.0, counts, "rab"}), "", {4, counts, "rab"}},
      {"split counts are left as given", cmd("split", {4, {{"fighter", 2.0}, {"x", "y"}}, "rab"}), "",
       {4, {{"fighter", 2.0}, {"x", "y"}}, "rab"}},
      {"send_group", cmd("send_group", {3, "r0a"}), "", {3, "r0a"}},
      {"upgrade_unit", cmd("upgrade_unit", {"fighter"}), "", {"fighter"}},
      {"upgrade_building", cmd("upgrade_building", {"market"}), "", {"market"}},
      {"build", cmd("build", {"market", "camp_a"}), "", {"market", "camp_a"}},
      {"send_hero", cmd("send_hero", {"r0a"}), "", {"r0a"}},
      {"send_king", cmd("send_king", {"r0a"}), "", {"r0a"}},
      {"summon_dragon", cmd("summon_dragon", {"camp_b"}), "", {"camp_b"}},
      {"negative seq", cmd("cast_hero", Value::array(), -5), "", Value::array()},
      {"t is not looked at", {{"t", "hello"}, {"seq", 1}, {"name", "cast_hero"}, {"args", Value::array()}}, "",
       Value::array()},
      // seq
      {"seq missing", cmd("cast_hero", Value::array(), nullptr), seq_err, {}},
      {"seq 1.0", cmd("cast_hero", Value::array(), 1.0), seq_err, {}},
      {"seq 1.5", cmd("cast_hero", Value::array(), 1.5), seq_err, {}},
      {"seq text", cmd("cast_hero", Value::array(), "1"), seq_err, {}},
      {"seq true", cmd("cast_hero", Value::array(), true), seq_err, {}},
      {"seq array", cmd("cast_hero", Value::array(), {1}), seq_err, {}},
      {"seq above INT64_MAX", cmd("cast_hero", Value::array(), std::numeric_limits<uint64_t>::max()), seq_err, {}},
      {"not a dictionary", Value::array({1, "cast_hero"}), seq_err, {}},
      {"seq before name", cmd("eliminate_player", 5, nullptr), seq_err, {}},
      // name
      {"eliminate_player", cmd("eliminate_player", {0, 1, true}), name_err, {}},
      {"forfeit", cmd("forfeit", {0}), name_err, {}},
      {"spawn_group", cmd("spawn_group", {0, "c0", "fighter", 5}), name_err, {}},
      {"set_node_owner", cmd("set_node_owner", {"camp_a", 0}), name_err, {}},
      {"the engine's own name", cmd("cmd_create_units", {"fighter", 10}), name_err, {}},
      {"case matters", cmd("Create_Units", {"fighter", 10}), name_err, {}},
      {"empty name", cmd("", Value::array()), name_err, {}},
      {"name missing", cmd(nullptr, Value::array()), name_err, {}},
      {"name a number", cmd(1, Value::array()), name_err, {}},
      {"name an array", cmd(Value::array({"cast_hero"}), Value::array()), name_err, {}},
      {"name before args", cmd("nope", nullptr), name_err, {}},
      // args
      {"args missing", cmd("cast_hero", nullptr), args_err, {}},
      {"args a dictionary", cmd("create_units", {{"0", "fighter"}, {"1", 10}}), args_err, {}},
      {"args a text", cmd("upgrade_unit", "fighter"), args_err, {}},
      {"args null", Value{{"t", "cmd"}, {"seq", 1}, {"name", "cast_hero"}, {"args", nullptr}}, args_err, {}},
      // count
      {"create_units with one argument", cmd("create_units", {"fighter"}),
       "cmd create_units: expected 2 args, got 1", {}},
      {"create_units with three", cmd("create_units", {"fighter", 1, 2}), "cmd create_units: expected 2 args, got 3",
       {}},
      {"cast_hero with one", cmd("cast_hero", {1}), "cmd cast_hero: expected 0 args, got 1", {}},
      {"split with none", cmd("split", Value::array()), "cmd split: expected 3 args, got 0", {}},
      {"count before kinds", cmd("create_units", {10}), "cmd create_units: expected 2 args, got 1", {}},
      // kinds
      {"create_units with 10.5", cmd("create_units", {"fighter", 10.5}), "cmd create_units: arg #1 has the wrong type",
       {}},
      {"create_units with ten", cmd("create_units", {"fighter", "ten"}), "cmd create_units: arg #1 has the wrong type",
       {}},
      {"create_units with true", cmd("create_units", {"fighter", true}), "cmd create_units: arg #1 has the wrong type",
       {}},
      {"create_units with null", cmd("create_units", {"fighter", nullptr}),
       "cmd create_units: arg #1 has the wrong type", {}},
      {"create_units with [10]", cmd("create_units", {"fighter", {10}}), "cmd create_units: arg #1 has the wrong type",
       {}},
      {"create_units with 2^63 as a real", cmd("create_units", {"fighter", 9223372036854775808.0}),
       "cmd create_units: arg #1 has the wrong type", {}},
      {"create_units with 1e300", cmd("create_units", {"fighter", 1e300}), "cmd create_units: arg #1 has the wrong type",
       {}},
      {"create_units with NaN", cmd("create_units", {"fighter", NaN}), "cmd create_units: arg #1 has the wrong type",
       {}},
      {"create_units with infinity", cmd("create_units", {"fighter", -Inf}),
       "cmd create_units: arg #1 has the wrong type", {}},
      {"create_units with a whole above INT64_MAX", cmd("create_units", {"fighter", std::numeric_limits<uint64_t>::max()}),
       "cmd create_units: arg #1 has the wrong type", {}},
      {"first wrong argument is named", cmd("create_units", {10, "fighter"}),
       "cmd create_units: arg #0 has the wrong type", {}},
      {"split with an array for the counts", cmd("split", {4, {"fighter", 2}, "rab"}),
       "cmd split: arg #1 has the wrong type", {}},
      {"split with an empty array for the counts", cmd("split", {4, Value::array(), "rab"}),
       "cmd split: arg #1 has the wrong type", {}},
      {"split with a numeric road", cmd("split", {4, counts, 7}), "cmd split: arg #2 has the wrong type", {}},
      {"summon_dragon with 7", cmd("summon_dragon", {7}), "cmd summon_dragon: arg #0 has the wrong type", {}},
      {"send_group with a text id", cmd("send_group", {"3", "r0a"}), "cmd send_group: arg #0 has the wrong type", {}},
      {"build with a numeric site", cmd("build", {"market", 3}), "cmd build: arg #1 has the wrong type", {}},
      {"upgrade_unit with a dictionary", cmd("upgrade_unit", Value::array({Value::object()})),
       "cmd upgrade_unit: arg #0 has the wrong type", {}},
      {"send_king with false", cmd("send_king", {false}), "cmd send_king: arg #0 has the wrong type", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(NetProtocol::cmd_shape_error(c.message), c.error);
    // normalized_args is called only for messages that passed the shape check; callers should keep
    // to that order.
    if (c.error.empty()) {
      const Value args = NetProtocol::normalized_args(c.message);
      EXPECT_TRUE(same_value(args, c.normalized)) << args.dump() << " vs " << c.normalized.dump();
    }
    // The same verdict once the message has crossed the wire, where it can.
    const std::string packet = NetProtocol::encode(c.message);
    const Value received = NetProtocol::decode(packet);
    // Some rows can't make the trip: the array in place of a dictionary has no "t", and a seq or
    // count above INT64_MAX is outside the range decode accepts. For those the direct check above
    // is all there is.
    if (!refused(received)) {
      EXPECT_EQ(NetProtocol::cmd_shape_error(received), c.error);
      if (c.error.empty()) {
        EXPECT_TRUE(same_value(NetProtocol::normalized_args(received), c.normalized));
      }
    }
  }
}

TEST(NetProtocolShape, NormalisedWholeNumbersAreOfTheWholeKind) {
  const Value args = NetProtocol::normalized_args(cmd("create_units", {"fighter", 10.0}));
  ASSERT_EQ(args.size(), 2u);
  // The kind is checked apart from the value, because get<int64_t>() would turn a leftover 10.0
  // into 10 and pass.
  EXPECT_TRUE(args[1].is_number_integer());
  EXPECT_FALSE(args[1].is_number_float());
  EXPECT_EQ(args[1].get<int64_t>(), 10);
  // The message itself is not changed.
  const Value message = cmd("send_group", {5.0, "r0a"});
  const Value copy = message;
  // The result is dropped, since only the effect on `message` matters. Its 5.0 would show a change
  // made in place, as same_value tells 5.0 from 5.
  NetProtocol::normalized_args(message);
  EXPECT_TRUE(same_value(message, copy));
}

// --- the command table -------------------------------------------------------------------------

TEST(NetProtocolCommands, EveryRowIsFoundByNameAndCheckedByItsKinds) {
  // An argument of each kind, and one of another kind for each.
  auto sample = [](ArgKind k) -> Value {
    switch (k) {
      case ArgKind::TEXT: return "r0a";
      case ArgKind::WHOLE: return 3;
      case ArgKind::DICT: return Value{{"fighter", 2}};
    }
    // Reached only for a kind that the switch doesn't list. Each kind needs a sample of its own
    // above, or the rows using it are tested with a null.
    return nullptr;
  };
  // The text "3" is wrong for both WHOLE and DICT, so one value serves the two. It also requires
  // that digits in a text are not read as a number.
  auto other = [](ArgKind k) -> Value { return k == ArgKind::TEXT ? Value(3) : Value("3"); };
  // Taken by reference because the loop compares addresses of rows with what find_command returns;
  // a copy of the table would have other addresses.
  const auto& table = command_table();
  ASSERT_EQ(table.size(), 10u);
  for (const CommandSpec& row : table) {
    SCOPED_TRACE(row.name);
    // Compares pointers, not contents. If two rows shared a name, the lookup could return only one
    // of them and the check would fail for the other.
    EXPECT_EQ(find_command(row.name), &row);  // names are unique
    Value args = Value::array();
    for (ArgKind k : row.args) args.push_back(sample(k));
    EXPECT_EQ(NetProtocol::cmd_shape_error(cmd(row.name, args)), "");
    Value more = args;
    more.push_back(1);
    EXPECT_NE(NetProtocol::cmd_shape_error(cmd(row.name, more)), "");
    // A command without arguments, such as cast_hero, has nothing to take away.
    if (!args.empty()) {
      Value fewer = args;
      fewer.erase(fewer.size() - 1);
      EXPECT_NE(NetProtocol::cmd_shape_error(cmd(row.name, fewer)), "");
    }
    // Spoils one argument at a time and keeps the rest right, so the index in the error must be i.
    // With several wrong at once, only the first would be named.
    for (size_t i = 0; i < row.args.size(); ++i) {
      Value wrong = args;
      wrong[i] = other(row.args[i]);
      EXPECT_EQ(NetProtocol::cmd_shape_error(cmd(row.name, wrong)),
                std::string("cmd ") + row.name + ": arg #" + std::to_string(i) + " has the wrong type");
    }
  }
  EXPECT_EQ(find_command("eliminate_player"), nullptr);
  EXPECT_EQ(find_command(""), nullptr);
  EXPECT_EQ(NetProtocol::VERSION, 2);
  EXPECT_EQ(NetProtocol::MAX_PACKET_SIZE, 65536u);
}

TEST(NetProtocolCommands, EveryNameReachesItsOwnEngineCommand) {
  // Each wire name, run by name, does exactly what the engine command
  // cmd_<name> does when called directly on an identical match.
  auto map = MapBuilder("cmds")
                 .castle("c0", 0, 0, 0)
                 .camp("camp_a", 1000, 0)
                 .castle("c1", 1, 2000, 0)
                 .lair("lair", 1000, 500)
                 .road("r0a", "c0", "camp_a", 1000, {500}, {400})
                 .road("ra1", "camp_a", "c1", 1000)
                 .road("r_lair", "camp_a", "lair", 500)
                 .build();
  // Stops at once if the map has errors, as a broken map could make both runs fail alike and the
  // comparisons below pass for nothing.
  ASSERT_TRUE(map->errors.empty());
  // Builds a new match on each call, with the same calls in the same order, so any two matches
  // from it start equal. Player 0 gets a camp, gold, a dragon charge, mana and a group, giving the
  // commands something to work with.
  auto setup = [&] {
    Simulation sim = make_sim(map);
    sim.set_node_owner("camp_a", 0);
    sim.players[0].gold = 5000.0;
    sim.players[0].dragon_charges = 1;
    sim.hero_of(0).mana = 100.0;
    // The group id matters: the send_group and split rows below pass 1 as their group.
    sim.spawn_group(0, "c0", "fighter", 4);  // group 1
    return sim;
  };
  struct Case {
    std::string name;
    Value args;
    // Calls the engine method in C++ with typed arguments, without going through names or Values,
    // and so gives the result that the run by name is measured against.
    std::function<CommandResult(Simulation&)> direct;
  };
  // Listed in the order of the command table, since the loop pairs the two by index. A command
  // added to the table needs a row at the same place here.
  const std::vector<Case> cases = {
      {"create_units", {"fighter", 3}, [](Simulation& s) { return s.cmd_create_units(0, "fighter", 3); }},
      {"send_group", {1, "r0a"}, [](Simulation& s) { return s.cmd_send_group(0, 1, "r0a"); }},
      {"split", {1, {{"fighter", 2}}, "r0a"},
       [](Simulation& s) { return s.cmd_split(0, 1, Value{{"fighter", 2}}, "r0a"); }},
      {"upgrade_unit", {"fighter"}, [](Simulation& s) { return s.cmd_upgrade_unit(0, "fighter"); }},
      {"upgrade_building", {"market"}, [](Simulation& s) { return s.cmd_upgrade_building(0, "market"); }},
      {"build", {"market", "camp_a"}, [](Simulation& s) { return s.cmd_build(0, "market", "camp_a"); }},
      {"send_hero", {"r0a"}, [](Simulation& s) { return s.cmd_send_hero(0, "r0a"); }},
      {"send_king", {"r0a"}, [](Simulation& s) { return s.cmd_send_king(0, "r0a"); }},
      {"cast_hero", Value::array(), [](Simulation& s) { return s.cmd_cast_hero(0); }},
      {"summon_dragon", {"camp_a"}, [](Simulation& s) { return s.cmd_summon_dragon(0, "camp_a"); }},
  };
  // The names, their order and (through the shape check) their argument
  // kinds are those of the command table.
  ASSERT_EQ(cases.size(), command_table().size());
  // The sizes were asserted equal just above, so the shared index stays inside both lists.
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.name, command_table()[i].name);
    const Value message = {{"t", "cmd"}, {"seq", 1}, {"name", c.name}, {"args", c.args}};
    ASSERT_EQ(NetProtocol::cmd_shape_error(message), "");
    // Two separate matches are needed: on a shared one, the first command would spend gold or mana
    // or move the group before the second ran.
    Simulation by_name = setup();
    Simulation direct = setup();
    const CommandResult got = run_command(by_name, 0, c.name, NetProtocol::normalized_args(message));
    const CommandResult want = c.direct(direct);
    // rfind with position 0 returns 0 only when the text starts with the prefix, so this requires
    // that the name was recognised, whatever else the command may have answered.
    EXPECT_NE(read_text(got, "error").rfind("unknown command: ", 0), 0u) << got.dump();
    EXPECT_TRUE(same_value(got, want)) << got.dump() << " vs " << want.dump();
    // The returned results can be equal while the matches differ, for instance if a command acted
    // on another player. The digests compare the state left behind.
    EXPECT_EQ(by_name.state_digest(), direct.state_digest());
  }
  // The engine's other operations have no wire name.
  for (const char* name : {"eliminate_player", "forfeit", "spawn_group", "set_node_owner", "apply_node_capture",
                           "kill_hero", "step"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(find_command(name), nullptr);
    Simulation sim = setup();
    // An unknown name comes back as an error in the result. This shows that running by name is
    // closed to these operations too, beyond their absence from the lookup.
    EXPECT_EQ(read_text(run_command(sim, 0, name, Value::array()), "error"), std::string("unknown command: ") + name);
  }
}
