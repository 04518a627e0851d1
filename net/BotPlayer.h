#pragma once
// A scripted player that plays through a match connector, seeing only its
// team's snapshots and acting only through wire commands. The attacker
// follows a fixed attack plan per map and start slot: take the staging camp
// next to its castle, gather a second wave there, send a vanguard ahead,
// then march camp by camp to an enemy castle, rebuilding its army when it is
// wiped out; meanwhile it builds markets, upgrades units, moves and casts
// with its hero and calls dragon strikes. The idle role does nothing.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "net/NetClient.h"
#include "core/SplitMix64.h"
#include "sim/SimData.h"

namespace vh {

/// The bot's pseudo-random source: SplitMix64 from a 64-bit seed, with
/// `below(n)` (the next output modulo n) as its mapping to ranges, so that a
/// seed gives the same draws with every compiler and standard library.
using BotRng = SplitMix64;

/// One leg of a march: the road taken and the camp it leads to (empty for
/// the last leg, whose road enters an enemy castle).
struct PlanLeg {
  std::string road;
  std::string camp;
};

/// The attack plan of one start slot of one map.
struct AttackPlan {
  std::string staging_camp;
  std::string staging_road;
  std::vector<PlanLeg> legs;
};

/// A bot player driven by its owner's frame loop (`think` after each poll).
class BotPlayer {
 public:
  static constexpr const char* ROLE_ATTACKER = "attacker";
  static constexpr const char* ROLE_IDLE = "idle";
  static constexpr double WAVE_2_RATIO = 0.7;
  static constexpr double REGROUP_SHARE = 0.75;
  static constexpr int REGROUP_PATIENCE = 60;
  static constexpr int WIPE_STREAK = 3;
  static constexpr double UPGRADE_GOLD_FLOOR = 250.0;
  static constexpr int64_t VANGUARD_SIZE = 2;

  enum class AttackPhase {
    WAVE_1, LAUNCH_1, TAKE_STAGING, WAVE_2, LAUNCH_2, REGROUP, MARCHING, MARCHING_WAIT, AWAIT_VICTORY, REBUILD
  };
  static const char* phase_name(AttackPhase phase);
  /// The plan of a map's start slot, or nullptr.
  static const AttackPlan* plan_for(const std::string& map_id, int64_t slot);

  BotPlayer(NetClient& client, std::string role, std::shared_ptr<const SimData> data);

  /// Army composition: unit type -> weight.
  std::vector<std::pair<std::string, double>> comp = {{"fighter", 1.0}};
  /// When set, the pauses after launches, splits and moves are drawn from it.
  std::optional<BotRng> rng;
  /// The bot does nothing while the snapshot's tick is below this.
  int64_t warmup_ticks = 0;

  AttackPhase phase = AttackPhase::WAVE_1;
  int64_t leg = 0;
  int64_t casts_succeeded = 0;
  int64_t splits_succeeded = 0;
  int64_t rebuilds = 0;
  int64_t dragon_strikes = 0;

  const std::string& role() const { return role_; }
  void think();
  /// The composition of one wave for a bravery budget: (unit type, count) pairs.
  std::vector<std::pair<std::string, int64_t>> _wave_batch(double budget) const;

 private:
  NetClient& client_;
  std::string role_;
  std::shared_ptr<const SimData> data_;
  const AttackPlan* plan_ = nullptr;

  int64_t pending_ = -1;
  bool pending_split_ = false;
  std::deque<std::pair<std::string, int64_t>> create_queue_;
  int64_t units_created_ = 0;
  int64_t pending_upgrade_ = -1, pending_build_ = -1, pending_hero_ = -1, pending_dragon_ = -1;
  std::set<std::string> market_tried_;
  std::deque<std::pair<std::string, std::string>> hero_route_;  // (road, starting node)
  int64_t last_snapshot_ = 0;
  int64_t last_dial_ = -1;
  int64_t pause_left_ = 0;
  int wipe_streak_ = 0;
  int regroup_checks_ = 0;
  bool warned_no_plan_ = false;
  size_t next_upgrade_ = 0;

  // Snapshot helpers.
  const Value& me() const;
  std::string castle() const;
  int64_t team_of_player(int64_t player) const;
  bool team_owns(const std::string& node) const;
  const Value* biggest_stationed(const std::string& node) const;
  static int64_t unit_count(const Value& group);
  std::vector<std::pair<std::string, std::string>> chain(int64_t up_to_leg) const;

  // Steps.
  int64_t send(const std::string& name, Value args);
  bool result_arrived(int64_t& seq, Value* result = nullptr);
  void pause();
  bool queue_wave(double budget);
  bool flush(const std::vector<std::pair<std::string, std::string>>& links);
  void reinforce();
  void try_upgrade();
  bool try_build_market();
  void try_hero();
  void try_dragon();
  void act();
};

}  // namespace vh
