// Economy and movement phases of one tick.
#include <algorithm>

#include "sim/Simulation.h"

namespace vh {

// Runs three independent passes: regular income for living players, market payouts, then hero mana
// and respawns.
void Simulation::_tick_economy() {
  for (SimPlayer& p : players) {
    if (!p.alive) continue;
    p.bravery = std::min(p.bravery + bravery_regen_of(p.id) * DT, _bravery_cap);
    double gold = _gold_income * DT;
    p.gold += gold;
    p.stats.gold_earned += gold;
  }

  const double period = read_num(data().building_def("market"), "income_period", 0.0);
  for (auto& [id, b] : buildings) {
    if (b.type_id != "market" || !_valid_player(b.owner_id)) continue;
    b.income_timer += DT;
    // Subtracting the period instead of resetting the timer carries the remainder over: a timer at
    // 10.5 with a period of 10 pays once and keeps 0.5. The period test also stops the loop from
    // running forever when no income_period is set. eliminate_player leaves the timer alone, so a
    // market that changes hands pays its new owner for the cycle already begun.
    while (period > 0.0 && b.income_timer >= period) {
      b.income_timer -= period;
      double pay = read_num(building_stats_of(b.owner_id, "market"), "gold_per_cycle", 0.0);
      SimPlayer& owner = players[static_cast<size_t>(b.owner_id)];
      owner.gold += pay;
      owner.stats.gold_earned += pay;
    }
  }

  for (SimHero& h : heroes) {
    if (!_valid_player(h.owner_id)) continue;
    if (h.is_alive()) {
      const Value& def = data().hero_def(h.archetype);
      h.mana = std::min(h.mana + read_num(def, "mana_regen_per_sec", 0.0) * DT,
                        read_num(def, "mana_max", 0.0));
    } else if (!h.dead_forever) {
      h.respawn_timer -= DT;
      // Only hp_lost and cooldown are reset here. kill_hero has already zeroed mana, skill
      // cooldown and shield, so the hero returns to the castle with no mana.
      if (h.respawn_timer <= 0.0) {
        h.state = HeroState::AT_NODE;
        h.node_id = players[static_cast<size_t>(h.owner_id)].castle_id;
        h.edge_id.clear();
        h.hp_lost = 0.0;
        h.cooldown = 0.0;
        _emit({{"type", "hero_respawned"}, {"player", h.owner_id}});
      }
    }
  }
}

// Travellers move one after another and progress changes at once, so later ones measure against
// the new positions of those before them.
void Simulation::_tick_movement() {
  // Arrivals wait until the loop is done, because _handle_group_arrival may remove a group from
  // the container being walked. Until then a group at the end of its road is still ON_ROAD and
  // still holds up hostile ones.
  std::vector<int64_t> arrivals;
  for (auto& [id, g] : groups) {
    if (g.state != GroupState::ON_ROAD) continue;
    double step_dist = _group_speed(g) * DT;
    g.progress += _allowed_advance(g.owner_id, g.edge_id, g.from_node, g.progress, step_dist,
                                   _group_range_vs_units(g), _group_range_vs_buildings(g));
    if (g.progress >= map().edge_length(g.edge_id)) arrivals.push_back(id);
  }
  for (int64_t id : arrivals)
    if (SimGroup* g = get_group(id)) _handle_group_arrival(*g);

  for (SimHero& h : heroes) {
    if (h.state != HeroState::ON_ROAD) continue;
    const Value& def = data().hero_def(h.archetype);
    double range = read_num(def, "attack_range", 0.0);
    h.progress += _allowed_advance(h.owner_id, h.edge_id, h.from_node, h.progress,
                                   read_num(def, "move_speed", 0.0) * DT, range, range);
    if (h.progress >= map().edge_length(h.edge_id)) _arrive_at_node(h);
  }

  const double king_speed = read_num(data().game, "king_move_speed", 0.0);
  for (SimKing& k : kings) {
    if (!k.alive || k.state != KingState::ON_ROAD) continue;
    // A king advances without _allowed_advance, so enemies on the road do not stop him, although
    // he does stop hostile groups and heroes.
    k.progress += king_speed * DT;
    if (k.progress >= map().edge_length(k.edge_id)) _arrive_at_node(k);
  }
}

// Shortens a step so that the mover halts at its range from the nearest hostile target ahead.
// Positions are compared as distances from a. Example: length 100, mover from b at progress 20 is
// at 80, enemy from a at progress 50 is at 50. The gap is 30, so with range 25 a step of 8 becomes
// 5. A negative range skips that kind of target.
double Simulation::_allowed_advance(int64_t owner_id, std::string_view edge_id,
                                    std::string_view from_node, double progress, double step_dist,
                                    double range_vs_units, double range_vs_buildings) const {
  const MapEdge* e = map().edge(edge_id);
  if (!e) return std::max(step_dist, 0.0);
  const bool from_a = from_node == e->a;
  const double coord = from_a ? progress : e->length - progress;
  const double dir = from_a ? 1.0 : -1.0;
  double allowance = step_dist;
  auto coord_of = [&](const SimTraveller& t) { return t.from_node == e->a ? t.progress : e->length - t.progress; };
  auto consider = [&](double other_coord, double range) {
    double gap = (other_coord - coord) * dir;
    // Targets behind or level with the mover are ignored. One already within range makes the
    // allowance negative, which the final max turns into standing still.
    if (gap > 0.0) allowance = std::min(allowance, gap - range);
  };
  if (range_vs_units >= 0.0) {
    for (const auto& [id, g] : groups)
      if (g.state == GroupState::ON_ROAD && g.edge_id == edge_id && is_hostile(owner_id, g.owner_id))
        consider(coord_of(g), range_vs_units);
    for (const SimHero& h : heroes)
      if (h.state == HeroState::ON_ROAD && h.edge_id == edge_id && is_hostile(owner_id, h.owner_id))
        consider(coord_of(h), range_vs_units);
    for (const SimKing& k : kings)
      if (k.alive && k.state == KingState::ON_ROAD && k.edge_id == edge_id &&
          is_hostile(owner_id, k.owner_id))
        consider(coord_of(k), range_vs_units);
  }
  if (range_vs_buildings >= 0.0) {
    for (const auto& [id, b] : buildings)
      if (b.site == "road" && b.edge_id == edge_id && is_hostile(owner_id, b.owner_id))
        consider(b.edge_pos, range_vs_buildings);
  }
  return std::max(allowance, 0.0);
}

// At an allied node the units join the owner's stationed group if there is one, otherwise the
// group is stationed itself. At any other node it stays as AT_NODE.
void Simulation::_handle_group_arrival(SimGroup& group) {
  // Copied first, because to_node is cleared below.
  std::string dest = group.to_node;
  group.edge_id.clear();
  group.from_node.clear();
  group.to_node.clear();
  group.progress = 0.0;
  group.node_id = dest;
  if (_is_allied_node(group.owner_id, dest)) {
    SimGroup* host = _stationed_group(dest, group.owner_id);
    if (host && host != &group) {
      for (UnitPtr& u : group.units) host->units.push_back(std::move(u));
      // `group` no longer exists after this call, so the method has to return at once.
      _remove_group(group.id);
      return;
    }
    group.state = GroupState::IN_CAMP;
  } else {
    group.state = GroupState::AT_NODE;
  }
}

namespace {
template <class T>
void land(T& t) {
  // Must come before to_node is cleared.
  t.node_id = t.to_node;
  t.edge_id.clear();
  t.from_node.clear();
  t.to_node.clear();
  t.progress = 0.0;
}
}  // namespace

void Simulation::_arrive_at_node(SimHero& hero) {
  land(hero);
  hero.state = HeroState::AT_NODE;
}

void Simulation::_arrive_at_node(SimKing& king) {
  land(king);
  king.state = KingState::AT_NODE;
}

// For each owner the group with the lowest id becomes the host: with groups 4, 7 and 9 of one
// owner, the units of 7 and 9 move into 4. node_id must not be a view of a group's own string,
// since that group may be removed here.
void Simulation::_merge_stationed_at(std::string_view node_id) {
  std::vector<std::pair<int64_t, int64_t>> hosts;  // owner -> host id
  for (int64_t id : sorted_ids(groups)) {
    SimGroup* g = get_group(id);
    if (!g || g->state != GroupState::IN_CAMP || g->node_id != node_id) continue;
    auto it = std::find_if(hosts.begin(), hosts.end(),
                           [&](const auto& h) { return h.first == g->owner_id; });
    if (it == hosts.end()) {
      hosts.emplace_back(g->owner_id, id);
      continue;
    }
    SimGroup* host = get_group(it->second);
    for (UnitPtr& u : g->units) host->units.push_back(std::move(u));
    _remove_group(id);
  }
}

}  // namespace vh
