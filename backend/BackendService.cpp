// The backend's joining part: the domain services made and bound to the
// route table, the packaged data loaded into their context, the dispatch
// of a request to its route with its authorisation, and the loop's tick.

#include "backend/BackendService.h"

#include <algorithm>
#include <iostream>
#include <stdexcept>

#include "backend/AccountService.h"
#include "backend/Crypto.h"
#include "backend/HeroService.h"
#include "backend/LadderService.h"
#include "backend/LobbyService.h"
#include "backend/MatchServerService.h"
#include "backend/MatchService.h"
#include "backend/ServiceSupport.h"
#include "backend/ShopService.h"
#include "backend/SocialService.h"
#include "backend/SquadService.h"
#include "core/KingModel.h"
#include "core/StandardModel.h"
#include "core/WholeFile.h"
#include "sim/SimMap.h"

namespace vh::backend {

namespace {

/// Makes a service, keeps it, and returns it for the context.
template <class Service>
Service* add(std::vector<std::unique_ptr<DomainService>>& services, ServiceContext& ctx) {
  auto made = std::make_unique<Service>(ctx);
  Service* raw = made.get();
  services.push_back(std::move(made));
  return raw;
}

}  // namespace

BackendService::BackendService(Store& store, MatchLauncher& launcher, BackendConfig config, Clock clock,
                               std::function<void()> wake)
    : ctx_(store, launcher, std::move(config), std::move(clock), std::move(wake)) {
  ctx_.accounts = add<AccountService>(services_, ctx_);
  ctx_.ladder = add<LadderService>(services_, ctx_);
  ctx_.heroes = add<HeroService>(services_, ctx_);
  ctx_.matches = add<MatchService>(services_, ctx_);
  ctx_.servers = add<MatchServerService>(services_, ctx_);
  ctx_.shop = add<ShopService>(services_, ctx_);
  ctx_.social = add<SocialService>(services_, ctx_);
  ctx_.squads = add<SquadService>(services_, ctx_);
  ctx_.lobbies = add<LobbyService>(services_, ctx_);
  for (const auto& service : services_) service->bind(router_);
  if (const std::vector<std::string> problems = router_.problems(); !problems.empty()) {
    std::string text = "the backend's routes and handlers do not match:";
    for (const std::string& p : problems) text += "\n  " + p;
    throw std::logic_error(text);
  }
}

BackendService::~BackendService() {
  // The hashing workers stop before the services whose replies they hold.
  ctx_.pool.reset();
}

// --- data --------------------------------------------------------------------------------

std::string BackendService::load_data() {
  const std::map<std::string, std::string> maps{{"1v1", "map_1v1"}, {"2v2", "map_2v2"}, {"3v3", "map_3v3"}};
  for (const auto& [mode, map_id] : maps) {
    const SimMap map = SimMap::load_from_file(ctx_.cfg.data_dir + "/maps/" + map_id + ".json");
    ModeInfo info{map_id, {}};
    for (int s = 0; s < map.start_slot_count(); ++s) info.slot_teams.push_back(map.team_of_slot(s));
    if (info.slot_teams.size() < 2) return "map " + map_id + " has fewer than two start slots";
    ctx_.data.modes[mode] = info;
  }
  const Value heroes = read_json_file(ctx_.cfg.data_dir + "/heroes.json").value;
  const std::string def_hero = read_text(heroes, "default_hero");
  for (const auto& [id, def] : object_at(heroes, "heroes").items()) {
    ctx_.data.roster.push_back(id);
    // A hero's price is its "price_gold"; the default hero is free whatever it says.
    const Value& price = member(def, "price_gold");
    if (id != def_hero && !(price.is_number_integer() && price.get<int64_t>() >= 0))
      return "hero " + id + " in " + ctx_.cfg.data_dir + "/heroes.json has no price_gold (a whole number, 0 or more)";
    ctx_.data.hero_prices[id] = id == def_hero ? 0 : price.get<int64_t>();
  }
  if (ctx_.data.roster.empty()) return "no heroes in " + ctx_.cfg.data_dir + "/heroes.json";
  // The default hero comes first: it is free and every account owns it.
  auto it = std::find(ctx_.data.roster.begin(), ctx_.data.roster.end(), def_hero);
  if (it != ctx_.data.roster.end()) std::rotate(ctx_.data.roster.begin(), it, it + 1);
  ctx_.data.progression = read_json_file(ctx_.cfg.data_dir + "/progression.json").value;
  if (!ctx_.data.progression.is_object()) ctx_.data.progression = Value::object();
  // The emote ids whose tokens mark a message as that emote; without the
  // catalogue every message is text.
  const Value emotes = read_json_file(ctx_.cfg.data_dir + "/emotes.json").value;
  const Value& list = member(emotes, "emotes");
  if (list.is_array())
    for (const Value& e : list)
      if (const std::string id = read_text(e, "id"); !id.empty()) ctx_.data.emotes.push_back(id);
  return load_shop();
}

std::string BackendService::load_shop() {
  // The king and banner catalogues are the client's own files; the shop
  // reads them once here and checks every save and purchase against them.
  ctx_.data.king_catalog = &ctx_.kings.catalog();
  ctx_.data.standard_catalog = &ctx_.standards.catalog();
  std::vector<std::string> errors = ctx_.kings.load_errors();
  for (const std::string& e : ctx_.standards.load_errors()) errors.push_back(e);
  if (!ctx_.data.king_catalog->loaded()) errors.push_back("no king catalogue in " + ctx_.cfg.data_dir + "/king_pieces.json");
  if (!ctx_.data.standard_catalog->loaded()) errors.push_back("no banner catalogue in " + ctx_.cfg.data_dir + "/standard.json");
  const Value skins = read_json_file(ctx_.cfg.data_dir + "/skins.json").value;
  ctx_.data.shop = ShopCatalog::read(read_json_file(ctx_.cfg.data_dir + "/shop.json").value, skins, *ctx_.data.king_catalog, *ctx_.data.standard_catalog, errors);
  ctx_.data.default_skin = read_text(skins, "default", "king_base");
  if (!ctx_.data.shop.outfit(ctx_.data.default_skin)) errors.push_back("shop.json: the default ready-made king " + ctx_.data.default_skin + " is no outfit");
  if (errors.empty()) return "";
  std::string text = "the shop data in " + ctx_.cfg.data_dir + " has problems:";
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
    ctx_.store.batch([&] { reply = dispatch(c, false); });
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
    ctx_.store.batch([&] { reply = dispatch(c, true); });
    respond(json_response(200, reply));
  } catch (const ApiError& e) {
    respond(error_response(e));
  } catch (const std::exception& e) {
    std::cerr << "[backend] " << req.method << " " << req.path << " failed: " << e.what() << "\n";
    respond(json_response(500, error_value("erreur interne du serveur")));
  }
}

