#pragma once
// What the backend's domain services share: the store, the settings, the
// clock, the packaged data, the password-hashing workers and the log gate;
// and the services themselves, so that one reaches another through here.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "backend/BackendConfig.h"
#include "backend/HashPool.h"
#include "backend/MatchLauncher.h"
#include "backend/ShopCatalog.h"
#include "backend/Store.h"
#include "backend/Throttle.h"
#include "core/KingModel.h"
#include "core/LogGate.h"
#include "core/StandardModel.h"
#include "core/Value.h"

namespace vh::cosmetics {
class CosmeticCatalog;
}

namespace vh::backend {

struct Ctx;
class Router;
class AccountService;
class LadderService;
class HeroService;
class MatchService;
class MatchServerService;
class ShopService;
class SocialService;
class SquadService;
class LobbyService;

/// A mode's map and the team of each of its start slots.
struct ModeInfo {
  std::string map;
  std::vector<int64_t> slot_teams;
};

/// The packaged data the services read once at start.
struct GameData {
  std::map<std::string, ModeInfo> modes;
  std::vector<std::string> roster;               ///< hero ids in file order, the default hero first
  std::map<std::string, int64_t> hero_prices;    ///< hero id -> gold price, 0 for the default hero
  Value progression;                             ///< data/progression.json
  std::vector<std::string> emotes;               ///< emote ids of data/emotes.json
  const cosmetics::CosmeticCatalog* king_catalog = nullptr;      ///< data/king_pieces.json
  const cosmetics::CosmeticCatalog* standard_catalog = nullptr;  ///< data/standard.json
  ShopCatalog shop;                              ///< data/shop.json
  std::string default_skin;                      ///< the ready-made king a new account wears
};

/// The one context of the services.
struct ServiceContext {
  using Clock = std::function<double()>;  ///< Unix seconds

  ServiceContext(Store& store, MatchLauncher& launcher, BackendConfig config, Clock clock,
                 std::function<void()> wake);

  Store& store;
  MatchLauncher& launcher;
  const BackendConfig cfg;
  const Clock clock;
  /// The king and banner catalogues of the data folder, read by `load_data`.
  const KingModel kings;
  const StandardModel standards;
  GameData data;
  std::unique_ptr<HashPool> pool;
  LogGate log_gate;

  // The services, set once they are made.
  AccountService* accounts = nullptr;
  LadderService* ladder = nullptr;
  HeroService* heroes = nullptr;
  MatchService* matches = nullptr;
  MatchServerService* servers = nullptr;
  ShopService* shop = nullptr;
  SocialService* social = nullptr;
  SquadService* squads = nullptr;
  LobbyService* lobbies = nullptr;

  /// Whether a line of that kind may go to the log now (rate-limited).
  bool log_allowed(const std::string& kind);
  /// Refuses with 429 when the key must wait; logs it (rate-limited).
  void check_throttle(const Throttle& t, const std::string& key, const std::string& kind, const std::string& what);
  /// Runs `work` on the hashing pool, then `then` with its result on the
  /// loop thread; the reply is `then`'s value, or its refusal.
  void off_loop(Ctx& c, HashPool::Work work, std::function<Value(const std::string&)> then);
};

/// The base of a domain service: the shared context under short names, and
/// the other services.
class DomainService {
 public:
  explicit DomainService(ServiceContext& ctx)
      : ctx_(ctx), store_(ctx.store), launcher_(ctx.launcher), cfg_(ctx.cfg), clock_(ctx.clock), data_(ctx.data) {}
  virtual ~DomainService() = default;
  DomainService(const DomainService&) = delete;
  DomainService& operator=(const DomainService&) = delete;

  /// Binds the service's handlers to their rows of the route table.
  virtual void bind(Router& router) = 0;

 protected:
  bool log_allowed(const std::string& kind) { return ctx_.log_allowed(kind); }
  void check_throttle(const Throttle& t, const std::string& key, const std::string& kind, const std::string& what) {
    ctx_.check_throttle(t, key, kind, what);
  }
  void off_loop(Ctx& c, HashPool::Work work, std::function<Value(const std::string&)> then) {
    ctx_.off_loop(c, std::move(work), std::move(then));
  }

  AccountService& accounts() const { return *ctx_.accounts; }
  LadderService& ladder() const { return *ctx_.ladder; }
  HeroService& heroes() const { return *ctx_.heroes; }
  MatchService& matches() const { return *ctx_.matches; }
  MatchServerService& servers() const { return *ctx_.servers; }
  ShopService& shop() const { return *ctx_.shop; }
  SocialService& social() const { return *ctx_.social; }
  SquadService& squads() const { return *ctx_.squads; }
  LobbyService& lobbies() const { return *ctx_.lobbies; }

  ServiceContext& ctx_;
  Store& store_;
  MatchLauncher& launcher_;
  const BackendConfig& cfg_;
  const ServiceContext::Clock& clock_;
  const GameData& data_;
};

}  // namespace vh::backend
