#pragma once
// One player's connection to a match server: dials a WebSocket URL, says
// hello with a name and join token, follows the server through a small
// status machine, numbers its commands and keeps their results, the last
// snapshot and every event received. Driven by `poll`; it never blocks and
// never redials by itself.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "net/NetProtocol.h"
#include "net/NetSnapshot.h"
#include "net/WsTransport.h"

namespace vh {

/// A match connector.
class NetClient {
 public:
  /// Callers test for a value below WAITING to mean "not yet seated".
  enum class Status : int { DISCONNECTED = 0, CONNECTING = 1, WAITING = 2, PLAYING = 3, OVER = 4 };

  Status status = Status::DISCONNECTED;
  int64_t player_id = -1;
  int64_t team = -1;
  std::string map_id;
  TeamSnapshot snapshot = Value::object();
  int64_t snapshot_count = 0;
  Value events = Value::array();
  std::string error_message;
  std::string name = "player";
  std::string join_token;
  /// How many times this connector has dialled; owners that keep state about
  /// pending commands compare it to notice a redial.
  int64_t dial_count = 0;

  /// Starts dialling; "" when dialling started, else the transport's error.
  std::string connect_to(const std::string& url);
  void poll();
  /// The command's sequence number, or -1 when nothing was sent.
  int64_t send_cmd(const std::string& command, const Value& args);
  /// The stored "cmd_result" of that number, or an empty dictionary.
  Value result_of(int64_t seq) const;
  void close();

  Value my_player() const;
  std::optional<int64_t> node_owner(const std::string& node_id) const;
  Value groups_of(int64_t owner) const;
  bool match_over() const;
  /// Messages this connector sent and received, over every dial.
  int64_t messages_sent() const { return transport_.messages_sent(); }
  int64_t messages_received() const { return transport_.messages_received(); }

 private:
  WsClient transport_;
  std::map<int64_t, Value> results_;
  int64_t next_seq_ = 1;
  bool hello_sent_ = false;
  /// Snapshot messages are read into this one, over the storage of the one
  /// before; its "state" then holds the previous snapshot, swapped out of
  /// `snapshot`, whose storage the next snapshot reuses.
  WireMessage snapshot_msg_;

  void handle(WireMessage& msg);
};

}  // namespace vh
