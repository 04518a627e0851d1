// The matchmaking queue, training matches, the match servers' lives and
// their result reports: ratings, rewards and the match history.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <set>

#include "backend/Crypto.h"
#include "backend/ServiceSupport.h"
#include "core/TextFormat.h"
#include "core/WholeFile.h"

namespace vh::backend {

namespace fs = std::filesystem;

namespace {

// The reasons a result report may give; `take_result` refuses others.
const std::vector<std::string> REASONS{"victory", "abandoned", "never_started", "deserted"};
constexpr int64_t HISTORY_ROWS = 30;
constexpr double QUEUE_FRESH_S = 5.0;   // a queued player polled this recently can be seated
constexpr double QUEUE_RETRY_S = 5.0;   // after a match failed to start

/// What a match pays a player: experience and gold by outcome, and
/// trophies for a ranked win.
struct Reward {
  int64_t xp, gold, trophy;
};
// Training is decided first, so it pays the same whatever `ranked` says. A ranked win gives 300
// xp, 40 gold and 10 trophies; a loss outside training still gives 120 xp and 15 gold.
Reward reward_for(bool training, bool ranked, bool won) {
  if (training) return won ? Reward{100, 15, 0} : Reward{40, 5, 0};
  if (won) return Reward{300, 40, ranked ? 10 : 0};
  return Reward{120, 15, 0};
}

/// Whether `pid` is a live (not zombie) match server process of this match:
/// its command line names the match, so a reused process id does not count.
bool match_process_alive(int pid, int64_t match_id) {
  if (pid <= 0) return false;
  const std::string base = "/proc/" + std::to_string(pid);
  const std::string stat = read_whole_file(base + "/stat").value_or("");
  // The process name stands in parentheses and may itself hold spaces or a ')', so the last one is
  // searched; the state letter comes two characters after it, as in "42 (a) b) S 1".
  const size_t close = stat.rfind(')');
  if (close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] == 'Z' || stat[close + 2] == 'X')
    return false;
  const std::string cmd = read_whole_file(base + "/cmdline").value_or("");
  // Arguments in `cmdline` each end with a NUL. Including the one after the number keeps match 12
  // from being found in the command line of match 123. `launch` passes the id in just this form.
  const std::string wanted = std::string("--match-id") + '\0' + std::to_string(match_id) + '\0';
  return cmd.find(wanted) != std::string::npos;
}

/// A proof-of-work nonce as the client writes it: decimal digits, no sign,

bool port_is_free(int64_t port) {
  // Probes by binding the port on the loopback address and letting it go at once. The answer holds
  // only for that moment: another process can take the port before the match server binds it,
  // which is why `on_exited` tries again.
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

const std::vector<BackendService::Route>& BackendService::match_routes() {
  // The handlers marked true work on the calling account, `c.me`. The result route is marked
  // false: its caller is a match server, which proves itself with the match's secret in
  // `take_result`.
  static const std::vector<Route> routes{
      {"GET", "matches", true, &BackendService::route_matches},
      {"POST", "queue", true, &BackendService::route_queue_join},
      {"GET", "queue", true, &BackendService::route_queue_poll},
      {"DELETE", "queue", true, &BackendService::route_queue_leave},
      {"POST", "training", true, &BackendService::route_training},
      {"POST", "matches/*/result", false, &BackendService::route_result},
  };
  return routes;
}

// Goes through the matches the database still shows as open. One whose server process is alive and
// within its time is taken into `live_` as adopted, so its players count as busy and its port as
// used; the others are closed as abandoned.
void BackendService::close_stale_matches() {
  const double now = clock_();
  for (const char* status : {"starting", "running"})
    for (const MatchRow& m : store_.matches_with_status(status)) {
      // The longest a server of this match may run: its wait for players,
      // then the longest match and the time it may spend sending its
      // report again, measured from its creation.
      const double deadline =
          static_cast<double>(m.created_at) + cfg_.match_wait_timeout_s + cfg_.match_max_s + cfg_.match_report_retry_s;
      // The process id comes from the database and may belong to something else by now, hence the
      // check against the match id before anything is adopted or killed.
      const bool alive = match_process_alive(static_cast<int>(m.pid), m.id);
      if (alive && now < deadline) {
        LiveMatch live;
        live.id = m.id;
        live.listening = true;
        // The process is not in the launcher's list, so no event will come for it; `watch_adopted`
        // follows it by its process id instead.
        live.adopted = true;
        live.pid = static_cast<int>(m.pid);
        live.deadline = deadline;
        live.port = m.port;
        live.started_at = static_cast<double>(m.created_at);
        for (const MatchSeatRow& s : store_.seats_of(m.id))
          if (s.account_id > 0) live.players.push_back(s.account_id);
        if (m.training && !live.players.empty()) live.trainee = live.players.front();
        live_.emplace(m.id, std::move(live));
        std::cout << "[backend] match " << m.id << " was left running by an earlier run (process " << m.pid
                  << "): its result is still awaited\n";
        continue;
      }
      if (alive) ::kill(static_cast<pid_t>(m.pid), SIGKILL);
      std::cout << "[backend] match " << m.id << " was left open by an earlier run and its server is "
                << (alive ? "past its longest time (stopped)" : "gone") << ": closed as abandoned\n";
      close_unreported(m.id, "abandoned");
    }
}

// Does for adopted matches what `on_exited` does for the launcher's own children: notices that the
// server is gone, or stops it past its deadline, and drops the live entry.
void BackendService::watch_adopted() {
  const double now = clock_();
  std::vector<int64_t> ended;
  for (auto& [id, live] : live_) {
    if (!live.adopted) continue;
    const bool alive = match_process_alive(live.pid, id);
    if (alive && now < live.deadline) continue;
    if (alive) {
      std::cerr << "[backend] match " << id << " (left running by an earlier run) is past its longest time: its "
                << "server is stopped\n";
      ::kill(live.pid, SIGKILL);
    }
    // Only noted here, since erasing from `live_` inside the loop over it would invalidate the
    // iterator.
    ended.push_back(id);
  }
  for (int64_t id : ended) {
    const auto m = store_.match_by_id(id);
    // A match whose result was recorded is no longer starting or running, and keeps that result;
    // only its live entry goes.
    if (m && (m->status == "starting" || m->status == "running")) {
      std::cout << "[backend] match " << id << " ended without a result: closed as abandoned\n";
      close_unreported(id, "abandoned");
    }
    live_.erase(id);
  }
}

Value BackendService::route_matches(Ctx& c) {
  Value out = Value::array();
  for (const MatchRow& m : store_.matches_of(c.me->id, HISTORY_ROWS)) out.push_back(match_summary(m, c.me->id));
  return Value{{"matches", out}};
}

// Throws `std::out_of_range` for an unknown mode, so a mode that comes from a request is checked
// with `is_mode` first.
const BackendService::ModeInfo& BackendService::mode_info(const std::string& mode) { return modes_.at(mode); }

// `open` turns false as soon as a result is recorded or the match is closed, so a player is free
// for another match while the old server is still shutting down.
std::optional<int64_t> BackendService::active_match_of(int64_t account_id) {
  // Asked at every queue poll: answered from memory, not the database.
  for (const auto& [id, live] : live_)
    if (live.open && std::find(live.players.begin(), live.players.end(), account_id) != live.players.end()) return id;
  return std::nullopt;
}

// What the client needs to reach its place. The token is the one `launch` writes into the seats
// file for the same slot.
Value BackendService::seat_of(const MatchRow& m, const MatchSeatRow& s) {
  return Value{{"match_id", m.id},
               {"mode", m.mode},
               {"ws_url", format_text("ws://%s:%d/", {cfg_.match_host, m.port})},
               {"join_token", s.join_token},
               {"training", m.training},
               {"slot", s.slot},
               {"team", s.team}};
}

// Describes a match from the side of one account. An account without a seat in it leaves `my_team`
// at -1 and `mine` empty: the personal fields are then absent and the other seats count as
// opponents, unless a seat's team is -1 too.
Value BackendService::match_summary(const MatchRow& m, int64_t account_id) {
  Value players = Value::array();
  Value mine = Value::object();
  const std::vector<MatchSeatRow> seats = store_.seats_of(m.id);
  int64_t my_team = -1;
  for (const MatchSeatRow& s : seats) {
    players.push_back(Value{{"pseudo", s.pseudo}, {"team", s.team}, {"hero", s.hero}, {"bot", !s.bot.empty()}});
    if (s.account_id == account_id) {
      my_team = s.team;
      // Only a rated match moved a rating; the others have none to tell.
      const Value delta = m.ranked && !m.training ? Value(s.rating_after - s.rating_before) : Value();
      mine = Value{{"team", s.team},
                   {"hero", s.hero},
                   {"result", s.result},
                   {"rating_delta", delta},
                   {"xp", s.xp_gained},
                   {"gold", s.gold_gained},
                   {"trophy", s.trophy_gained}};
    }
  }
  // The player's team mates and the other teams' players, by pseudo.
  Value allies = Value::array(), opponents = Value::array();
  for (const MatchSeatRow& s : seats) {
    if (s.account_id == account_id) continue;
    (s.team == my_team ? allies : opponents).push_back(s.pseudo);
  }
  Value out{{"id", m.id},         {"mode", m.mode},     {"ranked", m.ranked},          {"training", m.training},
            {"status", m.status}, {"reason", m.reason}, {"winner_team", m.winner_team}, {"duration_s", m.duration_s},
            {"created_at", m.created_at}, {"ended_at", m.ended_at}};
  // Lays the caller's own team, hero, result and gains beside the match's fields, not in an object
  // of their own.
  for (const auto& [k, v] : mine.items()) out[k] = v;
  out["allies"] = allies;
  out["opponents"] = opponents;
  out["players"] = players;
  return out;
}

Value BackendService::route_queue_join(Ctx& c) {
  const std::string mode = text_field(c.body, "mode");
  const std::string hero = text_field(c.body, "hero");
  // A request that says nothing about it asks for a ranked match.
  const bool ranked = c.body.contains("ranked") ? bool_field(c.body, "ranked") : true;
  if (!is_mode(mode)) throw ApiError{400, "mode inconnu"};
  const auto owned = store_.items_of(c.me->id, "hero");
  if (std::find(owned.begin(), owned.end(), hero) == owned.end()) throw ApiError{400, "héros non possédé"};
  // A guest has no address to confirm; a secured account must confirm its own.
  if (!c.me->express && !c.me->verified) throw ApiError{403, "e-mail non vérifié"};
  if (active_match_of(c.me->id)) throw ApiError{409, "une partie est déjà en cours"};
  const int64_t id = c.me->id;
  // An earlier place is given up before the share is checked, so that it does not count against
  // its own replacement. Joining again therefore puts the player at the end of the queue, and a
  // refusal by the check leaves him with no place.
  leave_queue(id);
  check_address_share(c.req.remote_address);
  const double now = clock_();
  queue_.push_back(QueueEntry::joining(id, mode, ranked, hero, now, c.req.remote_address));
  std::cout << "[backend] account " << id << " queued for " << mode << (ranked ? " (ranked)" : "") << "\n";
  // This entry may complete a match, so the queues are tried before answering; the poll then
  // reports whichever state came out of it.
  match_queues();
  return route_queue_poll(c);
}

// Answers from the player's match first, then from his queue entry, then as idle. The seat is
// given out only once the match is "running", which `on_listening` sets, so a client is not sent
// to a server that cannot accept it yet.
Value BackendService::route_queue_poll(Ctx& c) {
  const int64_t id = c.me->id;
  if (auto match_id = active_match_of(id)) {
    const auto m = store_.match_by_id(*match_id);
    if (m && m->status == "running")
      for (const MatchSeatRow& s : store_.seats_of(m->id))
        if (s.account_id == id) return Value{{"status", "matched"}, {"mode", m->mode}, {"match", seat_of(*m, s)}};
    // Made, but its server is still starting.
    const int64_t needed = m ? static_cast<int64_t>(mode_info(m->mode).slot_teams.size()) : 2;
    return Value{{"status", "waiting"}, {"mode", m ? m->mode : ""}, {"waiting", needed},
                 {"needed", needed},    {"position", 1},             {"squad", nullptr}};
  }
  for (QueueEntry& e : queue_) {
    if (e.account_id != id) continue;
    // Polling is what keeps a place usable: `pick_match` passes over entries whose last poll is
    // more than `QUEUE_FRESH_S` old.
    e.last_poll = clock_();
    // Both numbers cover only entries of the same mode and kind. With queue entries A ranked, B
    // normal, C ranked in one mode, C reads waiting 2 and position 2.
    int64_t waiting = 0, position = 0;
    for (const QueueEntry& o : queue_)
      if (o.mode == e.mode && o.ranked == e.ranked) {
        ++waiting;
        if (o.account_id == id) position = waiting;
      }
    return Value{{"status", "waiting"},
                 {"mode", e.mode},
                 {"ranked", e.ranked},
                 {"waiting", waiting},
                 {"needed", static_cast<int64_t>(mode_info(e.mode).slot_teams.size())},
                 {"position", position},
                 {"squad", e.squad_id > 0 ? Value(e.squad_name) : Value(nullptr)}};
  }
  return Value{{"status", "idle"}};
}

void BackendService::leave_queue(int64_t account_id) {
  // A squad is queued whole or not at all.
  for (const QueueEntry& e : queue_)
    if (e.account_id == account_id && e.squad_id > 0) {
      drop_squad_from_queue(e.squad_id);
      // The call above can change `queue_`, so the loop must not go on with its iterator.
      break;
    }
  std::erase_if(queue_, [account_id](const QueueEntry& e) { return e.account_id == account_id; });
}

Value BackendService::route_queue_leave(Ctx& c) {
  const int64_t id = c.me->id;
  leave_queue(id);
  return Value{{"status", "idle"}};
}

// Makes an unranked match with the caller in slot 0 and bots in the other slots. The reply is put
// off until the server listens or has failed, so the client gets its seat in the answer to this
// one request.
Value BackendService::route_training(Ctx& c) {
  const std::string hero = text_field(c.body, "hero");
  const std::string mode = text_field(c.body, "mode");
  if (!is_mode(mode)) throw ApiError{400, "mode inconnu"};
  const auto owned = store_.items_of(c.me->id, "hero");
  if (std::find(owned.begin(), owned.end(), hero) == owned.end()) throw ApiError{400, "héros non possédé"};
  if (active_match_of(c.me->id)) throw ApiError{409, "une partie est déjà en cours"};
  const int64_t id = c.me->id;
  leave_queue(id);
  check_address_share(c.req.remote_address);
  const double now = clock_();
  const int64_t match_id =
      create_match(mode, false, true, {QueueEntry::joining(id, mode, false, hero, now, c.req.remote_address)});
  LiveMatch& live = live_.at(match_id);
  live.trainee = id;
  bool started = false;
  // An exception while launching is treated like a plain failure, so that the match made above is
  // closed and the client gets a 503.
  try {
    started = launch(live);
  } catch (const std::exception& e) {
    std::cerr << "[backend] match " << match_id << " could not start: " << e.what() << "\n";
  }
  if (!started) {
    close_unreported(match_id, "abandoned");
    secrets_.erase(match_id);
    live_.erase(match_id);
    throw ApiError{503, "serveur de partie indisponible"};
  }
  // `on_listening` answers this responder with the seat, or `on_exited` with an error once no
  // further attempt is made. The value returned here is only a placeholder for the deferred reply.
  live.waiting.push_back(c.respond);
  c.deferred = true;
  return Value();
}

// Writes the match and its seats to the database and adds its entry to `live_`, but starts no
// server; that is left to `launch`. Player i sits in `slots[i]`, or in slot i when `slots` is
// empty, and slots without a player get bots. With slots {2, 0}, the first player sits in slot 2
// and the second in slot 0.
int64_t BackendService::create_match(const std::string& mode, bool ranked, bool training,
                                     const std::vector<QueueEntry>& players, const std::vector<int64_t>& slots) {
  const ModeInfo& info = mode_info(mode);
  MatchRow m;
  m.mode = mode;
  m.map = info.map;
  m.ranked = ranked;
  m.training = training;
  m.status = "starting";
  m.created_at = static_cast<int64_t>(clock_());
  const std::string secret = random_hex(32);
  // The database holds only the hash. The secret itself stays in `secrets_`, from where `launch`
  // hands it to the server, and `take_result` compares hashes.
  m.secret_hash = sha256_hex(secret);
  // The match and its seats are written in one transaction, so that a failure halfway does not
  // leave a match with part of its seats.
  store_.transaction([&] {
    m.id = store_.create_match(m);
    int64_t bots = 0;
    // The player of each slot, if any.
    std::vector<const QueueEntry*> seated(info.slot_teams.size(), nullptr);
    for (size_t i = 0; i < players.size(); ++i) {
      const size_t slot = slots.empty() ? i : static_cast<size_t>(slots.at(i));
      if (slot < seated.size()) seated[slot] = &players[i];
    }
    for (size_t slot = 0; slot < info.slot_teams.size(); ++slot) {
      MatchSeatRow s;
      s.match_id = m.id;
      s.slot = static_cast<int64_t>(slot);
      s.team = info.slot_teams[slot];
      s.join_token = random_hex(16);
      if (const QueueEntry* p = seated[slot]) {
        const auto a = store_.account_by_id(p->account_id);
        s.account_id = p->account_id;
        s.pseudo = a ? a->pseudo : "";
        s.hero = p->hero;
        if (ranked) {
          const auto r = store_.rating_of(s.account_id, mode);
          // Both ratings start equal, so a ranked match that ends without a result shows a change
          // of 0.
          s.rating_before = s.rating_after = r ? r->rating : cfg_.initial_rating;
        }
      } else {
        s.bot = "attacker";
        s.pseudo = "Bot " + std::to_string(++bots);
        s.hero = roster_.front();
      }
      store_.add_seat(s);
    }
    return true;
  });
  LiveMatch live;
  live.id = m.id;
  for (size_t i = 0; i < players.size(); ++i) {
    const QueueEntry& p = players[i];
    live.players.push_back(p.account_id);
    live.addresses.push_back(p.address);
    // Remembers which team each squad plays on, for `apply_result` to count a win or a loss for
    // it. Members of one squad sit on the same team, so writing the entry once per member does no
    // harm.
    if (p.squad_id > 0) {
      const size_t slot = slots.empty() ? i : static_cast<size_t>(slots.at(i));
      if (slot < info.slot_teams.size()) live.squads[p.squad_id] = info.slot_teams[slot];
    }
  }
  live_.emplace(m.id, std::move(live));
  secrets_[m.id] = secret;
  std::cout << "[backend] match " << m.id << " made: " << mode << (training ? " training" : ranked ? " ranked" : "")
            << ", " << players.size() << " player(s)\n";
  return m.id;
}

// Counts players, not matches: two players from one address in the same open match count as 2, and
// each queue entry adds 1.
int64_t BackendService::held_by_address(const std::string& address) const {
  int64_t n = 0;
  for (const auto& [id, live] : live_)
    if (live.open) n += std::count(live.addresses.begin(), live.addresses.end(), address);
  for (const QueueEntry& e : queue_) n += e.address == address;
  return n;
}

void BackendService::check_address_share(const std::string& address) {
  // The place being asked for is not counted yet. With a limit of 2, an address holding 1 passes
  // and reaches 2; the next request is refused.
  if (held_by_address(address) < cfg_.matches_per_address) return;
  if (log_allowed("matches per address"))
    std::cerr << "[backend] " << address << " already holds " << cfg_.matches_per_address
              << " matches or queue places: refused\n";
  throw ApiError{429, "trop de parties en cours depuis cette adresse", 30};
}

// Looks for a port in a ring, starting where the last search ended, and gives 0 when none is free.
// Entries in `live_` keep their port out of reach until they are erased, even after the result is
// in, because the server may still be using it.
int64_t BackendService::free_port() {
  std::set<int64_t> used;
  for (const auto& [id, live] : live_) used.insert(live.port);
  int64_t found = 0;
  for (int64_t i = 0; i < cfg_.match_port_count; ++i) {
    // With first port 9000, 10 ports and the cursor at 8, the order is 9008, 9009, 9000, 9001 and
    // so on.
    const int64_t port = cfg_.match_port_first + (port_cursor_ + i) % cfg_.match_port_count;
    if (used.count(port) || port > 65535) continue;
    if (port_is_free(port)) {
      // Moving past the port just given makes it the last to be tried again.
      port_cursor_ = (port_cursor_ + i + 1) % cfg_.match_port_count;
      found = port;
      break;
    }
  }
  // Said in the log when the pool runs low (a tenth left) or out, at most
  // once a minute.
  const int64_t in_use = static_cast<int64_t>(used.size()) + (found ? 1 : 0);
  const double now = clock_();
  // With a pool of 20, the warning starts at 18 in use: 18 * 10 reaches 20 * 9.
  if ((found == 0 || in_use * 10 >= cfg_.match_port_count * 9) && now - last_ports_warning_ >= 60.0) {
    last_ports_warning_ = now;
    std::cerr << "[backend] match ports running short: " << in_use << " of " << cfg_.match_port_count
              << " in use" << (found ? "" : ", none free") << "\n";
  }
  return found;
}

// Gives the match a port, writes its seats file and starts its server. On false the match's status
// is left as it was, and the caller has to try again or close it. Success means only that the
// process was started; that it accepts players is known when `on_listening` is called.
bool BackendService::launch(LiveMatch& live) {
  auto m = store_.match_by_id(live.id);
  if (!m) return false;
  const int64_t port = free_port();
  if (port == 0) return false;
  Value rows = Value::array();
  for (const MatchSeatRow& s : store_.seats_of(live.id)) {
    Value row{{"token", s.join_token}, {"slot", s.slot}, {"hero", s.hero}, {"name", s.pseudo}};
    if (!s.bot.empty()) {
      row["bot"] = s.bot;
      row["warmup"] = cfg_.bot_warmup_s;
    }
    if (s.account_id > 0)
      if (const auto a = store_.account_by_id(s.account_id)) add_looks(row, *a);
    rows.push_back(row);
  }
  std::error_code ec;
  fs::create_directories(cfg_.run_dir, ec);
  // The seats file holds the join tokens, so the directory is kept to its owner.
  fs::permissions(cfg_.run_dir, fs::perms::owner_all, fs::perm_options::replace, ec);
  const std::string seats = cfg_.run_dir + "/match-" + std::to_string(live.id) + ".json";
  if (!write_private_file(seats, rows.dump())) {
    std::cerr << "[backend] cannot write the seats file " << seats << "\n";
    return false;
  }
  // The secret is left out of these arguments because other local users can often read a command
  // line; it goes through the environment. `--match-id` must stay, as `match_process_alive`
  // recognises the server by it.
  const std::vector<std::string> args{
      "--port", std::to_string(port), "--map", m->map, "--seats-file", seats, "--match-id", std::to_string(m->id),
      "--report-url", cfg_.result_base + "/matches/" + std::to_string(m->id) + "/result",
      // A training's one player has his seat at once: when he does not
      // come, its port is freed soon.
      "--wait-timeout", std::to_string(m->training ? cfg_.training_wait_timeout_s : cfg_.match_wait_timeout_s),
      "--abandon-timeout", std::to_string(cfg_.match_abandon_timeout_s),
      "--time-scale", std::to_string(cfg_.match_time_scale),
      "--linger", std::to_string(cfg_.match_linger_s),
      "--report-retry-for", std::to_string(cfg_.match_report_retry_s)};
  const std::string error = launcher_.start(m->id, args, secrets_.at(m->id));
  // Counted even when the start failed, since `on_exited` limits the number of attempts by it.
  ++live.attempts;
  live.started_at = clock_();
  if (!error.empty()) {
    std::cerr << "[backend] cannot start a match server: " << error << "\n";
    fs::remove(seats, ec);
    return false;
  }
  m->port = port;
  // Port and process id are stored with the match so that a later run of the backend can find the
  // server again in `close_stale_matches`.
  m->pid = launcher_.pid_of(m->id);
  live.port = port;
  store_.transaction([&] {
    store_.update_match(*m);
    return true;
  });
  return true;
}

// Clearing the list keeps a request from being answered twice. With nobody waiting, as in a match
// made from the queue, this does nothing.
void BackendService::fail_waiting(LiveMatch& live, int status, const std::string& error) {
  for (Responder& r : live.waiting) r(json_response(status, error_value(error)));
  live.waiting.clear();
}

void BackendService::on_listening(int64_t match_id) {
  auto it = live_.find(match_id);
  if (it == live_.end()) return;
  LiveMatch& live = it->second;
  live.listening = true;
  auto m = store_.match_by_id(match_id);
  if (!m) return;
  if (m->status == "starting") {
    // From here on `route_queue_poll` gives the players of this match their seats.
    m->status = "running";
    store_.transaction([&] {
      store_.update_match(*m);
      return true;
    });
  }
  for (const MatchSeatRow& s : store_.seats_of(match_id))
    if (s.account_id == live.trainee && live.trainee > 0) {
      for (Responder& r : live.waiting) r(json_response(200, Value{{"match", seat_of(*m, s)}}));
      live.waiting.clear();
    }
  // Reached with responders left only if the trainee had no seat; otherwise the list was emptied
  // above and this does nothing.
  fail_waiting(live, 500, "place introuvable dans la partie");
}

// Ends a match that has no result: seats get "none", and no rewards or ratings are touched. A
// match that is no longer open is left alone, so calling it twice is harmless. The entry stays in
// `live_`, marked as not open, and the caller erases it.
void BackendService::close_unreported(int64_t match_id, const std::string& reason) {
  auto m = store_.match_by_id(match_id);
  if (!m || (m->status != "starting" && m->status != "running")) return;
  m->status = "abandoned";
  m->reason = reason;
  m->ended_at = static_cast<int64_t>(clock_());
  store_.transaction([&] {
    store_.update_match(*m);
    for (MatchSeatRow s : store_.seats_of(match_id)) {
      s.result = "none";
      store_.update_seat(s);
    }
    return true;
  });
  if (auto it = live_.find(match_id); it != live_.end()) it->second.open = false;
}

void BackendService::on_exited(int64_t match_id, int code) {
  auto it = live_.find(match_id);
  if (it == live_.end()) return;
  LiveMatch& live = it->second;
  std::error_code ec;
  // The seats file served only the process that ended; another attempt writes it anew.
  fs::remove(cfg_.run_dir + "/match-" + std::to_string(match_id) + ".json", ec);
  const auto m = store_.match_by_id(match_id);
  // A server that ended before listening (its port was taken meanwhile)
  // gets another port, a few times.
  if (!live.listening && m && m->status == "starting" && live.attempts < 3) {
    std::cerr << "[backend] match server of match " << match_id << " ended before listening (code " << code
              << "), trying again\n";
    if (launch(live)) return;
  }
  if (!live.listening) fail_waiting(live, 503, "le serveur de partie n'a pas démarré");
  if (m && (m->status == "starting" || m->status == "running")) {
    std::cout << "[backend] match " << match_id << " ended without a result (code " << code
              << "): closed as abandoned\n";
    close_unreported(match_id, "abandoned");
  }
  // Done last, because another attempt needs both the secret and the live entry. Erasing the entry
  // also releases the port.
  secrets_.erase(match_id);
  live_.erase(it);
}

// Fills a whole match from the queue, with `picked[i]` to sit in `slots[i]`, and leaves the queue
// itself unchanged. On false both lists may hold a partial choice, which the caller must throw
// away.
bool BackendService::pick_match(const ModeInfo& info, const std::string& mode, bool ranked, double now,
                                std::vector<QueueEntry>& picked, std::vector<int64_t>& slots) {
  // The free slots of each team of the map.
  std::map<int64_t, std::vector<int64_t>> free;
  for (size_t slot = 0; slot < info.slot_teams.size(); ++slot)
    free[info.slot_teams[slot]].push_back(static_cast<int64_t>(slot));
  // Parties in arrival order: a player alone, or a whole squad.
  std::vector<std::vector<const QueueEntry*>> parties;
  std::map<int64_t, size_t> party_of_squad;
  for (const QueueEntry& e : queue_) {
    if (e.mode != mode || e.ranked != ranked) continue;
    // A squad takes the place in line of its first queued member; the others join that party
    // wherever they stand in the queue.
    if (e.squad_id > 0 && party_of_squad.count(e.squad_id)) {
      parties[party_of_squad[e.squad_id]].push_back(&e);
      continue;
    }
    if (e.squad_id > 0) party_of_squad[e.squad_id] = parties.size();
    parties.push_back({&e});
  }
  size_t left = info.slot_teams.size();
  for (const auto& party : parties) {
    // Only players whose client still polls are seated: one that went away
    // without leaving the queue would leave the others waiting. A squad
    // waits for all its members.
    if (!std::all_of(party.begin(), party.end(), [&](const QueueEntry* e) { return now - e->last_poll <= QUEUE_FRESH_S; }))
      continue;
    // A party sits on one team: the first with room for all of it.
    for (auto& [team, room] : free) {
      // A party that fits no team is passed over and later ones may still be seated. With slots of
      // teams 0, 0, 1, 1 and a single player, a pair, then another single: the first takes slot 0,
      // the pair no longer fits team 0 and takes 2 and 3, and the last gets slot 1.
      if (room.size() < party.size()) continue;
      for (const QueueEntry* e : party) {
        picked.push_back(*e);
        slots.push_back(room.front());
        room.erase(room.begin());
      }
      left -= party.size();
      break;
    }
    if (left == 0) return true;
  }
  return false;
}

// Makes as many matches as the queues allow, handling each mode and each kind, ranked or normal,
// on its own.
void BackendService::match_queues() {
  const double now = clock_();
  for (const std::string& mode : MODES)
    for (bool ranked : {true, false}) {
      const std::string key = mode + (ranked ? "/ranked" : "/normal");
      // A key seen for the first time gets 0 here, so a queue that has had no failure is not held
      // back.
      if (now < retry_at_[key]) continue;
      const ModeInfo& info = mode_info(mode);
      for (;;) {
        std::vector<QueueEntry> picked;
        std::vector<int64_t> slots;
        if (!pick_match(info, mode, ranked, now, picked, slots)) break;
        // The players leave the queue before the match is made, so the next round cannot pick them
        // again; a failed start puts them back.
        for (const QueueEntry& p : picked)
          std::erase_if(queue_, [&](const QueueEntry& e) { return e.account_id == p.account_id; });
        int64_t id = 0;
        bool started = false;
        try {
          id = create_match(mode, ranked, false, picked, slots);
          started = launch(live_.at(id));
        } catch (const std::exception& e) {
          std::cerr << "[backend] a " << key << " match could not start: " << e.what() << "\n";
        }
        if (!started) {
          // The players keep their places and the queue tries again later.
          if (id > 0) {
            close_unreported(id, "abandoned");
            secrets_.erase(id);
            live_.erase(id);
          }
          // They return to the front, ahead of players who came later, with the time of their last
          // poll unchanged.
          queue_.insert(queue_.begin(), picked.begin(), picked.end());
          retry_at_[key] = now + QUEUE_RETRY_S;
          // Without leaving the loop, the same players would be picked again at once; the pause
          // set above holds only for later calls.
          break;
        }
      }
    }
}

// Writes a checked report into the match, its seats, the accounts, the ratings and the squads. It
// has to run inside the caller's transaction, so that rewards are not paid without the match being
// marked finished.
void BackendService::apply_result(MatchRow& m, const Value& report) {
  const int64_t winner = read_whole(report, "winner_team", -1);
  m.status = "finished";
  m.reason = read_text(report, "reason");
  m.winner_team = winner;
  m.duration_s = read_num(report, "duration_s", 0.0);
  m.ended_at = static_cast<int64_t>(clock_());
  std::vector<MatchSeatRow> seats = store_.seats_of(m.id);
  // Team strengths for the rating: the mean rating of each team's players.
  std::map<int64_t, std::pair<double, int>> team_sum;
  for (const MatchSeatRow& s : seats)
    if (s.account_id > 0) {
      // Bots are left out of the strengths. Two players rated 1200 and 1400 on one team give a sum
      // of 2600 over 2, a mean of 1300.
      team_sum[s.team].first += static_cast<double>(s.rating_before);
      team_sum[s.team].second += 1;
    }
  for (MatchSeatRow& s : seats) {
    s.result = winner < 0 ? "none" : (s.team == winner ? "win" : "loss");
    // Bots, and everyone in a match without a winner, get their result noted but no reward and no
    // change of rating.
    if (s.account_id <= 0 || s.result == "none") {
      store_.update_seat(s);
      continue;
    }
    const bool won = s.result == "win";
    const Reward reward = reward_for(m.training, m.ranked, won);
    auto a = store_.account_by_id(s.account_id);
    if (a) {
      a->xp += reward.xp;
      a->gold += reward.gold;
      a->trophy += reward.trophy;
      store_.update_account(*a);
      s.xp_gained = reward.xp;
      s.gold_gained = reward.gold;
      s.trophy_gained = reward.trophy;
    }
    if (m.ranked && !m.training) {
      double opp_sum = 0;
      int opp_n = 0;
      for (const auto& [team, sum] : team_sum)
        if (team != s.team) {
          opp_sum += sum.first;
          opp_n += sum.second;
        }
      // Without a player on another team there is no strength to compare with, and the rating
      // stays as it is.
      if (opp_n > 0) {
        Rating r = store_.rating_of(s.account_id, m.mode)
                       .value_or(Rating{s.account_id, m.mode, cfg_.initial_rating, 0, 0, 0, cfg_.placement_games});
        const double own = team_sum[s.team].first / team_sum[s.team].second;
        const double opp = opp_sum / opp_n;
        // The Elo expectation. For a team at 1200 against 1400 it is about 0.24, so with a factor
        // of 32 a win gives +24 and a loss -8.
        const double expected = 1.0 / (1.0 + std::pow(10.0, (opp - own) / 400.0));
        const int64_t k = r.placement_left > 0 ? cfg_.elo_k_placement : cfg_.elo_k;
        const int64_t delta = static_cast<int64_t>(std::llround(static_cast<double>(k) * ((won ? 1.0 : 0.0) - expected)));
        // The rating may have changed since the seat was written, so the seat takes the current
        // one and its difference shows what this match did. The team means above still use the
        // values from when the match was made.
        s.rating_before = r.rating;
        // A rating does not go below 0: 5 with a change of -8 becomes 0, and the history then
        // shows -5.
        r.rating = std::max<int64_t>(0, r.rating + delta);
        s.rating_after = r.rating;
        r.games_played += 1;
        (won ? r.wins : r.losses) += 1;
        r.placement_left = std::max<int64_t>(0, r.placement_left - 1);
        store_.put_rating(r);
      }
    }
    store_.update_seat(s);
  }
  // The record of each squad that played together in it.
  if (const auto live = live_.find(m.id); live != live_.end() && winner >= 0)
    for (const auto& [squad_id, team] : live->second.squads)
      if (auto squad = store_.squad_by_id(squad_id)) {
        (team == winner ? squad->wins : squad->losses) += 1;
        store_.update_squad(*squad);
      }
  store_.update_match(m);
}

// Wraps `take_result` to log refused reports, at a limited rate, and throws the error on unchanged
// for the reply.
Value BackendService::route_result(Ctx& c) {
  try {
    return take_result(c);
  } catch (const ApiError& e) {
    if (log_allowed("refused report"))
      std::cerr << "[backend] result report " << c.req.path << " from " << c.req.remote_address << " refused ("
                << e.status << "): " << e.text << "\n";
    throw;
  }
}

// Checks the match, the secret, the status and then the fields before anything is written, so a
// refused report changes nothing.
Value BackendService::take_result(Ctx& c) {
  int64_t id = 0;
  try {
    size_t used = 0;
    id = std::stoll(c.params.at(0), &used);
    // `stoll` stops at the first character that is not a digit, so "12ab" would pass as 12 without
    // this comparison. Text with no number or one out of range throws a `logic_error` and ends in
    // the same 404.
    if (used != c.params.at(0).size()) throw ApiError{404, "partie inconnue"};
  } catch (const std::logic_error&) {
    throw ApiError{404, "partie inconnue"};
  }
  auto m = store_.match_by_id(id);
  if (!m) throw ApiError{404, "partie inconnue"};
  const std::string secret = c.req.header("x-report-secret").value_or("");
  if (!same_secret(sha256_hex(secret), m->secret_hash)) throw ApiError{403, "secret de partie invalide"};
  // A match closed as abandoned because its server seemed gone without a
  // word (closing credits nobody) still takes the server's late report:
  // the real result then stands. A recorded result is never replaced.
  const bool late = m->status == "abandoned";
  // A server that sends its report again after it was recorded gets the 409, so rewards are not
  // paid twice.
  if (m->status != "starting" && m->status != "running" && !late) throw ApiError{409, "résultat déjà enregistré"};
  if (whole_field(c.body, "match_id") != id) throw ApiError{400, "champ invalide : match_id"};
  const int64_t winner = whole_field(c.body, "winner_team");
  const std::string reason = text_field(c.body, "reason");
  if (std::find(REASONS.begin(), REASONS.end(), reason) == REASONS.end()) throw ApiError{400, "champ invalide : reason"};
  if (!is_number(field(c.body, "duration_s"))) throw ApiError{400, "champ invalide : duration_s"};
  if (!field(c.body, "teams").is_array()) throw ApiError{400, "champ invalide : teams"};
  // -1 means that nobody won; another value must be the team of some seat in this match.
  bool known_team = winner == -1;
  for (const MatchSeatRow& s : store_.seats_of(id)) known_team = known_team || s.team == winner;
  if (!known_team) throw ApiError{400, "champ invalide : winner_team"};
  store_.transaction([&] {
    apply_result(*m, c.body);
    return true;
  });
  // Frees the players for a new match now. The entry itself stays until the server process has
  // ended, which keeps its port reserved.
  if (auto it = live_.find(id); it != live_.end()) it->second.open = false;
  std::cout << "[backend] match " << id << " result: " << reason << ", winner team " << winner
            << (late ? " (a late report: the match had been closed as abandoned)" : "") << "\n";
  return Value{{"recorded", true}};
}

}  // namespace vh::backend
