#pragma once
// What one team may know of a match: the per-team snapshot, and the events
// of the match log that team may see. Fog of war follows the vision rules.

#include <cstdint>
#include <string>

#include "sim/Simulation.h"
#include "core/Value.h"

namespace vh {

/// A team's view of the match, as a dictionary with keys in a fixed order:
/// "tick", "match_over", "winner_team", "players", "nodes", "groups",
/// "heroes", "kings", "buildings", "dragon".
using TeamSnapshot = Value;

/// Builds snapshots and filters events. Reads the match, never changes it.
class NetSnapshot {
 public:
  static TeamSnapshot build(const Simulation& sim, int64_t team);
  /// The events from `start` on that `team` may see, unchanged and in order.
  static Value visible_events(const Simulation& sim, int64_t team, size_t start);
  /// The whole "snapshot" message for the team, with the visible events from
  /// `start`, as wire bytes: the same bytes as encoding the message built
  /// from `build` and `visible_events`, without building it.
  static std::string encode_message(const Simulation& sim, int64_t team, size_t start);
  /// Whether one event reaches the team.
  static bool event_visible(const Simulation& sim, const Value& event, int64_t team);
};

}  // namespace vh
