#pragma once
// A team snapshot read once into typed records, where the screens read it:
// the HUD, the end page, the map view model, the orders and the tutorial
// look at fields, never at the connector's dictionary, so a misspelt key
// cannot slip through.

#include <cstdint>
#include <string>
#include <utility>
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
  /// Grade index by unit type and by building type (own team only).
  std::vector<std::pair<std::string, int64_t>> unit_grades;
  std::vector<std::pair<std::string, int64_t>> building_grades;
  int64_t unit_grade(const std::string& type) const { return grade_in(unit_grades, type); }
  int64_t building_grade(const std::string& type) const { return grade_in(building_grades, type); }
  static int64_t grade_in(const std::vector<std::pair<std::string, int64_t>>& list, const std::string& type) {
    for (const auto& [t, g] : list)
      if (t == type) return g;
    return 0;
  }
};

/// One group: at a node ("node" set) or on a road ("edge" set).
struct SnapshotGroup {
  int64_t id = 0;
  int64_t owner = -1;
  int64_t state = 0;  ///< GroupState: 1 is on a road
  std::string node, edge, from, to;
  double progress = 0.0;
  double hp_ratio = 1.0;
  std::vector<std::pair<std::string, int64_t>> units;  ///< type -> count
  bool on_road() const { return state == 1; }
  int64_t count_of(const std::string& type) const { return SnapshotPlayer::grade_in(units, type); }
};

/// A hero or a king of the snapshot.
struct SnapshotTraveller {
  int64_t player = -1;
  std::string archetype;  ///< heroes
  int64_t state = 0;      ///< HeroState (2 is dead) or KingState
  bool alive = true;      ///< kings
  std::string node, edge, from, to;
  double progress = 0.0;  ///< along `edge`, from `from`
  int64_t level = 0;
  double hp = 0.0, hp_max = 0.0;
  double mana = 0.0, mana_max = 0.0, skill_cooldown = 0.0, respawn_in = 0.0;
  bool present = false;  ///< false: no such entry
};

struct SnapshotBuilding {
  int64_t id = 0;
  std::string type;
  int64_t owner = -1;
  std::string site, node, edge;
  double pos = 0.0;  ///< along `edge` (roadside buildings)
  double hp = 0.0, hp_max = 0.0;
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
  std::vector<SnapshotGroup> groups;
  std::vector<SnapshotTraveller> heroes, kings;
  std::vector<SnapshotBuilding> buildings;
  bool dragon_present = false;  ///< the lair is in sight
  bool dragon_alive = false;
  std::string dragon_node;
  double dragon_hp = 0.0, dragon_hp_max = 0.0;

  /// Reads the connector's dictionary; fields of the wrong type read as
  /// their defaults and entries that are not objects are skipped.
  static MatchSnapshot read(const Value& state);
  /// The player with that id, null when not listed.
  const SnapshotPlayer* player(int64_t id) const;
  const SnapshotNode* node(const std::string& id) const;
  /// The entry of that player in `heroes` or `kings`; an empty one when absent.
  static const SnapshotTraveller& entry_of(const std::vector<SnapshotTraveller>& list, int64_t player);
};

}  // namespace vh::client
