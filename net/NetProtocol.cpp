/*
 * Turns match messages into CBOR packets and back, and checks commands against the engine's
 * command table. A packet coming in passes the size limit, then the CBOR reader, then the test for
 * a dictionary with a text "t". A command is then meant to go through the shape check before its
 * arguments are normalized, since normalizing reports no errors. The scanner judges raw bytes
 * alone and builds no message. Nothing is kept between calls.
 */
#include "net/NetProtocol.h"

#include <cmath>
#include <limits>

#include "net/Cbor.h"
#include "core/Utf8.h"
#include "core/TextFormat.h"

namespace vh {

std::string NetProtocol::encode(const WireMessage& message) {
  CborWriter w;
  w.value(message);
  return std::move(w.out);
}

namespace {

// The scan keeps these on its own stack instead of recursing, so nested input uses heap, not call
// stack. Chunked strings get a frame too, but do not count towards MAX_DEPTH.
struct Frame {
  enum Kind { CONTAINER, CHUNKS } kind;
  bool indefinite;
  uint64_t remaining;  // items left in a definite container
  int chunk_major;     // for CHUNKS: the string major type
};

}  // namespace

bool NetProtocol::scan_encoding(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  size_t pos = 0;
  std::vector<Frame> stack;  // open containers and indefinite strings
  int depth = 0;             // open containers
  bool started = false;      // the top-level item has begun
  while (true) {
    // One item can finish several containers at once, hence a loop. In 81 81 00 the final 0
    // completes the inner array and, with it, the outer one; both are popped before the end test.
    while (!stack.empty() && stack.back().kind == Frame::CONTAINER && !stack.back().indefinite &&
           stack.back().remaining == 0) {
      stack.pop_back();
      --depth;
    }
    if (started && stack.empty()) return pos == n;  // exactly one item, nothing after it
    if (pos >= n) return false;
    const unsigned char ib = p[pos++];
    const int major = ib >> 5;
    const int info = ib & 31;
    // Handled before the item accounting below, because a break is not an item of its container.
    if (ib == 0xFF) {  // "break" closes an indefinite container or string
      if (stack.empty() || !stack.back().indefinite) return false;
      if (stack.back().kind == Frame::CONTAINER) --depth;
      stack.pop_back();
      continue;
    }
    if (!stack.empty()) {
      // A chunk must be a definite string of the same major type. A definite container counts an
      // item when it starts, not when it ends. `top` must not be used after the push_back calls
      // below, which may move the frames.
      Frame& top = stack.back();
      if (top.kind == Frame::CHUNKS && (major != top.chunk_major || info == 31)) return false;
      if (top.kind == Frame::CONTAINER && !top.indefinite) --top.remaining;
    }
    started = true;
    uint64_t arg = 0;
    bool indefinite = false;
    if (info < 24) {
      arg = static_cast<uint64_t>(info);
    } else if (info <= 27) {
      // Info 24 to 27 announces 1, 2, 4 or 8 big-endian bytes: 19 01 00 has info 25, so two bytes,
      // giving 256.
      const size_t len = size_t{1} << (info - 24);
      if (len > n - pos) return false;
      for (size_t k = 0; k < len; ++k) arg = (arg << 8) | p[pos + k];
      pos += len;
    } else if (info == 31) {
      indefinite = true;
    } else {
      return false;
    }
    switch (major) {
      // Major 1 stands for -1 - arg, so one limit on arg serves both signs: the largest, 2^63-1,
      // gives -2^63.
      case 0:
      case 1:
        // Beyond the 64-bit signed range either way.
        if (indefinite || arg > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return false;
        break;
      case 2:
      case 3:
        if (indefinite) {
          stack.push_back({Frame::CHUNKS, true, 0, major});
          break;
        }
        // Compared with the bytes left rather than as pos + arg, which could wrap for a length
        // near 2^64.
        if (arg > n - pos) return false;
        if (major == 3 && !utf8::valid(std::string_view(reinterpret_cast<const char*>(p + pos), static_cast<size_t>(arg))))
          return false;
        pos += static_cast<size_t>(arg);
        break;
      case 4:
      case 5: {
        if (++depth > MAX_DEPTH) return false;
        uint64_t items = arg;
        if (!indefinite) {
          // This bound also keeps the doubling for maps from overflowing; a map of 5 pairs becomes
          // 10 items.
          if (items > n - pos) return false;  // every item takes at least one byte
          if (major == 5) items *= 2;
        }
        stack.push_back({Frame::CONTAINER, indefinite, items, 0});
        break;
      }
      case 6:
        return false;  // tags are not part of the protocol
      default:  // 7: simple values and floats
        if (indefinite) return false;
        // Accepts false, true, null and the three float widths, whose payload bytes were already
        // consumed as `arg`.
        if (!(info == 20 || info == 21 || info == 22 || info == 25 || info == 26 || info == 27)) return false;
        break;
    }
  }
}

bool NetProtocol::decode_into(std::string_view packet, WireMessage& msg) {
  if (packet.empty() || packet.size() > MAX_PACKET_SIZE) return false;
  // Reading with the text check refuses exactly what scan_encoding refuses
  // (and, as decode_cbor, repeated and non-text keys), in a single pass.
  if (!decode_cbor_into(packet, msg, true) || !msg.is_object()) return false;
  auto it = msg.find("t");
  return it != msg.end() && it->is_string();
}

// Starts from a fresh message and drops whatever a failed read left in it. The empty result cannot
// be mistaken for a real message, which must have a "t".
WireMessage NetProtocol::decode(std::string_view packet) {
  WireMessage msg;
  if (!decode_into(packet, msg)) return Value::object();
  return msg;
}

namespace {

bool is_whole_64(const Value& v) {
  if (v.is_number_unsigned())
    return v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  if (v.is_number_integer()) return true;
  if (v.is_number_float()) {
    double d = v.get<double>();
    // The upper bound is strict because 2^63 is exactly representable as a double but one too
    // large for int64_t. 3.0 passes, 3.5 does not.
    return std::isfinite(d) && std::trunc(d) == d && d >= -9223372036854775808.0 &&
           d < 9223372036854775808.0;
  }
  return false;
}

bool matches(const Value& v, ArgKind kind) {
  switch (kind) {
    case ArgKind::TEXT:
      return v.is_string();
    case ArgKind::WHOLE:
      return is_whole_64(v);
    case ArgKind::DICT:
      return v.is_object();
  }
  return false;
}

}  // namespace

std::string NetProtocol::cmd_shape_error(const WireMessage& cmd) {
  const Value& seq = member(cmd, "seq");
  // Stricter than a WHOLE argument: a real such as 3.0 is refused as a sequence number.
  if (!seq.is_number_integer() || !is_whole_64(seq)) return "cmd: missing or invalid seq";
  const Value& name = member(cmd, "name");
  const CommandSpec* spec = name.is_string() ? find_command(name.get<std::string>()) : nullptr;
  if (!spec) return "cmd: unknown command";
  const Value& args = member(cmd, "args");
  if (!args.is_array()) return "cmd: args must be an Array";
  // The counts must be equal before the loop below may index both lists together.
  if (args.size() != spec->args.size())
    return format_text("cmd %s: expected %d args, got %d",
                       {spec->name, static_cast<int64_t>(spec->args.size()), static_cast<int64_t>(args.size())});
  for (size_t i = 0; i < args.size(); ++i)
    if (!matches(args[i], spec->args[i]))
      return format_text("cmd %s: arg #%d has the wrong type", {spec->name, static_cast<int64_t>(i)});
  return "";
}

Value NetProtocol::normalized_args(const WireMessage& cmd) {
  Value args = member(cmd, "args").is_array() ? member(cmd, "args") : Value::array();
  const CommandSpec* spec = find_command(read_text(cmd, "name"));
  if (!spec) return args;
  // Stops at the shorter list, so a call without a prior shape check stays within bounds; surplus
  // arguments are left as they came.
  for (size_t i = 0; i < args.size() && i < spec->args.size(); ++i)
    if (spec->args[i] == ArgKind::WHOLE && args[i].is_number())
      args[i] = whole_of(args[i], 0);
  return args;
}

}  // namespace vh
