#include "server/BalanceRunner.h"

#include <cmath>
#include <iostream>
#include <chrono>
#include <memory>
#include <thread>

#include "net/BotPlayer.h"
#include "net/MatchServer.h"
#include "net/NetClient.h"
#include "core/ProgramPaths.h"
#include "sim/SimVision.h"
#include "core/TextFormat.h"

namespace vh {

const std::vector<std::pair<std::string, std::vector<std::pair<std::string, double>>>>& comp_presets() {
  static const std::vector<std::pair<std::string, std::vector<std::pair<std::string, double>>>> table = {
      {"fighter", {{"fighter", 1.0}}},
      {"shooter", {{"shooter", 1.0}}},
      {"rider", {{"rider", 1.0}}},
      {"ram", {{"ram", 1.0}}},
      {"mixed", {{"fighter", 0.5}, {"shooter", 0.3}, {"rider", 0.2}}},
      {"siege", {{"fighter", 0.6}, {"ram", 0.4}}},
      {"army", {{"fighter", 0.4}, {"shooter", 0.25}, {"rider", 0.15}, {"ram", 0.2}}},
  };
  return table;
}

namespace {

const char* LOOPBACK = "127.0.0.1";

double tenth(double v) { return std::round(v * 10.0) / 10.0; }

Value grades_of(const std::vector<std::pair<std::string, int64_t>>& table) {
  Value v = Value::object();
  for (const auto& [k, g] : table) v[k] = g;
  return v;
}

struct Seat {
  std::string comp;
  std::unique_ptr<NetClient> client;
  std::unique_ptr<BotPlayer> bot;
};

// Pumps both ends without advancing the match until every message sent has
// been received, so that what each side sees never depends on the speed of
// the machine: commands given after a snapshot are applied before the next
// tick, and their results arrive before the bots think again.
//
// Each poll costs system calls even when nothing came in, so the first pass
// polls only the side that has messages on the way to it: the connectors
// after snapshots, the server (then the connectors, for its answers) after
// commands. Polls that receive nothing change nothing; later passes poll
// everyone, for messages still waiting in a write queue.
bool settle(MatchServer& server, std::vector<Seat>& seats) {
  auto client_counts = [&seats](int64_t& sent, int64_t& received) {
    sent = received = 0;
    for (Seat& s : seats) {
      sent += s.client->messages_sent();
      received += s.client->messages_received();
    }
  };
  for (int spin = 0; spin < 1000000; ++spin) {
    int64_t client_sent, client_received;
    client_counts(client_sent, client_received);
    if (client_sent == server.messages_received() && client_received == server.messages_sent()) return true;
    if (spin > 0 || client_sent != server.messages_received()) {
      server.poll(0.0);
      client_counts(client_sent, client_received);
    }
    if (spin > 0 || client_received != server.messages_sent())
      for (Seat& s : seats) s.client->poll();
    if (spin > 100) std::this_thread::yield();
  }
  return false;
}

// One step of the match loop: the server advances one tick, everything it
// sent is received, then (when `think`) the bots act on it and their
// commands are answered.
void poll_all(MatchServer& server, std::vector<Seat>& seats, bool think) {
  server.poll(Simulation::DT);
  if (!think) {
    // While seating, the connectors have dialling and handshakes to advance.
    for (Seat& s : seats) s.client->poll();
  }
  settle(server, seats);
  if (think) {
    for (Seat& s : seats) s.bot->think();
    settle(server, seats);
  }
}

// Plays run `run`; gives its record, or a discarded value on failure.
Value play_match(const BalanceOptions& o, int64_t run, const std::shared_ptr<const SimData>& data) {
  std::unique_ptr<MatchServer> server;
  const int64_t first_port = o.port + run % 100;
  for (int attempt = 0; attempt < 20; ++attempt) {
    server = std::make_unique<MatchServer>();
    server->data_dir = o.data_dir;
    const int64_t port = first_port + 1000 * attempt;
    if (port > 65535) break;
    if (server->start(static_cast<int>(port), 0, o.map, LOOPBACK) == StartResult::OK) break;
    if (server->last_error.find("cannot listen") == std::string::npos) return Value(Value::value_t::discarded);
    server.reset();
  }
  if (!server) {
    std::cerr << format_text("[balance] cannot bind %s:%d (20 attempts)", {LOOPBACK, first_port}) << "\n";
    return Value(Value::value_t::discarded);
  }
  const std::string url = format_text("ws://%s:%d/", {LOOPBACK, static_cast<int64_t>(server->port())});
  std::vector<Seat> seats;
  for (int64_t seat = 0; seat < server->expected_players; ++seat) {
    Seat s;
    s.comp = o.comps[static_cast<size_t>(seat) % o.comps.size()];
    s.client = std::make_unique<NetClient>();
    s.client->name = format_text("bot_%d", {seat});
    if (!s.client->connect_to(url).empty()) {
      std::cerr << format_text("[balance] client %d cannot connect", {seat}) << "\n";
      server->stop();
      return Value(Value::value_t::discarded);
    }
    if (s.comp == "idle") {
      s.bot = std::make_unique<BotPlayer>(*s.client, BotPlayer::ROLE_IDLE, data);
    } else {
      s.bot = std::make_unique<BotPlayer>(*s.client, BotPlayer::ROLE_ATTACKER, data);
      for (const auto& [name, weights] : comp_presets())
        if (name == s.comp) s.bot->comp = weights;
      s.bot->rng.emplace(static_cast<uint64_t>(o.seed * 100000 + run * 100 + seat));
    }
    seats.push_back(std::move(s));
    // Dialling and the handshake take the kernel a moment: wait a little
    // between polls while this connector is not yet seated.
    bool seated = false;
    for (int i = 0; i < 2000 && !seated; ++i) {
      poll_all(*server, seats, false);
      seated = seats.back().client->status >= NetClient::Status::WAITING;
      if (!seated) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (!seated) {
      std::cerr << format_text("[balance] client %d never seated", {seat}) << "\n";
      server->stop();
      return Value(Value::value_t::discarded);
    }
  }
  const int64_t limit = truncate_real(o.max_sim_minutes * 60.0 * 20.0);
  int64_t stall = 0;
  while (!server->sim->match_over && server->sim->tick < limit) {
    poll_all(*server, seats, true);
    if (server->phase == Phase::WAITING && ++stall > 5000) {
      std::cerr << "[balance] match never started\n";
      server->stop();
      return Value(Value::value_t::discarded);
    }
  }
  // Ten more polls let the last snapshots arrive; they do not advance the
  // match, so a match stopped at the limit is recorded as it stood there.
  for (int i = 0; i < 10; ++i) {
    server->poll(0.0);
    for (Seat& s : seats) s.client->poll();
    settle(*server, seats);
  }

  const Simulation& sim = *server->sim;
  Value players = Value::array();
  for (size_t i = 0; i < sim.players.size(); ++i) {
    const SimPlayer& p = sim.players[i];
    const BotPlayer& bot = *seats[i].bot;
    players.push_back({{"slot", p.id},
                       {"team", p.team},
                       {"comp", seats[i].comp},
                       {"alive", p.alive},
                       {"gold_left", tenth(p.gold)},
                       {"stats", p.stats.to_value()},
                       {"unit_grades", grades_of(p.unit_grades)},
                       {"building_grades", grades_of(p.building_grades)},
                       {"hero_level", sim.heroes[i].level(sim.data())},
                       {"hero_xp", tenth(sim.heroes[i].xp)},
                       {"dragon_charges_left", p.dragon_charges},
                       {"bot_rebuilds", bot.rebuilds},
                       {"bot_casts", bot.casts_succeeded},
                       {"bot_dragon_strikes", bot.dragon_strikes},
                       {"bot_phase", BotPlayer::phase_name(bot.phase)}});
  }
  Value record = {{"run", run},
                  {"winner_team", sim.winner_team},
                  {"duration_s", tenth(static_cast<double>(sim.tick) / 20.0)},
                  {"reason", sim.match_over ? "victory" : "timeout"},
                  {"players", players}};
  server->stop();
  for (Seat& s : seats) s.client->close();
  return record;
}

}  // namespace

Value run_balance_batch(const BalanceOptions& o) {
  auto data = std::make_shared<SimData>(SimData::load_from_dir(o.data_dir.empty() ? packaged_data_dir() : o.data_dir));
  Value comps = Value::array();
  for (const std::string& c : o.comps) comps.push_back(c);
  Value matches = Value::array();
  for (int64_t run = 0; run < o.runs; ++run) {
    Value record = play_match(o, run, data);
    if (record.is_discarded()) return record;
    std::string summary;
    if (read_text(record, "reason") == "timeout") {
      std::string phases;
      for (const Value& p : record["players"]) phases += (phases.empty() ? "" : ", ") + read_text(p, "bot_phase");
      summary = format_text("TIMEOUT after %.0f s (phases: %s)", {read_num(record, "duration_s", 0.0), phases});
    } else {
      summary = format_text("team %d wins in %.0f s",
                            {read_whole(record, "winner_team", -1), read_num(record, "duration_s", 0.0)});
    }
    std::cout << format_text("[balance] run %d/%d — %s", {run + 1, o.runs, summary}) << std::endl;
    matches.push_back(std::move(record));
  }
  return {{"map", o.map}, {"comps", comps}, {"seed", o.seed}, {"runs", static_cast<int64_t>(matches.size())},
          {"matches", matches}};
}

}  // namespace vh
