#pragma once
// Small, hand-checkable rules data and maps for rules-engine tests.
//
// The data uses round numbers so that expected values can be worked out by
// hand; `fixture_data()` can be altered before `make_data()` validates it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "sim/SimData.h"
#include "sim/SimMap.h"
#include "sim/Simulation.h"
#include "core/Value.h"

namespace vh::test {

/// The four data file objects, before validation.
struct DataFiles {
  Value units, buildings, heroes, game;
};

inline Value grades(int hp0, int hp_step, int dmg0, int dmg_step, int cost_step,
                    const char* dmg_key = "damage", bool building = false, int build_cost = 0) {
  static const char* ids[10] = {"bronze_3", "bronze_2", "bronze_1", "silver_3", "silver_2",
                                "silver_1", "gold_3",   "gold_2",   "gold_1",   "master"};
  Value list = Value::array();
  for (int i = 0; i < 10; ++i) {
    Value g = {{"grade", ids[i]}, {"hp", hp0 + hp_step * i}};
    if (building) g["build_cost"] = build_cost + 10 * i;
    g["upgrade_cost"] = cost_step * i;
    if (dmg_key) g[dmg_key] = dmg0 + dmg_step * i;
    list.push_back(g);
  }
  return list;
}

/// Fixture data:
/// - fighter: cost 10, speed 100, range 50, period 1.0, hp 100 (+10 a grade), damage 10 (+1);
///   upgrades cost 100 x grade.
/// - shooter: cost 15, speed 50, range 150, period 1.5, hp 60, damage 20.
/// - rider: cost 20, speed 200, range 50, period 0.5, hp 150, damage 8.
/// - ram: cost 30, speed 50, range 30, period 2.5, hp 300, damage 100, buildings only.
/// - neutral_1: hp 50, damage 5, range 50, period 1.0, xp 7; neutral_tank: hp 500, damage 20,
///   range 50, period 2.0, xp 40.
/// - market (camp, period 5 s, pays 10 + grade, costs 150), forge (x1.5, limit 1),
///   armory (absorbs 0.2, limit 1), altar (x2.0, limit 1), rampart (road, hp 1000),
///   tower (road, range 200, period 1.0, damage 20, hp 800).
/// - heroes: melee (hp 1000, damage 50, range 50, speed 100, mana 100 at 5/s, strike: 50 mana,
///   cooldown 8, damage 100, radius 500, 6 targets), ranged (hp 600, damage 30, range 200,
///   strike radius 300, 4 targets), tank (hp 2000, shield skill 400, 40 mana, cooldown 10).
///   Respawn 20 s, level ratio 1.1, thresholds 100, 300, 600.
/// - game: gold 200 (+1/s), bravery 100 (+1/s, cap 200, +0 per camp), pop 200, camp 1000 hp,
///   castle 5000 hp, king 500 hp at speed 50, aura x1.5 attack and x0.5 damage taken;
///   dragon hp 2000, damage 100, range 100, period 2, xp 300, 2 charges, strike 150 in 500.
inline DataFiles fixture_data() {
  DataFiles f;
  f.units = {{"grade_order", {"bronze_3", "bronze_2", "bronze_1", "silver_3", "silver_2", "silver_1",
                              "gold_3", "gold_2", "gold_1", "master"}}};
  f.units["units"] = {
      {"fighter", {{"bravery_cost", 10}, {"move_speed", 100}, {"attack_range", 50},
                   {"attack_period", 1.0}, {"grades", grades(100, 10, 10, 1, 100)}}},
      {"shooter", {{"bravery_cost", 15}, {"move_speed", 50}, {"attack_range", 150},
                   {"attack_period", 1.5}, {"grades", grades(60, 6, 20, 2, 100)}}},
      {"rider", {{"bravery_cost", 20}, {"move_speed", 200}, {"attack_range", 50},
                 {"attack_period", 0.5}, {"grades", grades(150, 15, 8, 1, 100)}}},
      {"ram", {{"bravery_cost", 30}, {"move_speed", 50}, {"attack_range", 30}, {"attack_period", 2.5},
               {"targets_buildings_only", true}, {"grades", grades(300, 30, 100, 10, 100)}}},
  };
  f.units["neutrals"] = {
      {"neutral_1", {{"hp", 50}, {"damage", 5}, {"attack_range", 50}, {"attack_period", 1.0}, {"xp_value", 7}}},
      {"neutral_tank",
       {{"hp", 500}, {"damage", 20}, {"attack_range", 50}, {"attack_period", 2.0}, {"xp_value", 40}}},
  };
  Value b = Value::object();
  b["market"] = {{"site", "camp"}, {"income_period", 5.0},
                 {"grades", grades(500, 0, 10, 1, 100, "gold_per_cycle", true, 150)}};
  b["forge"] = {{"site", "camp"}, {"limit_per_player", 1},
                {"grades", grades(500, 0, 0, 0, 100, nullptr, true, 100)}};
  b["armory"] = {{"site", "camp"}, {"limit_per_player", 1},
                 {"grades", grades(500, 0, 0, 0, 100, nullptr, true, 100)}};
  b["altar"] = {{"site", "camp"}, {"limit_per_player", 1},
                {"grades", grades(500, 0, 0, 0, 100, nullptr, true, 100)}};
  b["rampart"] = {{"site", "road"}, {"grades", grades(1000, 100, 0, 0, 100, nullptr, true, 100)}};
  b["tower"] = {{"site", "road"}, {"attack_range", 200}, {"attack_period", 1.0},
                {"grades", grades(800, 0, 20, 5, 100, "damage", true, 200)}};
  for (int i = 0; i < 10; ++i) {
    b["forge"]["grades"][i]["damage_ratio"] = 1.5 + 0.1 * i;
    b["armory"]["grades"][i]["absorb_ratio"] = 0.2 + 0.05 * i;
    b["altar"]["grades"][i]["hero_ratio"] = 2.0 + 0.1 * i;
  }
  f.buildings = {{"buildings", b}};
  auto strike = [](int mana, double cd, int dmg, int radius, int targets) {
    return Value{{"id", "strike"}, {"effect", "strike"}, {"mana_cost", mana}, {"cooldown", cd},
                 {"damage", dmg}, {"radius", radius}, {"max_targets", targets}};
  };
  f.heroes = Value::object();
  f.heroes["heroes"] = {
      {"melee", {{"hp", 1000}, {"damage", 50}, {"attack_range", 50}, {"attack_period", 1.0},
                 {"move_speed", 100}, {"mana_max", 100}, {"mana_regen_per_sec", 5},
                 {"skill", strike(50, 8.0, 100, 500, 6)}}},
      {"ranged", {{"hp", 600}, {"damage", 30}, {"attack_range", 200}, {"attack_period", 1.0},
                  {"move_speed", 100}, {"mana_max", 100}, {"mana_regen_per_sec", 5},
                  {"skill", strike(50, 8.0, 80, 300, 4)}}},
      {"tank", {{"hp", 2000}, {"damage", 20}, {"attack_range", 50}, {"attack_period", 1.0},
                {"move_speed", 50}, {"mana_max", 100}, {"mana_regen_per_sec", 5},
                {"skill", {{"id", "guard"}, {"effect", "shield"}, {"mana_cost", 40},
                           {"cooldown", 10.0}, {"shield", 400}}}}},
  };
  f.heroes["default_hero"] = "melee";
  f.heroes["respawn_delay"] = 20.0;
  f.heroes["level_stat_ratio"] = 1.1;
  f.heroes["xp_level_thresholds"] = {100, 300, 600};
  f.game = {{"tick_rate", 20},          {"starting_gold", 200},  {"starting_bravery", 100},
            {"bravery_regen_per_sec", 1}, {"bravery_cap", 200},   {"base_gold_income_per_sec", 1},
            {"pop_max", 200},           {"camp_hp", 1000},       {"castle_hp", 5000},
            {"king_hp", 500},           {"king_move_speed", 50}, {"king_attack_ratio", 1.5},
            {"king_defense_ratio", 0.5}};
  f.game["dragon"] = {{"hp", 2000},         {"damage", 100},       {"attack_range", 100},
                      {"attack_period", 2}, {"xp_value", 300},     {"charges", 2},
                      {"strike_damage", 150}, {"strike_radius", 500}};
  return f;
}

/// Validated data from files (asserting validity is left to the caller).
inline std::shared_ptr<const SimData> make_data(const DataFiles& f = fixture_data()) {
  return std::make_shared<SimData>(SimData::from_values(f.units, f.buildings, f.heroes, f.game));
}

/// Builds small maps in memory. Positions only matter for drawing; the rules
/// use the declared lengths.
class MapBuilder {
 public:
  explicit MapBuilder(std::string id = "fixture") { d_ = {{"id", std::move(id)}, {"nodes", Value::array()}, {"edges", Value::array()}}; }
  MapBuilder& castle(const std::string& id, int slot, float x, float y, int team = -1) {
    Value n = {{"id", id}, {"type", "castle"}, {"pos", {x, y}}, {"start_slot", slot}, {"radius", 0}};
    if (team >= 0) n["team"] = team;
    d_["nodes"].push_back(n);
    return *this;
  }
  MapBuilder& camp(const std::string& id, float x, float y, Value garrison = Value::object()) {
    d_["nodes"].push_back({{"id", id}, {"type", "camp"}, {"pos", {x, y}}, {"garrison", garrison}, {"radius", 0}});
    return *this;
  }
  MapBuilder& lair(const std::string& id, float x, float y) {
    d_["nodes"].push_back({{"id", id}, {"type", "lair"}, {"pos", {x, y}}, {"radius", 0}});
    return *this;
  }
  MapBuilder& road(const std::string& id, const std::string& a, const std::string& b, double length,
                   Value tower_slots = Value::array(), Value rampart_slots = Value::array()) {
    d_["edges"].push_back({{"id", id}, {"a", a}, {"b", b}, {"length", length},
                           {"tower_slots", tower_slots}, {"rampart_slots", rampart_slots}});
    return *this;
  }
  const Value& dict() const { return d_; }
  std::shared_ptr<const SimMap> build() const { return std::make_shared<SimMap>(SimMap::from_dict(d_)); }

