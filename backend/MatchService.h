#pragma once
// The matchmaking queue (players alone and whole squads), training matches,
// the making of a match with its seats, and the match history.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "backend/ServiceContext.h"

namespace vh::backend {

/// A player in the queue.
struct QueueEntry {
  int64_t account_id = 0;
  std::string mode;
  bool ranked = false;
  std::string hero;
  double since = 0;
  double last_poll = 0;
  std::string address;  ///< the client address that queued
  int64_t squad_id = 0;    ///< the squad queued together, 0 alone
  std::string squad_name;

  /// A player entering the queue now, alone.
  static QueueEntry joining(int64_t account_id, std::string mode, bool ranked, std::string hero, double now,
                            std::string address) {
    QueueEntry e;
    e.account_id = account_id;
    e.mode = std::move(mode);
    e.ranked = ranked;
    e.hero = std::move(hero);
    e.since = e.last_poll = now;
    e.address = std::move(address);
    return e;
  }
};

class MatchService : public DomainService {
 public:
  using DomainService::DomainService;
  void bind(Router& router) override;

  const ModeInfo& mode_info(const std::string& mode);
  /// A match with its seats: each player at the slot given by `slots`
  /// (in order when empty), bots on the slots left.
  int64_t create_match(const std::string& mode, bool ranked, bool training, const std::vector<QueueEntry>& players,
                       const std::vector<int64_t>& slots = {});
  Value seat_of(const MatchRow& m, const MatchSeatRow& s);
  Value match_summary(const MatchRow& m, int64_t account_id);
  /// The open match the account plays in, if any.
  std::optional<int64_t> active_match_of(int64_t account_id);
  /// Refuses with 429 when the address already holds its share.
  void check_address_share(const std::string& address);
  /// Puts a player in the queue, behind the others.
  void enqueue(QueueEntry e);
  bool is_queued(int64_t account_id) const;
  /// Whether anyone is queued or has a match server: when nobody is, no
  /// account is in a match or the queue.
  bool anyone_queued_or_playing() const;
  /// The queue, in arrival order.
  const std::vector<QueueEntry>& queue() const { return queue_; }
  /// Takes the account out of the queue, with its squad when it queued with one.
  void leave_queue(int64_t account_id);
  void drop_squad_from_queue(int64_t squad_id);
  /// Drops the players who stopped polling (a squad whole when one of its
  /// members did).
  void drop_silent(double now);
  /// Seats the queued players in as many matches as can be filled.
  void match_queues();

 private:
  Value route_matches(Ctx& c);
  Value route_queue_join(Ctx& c);
  Value route_queue_poll(Ctx& c);
  Value route_queue_leave(Ctx& c);
  Value route_training(Ctx& c);
  /// Players for one match of a queue, each party (a player alone or a
  /// whole squad) on one team, with the slot of each; false when the queue
  /// cannot fill one yet.
  bool pick_match(const ModeInfo& info, const std::string& mode, bool ranked, double now,
                  std::vector<QueueEntry>& picked, std::vector<int64_t>& slots);
  /// Live matches and queue places held from a client address.
  int64_t held_by_address(const std::string& address) const;

  std::vector<QueueEntry> queue_;           ///< every queued player, in arrival order
  std::map<std::string, double> retry_at_;  ///< per queue: no new match before this time
};

}  // namespace vh::backend
