/*
 * Copies a team snapshot into the flat records the map view draws. Nodes change key on the way,
 * from their text id to the map's node index, so a later `seen` call is a plain vector lookup.
 */
#include "client/match/MapViewModel.h"

namespace vh::client {

namespace {

ViewPlace place_of(const SnapshotGroup& g) { return {g.node, g.edge, g.from, g.to, g.progress}; }
ViewPlace place_of(const SnapshotTraveller& t) { return {t.node, t.edge, t.from, t.to, t.progress}; }

}  // namespace

MapViewModel MapViewModel::from_snapshot(const MatchSnapshot& s, const SimMap& map) {
  MapViewModel m;
  // Sized before the empty check, so even an empty snapshot yields one unseen slot for each map
  // node.
  m.nodes.resize(map.nodes().size());
  if (s.empty) return m;
  m.empty = false;
  for (const SnapshotPlayer& p : s.players) m.players.push_back({p.id, p.team, p.building_grades});
  for (const SnapshotNode& n : s.nodes) {
    const int i = map.node_index(n.id);
    // A negative index cast to size_t would land far outside the vector.
    if (i < 0) continue;
    m.nodes[size_t(i)] = {true, n.owner, n.hp, n.hp_max};
  }
  for (const SnapshotGroup& g : s.groups) m.groups.push_back({g.id, g.owner, g.state, place_of(g), g.units, g.hp_ratio});
  // Heroes are drawn alive (their state says when not); kings carry their
  // own flag and have no archetype or level.
  for (const SnapshotTraveller& h : s.heroes)
    m.heroes.push_back({h.player, h.archetype, h.state, true, place_of(h), h.level, h.hp, h.hp_max});
  for (const SnapshotTraveller& k : s.kings)
    m.kings.push_back({k.player, "", k.state, k.alive, place_of(k), 0, k.hp, k.hp_max});
  for (const SnapshotBuilding& b : s.buildings)
    m.buildings.push_back({b.id, b.type, b.owner, b.site, b.node, b.edge, b.pos, b.hp, b.hp_max});
  // Otherwise the dragon keeps its defaults, with `present` false.
  if (s.dragon_present) m.dragon = {true, s.dragon_alive, s.dragon_node, s.dragon_hp, s.dragon_hp_max};
  return m;
}

}  // namespace vh::client
