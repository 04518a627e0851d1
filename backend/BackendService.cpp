#include "backend/BackendService.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>

#include "core/Credentials.h"
#include "backend/Crypto.h"
#include "backend/Identity.h"
#include "core/Bits.h"
#include "sim/SimMap.h"
#include "core/TextFormat.h"

namespace vh::backend {

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> MODES{"1v1", "2v2", "3v3"};
const std::vector<std::string> REASONS{"victory", "abandoned", "never_started", "deserted"};
constexpr int64_t BIO_MAX_BYTES = 600;
constexpr int64_t LADDER_ROWS = 100;
constexpr int64_t HISTORY_ROWS = 30;
constexpr double QUEUE_FRESH_S = 5.0;   // a queued player polled this recently can be seated
constexpr double QUEUE_RETRY_S = 5.0;   // after a match failed to start

/// What a match pays a player: experience and gold by outcome.
struct Reward {
  int64_t xp, gold;
};
Reward reward_for(bool training, bool won) {
  if (training) return won ? Reward{100, 15} : Reward{40, 5};
  return won ? Reward{300, 40} : Reward{120, 15};
}

/// A refusal: the status and the text the client shows; a refusal that
/// asks the client to wait says how long (Retry-After, and "retry_after" in
/// the body).
struct ApiError {
  int status;
  std::string text;
  int64_t retry_after = 0;
};

const char* const PSEUDO_RULES = "pseudo invalide (3 à 24 lettres, chiffres, - ou _)";
const char* const BUSY = "service surchargé, réessaie";

bool is_mode(const std::string& m) { return std::find(MODES.begin(), MODES.end(), m) != MODES.end(); }

std::string percent_decode(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      out.push_back(s[i]);
      continue;
    }
    auto hex = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      return -1;
    };
    if (i + 2 >= s.size()) throw ApiError{400, "adresse mal encodée"};
    const int hi = hex(s[i + 1]), lo = hex(s[i + 2]);
    if (hi < 0 || lo < 0) throw ApiError{400, "adresse mal encodée"};
    out.push_back(static_cast<char>(hi * 16 + lo));
    i += 2;
  }
  return out;
}

/// The segments of a path between its slashes ("a/b/" gives "a", "b", "").
std::vector<std::string> split_path(const std::string& path) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t slash = path.find('/', start);
    out.push_back(path.substr(start, slash - start));
    if (slash == std::string::npos) return out;
    start = slash + 1;
  }
}

std::string query_param(const std::string& query, const std::string& name) {
  size_t start = 0;
  while (start <= query.size()) {
    size_t end = query.find('&', start);
    if (end == std::string::npos) end = query.size();
    const std::string pair = query.substr(start, end - start);
    const size_t eq = pair.find('=');
    if (pair.substr(0, eq) == name) return eq == std::string::npos ? "" : percent_decode(pair.substr(eq + 1));
    start = end + 1;
  }
  return "";
}

const Value& field(const Value& body, const std::string& key) {
  if (!body.is_object() || !body.contains(key)) throw ApiError{400, "champ manquant : " + key};
  return body.at(key);
}
std::string text_field(const Value& body, const std::string& key) {
  const Value& v = field(body, key);
  if (!v.is_string()) throw ApiError{400, "champ invalide : " + key};
  return v.get<std::string>();
}
bool bool_field(const Value& body, const std::string& key) {
  const Value& v = field(body, key);
  if (!v.is_boolean()) throw ApiError{400, "champ invalide : " + key};
  return v.get<bool>();
}
int64_t whole_field(const Value& body, const std::string& key) {
  const Value& v = field(body, key);
  if (!is_whole_number(v)) throw ApiError{400, "champ invalide : " + key};
  return whole_of(v, 0);
}

Value error_value(const std::string& text) {
  Value v = Value::object();
  v["error"] = text;
  return v;
}

HttpResponse json_response(int status, const Value& v) {
  return HttpResponse{status, v.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace)};
}

HttpResponse error_response(const ApiError& e) {
  Value v = error_value(e.text);
  if (e.retry_after > 0) v["retry_after"] = e.retry_after;
  HttpResponse r = json_response(e.status, v);
  if (e.retry_after > 0) r.headers.emplace_back("Retry-After", std::to_string(e.retry_after));
  return r;
}

/// A wait in whole seconds, at least 1.
int64_t wait_seconds(double s) { return std::max<int64_t>(1, static_cast<int64_t>(std::ceil(s))); }

/// Whether `pid` is a live (not zombie) match server process of this match:
/// its command line names the match, so a reused process id does not count.
bool match_process_alive(int pid, int64_t match_id) {
  if (pid <= 0) return false;
  const std::string base = "/proc/" + std::to_string(pid);
  std::ifstream stat_in(base + "/stat");
  std::string stat((std::istreambuf_iterator<char>(stat_in)), std::istreambuf_iterator<char>());
  const size_t close = stat.rfind(')');
  if (close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] == 'Z' || stat[close + 2] == 'X')
    return false;
  std::ifstream cmd_in(base + "/cmdline");
  std::string cmd((std::istreambuf_iterator<char>(cmd_in)), std::istreambuf_iterator<char>());
  const std::string wanted = std::string("--match-id") + '\0' + std::to_string(match_id) + '\0';
  return cmd.find(wanted) != std::string::npos;
}

