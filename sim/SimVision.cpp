/*
 * Works out what a team sees: the nodes it owns, their direct neighbours, and the roads that touch
 * an owned node. The sight function computes per-node flags once and the overloads taking a
 * TeamSight look them up, while the others derive each answer from the current node owners. A
 * TeamSight does not follow later changes, so it has to be computed again after a node changes
 * hands. Both sets of overloads test for the team's own entities first and only then for the place
 * where the entity stands.
 */
#include "sim/SimVision.h"

#include <algorithm>

namespace vh {

namespace {
// Checks the range before indexing the players, so NEUTRAL and unknown owner ids belong to no
// team, whatever team number is asked for.
bool owner_in_team(const Simulation& sim, int64_t owner, int64_t team) {
  return owner != NEUTRAL && owner >= 0 && owner < static_cast<int64_t>(sim.players.size()) &&
         sim.players[static_cast<size_t>(owner)].team == team;
}
}  // namespace

TeamSight SimVision::sight(const Simulation& sim, int64_t team) {
  const SimMap& map = sim.map();
  const size_t n = map.nodes().size();
  TeamSight t;
  t.owned.assign(n, 0);
  t.visible.assign(n, 0);
  for (size_t i = 0; i < n; ++i) t.owned[i] = owner_in_team(sim, sim.node_owners[i], team);
  for (size_t i = 0; i < n; ++i) {
    if (!t.owned[i]) continue;
    // An earlier owned node may have lit this one as its neighbour; the flag keeps it from
    // entering `order` twice.
    if (!t.visible[i]) {
      t.visible[i] = 1;
      t.order.push_back(static_cast<int>(i));
    }
    // With roads 0-1 and 1-2 and nodes 0 and 2 owned, node 0 adds 0 and 1, then node 2 adds only
    // itself, giving the order 0, 1, 2.
    for (const std::string& eid : map.adjacent_edges(map.nodes()[i].id)) {
      const MapEdge* e = map.edge(eid);
      const int other = e->a_idx == static_cast<int>(i) ? e->b_idx : e->a_idx;
      if (other >= 0 && !t.visible[static_cast<size_t>(other)]) {
        t.visible[static_cast<size_t>(other)] = 1;
        t.order.push_back(other);
      }
    }
  }
  return t;
}

bool TeamSight::node_visible(const Simulation& sim, std::string_view node_id) const {
  const int i = sim.map().node_index(node_id);
  return i >= 0 && visible[static_cast<size_t>(i)];
}

// A road needs an owned end; a visible end is not enough. On a chain A-B-C with only A owned, B is
// visible but the road B-C is not.
bool TeamSight::edge_visible(const Simulation& sim, std::string_view edge_id) const {
  const MapEdge* e = sim.map().edge(edge_id);
  return e && (owned[static_cast<size_t>(e->a_idx)] || owned[static_cast<size_t>(e->b_idx)]);
}

// The wider test: in the same chain the road B-C passes here, because its end B is visible.
bool TeamSight::edge_end_visible(const Simulation& sim, std::string_view edge_id) const {
  const MapEdge* e = sim.map().edge(edge_id);
  return e && (visible[static_cast<size_t>(e->a_idx)] || visible[static_cast<size_t>(e->b_idx)]);
}

// The state decides which id is read: edge_id on a road, node_id both in camp and at a node.
bool SimVision::sees_group(const Simulation& sim, const TeamSight& sight, const SimGroup& group, int64_t team) {
  if (owner_in_team(sim, group.owner_id, team)) return true;
  if (group.state == GroupState::ON_ROAD) return sight.edge_visible(sim, group.edge_id);
  return sight.node_visible(sim, group.node_id);
}

// Heroes and kings have different state types, so the place is taken from whichever id is filled
// in, the node first. With both empty, only the owner's team sees the traveller.
bool SimVision::sees_traveller(const Simulation& sim, const TeamSight& sight, const SimTraveller& traveller,
                               int64_t owner_id, int64_t team) {
  if (owner_in_team(sim, owner_id, team)) return true;
  if (!traveller.node_id.empty()) return sight.node_visible(sim, traveller.node_id);
  if (!traveller.edge_id.empty()) return sight.edge_visible(sim, traveller.edge_id);
  return false;
}

// Every site other than "camp" is looked up as a road.
bool SimVision::sees_building(const Simulation& sim, const TeamSight& sight, const SimBuilding& building,
                              int64_t team) {
  if (owner_in_team(sim, building.owner_id, team)) return true;
  if (building.site == "camp") return sight.node_visible(sim, building.node_id);
  return sight.edge_visible(sim, building.edge_id);
}

bool SimVision::team_owns(const Simulation& sim, std::string_view node_id, int64_t team) {
  return owner_in_team(sim, sim.node_owner(node_id), team);
}

// A node can be reached from several owned nodes; `added` keeps only its first appearance, which
// fixes the discovery order.
std::vector<std::string> SimVision::visible_nodes(const Simulation& sim, int64_t team) {
  std::vector<std::string> out;
  std::vector<bool> added(sim.map().nodes().size(), false);
  auto add = [&](const std::string& id) {
    int i = sim.map().node_index(id);
    if (i < 0 || added[static_cast<size_t>(i)]) return;
    added[static_cast<size_t>(i)] = true;
    out.push_back(id);
  };
  const auto& nodes = sim.map().nodes();
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (!owner_in_team(sim, sim.node_owners[i], team)) continue;
    add(nodes[i].id);
    for (const std::string& n : sim.map().neighbors(nodes[i].id)) add(n);
  }
  return out;
}

// Starts from the node asked about and looks for an owner in the team there or next door, which
// avoids building the whole visible set for one answer.
bool SimVision::is_node_visible(const Simulation& sim, std::string_view node_id, int64_t team) {
  if (!sim.map().has_node(node_id)) return false;
  if (team_owns(sim, node_id, team)) return true;
  for (const std::string& n : sim.map().neighbors(node_id))
    if (team_owns(sim, n, team)) return true;
  return false;
}

bool SimVision::is_edge_visible(const Simulation& sim, std::string_view edge_id, int64_t team) {
  const MapEdge* e = sim.map().edge(edge_id);
  return e && (team_owns(sim, e->a, team) || team_owns(sim, e->b, team));
}

// Must agree with the overload taking a TeamSight, as must the two below; a change to the rule
// belongs in both.
bool SimVision::sees_group(const Simulation& sim, const SimGroup& group, int64_t team) {
  if (owner_in_team(sim, group.owner_id, team)) return true;
  if (group.state == GroupState::ON_ROAD) return is_edge_visible(sim, group.edge_id, team);
  return is_node_visible(sim, group.node_id, team);
}

bool SimVision::sees_traveller(const Simulation& sim, const SimTraveller& traveller,
                               int64_t owner_id, int64_t team) {
  if (owner_in_team(sim, owner_id, team)) return true;
  if (!traveller.node_id.empty()) return is_node_visible(sim, traveller.node_id, team);
  if (!traveller.edge_id.empty()) return is_edge_visible(sim, traveller.edge_id, team);
  return false;
}

bool SimVision::sees_building(const Simulation& sim, const SimBuilding& building, int64_t team) {
  if (owner_in_team(sim, building.owner_id, team)) return true;
  if (building.site == "camp") return is_node_visible(sim, building.node_id, team);
  return is_edge_visible(sim, building.edge_id, team);
}

}  // namespace vh
