#pragma once
// One battlefield: nodes (castles, camps, the dragon's lair), the roads that
// join them with their drawn polylines, and the start slots and teams.
// Built once from a map file, validated, then read-only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/Value.h"

namespace vh {

/// A point in world coordinates, stored at 32-bit precision.
struct Vec2f {
  float x = 0.0f;
  float y = 0.0f;
  bool operator==(const Vec2f&) const = default;
};

/// One node record.
struct MapNode {
  std::string id;
  std::string type;                ///< "castle", "camp" or "lair" (other types are reported)
  Vec2f pos;                       ///< centre in world coordinates
  int64_t start_slot = -1;         ///< start slot of a castle, -1 when absent
  Value garrison = Value::object();  ///< neutral type -> count, as written
  float radius = 0.0f;             ///< footprint radius
  std::optional<int64_t> team;     ///< declared team of a castle
};

/// One road record.
struct MapEdge {
  std::string id;
  std::string a, b;               ///< the two ends
  int a_idx = -1, b_idx = -1;     ///< node indexes of the ends
  double length = 0.0;            ///< declared length: the gameplay distance
  std::vector<Vec2f> waypoints;   ///< drawn polyline from a's centre to b's, after push-out
  std::vector<float> wp_cum;      ///< cumulative arc length per waypoint
  double arc_lo = 0.0, arc_hi = 0.0;  ///< the travel band on the polyline
  std::vector<float> tower_slots, rampart_slots;  ///< build positions, distances from a
};

/// The map model with its graph queries and road geometry. Queries on ids the
/// map does not define give empty results.
class SimMap {
 public:
  static constexpr double MAX_FOOTPRINT_SHARE = 0.6;
  static constexpr double PUSH_OUT_MARGIN = 12.0;
  /// Default footprint radius of a node type (0 for an unknown type).
  static float footprint_radius_of(std::string_view type);

  std::string id;
  Vec2f world_size;
  std::vector<std::string> errors;

  static SimMap load_from_file(const std::string& path);
  static SimMap from_dict(const Value& d);

  /// Nodes and roads in file order.
  const std::vector<MapNode>& nodes() const { return nodes_; }
  const std::vector<MapEdge>& edges() const { return edges_; }
  const MapNode* node(std::string_view node_id) const;
  const MapEdge* edge(std::string_view edge_id) const;
  /// Index of a node in file order, -1 when unknown.
  int node_index(std::string_view node_id) const;
  int edge_index(std::string_view edge_id) const;
  bool has_node(std::string_view node_id) const { return node_index(node_id) >= 0; }
  bool has_edge(std::string_view edge_id) const { return edge_index(edge_id) >= 0; }

  const std::vector<std::string>& adjacent_edges(std::string_view node_id) const;
  std::vector<std::string> neighbors(std::string_view node_id) const;
  std::string edge_between(std::string_view a, std::string_view b) const;
  bool is_adjacent(std::string_view a, std::string_view b) const;
  std::string edge_other_end(std::string_view edge_id, std::string_view node_id) const;
  bool is_edge_adjacent_to(std::string_view edge_id, std::string_view node_id) const;
  double edge_length(std::string_view edge_id) const;
  double node_footprint(std::string_view node_id) const;
  std::string node_type(std::string_view node_id) const;
  const Value& garrison_of(std::string_view node_id) const;
  std::string castle_of_slot(int64_t slot) const;
  int start_slot_count() const;
  int64_t team_of_slot(int64_t slot) const;
  std::vector<std::string> camp_ids() const;
  std::string lair_id() const;
  bool graph_is_connected() const;

  Vec2f edge_point(std::string_view edge_id, std::string_view from_node, double progress) const;
  Vec2f edge_direction(std::string_view edge_id, std::string_view from_node,
                       double progress) const;
  double road_build_pos(std::string_view edge_id, std::string_view building_id) const;

 private:
  std::vector<MapNode> nodes_;
  std::vector<MapEdge> edges_;
  std::vector<std::vector<std::string>> adjacency_;  // by node index
  // Id -> index, looked up with string views (no temporary strings).
  std::unordered_map<std::string, int, IdHash, std::equal_to<>> node_index_;
  std::unordered_map<std::string, int, IdHash, std::equal_to<>> edge_index_;

  // Finds the segment and parameter of a traveller's place on a road.
  bool locate(std::string_view edge_id, std::string_view from_node, double progress,
              const MapEdge*& e, size_t& seg, double& t, bool& from_b) const;
};

}  // namespace vh
