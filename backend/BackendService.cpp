// The service's core: loading the data, the one table of routes and the
// dispatch of a request to its route, authorisation, work done off the
// loop, and the loop's tick. The routes themselves live in one file per
// domain beside this one.

#include "backend/BackendService.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "backend/Crypto.h"
#include "backend/ServiceSupport.h"
#include "core/KingModel.h"
#include "core/StandardModel.h"
#include "core/TextFormat.h"
#include "core/WholeFile.h"
#include "sim/SimMap.h"

namespace vh::backend {

namespace {

/// A wait in whole seconds, at least 1.
int64_t wait_seconds(double s) { return std::max<int64_t>(1, static_cast<int64_t>(std::ceil(s))); }

}  // namespace

BackendService::BackendService(Store& store, MatchLauncher& launcher, BackendConfig config, Clock clock,
                               std::function<void()> wake)
    : store_(store),
      launcher_(launcher),
      cfg_(std::move(config)),
      clock_(std::move(clock)),
      login_by_pair_(cfg_.login_tries_per_pair, cfg_.login_window_s),
      login_by_account_(cfg_.login_tries_per_account, cfg_.login_window_s),
      login_by_address_(cfg_.login_tries_per_address, cfg_.login_window_s),
      mail_by_account_(cfg_.mails_per_account, cfg_.mail_window_s),
      mail_by_address_(cfg_.mails_per_address, cfg_.mail_window_s),
      claim_taken_by_account_(cfg_.claims_taken_per_account, cfg_.claim_window_s),
      claim_taken_by_address_(cfg_.claims_taken_per_address, cfg_.claim_window_s),
      message_pace_(cfg_.message_burst, cfg_.message_every_s),
      lobby_by_account_(cfg_.lobbies_per_account, cfg_.lobby_window_s),
      lobby_by_address_(cfg_.lobbies_per_address, cfg_.lobby_window_s),
      code_by_account_(cfg_.lobby_codes_per_account, cfg_.lobby_code_window_s),
      code_by_address_(cfg_.lobby_codes_per_address, cfg_.lobby_code_window_s) {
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
  const Value heroes = read_json_file(cfg_.data_dir + "/heroes.json").value;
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
  progression_ = read_json_file(cfg_.data_dir + "/progression.json").value;
  if (!progression_.is_object()) progression_ = Value::object();
  // The emote ids whose tokens mark a message as that emote; without the
  // catalogue every message is text.
  const Value emotes = read_json_file(cfg_.data_dir + "/emotes.json").value;
  const Value& list = member(emotes, "emotes");
  if (list.is_array())
    for (const Value& e : list)
      if (const std::string id = read_text(e, "id"); !id.empty()) emotes_.push_back(id);
  return load_shop();
}

std::string BackendService::load_shop() {
  // The king and banner catalogues are the client's own files; the shop
  // reads them once here and checks every save and purchase against them.
  KingModel::set_catalog_file(cfg_.data_dir + "/king_pieces.json");
  StandardModel::set_catalog_file(cfg_.data_dir + "/standard.json");
  king_catalog_ = &KingModel::catalog();
  standard_catalog_ = &StandardModel::catalog();
  std::vector<std::string> errors = KingModel::load_errors();
  for (const std::string& e : StandardModel::load_errors()) errors.push_back(e);
  if (!king_catalog_->loaded()) errors.push_back("no king catalogue in " + cfg_.data_dir + "/king_pieces.json");
  if (!standard_catalog_->loaded()) errors.push_back("no banner catalogue in " + cfg_.data_dir + "/standard.json");
  const Value skins = read_json_file(cfg_.data_dir + "/skins.json").value;
  shop_ = ShopCatalog::read(read_json_file(cfg_.data_dir + "/shop.json").value, skins, *king_catalog_, *standard_catalog_, errors);
  default_skin_ = read_text(skins, "default", "king_base");
  if (!shop_.outfit(default_skin_)) errors.push_back("shop.json: the default ready-made king " + default_skin_ + " is no outfit");
  if (errors.empty()) return "";
  std::string text = "the shop data in " + cfg_.data_dir + " has problems:";
  for (const std::string& e : errors) text += "\n  " + e;
  return text;
}

// --- dispatch ------------------------------------------------------------------------------

void BackendService::handle(const HttpRequest& req, Responder respond) {
  Ctx c{req, respond, Value::object(), {}, std::nullopt, false};
  try {
    // The request's statements share one database transaction (its locks
    // taken once), committed before the reply goes out.
    Value reply;
    store_.batch([&] { reply = dispatch(c, false); });
    if (!c.deferred) respond(c.page ? std::move(*c.page) : json_response(200, reply));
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
    Value reply;
    store_.batch([&] { reply = dispatch(c, true); });
    respond(json_response(200, reply));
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

const std::vector<BackendService::Route>& BackendService::route_table() {
  // Each domain declares its routes in its file; they are joined here in
  // this fixed order.
  static const std::vector<Route> all = [] {
    std::vector<Route> out;
    for (const std::vector<Route>* part : {&account_routes(), &ladder_routes(), &hero_routes(), &match_routes(),
                                           &shop_routes(), &cosmetic_routes(), &social_routes(), &squad_routes(),
                                           &lobby_routes()})
      out.insert(out.end(), part->begin(), part->end());
    return out;
  }();
  return all;
}

const BackendService::Route* BackendService::find_route(const std::string& method, const std::string& path,
                                                        bool reports_only, std::vector<std::string>& params) {
  const std::string prefix = "/api/";
  if (path.compare(0, prefix.size(), prefix) != 0) throw ApiError{404, "introuvable"};
  const std::vector<std::string> parts = split_path(path.substr(prefix.size()));
  const std::vector<Route>& routes = route_table();
  // The routes' patterns, split once.
  static const std::vector<std::vector<std::string>> patterns = [&routes] {
    std::vector<std::vector<std::string>> out;
    for (const Route& r : routes) out.push_back(split_path(r.pattern));
    return out;
  }();

  bool path_known = false;
  for (size_t k = 0; k < routes.size(); ++k) {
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
    if (method == r.method) {
      params = std::move(got);
      return &r;
    }
  }
  if (path_known) throw ApiError{405, "méthode non permise"};
  throw ApiError{404, "introuvable"};
}

bool BackendService::serves(const std::string& method, const std::string& path) {
  std::vector<std::string> params;
  try {
    return find_route(method, path, false, params) != nullptr;
  } catch (const ApiError&) {
    return false;
  }
}

Value BackendService::dispatch(Ctx& c, bool reports_only) {
  std::vector<std::string> params;
  const Route* found = find_route(c.req.method, c.req.path, reports_only, params);
  for (std::string& p : params) p = percent_decode(p);
  c.params = std::move(params);

  if (c.req.method == "POST" && !c.req.body.empty()) {
    c.body = parse_json(c.req.body);
    if (!c.body.is_object()) throw ApiError{400, "corps JSON invalide"};
  }
  if (found->auth) c.me = authorised(c);

  return (this->*(found->fn))(c);
}

Account BackendService::authorised(Ctx& c) {
  const std::string header = c.req.header("authorization").value_or("");
  const std::string scheme = "Bearer ";
  if (header.compare(0, scheme.size(), scheme) == 0) {
    const std::string token = header.substr(scheme.size());
    // A session's last use is kept to a step of a hundredth of the idle
    // period (a minute at most): a read then writes to the database once a
    // step per session, not at each call, and a session ends at most one
    // step early.
    const int64_t now = static_cast<int64_t>(clock_());
    const int64_t step = std::clamp<int64_t>(static_cast<int64_t>(cfg_.session_idle_s / 100), 1, 60);
    if (!token.empty() && token.size() <= 128)
      if (auto id = store_.use_session(sha256_hex(token), static_cast<int64_t>(clock_() - cfg_.session_idle_s),
                                       now - now % step))
        if (auto a = store_.account_by_id(*id)) {
          seen_now(a->id);
          return *a;
        }
  }
  throw ApiError{401, "session invalide ou expirée"};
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
  if (now - last_lobby_check_ >= std::min(1.0, cfg_.lobby_idle_s / 4)) {
    last_lobby_check_ = now;
    end_idle_lobbies(now);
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
  // A squad whose member went silent leaves the queue whole.
  std::vector<int64_t> silent_squads;
  for (const QueueEntry& e : queue_)
    if (now - e.last_poll > cfg_.queue_stale_s && e.squad_id > 0) silent_squads.push_back(e.squad_id);
  for (int64_t squad_id : silent_squads) drop_squad_from_queue(squad_id);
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
    for (Throttle* t : {&login_by_pair_, &login_by_account_, &login_by_address_, &mail_by_account_,
                        &mail_by_address_, &claim_taken_by_account_, &claim_taken_by_address_, &lobby_by_account_,
                        &lobby_by_address_, &code_by_account_, &code_by_address_})
      t->purge(now);
    message_pace_.purge(now);
    for (auto it = signed_in_from_.begin(); it != signed_in_from_.end();) {
      std::erase_if(it->second, [&](const auto& seen) { return now - seen.second > cfg_.login_trust_s; });
      it = it->second.empty() ? signed_in_from_.erase(it) : std::next(it);
    }
    // A pack's purchases count within its rotation; the one before stays
    // known so that a late purchase of it is told apart from an unknown one.
    store_.delete_packs_bought_before(shop_.rotation_at(now) - 1);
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
