// The ten player commands. Each checks its arguments in a fixed order and
// either refuses with an English text, changing nothing, or applies its
// whole effect at once.
#include <cmath>
#include <limits>

#include "sim/SimCombat.h"
#include "sim/SimVision.h"
#include "sim/Simulation.h"
#include "core/TextFormat.h"

namespace vh {

namespace {
constexpr int64_t INT64_MAXV = std::numeric_limits<int64_t>::max();

// A split count: a whole number within the 64-bit range, else nothing.
std::optional<int64_t> split_count(const Value& v) {
  // An unsigned JSON number also answers true to is_number_integer, so this branch comes first;
  // otherwise a value above 2^63 - 1 would reach get<int64_t> and turn negative.
  if (v.is_number_unsigned()) {
    uint64_t u = v.get<uint64_t>();
    if (u > static_cast<uint64_t>(INT64_MAXV)) return std::nullopt;
    return static_cast<int64_t>(u);
  }
  if (v.is_number_integer()) return v.get<int64_t>();
  // Whole reals count as integers: 3.0 gives 3, 2.5 gives nothing. The range is tested before the
  // cast because converting an out-of-range real is undefined. The sign is left to cmd_split,
  // which refuses counts below 1.
  if (v.is_number_float()) {
    double d = v.get<double>();
    // 2^63 itself is outside the range.
    if (!std::isfinite(d) || std::trunc(d) != d || d >= 9223372036854775808.0 ||
        d < -9223372036854775808.0)
      return std::nullopt;
    return static_cast<int64_t>(d);
  }
  return std::nullopt;
}

// Puts a group, hero or king at the start of a road. Callers set ON_ROAD themselves, as the state
// enum differs by type. An empty node_id marks that the traveller stands at no node.
template <class T>
void leave_node(T& t, const std::string& edge_id, const std::string& from, const std::string& to) {
  t.edge_id = edge_id;
  t.from_node = from;
  t.to_node = to;
  t.node_id.clear();
  t.progress = 0.0;
}
}  // namespace

CommandResult Simulation::_fail(const std::string& message) {
  return {{"ok", false}, {"error", message}};
}

// Null means the check passed, an error record means refuse; the other check helpers share this
// convention. Every command runs it first, because the player id later serves as an index into
// players.
CommandResult Simulation::_common_checks(int64_t player_id) const {
  if (match_over) return _fail("match is over");
  if (!_valid_player(player_id)) return _fail(format_text("unknown player: %d", {player_id}));
  return nullptr;
}

// Bars only a castle held by another, non-hostile player. Unowned, own and enemy castles pass, as
// do nodes of other types, allied camps included.
CommandResult Simulation::_castle_destination_error(int64_t player_id, const std::string& dest) const {
  int64_t owner = node_owner(dest);
  if (map().node_type(dest) == "castle" && owner != NEUTRAL && owner != player_id &&
      !is_hostile(player_id, owner))
    return _fail("cannot send towards an allied castle");
  return nullptr;
}

// Shared by groups and heroes; who only names the traveller in the text. The edge must exist and
// touch the node before its other end means anything, so the castle rule comes last.
CommandResult Simulation::_departure_error(int64_t player_id, const std::string& edge_id,
                                           const std::string& node_id, std::string_view who) const {
  if (!map().has_edge(edge_id)) return _fail("unknown edge: " + edge_id);
  if (!map().is_edge_adjacent_to(edge_id, node_id))
    return _fail(format_text("edge '%s' is not adjacent to the %s's node '%s'", {edge_id, who, node_id}));
  return _castle_destination_error(player_id, map().edge_other_end(edge_id, node_id));
}

// Compares the unrounded balance: 99.9 gold does not cover a cost of 100, exactly 100 does. Paying
// is a separate step, _spend_gold.
CommandResult Simulation::_gold_error(int64_t player_id, int64_t cost) const {
  double gold = players[static_cast<size_t>(player_id)].gold;
  if (gold < static_cast<double>(cost))
    return _fail(format_text("not enough gold (need %d, have %d)", {cost, truncate_real(gold)}));
  return nullptr;
}

CommandResult Simulation::cmd_create_units(int64_t player_id, const std::string& unit_id, int64_t count) {
  if (auto err = _common_checks(player_id); !err.is_null()) return err;
  if (!data().is_unit_type(unit_id)) return _fail("unknown unit type: " + unit_id);
  if (count < 1) return _fail("count must be >= 1");
  SimPlayer& p = players[static_cast<size_t>(player_id)];
  const int64_t unit_cost = data().bravery_cost(unit_id);
  int64_t cost = 0;
  // On overflow the builtin leaves a wrapped product in cost, so the flag is tested before cost is
  // compared. Such a price is refused as unaffordable, with the largest 64-bit number shown as the
  // need.
  bool overflow = __builtin_mul_overflow(unit_cost, count, &cost);
  if (overflow || p.bravery < static_cast<double>(cost))
    return _fail(format_text("not enough bravery (need %d, have %d)",
                             {overflow ? INT64_MAXV : cost, truncate_real(p.bravery)}));
  // The test below compares with the room left, since pop + count could overflow. With a limit of
  // 200 and 190 in use, five units at cost 2 fit; six cost 12 and are refused.
  const int64_t pop = get_pop(player_id);
  // A unit weighs at least 1 here, so even a type that costs nothing cannot
  // make one command create more units than the limit.
  if (cost > _pop_max - pop || count > _pop_max - pop)
    return _fail(format_text("population limit reached (max %d)", {_pop_max}));

  p.bravery -= static_cast<double>(cost);
  p.stats.bravery_spent += static_cast<double>(cost);
  p.stats.units_created.add(unit_id, count);
  // New units join the player's group already stationed at the castle; a group is made only when
  // there is none.
  SimGroup* g = _stationed_group(p.castle_id, player_id);
  if (!g) {
    g = &_new_group(player_id);
    g->state = GroupState::IN_CAMP;
    g->node_id = p.castle_id;
  }
  g->add_units(unit_id, count);
  return {{"ok", true}, {"group_id", g->id}};
}

CommandResult Simulation::cmd_send_group(int64_t player_id, int64_t group_id, const std::string& edge_id) {
  if (auto err = _common_checks(player_id); !err.is_null()) return err;
  SimGroup* g = get_group(group_id);
  if (!g) return _fail(format_text("unknown group: %d", {group_id}));
  if (g->owner_id != player_id)
    return _fail(format_text("group %d is not owned by player %d", {group_id, player_id}));
  // Must precede the edge check: on a road node_id is empty, so there is no node to compare the
  // edge with.
  if (g->state == GroupState::ON_ROAD) return _fail("group is committed to a road and cannot turn back");
  if (auto err = _departure_error(player_id, edge_id, g->node_id, "group"); !err.is_null()) return err;
  std::string from = g->node_id;
  leave_node(*g, edge_id, from, map().edge_other_end(edge_id, from));
  g->state = GroupState::ON_ROAD;
  return {{"ok", true}};
}

// Works in two passes: the whole order is first checked into wanted, and only then do units change
// hands. A bad entry late in counts thus leaves the group intact and draws no group id.
CommandResult Simulation::cmd_split(int64_t player_id, int64_t group_id, const Value& counts,
                                    const std::string& edge_id) {
  if (auto err = _common_checks(player_id); !err.is_null()) return err;
  SimGroup* g = get_group(group_id);
  if (!g) return _fail(format_text("unknown group: %d", {group_id}));
  if (g->owner_id != player_id)
    return _fail(format_text("group %d is not owned by player %d", {group_id, player_id}));
  if (g->state == GroupState::ON_ROAD) return _fail("groups on a road cannot be split");
  if (!counts.is_object() || counts.empty()) return _fail("nothing to send");
  std::vector<std::pair<std::string, int64_t>> wanted;
  for (auto it = counts.begin(); it != counts.end(); ++it) {
    if (!data().is_unit_type(it.key())) return _fail("unknown unit type in split");
    std::optional<int64_t> n = split_count(it.value());
    if (!n || *n < 1) return _fail("split counts must be positive integers");
    if (*n > g->count_of_type(it.key()))
      return _fail(format_text("not enough %s in group %d", {it.key(), group_id}));
    wanted.emplace_back(it.key(), *n);
  }
  if (auto err = _departure_error(player_id, edge_id, g->node_id, "group"); !err.is_null()) return err;

  const std::string from = g->node_id;
  SimGroup& fresh = _new_group(player_id);
  std::vector<UnitPtr> kept;
  // Hands over the first n units of each wanted type and keeps the others in their old order. With
  // three fighters, one rider and a wish for 2 fighters, the first two fighters leave, left
  // reaches 0, and the third fighter and the rider stay. The unit objects themselves move, so
  // their condition goes with them.
  for (UnitPtr& u : g->units) {
    int64_t* left = nullptr;
    for (auto& w : wanted)
      if (w.first == u->type) left = &w.second;
    if (left && *left > 0) {
      --*left;
      fresh.units.push_back(std::move(u));
    } else {
      kept.push_back(std::move(u));
    }
  }
  g->units = std::move(kept);
  leave_node(fresh, edge_id, from, map().edge_other_end(edge_id, from));
  fresh.state = GroupState::ON_ROAD;
  // Read before the old group may be removed, which happens when the order took all its units.
  const int64_t fresh_id = fresh.id;
  if (g->units.empty()) _remove_group(group_id);
  return {{"ok", true}, {"group_id", fresh_id}};
}

CommandResult Simulation::cmd_upgrade_unit(int64_t player_id, const std::string& unit_id) {
  if (auto err = _common_checks(player_id); !err.is_null()) return err;
  // Without this check an unknown type would get an empty grade entry, whose upgrade_cost reads as
  // 0, and the upgrade would be free.
  if (!data().is_unit_type(unit_id)) return _fail("unknown unit type: " + unit_id);
  return _raise_grade(player_id, unit_id, false);
}

CommandResult Simulation::cmd_upgrade_building(int64_t player_id, const std::string& building_id) {
  if (auto err = _common_checks(player_id); !err.is_null()) return err;
  if (!data().is_building_type(building_id)) return _fail("unknown building type: " + building_id);
  return _raise_grade(player_id, building_id, true);
}

// Grades belong to a player and a type, not to single units or buildings. They are indexes 0 to 9:
// from 8 the next is 9 and allowed, from 9 it would be 10 and is refused.
CommandResult Simulation::_raise_grade(int64_t player_id, const std::string& type, bool building) {
  SimPlayer& p = players[static_cast<size_t>(player_id)];
  const int64_t next = (building ? p.building_grade_of(type) : p.grade_of(type)) + 1;
  if (next >= SimData::GRADE_COUNT) return _fail(format_text("%s is already at max grade", {type}));
  // The price stands in the entry of the grade being reached: going from 2 to 3 costs entry 3's
  // upgrade_cost.
  const Value& entry = building ? data().building_grade(type, next) : data().unit_grade(type, next);
  const int64_t cost = read_whole(entry, "upgrade_cost", 0);
  if (auto err = _gold_error(player_id, cost); !err.is_null()) return err;
  _spend_gold(p, cost);
  if (building)
    p.set_building_grade(type, next);
  else
    p.set_grade(type, next);
  return {{"ok", true}, {"grade", next}};
}

// Keeps the balance and the spending statistic in step. It checks nothing, so callers run
// _gold_error with the same cost first.
void Simulation::_spend_gold(SimPlayer& p, int64_t cost) {
  p.gold -= static_cast<double>(cost);
  p.stats.gold_spent += static_cast<double>(cost);
}

// Handles new buildings and repairs alike. The definition's site decides what site_id names: a
// node for "camp", an edge for anything else.
CommandResult Simulation::cmd_build(int64_t player_id, const std::string& building_id,
                                    const std::string& site_id) {
  if (auto err = _common_checks(player_id); !err.is_null()) return err;
  if (!data().is_building_type(building_id)) return _fail("unknown building type: " + building_id);
  const Value& def = data().building_def(building_id);
  const int64_t cost = read_whole(building_stats_of(player_id, building_id), "build_cost", 0);
  const bool camp_site = read_text(def, "site") == "camp";
  SimBuilding* existing = nullptr;
  if (camp_site) {
    if (!map().has_node(site_id)) return _fail("unknown node: " + site_id);
    if (map().node_type(site_id) != "camp") return _fail("camp buildings can only be built on camps");
    if (node_owner(site_id) != player_id)
      return _fail(format_text("node '%s' is not owned by player %d", {site_id, player_id}));
    existing = building_at_node(site_id);
  } else {
    const MapEdge* e = map().edge(site_id);
    if (!e) return _fail("unknown edge: " + site_id);
    // Holding one end of the road is enough. A teammate's node does not count, since owners are
    // compared with the player id itself.
    if (node_owner(e->a) != player_id && node_owner(e->b) != player_id)
      return _fail(format_text("road '%s' is not adjacent to a node owned by player %d",
                               {site_id, player_id}));
    existing = building_on_edge(site_id);
  }
  SimPlayer& p = players[static_cast<size_t>(player_id)];
  // On an occupied site the player may only repair a damaged building of his own and of the same
  // type. The full build cost is due whatever the damage. This comes before the limit test, so a
  // player at the limit can still repair.
  if (existing) {
    if (existing->owner_id != player_id || existing->type_id != building_id)
      return _fail("site already has a building");
    if (existing->hp_lost <= 0.0) return _fail("building is not damaged");
    if (auto err = _gold_error(player_id, cost); !err.is_null()) return err;
    _spend_gold(p, cost);
    existing->hp_lost = 0.0;
    return {{"ok", true}, {"building_id", existing->id}, {"repaired", true}};
  }
  const Value& limit = member(def, "limit_per_player");
  // Without a numeric limit_per_player the type is unlimited. With a limit of 2, the player's
  // third building is refused.
  if (limit.is_number()) {
    int64_t max = whole_of(limit, 0);
    if (player_building_count(player_id, building_id) >= max)
      return _fail(format_text("%s limit reached (%d per player)", {building_id, max}));
  }
  if (auto err = _gold_error(player_id, cost); !err.is_null()) return err;
  _spend_gold(p, cost);
  // The id is drawn after the last possible refusal, so a rejected order leaves _next_building_id,
  // which state_digest hashes, unchanged.
  int64_t id = _next_building_id++;
  SimBuilding& b = buildings[id];
  _buildings_changed();
  b.id = id;
  b.type_id = building_id;
  b.owner_id = player_id;
  b.site = read_text(def, "site");
  if (camp_site) {
    b.node_id = site_id;
  } else {
    b.edge_id = site_id;
    b.edge_pos = map().road_build_pos(site_id, building_id);
  }
  return {{"ok", true}, {"building_id", id}};
}

// Follows the steps of cmd_send_group, with the added rule that the hero must be alive.
CommandResult Simulation::cmd_send_hero(int64_t player_id, const std::string& edge_id) {
  if (auto err = _common_checks(player_id); !err.is_null()) return err;
  SimHero& h = hero_of(player_id);
  if (!h.is_alive()) return _fail("hero is dead");
  if (h.state == HeroState::ON_ROAD) return _fail("hero is committed to a road and cannot turn back");
  if (auto err = _departure_error(player_id, edge_id, h.node_id, "hero"); !err.is_null()) return err;
  std::string from = h.node_id;
  leave_node(h, edge_id, from, map().edge_other_end(edge_id, from));
  h.state = HeroState::ON_ROAD;
  return {{"ok", true}};
}

// Tests life, skill, cooldown and mana here and leaves further conditions to cast_skill. The hero
// may cast on a road as well as at a node.
CommandResult Simulation::cmd_cast_hero(int64_t player_id) {
  if (auto err = _common_checks(player_id); !err.is_null()) return err;
  SimHero& h = hero_of(player_id);
  if (!h.is_alive()) return _fail("hero is dead");
  const Value& skill = data().hero_skill(h.archetype);
  if (skill.empty()) return _fail("hero has no skill");
  if (h.skill_cooldown > 0.0)
    return _fail(format_text("skill is recharging (%.1f s left)", {h.skill_cooldown}));
  const double mana_cost = read_num(skill, "mana_cost", 0.0);
  if (h.mana < mana_cost)
    return _fail(format_text("not enough mana (need %d, have %d)",
                             {truncate_real(mana_cost), truncate_real(h.mana)}));
  // The hero's place before the skill: a strike may end the match but never moves him.
  const std::string node = h.state == HeroState::ON_ROAD ? h.from_node : h.node_id;
  CommandResult result = SimCombat::cast_skill(*this, h, skill);
  if (!read_bool(result, "ok", false)) return result;
  // Mana and cooldown are charged only once the skill has succeeded, so a refused cast costs
  // nothing.
  h.mana -= mana_cost;
  h.skill_cooldown = read_num(skill, "cooldown", 0.0);
  Value ev = {{"type", "hero_cast"}, {"player", player_id}, {"skill", read_text(skill, "id")}, {"node", node}};
  // The event also carries the skill's own results. A result key named type, player, skill or node
  // would replace the event's entry of that name.
  for (auto it = result.begin(); it != result.end(); ++it)
    if (it.key() != "ok") ev[it.key()] = it.value();
  _emit(std::move(ev));
  return result;
}

CommandResult Simulation::cmd_summon_dragon(int64_t player_id, const std::string& node_id) {
  if (auto err = _common_checks(player_id); !err.is_null()) return err;
  SimPlayer& p = players[static_cast<size_t>(player_id)];
  if (p.dragon_charges < 1) return _fail("no dragon charge left");
  if (!map().has_node(node_id)) return _fail("unknown node: " + node_id);
  if (map().node_type(node_id) == "lair") return _fail("the dragon will not strike its own lair");
  // Sight is asked for the player's team, not for the player alone. Neither the node's owner nor
  // its distance is tested in this command.
  if (!SimVision::is_node_visible(*this, node_id, p.team))
    return _fail(format_text("node '%s' is not visible", {node_id}));
  CommandResult result = SimCombat::dragon_strike(*this, player_id, node_id);
  if (!read_bool(result, "ok", false)) return result;
  // Spent only after a successful strike; a refusal from dragon_strike leaves the charge in place.
  p.dragon_charges -= 1;
  _emit({{"type", "dragon_strike"}, {"player", player_id}, {"node", node_id}, {"hits", result["hits"]}});
  return result;
}

// The king does not use _departure_error, because his rule is stricter: the destination must
// belong to his team. Allied castles are therefore open to him, while groups and heroes are turned
// away from them.
CommandResult Simulation::cmd_send_king(int64_t player_id, const std::string& edge_id) {
  if (auto err = _common_checks(player_id); !err.is_null()) return err;
  SimKing& k = king_of(player_id);
  if (k.state == KingState::ON_ROAD) return _fail("king is committed to a road and cannot turn back");
  if (!map().has_edge(edge_id)) return _fail("unknown edge: " + edge_id);
  if (!map().is_edge_adjacent_to(edge_id, k.node_id))
    return _fail(format_text("edge '%s' is not adjacent to the king's node '%s'", {edge_id, k.node_id}));
  std::string from = k.node_id;
  std::string dest = map().edge_other_end(edge_id, from);
  if (!_is_allied_node(player_id, dest)) return _fail("the king may only travel to nodes his team owns");
  leave_node(k, edge_id, from, dest);
  k.state = KingState::ON_ROAD;
  return {{"ok", true}};
}

}  // namespace vh
