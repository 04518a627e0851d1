// The match server process: runs one match and exits with a code that tells
// how it ended. Its options are the table OPTIONS below (`--help` prints it).
// Exit codes: 0 after a victory; 1 after an abandonment, when nobody came,
// when everybody left, or when the map, the seats file, the start or a bot
// failed.

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

#include "net/BotPlayer.h"
#include "net/MatchServer.h"
#include "net/NetClient.h"
#include "core/ProgramPaths.h"
#include "core/CliArgs.h"
#include "server/FrameClock.h"
#include "server/ResultReport.h"
#include "core/TextFormat.h"
#include "core/WholeFile.h"

using namespace vh;

namespace {

const char* LOOPBACK = "127.0.0.1";
constexpr double MAX_FRAME_MATCH_SECONDS = 5.0;  // 100 ticks, 50 snapshots a connection

struct BotSeat {
  int64_t slot;
  std::string token;
  std::string role;
  double warmup;
};

struct Bot {
  std::unique_ptr<NetClient> client;
  std::unique_ptr<BotPlayer> player;
};

const CliTable OPTIONS{
    {"port", int64_t{8910}, "port to listen on (0 picks a free one)"},
    {"players", int64_t{0}, "players to wait for (0: as many as the map has castles)"},
    {"map", "map_1v1", "packaged map to play"},
    {"time-scale", 1.0, "match seconds per real second"},
    {"linger", 5.0, "seconds the server stays up after the end"},
    {"abandon-timeout", 0.0, "seconds a team may stay away before it forfeits"},
    {"wait-timeout", 0.0, "seconds to wait for the players (0: forever)"},
    {"match-id", int64_t{0}, "the match's number in the result report"},
    {"report-url", "", "where the result is posted (empty: not posted)"},
    {"report-secret", "", "secret signing the report (else MATCH_REPORT_SECRET)"},
    {"report-retry-for", 600.0,
     "seconds a report that found the receiver down is sent again, with growing pauses, before the "
     "server gives up (0: sent once)"},
    {"seats-file", "", "JSON array of seats, read once then deleted"},
};

// The ids of the packaged maps, sorted.
std::vector<std::string> packaged_maps() {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(packaged_data_dir() + "/maps", ec))
    if (entry.path().extension() == ".json") out.push_back(entry.path().stem().string());
  std::sort(out.begin(), out.end());
  return out;
}

std::string cannot_start(int64_t port, StartResult result) {
  return format_text("[server] cannot start on %s:%d (error %d)", {LOOPBACK, port, static_cast<int64_t>(result)});
}

