#pragma once
// The match servers' lives and their result reports.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "backend/HttpServer.h"
#include "backend/ServiceContext.h"

namespace vh::backend {

/// A match whose server was started (or taken over from an earlier run).
struct LiveMatch {
  int64_t id;
  int attempts = 0;
  bool listening = false;
  double started_at = 0;
  std::vector<Responder> waiting;  ///< training replies held until the server listens
  int64_t trainee = 0;             ///< account of a training match
  bool killed = false;             ///< stopped for running too long
  std::vector<int64_t> players;    ///< the accounts seated in it
  bool open = true;                ///< no result yet and not closed
  int64_t port = 0;                ///< the port its server was given
  std::vector<std::string> addresses;  ///< client addresses of its players
  bool adopted = false;            ///< left running by an earlier run; not our child
  int pid = 0;                     ///< for an adopted match: its server's process
  double deadline = 0;             ///< for an adopted match: closed past this
  std::map<int64_t, int64_t> squads;  ///< squad id -> its team, for the squads' records
};

class MatchServerService : public DomainService {
 public:
  using DomainService::DomainService;
  void bind(Router& router) override;

  /// Takes over the matches a previous run left open: one whose server
  /// still runs keeps waiting for its result (and is closed once the server
  /// is gone or past the longest match time); the others are closed.
  void close_stale_matches();
  /// Watches a new match, with the secret of its reports (never stored).
  void track(LiveMatch live, std::string secret);
  /// The live matches by id.
  const std::map<int64_t, LiveMatch>& live() const { return live_; }
  LiveMatch& live(int64_t match_id) { return live_.at(match_id); }
  /// Starts the match's server on a free port; false when it cannot.
  bool launch(LiveMatch& live);
  /// Closes a match that could not start and forgets it.
  void discard(int64_t match_id);
  void close_unreported(int64_t match_id, const std::string& reason);
  /// The launcher's news: servers listening, servers gone.
  void poll_launcher();
  /// Closes the adopted matches whose server is gone or past its time.
  void watch_adopted();
  /// Gives up on servers that do not come up, stops those that run too long.
  void watch_started(double now);
  /// Ends every match server still running and closes their matches.
  void shutdown();

 private:
  Value route_result(Ctx& c);
  Value take_result(Ctx& c);
  void apply_result(MatchRow& m, const Value& report);
  int64_t free_port();
  void on_listening(int64_t match_id);
  void on_exited(int64_t match_id, int code);
  void fail_waiting(LiveMatch& live, int status, const std::string& error);

  std::map<int64_t, LiveMatch> live_;       ///< matches whose server was started
  std::map<int64_t, std::string> secrets_;  ///< report secret of each live match, never stored
  int64_t port_cursor_ = 0;                 ///< where the next free-port search starts
  double last_ports_warning_ = -1e18;
};

}  // namespace vh::backend
