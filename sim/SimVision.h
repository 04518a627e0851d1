#pragma once
// What a team can see of a match. Vision belongs to a team: whatever one
// player owns lights the map for all his teammates. Nothing is remembered:
// every answer reflects the match at the moment of the query.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sim/Simulation.h"

namespace vh {

/// What one team sees at one moment, computed once for many queries (the
/// per-team snapshot asks about every entity). Answers as SimVision does.
struct TeamSight {
  std::vector<char> owned;    ///< by map node index
  std::vector<char> visible;  ///< by map node index
  std::vector<int> order;     ///< visible node indexes in discovery order
  bool node_visible(const Simulation& sim, std::string_view node_id) const;
  bool edge_visible(const Simulation& sim, std::string_view edge_id) const;
  bool edge_end_visible(const Simulation& sim, std::string_view edge_id) const;
};

/// Fog-of-war queries.
class SimVision {
 public:
  /// Visible node ids in discovery order: owned nodes in map order, each
  /// followed by its neighbours in the order of its roads.
  static std::vector<std::string> visible_nodes(const Simulation& sim, int64_t team);
  static bool is_node_visible(const Simulation& sim, std::string_view node_id, int64_t team);
  static bool is_edge_visible(const Simulation& sim, std::string_view edge_id, int64_t team);
  static bool sees_group(const Simulation& sim, const SimGroup& group, int64_t team);
  static bool sees_traveller(const Simulation& sim, const SimTraveller& traveller, int64_t owner_id,
                             int64_t team);
  static bool sees_building(const Simulation& sim, const SimBuilding& building, int64_t team);
  static TeamSight sight(const Simulation& sim, int64_t team);
  static bool sees_group(const Simulation& sim, const TeamSight& sight, const SimGroup& group, int64_t team);
  static bool sees_traveller(const Simulation& sim, const TeamSight& sight, const SimTraveller& traveller,
                             int64_t owner_id, int64_t team);
  static bool sees_building(const Simulation& sim, const TeamSight& sight, const SimBuilding& building,
                            int64_t team);
  /// Whether the team owns the node (its owner is a player of that team).
  static bool team_owns(const Simulation& sim, std::string_view node_id, int64_t team);
};

}  // namespace vh
