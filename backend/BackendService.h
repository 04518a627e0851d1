#pragma once
// The backend: one service per domain (accounts and sessions, the ladder and
// profiles, heroes, the queue and matches, the match servers and their
// results, the shop and the looks, friends and messages, squads, private
// lobbies) sharing one context, each bound to its rows of the route table.
// This part joins them and runs the loop. One thread: `handle` answers a
// request (at once, or later for a training match whose server is still
// starting), `tick` matches queued players, watches the match servers and
// expires what is stale.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backend/BackendConfig.h"
#include "backend/HttpServer.h"
#include "backend/MatchLauncher.h"
#include "backend/Router.h"
#include "backend/ServiceContext.h"
#include "backend/Store.h"

namespace vh::backend {

class BackendService {
 public:
  using Clock = ServiceContext::Clock;  ///< Unix seconds

  /// `wake`, when set, is called from a hashing worker when a result is
  /// ready, so the loop can call `tick` without waiting for its time-out.
  /// Throws std::logic_error when a route of the table has no handler or a
  /// handler no route.
  BackendService(Store& store, MatchLauncher& launcher, BackendConfig config, Clock clock,
                 std::function<void()> wake = {});
  ~BackendService();

  /// Loads the maps, heroes and progression data; "" when all is well.
  std::string load_data();
  /// Takes over the matches a previous run left open: one whose server
  /// still runs keeps waiting for its result (and is closed once the server
  /// is gone or past the longest match time); the others are closed.
  void close_stale_matches();
  /// Fills in the pseudo skeletons of accounts stored before they existed.
  void fill_pseudo_skeletons();

  /// Answers one request.
  void handle(const HttpRequest& req, Responder respond);
  /// Answers one request of the report listener: only result reports.
  void handle_report(const HttpRequest& req, Responder respond);
  /// Matches queued players, watches the match servers, expires challenges
  /// and forgotten queue entries.
  void tick();
  /// Ends every match server still running and closes their matches.
  void shutdown();

  /// What does not match between the route table and the services'
  /// handlers (empty when every row has exactly one).
  std::vector<std::string> route_problems() const { return router_.problems(); }

 private:
  /// Loads the king and banner catalogues and the shop; "" when all is well.
  std::string load_shop();
  /// The route's reply (unused when the route answers later).
  Value dispatch(Ctx& c, bool reports_only);
  Account authorised(Ctx& c);
  void tick_once();

  ServiceContext ctx_;
  std::vector<std::unique_ptr<DomainService>> services_;
  Router router_;
  double last_cleanup_ = 0;
  double last_lobby_check_ = 0;
  double last_adopted_check_ = 0;
};

}  // namespace vh::backend