std::string decimal(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

// Reads, checks whole, then deletes the seats file; false (file kept) on any problem.
bool load_seats(const std::string& path, MatchServer& server, std::vector<BotSeat>& bots) {
  const std::string text = read_whole_file(path).value_or("");
  if (text.empty()) {
    std::cerr << format_text("[server] seats file unreadable or empty: %s", {path}) << "\n";
    return false;
  }
  Value rows = parse_json(text);
  if (!rows.is_array()) {
    std::cerr << format_text("[server] seats file must be a JSON array: %s", {path}) << "\n";
    return false;
  }
  std::map<std::string, int64_t> seats;
  std::map<int64_t, SeatLoadout> loadouts;
  std::vector<BotSeat> found;
  for (const Value& row : rows) {
    if (!row.is_object() || !has_key(row, "token") || !has_key(row, "slot")) {
      std::cerr << format_text("[server] seats file has a malformed row: %s", {path}) << "\n";
      return false;
    }
    const Value& token_v = member(row, "token");
    const std::string token = token_v.is_string() ? token_v.get<std::string>() : token_v.dump();
    const int64_t slot = read_whole(row, "slot", 0);
    seats[token] = slot;
    SeatLoadout l;
    l.hero = read_text(row, "hero");
    l.king = read_text(row, "king");
    l.standard = read_text(row, "standard");
    l.name = read_text(row, "name");
    loadouts[slot] = l;
    const std::string role = read_text(row, "bot");
    if (!role.empty()) found.push_back({slot, token, role, read_num(row, "warmup", 0.0)});
  }
  if (seats.empty()) {
    std::cerr << format_text("[server] seats file lists no seats: %s", {path}) << "\n";
    return false;
  }
  server.seats = std::move(seats);
  server.loadouts = std::move(loadouts);
  bots = std::move(found);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args = CliArgs::args_of(argc, argv);
  if (CliArgs::answer_help(OPTIONS, args, "match_server [--option value]...",
                           "Runs one match on the loopback interface and exits when it is over."))
    return 0;
  // The standard output is a pipe to the backend that started us; when the
  // backend dies first, writing a line must not kill the match before its
  // result is posted (to the backend's next run).
  std::signal(SIGPIPE, SIG_IGN);
  FrameClock clock(60.0);
  Value opt = CliArgs::parse(CliArgs::defaults_of(OPTIONS), args);
  const double time_scale = std::max(read_num(opt, "time-scale", 1.0), 0.01);
  const double linger = read_num(opt, "linger", 5.0);
  const double abandon_timeout = std::max(read_num(opt, "abandon-timeout", 0.0), 0.0);
  const double wait_timeout = std::max(read_num(opt, "wait-timeout", 0.0), 0.0);
  const int64_t match_id = read_whole(opt, "match-id", 0);
  const std::string report_url = read_text(opt, "report-url");
  std::string report_secret = read_text(opt, "report-secret");
  if (report_secret.empty())
    if (const char* env = std::getenv("MATCH_REPORT_SECRET")) report_secret = env;
  const double report_retry_for = std::max(read_num(opt, "report-retry-for", 600.0), 0.0);
  const std::string seats_file = read_text(opt, "seats-file");
  const std::string map_id = read_text(opt, "map");
  const int64_t port = read_whole(opt, "port", 8910);

  MatchServer server;
  server.abandon_timeout = abandon_timeout;
  std::vector<BotSeat> bot_seats;
  if (!seats_file.empty()) {
    if (!load_seats(seats_file, server, bot_seats)) return 1;
  }
  // An unknown map is a start on invalid data, told with the maps there are.
  const std::vector<std::string> maps = packaged_maps();
  if (!is_plain_id(map_id) || std::find(maps.begin(), maps.end(), map_id) == maps.end()) {
    std::string known;
    for (const std::string& m : maps) known += (known.empty() ? "" : ", ") + m;
    std::cerr << format_text("match server: invalid game data: unknown map '%s' (packaged maps: %s)",
                             {map_id, known.empty() ? "none" : known})
              << "\n";
    std::cerr << cannot_start(port, StartResult::INVALID_DATA) << "\n";
    return 1;
  }
  const int64_t players = read_whole(opt, "players", 0);
  if (!seats_file.empty()) {
    // A row must name a seat of this match, or the whole file is refused.
    int64_t seat_count = players;
    if (seat_count <= 0)
      seat_count = SimMap::load_from_file(packaged_data_dir() + "/maps/" + map_id + ".json").start_slot_count();
    for (const auto& [token, slot] : server.seats)
      if (slot < 0 || slot >= seat_count) {
        std::cerr << format_text("[server] seats file has a malformed row: %s", {seats_file}) << "\n";
        return 1;
      }
  }
  const StartResult started_with = server.start(static_cast<int>(port), players, map_id, LOOPBACK);
  if (started_with != StartResult::OK) {
    // The start has already logged its cause (bad data, seat count, port taken).
    std::cerr << cannot_start(port, started_with) << "\n";
    return 1;
  }
  if (!seats_file.empty()) {
    std::error_code ec;
    std::filesystem::remove(seats_file, ec);
  }
  std::cout << format_text("[server] listening on ws://%s:%d — %s, waiting for %d players (time scale x%s%s)",
                           {LOOPBACK, static_cast<int64_t>(server.port()), map_id, server.expected_players,
                            decimal(time_scale), server.seats.empty() ? "" : ", authenticated"})
            << std::endl;

  // The bots read the rules data the server has already loaded.
  const std::shared_ptr<const SimData> data = server.sim->data_ptr;
  std::vector<Bot> bots;
  for (const BotSeat& s : bot_seats) {
    Bot b;
    b.client = std::make_unique<NetClient>();
    b.client->name = server.loadouts[s.slot].name;
    b.client->join_token = s.token;
    if (!b.client->connect_to(format_text("ws://%s:%d/", {LOOPBACK, static_cast<int64_t>(server.port())})).empty()) {
      std::cerr << format_text("[server] training bot cannot dial its own port %d",
                               {static_cast<int64_t>(server.port())})
                << "\n";
      return 1;
    }
    b.player = std::make_unique<BotPlayer>(*b.client, s.role, data);
    b.player->warmup_ticks = truncate_real(s.warmup * 20.0);
    std::cout << format_text("[server] slot %d played by a %s bot (head start %.0f s)", {s.slot, s.role, s.warmup})
              << std::endl;
    bots.push_back(std::move(b));
  }

  bool started = false, countdown_running = false, reported = false;
  double waited = 0.0, countdown = 0.0;
  int exit_code = 0;
  // A report the receiver did not take (down, restarting, busy) is kept
  // and sent again once the match is closed, so a result is not lost to a
  // backend that is back a little later.
  std::optional<Value> unsent;
  std::string unsent_reason;
  int64_t unsent_winner = -1;
  auto report = [&](const std::string& reason, int64_t winner) {
    if (report_url.empty() || reported) return;
    reported = true;
    Value teams = Value::array();
    for (const SimPlayer& p : server.sim->players) teams.push_back(p.team);
    const double duration = std::round(static_cast<double>(server.sim->tick) / 20.0 * 10.0) / 10.0;
    Value body = {{"match_id", match_id}, {"winner_team", winner}, {"duration_s", duration},
                  {"reason", reason},     {"teams", teams}};
    if (report_worth_retrying(post_result_report(report_url, report_secret, body, reason, winner)) &&
        report_retry_for > 0) {
      unsent = std::move(body);
      unsent_reason = reason;
      unsent_winner = winner;
    }
  };
  // Pauses from half a second, doubling up to half a minute, until the
  // report is taken or `report_retry_for` seconds have passed.
  auto send_unsent = [&]() {
    if (!unsent) return;
    const auto since = std::chrono::steady_clock::now();
    double pause = 0.5;
    int tries = 1;
    for (;;) {
      const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
      if (spent + pause > report_retry_for) break;
      std::cerr << format_text("[server] result report not delivered; trying again in %.1f s", {pause}) << "\n";
      std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int64_t>(pause * 1000)));
      ++tries;
      if (!report_worth_retrying(post_result_report(report_url, report_secret, *unsent, unsent_reason, unsent_winner)))
        return;
      pause = std::min(pause * 2.0, 30.0);
    }
    std::cerr << format_text("[server] result report given up after %d tries in %.0f s", {int64_t{tries}, report_retry_for})
              << "\n";
  };
  auto shut_down = [&]() {
    server.stop();
    for (Bot& b : bots) b.client->close();
    send_unsent();
  };

  while (true) {
    const double delta = clock.next_frame();
    // A frame never advances the match by more than MAX_FRAME_MATCH_SECONDS:
    // on a machine that cannot keep up, a big step would queue more snapshots
    // than a connection's outbound limit allows and drop its players.
    server.poll(std::min(delta * time_scale, MAX_FRAME_MATCH_SECONDS));
    for (Bot& b : bots) b.client->poll();
    for (Bot& b : bots) b.player->think();
    if (!started && server.phase != Phase::WAITING) {
      started = true;
      std::cout << "[server] all players joined — match started" << std::endl;
    }
    if (!started) {
      waited += delta;
      if (wait_timeout > 0.0 && waited >= wait_timeout) {
        std::cout << format_text("[server] nobody came within %.0f s — giving up", {wait_timeout}) << std::endl;
        report("never_started", -1);
        shut_down();
        return 1;
      }
    }
    if (server.match_abandoned && !countdown_running) {
      exit_code = 1;
      countdown_running = true;
      countdown = linger;
      std::cout << format_text("[server] team %d forfeits — nobody came back within %.0f s (winner team %d)",
                               {server.abandoned_team, abandon_timeout, server.forfeit_winner_team})
                << std::endl;
      report("abandoned", server.forfeit_winner_team);
    }
    if (server.is_over() && !countdown_running) {
      countdown_running = true;
      countdown = linger;
      std::cout << format_text("[server] match over — winner team %d (tick %d)",
                               {server.sim->winner_team, server.sim->tick})
                << std::endl;
      report("victory", server.sim->winner_team);
    }
    if (countdown_running) {
      countdown -= delta;
      if (countdown <= 0.0) {
        shut_down();
        return exit_code;
      }
    } else if (started && server.connected_count() == 0 && server.empty_seconds >= abandon_timeout) {
      std::cout << "[server] every client left before the end — aborting" << std::endl;
      report("deserted", -1);
      shut_down();
      return 1;
    }
  }
}
