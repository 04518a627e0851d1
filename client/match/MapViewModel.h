#pragma once
// What the map view draws, as plain records: the players, the nodes the
// viewer's team sees, the groups, heroes, kings and buildings in view, and
// the dragon. `from_snapshot` takes them from a team snapshot's records;
// any other source of the same facts can fill them directly.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "client/match/MatchSnapshot.h"
#include "core/Value.h"
#include "sim/SimMap.h"

namespace vh::client {

struct ViewPlayer {
  int64_t id = 0;
  int64_t team = -1;
  std::vector<std::pair<std::string, int64_t>> building_grades;  // own team only
  int64_t building_grade(const std::string& type) const {
    for (const auto& [t, g] : building_grades)
      if (t == type) return g;
    return 0;
  }
};

/// A node the viewer's team sees.
struct ViewNode {
  bool seen = false;
  int64_t owner = -1;
  double hp = 0, hp_max = 0;
};

/// Where an entry stands: at a node, or on a road from one end.
struct ViewPlace {
  std::string node, edge, from, to;
  double progress = 0;
};

struct ViewGroup {
  int64_t id = 0;
  int64_t owner = -1;
  int64_t state = 0;  // GroupState
  ViewPlace at;
  std::vector<std::pair<std::string, int64_t>> units;  // type -> count, front first
  double hp_ratio = 1;
  int64_t total() const {
    int64_t n = 0;
    for (const auto& u : units) n += u.second;
    return n;
  }
};

/// A hero or a king.
struct ViewTraveller {
  int64_t player = 0;
  std::string archetype;  // heroes
  int64_t state = 0;      // HeroState or KingState
  bool alive = true;      // kings
  ViewPlace at;
  int64_t level = 0;
  double hp = 0, hp_max = 0;
};

struct ViewBuilding {
  int64_t id = 0;
  std::string type;
  int64_t owner = -1;
  std::string site, node, edge;
  double pos = 0, hp = 0, hp_max = 0;
};

struct ViewDragon {
  bool present = false;  // the lair is in view
  bool alive = false;
  std::string node;
  double hp = 0, hp_max = 0;
};

struct MapViewModel {
  bool empty = true;  // no snapshot yet (or an empty one)
  std::vector<ViewPlayer> players;
  std::vector<ViewNode> nodes;  // by the map's node index
  std::vector<ViewGroup> groups;
  std::vector<ViewTraveller> heroes, kings;
  std::vector<ViewBuilding> buildings;
  ViewDragon dragon;

  /// The node at that index of the map, or null when not in view.
  const ViewNode* seen(int node_index) const {
    return node_index >= 0 && size_t(node_index) < nodes.size() && nodes[size_t(node_index)].seen
               ? &nodes[size_t(node_index)]
               : nullptr;
  }

  /// Takes a team snapshot's records; nodes the map does not have are left
  /// out.
  static MapViewModel from_snapshot(const MatchSnapshot& snapshot, const SimMap& map);
};

}  // namespace vh::client
