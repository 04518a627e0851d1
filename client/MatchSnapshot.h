#pragma once
// A team snapshot read once into typed records, where the screens read it:
// the HUD, the end page and the root controller look at fields, never at
// the connector's dictionary, so a misspelt key cannot slip through.

#include <cstdint>
#include <string>
#include <vector>

#include "core/Value.h"

namespace vh::client {

/// One player of a snapshot. The economy fields are only sent for the
/// players of the snapshot's own team (`own` says which).
struct SnapshotPlayer {
  int64_t id = -1;
  int64_t team = -1;
  bool alive = false;
  std::string castle;
  std::string king;
  std::string standard;
  std::string pseudo;
  std::string hero;
  int64_t level = 0;
  bool own = false;
  double gold = 0.0;
  double bravery = 0.0;
  int64_t pop = 0;
  int64_t dragon_charges = 0;
};

/// One node in sight: its owner (-1 neutral) and its hit points.
struct SnapshotNode {
  std::string id;
  int64_t owner = -1;
  double hp = 0.0;
  double hp_max = 0.0;
};

/// The whole snapshot. `empty` holds for the connector's snapshot before
/// the first one arrived (and after leaving a match).
struct MatchSnapshot {
  bool empty = true;
  int64_t tick = 0;
  bool match_over = false;
  int64_t winner_team = -1;
  std::vector<SnapshotPlayer> players;
  std::vector<SnapshotNode> nodes;
  int64_t group_count = 0;

  /// Reads the connector's dictionary; fields of the wrong type read as
  /// their defaults and entries that are not objects are skipped.
  static MatchSnapshot read(const Value& state);
  /// The player with that id, null when not listed.
  const SnapshotPlayer* player(int64_t id) const;
};

}  // namespace vh::client
