#pragma once
// What travels between a match connector and the match server: the protocol
// version, the largest packet, the shape check of commands against the
// engine's command table (sim/SimCommandTable.h), and the encoding of one
// message (a dictionary with a text "t") into one packet.
//
// The encoding is CBOR (RFC 8949): whole numbers are CBOR integers, reals
// CBOR floats, dictionaries CBOR maps with text keys in insertion order, so
// any WebSocket client with a CBOR library can speak it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Value.h"
#include "sim/SimCommandTable.h"

namespace vh {

/// One message on the match wire.
using WireMessage = Value;

/// The match wire protocol. Stateless; both ends call the same functions.
class NetProtocol {
 public:
  static constexpr int64_t VERSION = 2;
  static constexpr size_t MAX_PACKET_SIZE = 65536;
  /// Deepest nesting of arrays and dictionaries a packet may have.
  static constexpr int MAX_DEPTH = 64;

  /// The message as CBOR bytes (the size is not checked).
  static std::string encode(const WireMessage& message);
  /// The message of a packet, or an empty dictionary when the packet is
  /// empty, too large, not a valid encoding, not a dictionary, or lacks a text "t".
  static WireMessage decode(std::string_view packet);
  /// The same check and result as `decode`, read into `msg` over what it
  /// holds from an earlier call (see `decode_cbor_into`), so that a stream of
  /// similar messages reuses one message's storage. False where `decode`
  /// gives an empty dictionary; `msg` is then left unspecified.
  static bool decode_into(std::string_view packet, WireMessage& msg);
  /// Whether the bytes are one well-formed CBOR item we accept: no nesting
  /// deeper than MAX_DEPTH, valid UTF-8 texts, integers within 64 bits, no
  /// tags. Scans without recursion.
  static bool scan_encoding(std::string_view bytes);
  /// "" for a well-formed "cmd" message, else the first problem found.
  static std::string cmd_shape_error(const WireMessage& cmd);
  /// The arguments of a well-formed "cmd" with reals in whole-number places
  /// replaced by whole numbers.
  static Value normalized_args(const WireMessage& cmd);
};

}  // namespace vh
