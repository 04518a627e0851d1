// The match servers' lives (started on a free port, watched, taken over
// from an earlier run, stopped past their longest time) and their result
// reports: ratings, rewards and the squads' records.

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
#include "backend/MatchServerService.h"
#include "backend/MatchService.h"
#include "backend/Router.h"
#include "backend/ServiceSupport.h"
#include "backend/ShopService.h"
#include "core/ApiRoutes.h"
#include "core/WholeFile.h"

namespace vh::backend {

namespace fs = std::filesystem;

namespace {

// Runs each match in a server process of its own and keeps a LiveMatch entry in live_ until that
// process is gone. A match is registered by track and started by launch; launcher events then lead
// to on_listening, which marks it running and answers the waiting trainee, or to on_exited, which
// retries or closes it. Results come separately over HTTP, where take_result checks them and
// apply_result writes them in one transaction. Processes left by an earlier run give no launcher
// events here, so close_stale_matches adopts them and watch_adopted looks them up in /proc. The
// status in the store decides what may still change: starting, running, then finished or
// abandoned.
const std::vector<std::string> REASONS{"victory", "abandoned", "never_started", "deserted"};

/// What a match pays a player: experience and gold by outcome, and
/// trophies for a ranked win.
struct Reward {
  int64_t xp, gold, trophy;
};
// Training comes first, so a training match never gives trophies, even if flagged ranked. A ranked
// win pays 300 xp, 40 gold and 10 trophies; a ranked loss pays 120 and 15 and takes no trophies
// away.
Reward reward_for(bool training, bool ranked, bool won) {
  if (training) return won ? Reward{100, 15, 0} : Reward{40, 5, 0};
  if (won) return Reward{300, 40, ranked ? 10 : 0};
  return Reward{120, 15, 0};
}

/// Whether `pid` is a live (not zombie) match server process of this match:
/// its command line names the match, so a reused process id does not count.
bool match_process_alive(int pid, int64_t match_id) {
  // Callers send SIGKILL to a pid reported alive here, and kill() with zero or a negative pid
  // would reach whole process groups.
  if (pid <= 0) return false;
  const std::string base = "/proc/" + std::to_string(pid);
  const std::string stat = read_whole_file(base + "/stat").value_or("");
  // The process name stands in parentheses and may itself hold spaces or a closing parenthesis, so
  // the last one is searched. In "123 (a) b) S 1" the state letter S is two characters after it.
  // An unreadable stat file gives an empty text and counts as not alive.
  const size_t close = stat.rfind(')');
  if (close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] == 'Z' || stat[close + 2] == 'X')
    return false;
  const std::string cmd = read_whole_file(base + "/cmdline").value_or("");
  // Arguments in cmdline end with a zero byte. Matching both zero bytes keeps match 12 from being
  // taken for match 123. This relies on launch passing the flag and the id as two separate
  // arguments.
  const std::string wanted = std::string("--match-id") + '\0' + std::to_string(match_id) + '\0';
  return cmd.find(wanted) != std::string::npos;
}

/// Whether a port of the loopback interface can be listened on now.
bool port_is_free(int64_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // Lets the probe bind while old connections of a former server are still in TIME_WAIT; a port
  // with an active listener still fails.
  const int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The bind is only a probe: the socket is closed again, so the port is not reserved. If
  // something takes it before the server listens, on_exited tries again.
  const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

// launch builds the report address from the same route name, so the two must change together.
void MatchServerService::bind(Router& router) {
  router.bind("match_result", this, &MatchServerService::route_result);
}
void MatchServerService::close_stale_matches() {
  const double now = clock_();
  for (const char* status : {"starting", "running"})
    for (const MatchRow& m : store_.matches_with_status(status)) {
      // The longest a server of this match may run: its wait for players,
      // then the longest match and the time it may spend sending its
      // report again, measured from its creation.
      const double deadline =
          static_cast<double>(m.created_at) + cfg_.match_wait_timeout_s + cfg_.match_max_s + cfg_.match_report_retry_s;
      const bool alive = match_process_alive(static_cast<int>(m.pid), m.id);
      // With created_at 1000, a wait of 60, a longest match of 1800 and 120 for report retries,
      // the server is adopted until 2980 and stopped from then on.
      if (alive && now < deadline) {
        LiveMatch live;
        live.id = m.id;
        live.listening = true;
        // Adopted entries are left out by watch_started and handled by watch_adopted. No entry in
        // secrets_ is needed: launch is what reads the plain secret, while take_result checks
        // reports against the hash in the store.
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
      // Signalled directly, because the process was started by an earlier run and this run's
      // launcher does not hold it.
      if (alive) ::kill(static_cast<pid_t>(m.pid), SIGKILL);
      std::cout << "[backend] match " << m.id << " was left open by an earlier run and its server is "
                << (alive ? "past its longest time (stopped)" : "gone") << ": closed as abandoned\n";
      close_unreported(m.id, "abandoned");
    }
}

void MatchServerService::watch_adopted() {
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
    // Ids are collected first and erased afterwards, since erasing from live_ inside the loop over
    // it would invalidate the iterator.
    ended.push_back(id);
  }
  for (int64_t id : ended) {
    // Read again from the store, because take_result may have recorded a result while the process
    // was still running. In that case only the live_ entry is dropped.
    const auto m = store_.match_by_id(id);
    if (m && (m->status == "starting" || m->status == "running")) {
      std::cout << "[backend] match " << id << " ended without a result: closed as abandoned\n";
      close_unreported(id, "abandoned");
    }
    live_.erase(id);
  }
}

// Searches the pool in a circle from port_cursor_ and returns 0 when no port can be used.
int64_t MatchServerService::free_port() {
  std::set<int64_t> used;
  // A server that was launched but does not listen yet would look free to the bind probe, so ports
  // in live_ are excluded first. On a retry this also excludes the match's own former port, which
  // is still in its entry.
  for (const auto& [id, live] : live_) used.insert(live.port);
  int64_t found = 0;
  for (int64_t i = 0; i < cfg_.match_port_count; ++i) {
    // With first port 7000, 100 ports and the cursor at 98, the order is 7098, 7099, 7000 and so
    // on.
    const int64_t port = cfg_.match_port_first + (port_cursor_ + i) % cfg_.match_port_count;
    if (used.count(port) || port > 65535) continue;
    if (port_is_free(port)) {
      // The cursor moves past the chosen port, so one just given back is not handed out again at
      // once. In the example above, choosing 7000 (i = 2) sets it to 1.
      port_cursor_ = (port_cursor_ + i + 1) % cfg_.match_port_count;
      found = port;
      break;
    }
  }
  // Said in the log when the pool runs low (a tenth left) or out, at most
  // once a minute.
  const int64_t in_use = static_cast<int64_t>(used.size()) + (found ? 1 : 0);
  const double now = clock_();
  // Multiplied out to avoid rounding by integer division: with 100 ports the warning starts at 90
  // in use.
  if ((found == 0 || in_use * 10 >= cfg_.match_port_count * 9) && now - last_ports_warning_ >= 60.0) {
    last_ports_warning_ = now;
    std::cerr << "[backend] match ports running short: " << in_use << " of " << cfg_.match_port_count
              << " in use" << (found ? "" : ", none free") << "\n";
  }
  return found;
}

// Needs track to have been called, because secrets_.at throws for an unknown match. A false return
// leaves the match's status as it was, so the caller must close it or try again.
bool MatchServerService::launch(LiveMatch& live) {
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
      if (const auto a = store_.account_by_id(s.account_id)) shop().add_looks(row, *a);
    rows.push_back(row);
  }
  // Errors of these two directory calls are not checked here; a directory that cannot be used
  // shows up when the seats file is written.
  std::error_code ec;
  fs::create_directories(cfg_.run_dir, ec);
  // The seats files hold the players' join tokens, so only the owner may enter the directory.
  fs::permissions(cfg_.run_dir, fs::perms::owner_all, fs::perm_options::replace, ec);
  const std::string seats = cfg_.run_dir + "/match-" + std::to_string(live.id) + ".json";
  if (!write_private_file(seats, rows.dump())) {
    std::cerr << "[backend] cannot write the seats file " << seats << "\n";
    return false;
  }
  // These become the process's command line, so the join tokens go through the seats file and the
  // report secret is handed to the launcher separately.
  const std::vector<std::string> args{
      "--port", std::to_string(port), "--map", m->map, "--seats-file", seats, "--match-id", std::to_string(m->id),
      "--report-url", cfg_.result_base + api::path_of("match_result", {std::to_string(m->id)}),
      // A training's one player has his seat at once: when he does not
      // come, its port is freed soon.
      "--wait-timeout", std::to_string(m->training ? cfg_.training_wait_timeout_s : cfg_.match_wait_timeout_s),
      "--abandon-timeout", std::to_string(cfg_.match_abandon_timeout_s),
      "--time-scale", std::to_string(cfg_.match_time_scale),
      "--linger", std::to_string(cfg_.match_linger_s),
      "--report-retry-for", std::to_string(cfg_.match_report_retry_s)};
  const std::string error = launcher_.start(m->id, args, secrets_.at(m->id));
  // Counted even when the start fails, so that on_exited's limit covers every attempt.
  ++live.attempts;
  // Each attempt gets its own full start timeout in watch_started.
  live.started_at = clock_();
  if (!error.empty()) {
    std::cerr << "[backend] cannot start a match server: " << error << "\n";
    fs::remove(seats, ec);
    return false;
  }
  m->port = port;
  // Stored so that a later run can find the process again through match_process_alive.
  m->pid = launcher_.pid_of(m->id);
  live.port = port;
  store_.transaction([&] {
    store_.update_match(*m);
    return true;
  });
  return true;
}

// The list is cleared after answering, so no request is answered twice when several paths call
// this for the same match.
void MatchServerService::fail_waiting(LiveMatch& live, int status, const std::string& error) {
  for (Responder& r : live.waiting) r(json_response(status, error_value(error)));
  live.waiting.clear();
}

void MatchServerService::on_listening(int64_t match_id) {
  auto it = live_.find(match_id);
  if (it == live_.end()) return;
  LiveMatch& live = it->second;
  live.listening = true;
  auto m = store_.match_by_id(match_id);
  if (!m) return;
  // A match already closed or finished keeps its status; only a starting one moves on.
  if (m->status == "starting") {
    m->status = "running";
    store_.transaction([&] {
      store_.update_match(*m);
      return true;
    });
  }
  for (const MatchSeatRow& s : store_.seats_of(match_id))
    if (s.account_id == live.trainee && live.trainee > 0) {
      // The check for a trainee above zero matters because seats without an account would
      // otherwise match a trainee of 0.
      for (Responder& r : live.waiting) r(json_response(200, Value{{"match", matches().seat_of(*m, s)}}));
      live.waiting.clear();
    }
  // Does nothing when the seat was found above, since the list is then empty. The error goes out
  // only if the trainee has no seat in the match.
  fail_waiting(live, 500, "place introuvable dans la partie");
}

// Does nothing for a match that is already finished or abandoned, so a recorded result cannot be
// overwritten from here. Seats get the result "none", with no rewards or rating change.
void MatchServerService::close_unreported(int64_t match_id, const std::string& reason) {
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
  // The entry is only marked, not erased: on_exited still holds an iterator to it and erases it
  // afterwards.
  if (auto it = live_.find(match_id); it != live_.end()) it->second.open = false;
}

void MatchServerService::on_exited(int64_t match_id, int code) {
  auto it = live_.find(match_id);
  if (it == live_.end()) return;
  LiveMatch& live = it->second;
  std::error_code ec;
  // Removed before any retry, because launch writes a new seats file under the same name.
  fs::remove(cfg_.run_dir + "/match-" + std::to_string(match_id) + ".json", ec);
  const auto m = store_.match_by_id(match_id);
  // A server that ended before listening (its port was taken meanwhile)
  // gets another port, a few times.
  if (!live.listening && m && m->status == "starting" && live.attempts < 3) {
    std::cerr << "[backend] match server of match " << match_id << " ended before listening (code " << code
              << "), trying again\n";
    // On success the entry and its secret must stay, as the new process needs both.
    if (launch(live)) return;
  }
  if (!live.listening) fail_waiting(live, 503, "le serveur de partie n'a pas démarré");
  if (m && (m->status == "starting" || m->status == "running")) {
    std::cout << "[backend] match " << match_id << " ended without a result (code " << code
              << "): closed as abandoned\n";
    close_unreported(match_id, "abandoned");
  }
  secrets_.erase(match_id);
  live_.erase(it);
}

// Must run inside the caller's transaction, because it changes accounts, ratings, seats, squads
// and the match together. It reads missing fields as defaults and relies on take_result for the
// checks.
void MatchServerService::apply_result(MatchRow& m, const Value& report) {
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
      team_sum[s.team].first += static_cast<double>(s.rating_before);
      team_sum[s.team].second += 1;
    }
  for (MatchSeatRow& s : seats) {
    // A winner of -1 means nobody won: each seat gets "none" and is saved without rewards or
    // rating.
    s.result = winner < 0 ? "none" : (s.team == winner ? "win" : "loss");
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
      // Without a rated opponent, for example against bots alone, the rating stays as it is.
      if (opp_n > 0) {
        Rating r = store_.rating_of(s.account_id, m.mode)
                       .value_or(Rating{s.account_id, m.mode, cfg_.initial_rating, 0, 0, 0, cfg_.placement_games});
        // The divisor is at least 1, because this player was counted in his own team's sum.
        const double own = team_sum[s.team].first / team_sum[s.team].second;
        const double opp = opp_sum / opp_n;
        // The Elo expectation: with an own mean of 1200 against 1600 it is 1 / (1 + 10), about
        // 0.09. With k = 32 a win then gives +29 and a loss -3.
        const double expected = 1.0 / (1.0 + std::pow(10.0, (opp - own) / 400.0));
        // Chosen before placement_left is lowered, so the last placement game still counts with
        // the placement factor.
        const int64_t k = r.placement_left > 0 ? cfg_.elo_k_placement : cfg_.elo_k;
        const int64_t delta = static_cast<int64_t>(std::llround(static_cast<double>(k) * ((won ? 1.0 : 0.0) - expected)));
        // Replaced by the current rating, which may have moved since the seat was made. The team
        // sums were taken before this loop, so the other seats' calculations do not shift.
        s.rating_before = r.rating;
        // The rating stops at 0, so the recorded change can be smaller than delta.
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

Value MatchServerService::route_result(Ctx& c) {
  try {
    return take_result(c);
  } catch (const ApiError& e) {
    if (log_allowed("refused report"))
      std::cerr << "[backend] result report " << c.req.path << " from " << c.req.remote_address << " refused ("
                << e.status << "): " << e.text << "\n";
    // Thrown on so that the refusal still reaches the router; this wrapper only adds the log line.
    throw;
  }
}

Value MatchServerService::take_result(Ctx& c) {
  int64_t id = 0;
  try {
    size_t used = 0;
    id = std::stoll(c.params.at(0), &used);
    // stoll stops at the first character that is no digit, so "12abc" would pass as 12 without
    // this length check. Text without a number, or one too large, throws a logic_error and ends in
    // the same 404.
    if (used != c.params.at(0).size()) throw ApiError{404, "partie inconnue"};
  } catch (const std::logic_error&) {
    throw ApiError{404, "partie inconnue"};
  }
  auto m = store_.match_by_id(id);
  if (!m) throw ApiError{404, "partie inconnue"};
  const std::string secret = c.req.header("x-report-secret").value_or("");
  // Checked before the match's state and the body, so a sender without the secret learns neither.
  // The store keeps only the hash.
  if (!same_secret(sha256_hex(secret), m->secret_hash)) throw ApiError{403, "secret de partie invalide"};
  // A match closed as abandoned because its server seemed gone without a
  // word (closing credits nobody) still takes the server's late report:
  // the real result then stands. A recorded result is never replaced.
  const bool late = m->status == "abandoned";
  if (m->status != "starting" && m->status != "running" && !late) throw ApiError{409, "résultat déjà enregistré"};
  // The body must name the same match as the path, so a report cannot be recorded under another
  // match.
  if (whole_field(c.body, "match_id") != id) throw ApiError{400, "champ invalide : match_id"};
  const int64_t winner = whole_field(c.body, "winner_team");
  const std::string reason = text_field(c.body, "reason");
  if (std::find(REASONS.begin(), REASONS.end(), reason) == REASONS.end()) throw ApiError{400, "champ invalide : reason"};
  if (!is_number(field(c.body, "duration_s"))) throw ApiError{400, "champ invalide : duration_s"};
  if (!field(c.body, "teams").is_array()) throw ApiError{400, "champ invalide : teams"};
  // -1 stands for no winner; any other value must be the team of a seat in this match.
  bool known_team = winner == -1;
  for (const MatchSeatRow& s : store_.seats_of(id)) known_team = known_team || s.team == winner;
  if (!known_team) throw ApiError{400, "champ invalide : winner_team"};
  store_.transaction([&] {
    apply_result(*m, c.body);
    return true;
  });
  // The entry stays in live_ while the server process still runs, which keeps its port out of
  // free_port until the exit is seen.
  if (auto it = live_.find(id); it != live_.end()) it->second.open = false;
  std::cout << "[backend] match " << id << " result: " << reason << ", winner team " << winner
            << (late ? " (a late report: the match had been closed as abandoned)" : "") << "\n";
  return Value{{"recorded", true}};
}


void MatchServerService::track(LiveMatch live, std::string secret) {
  // Copied out first, because live is moved from on the next line.
  const int64_t id = live.id;
  live_.emplace(id, std::move(live));
  secrets_[id] = std::move(secret);
}

// Frees the entry at once; an exit event arriving later finds no entry and on_exited ignores it.
void MatchServerService::discard(int64_t match_id) {
  close_unreported(match_id, "abandoned");
  secrets_.erase(match_id);
  live_.erase(match_id);
}

void MatchServerService::poll_launcher() {
  for (const LaunchEvent& e : launcher_.poll()) {
    if (e.kind == LaunchEvent::Kind::LISTENING) on_listening(e.match_id);
    else on_exited(e.match_id, e.exit_code);
  }
}

// Stops servers but erases nothing: the entries are cleaned up by on_exited when poll_launcher
// reports the exit.
void MatchServerService::watch_started(double now) {
  for (auto& [id, live] : live_)
    if (live.adopted) {
      continue;  // watched by watch_adopted
    } else if (!live.listening && now - live.started_at > cfg_.start_timeout_s && live.attempts > 0) {
      std::cerr << "[backend] match server of match " << id << " did not come up within "
                << static_cast<int64_t>(cfg_.start_timeout_s) << " s\n";
      fail_waiting(live, 503, "le serveur de partie n'a pas démarré");
      live.attempts = 99;  // no new try once it exits
      launcher_.terminate(id);
    } else if (live.listening && now - live.started_at > cfg_.match_max_s && !live.killed) {
      // A server that never ends its match would hold its players and port.
      std::cerr << "[backend] match " << id << " ran past " << static_cast<int64_t>(cfg_.match_max_s)
                << " s: its server is stopped\n";
      // Keeps later passes from logging and terminating again while the process is still ending.
      live.killed = true;
      launcher_.terminate(id);
    }
}

void MatchServerService::shutdown() {
  // Waiting requests are answered before the servers are stopped, while their entries still exist.
  for (auto& [id, live] : live_) fail_waiting(live, 503, "service arrêté");
  // Matches adopted from an earlier run are not our children: they keep
  // running and the next run takes them over again.
  for (int64_t id : launcher_.stop_all(3.0)) close_unreported(id, "abandoned");
  live_.clear();
  secrets_.clear();
}

}  // namespace vh::backend