 private:
  Value d_;
};

/// A line map for two players:
///   c0 --r0a(1000)-- camp_a --rab(1000)-- camp_b --rb1(1000)-- c1
/// camp_a and camp_b are empty unless garrisons are given; a lair hangs off
/// camp_b by road "r_lair" (length 500).
inline std::shared_ptr<const SimMap> line_map(Value garrison_a = Value::object(),
                                              Value garrison_b = Value::object()) {
  return MapBuilder("line")
      .castle("c0", 0, 0, 0)
      .camp("camp_a", 1000, 0, garrison_a)
      .camp("camp_b", 2000, 0, garrison_b)
      .castle("c1", 1, 3000, 0)
      .lair("lair", 2000, 500)
      .road("r0a", "c0", "camp_a", 1000)
      .road("rab", "camp_a", "camp_b", 1000, {500}, {400, 600})
      .road("rb1", "camp_b", "c1", 1000)
      .road("r_lair", "camp_b", "lair", 500)
      .build();
}

/// A match on a fixture map with the fixture data.
inline Simulation make_sim(std::shared_ptr<const SimMap> map,
                           std::shared_ptr<const SimData> data = make_data(), int64_t players = -1,
                           const Value& loadout = Value::array()) {
  return Simulation::create(std::move(data), std::move(map), players, loadout);
}

/// Puts a building straight into the match (no checks, no cost): on a camp,
/// or on a road at `pos` when `edge` is given.
inline SimBuilding& put_building(Simulation& sim, const std::string& type, int64_t owner,
                                 const std::string& node, const std::string& edge = "", double pos = 0.0) {
  int64_t id = sim._next_building_id++;
  SimBuilding& b = sim.buildings[id];
  b.id = id;
  b.type_id = type;
  b.owner_id = owner;
  b.site = edge.empty() ? "camp" : "road";
  b.node_id = node;
  b.edge_id = edge;
  b.edge_pos = pos;
  sim._buildings_changed();
  return b;
}

/// Stages a building without the build command's checks. `site` is a camp
/// node for camp types, a road for road types (then at `pos`).
/// Unlike `put_building`, the site kind comes from the building's type and
/// the match is not told of the change.
inline int64_t add_building(Simulation& sim, int64_t owner, const std::string& type,
                            const std::string& site, double pos = 0.0) {
  int64_t id = sim._next_building_id++;
  SimBuilding& b = sim.buildings[id];
  b.id = id;
  b.type_id = type;
  b.owner_id = owner;
  b.site = read_text(sim.data().building_def(type), "site");
  if (b.site == "camp") {
    b.node_id = site;
  } else {
    b.edge_id = site;
    b.edge_pos = pos;
  }
  return id;
}

/// A group that must exist; a missing one is a test failure (and reads as an
/// empty group of no owner).
inline const SimGroup& group_of(const Simulation& sim, int64_t id) {
  static const SimGroup missing;
  const SimGroup* g = sim.get_group(id);
  if (!g) {
    ADD_FAILURE() << "group " << id << " is gone";
    return missing;
  }
  return *g;
}

/// The damage taken by each unit of a group, front first.
inline std::vector<double> hp_lost_of(const SimGroup& g) {
  std::vector<double> out;
  for (const UnitPtr& u : g.units) out.push_back(u->hp_lost);
  return out;
}

/// The type of each unit of a group, front first.
inline std::vector<std::string> types_of(const SimGroup& g) {
  std::vector<std::string> out;
  for (const UnitPtr& u : g.units) out.push_back(u->type);
  return out;
}

/// Teams of two: c0 (player 0) and c2 (player 2) against c1 and c3.
///   c0 -- k0 -- mid -- k1 -- c1,   c2 -- k2 -- mid,   c3 -- k3 -- mid
inline std::shared_ptr<const SimMap> teams_of_two_map() {
  return MapBuilder("teams")
      .castle("c0", 0, 0, 0, 0)
      .castle("c1", 1, 4000, 0, 1)
      .castle("c2", 2, 0, 2000, 0)
      .castle("c3", 3, 4000, 2000, 1)
      .camp("k0", 1000, 0)
      .camp("k1", 3000, 0)
      .camp("k2", 1000, 2000)
      .camp("k3", 3000, 2000)
      .camp("mid", 2000, 1000)
      .road("a0", "c0", "k0", 1000)
      .road("b0", "k0", "mid", 1000)
      .road("a1", "c1", "k1", 1000)
      .road("b1", "k1", "mid", 1000)
      .road("a2", "c2", "k2", 1000)
      .road("b2", "k2", "mid", 1000)
      .road("a3", "c3", "k3", 1000)
      .road("b3", "k3", "mid", 1000)
      .build();
}

/// Puts a traveller on a road, `progress` away from `from` (no checks).
inline void put_on_road(const Simulation& sim, SimTraveller& t, const std::string& edge,
                        const std::string& from, double progress) {
  t.node_id.clear();
  t.edge_id = edge;
  t.from_node = from;
  t.to_node = sim.map().edge_other_end(edge, from);
  t.progress = progress;
}

inline std::string event_lines(const std::vector<Value>& events) {
  std::string out;
  for (const Value& e : events) out += "    " + e.dump() + "\n";
  return out.empty() ? "    (none)\n" : out;
}

/// Two event lists are equal, kinds of numbers included; a failure lists both.
inline ::testing::AssertionResult same_events(const std::vector<Value>& actual,
                                              const std::vector<Value>& expected) {
  Value a = Value::array(), e = Value::array();
  for (const Value& v : actual) a.push_back(v);
  for (const Value& v : expected) e.push_back(v);
  if (same_value(a, e)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "event lists differ\n  actual:\n"
                                       << event_lines(actual) << "  expected:\n"
                                       << event_lines(expected);
}

}  // namespace vh::test
