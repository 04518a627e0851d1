/*
 * Turns the connector's loosely typed dictionary into a typed snapshot and offers simple lookups
 * in it. `read` walks the sections one after the other, giving each missing field a default, so a
 * partial dictionary still produces a usable record. The lookups are linear scans that return the
 * first match, and what they find points into the snapshot's own vectors.
 */
#include "client/match/MatchSnapshot.h"

namespace vh::client {

namespace {

// Zero counts are kept here, unlike in the planner's `counts_from`, and a value that is not an
// object gives an empty list.
std::vector<std::pair<std::string, int64_t>> counts_of(const Value& obj) {
  std::vector<std::pair<std::string, int64_t>> out;
  if (!obj.is_object()) return out;
  for (auto it = obj.begin(); it != obj.end(); ++it) out.emplace_back(it.key(), whole_of(it.value(), 0));
  return out;
}

SnapshotTraveller traveller_of(const Value& e) {
  SnapshotTraveller t;
  // Set on every entry that was really read; the blank record returned by `entry_of` leaves it
  // false, which is how callers tell the two apart.
  t.present = true;
  t.player = read_whole(e, "player", -1);
  t.archetype = read_text(e, "archetype");
  t.state = read_whole(e, "state", 0);
  // An entry that does not mention `alive` counts as living, whereas players and the dragon
  // default to false.
  t.alive = read_bool(e, "alive", true);
  t.node = read_text(e, "node");
  t.edge = read_text(e, "edge");
  t.from = read_text(e, "from");
  t.to = read_text(e, "to");
  t.progress = read_num(e, "progress", 0.0);
  t.level = read_whole(e, "level", 0);
  t.hp = read_num(e, "hp", 0.0);
  t.hp_max = read_num(e, "hp_max", 0.0);
  t.mana = read_num(e, "mana", 0.0);
  t.mana_max = read_num(e, "mana_max", 0.0);
  t.skill_cooldown = read_num(e, "skill_cooldown", 0.0);
  t.respawn_in = read_num(e, "respawn_in", 0.0);
  return t;
}

}  // namespace

MatchSnapshot MatchSnapshot::read(const Value& state) {
  MatchSnapshot s;
  // An empty object is treated like no snapshot at all: `empty` stays true and readers such as the
  // map view model stop there.
  if (!state.is_object() || state.empty()) return s;
  s.empty = false;
  s.tick = read_whole(state, "tick", 0);
  s.match_over = read_bool(state, "match_over", false);
  s.winner_team = read_whole(state, "winner_team", -1);
  const Value& players = member(state, "players");
  if (players.is_array()) {
    s.players.reserve(players.size());
    for (const Value& p : players) {
      if (!p.is_object()) continue;
      SnapshotPlayer r;
      r.id = read_whole(p, "id", -1);
      r.team = read_whole(p, "team", -1);
      r.alive = read_bool(p, "alive", false);
      r.castle = read_text(p, "castle");
      r.king = read_text(p, "king");
      r.standard = read_text(p, "standard");
      r.pseudo = read_text(p, "pseudo");
      r.hero = read_text(p, "hero");
      r.level = read_whole(p, "level", 0);
      // Decided by the presence of the key, not by its value, so a teammate with 0 gold is still
      // marked as own.
      r.own = has_key(p, "gold");
      r.gold = read_num(p, "gold", 0.0);
      r.bravery = read_num(p, "bravery", 0.0);
      r.pop = read_whole(p, "pop", 0);
      r.dragon_charges = read_whole(p, "dragon_charges", 0);
      r.unit_grades = counts_of(member(p, "unit_grades"));
      r.building_grades = counts_of(member(p, "building_grades"));
      s.players.push_back(std::move(r));
    }
  }
  const Value& nodes = member(state, "nodes");
  if (nodes.is_object()) {
    s.nodes.reserve(nodes.size());
    // Nodes come as an object keyed by node id, while the other lists are arrays whose entries
    // carry their own fields.
    for (auto it = nodes.begin(); it != nodes.end(); ++it) {
      if (!it.value().is_object()) continue;
      SnapshotNode n;
      n.id = it.key();
      n.owner = read_whole(it.value(), "owner", -1);
      n.hp = read_num(it.value(), "hp", 0.0);
      n.hp_max = read_num(it.value(), "hp_max", 0.0);
      s.nodes.push_back(std::move(n));
    }
  }
  const Value& groups = member(state, "groups");
  // Counts the raw array before bad entries are skipped: with five entries of which one is not an
  // object, this is 5 while `groups` holds 4.
  s.group_count = groups.is_array() ? static_cast<int64_t>(groups.size()) : 0;
  if (groups.is_array()) {
    s.groups.reserve(groups.size());
    for (const Value& g : groups) {
      if (!g.is_object()) continue;
      SnapshotGroup r;
      r.id = read_whole(g, "id", 0);
      r.owner = read_whole(g, "owner", -1);
      r.state = read_whole(g, "state", 0);
      r.node = read_text(g, "node");
      r.edge = read_text(g, "edge");
      r.from = read_text(g, "from");
      r.to = read_text(g, "to");
      r.progress = read_num(g, "progress", 0.0);
      // A group sent without a ratio is taken to be at full health.
      r.hp_ratio = read_num(g, "hp_ratio", 1.0);
      r.units = counts_of(member(g, "units"));
      s.groups.push_back(std::move(r));
    }
  }
  for (const char* key : {"heroes", "kings"}) {
    const Value& list = member(state, key);
    if (!list.is_array()) continue;
    // The first letter picks the destination, so a further key added to this loop would need its
    // own case or it would land among the kings or heroes.
    auto& out = key[0] == 'h' ? s.heroes : s.kings;
    for (const Value& e : list)
      if (e.is_object()) out.push_back(traveller_of(e));
  }
  const Value& buildings = member(state, "buildings");
  if (buildings.is_array()) {
    for (const Value& b : buildings) {
      if (!b.is_object()) continue;
      // Filled by position, so the order of these values must follow the field order of
      // SnapshotBuilding. Swapping two text or two number fields there would still compile and mix
      // them up here.
      s.buildings.push_back({read_whole(b, "id", 0), read_text(b, "type"), read_whole(b, "owner", -1),
                             read_text(b, "site"), read_text(b, "node"), read_text(b, "edge"), read_num(b, "pos", 0.0),
                             read_num(b, "hp", 0.0), read_num(b, "hp_max", 0.0)});
    }
  }
  const Value& dragon = member(state, "dragon");
  // An empty object means the same as a missing one: the lair is not in sight.
  if (dragon.is_object() && !dragon.empty()) {
    s.dragon_present = true;
    s.dragon_alive = read_bool(dragon, "alive", false);
    s.dragon_node = read_text(dragon, "node");
    s.dragon_hp = read_num(dragon, "hp", 0.0);
    s.dragon_hp_max = read_num(dragon, "hp_max", 0.0);
  }
  return s;
}

// The pointer stays valid only while the snapshot lives and its player list is not changed.
const SnapshotPlayer* MatchSnapshot::player(int64_t id) const {
  for (const SnapshotPlayer& p : players)
    if (p.id == id) return &p;
  return nullptr;
}

// Null means the node is not in the snapshot, which `MarchPlanner::plan_can_leave` reads as out of
// sight.
const SnapshotNode* MatchSnapshot::node(const std::string& id) const {
  for (const SnapshotNode& n : nodes)
    if (n.id == id) return &n;
  return nullptr;
}

const SnapshotTraveller& MatchSnapshot::entry_of(const std::vector<SnapshotTraveller>& list, int64_t player) {
  // A shared blank entry that lives for the whole program, so a reference can be returned even
  // when the player is absent. Callers should test `present` before using the fields.
  static const SnapshotTraveller none;
  for (const SnapshotTraveller& t : list)
    if (t.player == player) return t;
  return none;
}

}  // namespace vh::client
