#include "sim/SimVision.h"

#include <algorithm>

namespace vh {

namespace {
bool owner_in_team(const Simulation& sim, int64_t owner, int64_t team) {
  return owner != NEUTRAL && owner >= 0 && owner < static_cast<int64_t>(sim.players.size()) &&
         sim.players[static_cast<size_t>(owner)].team == team;
}
}  // namespace

bool SimVision::team_owns(const Simulation& sim, std::string_view node_id, int64_t team) {
  return owner_in_team(sim, sim.node_owner(node_id), team);
}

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
