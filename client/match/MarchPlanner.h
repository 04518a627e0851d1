#pragma once
// The rest of each march over several roads that the client still has to
// order: the first road is ordered at once, each further one once the
// marchers stand at the end of the previous road and may leave it. A troop
// march follows the group its last split created (it never sends some other
// garrison of the node in its place), waits while that split is unanswered
// and ends when it is refused. Every plan ends at its deadline.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "client/match/MatchSnapshot.h"
#include "core/Value.h"
#include "sim/SimMap.h"

namespace vh::client {

using UnitCounts = std::vector<std::pair<std::string, int64_t>>;

struct MarchPlan {
  bool hero = false;
  std::string node;               ///< where the marchers stand before the next step
  std::vector<std::string> path;  ///< nodes still to reach; the first is the next hop
  UnitCounts counts;              ///< troops wanted (empty for the hero)
  int64_t deadline = 0;           ///< clock in ms past which the plan is dropped
  int64_t seq = -1;               ///< troops: the split last sent for this march
  bool answered = false;          ///< troops: that split was accepted
  int64_t group_id = -1;          ///< troops: the group that split made
  bool group_seen = false;        ///< troops: that group appeared in a snapshot
  bool group_near_end = false;    ///< troops: last seen standing at, or about to reach, `node`
};

class MarchPlanner {
 public:
  static constexpr int64_t MARCH_PLAN_TTL_MS = 180000;
  /// A group gone from the snapshot this close to its road's end merged there.
  static constexpr double ARRIVE_MARGIN = 150.0;

  /// Sends one command; the sequence number, or -1 when nothing was sent.
  using Sender = std::function<int64_t(const std::string& command, const Value& args, const std::string& context)>;

  /// Cheapest road path by declared road lengths, both ends included; empty
  /// without a map, for one node twice, or for a node the map lacks.
  static std::vector<std::string> shortest_path(const SimMap* map, const std::string& from, const std::string& to);
  /// The marchers may leave a node in sight held by me or a teammate, or the
  /// lair once the dragon is dead.
  static bool plan_can_leave(const MatchSnapshot& s, const SimMap* map, const std::string& node, int64_t my_id,
                             int64_t my_team);
  /// Each wanted count cut to what the group holds; nothing for no group.
  static UnitCounts clamp_counts(const UnitCounts& counts, const SnapshotGroup* group);
  static Value counts_value(const UnitCounts& counts);
  static UnitCounts counts_from(const Value& counts);

  void add(MarchPlan plan) { plans_.push_back(std::move(plan)); }
  /// Drops the plans of that kind standing at the node.
  void drop_plans_at(const std::string& node, bool hero);
  void clear() { plans_.clear(); }
  const std::vector<MarchPlan>& plans() const { return plans_; }
  /// True when the sequence number is a troop plan's split.
  bool owns(int64_t seq) const;
  /// The answer to a plan's split: a refusal drops the plan.
  void on_result(int64_t seq, bool ok, int64_t group_id);
  /// One pass after a snapshot reached the screens.
  void advance(const MatchSnapshot& s, const SimMap* map, int64_t my_id, int64_t my_team, int64_t now_ms,
               const Sender& send);

 private:
  /// The group a troop plan steps from at its node, or null while it waits.
  const SnapshotGroup* marchers_of(MarchPlan& plan, const MatchSnapshot& s, const SimMap* map, int64_t my_id) const;

  std::vector<MarchPlan> plans_;
};

}  // namespace vh::client
