#pragma once
// The match life cycle: a play press queues (a guest account first when
// logged out), the queue is polled until a seat comes, a training match is
// asked for directly, a seat already given (a match under way at start-up, a
// squad's queue started by a mate) is taken up, the seat is dialled, a
// dropped connection is dialled again within `RECONNECT_WINDOW_S`, and
// leaving forgets everything the match left behind. It also gives the status
// line and the screen that the connection's state calls for, and shows the
// tutorial's current step.
//
// Each routine holds a weak handle to the root and ends at once when it finds
// the root freed after a wait; a queue routine also ends when its queue was
// cancelled or replaced meanwhile (its generation).

#include <cstdint>
#include <string>

#include "client/services/Task.h"
#include "core/Value.h"

namespace vh::client {

class ClientRoot;
struct MatchFlowProbe;

class MatchFlow {
 public:
  static constexpr double RECONNECT_EVERY_S = 2.0;
  static constexpr double RECONNECT_WINDOW_S = 120.0;
  static constexpr double QUEUE_POLL_S = 1.5;

  explicit MatchFlow(ClientRoot& root);

  // --- presses ---------------------------------------------------------------------------
  Task<bool> play(std::string mode, bool ranked = true);
  Task<bool> play_training(std::string mode = "1v1");
  /// Dials a match server by hand.
  void connect(const std::string& url);
  /// Back home: the queue left, the connection closed, the match forgotten.
  void leave_match();

  // --- the steps -------------------------------------------------------------------------
  Task<bool> start_queue(std::string mode, bool ranked);
  Task<bool> await_seat(std::string mode, int64_t generation);
  void cancel_queue();
  /// A queue a squad mate started for us, taken up on the home screen.
  Task<bool> adopt_remote_queue();
  /// A seat the backend still holds for us (a match under way).
  Task<bool> resume_match();
  void enter_match(const Value& seat);
  /// One frame of the connection's watch: joined, over, or dialled again.
  void tick_reconnect(double dt);
  Task<bool> reconnect_attempt();
  void abandon_reconnect(const std::string& reason);
  /// The server named a map we do not have: the match ends, once.
  void refuse_map();
  /// The tutorial's current step on the screen host (none: hidden).
  void refresh_tutorial();
  /// Shutting down: the queue loop and its waits end.
  void shut_down();

  // --- state -----------------------------------------------------------------------------
  bool in_queue() const { return in_queue_; }
  const std::string& queue_status() const { return queue_status_; }
  const std::string& match_url() const { return match_url_; }
  bool match_joined() const { return match_joined_; }
  double reconnect_left() const { return reconnect_left_; }
  bool training() const { return training_; }
  bool entering() const { return entering_; }
  bool map_refused() const { return map_refused_; }
  bool reconnecting() const;
  std::string status_text() const;
  std::string screen_for_status() const;

 private:
  friend struct MatchFlowProbe;

  /// The first steps of a play or training press: nothing while one is out
  /// or a match is under way; a guest account when logged out. True when
  /// the press goes on (with `entering_` set).
  Task<bool> begin_entering();
  /// The leave-match steps that forget what a match left behind (also run
  /// when a match is over, while its end page stays).
  void forget_match();

  ClientRoot& root_;
  bool in_queue_ = false;
  std::string queue_status_;
  int64_t queue_since_ms_ = 0;
  int64_t queue_gen_ = 0;
  std::string match_url_;
  bool match_joined_ = false;
  double reconnect_left_ = 0.0;
  double reconnect_in_ = 0.0;
  bool reconnect_busy_ = false;
  bool training_ = false;
  bool entering_ = false;     ///< a play or training request is out
  bool over_ = false;         ///< the match is over: its end page stays
  bool map_refused_ = false;  ///< the match named a map we do not have
};

}  // namespace vh::client