/// A proof-of-work nonce as the client writes it: decimal digits, no sign,
/// no leading zero.
bool is_nonce_text(const std::string& n) {
  if (n.empty() || n.size() > 20) return false;
  if (n.size() > 1 && n[0] == '0') return false;
  return std::all_of(n.begin(), n.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool write_private_file(const std::string& path, const std::string& text) {
  std::error_code ec;
  fs::remove(path, ec);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) {
      ::close(fd);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return ::close(fd) == 0;
}

bool port_is_free(int64_t port) {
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

struct BackendService::Ctx {
  const HttpRequest& req;
  Responder respond;
  Value body = Value::object();
  std::vector<std::string> params;
  std::optional<Account> me;
  bool deferred = false;  // the route answers later
};

BackendService::BackendService(Store& store, MatchLauncher& launcher, BackendConfig config, Clock clock,
                               std::function<void()> wake)
    : store_(store),
      launcher_(launcher),
      cfg_(std::move(config)),
      clock_(std::move(clock)),
      login_by_account_(cfg_.login_fails_per_account, cfg_.login_window_s),
      login_by_address_(cfg_.login_fails_per_address, cfg_.login_window_s),
      mail_by_account_(cfg_.mails_per_account, cfg_.mail_window_s),
      mail_by_address_(cfg_.mails_per_address, cfg_.mail_window_s) {
  pool_ = std::make_unique<HashPool>(static_cast<int>(std::clamp<int64_t>(cfg_.hash_threads, 1, 64)),
                                     static_cast<size_t>(std::max<int64_t>(1, cfg_.hash_queue_max)), std::move(wake));
  // A log-in for an address nobody has is checked against this hash, made
  // with the same limits as every stored one: both answers take as long.
  dummy_hash_ = hash_password(random_hex(16));
}

BackendService::~BackendService() = default;

// --- data --------------------------------------------------------------------------------

std::string BackendService::load_data() {
  const std::map<std::string, std::string> maps{{"1v1", "map_1v1"}, {"2v2", "map_2v2"}, {"3v3", "map_3v3"}};
  for (const auto& [mode, map_id] : maps) {
    const SimMap map = SimMap::load_from_file(cfg_.data_dir + "/maps/" + map_id + ".json");
    ModeInfo info{map_id, {}};
    for (int s = 0; s < map.start_slot_count(); ++s) info.slot_teams.push_back(map.team_of_slot(s));
    if (info.slot_teams.size() < 2) return "map " + map_id + " has fewer than two start slots";
    modes_[mode] = info;
  }
  std::ifstream heroes_in(cfg_.data_dir + "/heroes.json");
  std::string text((std::istreambuf_iterator<char>(heroes_in)), std::istreambuf_iterator<char>());
  const Value heroes = parse_json(text);
  const std::string def_hero = read_text(heroes, "default_hero");
  for (const auto& [id, def] : object_at(heroes, "heroes").items()) {
    roster_.push_back(id);
    // A hero's price is its "price_gold"; the default hero is free whatever it says.
    const Value& price = member(def, "price_gold");
    if (id != def_hero && !(price.is_number_integer() && price.get<int64_t>() >= 0))
      return "hero " + id + " in " + cfg_.data_dir + "/heroes.json has no price_gold (a whole number, 0 or more)";
    hero_prices_[id] = id == def_hero ? 0 : price.get<int64_t>();
  }
  if (roster_.empty()) return "no heroes in " + cfg_.data_dir + "/heroes.json";
  // The default hero comes first: it is free and every account owns it.
  auto it = std::find(roster_.begin(), roster_.end(), def_hero);
  if (it != roster_.end()) std::rotate(roster_.begin(), it, it + 1);
  std::ifstream prog_in(cfg_.data_dir + "/progression.json");
  std::string prog((std::istreambuf_iterator<char>(prog_in)), std::istreambuf_iterator<char>());
  progression_ = parse_json(prog);
  if (!progression_.is_object()) progression_ = Value::object();
  return "";
}

void BackendService::close_stale_matches() {
  const double now = clock_();
  for (const char* status : {"starting", "running"})
    for (const MatchRow& m : store_.matches_with_status(status)) {
      // The longest a server of this match may run: its wait for players,
      // then the longest match, measured from its creation.
      const double deadline = static_cast<double>(m.created_at) + cfg_.match_wait_timeout_s + cfg_.match_max_s;
      const bool alive = match_process_alive(static_cast<int>(m.pid), m.id);
      if (alive && now < deadline) {
        LiveMatch live;
        live.id = m.id;
        live.listening = true;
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
    ended.push_back(id);
  }
  for (int64_t id : ended) {
    const auto m = store_.match_by_id(id);
    if (m && (m->status == "starting" || m->status == "running")) {
      std::cout << "[backend] match " << id << " ended without a result: closed as abandoned\n";
      close_unreported(id, "abandoned");
    }
    live_.erase(id);
  }
}

void BackendService::fill_pseudo_skeletons() {
  int64_t filled = 0;
  for (;;) {
    const std::vector<int64_t> ids = store_.accounts_without_skeleton(500);
    if (ids.empty()) break;
    store_.transaction([&] {
      for (int64_t id : ids)
        if (auto a = store_.account_by_id(id)) {
          a->pseudo_skeleton = pseudo_skeleton(a->pseudo);
          // A pseudo that gives no skeleton (not valid UTF-8) keeps one of
          // its own, so that it is not taken up again.
          if (a->pseudo_skeleton.empty()) a->pseudo_skeleton = "#" + std::to_string(id);
          store_.update_account(*a);
          ++filled;
        }
      return true;
    });
  }
  if (filled > 0) std::cout << "[backend] pseudo skeletons filled in for " << filled << " accounts\n";
}

// --- dispatch ------------------------------------------------------------------------------

void BackendService::handle(const HttpRequest& req, Responder respond) {
  Ctx c{req, respond, Value::object(), {}, std::nullopt, false};
  try {
    dispatch(c, false);
  } catch (const ApiError& e) {
    if (!c.deferred) respond(error_response(e));
  } catch (const std::exception& e) {
    std::cerr << "[backend] " << req.method << " " << req.path << " failed: " << e.what() << "\n";
    if (!c.deferred) respond(json_response(500, error_value("erreur interne du serveur")));
  }
}

void BackendService::handle_report(const HttpRequest& req, Responder respond) {
  Ctx c{req, respond, Value::object(), {}, std::nullopt, false};
  try {
    dispatch(c, true);
  } catch (const ApiError& e) {
    respond(error_response(e));
  } catch (const std::exception& e) {
    std::cerr << "[backend] " << req.method << " " << req.path << " failed: " << e.what() << "\n";
    respond(json_response(500, error_value("erreur interne du serveur")));
  }
}

bool BackendService::log_allowed(const std::string& kind) {
  return log_gate_.allow(kind, clock_(), std::cerr, "[backend] ");
}

void BackendService::off_loop(Ctx& c, HashPool::Work work, std::function<Value(const std::string&)> then) {
  Responder respond = c.respond;
  const std::string what = c.req.method + " " + c.req.path;
  const bool queued = pool_->submit(std::move(work), [respond, then = std::move(then), what](std::string result) {
    try {
      respond(json_response(200, then(result)));
    } catch (const ApiError& e) {
      respond(error_response(e));
    } catch (const std::exception& e) {
      std::cerr << "[backend] " << what << " failed: " << e.what() << "\n";
      respond(json_response(500, error_value("erreur interne du serveur")));
    }
  });
  if (!queued) {
    if (log_allowed("hash pool full"))
      std::cerr << "[backend] password hashing is saturated (" << pool_->busy() << " jobs): request refused\n";
    throw ApiError{503, BUSY, 2};
  }
  c.deferred = true;
}

void BackendService::check_throttle(const Throttle& t, const std::string& key, const std::string& kind,
                                    const std::string& what) {
  const double wait = t.wait(key, clock_());
  if (wait <= 0) return;
  const int64_t s = wait_seconds(wait);
  // The rate limit is per kind, never per address: many addresses cannot
  // make many budgets.
  if (log_allowed(kind)) std::cerr << "[backend] " << what << " throttled for " << s << " s\n";
  throw ApiError{429, format_text("trop de tentatives, réessaie dans %d s", {s}), s};
}

void BackendService::dispatch(Ctx& c, bool reports_only) {
  using Fn = Value (BackendService::*)(Ctx&);
  struct Route {
    const char* method;
    const char* pattern;
    bool auth;
    Fn fn;
  };
  static const Route routes[] = {
      {"GET", "pow/challenge", false, &BackendService::route_pow_challenge},
      {"POST", "guest", false, &BackendService::route_guest},
      {"POST", "register", false, &BackendService::route_register},
      {"POST", "claim", true, &BackendService::route_claim},
      {"POST", "login", false, &BackendService::route_login},
      {"GET", "me", true, &BackendService::route_me},
      {"POST", "forgot-password", false, &BackendService::route_forgot_password},
      {"POST", "resend-verification", true, &BackendService::route_resend_verification},
      {"GET", "verify-email", false, &BackendService::route_verify_email},
      {"POST", "reset-password", false, &BackendService::route_reset_password},
      {"GET", "ladder", false, &BackendService::route_ladder},
      {"POST", "season/ack", true, &BackendService::route_season_ack},
      {"GET", "players/*", true, &BackendService::route_player},
      {"GET", "matches", true, &BackendService::route_matches},
      {"GET", "notifications", true, &BackendService::route_notifications},
      {"POST", "profile", true, &BackendService::route_profile},
      {"POST", "queue", true, &BackendService::route_queue_join},
      {"GET", "queue", true, &BackendService::route_queue_poll},
      {"DELETE", "queue", true, &BackendService::route_queue_leave},
      {"POST", "training", true, nullptr},
      {"GET", "heroes", true, &BackendService::route_heroes},
      {"POST", "heroes/buy", true, &BackendService::route_buy_hero},
      {"POST", "heroes/select", true, &BackendService::route_select_hero},
      {"POST", "matches/*/result", false, &BackendService::route_result},
  };

  const std::string prefix = "/api/";
  if (c.req.path.compare(0, prefix.size(), prefix) != 0) throw ApiError{404, "introuvable"};
  const std::vector<std::string> parts = split_path(c.req.path.substr(prefix.size()));
  // The routes' patterns, split once.
  static const std::vector<std::vector<std::string>> patterns = [] {
    std::vector<std::vector<std::string>> out;
    for (const Route& r : routes) out.push_back(split_path(r.pattern));
    return out;
  }();

  const Route* found = nullptr;
  bool path_known = false;
  std::vector<std::string> params;
  for (size_t k = 0; k < std::size(routes); ++k) {
    const Route& r = routes[k];
    if (reports_only && r.fn != &BackendService::route_result) continue;
    const std::vector<std::string>& pattern = patterns[k];
    if (pattern.size() != parts.size()) continue;
    std::vector<std::string> got;
    bool match = true;
    for (size_t i = 0; i < parts.size() && match; ++i) {
      if (pattern[i] == "*") {
        if (parts[i].empty()) match = false;
        got.push_back(parts[i]);
      } else if (pattern[i] != parts[i]) {
        match = false;
      }
    }
    if (!match) continue;
    path_known = true;
    if (c.req.method == r.method) {
      found = &r;
      params = std::move(got);
      break;
    }
  }
  if (!found) {
    if (path_known) throw ApiError{405, "méthode non permise"};
    throw ApiError{404, "introuvable"};
  }
  for (std::string& p : params) p = percent_decode(p);
  c.params = std::move(params);

  if (c.req.method == "POST" && !c.req.body.empty()) {
    c.body = parse_json(c.req.body);
    if (!c.body.is_object()) throw ApiError{400, "corps JSON invalide"};
  }
  if (found->auth) c.me = authorised(c);

  if (!found->fn) {
    route_training(c);
    return;
  }
  const Value reply = (this->*(found->fn))(c);
  if (!c.deferred) c.respond(json_response(200, reply));
}

Account BackendService::authorised(Ctx& c) {
  const std::string header = c.req.header("authorization").value_or("");
  const std::string scheme = "Bearer ";
  if (header.compare(0, scheme.size(), scheme) == 0) {
    const std::string token = header.substr(scheme.size());
    if (!token.empty() && token.size() <= 128)
      if (auto id = store_.use_session(sha256_hex(token), static_cast<int64_t>(clock_() - cfg_.session_idle_s),
                                       static_cast<int64_t>(clock_())))
        if (auto a = store_.account_by_id(*id)) return *a;
  }
  throw ApiError{401, "session invalide ou expirée"};
}

// --- accounts ------------------------------------------------------------------------------

Value BackendService::ratings_of(int64_t account_id) {
  Value out = Value::object();
  for (const std::string& mode : MODES) {
    const Rating r = store_.rating_of(account_id, mode)
                         .value_or(Rating{account_id, mode, cfg_.initial_rating, 0, 0, 0, cfg_.placement_games});
    out[mode] = Value{{"rating", r.rating},
                      {"games_played", r.games_played},
                      {"wins", r.wins},
                      {"losses", r.losses},
                      {"placement_left", r.placement_left}};
  }
  return out;
}

Value BackendService::progression_of(const Account& a) {
  const Value& curve = object_at(progression_, "xp");
  const int64_t base = read_whole(curve, "level_base", 1000);
  const int64_t step = read_whole(curve, "level_step", 2000);
  const int64_t max_level = read_whole(curve, "max_level", 50);
  auto asks = [&](int64_t level) { return level >= max_level ? int64_t{0} : base + step * (std::max<int64_t>(1, level) - 1); };
  int64_t left = std::max<int64_t>(0, a.xp), level = 1;
  while (level < max_level && left >= asks(level)) {
    left -= asks(level);
    ++level;
  }
  Value out{{"level", level},
            {"xp", std::max<int64_t>(0, a.xp)},
            {"xp_in_level", asks(level) == 0 ? 0 : left},
            {"xp_for_level", asks(level)}};
  // The grade comes from the best rating among the modes where the player
  // is placed; before any placement there is none.
  std::optional<Rating> best;
  for (const std::string& mode : MODES)
    if (auto r = store_.rating_of(a.id, mode))
      if (r->placement_left <= 0 && r->games_played > 0 && (!best || r->rating > best->rating)) best = r;
  if (best) {
    int64_t grade = 0;
    const Value& thresholds = member(progression_, "grade_thresholds");
    if (thresholds.is_array())
      for (size_t i = 0; i < thresholds.size(); ++i)
        if (best->rating >= whole_of(thresholds[i], 0)) grade = static_cast<int64_t>(i);
    out["grade"] = grade;
    out["grade_mode"] = best->mode;
  } else {
    out["grade"] = nullptr;
    out["grade_mode"] = "";
  }
  return out;
}

Value BackendService::user_record(const Account& a) {
  Value heroes = Value::array();
  for (const std::string& h : store_.items_of(a.id, "hero")) heroes.push_back(h);
  const auto played = store_.heroes_played(a.id);
  Value recap = a.season_recap.empty() ? Value(nullptr) : parse_json(a.season_recap);
  if (recap.is_discarded()) recap = nullptr;
  return Value{{"id", a.id},
               {"pseudo", a.pseudo},
               {"email", a.email},
               {"verified", a.verified},
               {"express", a.express},
               {"hero", a.hero},
               {"heroes", heroes},
               {"balances", Value{{"gold", a.gold}, {"gems", a.gems}, {"trophy", a.trophy}}},
               {"gold", a.gold},
               {"xp", a.xp},
               {"ratings", ratings_of(a.id)},
               {"progression", progression_of(a)},
               {"season_recap", recap},
               {"bio", a.bio},
               {"best_season", nullptr},
               {"favourite_hero", played.empty() ? a.hero : played.front().first},
               {"friend_code", a.friend_code}};
}

Value BackendService::session_reply(const Account& a) {
  const std::string token = random_hex(32);
  store_.add_session(sha256_hex(token), a.id, static_cast<int64_t>(clock_()));
  return Value{{"token", token}, {"user", user_record(a)}};
}

void BackendService::check_pow(const Value& body) {
  const Value& pow = field(body, "pow");
  if (!pow.is_object()) throw ApiError{400, "champ invalide : pow"};
  const std::string token = text_field(pow, "token");
  const std::string nonce = text_field(pow, "nonce");
  const auto ch = store_.take_challenge(token);
  if (!ch) throw ApiError{400, "défi anti-bot inconnu ou déjà utilisé"};
  if (ch->expires_at < clock_()) throw ApiError{400, "défi anti-bot expiré"};
  if (!is_nonce_text(nonce)) throw ApiError{400, "preuve de travail invalide"};
  if (ch->bits > 0 && leading_zero_bits(sha256_raw(ch->challenge + ":" + nonce)) < ch->bits)
    throw ApiError{400, "preuve de travail invalide"};
}

std::string BackendService::fresh_guest_pseudo() {
  for (int attempt = 0; attempt < 50; ++attempt) {
    const std::string digits = random_hex(4);
    uint64_t n = std::stoull(digits, nullptr, 16) % (attempt < 20 ? 100000 : 100000000);
    const std::string pseudo = "Joueur" + std::to_string(n);
    if (!store_.account_by_pseudo(pseudo) && !store_.account_by_skeleton(pseudo_skeleton(pseudo), 0)) return pseudo;
  }
  return "Joueur" + random_hex(6);
}

void BackendService::check_pseudo_free(const std::string& pseudo, int64_t own_id) {
  const auto same = store_.account_by_pseudo(pseudo);
  if (same && same->id != own_id) throw ApiError{409, "pseudo déjà pris"};
  // Case, width and look-alike letters of other scripts all meet in the
  // skeleton.
  if (const auto other = store_.account_by_skeleton(pseudo_skeleton(pseudo), own_id)) {
    if (fold_identity(other->pseudo) == fold_identity(pseudo)) throw ApiError{409, "pseudo déjà pris"};
    throw ApiError{409, "pseudo trop proche d'un pseudo existant"};
  }
}

bool BackendService::outbox_writable() {
  std::error_code ec;
  fs::create_directories(cfg_.outbox_dir, ec);
  return fs::is_directory(cfg_.outbox_dir, ec) && ::access(cfg_.outbox_dir.c_str(), W_OK | X_OK) == 0;
}

void BackendService::send_mail(const Account& a, const std::string& kind) {
  if (a.email.empty()) return;
  const std::string token = random_hex(24);
  const int64_t now = static_cast<int64_t>(clock_());
  mail_by_account_.hit(std::to_string(a.id), clock_());
  store_.add_mail_token(sha256_hex(token), a.id, kind, now + (kind == "verify" ? 7 * 86400 : 3600));
  std::string subject, body;
  if (kind == "verify") {
    subject = "Confirme ton adresse e-mail";
    body = "Bonjour " + a.pseudo + ",\n\nConfirme ton adresse en ouvrant ce lien :\n" + cfg_.report_base +
           "/verify-email?token=" + token + "\n";
  } else {
    subject = "Réinitialisation de ton mot de passe";
    body = "Bonjour " + a.pseudo + ",\n\nPour choisir un nouveau mot de passe, envoie ce code avec le nouveau mot de "
           "passe à " + cfg_.report_base + "/reset-password :\n" + token + "\n\nCe code vaut une heure.\n";
  }
  std::error_code ec;
  fs::create_directories(cfg_.outbox_dir, ec);
  const std::string name = std::to_string(now) + "-" + std::to_string(++mail_serial_) + "-" + kind + ".eml";
  const std::string path = cfg_.outbox_dir + "/" + name;
  // The link is a secret: the log names the mail, never its content.
  if (!write_private_file(path, "To: " + a.email + "\nSubject: " + subject + "\n\n" + body)) {
    std::cerr << "[backend] cannot write mail to " << path << "\n";
    throw ApiError{503, "envoi du mail impossible, réessaie plus tard"};
  }
  std::cout << "[backend] mail \"" << subject << "\" for account " << a.id << " written to " << path << "\n";
}

Account BackendService::fresh_account() {
  Account a;
  a.gold = cfg_.starting_gold;
  a.hero = roster_.front();
  a.friend_code = random_hex(4);
  a.created_at = static_cast<int64_t>(clock_());
  return a;
}

void BackendService::insert_account(Account& a) {
  a.pseudo_skeleton = pseudo_skeleton(a.pseudo);
  a.id = store_.create_account(a);
  store_.add_item(a.id, "hero", roster_.front());  // the default hero is everyone's
}

Value BackendService::route_pow_challenge(Ctx&) {
  PowChallengeRow ch{random_hex(16), random_hex(16), cfg_.pow_bits,
                     static_cast<int64_t>(clock_() + cfg_.pow_ttl_s)};
  store_.add_challenge(ch);
  return Value{{"challenge", ch.challenge},
               {"token", ch.token},
               {"bits", ch.bits},
               {"expires_in", static_cast<int64_t>(cfg_.pow_ttl_s)}};
}

Value BackendService::route_guest(Ctx& c) {
  Value reply;
  store_.transaction([&] {
    check_pow(c.body);
    Account a = fresh_account();
    a.pseudo = fresh_guest_pseudo();
    a.express = true;
    insert_account(a);
    reply = session_reply(a);
    return true;
  });
  std::cout << "[backend] guest account " << read_text(object_at(reply, "user"), "pseudo") << " created\n";
  return reply;
}

namespace {
/// An address as stored, refused when it breaks the shared rules or holds
/// control characters or an empty domain label.
std::string checked_email(const std::string& typed) {
  // Checked as typed too: case folding drops invisible characters that
  // have no business in an address.
  const std::string email = identity_email(typed);
  if (!email_is_clean(trim_spaces(typed)) || !valid_email(email) || !email_is_clean(email))
    throw ApiError{400, "e-mail invalide"};
  return email;
}
}  // namespace

Value BackendService::route_register(Ctx& c) {
  const std::string typed_email = text_field(c.body, "email");
  const std::string pseudo = nfkc(trim_spaces(text_field(c.body, "pseudo")));
  const std::string password = text_field(c.body, "password");
  field(c.body, "pow");
  const std::string email = checked_email(typed_email);
  if (!valid_pseudo(pseudo)) throw ApiError{400, PSEUDO_RULES};
  if (!valid_password(password)) throw ApiError{400, "mot de passe trop court (8 caractères minimum)"};
  // The proof of work is checked, and used up, before anything says whether
  // the address or the pseudo is taken, and before the password is hashed.
  store_.transaction([&] {
    check_pow(c.body);
    return true;
  });
  if (store_.account_by_email(email)) throw ApiError{409, "e-mail déjà utilisé"};
  check_pseudo_free(pseudo, 0);
  off_loop(c, [password] { return hash_password(password); }, [this, email, pseudo](const std::string& hash) {
    if (hash.empty()) throw ApiError{503, BUSY, 2};
    Value reply;
    Account a;
    store_.transaction([&] {
      if (store_.account_by_email(email)) throw ApiError{409, "e-mail déjà utilisé"};
      check_pseudo_free(pseudo, 0);
      a = fresh_account();
      a.pseudo = pseudo;
      a.email = email;
      a.password_hash = hash;
      a.express = false;
      a.verified = cfg_.auto_verify;
      insert_account(a);
      if (!a.verified) send_mail(a, "verify");
      reply = session_reply(a);
      return true;
    });
    std::cout << "[backend] account " << a.id << " registered\n";
    return reply;
  });
  return Value();
}

Value BackendService::route_claim(Ctx& c) {
  const Account me = *c.me;
  if (!me.express) throw ApiError{409, "compte déjà sécurisé"};
  const std::string typed_email = text_field(c.body, "email");
  const std::string password = text_field(c.body, "password");
  std::string pseudo;
  if (c.body.contains("pseudo")) pseudo = nfkc(trim_spaces(text_field(c.body, "pseudo")));
  const std::string email = checked_email(typed_email);
  if (!valid_password(password)) throw ApiError{400, "mot de passe trop court (8 caractères minimum)"};
  if (!pseudo.empty() && !valid_pseudo(pseudo)) throw ApiError{400, PSEUDO_RULES};
  if (store_.account_by_email(email)) throw ApiError{409, "e-mail déjà utilisé"};
  off_loop(c, [password] { return hash_password(password); }, [this, me, email, pseudo](const std::string& hash) {
    if (hash.empty()) throw ApiError{503, BUSY, 2};
    Value reply;
    Account a = store_.account_by_id(me.id).value_or(me);
    store_.transaction([&] {
      if (!a.express) throw ApiError{409, "compte déjà sécurisé"};
      if (store_.account_by_email(email)) throw ApiError{409, "e-mail déjà utilisé"};
      if (!pseudo.empty()) {
        check_pseudo_free(pseudo, a.id);
        a.pseudo = pseudo;
        a.pseudo_skeleton = pseudo_skeleton(pseudo);
      }
      a.email = email;
      a.password_hash = hash;
      a.express = false;
      a.verified = cfg_.auto_verify;
      store_.update_account(a);
      // The guest's token ends here; the reply carries the new session.
      store_.delete_sessions_of(a.id);
      if (!a.verified) send_mail(a, "verify");
      reply = session_reply(a);
      return true;
    });
    std::cout << "[backend] guest account " << a.id << " secured\n";
    return reply;
  });
  return Value();
}

Value BackendService::route_login(Ctx& c) {
  const std::string email = identity_email(text_field(c.body, "email"));
  const std::string password = text_field(c.body, "password");
  const std::string address = c.req.remote_address;
  // A throttled attempt is refused before any hashing, whether or not the
  // address has an account.
  check_throttle(login_by_address_, address, "login address", "log-in from " + address);
  check_throttle(login_by_account_, email, "login account", "log-in to one account");
  const auto a = store_.account_by_email(email);
  const std::string hash = a && !a->password_hash.empty() ? a->password_hash : dummy_hash_;
  const int64_t id = a ? a->id : 0;
  off_loop(c, [password, hash] { return std::string(password_matches(password, hash) ? "1" : ""); },
           [this, email, address, id](const std::string& matched) {
             const double now = clock_();
             std::optional<Account> a;
             if (matched == "1" && id > 0) a = store_.account_by_id(id);
             if (!a) {
               login_by_account_.hit(email, now);
               login_by_address_.hit(address, now);
               throw ApiError{401, "e-mail ou mot de passe incorrect"};
             }
             login_by_account_.clear(email);
             Value reply;
             store_.transaction([&] {
               reply = session_reply(*a);
               return true;
             });
             return reply;
           });
  return Value();
}

Value BackendService::route_me(Ctx& c) { return Value{{"user", user_record(*c.me)}}; }

Value BackendService::route_forgot_password(Ctx& c) {
  const std::string email = identity_email(text_field(c.body, "email"));
  const std::string address = c.req.remote_address;
  // The same answers whether or not an account has that address: the
  // address throttle and an unwritable outbox refuse before the lookup, and
  // an account that had its mails for the hour gets none more, silently.
  check_throttle(mail_by_address_, address, "mail address", "mail from " + address);
  mail_by_address_.hit(address, clock_());
  if (!outbox_writable()) {
    std::cerr << "[backend] the outbox " << cfg_.outbox_dir << " cannot be written\n";
    throw ApiError{503, "envoi du mail impossible, réessaie plus tard"};
  }
  if (valid_email(email))
    if (auto a = store_.account_by_email(email)) {
      if (mail_by_account_.wait(std::to_string(a->id), clock_()) > 0) {
        if (log_allowed("mail account"))
          std::cerr << "[backend] reset mail for account " << a->id << " throttled\n";
      } else {
        store_.transaction([&] {
          send_mail(*a, "reset");
          return true;
        });
      }
    }
  return Value::object();
}

Value BackendService::route_resend_verification(Ctx& c) {
  if (!c.me->verified && !c.me->email.empty()) {
    check_throttle(mail_by_account_, std::to_string(c.me->id), "mail account",
                   "verification mail for account " + std::to_string(c.me->id));
    check_throttle(mail_by_address_, c.req.remote_address, "mail address", "mail from " + c.req.remote_address);
    mail_by_address_.hit(c.req.remote_address, clock_());
    store_.transaction([&] {
      send_mail(*c.me, "verify");
      return true;
    });
  }
  return Value::object();
}

Value BackendService::route_verify_email(Ctx& c) {
  const std::string token = query_param(c.req.query, "token");
  bool done = false;
  store_.transaction([&] {
    const auto id = store_.take_mail_token(sha256_hex(token), "verify", static_cast<int64_t>(clock_()));
    if (!id) return false;
    auto a = store_.account_by_id(*id);
    if (!a) return false;
    a->verified = true;
    store_.update_account(*a);
    done = true;
    return true;
  });
  if (!done) throw ApiError{400, "lien invalide ou expiré"};
  return Value{{"verified", true}};
}

Value BackendService::route_reset_password(Ctx& c) {
  const std::string token = text_field(c.body, "token");
  const std::string password = text_field(c.body, "password");
  if (!valid_password(password)) throw ApiError{400, "mot de passe trop court (8 caractères minimum)"};
  // The link is looked up before the password is hashed (the costly step).
  std::optional<int64_t> id;
  store_.transaction([&] {
    id = store_.take_mail_token(sha256_hex(token), "reset", static_cast<int64_t>(clock_()));
    return true;
  });
  if (!id) throw ApiError{400, "lien invalide ou expiré"};
  const int64_t account_id = *id;
  off_loop(c, [password] { return hash_password(password); }, [this, account_id](const std::string& hash) {
    if (hash.empty()) throw ApiError{503, BUSY, 2};
    bool done = false;
    store_.transaction([&] {
      auto a = store_.account_by_id(account_id);
      if (!a) return false;
      a->password_hash = hash;
      store_.update_account(*a);
      store_.delete_sessions_of(a->id);
      done = true;
      return true;
    });
    if (!done) throw ApiError{400, "lien invalide ou expiré"};
    return Value::object();
  });
  return Value();
}

// --- profile, ladder, season ------------------------------------------------------------------

Value BackendService::route_ladder(Ctx& c) {
  const std::string mode = query_param(c.req.query, "mode");
  if (!is_mode(mode)) throw ApiError{400, "mode inconnu"};
  Value rows = Value::array();
  int64_t rank = 0;
  for (const LadderRow& r : store_.ladder(mode, LADDER_ROWS))
    rows.push_back(Value{{"rank", ++rank}, {"pseudo", r.pseudo}, {"rating", r.rating}, {"games_played", r.games_played}});
  Value season = Value::object();
  const double now = clock_();
  if (cfg_.season_end > now) {
    season["name"] = cfg_.season_name;
    season["days_left"] = static_cast<int64_t>(std::ceil((cfg_.season_end - now) / 86400.0));
  }
  return Value{{"mode", mode}, {"ladder", rows}, {"season", season}, {"placement_games", cfg_.placement_games}};
}

Value BackendService::route_season_ack(Ctx& c) {
  Account a = *c.me;
  a.season_recap.clear();
  store_.transaction([&] {
    store_.update_account(a);
    return true;
  });
  return Value::object();
}

Value BackendService::route_player(Ctx& c) {
  const auto a = store_.account_by_pseudo(c.params.at(0));
  if (!a) throw ApiError{404, "joueur introuvable"};
  const auto played = store_.heroes_played(a->id);
  Value matches = Value::array();
  for (const MatchRow& m : store_.matches_of(a->id, 10)) matches.push_back(match_summary(m, a->id));
  return Value{{"player", Value{{"pseudo", a->pseudo},
                                {"bio", a->bio},
                                {"hero", a->hero},
                                {"xp", a->xp},
                                {"ratings", ratings_of(a->id)},
                                {"progression", progression_of(*a)},
                                {"best_season", nullptr},
                                {"favourite_hero", played.empty() ? a->hero : played.front().first},
                                {"matches", matches}}}};
}

Value BackendService::route_matches(Ctx& c) {
  Value out = Value::array();
  for (const MatchRow& m : store_.matches_of(c.me->id, HISTORY_ROWS)) out.push_back(match_summary(m, c.me->id));
  return Value{{"matches", out}};
}

Value BackendService::route_notifications(Ctx&) {
  return Value{{"messages", 0}, {"requests", 0}, {"invites", 0}, {"total", 0}};
}

Value BackendService::route_profile(Ctx& c) {
  Account a = *c.me;
  const bool has_bio = c.body.contains("bio"), has_pseudo = c.body.contains("pseudo");
  if (!has_bio && !has_pseudo) throw ApiError{400, "champ manquant : bio"};
  if (has_bio) {
    const std::string bio = text_field(c.body, "bio");
    if (static_cast<int64_t>(bio.size()) > BIO_MAX_BYTES) throw ApiError{400, "bio trop longue"};
    a.bio = bio;
  }
  store_.transaction([&] {
    if (has_pseudo) {
      const std::string pseudo = nfkc(trim_spaces(text_field(c.body, "pseudo")));
      if (!valid_pseudo(pseudo)) throw ApiError{400, PSEUDO_RULES};
      check_pseudo_free(pseudo, a.id);
      a.pseudo = pseudo;
      a.pseudo_skeleton = pseudo_skeleton(pseudo);
    }
    store_.update_account(a);
    return true;
  });
  return Value{{"user", user_record(a)}};
}

// --- heroes ----------------------------------------------------------------------------------

Value BackendService::route_heroes(Ctx& c) {
  const auto owned = store_.items_of(c.me->id, "hero");
  Value list = Value::array();
  for (const std::string& h : roster_)
    list.push_back(Value{{"id", h},
                         {"price", hero_price(h)},
                         {"owned", std::find(owned.begin(), owned.end(), h) != owned.end()}});
  return Value{{"heroes", list},
               {"selected", c.me->hero},
               {"balances", Value{{"gold", c.me->gold}, {"gems", c.me->gems}, {"trophy", c.me->trophy}}}};
}

int64_t BackendService::hero_price(const std::string& hero) const {
  if (hero == roster_.front()) return 0;
  const auto it = hero_prices_.find(hero);
  return it == hero_prices_.end() ? 0 : it->second;
}

Value BackendService::route_buy_hero(Ctx& c) {
  const std::string hero = text_field(c.body, "hero");
  if (std::find(roster_.begin(), roster_.end(), hero) == roster_.end()) throw ApiError{400, "héros inconnu"};
  Account a;
  bool already = false;
  store_.transaction([&] {
    a = store_.account_by_id(c.me->id).value_or(*c.me);
    const auto owned = store_.items_of(a.id, "hero");
    already = std::find(owned.begin(), owned.end(), hero) != owned.end();
    if (!already) {
      const int64_t price = hero_price(hero);
      if (a.gold < price) throw ApiError{402, "pas assez d'or"};
      a.gold -= price;
      store_.add_item(a.id, "hero", hero);
    }
    a.hero = hero;
    store_.update_account(a);
    return true;
  });
  return Value{{"hero", hero},
               {"already_owned", already},
               {"balances", Value{{"gold", a.gold}, {"gems", a.gems}, {"trophy", a.trophy}}},
               {"user", user_record(a)}};
}

Value BackendService::route_select_hero(Ctx& c) {
  const std::string hero = text_field(c.body, "hero");
  const auto owned = store_.items_of(c.me->id, "hero");
  if (std::find(owned.begin(), owned.end(), hero) == owned.end()) throw ApiError{403, "héros non possédé"};
  Account a = *c.me;
  a.hero = hero;
  store_.transaction([&] {
    store_.update_account(a);
    return true;
  });
  return Value{{"hero", hero}};
}

// --- queue and matches -------------------------------------------------------------------------

const BackendService::ModeInfo& BackendService::mode_info(const std::string& mode) { return modes_.at(mode); }

std::optional<int64_t> BackendService::active_match_of(int64_t account_id) {
  // Asked at every queue poll: answered from memory, not the database.
  for (const auto& [id, live] : live_)
    if (live.open && std::find(live.players.begin(), live.players.end(), account_id) != live.players.end()) return id;
  return std::nullopt;
}

Value BackendService::seat_of(const MatchRow& m, const MatchSeatRow& s) {
  return Value{{"match_id", m.id},
               {"mode", m.mode},
               {"ws_url", format_text("ws://%s:%d/", {cfg_.match_host, m.port})},
               {"join_token", s.join_token},
               {"training", m.training},
               {"slot", s.slot},
               {"team", s.team}};
}

Value BackendService::match_summary(const MatchRow& m, int64_t account_id) {
  Value players = Value::array();
  Value mine = Value::object();
  for (const MatchSeatRow& s : store_.seats_of(m.id)) {
    players.push_back(Value{{"pseudo", s.pseudo}, {"team", s.team}, {"hero", s.hero}, {"bot", !s.bot.empty()}});
    if (s.account_id == account_id)
      mine = Value{{"team", s.team},
                   {"hero", s.hero},
                   {"result", s.result},
                   {"rating_delta", s.rating_after - s.rating_before},
                   {"xp", s.xp_gained},
                   {"gold", s.gold_gained}};
  }
  Value out{{"id", m.id},         {"mode", m.mode},     {"ranked", m.ranked},          {"training", m.training},
            {"status", m.status}, {"reason", m.reason}, {"winner_team", m.winner_team}, {"duration_s", m.duration_s},
            {"created_at", m.created_at}, {"ended_at", m.ended_at}};
  for (const auto& [k, v] : mine.items()) out[k] = v;
  out["players"] = players;
  return out;
}

Value BackendService::route_queue_join(Ctx& c) {
  const std::string mode = text_field(c.body, "mode");
  const std::string hero = text_field(c.body, "hero");
  const bool ranked = c.body.contains("ranked") ? bool_field(c.body, "ranked") : true;
  if (!is_mode(mode)) throw ApiError{400, "mode inconnu"};
  const auto owned = store_.items_of(c.me->id, "hero");
  if (std::find(owned.begin(), owned.end(), hero) == owned.end()) throw ApiError{400, "héros non possédé"};
  // A guest has no address to confirm; a secured account must confirm its own.
  if (!c.me->express && !c.me->verified) throw ApiError{403, "e-mail non vérifié"};
  if (active_match_of(c.me->id)) throw ApiError{409, "une partie est déjà en cours"};
  const int64_t id = c.me->id;
  std::erase_if(queue_, [id](const QueueEntry& e) { return e.account_id == id; });
  check_address_share(c.req.remote_address);
  const double now = clock_();
  queue_.push_back(QueueEntry{id, mode, ranked, hero, now, now, c.req.remote_address});
  std::cout << "[backend] account " << id << " queued for " << mode << (ranked ? " (ranked)" : "") << "\n";
  match_queues();
  return route_queue_poll(c);
}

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
    e.last_poll = clock_();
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
                 {"squad", nullptr}};
  }
  return Value{{"status", "idle"}};
}

Value BackendService::route_queue_leave(Ctx& c) {
  const int64_t id = c.me->id;
  std::erase_if(queue_, [id](const QueueEntry& e) { return e.account_id == id; });
  return Value{{"status", "idle"}};
}

void BackendService::route_training(Ctx& c) {
  const std::string hero = text_field(c.body, "hero");
  const std::string mode = text_field(c.body, "mode");
  if (!is_mode(mode)) throw ApiError{400, "mode inconnu"};
  const auto owned = store_.items_of(c.me->id, "hero");
  if (std::find(owned.begin(), owned.end(), hero) == owned.end()) throw ApiError{400, "héros non possédé"};
  if (active_match_of(c.me->id)) throw ApiError{409, "une partie est déjà en cours"};
  const int64_t id = c.me->id;
  std::erase_if(queue_, [id](const QueueEntry& e) { return e.account_id == id; });
  check_address_share(c.req.remote_address);
  const double now = clock_();
  const int64_t match_id =
      create_match(mode, false, true, {QueueEntry{id, mode, false, hero, now, now, c.req.remote_address}});
  LiveMatch& live = live_.at(match_id);
  live.trainee = id;
  bool started = false;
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
  live.waiting.push_back(c.respond);
  c.deferred = true;
}

int64_t BackendService::create_match(const std::string& mode, bool ranked, bool training,
                                     const std::vector<QueueEntry>& players) {
  const ModeInfo& info = mode_info(mode);
  MatchRow m;
  m.mode = mode;
  m.map = info.map;
  m.ranked = ranked;
  m.training = training;
  m.status = "starting";
  m.created_at = static_cast<int64_t>(clock_());
  const std::string secret = random_hex(32);
  m.secret_hash = sha256_hex(secret);
  store_.transaction([&] {
    m.id = store_.create_match(m);
    int64_t bots = 0;
    for (size_t slot = 0; slot < info.slot_teams.size(); ++slot) {
      MatchSeatRow s;
      s.match_id = m.id;
      s.slot = static_cast<int64_t>(slot);
      s.team = info.slot_teams[slot];
      s.join_token = random_hex(16);
      if (slot < players.size()) {
        const auto a = store_.account_by_id(players[slot].account_id);
        s.account_id = players[slot].account_id;
        s.pseudo = a ? a->pseudo : "";
        s.hero = players[slot].hero;
        if (ranked) {
          const auto r = store_.rating_of(s.account_id, mode);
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
  for (const QueueEntry& p : players) {
    live.players.push_back(p.account_id);
    live.addresses.push_back(p.address);
  }
  live_.emplace(m.id, std::move(live));
  secrets_[m.id] = secret;
  std::cout << "[backend] match " << m.id << " made: " << mode << (training ? " training" : ranked ? " ranked" : "")
            << ", " << players.size() << " player(s)\n";
  return m.id;
}

int64_t BackendService::held_by_address(const std::string& address) const {
  int64_t n = 0;
  for (const auto& [id, live] : live_)
    if (live.open) n += std::count(live.addresses.begin(), live.addresses.end(), address);
  for (const QueueEntry& e : queue_) n += e.address == address;
  return n;
}

void BackendService::check_address_share(const std::string& address) {
  if (held_by_address(address) < cfg_.matches_per_address) return;
  if (log_allowed("matches per address"))
    std::cerr << "[backend] " << address << " already holds " << cfg_.matches_per_address
              << " matches or queue places: refused\n";
  throw ApiError{429, "trop de parties en cours depuis cette adresse", 30};
}

int64_t BackendService::free_port() {
  std::set<int64_t> used;
  for (const auto& [id, live] : live_) used.insert(live.port);
  int64_t found = 0;
  for (int64_t i = 0; i < cfg_.match_port_count; ++i) {
    const int64_t port = cfg_.match_port_first + (port_cursor_ + i) % cfg_.match_port_count;
    if (used.count(port) || port > 65535) continue;
    if (port_is_free(port)) {
      port_cursor_ = (port_cursor_ + i + 1) % cfg_.match_port_count;
      found = port;
      break;
    }
  }
  // Said in the log when the pool runs low (a tenth left) or out, at most
  // once a minute.
  const int64_t in_use = static_cast<int64_t>(used.size()) + (found ? 1 : 0);
  const double now = clock_();
  if ((found == 0 || in_use * 10 >= cfg_.match_port_count * 9) && now - last_ports_warning_ >= 60.0) {
    last_ports_warning_ = now;
    std::cerr << "[backend] match ports running short: " << in_use << " of " << cfg_.match_port_count
              << " in use" << (found ? "" : ", none free") << "\n";
  }
  return found;
}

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
    rows.push_back(row);
  }
  std::error_code ec;
  fs::create_directories(cfg_.run_dir, ec);
  fs::permissions(cfg_.run_dir, fs::perms::owner_all, fs::perm_options::replace, ec);
  const std::string seats = cfg_.run_dir + "/match-" + std::to_string(live.id) + ".json";
  if (!write_private_file(seats, rows.dump())) {
    std::cerr << "[backend] cannot write the seats file " << seats << "\n";
    return false;
  }
  const std::vector<std::string> args{
      "--port", std::to_string(port), "--map", m->map, "--seats-file", seats, "--match-id", std::to_string(m->id),
      "--report-url", cfg_.result_base + "/matches/" + std::to_string(m->id) + "/result",
      // A training's one player has his seat at once: when he does not
      // come, its port is freed soon.
      "--wait-timeout", std::to_string(m->training ? cfg_.training_wait_timeout_s : cfg_.match_wait_timeout_s),
      "--abandon-timeout", std::to_string(cfg_.match_abandon_timeout_s),
      "--time-scale", std::to_string(cfg_.match_time_scale),
      "--linger", std::to_string(cfg_.match_linger_s)};
  const std::string error = launcher_.start(m->id, args, secrets_.at(m->id));
  ++live.attempts;
  live.started_at = clock_();
  if (!error.empty()) {
    std::cerr << "[backend] cannot start a match server: " << error << "\n";
    fs::remove(seats, ec);
    return false;
  }
  m->port = port;
  m->pid = launcher_.pid_of(m->id);
  live.port = port;
  store_.transaction([&] {
    store_.update_match(*m);
    return true;
  });
  return true;
}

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
  fail_waiting(live, 500, "place introuvable dans la partie");
}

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
  secrets_.erase(match_id);
  live_.erase(it);
}

void BackendService::match_queues() {
  const double now = clock_();
  for (const std::string& mode : MODES)
    for (bool ranked : {true, false}) {
      const std::string key = mode + (ranked ? "/ranked" : "/normal");
      if (now < retry_at_[key]) continue;
      const size_t needed = mode_info(mode).slot_teams.size();
      for (;;) {
        // Only players whose client still polls are seated: one that went
        // away without leaving the queue would leave the others waiting.
        std::vector<QueueEntry> picked;
        for (const QueueEntry& e : queue_)
          if (e.mode == mode && e.ranked == ranked && picked.size() < needed && now - e.last_poll <= QUEUE_FRESH_S)
            picked.push_back(e);
        if (picked.size() < needed) break;
        for (const QueueEntry& p : picked)
          std::erase_if(queue_, [&](const QueueEntry& e) { return e.account_id == p.account_id; });
        int64_t id = 0;
        bool started = false;
        try {
          id = create_match(mode, ranked, false, picked);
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
          queue_.insert(queue_.begin(), picked.begin(), picked.end());
          retry_at_[key] = now + QUEUE_RETRY_S;
          break;
        }
      }
    }
}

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
      team_sum[s.team].first += static_cast<double>(s.rating_before);
      team_sum[s.team].second += 1;
    }
  for (MatchSeatRow& s : seats) {
    s.result = winner < 0 ? "none" : (s.team == winner ? "win" : "loss");
    if (s.account_id <= 0 || s.result == "none") {
      store_.update_seat(s);
      continue;
    }
    const bool won = s.result == "win";
    const Reward reward = reward_for(m.training, won);
    auto a = store_.account_by_id(s.account_id);
    if (a) {
      a->xp += reward.xp;
      a->gold += reward.gold;
      store_.update_account(*a);
      s.xp_gained = reward.xp;
      s.gold_gained = reward.gold;
    }
    if (m.ranked && !m.training) {
      double opp_sum = 0;
      int opp_n = 0;
      for (const auto& [team, sum] : team_sum)
        if (team != s.team) {
          opp_sum += sum.first;
          opp_n += sum.second;
        }
      if (opp_n > 0) {
        Rating r = store_.rating_of(s.account_id, m.mode)
                       .value_or(Rating{s.account_id, m.mode, cfg_.initial_rating, 0, 0, 0, cfg_.placement_games});
        const double own = team_sum[s.team].first / team_sum[s.team].second;
        const double opp = opp_sum / opp_n;
        const double expected = 1.0 / (1.0 + std::pow(10.0, (opp - own) / 400.0));
        const int64_t k = r.placement_left > 0 ? cfg_.elo_k_placement : cfg_.elo_k;
        const int64_t delta = static_cast<int64_t>(std::llround(static_cast<double>(k) * ((won ? 1.0 : 0.0) - expected)));
        s.rating_before = r.rating;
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
  store_.update_match(m);
}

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

Value BackendService::take_result(Ctx& c) {
  int64_t id = 0;
  try {
    size_t used = 0;
    id = std::stoll(c.params.at(0), &used);
    if (used != c.params.at(0).size()) throw ApiError{404, "partie inconnue"};
  } catch (const std::logic_error&) {
    throw ApiError{404, "partie inconnue"};
  }
  auto m = store_.match_by_id(id);
  if (!m) throw ApiError{404, "partie inconnue"};
  const std::string secret = c.req.header("x-report-secret").value_or("");
  if (!same_secret(sha256_hex(secret), m->secret_hash)) throw ApiError{403, "secret de partie invalide"};
  if (m->status != "starting" && m->status != "running") throw ApiError{409, "résultat déjà enregistré"};
  if (whole_field(c.body, "match_id") != id) throw ApiError{400, "champ invalide : match_id"};
  const int64_t winner = whole_field(c.body, "winner_team");
  const std::string reason = text_field(c.body, "reason");
  if (std::find(REASONS.begin(), REASONS.end(), reason) == REASONS.end()) throw ApiError{400, "champ invalide : reason"};
  if (!is_number(field(c.body, "duration_s"))) throw ApiError{400, "champ invalide : duration_s"};
  if (!field(c.body, "teams").is_array()) throw ApiError{400, "champ invalide : teams"};
  bool known_team = winner == -1;
  for (const MatchSeatRow& s : store_.seats_of(id)) known_team = known_team || s.team == winner;
  if (!known_team) throw ApiError{400, "champ invalide : winner_team"};
  store_.transaction([&] {
    apply_result(*m, c.body);
    return true;
  });
  if (auto it = live_.find(id); it != live_.end()) it->second.open = false;
  std::cout << "[backend] match " << id << " result: " << reason << ", winner team " << winner << "\n";
  return Value{{"recorded", true}};
}

// --- the loop ----------------------------------------------------------------------------------

void BackendService::tick() {
  try {
    tick_once();
  } catch (const std::exception& e) {
    std::cerr << "[backend] " << e.what() << "\n";
  }
}

void BackendService::tick_once() {
  pool_->poll();
  for (const LaunchEvent& e : launcher_.poll()) {
    if (e.kind == LaunchEvent::Kind::LISTENING) on_listening(e.match_id);
    else on_exited(e.match_id, e.exit_code);
  }
  const double now = clock_();
  if (now - last_adopted_check_ >= 1.0) {
    last_adopted_check_ = now;
    watch_adopted();
  }
  for (auto& [id, live] : live_)
    if (live.adopted) {
      continue;  // watched above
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
      live.killed = true;
      launcher_.terminate(id);
    }
  const size_t before = queue_.size();
  std::erase_if(queue_, [&](const QueueEntry& e) { return now - e.last_poll > cfg_.queue_stale_s; });
  if (queue_.size() != before) std::cout << "[backend] dropped " << before - queue_.size() << " silent queue entries\n";
  match_queues();
  if (now - last_cleanup_ > 60.0) {
    last_cleanup_ = now;
    store_.delete_expired_challenges(static_cast<int64_t>(now));
    const int64_t links = store_.delete_expired_mail_tokens(static_cast<int64_t>(now));
    const int64_t sessions = store_.delete_idle_sessions(static_cast<int64_t>(now - cfg_.session_idle_s));
    if (links > 0 || sessions > 0)
      std::cout << "[backend] purged " << links << " expired mail links and " << sessions << " idle sessions\n";
    for (Throttle* t : {&login_by_account_, &login_by_address_, &mail_by_account_, &mail_by_address_}) t->purge(now);
  }
}

void BackendService::shutdown() {
  for (auto& [id, live] : live_) fail_waiting(live, 503, "service arrêté");
  // Matches adopted from an earlier run are not our children: they keep
  // running and the next run takes them over again.
  for (int64_t id : launcher_.stop_all(3.0)) close_unreported(id, "abandoned");
  live_.clear();
  secrets_.clear();
}

}  // namespace vh::backend
