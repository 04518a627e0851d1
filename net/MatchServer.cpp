/*
 * Runs one match from loading its data to its end, driven by repeated calls to poll once start has
 * succeeded. Each poll takes in transport events, counts down kicks, handles packets and, while
 * the match is running, steps the simulation by the time it is given. A hello binds a connection
 * to a seat, and the one that fills the last seat starts the match. Open connections live in
 * records_ and seat claims in bindings_; a claim can outlast its connection, so a seat counts as
 * occupied only when both agree.
 */
#include "net/MatchServer.h"

#include <chrono>
#include <cmath>
#include <iostream>

#include "net/NetSnapshot.h"
#include "core/ProgramPaths.h"
#include "sim/SimReplay.h"
#include "core/TextFormat.h"

namespace vh {

namespace {

std::string join_errors(const std::vector<std::string>& errors) {
  Value list = Value::array();
  for (const std::string& e : errors) list.push_back(e);
  return list.dump();
}

}  // namespace

MatchServer::MatchServer() = default;
MatchServer::~MatchServer() { stop(); }

int MatchServer::port() const { return transport_.port(); }

StartResult MatchServer::start(int port, int64_t player_count, const std::string& map,
                               const std::string& bind_address) {
  map_id = map;
  const std::string dir = data_dir.empty() ? packaged_data_dir() : data_dir;
  auto data = std::make_shared<SimData>(SimData::load_from_dir(dir));
  std::shared_ptr<SimMap> sim_map;
  // The id becomes part of a file path, so only a plain id gets that far; any other is turned into
  // a load error and reported with the rest.
  if (is_plain_id(map)) {
    sim_map = std::make_shared<SimMap>(SimMap::load_from_file(dir + "/maps/" + map + ".json"));
  } else {
    sim_map = std::make_shared<SimMap>();
    sim_map->errors.push_back("invalid map id: " + map);
  }
  if (!data->errors.empty() || !sim_map->errors.empty()) {
    last_error = format_text("match server: invalid game data: %s %s",
                             {join_errors(data->errors), join_errors(sim_map->errors)});
    std::cerr << last_error << "\n";
    return StartResult::INVALID_DATA;
  }
  const int64_t slots = sim_map->start_slot_count();
  // Zero or less means as many players as the map has start slots. Any other count must match
  // exactly, so 3 on a two-slot map is refused.
  if (player_count <= 0) player_count = slots;
  if (player_count != slots) {
    last_error = format_text("match server: map '%s' seats %d players, not %d", {map, slots, player_count});
    std::cerr << last_error << "\n";
    return StartResult::INVALID_PARAMETER;
  }
  if (port < 0 || port > 65535) {
    last_error = format_text("match server: invalid port %d", {port});
    std::cerr << last_error << "\n";
    return StartResult::INVALID_PARAMETER;
  }
  expected_players = player_count;
  std::vector<SeatLoadout> seat_loadouts;
  // Seats without an entry get a default loadout so that the index stays the seat number: with
  // only seat 1 configured, a two-player match passes a default, then the configured one.
  if (!loadouts.empty())
    for (int64_t s = 0; s < player_count; ++s) {
      auto it = loadouts.find(s);
      seat_loadouts.push_back(it == loadouts.end() ? SeatLoadout{} : it->second);
    }
  sim = std::make_unique<Simulation>(Simulation::create(data, sim_map, player_count, seat_loadouts));

  TransportLimits limits;
  limits.inbound_max = 1 << 18;
  limits.outbound_max = 1 << 20;
  limits.max_queued = 4096;
  limits.handshake_timeout_s = HELLO_TIMEOUT_S;
  limits.first_message_timeout_s = HELLO_TIMEOUT_S;
  limits.max_connections = static_cast<size_t>(connection_cap(player_count));
  std::string err = transport_.listen(bind_address, static_cast<uint16_t>(port), limits);
  if (!err.empty()) {
    last_error = "match server: cannot listen on " + bind_address + ":" + std::to_string(port) + ": " + err;
    std::cerr << last_error << "\n";
    return StartResult::TRANSPORT_ERROR;
  }
  // Set only once the transport listens; until then poll and stop return at once.
  started_ = true;
  return StartResult::OK;
}

void MatchServer::stop() {
  if (!started_) return;
  transport_.stop();
  records_.clear();
  pending_kicks_.clear();
  started_ = false;
}

void MatchServer::poll(double dt) {
  if (!started_) return;
  // Negative, NaN and infinite times count as no time, yet the network is still served. An
  // infinite dt would keep the tick loop below from ending.
  if (!(dt > 0.0) || !std::isfinite(dt)) dt = 0.0;

  // 1. Pump the transport: openings and closings now, packets below.
  std::vector<std::pair<int64_t, std::string>> packets;
  for (WsServerEvent& e : transport_.pump()) {
    switch (e.kind) {
      case WsServerEvent::Kind::OPENED:
        records_[e.conn] = Record{};
        break;
      case WsServerEvent::Kind::MESSAGE:
        // Held back until the whole pump is read, so a connection that also closed in this pump
        // has lost its record by then and its packets are ignored.
        packets.emplace_back(e.conn, std::move(e.data));
        break;
      case WsServerEvent::Kind::CLOSED:
        if (!e.data.empty() && log_allowed("drop"))
          std::cerr << format_text("match server: connection %d dropped: %s", {e.conn, e.data}) << "\n";
        pending_kicks_.erase(e.conn);
        connection_closed(e.conn);
        break;
    }
  }
  if (transport_.accept_errors() != accept_errors_seen_) {
    if (log_allowed("accept"))
      std::cerr << format_text("match server: cannot accept connections (%s), %d failures so far; waiting before "
                               "the next try",
                               {transport_.last_accept_error(), transport_.accept_errors()})
                << "\n";
    accept_errors_seen_ = transport_.accept_errors();
  }
  // 2. Count down the kicks.
  for (auto it = pending_kicks_.begin(); it != pending_kicks_.end();) {
    // Runs before the packets are handled, so a kick made in this poll is first counted in the
    // next one: from 3 it goes to 2, 1, 0 and closes in the third poll after it.
    if (--it->second <= 0) {
      transport_.close(it->first);
      it = pending_kicks_.erase(it);
    } else {
      ++it;
    }
  }
  // 3. Handle the packets in arrival order.
  for (auto& [conn, data] : packets) handle_packet(conn, data);
  // 4.-6. Advance a running match.
  if (phase != Phase::RUNNING) return;
  time_abandonment(dt);
  // A forfeit ends the match inside the call above, and the simulation must not step after it.
  if (phase != Phase::RUNNING) return;
  accumulator_ += dt;
  // Whole ticks are taken out and the rest is kept for the next poll: at 0.05 s per tick, a dt of
  // 0.12 gives two ticks and carries about 0.02 over.
  while (accumulator_ >= Simulation::DT) {
    accumulator_ -= Simulation::DT;
    sim->step();
    ++ticks_since_snapshot_;
    // The end of the match forces a snapshot even between two regular ones, so clients learn of
    // it.
    if (ticks_since_snapshot_ >= SNAPSHOT_EVERY_TICKS || sim->match_over) {
      send_snapshots();
      ticks_since_snapshot_ = 0;
    }
    if (sim->match_over) {
      phase = Phase::OVER;
      break;
    }
  }
}

void MatchServer::connection_closed(int64_t conn) {
  auto it = records_.find(conn);
  // A kicked connection comes here twice, from kick and again when the transport reports it
  // closed. The second call finds no record and cannot disturb a seat taken by someone else
  // meanwhile.
  if (it == records_.end()) return;
  const int64_t seat = it->second.seat;
  // Before the start, or when seats go by token, the claim is given up. In an open-seating match
  // that has started it stays, so a later hello finds no free seat.
  if (seat >= 0 && (phase == Phase::WAITING || !seats.empty())) {
    auto b = bindings_.find(seat);
    if (b != bindings_.end() && b->second == conn) bindings_.erase(b);
  }
  records_.erase(it);
}

bool MatchServer::log_allowed(const std::string& kind) {
  // The only clock read of the server: the log's rate limit is in real
  // time, whatever the match's time scale.
  const double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  return log_gate_.allow(kind, now, std::cerr, "match server: ");
}

// Drops the record at once, which ends the handling of further packets, but leaves the socket open
// for a few polls after the error message is queued.
void MatchServer::kick(int64_t conn, const std::string& reason) {
  if (log_allowed("kick")) std::cerr << format_text("match server: connection %d kicked: %s", {conn, reason}) << "\n";
  send(conn, {{"t", "error"}, {"error", reason}});
  pending_kicks_[conn] = KICK_CLOSE_POLLS;
  connection_closed(conn);
}

void MatchServer::send(int64_t conn, const WireMessage& msg) {
  send_bytes(conn, read_text(msg, "t"), NetProtocol::encode(msg));
}

void MatchServer::send_bytes(int64_t conn, const std::string& kind, std::string bytes) {
  if (bytes.size() > NetProtocol::MAX_PACKET_SIZE) {
    if (oversize_logged_.insert({conn, kind}).second)
      std::cerr << format_text("match server: '%s' message of %d bytes for connection %d exceeds %d bytes; not sent",
                               {kind, static_cast<int64_t>(bytes.size()), conn,
                                static_cast<int64_t>(NetProtocol::MAX_PACKET_SIZE)})
                << "\n";
    return;
  }
  transport_.send(conn, std::move(bytes));
}

void MatchServer::handle_packet(int64_t conn, const std::string& data) {
  // This check also guarantees that the handlers' records_[conn] finds an existing entry instead
  // of creating one.
  if (!records_.count(conn)) return;
  WireMessage msg = NetProtocol::decode(data);
  if (msg.empty()) {
    kick(conn, "malformed packet");
    return;
  }
  const std::string t = read_text(msg, "t");
  if (t == "hello")
    handle_hello(conn, msg);
  else if (t == "cmd")
    handle_cmd(conn, msg);
  else
    kick(conn, "unexpected message type");
}

void MatchServer::handle_hello(int64_t conn, const WireMessage& msg) {
  // kick erases this record and leaves the reference dangling, so each refusal below must return
  // at once.
  Record& rec = records_[conn];
  if (rec.seat >= 0) return kick(conn, "duplicate hello");
  if (read_whole(msg, "version", 0) != NetProtocol::VERSION || !is_whole_number(member(msg, "version")))
    return kick(conn, format_text("protocol version mismatch (server speaks %d)", {NetProtocol::VERSION}));
  int64_t seat = -1;
  if (seats.empty()) {
    // Open seating gives the lowest unclaimed seat: with seat 0 bound, the next hello gets seat 1.
    for (int64_t s = 0; s < expected_players; ++s)
      if (!bindings_.count(s)) {
        seat = s;
        break;
      }
    if (seat < 0) return kick(conn, "match is full");
  } else {
    auto it = seats.find(read_text(msg, "token"));
    if (it == seats.end()) return kick(conn, "invalid join token");
    seat = it->second;
  }
  auto bound = bindings_.find(seat);
  // A claim whose connection has no record any more does not block the seat; it is overwritten
  // below.
  if (bound != bindings_.end() && records_.count(bound->second)) return kick(conn, "seat already taken");
  bindings_[seat] = conn;
  rec.seat = seat;
  const int64_t team = sim->players[static_cast<size_t>(seat)].team;
  send(conn, {{"t", "welcome"},
              {"version", NetProtocol::VERSION},
              {"player_id", seat},
              {"team", team},
              {"map", map_id},
              {"players_expected", expected_players}});
  // In a two-player match the first hello gets only its welcome. The second starts the match, and
  // both seated connections then get "start" and a first snapshot; connections without a seat get
  // neither.
  if (phase == Phase::WAITING) {
    if (static_cast<int64_t>(bindings_.size()) < expected_players) return;
    phase = Phase::RUNNING;
    for (const auto& [id, r] : records_)
      if (r.seat >= 0) send(id, {{"t", "start"}, {"tick", sim->tick}});
    send_snapshots();
    return;
  }
  ++reconnections;
  absence_[seat] = 0.0;
  // A rejoining player gets the current state but none of the events that came before. "start" has
  // to precede the snapshot, because NetClient sets PLAYING on "start" and would otherwise lose
  // the OVER that a finished match's snapshot sets.
  rec.cursor = sim->events.size();
  send(conn, {{"t", "start"}, {"tick", sim->tick}});
  send_snapshot(conn);
}

void MatchServer::handle_cmd(int64_t conn, const WireMessage& msg) {
  const Record& rec = records_[conn];
  if (rec.seat < 0) return kick(conn, "cmd before hello");
  std::string shape = NetProtocol::cmd_shape_error(msg);
  if (!shape.empty()) return kick(conn, shape);
  const int64_t seq = read_whole(msg, "seq", 0);
  if (phase == Phase::WAITING) {
    send(conn, {{"t", "cmd_result"}, {"seq", seq}, {"ok", false}, {"error", "match has not started"}});
    return;
  }
  // The acting seat comes from the connection's record, not from the message, so a client commands
  // only the seat it holds.
  CommandResult result = run_command(*sim, rec.seat, read_text(msg, "name"), NetProtocol::normalized_args(msg));
  WireMessage reply = {{"t", "cmd_result"},
                       {"seq", seq},
                       {"ok", read_bool(result, "ok", false)},
                       {"error", read_text(result, "error")}};
  // Other fields of the result are passed on under their own names; "ok" and "error" are already
  // in the reply in normalised form.
  for (auto it = result.begin(); it != result.end(); ++it)
    if (it.key() != "ok" && it.key() != "error") reply[it.key()] = it.value();
  send(conn, reply);
}

void MatchServer::send_snapshot(int64_t conn) {
  auto it = records_.find(conn);
  if (it == records_.end() || it->second.seat < 0) return;
  const int64_t team = sim->players[static_cast<size_t>(it->second.seat)].team;
  std::string bytes = NetSnapshot::encode_message(*sim, team, it->second.cursor);
  // Moves past what was just encoded: with the cursor at 5 and 7 events, events 5 and 6 are
  // covered and the next snapshot starts at 7.
  it->second.cursor = sim->events.size();
  send_bytes(conn, "snapshot", std::move(bytes));
}

void MatchServer::send_snapshots() {
  for (const auto& [id, r] : records_)
    if (r.seat >= 0) send_snapshot(id);
}

bool MatchServer::seated_open(int64_t seat) const {
  auto b = bindings_.find(seat);
  return b != bindings_.end() && records_.count(b->second);
}

// A team forfeits when none of its seats is connected and even its most recently lost seat has
// been away for the timeout. With a timeout of 30, absences of 40 and 10 seconds do not forfeit
// yet.
void MatchServer::time_abandonment(double dt) {
  if (!(abandon_timeout > 0.0) || match_abandoned) return;
  if (records_.empty())
    empty_seconds += dt;
  else
    empty_seconds = 0.0;
  std::vector<int64_t> team_order;
  std::map<int64_t, bool> present;
  std::map<int64_t, double> absence;  // team -> smallest clock of its absent seats
  for (int64_t seat = 0; seat < expected_players; ++seat) {
    const int64_t team = sim->players[static_cast<size_t>(seat)].team;
    if (seated_open(seat)) {
      absence_[seat] = 0.0;
      present[team] = true;
      continue;
    }
    absence_[seat] += dt;
    if (!absence.count(team)) {
      team_order.push_back(team);
      absence[team] = absence_[seat];
    } else {
      absence[team] = std::min(absence[team], absence_[seat]);
    }
  }
  // Teams are tried in the order of their lowest absent seat, so if two run out in the same poll,
  // the earlier one is named as abandoned.
  for (int64_t team : team_order) {
    if (present[team] || absence[team] < abandon_timeout) continue;
    match_abandoned = true;
    abandoned_team = team;
    std::vector<int64_t> present_teams;
    // The lookup present[team] above adds false entries, so the flag must be tested, not just the
    // key. A winner is named only if exactly one team is present; otherwise it is -1.
    for (const auto& [t, p] : present)
      if (p) present_teams.push_back(t);
    forfeit_winner_team = present_teams.size() == 1 ? present_teams[0] : -1;
    for (int64_t seat = 0; seat < expected_players; ++seat)
      if (sim->players[static_cast<size_t>(seat)].team == team) {
        abandoned_slot = seat;
        break;
      }
    sim->forfeit(forfeit_winner_team);
    phase = Phase::OVER;
    // poll returns before its tick loop once the phase is OVER, so the final snapshot has to be
    // sent here.
    send_snapshots();
    return;
  }
}

}  // namespace vh
