#pragma once
// Hosts one match: seats connections (by free slot or by join token), checks
// and dispatches commands, advances the match in steps of 1/20 s, sends each
// seated connection its team's snapshot with the events it has not seen,
// lets dropped players take their seat back, and makes a team forfeit when
// all its players stay away too long. Driven by `poll`; it reads no clock.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/LogGate.h"
#include "net/NetProtocol.h"
#include "net/WsTransport.h"
#include "sim/Simulation.h"

namespace vh {

/// The phase of a hosted match; the integers are stable.
enum class Phase : int { WAITING = 0, RUNNING = 1, OVER = 2 };

/// Result of `MatchServer::start`.
enum class StartResult : int { OK = 0, INVALID_DATA = 1, INVALID_PARAMETER = 2, TRANSPORT_ERROR = 3 };

/// One match server.
class MatchServer {
 public:
  static constexpr int SNAPSHOT_EVERY_TICKS = 2;
  static constexpr int KICK_CLOSE_POLLS = 3;
  /// Real seconds a connection has to open its WebSocket and say hello.
  static constexpr double HELLO_TIMEOUT_S = 5.0;
  /// Connections held at once: the seats, rejoining players and bots, with
  /// room to spare. When full, the oldest connection that has not spoken
  /// makes room, so idle sockets cannot keep a player out.
  static int64_t connection_cap(int64_t players) { return 16 + 4 * players; }

  std::unique_ptr<Simulation> sim;
  Phase phase = Phase::WAITING;
  int64_t expected_players = 0;
  std::map<std::string, int64_t> seats;       ///< join token -> seat; empty for open seating
  std::map<int64_t, SeatLoadout> loadouts;    ///< seat -> loadout
  double abandon_timeout = 0.0;               ///< seconds of match time; 0 = off
  bool match_abandoned = false;
  int64_t abandoned_team = -1;
  int64_t abandoned_slot = -1;
  int64_t forfeit_winner_team = -1;
  int64_t reconnections = 0;
  double empty_seconds = 0.0;
  std::string data_dir;                       ///< the data folder; the packaged one when empty
  std::string map_id;
  std::string last_error;                     ///< why `start` failed

  MatchServer();
  ~MatchServer();

  StartResult start(int port, int64_t player_count = 0, const std::string& map = "map_1v1",
                    const std::string& bind_address = "127.0.0.1");
  void poll(double dt);
  void stop();
  int64_t connected_count() const { return static_cast<int64_t>(records_.size()); }
  bool is_over() const { return phase == Phase::OVER; }
  /// The port actually bound (the asked one, or the free one picked for 0).
  int port() const;
  /// Messages sent to and received from connections so far.
  int64_t messages_sent() const { return transport_.messages_sent(); }
  int64_t messages_received() const { return transport_.messages_received(); }

 private:
  struct Record {
    int64_t seat = -1;
    size_t cursor = 0;  ///< first event not yet sent
  };
  WsServer transport_;
  std::map<int64_t, Record> records_;         ///< open connections, by id (= order opened)
  std::map<int64_t, int64_t> bindings_;       ///< seat -> connection id
  std::map<int64_t, double> absence_;         ///< seat -> seconds absent
  std::map<int64_t, int> pending_kicks_;      ///< connection -> polls before closing
  std::set<std::pair<int64_t, std::string>> oversize_logged_;
  double accumulator_ = 0.0;
  int ticks_since_snapshot_ = 0;
  bool started_ = false;
  LogGate log_gate_;
  int64_t accept_errors_seen_ = 0;
  /// Whether a line of this kind (kicks, drops, accept failures) may be
  /// written now: outside traffic causes them, so they are rate-limited.
  bool log_allowed(const std::string& kind);

  void handle_packet(int64_t conn, const std::string& data);
  void handle_hello(int64_t conn, const WireMessage& msg);
  void handle_cmd(int64_t conn, const WireMessage& msg);
  void connection_closed(int64_t conn);
  void kick(int64_t conn, const std::string& reason);
  void send(int64_t conn, const WireMessage& msg);
  /// Sends encoded bytes; a message above MAX_PACKET_SIZE is not sent and is
  /// logged once per connection and message kind.
  void send_bytes(int64_t conn, const std::string& kind, std::string bytes);
  void send_snapshot(int64_t conn);
  void send_snapshots();
  void time_abandonment(double dt);
  bool seated_open(int64_t seat) const;
};

}  // namespace vh
