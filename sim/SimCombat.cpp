/*
 * Resolves the fighting of a tick and the two instant strikes directly on the Simulation, which
 * holds all the state. resolve lowers the cooldowns, then lets groups, heroes, towers and the
 * dragon act in that order; an attacker gets its target from _pick_target and passes it to
 * _apply_damage, so a kill takes effect before the next attacker acts. Ranges are measured between
 * Location values, each a node or a point on an edge. While resolve runs, a nonzero _combat_stamp
 * lets locations and candidate lists be reused; at other times they are worked out afresh.
 */
#include "sim/SimCombat.h"

#include <algorithm>
#include <cmath>

namespace vh {

namespace {

// Shared by groups, heroes and kings, which have the same position fields. On a road only the edge
// and coordinate are filled in, otherwise only the node. The result is stored on the traveller
// with the current stamp, so later calls in the same resolution skip the map lookups. With stamp 0
// the cache is neither read nor written, since the traveller may have moved.
template <class T>
Location traveller_location(const Simulation& sim, const T& t, bool on_road) {
  if (sim._combat_stamp != 0 && t.loc_stamp == sim._combat_stamp) return t.loc_cache;
  Location loc;
  if (on_road) {
    loc.edge = sim.map().edge_index(t.edge_id);
    loc.coord = sim.edge_coord(t.edge_id, t.from_node, t.progress);
  } else {
    loc.node = sim.map().node_index(t.node_id);
  }
  if (sim._combat_stamp != 0) {
    t.loc_cache = loc;
    t.loc_stamp = sim._combat_stamp;
  }
  return loc;
}

// Marks the span of one combat resolution, during which positions are fixed.
struct CombatStamp {
  Simulation& sim;
  // The counter grows with every resolution, so a location cached in an earlier tick carries an
  // older stamp and is not taken for a current one.
  explicit CombatStamp(Simulation& s) : sim(s) { sim._combat_stamp = ++sim._combat_count; }
  // Runs on every way out of resolve, including its early returns when the match ends, so the
  // caches are never trusted after it.
  ~CombatStamp() { sim._combat_stamp = 0; }
};

// A group takes one hit on its front unit, after its owner's defences.
void group_take_hit(Simulation& sim, SimGroup& g, double damage, int64_t attacker);

// Notes the death of one unit of `g` (still registered) at its location.
void note_death(Simulation& sim, const SimGroup& g, const std::string& type, int64_t attacker) {
  // The location is needed twice, for the event and for the experience below, so the group must
  // still exist when this is called.
  Location loc = SimCombat::location_of(sim, g);
  Value ev = {{"type", "unit_killed"}, {"player", g.owner_id}, {"unit", type}, {"by", attacker}};
  SimCombat::write_location(sim, loc, ev);
  sim._emit(std::move(ev));
  if (g.owner_id >= 0) sim.players[static_cast<size_t>(g.owner_id)].add_unit_stat("units_lost", type, 1);
  // The attacker may be NEUTRAL, which has no player entry to count the kill in.
  if (attacker >= 0 && attacker < static_cast<int64_t>(sim.players.size()))
    sim.players[static_cast<size_t>(attacker)].add_unit_stat("units_killed", type, 1);
  const UnitTypeInfo* info = sim.unit_info(type);
  // Neutral units are worth their own xp_value, others what they cost in bravery. An unknown type
  // is worth nothing.
  double xp = !info ? 0.0 : info->neutral ? info->xp_value : static_cast<double>(info->bravery_cost);
  // Every living hostile hero at the place gets the full amount; it is not shared out, and the
  // hero need not have struck the blow. Two heroes beside a unit worth 5 get 5 each. On a road the
  // same edge is enough, at whatever distance.
  for (SimHero& h : sim.heroes) {
    if (!h.is_alive() || !sim.is_hostile(h.owner_id, g.owner_id)) continue;
    bool same_place = loc.on_road() ? (h.state == HeroState::ON_ROAD &&
                                       sim.map().edge_index(h.edge_id) == loc.edge)
                                    : (h.state == HeroState::AT_NODE &&
                                       sim.map().node_index(h.node_id) == loc.node && loc.node >= 0);
    if (same_place) h.xp += xp;
  }
}

// Rebuilds combat's building caches after a building change.
void refresh_building_cache(const Simulation& sim) {
  // One flag covers both the road building list and the ratios, so whatever clears it makes both
  // be rebuilt at the next use.
  if (sim._building_candidates_valid) return;
  sim._road_building_candidates.clear();
  for (const auto& [id, b] : sim.buildings) {
    Location bl = SimCombat::location_of(sim, b);
    if (bl.on_road()) sim._road_building_candidates.push_back({id, b.owner_id, sim.team_of(b.owner_id), bl});
  }
  sim._forge_armory_ratios.clear();
  // Entries follow the order of sim.players and are later read by player id, so a player's id must
  // equal its position there. The defaults 1.0 and 0.0 leave damage unchanged.
  for (const SimPlayer& p : sim.players)
    sim._forge_armory_ratios.emplace_back(sim.player_building_ratio(p.id, "forge", "damage_ratio", 1.0),
                                          sim.player_building_ratio(p.id, "armory", "absorb_ratio", 0.0));
  sim._building_candidates_valid = true;
}

// The forge's damage ratio and the armory's absorb ratio of a player.
double forge_ratio(const Simulation& sim, int64_t player) {
  // The cached ratios are used only during a resolution and for a valid player index; other calls
  // ask the simulation directly, because the cache may be out of date between ticks.
  if (sim._combat_stamp == 0 || player < 0 || player >= static_cast<int64_t>(sim.players.size()))
    return sim.player_building_ratio(player, "forge", "damage_ratio", 1.0);
  refresh_building_cache(sim);
  return sim._forge_armory_ratios[static_cast<size_t>(player)].first;
}

double armory_ratio(const Simulation& sim, int64_t player) {
  if (sim._combat_stamp == 0 || player < 0 || player >= static_cast<int64_t>(sim.players.size()))
    return sim.player_building_ratio(player, "armory", "absorb_ratio", 0.0);
  refresh_building_cache(sim);
  return sim._forge_armory_ratios[static_cast<size_t>(player)].second;
}

// Defences of a player's group against a hit or strike.
double reduced_damage(const Simulation& sim, const SimGroup& g, double damage) {
  // Neutral groups have neither an armory nor a king, so they take the damage in full.
  if (g.owner_id == NEUTRAL) return damage;
  // The two defences multiply. With an absorb ratio of 0.2 and a king defence ratio of 0.5, a hit
  // of 50 becomes 40, then 20.
  damage = damage * (1.0 - armory_ratio(sim, g.owner_id));
  if (SimCombat::king_aura_covers(sim, g.owner_id, SimCombat::location_of(sim, g)))
    damage = damage * sim._king_defense_ratio;
  return damage;
}

// At most one unit dies per hit, and damage beyond its health is not passed to the next. A front
// unit with 100 hp and 90 already lost dies to a hit of 30; the other 20 are gone. The group may
// be removed here, so callers must look it up again by id before using it.
void group_take_hit(Simulation& sim, SimGroup& g, double damage, int64_t attacker) {
  if (g.units.empty()) return;
  damage = reduced_damage(sim, g, damage);
  UnitPtr front = g.units.front();
  front->hp_lost += damage;
  // Health is stored as damage taken and compared with the maximum for the owner's present grades,
  // so a change in that maximum needs no update of the unit.
  if (front->hp_lost < sim.unit_stats_of(g.owner_id, front->type).hp) return;
  // Must come before the erase and the removal, as the death is recorded at the group's location.
  note_death(sim, g, front->type, attacker);
  g.units.erase(g.units.begin());
  if (g.units.empty()) sim._remove_group(g.id);
}

// The shield is used up first and only the rest counts as lost health. A shield of 30 against a
// hit of 50 drops to 0 and the hero loses 20. The armory and the king's aura play no part here.
void hero_take_hit(Simulation& sim, SimHero& h, double damage) {
  double absorbed = std::min(h.shield, damage);
  h.shield -= absorbed;
  h.hp_lost += damage - absorbed;
  if (h.hp_lost >= sim.hero_max_hp(h.owner_id)) sim.kill_hero(h);
}

// The king takes the damage unreduced. The attacker is passed on so that kill_king knows who
// struck the last blow.
void king_take_hit(Simulation& sim, SimKing& k, double damage, int64_t attacker) {
  k.hp_lost += damage;
  if (k.hp_lost >= read_num(sim.data().game, "king_hp", 0.0)) sim.kill_king(k, attacker);
}

}  // namespace

Location SimCombat::location_of(const Simulation& sim, const SimGroup& g) {
  return traveller_location(sim, g, g.state == GroupState::ON_ROAD);
}

Location SimCombat::location_of(const Simulation& sim, const SimHero& h) {
  return traveller_location(sim, h, h.state == HeroState::ON_ROAD);
}

Location SimCombat::location_of(const Simulation& sim, const SimKing& k) {
  return traveller_location(sim, k, k.state == KingState::ON_ROAD);
}

// Same caching as for travellers, but a building is placed by its site: a road building has a
// fixed position on its edge, any other stands on a node.
Location SimCombat::location_of(const Simulation& sim, const SimBuilding& b) {
  if (sim._combat_stamp != 0 && b.loc_stamp == sim._combat_stamp) return b.loc_cache;
  Location loc;
  if (b.site == "road") {
    loc.edge = sim.map().edge_index(b.edge_id);
    loc.coord = b.edge_pos;
  } else {
    loc.node = sim.map().node_index(b.node_id);
  }
  if (sim._combat_stamp != 0) {
    b.loc_cache = loc;
    b.loc_stamp = sim._combat_stamp;
  }
  return loc;
}

Location SimCombat::node_location(const Simulation& sim, const std::string& node_id) {
  Location loc;
  loc.node = sim.map().node_index(node_id);
  return loc;
}

// Measures along a single edge and never across a node. On an edge of length 10, a point at 3 is 3
// from end a and 7 from end b. Two points on different edges are INF apart even when both are
// close to a shared node, and so are two different nodes. INF fails any finite range test.
double SimCombat::distance(const Simulation& sim, const Location& a, const Location& b) {
  // The index test keeps two unknown nodes, both -1, from counting as the same place.
  if (!a.on_road() && !b.on_road()) return a.node >= 0 && a.node == b.node ? 0.0 : INF;
  if (a.on_road() && b.on_road()) return a.edge == b.edge ? std::abs(a.coord - b.coord) : INF;
  const Location& road = a.on_road() ? a : b;
  const Location& node = a.on_road() ? b : a;
  const MapEdge& e = sim.map().edges()[static_cast<size_t>(road.edge)];
  if (node.node < 0) return INF;
  if (node.node == e.a_idx) return road.coord;
  if (node.node == e.b_idx) return e.length - road.coord;
  return INF;
}

void SimCombat::write_location(const Simulation& sim, const Location& loc, Value& event) {
  if (loc.on_road()) {
    event["edge"] = sim.map().edges()[static_cast<size_t>(loc.edge)].id;
    event["coord"] = loc.coord;
  } else {
    event["node"] = loc.node >= 0 ? sim.map().nodes()[static_cast<size_t>(loc.node)].id : "";
  }
}

bool SimCombat::king_aura_covers(const Simulation& sim, int64_t player_id, const Location& loc) {
  if (player_id < 0 || player_id >= static_cast<int64_t>(sim.kings.size())) return false;
  const SimKing& k = sim.kings[static_cast<size_t>(player_id)];
  // The aura works only while the king is alive and stands at a node; it stops as soon as he sets
  // out on a road.
  if (!k.alive || k.state == KingState::ON_ROAD) return false;
  int kn = location_of(sim, k).node;
  if (kn < 0) return false;
  // At a node the location must be the king's own. On a road the whole edge is covered if either
  // end is the king's node, with no limit on distance.
  if (!loc.on_road()) return loc.node == kn;
  const MapEdge& e = sim.map().edges()[static_cast<size_t>(loc.edge)];
  return e.a_idx == kn || e.b_idx == kn;
}

// Kinds are tried in a fixed order: groups, heroes, kings, dragon, road buildings, nodes. A group
// at distance 4 is therefore chosen over a hero at 1 when both are in range. Among groups, and
// among road buildings, the nearest wins, with ties going to the earlier entry; for heroes and
// kings the first in range is taken. With buildings_only set and allow_structures false, nothing
// can be found.
CombatTarget SimCombat::_pick_target(const Simulation& sim, int64_t owner_id, const Location& loc,
                                     double attack_range, bool buildings_only,
                                     bool allow_structures) {
  CombatTarget t;
  if (!buildings_only) {
    double best = INF;
    // The flat candidate list is kept while a tick resolves (nothing moves
    // then); a call from outside combat builds it afresh.
    if (sim._combat_stamp == 0) sim._group_candidates_valid = false;
    if (!sim._group_candidates_valid) {
      sim._group_candidates.clear();
      for (const auto& [id, g] : sim.groups)
        sim._group_candidates.push_back({id, g.owner_id, sim.team_of(g.owner_id), &g, location_of(sim, g)});
      sim._group_candidates_valid = true;
    }
    const int64_t team = sim.team_of(owner_id);
    for (const Simulation::GroupCandidate& c : sim._group_candidates) {
      // This also keeps neutral attackers off neutral groups. The team test below is skipped when
      // either side is neutral, so a shared team value cannot make them allies.
      if (c.owner == owner_id) continue;  // hostility as is_hostile, on cached teams
      if (owner_id != NEUTRAL && c.owner != NEUTRAL && c.team == team) continue;
      // The list can still hold a group that has lost all its units, and such a group must not
      // draw a hit.
      if (c.group->units.empty()) continue;
      double d = distance(sim, loc, c.loc);
      if (d <= attack_range && (t.kind == CombatTarget::Kind::NONE || d < best)) {
        t = {CombatTarget::Kind::GROUP, c.id, -1};
        best = d;
      }
    }
    if (t) return t;
    // Reached only when no group is in range, so troops shield heroes and kings from ordinary
    // attacks.
    for (const SimHero& h : sim.heroes)
      if (h.is_alive() && sim.is_hostile(owner_id, h.owner_id) &&
          distance(sim, loc, location_of(sim, h)) <= attack_range)
        return {CombatTarget::Kind::HERO, h.owner_id, -1};
    for (const SimKing& k : sim.kings)
      if (k.alive && sim.is_hostile(owner_id, k.owner_id) &&
          distance(sim, loc, location_of(sim, k)) <= attack_range)
        return {CombatTarget::Kind::KING, k.owner_id, -1};
    if (sim.dragon && sim.dragon->alive && sim.is_hostile(owner_id, NEUTRAL) &&
        distance(sim, loc, node_location(sim, sim.dragon->node_id)) <= attack_range)
      return {CombatTarget::Kind::DRAGON, -1, -1};
  }
  if (allow_structures) {
    double best = INF;
    // Outside a resolution the list is rebuilt for each call, for the same reason as the group
    // list above.
    if (sim._combat_stamp == 0) sim._building_candidates_valid = false;
    refresh_building_cache(sim);
    const int64_t team = sim.team_of(owner_id);
    for (const Simulation::BuildingCandidate& c : sim._road_building_candidates) {
      if (c.owner == owner_id) continue;
      if (owner_id != NEUTRAL && c.owner != NEUTRAL && c.team == team) continue;
      double d = distance(sim, loc, c.loc);
      if (d <= attack_range && (t.kind == CombatTarget::Kind::NONE || d < best)) {
        t = {CombatTarget::Kind::BUILDING, c.id, -1};
        best = d;
      }
    }
    if (t) return t;
    // From a node only that node can be attacked; from a road, both ends of the edge. An unused
    // place stays -1 and is skipped. Standing at a node gives distance 0, while from a road the
    // range must reach the end.
    int candidates[2] = {loc.node, -1};
    if (loc.on_road()) {
      const MapEdge& e = sim.map().edges()[static_cast<size_t>(loc.edge)];
      candidates[0] = e.a_idx;
      candidates[1] = e.b_idx;
    }
    for (int n : candidates) {
      if (n < 0) continue;
      // A lair is never attacked as a structure.
      if (sim._node_types[static_cast<size_t>(n)] == "lair") continue;
      int64_t owner = sim.node_owners[static_cast<size_t>(n)];
      // Unowned nodes are open to every attacker; owned ones only to those hostile to the owner.
      if (owner != NEUTRAL && !sim.is_hostile(owner_id, owner)) continue;
      Location nl;
      nl.node = n;
      double d = distance(sim, loc, nl);
      if (d <= attack_range && (t.kind == CombatTarget::Kind::NONE || d < best)) {
        t = {CombatTarget::Kind::NODE, -1, n};
        best = d;
      }
    }
  }
  return t;
}

// Targets are looked up again by id, and a group or building that no longer exists is ignored.
// Only groups have armory and aura defences applied; buildings, nodes and the dragon take the
// figure as given.
void SimCombat::_apply_damage(Simulation& sim, const CombatTarget& target, double damage,
                              int64_t attacker_id) {
  switch (target.kind) {
    case CombatTarget::Kind::NONE:
      return;
    case CombatTarget::Kind::GROUP:
      if (SimGroup* g = sim.get_group(target.id)) group_take_hit(sim, *g, damage, attacker_id);
      return;
    case CombatTarget::Kind::HERO:
      hero_take_hit(sim, sim.hero_of(target.id), damage);
      return;
    case CombatTarget::Kind::KING:
      king_take_hit(sim, sim.king_of(target.id), damage, attacker_id);
      return;
    case CombatTarget::Kind::DRAGON:
      if (!sim.dragon) return;
      sim.dragon->hp_lost += damage;
      if (sim.dragon->hp_lost >= sim.dragon_max_hp()) sim.kill_dragon(attacker_id);
      return;
    case CombatTarget::Kind::BUILDING: {
      SimBuilding* b = sim.get_building(target.id);
      if (!b) return;
      b->hp_lost += damage;
      if (b->hp_lost >= sim.building_max_hp(*b)) {
        // The event is filled before the erase because b points into sim.buildings and cannot be
        // read afterwards. The change notice follows the erase so that later attackers do not get
        // the destroyed building from the cached list.
        Value ev = {{"type", "building_destroyed"}, {"building", b->type_id},
                    {"player", b->owner_id}, {"reason", "combat"}};
        sim.buildings.erase(target.id);
        sim._buildings_changed();
        sim._emit(std::move(ev));
      }
      return;
    }
    case CombatTarget::Kind::NODE: {
      const std::string& node_id = sim.map().nodes()[static_cast<size_t>(target.node)].id;
      double& lost = sim.node_hp_lost[static_cast<size_t>(target.node)];
      lost += damage;
      // Damage to a node adds up across hits and attackers; whoever brings it to the maximum makes
      // the capture.
      if (lost >= sim.node_max_hp(node_id)) sim.apply_node_capture(node_id, attacker_id);
      return;
    }
  }
}

// Attacks are resolved one after another, not at once: a unit killed by an earlier group does not
// strike back in this tick. The order of the steps and of the ids therefore affects the result,
// and changing it would change how a recorded match plays back.
void SimCombat::resolve(Simulation& sim) {
  const double DT = Simulation::DT;
  CombatStamp stamp(sim);
  // Movement and commands may have changed the match since the last resolution, so both sets of
  // caches are dropped before their first use.
  sim._groups_changed();
  sim._buildings_changed();
  // 1. Cooldowns.
  for (auto& [id, g] : sim.groups)
    for (UnitPtr& u : g.units) u->cooldown = std::max(0.0, u->cooldown - DT);
  for (SimHero& h : sim.heroes) {
    if (!h.is_alive()) continue;
    // Stopping at zero means that waiting builds up no credit for extra attacks later.
    h.cooldown = std::max(0.0, h.cooldown - DT);
    h.skill_cooldown = std::max(0.0, h.skill_cooldown - DT);
  }
  for (auto& [id, b] : sim.buildings) b.cooldown = std::max(0.0, b.cooldown - DT);
  if (sim.dragon && sim.dragon->alive) sim.dragon->cooldown = std::max(0.0, sim.dragon->cooldown - DT);

  // 2. Unit attacks.
  std::vector<std::pair<double, bool>> missed;
  // The figures of each unit type of the group in turn, looked up once per
  // type: they depend on the owner's grades, which only commands change.
  std::vector<std::pair<std::string_view, UnitStats>> type_stats;
  // The ids are collected beforehand because hits can remove groups during the loop; one that has
  // gone is skipped when looked up.
  for (int64_t gid : Simulation::sorted_ids(sim.groups)) {
    if (sim.match_over) return;
    SimGroup* g = sim.get_group(gid);
    if (!g) continue;
    // The loop runs over a copy of the roster, so changes to the group's own unit list cannot
    // disturb it.
    const std::vector<UnitPtr> roster = g->units;
    const Location loc = location_of(sim, *g);
    // Reaches (and the buildings-only flag) for which a unit of this group
    // found nothing to hit since the last hit: a search from the same place
    // with the same reach in an unchanged match finds nothing again, so the
    // group's other idle units skip it. Any hit may change the match, and
    // clears the list.
    missed.clear();
    type_stats.clear();
    for (const UnitPtr& u : roster) {
      if (sim.match_over) return;
      // Looked up again for each unit, since the previous unit's hit may have led to the group's
      // removal.
      g = sim.get_group(gid);
      if (!g) break;
      if (u->cooldown > 0.0) continue;
      const int64_t owner = g->owner_id;
      const UnitStats* known = nullptr;
      for (const auto& [type, figures] : type_stats)
        if (type == u->type) {
          known = &figures;
          break;
        }
      if (!known) {
        type_stats.emplace_back(u->type, sim.unit_stats_of(owner, u->type));
        known = &type_stats.back().second;
      }
      const UnitStats st = *known;
      // The roster copy may still hold a unit whose health has run out, and it must not attack.
      if (u->hp_lost >= st.hp) continue;
      const std::pair<double, bool> reach{st.attack_range, st.targets_buildings_only};
      if (std::find(missed.begin(), missed.end(), reach) != missed.end()) continue;
      // Neutral units are not allowed structures, so they never attack buildings or capture nodes.
      CombatTarget target =
          _pick_target(sim, owner, loc, st.attack_range, st.targets_buildings_only, owner != NEUTRAL);
      if (!target) {
        missed.push_back(reach);
        continue;
      }
      missed.clear();
      // The cooldown starts only when a target was found. A unit with nothing in range stays ready
      // and strikes in the first tick that brings one.
      u->cooldown = st.attack_period;
      double damage = st.damage;
      if (owner != NEUTRAL) {
        // Forge and aura multiply: damage 10 with a forge ratio of 1.5 and a king attack ratio of
        // 1.2 gives 18. The target's own defences are applied afterwards, in group_take_hit.
        damage = damage * forge_ratio(sim, owner);
        if (king_aura_covers(sim, owner, loc))
          damage = damage * sim._king_attack_ratio;
      }
      _apply_damage(sim, target, damage, owner);
    }
  }

  // 3. Hero attacks.
  for (SimHero& h : sim.heroes) {
    if (sim.match_over) return;
    if (!h.is_alive() || h.cooldown > 0.0) continue;
    const Value& def = sim.data().hero_def(h.archetype);
    // Heroes may hit everything a player's unit may, structures included, but their damage comes
    // from hero_damage without the forge and aura steps used for units.
    CombatTarget target = _pick_target(sim, h.owner_id, location_of(sim, h),
                                       read_num(def, "attack_range", 0.0), false, true);
    if (!target) continue;
    h.cooldown = read_num(def, "attack_period", 1.0);
    _apply_damage(sim, target, sim.hero_damage(h.owner_id), h.owner_id);
  }

  // 4. Tower attacks.
  for (int64_t bid : Simulation::sorted_ids(sim.buildings)) {
    if (sim.match_over) return;
    SimBuilding* b = sim.get_building(bid);
    if (!b) continue;
    const Value& def = sim.data().building_def(b->type_id);
    // Only building types with an attack_range act as towers; the rest are passed over.
    if (!has_key(def, "attack_range") || b->cooldown > 0.0) continue;
    // Towers attack groups, heroes, kings and the dragon, but no structures.
    CombatTarget target = _pick_target(sim, b->owner_id, location_of(sim, *b),
                                       read_num(def, "attack_range", 0.0), false, false);
    if (!target) continue;
    b->cooldown = read_num(def, "attack_period", 1.0);
    double damage = read_num(sim.building_stats_of(b->owner_id, b->type_id), "damage", 0.0);
    _apply_damage(sim, target, damage, b->owner_id);
  }

  // 5. Dragon attack.
  if (sim.match_over) return;
  if (sim.dragon && sim.dragon->alive && sim.dragon->cooldown <= 0.0) {
    const Value& cfg = sim.dragon_cfg();
    // The dragon attacks as NEUTRAL from its own node, so neutral groups are spared.
    CombatTarget target = _pick_target(sim, NEUTRAL, node_location(sim, sim.dragon->node_id),
                                       read_num(cfg, "attack_range", 0.0), false, false);
    if (target) {
      sim.dragon->cooldown = read_num(cfg, "attack_period", 1.0);
      _apply_damage(sim, target, read_num(cfg, "damage", 0.0), NEUTRAL);
    }
  }
}

// Unlike a normal hit, this damages several units together. With five units and n = 3, the first
// three each take the full reduced damage and the other two none. The group may be gone on return.
// The return value is the n passed in, so callers pass no more than unit_count().
int64_t SimCombat::strike_units(Simulation& sim, int64_t group_id, double damage, int64_t n,
                                int64_t attacker_id) {
  SimGroup* g = sim.get_group(group_id);
  if (!g) return 0;
  // Worked out once for the whole strike, so the units struck all take the same amount.
  damage = reduced_damage(sim, *g, damage);
  for (int64_t i = 0; i < n && i < g->unit_count(); ++i) g->units[static_cast<size_t>(i)]->hp_lost += damage;
  std::vector<UnitPtr> survivors;
  std::vector<UnitPtr> dead;
  // The dead are gathered in a separate list first, because the next loop erases from g->units.
  for (const UnitPtr& u : g->units)
    (u->hp_lost >= sim.unit_stats_of(g->owner_id, u->type).hp ? dead : survivors).push_back(u);
  for (const UnitPtr& u : dead) {
    // Each death is noted while the group still stands where it died.
    note_death(sim, *g, u->type, attacker_id);
    g->units.erase(std::find(g->units.begin(), g->units.end(), u));
  }
  if (g->units.empty()) sim._remove_group(group_id);
  return n;
}

CommandResult SimCombat::cast_skill(Simulation& sim, SimHero& hero, const Value& skill) {
  const double ratio = sim.hero_ratio(hero);
  const std::string effect = read_text(skill, "effect");
  if (effect == "shield") {
    // Casting replaces what is left of the old shield and does not add to it.
    hero.shield = read_num(skill, "shield", 0.0) * ratio;
    return {{"ok", true}, {"shield", hero.shield}};
  }
  if (effect != "strike") return Simulation::_fail("unknown skill effect");

  const Location loc = location_of(sim, hero);
  const double radius = read_num(skill, "radius", 0.0);
  const double damage = read_num(skill, "damage", 0.0) * ratio;
  // One budget is shared by groups, heroes and kings, and each unit struck uses one. With 5
  // targets and groups of 3 and 4 units in reach, the nearer group takes 3 strikes, the other 2,
  // and no hero or king is hit.
  int64_t budget = read_whole(skill, "max_targets", 1);
  int64_t hits = 0;
  const int64_t owner = hero.owner_id;

  // Ids are kept instead of pointers because strike_units may remove groups while the list is
  // worked through.
  std::vector<std::pair<double, int64_t>> candidates;
  for (const auto& [id, g] : sim.groups) {
    if (g.units.empty() || !sim.is_hostile(owner, g.owner_id)) continue;
    double d = distance(sim, loc, location_of(sim, g));
    if (d <= radius) candidates.emplace_back(d, id);
  }
  // Nearest groups come first; the stable sort keeps equal distances in the order in which they
  // were found, so the outcome is repeatable.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const auto& x, const auto& y) { return x.first < y.first; });
  for (const auto& [d, id] : candidates) {
    if (budget <= 0) break;
    SimGroup* g = sim.get_group(id);
    if (!g) continue;
    int64_t n = std::min(budget, g->unit_count());
    strike_units(sim, id, damage, n, owner);
    budget -= n;
    hits += n;
  }
  for (SimHero& h : sim.heroes) {
    if (budget <= 0) break;
    // `hero` must be an element of sim.heroes for the address test to recognise the caster.
    if (&h == &hero || !h.is_alive() || !sim.is_hostile(owner, h.owner_id)) continue;
    if (distance(sim, loc, location_of(sim, h)) > radius) continue;
    hero_take_hit(sim, h, damage);
    --budget;
    ++hits;
  }
  for (SimKing& k : sim.kings) {
    if (budget <= 0) break;
    if (!k.alive || !sim.is_hostile(owner, k.owner_id)) continue;
    if (distance(sim, loc, location_of(sim, k)) > radius) continue;
    king_take_hit(sim, k, damage, owner);
    --budget;
    ++hits;
  }
  // A strike that hits nothing is reported as a failure; no health has been changed at that point.
  if (hits == 0) return Simulation::_fail("no target in range");
  return {{"ok", true}, {"hits", hits}};
}

// Has no target budget: every hostile unit, hero and king within the radius is struck. Since the
// centre is a node, the radius reaches along the edges that meet there, but not to other nodes.
CommandResult SimCombat::dragon_strike(Simulation& sim, int64_t caster, const std::string& node_id) {
  const Location loc = node_location(sim, node_id);
  const Value& cfg = sim.dragon_cfg();
  const double radius = read_num(cfg, "strike_radius", 0.0);
  const double damage = read_num(cfg, "strike_damage", 0.0);
  int64_t hits = 0;
  // Collected ids are used here too, as strike_units can remove the group it strikes.
  for (int64_t id : Simulation::sorted_ids(sim.groups)) {
    SimGroup* g = sim.get_group(id);
    if (!g || g->units.empty() || !sim.is_hostile(caster, g->owner_id)) continue;
    if (distance(sim, loc, location_of(sim, *g)) > radius) continue;
    // The whole group is struck, so the count added is its size before the losses.
    hits += strike_units(sim, id, damage, g->unit_count(), caster);
  }
  for (SimHero& h : sim.heroes) {
    if (!h.is_alive() || !sim.is_hostile(caster, h.owner_id)) continue;
    if (distance(sim, loc, location_of(sim, h)) > radius) continue;
    hero_take_hit(sim, h, damage);
    ++hits;
  }
  for (SimKing& k : sim.kings) {
    if (!k.alive || !sim.is_hostile(caster, k.owner_id)) continue;
    if (distance(sim, loc, location_of(sim, k)) > radius) continue;
    king_take_hit(sim, k, damage, caster);
    ++hits;
  }
  if (hits == 0) return Simulation::_fail("no target at that node");
  return {{"ok", true}, {"hits", hits}};
}

}  // namespace vh