Value BackendService::dispatch(Ctx& c, bool reports_only) {
  std::vector<std::string> params;
  // The report listener answers the match servers' reports only.
  const size_t k = router_.find(c.req.method, c.req.path, reports_only ? "match_result" : "", params);
  for (std::string& p : params) p = percent_decode(p);
  c.params = std::move(params);

  if (c.req.method == "POST" && !c.req.body.empty()) {
    c.body = parse_json(c.req.body);
    if (!c.body.is_object()) throw ApiError{400, "corps JSON invalide"};
  }
  if (router_.route(k).session) c.me = authorised(c);

  return router_.handler(k)(c);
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
    const int64_t now = static_cast<int64_t>(ctx_.clock());
    const int64_t step = std::clamp<int64_t>(static_cast<int64_t>(ctx_.cfg.session_idle_s / 100), 1, 60);
    if (!token.empty() && token.size() <= 128)
      if (auto id = ctx_.store.use_session(sha256_hex(token), static_cast<int64_t>(ctx_.clock() - ctx_.cfg.session_idle_s),
                                       now - now % step))
        if (auto a = ctx_.store.account_by_id(*id)) {
          ctx_.social->seen_now(a->id);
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
  ctx_.pool->poll();
  ctx_.servers->poll_launcher();
  const double now = ctx_.clock();
  if (now - last_adopted_check_ >= 1.0) {
    last_adopted_check_ = now;
    ctx_.servers->watch_adopted();
  }
  if (now - last_lobby_check_ >= std::min(1.0, ctx_.cfg.lobby_idle_s / 4)) {
    last_lobby_check_ = now;
    ctx_.lobbies->end_idle_lobbies(now);
  }
  ctx_.servers->watch_started(now);
  ctx_.matches->drop_silent(now);
  ctx_.matches->match_queues();
  if (now - last_cleanup_ > 60.0) {
    last_cleanup_ = now;
    ctx_.store.delete_expired_challenges(static_cast<int64_t>(now));
    const int64_t links = ctx_.store.delete_expired_mail_tokens(static_cast<int64_t>(now));
    const int64_t sessions = ctx_.store.delete_idle_sessions(static_cast<int64_t>(now - ctx_.cfg.session_idle_s));
    if (links > 0 || sessions > 0)
      std::cout << "[backend] purged " << links << " expired mail links and " << sessions << " idle sessions\n";
    ctx_.accounts->purge(now);
    ctx_.lobbies->purge(now);
    ctx_.social->purge(now);
    // A pack's purchases count within its rotation; the one before stays
    // known so that a late purchase of it is told apart from an unknown one.
    ctx_.store.delete_packs_bought_before(ctx_.data.shop.rotation_at(now) - 1);
  }
}

void BackendService::shutdown() { ctx_.servers->shutdown(); }

void BackendService::close_stale_matches() { ctx_.servers->close_stale_matches(); }

void BackendService::fill_pseudo_skeletons() { ctx_.accounts->fill_pseudo_skeletons(); }

}  // namespace vh::backend
