/*
 * Creates a match, advances it tick by tick and answers questions about its state. The create
 * functions read the settings, seat the players with their heroes and kings, then place the
 * garrisons and the dragon; each step afterwards runs economy, movement and combat in that order.
 * Unit figures are gathered once per type into a shared table that the stat queries use in place
 * of the JSON records. Node owners and node damage are held by map node index and players by id,
 * while groups are added and removed through helpers that also call _groups_changed.
 */
#include "sim/Simulation.h"

#include <cmath>
#include <cstring>
#include <iostream>

#include "sim/SimCombat.h"
#include "core/TextFormat.h"

namespace vh {

// --- construction and time ---------------------------------------------------

namespace {
// Gathers the figures of each type once, so that lookups during play need not parse JSON values.
std::shared_ptr<const Simulation::UnitInfoTable> build_unit_info(const SimData& data) {
  auto table = std::make_shared<Simulation::UnitInfoTable>();
  for (auto it = data.units.begin(); it != data.units.end(); ++it) {
    const Value& def = it.value();
    UnitTypeInfo info;
    info.bravery_cost = data.bravery_cost(it.key());
    info.move_speed = data.move_speed(it.key());
    info.attack_range = read_num(def, "attack_range", 0.0);
    info.engage_range = info.attack_range;
    info.attack_period = read_num(def, "attack_period", 1.0);
    info.targets_buildings_only = read_bool(def, "targets_buildings_only", false);
    const Value& grades = member(def, "grades");
    if (grades.is_array())
      for (size_t g = 0; g < grades.size(); ++g) {
        // The two lists grow together, one entry per grade; unit_stats_of checks a grade against
        // the size of hp alone and then indexes both.
        const Value& entry = data.unit_grade(it.key(), static_cast<int64_t>(g));
        info.hp.push_back(read_num(entry, "hp", 0.0));
        info.damage.push_back(read_num(entry, "damage", 0.0));
      }
    (*table)[it.key()] = std::move(info);
  }
  // Neutral types win over unit types of the same name, as in unit_stats_of.
  for (auto it = data.neutrals.begin(); it != data.neutrals.end(); ++it) {
    const Value& def = data.neutral_def(it.key());
    UnitTypeInfo info;
    info.neutral = true;
    info.bravery_cost = data.bravery_cost(it.key());
    info.move_speed = data.move_speed(it.key());
    // The engagement range comes from unit_def, the record SimGroup's range functions read, while
    // the attack range comes from the neutral record, so the two can differ.
    info.engage_range = read_num(data.unit_def(it.key()), "attack_range", 0.0);
    info.attack_range = read_num(def, "attack_range", 0.0);
    info.targets_buildings_only = read_bool(def, "targets_buildings_only", false);
    info.xp_value = read_num(def, "xp_value", 0.0);
    // Neutrals have no grades, so each list holds exactly one value; unit_stats_of reads index 0
    // without a size check.
    info.hp = {read_num(def, "hp", 0.0)};
    info.damage = {read_num(def, "damage", 0.0)};
    info.attack_period = read_num(def, "attack_period", 1.0);
    (*table)[it.key()] = std::move(info);
  }
  return table;
}
}  // namespace

// A loadout that is not a list gives no seats. An entry that is not a record still becomes an
// empty seat, so the entries after it keep their seat numbers.
Simulation Simulation::create(std::shared_ptr<const SimData> data, std::shared_ptr<const SimMap> map,
                              int64_t player_count, const Value& loadout) {
  std::vector<SeatLoadout> seats;
  if (loadout.is_array())
    for (const Value& v : loadout) seats.push_back(SeatLoadout::from_value(v));
  return create(std::move(data), std::move(map), player_count, seats);
}

Simulation Simulation::create(std::shared_ptr<const SimData> data_in,
                              std::shared_ptr<const SimMap> map_in, int64_t player_count,
                              const std::vector<SeatLoadout>& loadout) {
  Simulation sim;
  // The pointers are stored before the references below are taken, so `data` and `map` refer to
  // objects the match itself keeps alive.
  sim.data_ptr = std::move(data_in);
  sim.map_ptr = std::move(map_in);
  const SimData& data = *sim.data_ptr;
  const SimMap& map = *sim.map_ptr;
  sim._bravery_regen = read_num(data.game, "bravery_regen_per_sec", 0.0);
  sim._bravery_regen_per_camp = read_num(data.game, "bravery_regen_per_camp", 0.0);
  sim._bravery_cap = read_num(data.game, "bravery_cap", 0.0);
  sim._gold_income = read_num(data.game, "base_gold_income_per_sec", 0.0);
  sim._pop_max = read_whole(data.game, "pop_max", 0);
  sim._unit_info = build_unit_info(data);
  // Runs parallel to node_owners, so bravery_regen_of can test a node's type by index.
  for (const MapNode& n : map.nodes()) sim._node_types.push_back(n.type);
  sim._king_attack_ratio = read_num(data.game, "king_attack_ratio", 1.0);
  sim._king_defense_ratio = read_num(data.game, "king_defense_ratio", 1.0);

  // A negative count fills every start slot of the map; zero is kept and gives a match without
  // players.
  if (player_count < 0) player_count = map.start_slot_count();
  std::string default_hero = read_text(data.hero_cfg, "default_hero", "melee");

  sim.node_owners.assign(map.nodes().size(), NEUTRAL);
  sim.node_hp_lost.assign(map.nodes().size(), 0.0);

  // Player, hero and king are appended together for each seat, so the player id is also the index
  // into all three lists. The range checks followed by indexing elsewhere depend on this. Seats
  // beyond the end of the loadout get an empty one.
  for (int64_t i = 0; i < player_count; ++i) {
    SeatLoadout seat = i < static_cast<int64_t>(loadout.size()) ? loadout[static_cast<size_t>(i)]
                                                                : SeatLoadout{};
    SimPlayer p;
    p.id = i;
    p.team = map.team_of_slot(i);
    p.castle_id = map.castle_of_slot(i);
    p.gold = read_num(data.game, "starting_gold", 0.0);
    p.bravery = read_num(data.game, "starting_bravery", 0.0);
    p.king = seat.king;
    p.standard = seat.standard;
    p.pseudo = seat.name;
    p.hero = seat.hero;
    p.level = seat.level;
    // A slot without a castle is reported, but the player is still seated, since skipping him
    // would break the match between ids and indexes. His hero and king then start with an empty
    // node id.
    if (p.castle_id.empty())
      std::cerr << format_text("map '%s' has no castle for start slot %d", {map.id, i}) << "\n";
    else
      sim.node_owners[static_cast<size_t>(map.node_index(p.castle_id))] = i;

    SimHero hero;
    hero.owner_id = i;
    // An unknown hero name falls back to the default archetype, while the player record keeps the
    // text as given.
    hero.archetype = has_key(data.heroes, seat.hero) ? seat.hero : default_hero;
    hero.state = HeroState::AT_NODE;
    hero.node_id = p.castle_id;
    SimKing king;
    king.owner_id = i;
    king.state = KingState::AT_NODE;
    king.node_id = p.castle_id;
    sim.players.push_back(std::move(p));
    sim.heroes.push_back(std::move(hero));
    sim.kings.push_back(std::move(king));
  }

  // Garrisons come after seating because they are placed only on nodes that still have no owner; a
  // castle taken by a player gets none.
  for (size_t n = 0; n < map.nodes().size(); ++n) {
    const MapNode& node = map.nodes()[n];
    if (node.garrison.empty() || sim.node_owners[n] != NEUTRAL) continue;
    SimGroup& g = sim._new_group(NEUTRAL);
    g.state = GroupState::IN_CAMP;
    g.node_id = node.id;
    for (auto it = node.garrison.begin(); it != node.garrison.end(); ++it) {
      // An unknown type is reported and skipped. The group already exists by then, so it can end
      // up without units.
      if (!data.is_neutral_unit(it.key())) {
        std::cerr << format_text("map '%s': unknown neutral type '%s'", {map.id, it.key()}) << "\n";
        continue;
      }
      g.add_units(it.key(), whole_of(it.value(), 0));
    }
  }

  std::string lair = map.lair_id();
  if (!lair.empty()) {
    SimDragon d;
    d.node_id = lair;
    sim.dragon = d;
  }
  return sim;
}

// The counter moves first, so events emitted during the step carry that step's number. Movement is
// finished before combat starts, which the cached locations need: they hold only while positions
// stay put. Once the match is over, a call changes nothing.
void Simulation::step() {
  if (match_over) return;
  ++tick;
  _tick_economy();
  _tick_movement();
  SimCombat::resolve(*this);
}

// Stops early when the match ends, so fewer ticks than asked for may run; a count of zero or less
// runs none.
void Simulation::run_ticks(int64_t count) {
  for (int64_t i = 0; i < count && !match_over; ++i) step();
}

// The duration becomes the nearest whole number of ticks, so less than half a tick runs nothing.
void Simulation::run_seconds(double seconds) {
  // std::round rounds halves away from zero.
  run_ticks(truncate_real(std::round(seconds * TICK_RATE)));
}

// --- events ------------------------------------------------------------------

void Simulation::_emit(MatchEvent event) {
  // The tick is set before the event is dumped, so it is part of the hashed text.
  event["tick"] = tick;
  std::string text = event.dump();
  // Folds the event's text into a running hash, so the whole log is covered without reading old
  // events again. The multiplication after each byte makes the result depend on order. Reading the
  // bytes as unsigned keeps those above 127 from being sign-extended into the upper bits.
  for (unsigned char c : text) {
    events_hash_ ^= c;
    events_hash_ *= 0x100000001b3ull;
  }
  events.push_back(std::move(event));
}

// --- queries -------------------------------------------------------------------

int64_t Simulation::get_pop(int64_t player_id) const {
  // The groups' pop_weight, with each unit's bravery cost taken from the
  // per-type figures (read from the same data) instead of the JSON records.
  int64_t total = 0;
  for (const auto& [id, g] : groups) {
    // Only the owner is tested, so units on the road count as well as those in camp.
    if (g.owner_id != player_id) continue;
    for (const UnitPtr& u : g.units) {
      const UnitTypeInfo* info = unit_info(u->type);
      total += info ? info->bravery_cost : data().bravery_cost(u->type);
    }
  }
  return total;
}

// Null means there is no such group. A pointer obtained here must not be used after _remove_group
// has erased that group.
SimGroup* Simulation::get_group(int64_t group_id) {
  auto it = groups.find(group_id);
  return it == groups.end() ? nullptr : &it->second;
}

const SimGroup* Simulation::get_group(int64_t group_id) const {
  auto it = groups.find(group_id);
  return it == groups.end() ? nullptr : &it->second;
}

SimBuilding* Simulation::get_building(int64_t building_id) {
  auto it = buildings.find(building_id);
  return it == buildings.end() ? nullptr : &it->second;
}

const SimBuilding* Simulation::get_building(int64_t building_id) const {
  auto it = buildings.find(building_id);
  return it == buildings.end() ? nullptr : &it->second;
}

// Returns the first match in the order of the building table, or null; buildings on roads are
// passed over.
SimBuilding* Simulation::building_at_node(std::string_view node_id) {
  for (auto& [id, b] : buildings)
    if (b.site == "camp" && b.node_id == node_id) return &b;
  return nullptr;
}

SimBuilding* Simulation::building_on_edge(std::string_view edge_id) {
  for (auto& [id, b] : buildings)
    if (b.site == "road" && b.edge_id == edge_id) return &b;
  return nullptr;
}

int64_t Simulation::player_building_count(int64_t player_id, std::string_view type_id) const {
  int64_t n = 0;
  for (const auto& [id, b] : buildings)
    if (b.owner_id == player_id && b.type_id == type_id) ++n;
  return n;
}

const UnitTypeInfo* Simulation::unit_info(std::string_view type) const {
  // The flat list is rebuilt when it was made from a different table. Its pointers lead into the
  // table itself, so they hold as long as _unit_info keeps that table.
  if (_unit_info_list_of != _unit_info.get()) {
    _unit_info_list.clear();
    for (const auto& [name, info] : *_unit_info) _unit_info_list.emplace_back(name, &info);
    _unit_info_list_of = _unit_info.get();
  }
  // Up to 16 types are compared one by one; longer tables use the map's own search. Both ways give
  // the same answer, null for an unknown type.
  if (_unit_info_list.size() > 16) {
    auto it = _unit_info->find(type);
    return it == _unit_info->end() ? nullptr : &it->second;
  }
  for (const auto& [name, info] : _unit_info_list)
    if (name == type) return info;
  return nullptr;
}

// An unknown type returns the UnitStats defaults: no health, damage or range, and an attack period
// of 1.
UnitStats Simulation::unit_stats_of(int64_t owner_id, std::string_view unit_type) const {
  UnitStats s;
  const UnitTypeInfo* info = unit_info(unit_type);
  if (!info) return s;
  // Neutral types ignore the owner's grades, even when a player owns the unit.
  if (info->neutral) {
    s.hp = info->hp[0];
    s.damage = info->damage[0];
    s.attack_range = info->attack_range;
    s.attack_period = info->attack_period;
    s.targets_buildings_only = info->targets_buildings_only;
    return s;
  }
  // Owners without a seat, such as NEUTRAL, count as grade 0.
  int64_t grade = owner_id >= 0 && owner_id < static_cast<int64_t>(players.size())
                      ? players[static_cast<size_t>(owner_id)].grade_of(unit_type)
                      : 0;
  // A grade outside the list leaves health and damage at 0, while range and period are still
  // filled in: with three grades, 0 to 2 are found and 3 is not.
  if (grade >= 0 && grade < static_cast<int64_t>(info->hp.size())) {
    s.hp = info->hp[static_cast<size_t>(grade)];
    s.damage = info->damage[static_cast<size_t>(grade)];
  }
  s.attack_range = info->attack_range;
  s.attack_period = info->attack_period;
  s.targets_buildings_only = info->targets_buildings_only;
  return s;
}

// The table-based counterpart of SimGroup::speed; the two have to give the same result. The
// `first` flag marks the start, so no speed value is needed to mean "none yet".
double Simulation::_group_speed(const SimGroup& g) const {
  if (g.units.empty()) return 0.0;
  double best = 0.0;
  bool first = true;
  for (const UnitPtr& u : g.units) {
    const UnitTypeInfo* info = unit_info(u->type);
    double v = info && !info->neutral ? info->move_speed : data().move_speed(u->type);
    if (first || v < best) best = v;
    first = false;
  }
  return best;
}

double Simulation::_group_range_vs_units(const SimGroup& g) const {
  double best = -1.0;
  for (const UnitPtr& u : g.units) {
    const UnitTypeInfo* info = unit_info(u->type);
    // One neutral or unknown unit hands the whole group to SimGroup's own version, which starts
    // again from the first unit, so the value in `best` is dropped.
    if (!info || info->neutral) return g.engage_range_vs_units(data());
    if (info->targets_buildings_only) continue;
    if (best < 0.0 || info->engage_range < best) best = info->engage_range;
  }
  return best;
}

// Works like the range against units, but units that target buildings only count here too. An
// empty group gives -1.
double Simulation::_group_range_vs_buildings(const SimGroup& g) const {
  double best = -1.0;
  for (const UnitPtr& u : g.units) {
    const UnitTypeInfo* info = unit_info(u->type);
    if (!info || info->neutral) return g.engage_range_vs_buildings(data());
    if (best < 0.0 || info->engage_range < best) best = info->engage_range;
  }
  return best;
}

// Grades belong to the player and the type, not to the single building, so an upgrade applies to
// all his buildings of that type at once.
const Value& Simulation::building_stats_of(int64_t owner_id, std::string_view type_id) const {
  int64_t grade = owner_id >= 0 && owner_id < static_cast<int64_t>(players.size())
                      ? players[static_cast<size_t>(owner_id)].building_grade_of(type_id)
                      : 0;
  return data().building_grade(type_id, grade);
}

double Simulation::building_max_hp(const SimBuilding& building) const {
  return read_num(building_stats_of(building.owner_id, building.type_id), "hp", 0.0);
}

// Every type other than "castle" takes the camp figure.
double Simulation::node_max_hp(std::string_view node_id) const {
  return map().node_type(node_id) == "castle" ? read_num(data().game, "castle_hp", 0.0)
                                              : read_num(data().game, "camp_hp", 0.0);
}

// Nodes store damage taken, not health left: a maximum of 500 with 120 lost gives 380.
double Simulation::node_hp(std::string_view node_id) const {
  return node_max_hp(node_id) - node_damage(node_id);
}

// The fallback serves two cases: the player has no building of the type, or its record lacks the
// field. Owning several does not add up, as only one record is read.
double Simulation::player_building_ratio(int64_t player_id, std::string_view type_id,
                                         std::string_view field, double fallback) const {
  if (player_id < 0 || player_building_count(player_id, type_id) == 0) return fallback;
  return read_num(building_stats_of(player_id, type_id), field, fallback);
}

const Value& Simulation::dragon_cfg() const { return object_at(data().game, "dragon"); }

double Simulation::dragon_max_hp() const { return read_num(dragon_cfg(), "hp", 0.0); }

// With a level ratio of 1.1, level 2 and an altar ratio of 1.5, the result is 1.21 * 1.5 = 1.815.
// Level 0 without an altar gives 1.
double Simulation::hero_ratio(const SimHero& hero) const {
  double ratio = std::pow(read_num(data().hero_cfg, "level_stat_ratio", 1.0),
                          static_cast<double>(hero.level(data())));
  return ratio * player_building_ratio(hero.owner_id, "altar", "hero_ratio", 1.0);
}

// Computed at each call, so a new level or the loss of the altar changes the maximum at once,
// while the damage taken stays in hp_lost.
double Simulation::hero_max_hp(int64_t player_id) const {
  const SimHero& h = hero_of(player_id);
  return read_num(data().hero_def(h.archetype), "hp", 0.0) * hero_ratio(h);
}

double Simulation::hero_damage(int64_t player_id) const {
  const SimHero& h = hero_of(player_id);
  return read_num(data().hero_def(h.archetype), "damage", 0.0) * hero_ratio(h);
}

// An id without a seat is returned as its own team number, so NEUTRAL gives -1.
int64_t Simulation::team_of(int64_t player_id) const {
  if (player_id < 0 || player_id >= static_cast<int64_t>(players.size())) return player_id;
  return players[static_cast<size_t>(player_id)].team;
}

bool Simulation::is_hostile(int64_t owner_a, int64_t owner_b) const {
  // Equality is tested first, so neutrals are not hostile to each other although they are hostile
  // to every other owner.
  if (owner_a == owner_b) return false;
  if (owner_a == NEUTRAL || owner_b == NEUTRAL) return true;
  return team_of(owner_a) != team_of(owner_b);
}

// Turns the distance from the end left into the distance from end `a`, so that travellers going
// opposite ways can be compared. On a road of length 10, progress 3 from the far end gives 7. An
// unknown road returns the progress unchanged.
double Simulation::edge_coord(std::string_view edge_id, std::string_view from_node,
                              double progress) const {
  const MapEdge* e = map().edge(edge_id);
  if (e && from_node != e->a) return e->length - progress;
  return progress;
}

// A base of 1.0 and 0.5 per camp give 2.5 with three camps; castles add nothing. Without a
// per-camp bonus the node walk is skipped.
double Simulation::bravery_regen_of(int64_t player_id) const {
  if (_bravery_regen_per_camp <= 0.0) return _bravery_regen;
  int64_t camps = 0;
  for (size_t i = 0; i < node_owners.size(); ++i)
    if (node_owners[i] == player_id && _node_types[i] == "camp") ++camps;
  return _bravery_regen + _bravery_regen_per_camp * static_cast<double>(camps);
}

// Only groups in camp qualify; one that merely stands at the node has state AT_NODE and is passed
// over.
SimGroup* Simulation::_stationed_group(std::string_view node_id, int64_t owner_id) {
  for (auto& [id, g] : groups)
    if (g.owner_id == owner_id && g.state == GroupState::IN_CAMP && g.node_id == node_id) return &g;
  return nullptr;
}

// An unknown node reads as NEUTRAL, so callers cannot tell it from an unowned one.
int64_t Simulation::node_owner(std::string_view node_id) const {
  int i = map().node_index(node_id);
  return i < 0 ? NEUTRAL : node_owners[static_cast<size_t>(i)];
}

double Simulation::node_damage(std::string_view node_id) const {
  int i = map().node_index(node_id);
  return i < 0 ? 0.0 : node_hp_lost[static_cast<size_t>(i)];
}

// Replaces the stored damage and does not add to it; the value is not clamped, and an unknown node
// is ignored.
void Simulation::set_node_damage(std::string_view node_id, double damage) {
  int i = map().node_index(node_id);
  if (i >= 0) node_hp_lost[static_cast<size_t>(i)] = damage;
}

// A player's own nodes count as allied, because is_hostile is false for equal ids.
bool Simulation::_is_allied_node(int64_t player_id, std::string_view node_id) const {
  int64_t owner = node_owner(node_id);
  return owner != NEUTRAL && !is_hostile(player_id, owner);
}

// An eliminated player keeps his id but fails this test.
bool Simulation::_valid_player(int64_t player_id) const {
  return player_id >= 0 && player_id < static_cast<int64_t>(players.size()) &&
         players[static_cast<size_t>(player_id)].alive;
}

// --- set-up hooks ------------------------------------------------------------------

SimGroup& Simulation::_new_group(int64_t owner_id) {
  // Removing a group does not turn the counter back, so a stale id finds nothing instead of a
  // newer group.
  int64_t id = _next_group_id++;
  SimGroup& g = groups[id];
  g.id = id;
  g.owner_id = owner_id;
  // Called while the group still has its default state, no place and no units; callers fill those
  // in afterwards.
  _groups_changed();
  return g;
}

void Simulation::_remove_group(int64_t group_id) {
  groups.erase(group_id);
  _groups_changed();
}

// Always makes a separate group, even if the owner already has one in camp at the node. The ids
// are stored as given, without a lookup.
SimGroup& Simulation::spawn_group(int64_t owner_id, const std::string& node_id,
                                  const std::string& unit_id, int64_t count) {
  SimGroup& g = _new_group(owner_id);
  g.state = GroupState::IN_CAMP;
  g.node_id = node_id;
  g.add_units(unit_id, count);
  return g;
}

// Changes the owner and clears the neutral groups at the node. Node damage is left alone and no
// event is emitted here.
void Simulation::set_node_owner(const std::string& node_id, int64_t player_id) {
  int i = map().node_index(node_id);
  if (i < 0) return;
  node_owners[static_cast<size_t>(i)] = player_id;
  // Walks a list of ids, not the group table itself, because _remove_group erases from that table
  // inside the loop.
  for (int64_t id : sorted_ids(groups)) {
    SimGroup* g = get_group(id);
    if (g && g->owner_id == NEUTRAL && g->node_id == node_id) _remove_group(id);
  }
}

}  // namespace vh
