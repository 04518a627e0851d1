#pragma once
// What the backend keeps between requests, behind one interface made of one
// part per domain: accounts (with sessions, mail links and challenges),
// owned items, ratings, matches, the shop, friends and messages, squads and
// private lobbies. The service above it holds the rules (prices, ratings,
// matchmaking); a store only reads and writes records, so a store for
// another database can replace the SQLite one without touching the
// service. Times are Unix seconds. Every change of money or state runs
// inside `transaction`.

#include <functional>

#include "backend/AccountStore.h"
#include "backend/ItemStore.h"
#include "backend/LadderStore.h"
#include "backend/LobbyStore.h"
#include "backend/MatchStore.h"
#include "backend/ShopStore.h"
#include "backend/SocialStore.h"
#include "backend/SquadStore.h"

namespace vh::backend {

/// The persistence interface of the backend.
class Store : public AccountStore,
              public ItemStore,
              public LadderStore,
              public MatchStore,
              public ShopStore,
              public SocialStore,
              public SquadStore,
              public LobbyStore {
 public:
  ~Store() override = default;

  /// Runs `body` as one transaction: committed when it returns true, rolled
  /// back when it returns false or throws (the exception is passed on).
  virtual bool transaction(const std::function<bool()>& body) = 0;
  /// Runs `body` with its statements grouped in one transaction that is
  /// committed however `body` ends (an exception is passed on after the
  /// commit): a statement outside `transaction` keeps the effect it has
  /// alone, a `transaction` inside stays all or nothing, and the database's
  /// locks are taken once for the whole body instead of at each statement.
  virtual void batch(const std::function<void()>& body) = 0;
};

}  // namespace vh::backend
