// Combat: the tick order, cooldown arithmetic, target choice, damage with its
// ratios, experience, hero skills, towers, the dragon and deaths.
//
// Positions are staged with the set-up hooks and by writing the travellers'
// position fields; expected events are whole records, "tick" included.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "sim/SimCombat.h"
#include "tests/SimFixtures.h"

using namespace vh;
using namespace vh::test;

namespace {

// The value SimCombat::distance is expected to give for places it can't connect, such as two
// different nodes or two different roads. Infinity equals itself, so the table of distances can
// test it with EXPECT_EQ like any finite number.
constexpr double INF = std::numeric_limits<double>::infinity();

// `player` owns the unit that died and `by` is the side that dealt the blow. Both are plain
// integers, so swapping them still compiles. For example, killed_at(1, "fighter", 0, "camp_a", 1)
// says that player 0 killed a fighter of player 1 on tick 1. A `by` of -1 stands for the dragon's
// bite, and a `player` of -1 for a neutral creature.
Value killed_at(int64_t player, const std::string& unit, int64_t by, const std::string& node,
                int64_t tick) {
  return {{"type", "unit_killed"}, {"player", player}, {"unit", unit},
          {"by", by},              {"node", node},     {"tick", tick}};
}

// The road form of killed_at has "edge" and "coord" in place of "node". The coordinate counts from
// the road's end a, whichever way the victim was walking: a group that entered "rab" (1000 long)
// from camp_b and had covered 475 dies at 525.
Value killed_on(int64_t player, const std::string& unit, int64_t by, const std::string& edge,
                double coord, int64_t tick) {
  return {{"type", "unit_killed"}, {"player", player}, {"unit", unit}, {"by", by},
          {"edge", edge},          {"coord", coord},   {"tick", tick}};
}

// `progress` is the distance covered since `from`, not the road coordinate; the two agree only
// when `from` is end a. The reference points into the simulation, and a group that loses its last
// unit is removed, so tests that go on to fight keep the id and look the group up again.
SimGroup& road_group(Simulation& sim, int64_t owner, const std::string& unit, int64_t count,
                     const std::string& edge, const std::string& from, double progress) {
  SimGroup& g = sim.spawn_group(owner, from, unit, count);
  put_on_road(sim, g, edge, from, progress);
  g.state = GroupState::ON_ROAD;
  return g;
}

// Differs from a bare spawn_group only in the state, which is set to AT_NODE. The tests use it for
// attackers standing at a place their owner doesn't hold, and usually spawn the defenders without
// it.
SimGroup& besieger(Simulation& sim, int64_t owner, const std::string& node, const std::string& unit,
                   int64_t count) {
  SimGroup& g = sim.spawn_group(owner, node, unit, count);
  g.state = GroupState::AT_NODE;
  return g;
}

// Moves the hero without any walking. The edge id has to be cleared, or a hero who was on a road
// would carry both a node and a road. The state is overwritten too, so a case that needs a dead
// hero must set DEAD after this call. Hit points, mana and cooldowns stay as they were.
void put_hero(Simulation& sim, int64_t player, const std::string& node) {
  SimHero& h = sim.hero_of(player);
  h.state = HeroState::AT_NODE;
  h.node_id = node;
  h.edge_id.clear();
}

// As with put_hero, the state is written last, so DEAD must be set after this call. The hero is a
// real traveller: if the simulation is stepped, he walks on before anyone strikes, and expected
// distances must allow for it.
void hero_on_road(Simulation& sim, int64_t player, const std::string& edge, const std::string& from,
                  double progress) {
  SimHero& h = sim.hero_of(player);
  put_on_road(sim, h, edge, from, progress);
  h.state = HeroState::ON_ROAD;
}

// A king's death is kept in a separate `alive` flag, which is left alone here. A test can
// therefore clear the flag before or after placing him.
void put_king(Simulation& sim, int64_t player, const std::string& node) {
  SimKing& k = sim.king_of(player);
  k.state = KingState::AT_NODE;
  k.node_id = node;
  k.edge_id.clear();
}

// A king placed this way lends no aura to his units, even to those on the same road; the ratio
// case with a travelling king depends on it.
void king_on_road(Simulation& sim, int64_t player, const std::string& edge, const std::string& from,
                  double progress) {
  SimKing& k = sim.king_of(player);
  put_on_road(sim, k, edge, from, progress);
  k.state = KingState::ON_ROAD;
}

// Edits a fresh copy of the fixture files before they are parsed, so one test's change can't leak
// into another. A change that makes the data invalid shows up in `errors` and fails the test here.
// The check is EXPECT_EQ because the ASSERT macros return without a value and can't be used in a
// function that returns one.
std::shared_ptr<const SimData> data_with(const std::function<void(DataFiles&)>& change) {
  DataFiles f = fixture_data();
  change(f);
  auto data = make_data(f);
  EXPECT_EQ(data->errors, std::vector<std::string>{});
  return data;
}

// Nodes are identified by their index in this simulation's map, so the target needs the simulation
// to resolve the name. `id` stays -1, as the other kinds leave `node` at -1; PickTargetOrder
// compares both fields.
CombatTarget node_target(const Simulation& sim, const std::string& node) {
  return {CombatTarget::Kind::NODE, -1, sim.map().node_index(node)};
}

// The meaning of `id` depends on the kind: a group's own id here, but the owning player for a hero
// or king, since each player has one of each.
CombatTarget group_target(int64_t id) { return {CombatTarget::Kind::GROUP, id, -1}; }
CombatTarget hero_target(int64_t owner) { return {CombatTarget::Kind::HERO, owner, -1}; }
CombatTarget king_target(int64_t owner) { return {CombatTarget::Kind::KING, owner, -1}; }

/// A unit of a group; a missing group or unit is a test failure (and reads as
/// a unit with NaN damage and cooldown, equal to nothing).
const SimUnit& unit(const Simulation& sim, int64_t group, size_t index) {
  // Static because the function returns a reference, which must stay valid after the call.
  // ADD_FAILURE doesn't stop the test, so the caller goes on to read this unit.
  static const SimUnit missing{"", std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::quiet_NaN()};
  const SimGroup* g = sim.get_group(group);
  if (!g || index >= g->units.size()) {
    ADD_FAILURE() << "group " << group << " has no unit " << index;
    return missing;
  }
  return *g->units[index];
}

/// Three castles around a hub camp, and a lair off the hub:
///   c0 --r0(1000)-- hub --r1(1000)-- c1,  hub --r2(1000)-- c2,  hub --rl(400)-- lair.
/// With `teams`, players 0 and 2 play together against player 1.
std::shared_ptr<const SimMap> cross_map(bool teams) {
  // The end named first in a road call is its end a, coordinate 0. On r1 that is the hub, so a
  // group placed with 180 from "hub" stands at coordinate 180. A team of -1 means that the
  // castle's player has no team.
  return MapBuilder("cross")
      .castle("c0", 0, 0, 0, teams ? 0 : -1)
      .castle("c1", 1, 2000, 0, teams ? 1 : -1)
      .castle("c2", 2, 1000, 1000, teams ? 0 : -1)
      .camp("hub", 1000, 0)
      .lair("lair", 1000, -400)
      .road("r0", "c0", "hub", 1000)
      .road("r1", "hub", "c1", 1000)
      .road("r2", "hub", "c2", 1000)
      .road("rl", "hub", "lair", 400)
      .build();
}


// ---------------------------------------------------------------------------
// Cooldowns

struct PeriodCase {
  const char* name;
  bool hero;  // the player's hero attacks, else a lone fighter
  // In seconds; it replaces the attack period in the data of either the fighter or the "melee"
  // hero, which is the hero player 0 gets by default.
  double period;
  // Ticks from one attack to the next. It isn't always the period times 20: one second takes 20
  // ticks, but half a second takes 11 rather than 10, and three seconds take 61 rather than 60.
  int64_t every;
};

class CombatCooldown : public ::testing::TestWithParam<PeriodCase> {};

// The attacker stands alone at a neutral camp and strikes its structure; the
// ticks on which the structure's damage grows are the attack ticks.
TEST_P(CombatCooldown, AttackRepeatsAfterWholeTickCount) {
  const PeriodCase& c = GetParam();
  auto data = data_with([&](DataFiles& f) {
    if (c.hero)
      f.heroes["heroes"]["melee"]["attack_period"] = c.period;
    else
      f.units["units"]["fighter"]["attack_period"] = c.period;
  });
  Simulation sim = make_sim(line_map(), data);
  if (c.hero)
    put_hero(sim, 0, "camp_a");
  else
    besieger(sim, 0, "camp_a", "fighter", 1);

  std::vector<int64_t> attack_ticks;
  double last = 0.0;
  // Runs up to tick 4 * every, one short of the fifth attack. With every = 11 that is 44 steps,
  // with attacks on ticks 1, 12, 23 and 34; the next would come on tick 45.
  for (int64_t t = 1; t < 1 + 4 * c.every; ++t) {
    sim.step();
    // Any change counts as an attack, a fall in the damage as well as a rise. The attacker must
    // therefore be the only thing that touches the structure during the run.
    if (sim.node_damage("camp_a") != last) attack_ticks.push_back(sim.tick);
    last = sim.node_damage("camp_a");
  }
  EXPECT_EQ(attack_ticks, (std::vector<int64_t>{1, 1 + c.every, 1 + 2 * c.every, 1 + 3 * c.every}));
}

// The periods were chosen on both sides of the rounding: only the one-second rows come out at
// exactly 20 ticks a second, while the others need one tick more. The extra tick fits a cooldown
// worn down in small steps that leave a tiny remainder above zero.
INSTANTIATE_TEST_SUITE_P(
    Periods, CombatCooldown,
    ::testing::Values(PeriodCase{"unit_half_second", false, 0.5, 11},
                      PeriodCase{"unit_one_second", false, 1.0, 20},
                      PeriodCase{"unit_0_6_seconds", false, 0.6, 13},
                      PeriodCase{"unit_2_5_seconds", false, 2.5, 51},
                      PeriodCase{"unit_three_seconds", false, 3.0, 61},
                      PeriodCase{"hero_half_second", true, 0.5, 11},
                      PeriodCase{"hero_one_second", true, 1.0, 20},
                      PeriodCase{"hero_three_seconds", true, 3.0, 61}),
    [](const auto& info) { return std::string(info.param.name); });

struct SkillPeriodCase {
  const char* name;
  const char* archetype;
  // The tick of the first successful recast, the first cast having been made on tick 0.
  int64_t castable_after;
  // The refusal from the tick just before success. The time left is printed with one decimal, so a
  // skill can still be refused while the message says 0.0.
  const char* refusal_just_before;
};

class CombatSkillCooldown : public ::testing::TestWithParam<SkillPeriodCase> {};

TEST_P(CombatSkillCooldown, SkillCastableAgainAfterWholeTickCount) {
  const SkillPeriodCase& c = GetParam();
  // Tough creatures give the strike its targets for the whole run.
  Simulation sim = make_sim(line_map(Value{{"neutral_tank", 6}}), make_data(), -1,
                            Value::array({{{"hero", c.archetype}}}));
  put_hero(sim, 0, "camp_a");
  sim.hero_of(0).mana = 100.0;
  // Cast before any step, so the tick number at the next success is also the number of ticks
  // waited.
  ASSERT_TRUE(read_bool(sim.cmd_cast_hero(0), "ok", false));
  int64_t castable = -1;
  CommandResult last_refusal;
  for (int64_t t = 1; t <= 400 && castable < 0; ++t) {
    sim.step();
    // Refilled on each tick so that mana can't be the reason for a refusal, which leaves the
    // cooldown as the thing measured. Trying on every tick is sound because a refused cast leaves
    // the state unchanged, as RefusedSkillsChangeNothing checks.
    sim.hero_of(0).mana = 100.0;
    CommandResult r = sim.cmd_cast_hero(0);
    if (read_bool(r, "ok", false))
      castable = sim.tick;
    else
      last_refusal = r;
  }
  EXPECT_EQ(castable, c.castable_after);
  EXPECT_TRUE(same_value(last_refusal, {{"ok", false}, {"error", c.refusal_just_before}}))
      << last_refusal.dump();
}

// Eight seconds end on tick 161, one more than 8 * 20, while ten seconds end on tick 200 exactly.
// A change in how cooldowns are counted down would move one of these by a tick.
INSTANTIATE_TEST_SUITE_P(
    Skills, CombatSkillCooldown,
    ::testing::Values(SkillPeriodCase{"strike_eight_seconds", "melee", 161,
                                      "skill is recharging (0.0 s left)"},
                      SkillPeriodCase{"shield_ten_seconds", "tank", 200,
                                      "skill is recharging (0.0 s left)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CombatTick, IdleUnitKeepsZeroCooldownAndStrikesOnTheTickATargetArrives) {
  Simulation sim = make_sim(line_map());
  // The camp is made the group's own, so that it has no hostile structure to strike while it
  // waits.
  sim.set_node_owner("camp_a", 0);
  SimGroup& own = sim.spawn_group(0, "camp_a", "fighter", 1);
  const int64_t own_id = own.id;
  sim.run_ticks(30);
  EXPECT_EQ(unit(sim, own_id, 0).cooldown, 0.0);

  const int64_t enemy = besieger(sim, 1, "camp_a", "fighter", 1).id;
  sim.step();
  EXPECT_EQ(unit(sim, enemy, 0).hp_lost, 10.0);
  // The full period, read straight after the blow: the cooldown is counted down before the strike
  // in a tick, not after it. It was still 0.0 after 30 idle ticks, which is why the answer to the
  // new enemy comes on the same tick.
  EXPECT_EQ(unit(sim, own_id, 0).cooldown, 1.0);
  EXPECT_EQ(unit(sim, own_id, 0).hp_lost, 10.0);
}

// ---------------------------------------------------------------------------
// Target choice

TEST(CombatTargeting, DistanceAlongRoads) {
  Simulation sim = make_sim(line_map());
  const SimMap& m = sim.map();
  // Both helpers set only the half of the Location they need and leave the other at its default,
  // which is how a place at a node is told from one on a road.
  auto node = [&](const char* id) {
    Location l;
    l.node = m.node_index(id);
    return l;
  };
  auto road = [&](const char* id, double coord) {
    Location l;
    l.edge = m.edge_index(id);
    l.coord = coord;
    return l;
  };
  struct Case {
    const char* name;
    Location a, b;
    double expected;
  };
  // Distances exist only within one road, its two ends included. On "rab" (1000 long), coordinate
  // 300 is 300 from camp_a and 1000 - 300 = 700 from camp_b. In the last row coordinate 0 lies
  // right at camp_a, yet c0 is still infinitely far because it isn't an end of that road.
  const std::vector<Case> cases = {
      {"same node", node("camp_a"), node("camp_a"), 0.0},
      {"two nodes, even adjacent ones", node("camp_a"), node("camp_b"), INF},
      {"same road", road("rab", 300), road("rab", 720), 420.0},
      {"two roads", road("rab", 300), road("rb1", 300), INF},
      {"node at end a", node("camp_a"), road("rab", 300), 300.0},
      {"node at end b", road("rab", 300), node("camp_b"), 700.0},
      {"node not an end of the road", node("c0"), road("rab", 0), INF},
  };
  for (const Case& c : cases) EXPECT_EQ(SimCombat::distance(sim, c.a, c.b), c.expected) << c.name;
}

struct PickCase {
  const char* name;
  bool teams;
  int64_t owner;
  const char* node;  // the attacker's node, or
  // An empty string selects `node`; otherwise this road and `coord` place the attacker and `node`
  // is ignored.
  const char* edge;  // its road with
  double coord;      // its coordinate
  double range;
  bool buildings_only;
  bool allow_structures;
  std::function<void(Simulation&)> setup;
  // Called after `setup` with the same simulation, because node targets need its map to turn names
  // into indices.
  std::function<CombatTarget(const Simulation&)> expected;
};

// Player 1's hero and king leave his castle, which is within reach of r1.
void player1_away(Simulation& s) {
  // Both would otherwise be picked before a structure. From coordinate 500 of r1 the castle c1 is
  // 500 away, inside the range of 600 those cases use, and heroes and kings rank above nodes.
  put_hero(s, 1, "c2");
  put_king(s, 1, "c2");
}

// The rows fix one ranking: the nearest hostile group, then the first hero in player order, the
// first king, the dragon, the nearest road building and last a node. Each case calls _pick_target
// directly without stepping, so everyone stays exactly where `setup` put him. Ids start at 1 in
// each new simulation, and groups and buildings are numbered separately, so the expected ids
// follow the order of the set-up calls.
TEST(CombatTargeting, PickTargetOrder) {
  auto none = [](const Simulation&) { return CombatTarget{}; };
  const std::vector<PickCase> cases = {
      {"a hostile group comes before hero, king and dragon", false, 0, "hub", "", 0, 50, false, true,
       [](Simulation& s) {
         s.spawn_group(1, "hub", "fighter", 1);
         put_hero(s, 1, "hub");
         put_king(s, 1, "hub");
       },
       [](const Simulation&) { return group_target(1); }},
      {"the nearest hostile group", false, 0, "", "r1", 100, 150, false, true,
       [](Simulation& s) {
         // From coordinate 100 this group is 80 away and the next one, at 50, only 50 away, so the
         // higher id wins on distance.
         road_group(s, 1, "fighter", 1, "r1", "hub", 180);
         road_group(s, 2, "fighter", 1, "r1", "hub", 50);
       },
       [](const Simulation&) { return group_target(2); }},
      {"equal distance: the lower id", false, 0, "", "r1", 100, 150, false, true,
       [](Simulation& s) {
         road_group(s, 1, "fighter", 1, "r1", "hub", 150);
         road_group(s, 2, "fighter", 1, "r1", "hub", 50);
       },
       [](const Simulation&) { return group_target(1); }},
      {"own and teammates' groups are no targets", true, 0, "hub", "", 0, 50, false, true,
       [](Simulation& s) {
         s.spawn_group(2, "hub", "fighter", 1);
         s.spawn_group(0, "hub", "fighter", 1);
         put_hero(s, 1, "hub");
       },
       [](const Simulation&) { return hero_target(1); }},
      {"the first hero in player order, not the nearest", false, 0, "hub", "", 0, 150, false, true,
       [](Simulation& s) {
         // Both heroes are within 150 of the hub. Player 1's is chosen at 140 although player 2's
         // stands at 10, since distance decides only whether a hero can be reached.
         hero_on_road(s, 2, "r1", "hub", 10);
         hero_on_road(s, 1, "r1", "hub", 140);
       },
       [](const Simulation&) { return hero_target(1); }},
      {"a hero out of reach is passed over", false, 0, "hub", "", 0, 150, false, true,
       [](Simulation& s) {
         hero_on_road(s, 2, "r1", "hub", 10);
         hero_on_road(s, 1, "r1", "hub", 160);
       },
       [](const Simulation&) { return hero_target(2); }},
      {"a dead hero is passed over", false, 0, "hub", "", 0, 50, false, true,
       [](Simulation& s) {
         put_hero(s, 1, "hub");
         s.hero_of(1).state = HeroState::DEAD;
         put_hero(s, 2, "hub");
       },
       [](const Simulation&) { return hero_target(2); }},
      {"kings after heroes, the first in player order", false, 0, "hub", "", 0, 50, false, true,
       [](Simulation& s) {
         // At distance 0 this king is nearer than player 1's at 40, but player order decides
         // again.
         put_king(s, 2, "hub");
         king_on_road(s, 1, "r1", "hub", 40);
       },
       [](const Simulation&) { return king_target(1); }},
      {"a dead king is passed over", false, 0, "hub", "", 0, 50, false, true,
       [](Simulation& s) {
         put_king(s, 1, "hub");
         s.king_of(1).alive = false;
         put_king(s, 2, "hub");
       },
       [](const Simulation&) { return king_target(2); }},
      {"the dragon when no unit, hero or king is in reach", false, 0, "", "rl", 350, 100, false, true,
       [](Simulation&) {}, [](const Simulation&) { return CombatTarget{CombatTarget::Kind::DRAGON, -1, -1}; }},
      {"a neutral creature never targets the dragon", false, NEUTRAL, "", "rl", 350, 100, false,
       false, [](Simulation&) {}, none},
      {"no dead dragon, and the lair is never a structure target", false, 0, "", "rl", 350, 100,
       false, true, [](Simulation& s) { s.dragon->alive = false; }, none},
      {"units come before road buildings", false, 0, "", "r1", 50, 50, false, true,
       [](Simulation& s) {
         add_building(s, 1, "rampart", "r1", 60);
         road_group(s, 1, "fighter", 1, "r1", "hub", 100);
       },
       [](const Simulation&) { return group_target(1); }},
      {"buildings-only skips units: nearest road building", false, 0, "", "r1", 50, 50, true, true,
       [](Simulation& s) {
         road_group(s, 1, "fighter", 1, "r1", "hub", 50);
         add_building(s, 1, "rampart", "r1", 90);
         // From coordinate 50 the rampart at 90 is 40 away and the tower at 20 is 30 away, so the
         // answer is building 2. The group at distance 0 is ignored because only buildings are
         // wanted.
         add_building(s, 1, "tower", "r1", 20);
       },
       [](const Simulation&) { return CombatTarget{CombatTarget::Kind::BUILDING, 2, -1}; }},
      {"road buildings at equal distance: the lower id", false, 0, "", "r1", 50, 50, true, true,
       [](Simulation& s) {
         add_building(s, 1, "rampart", "r1", 80);
         add_building(s, 1, "tower", "r1", 20);
       },
       [](const Simulation&) { return CombatTarget{CombatTarget::Kind::BUILDING, 1, -1}; }},
      {"own road building is no target: the neutral node is", false, 0, "", "r1", 30, 50, false,
       true, [](Simulation& s) { add_building(s, 0, "rampart", "r1", 60); },
       [](const Simulation& s) { return node_target(s, "hub"); }},
      {"structures not allowed", false, 0, "", "r1", 30, 50, false, false,
       [](Simulation& s) { add_building(s, 1, "rampart", "r1", 60); }, none},
      {"equal distance to both ends: end a first", false, 0, "", "r1", 500, 600, false, true,
       [](Simulation& s) { player1_away(s); },
       [](const Simulation& s) { return node_target(s, "hub"); }},
      {"an own node is no candidate", false, 0, "", "r1", 500, 600, false, true,
       [](Simulation& s) {
         player1_away(s);
         s.set_node_owner("hub", 0);
       },
       [](const Simulation& s) { return node_target(s, "c1"); }},
      {"a teammate's node is no candidate", true, 0, "", "r1", 500, 600, false, true,
       [](Simulation& s) {
         player1_away(s);
         s.set_node_owner("hub", 2);
       },
       [](const Simulation& s) { return node_target(s, "c1"); }},
      {"camp buildings are never targets", false, 0, "hub", "", 0, 50, true, true,
       [](Simulation& s) {
         // The hub is hostile and has a building inside it. Even an attacker that wants only
         // buildings gets the node itself, so a building in a camp can't be struck directly.
         s.set_node_owner("hub", 1);
         add_building(s, 1, "market", "hub");
       },
       [](const Simulation& s) { return node_target(s, "hub"); }},
      {"a node location offers its own node only", false, 0, "c1", "", 0, 5000, false, true,
       [](Simulation& s) { player1_away(s); },
       [](const Simulation& s) { return node_target(s, "c1"); }},
      {"nothing at the lair once the dragon is dead", false, 0, "lair", "", 0, 5000, false, true,
       [](Simulation& s) { s.dragon->alive = false; }, none},
  };
  for (const PickCase& c : cases) {
    // A new simulation for each case, so that ids restart and nothing placed by an earlier row
    // remains on the map.
    Simulation sim = make_sim(cross_map(c.teams));
    c.setup(sim);
    Location loc;
    if (std::string(c.edge).empty()) {
      loc.node = sim.map().node_index(c.node);
    } else {
      loc.edge = sim.map().edge_index(c.edge);
      loc.coord = c.coord;
    }
    CombatTarget got = SimCombat::_pick_target(sim, c.owner, loc, c.range, c.buildings_only,
                                               c.allow_structures);
    CombatTarget want = c.expected(sim);
    EXPECT_EQ(static_cast<int>(got.kind), static_cast<int>(want.kind)) << c.name;
    EXPECT_EQ(got.id, want.id) << c.name;
    EXPECT_EQ(got.node, want.node) << c.name;
  }
}

// Both heroes stand within the dragon's reach on the road to its lair; the
// farther one belongs to the lower player id and takes the bite.
TEST(CombatTargeting, DragonBitesTheFirstHeroInPlayerOrderNotTheNearest) {
  Simulation sim = make_sim(line_map());
  hero_on_road(sim, 0, "r_lair", "lair", 80);  // 85 from the lair after this tick's walk
  hero_on_road(sim, 1, "r_lair", "lair", 10);  // 15 from it
  sim.step();
  // One bite has one victim: the whole 100 goes to player 0's hero and none to the other, although
  // both are in reach. The cooldown below shows the dragon's full two-second wait, started on this
  // tick.
  EXPECT_EQ(sim.hero_of(0).hp_lost, 100.0);
  EXPECT_EQ(sim.hero_of(1).hp_lost, 0.0);
  EXPECT_EQ(sim.dragon->cooldown, 2.0);
}

// An army of 20 fighters at the enemy castle kills the stationed group, then
// the hero, then the king, and never touches the castle's structure. The king
// at home doubles his fighter's toughness (20 hits of 5 on tick 1) and adds
// half to its blow (15); the hero, hit by 20, 19, 19, 18, 18 and then 6
// fighters, falls on tick 121 after killing three fighters (50 a second); the
// king takes the remaining 11 hits of 10 and 17 a volley after, falling on
// tick 181.
TEST(CombatTargeting, ArmyClearsGroupsThenHeroThenKingBeforeTheCastle) {
  Simulation sim = make_sim(line_map());
  sim.spawn_group(1, "c1", "fighter", 1);     // id 1
  besieger(sim, 0, "c1", "fighter", 20);      // id 2
  double castle_damage = 0.0;
  while (!sim.match_over && sim.tick < 400) {
    sim.step();
    // The highest value seen is kept, so damage that was later undone would still be noticed. The
    // limit of 400 ticks ends the loop if the match doesn't finish; the event list then fails.
    if (!sim.match_over) castle_damage = std::max(castle_damage, sim.node_damage("c1"));
  }
  EXPECT_EQ(castle_damage, 0.0);
  // The hero needs two blows of 50 for each fighter, so his kills come 40 ticks apart, on 21, 61
  // and 101. He takes 20 + 19 + 19 + 18 + 18 + 6 = 100 hits of 10, which is 1000 in all. The king
  // takes 11 + 17 + 17 hits by tick 161, and the five he still lacks to reach 500 on tick 181.
  EXPECT_TRUE(same_events(
      sim.events,
      {killed_at(1, "fighter", 0, "c1", 1), killed_at(0, "fighter", 1, "c1", 21),
       killed_at(0, "fighter", 1, "c1", 61), killed_at(0, "fighter", 1, "c1", 101),
       {{"type", "hero_killed"}, {"player", 1}, {"tick", 121}},
       {{"type", "king_killed"}, {"player", 1}, {"by", 0}, {"tick", 181}},
       {{"type", "player_eliminated"}, {"player", 1}, {"by", 0}, {"castle_destroyed", false}, {"tick", 181}},
       {{"type", "match_over"}, {"winner_team", 0}, {"tick", 181}}}));
}

// ---------------------------------------------------------------------------
// Damage

struct RatioCase {
  const char* name;
  bool forge0, armory0, forge1, armory1;
  const char* king0;  // node of the king, "" to leave him home, "road" to have him walk
  const char* king1;
  bool on_road;       // the two fighters meet on road "rab" instead of at camp_a
  // The expected hits are written as products, not as rounded results, because EXPECT_EQ compares
  // doubles exactly.
  double hit_on_1;    // what player 1's fighter takes in one hit
  double hit_on_0;
};

class CombatRatios : public ::testing::TestWithParam<RatioCase> {};

// Forges and armories work for all of their owner's units wherever they stand: player 1's armory
// is in camp_b and still protects a fighter at camp_a. The king's aura is local. It covers the
// node where he stands and the roads that end there.
TEST_P(CombatRatios, OneHitEachSide) {
  const RatioCase& c = GetParam();
  Simulation sim = make_sim(line_map());
  if (c.forge0) add_building(sim, 0, "forge", "camp_a");
  if (c.armory0) add_building(sim, 0, "armory", "camp_a");
  if (c.forge1) add_building(sim, 1, "forge", "camp_b");
  if (c.armory1) add_building(sim, 1, "armory", "camp_b");
  auto place_king = [&](int64_t p, const std::string& where) {
    // On the fighters' own road, to show that being near them isn't enough while he travels. An
    // empty name leaves him in his castle, which touches neither camp_a nor road "rab" as a place
    // of battle.
    if (where == "road")
      king_on_road(sim, p, "rab", "camp_a", 100);
    else if (!where.empty())
      put_king(sim, p, where);
  };
  place_king(0, c.king0);
  place_king(1, c.king1);
  int64_t g0, g1;
  if (c.on_road) {
    // Each fighter has covered 475 from its own end, so they stand at 475 and 525, exactly the
    // fighter's range of 50 apart.
    g0 = road_group(sim, 0, "fighter", 1, "rab", "camp_a", 475).id;
    g1 = road_group(sim, 1, "fighter", 1, "rab", "camp_b", 475).id;
  } else {
    g0 = besieger(sim, 0, "camp_a", "fighter", 1).id;
    g1 = besieger(sim, 1, "camp_a", "fighter", 1).id;
  }
  sim.step();
  EXPECT_EQ(unit(sim, g1, 0).hp_lost, c.hit_on_1);
  EXPECT_EQ(unit(sim, g0, 0).hp_lost, c.hit_on_0);
}

// In "everything" player 1's fighter takes 10 * 1.5 (forge) * 1.5 (king) * 0.8 (armory) * 0.5 (its
// own king) = 9, and player 0's takes 10 * 1.5 * 0.5 = 7.5. One king both raises what his units
// deal by half and halves what they take.
INSTANTIATE_TEST_SUITE_P(
    Ratios, CombatRatios,
    ::testing::Values(
        RatioCase{"plain", false, false, false, false, "", "", false, 10.0, 10.0},
        RatioCase{"attackers_forge", true, false, false, false, "", "", false, 10.0 * 1.5, 10.0},
        RatioCase{"victims_armory", false, false, false, true, "", "", false, 10.0 * (1.0 - 0.2), 10.0},
        RatioCase{"forge_and_armory", true, false, false, true, "", "", false,
                  10.0 * 1.5 * (1.0 - 0.2), 10.0},
        RatioCase{"both_sides_built", true, true, true, true, "", "", false,
                  10.0 * 1.5 * (1.0 - 0.2), 10.0 * 1.5 * (1.0 - 0.2)},
        RatioCase{"king_at_the_node", false, false, false, false, "camp_a", "", false, 10.0 * 1.5,
                  10.0 * 0.5},
        RatioCase{"everything", true, false, false, true, "camp_a", "camp_a", false,
                  10.0 * 1.5 * 1.5 * (1.0 - 0.2) * 0.5, 10.0 * 1.5 * 0.5},
        RatioCase{"road_king_at_its_far_end", false, false, false, false, "camp_b", "", true,
                  10.0 * 1.5, 10.0 * 0.5},
        RatioCase{"road_king_at_a_node_off_the_road", false, false, false, false, "c0", "", true,
                  10.0, 10.0},
        RatioCase{"road_king_travelling", false, false, false, false, "road", "", true, 10.0, 10.0}),
    [](const auto& info) { return std::string(info.param.name); });

// Forge, armory and aura are looked up at every hit, not when the fight starts.
TEST(CombatDamage, RatiosAreReadAtEachHit) {
  Simulation sim = make_sim(line_map());
  sim.set_node_owner("camp_a", 0);
  sim.set_node_owner("camp_b", 1);
  ASSERT_TRUE(read_bool(sim.cmd_build(0, "forge", "camp_a"), "ok", false));
  CommandResult armory = sim.cmd_build(1, "armory", "camp_b");
  ASSERT_TRUE(read_bool(armory, "ok", false));
  sim.spawn_group(0, "camp_a", "fighter", 1);             // id 1
  const int64_t victim = besieger(sim, 1, "camp_a", "fighter", 1).id;

  double expected = 0.0;
  sim.step();  // tick 1
  // 10 * 1.5 * 0.8 = 12 for the first hit. The sum is built up in step with the fight, one term
  // per hit, so each later check covers one new blow.
  expected += 10.0 * 1.5 * (1.0 - 0.2);
  EXPECT_EQ(unit(sim, victim, 0).hp_lost, expected);

  ASSERT_TRUE(read_bool(sim.cmd_upgrade_building(0, "forge"), "ok", false));
  const double forge1 = read_num(sim.data().building_grade("forge", 1), "damage_ratio", 0.0);
  // Taken straight out of the table, without going through combat. What matters is that the next
  // hit finds no armory and so drops the 0.8.
  sim.buildings.erase(armory["building_id"].get<int64_t>());
  // Twenty ticks are one fighter period, so each such run adds exactly one hit, on ticks 21, 41
  // and 61.
  sim.run_ticks(20);  // tick 21
  expected += 10.0 * forge1;
  EXPECT_EQ(unit(sim, victim, 0).hp_lost, expected);

  put_king(sim, 0, "camp_a");
  sim.run_ticks(20);  // tick 41
  expected += 10.0 * forge1 * 1.5;
  EXPECT_EQ(unit(sim, victim, 0).hp_lost, expected);

  // Once he is on the road his aura is gone from camp_a, and the last hit is back to 10 times the
  // upgraded forge's ratio.
  ASSERT_TRUE(read_bool(sim.cmd_send_king(0, "r0a"), "ok", false));
  sim.run_ticks(20);  // tick 61
  expected += 10.0 * forge1;
  EXPECT_EQ(unit(sim, victim, 0).hp_lost, expected);
}

struct GradeCase {
  const char* name;
  bool upgrade;
  std::vector<Value> events;
  double attacker_hp_lost;
};

// Units store the damage taken, not the hit points left, so a higher maximum helps at once. The
// worn fighter goes from 95 to 105 lost: that kills it at 100 hp, but not at the 110 of grade 1.
// The attacker has the lower id and strikes first, so in the first case nothing comes back at it.
TEST(CombatDamage, GradeChangeAppliesToUnitsInPlay) {
  const std::vector<GradeCase> cases = {
      {"grade 0: the worn fighter dies", false, {killed_at(1, "fighter", 0, "camp_a", 1)}, 0.0},
      {"grade 1: 110 hp keep it alive and it hits for 11", true, {}, 11.0},
  };
  for (const GradeCase& c : cases) {
    Simulation sim = make_sim(line_map());
    const int64_t attacker = besieger(sim, 0, "camp_a", "fighter", 1).id;
    SimGroup& worn = besieger(sim, 1, "camp_a", "fighter", 1);
    worn.units[0]->hp_lost = 95.0;
    const int64_t worn_id = worn.id;
    if (c.upgrade) {
      ASSERT_TRUE(read_bool(sim.cmd_upgrade_unit(1, "fighter"), "ok", false));
    }
    sim.step();
    EXPECT_TRUE(same_events(sim.events, c.events)) << c.name;
    EXPECT_EQ(unit(sim, attacker, 0).hp_lost, c.attacker_hp_lost) << c.name;
    if (c.upgrade) {
      EXPECT_EQ(unit(sim, worn_id, 0).hp_lost, 105.0) << c.name;
    }
  }
}

TEST(CombatDamage, OverkillIsLostAndOnlyTheFrontUnitIsHit) {
  Simulation sim = make_sim(line_map());
  SimGroup& g = sim.spawn_group(1, "camp_a", "fighter", 2);
  g.units[0]->hp_lost = 95.0;
  const int64_t id = g.id;
  // Called directly at tick 0 with player 0 as the striker. The front unit had 5 hit points left;
  // the other 45 of the blow vanish instead of passing to the second unit.
  SimCombat::_apply_damage(sim, group_target(id), 50.0, 0);
  ASSERT_NE(sim.get_group(id), nullptr);
  ASSERT_EQ(sim.get_group(id)->unit_count(), 1);
  EXPECT_EQ(unit(sim, id, 0).hp_lost, 0.0);
  EXPECT_TRUE(same_events(sim.events, {killed_at(1, "fighter", 0, "camp_a", 0)}));
  EXPECT_EQ(sim.players[1].stats.units_lost.get("fighter"), 1);
  EXPECT_EQ(sim.players[0].stats.units_killed.get("fighter"), 1);

  // The last unit dies and the group goes with it. From here `g` must not be used, which is why
  // the checks go through the id.
  SimCombat::_apply_damage(sim, group_target(id), 500.0, 0);
  EXPECT_EQ(sim.get_group(id), nullptr) << "a group left without units is removed";
}

// ---------------------------------------------------------------------------
// The order of strikes within a tick

struct FirstStrikeCase {
  const char* name;
  int64_t count;        // fighters on each side
  double worn0, worn1;  // damage already taken by each side's front fighter
  bool on_road;
  int64_t ticks;
  std::vector<Value> events;
  // The loser can't be read after the fight, because its group no longer exists.
  double survivor_hp_lost;  // of the front unit of the side left standing
};

class CombatFirstStrike : public ::testing::TestWithParam<FirstStrikeCase> {};

// Player 0's group always has the lower id.
TEST_P(CombatFirstStrike, LowerIdGroupStrikesFirst) {
  const FirstStrikeCase& c = GetParam();
  Simulation sim = make_sim(line_map());
  // References to both groups are held while the second one is being spawned, then used to set the
  // wear. The ids are taken before the run, since one of the groups will be removed.
  SimGroup& a = c.on_road ? road_group(sim, 0, "fighter", c.count, "rab", "camp_a", 475)
                          : besieger(sim, 0, "camp_a", "fighter", c.count);
  SimGroup& b = c.on_road ? road_group(sim, 1, "fighter", c.count, "rab", "camp_b", 475)
                          : besieger(sim, 1, "camp_a", "fighter", c.count);
  a.units[0]->hp_lost = c.worn0;
  b.units[0]->hp_lost = c.worn1;
  const int64_t ida = a.id, idb = b.id;
  ASSERT_LT(ida, idb);
  sim.run_ticks(c.ticks);
  EXPECT_TRUE(same_events(sim.events, c.events));
  const SimGroup* survivor = sim.get_group(ida) ? sim.get_group(ida) : sim.get_group(idb);
  ASSERT_NE(survivor, nullptr);
  EXPECT_EQ(survivor->units[0]->hp_lost, c.survivor_hp_lost);
  // Together with the non-null survivor above, this means exactly one side is left.
  EXPECT_TRUE(sim.get_group(ida) == nullptr || sim.get_group(idb) == nullptr);
}

// Two a side: volleys of 20 bring player 1's front unit to 100 on tick 81, before its group
// strikes. Its mate alone adds 10 on ticks 81 and 101 to the 80 already dealt and fells player 0's
// front unit. That mate has lost 20 by then and loses 10 a volley until 100 on tick 261. The
// survivor was hit on ticks 121 to 241, seven times 10, and the dying unit doesn't strike on 261.
INSTANTIATE_TEST_SUITE_P(
    Fights, CombatFirstStrike,
    ::testing::Values(
        FirstStrikeCase{"worn_defender_dies_without_striking_back", 1, 0.0, 95.0, false, 1,
                        {killed_at(1, "fighter", 0, "camp_a", 1)}, 0.0},
        FirstStrikeCase{"worn_attacker_strikes_then_dies", 1, 95.0, 0.0, false, 1,
                        {killed_at(0, "fighter", 1, "camp_a", 1)}, 10.0},
        FirstStrikeCase{"two_a_side_at_a_camp", 2, 0.0, 0.0, false, 261,
                        {killed_at(1, "fighter", 0, "camp_a", 81),
                         killed_at(0, "fighter", 1, "camp_a", 101),
                         killed_at(1, "fighter", 0, "camp_a", 261)},
                        70.0},
        FirstStrikeCase{"two_a_side_on_a_road", 2, 0.0, 0.0, true, 261,
                        {killed_on(1, "fighter", 0, "rab", 525.0, 81),
                         killed_on(0, "fighter", 1, "rab", 475.0, 101),
                         killed_on(1, "fighter", 0, "rab", 525.0, 261)},
                        70.0}),
    [](const auto& info) { return std::string(info.param.name); });

// The shipped fighters (120 hp, 35 damage, range 40, one second), two a side
// held at 40 from each other on a road between two camps: the lower-id group
// kills its first enemy on its second volley, loses its front unit on the
// third and wins with one unit on the fifth.
TEST(CombatTick, ShippedFightersTwoASideOnARoad) {
  auto data = std::make_shared<SimData>(SimData::load_from_dir(VH_SOURCE_DATA_DIR));
  ASSERT_EQ(data->errors, std::vector<std::string>{});
  auto map = MapBuilder("lane")
                 .castle("c0", 0, 0, 0)
                 .camp("a", 1000, 0)
                 .camp("b", 2000, 0)
                 .castle("c1", 1, 3000, 0)
                 .road("r0", "c0", "a", 1000)
                 .road("ab", "a", "b", 1000)
                 .road("r1", "b", "c1", 1000)
                 .build();
  Simulation sim = make_sim(map, data);
  const int64_t first = road_group(sim, 0, "fighter", 2, "ab", "a", 480).id;
  road_group(sim, 1, "fighter", 2, "ab", "b", 480);
  sim.run_ticks(100);
  // A volley of two deals 70, so the first victim has lost 140 of 120 by tick 21. The lower-id
  // group's front unit takes 70, 35 and 35 and falls on tick 41, after its group has already dealt
  // 70 to the last enemy. The remaining fighter adds 35 on ticks 61 and 81, which makes 140.
  EXPECT_TRUE(same_events(sim.events, {killed_on(1, "fighter", 0, "ab", 520.0, 21),
                                       killed_on(0, "fighter", 1, "ab", 480.0, 41),
                                       killed_on(1, "fighter", 0, "ab", 520.0, 81)}));
  EXPECT_EQ(group_of(sim, first).unit_count(), 1);
  EXPECT_EQ(hp_lost_of(group_of(sim, first)), std::vector<double>{34.0});
}

// Five shooters (range 150) wait for a fighter (range 50) walking at them and
// kill it with their first volley.
TEST(CombatTick, OutrangingGroupKillsTheApproachingEnemyUnhurt) {
  Simulation sim = make_sim(line_map());
  const int64_t shooters = road_group(sim, 0, "shooter", 5, "rab", "camp_a", 400).id;
  // Starts at coordinate 600, 200 from the shooters and so outside their range at first. It walks
  // 5 a tick, hence 600 - 7 * 5 = 565 when it dies.
  road_group(sim, 1, "fighter", 1, "rab", "camp_b", 400);
  sim.run_ticks(20);
  EXPECT_TRUE(same_events(sim.events, {killed_on(1, "fighter", 0, "rab", 565.0, 7)}));
  ASSERT_NE(sim.get_group(shooters), nullptr);
  EXPECT_EQ(hp_lost_of(group_of(sim, shooters)), std::vector<double>(5, 0.0));
}

// A ram besieging a defended camp never hits the defenders; it batters the
// structure every 51 ticks until the defenders kill it.
TEST(CombatTick, RamDamagesTheCampStructureNeverTheDefenders) {
  Simulation sim = make_sim(line_map());
  sim.set_node_owner("camp_a", 1);
  const int64_t defenders = sim.spawn_group(1, "camp_a", "fighter", 3).id;
  besieger(sim, 0, "camp_a", "ram", 1);
  sim.run_ticks(200);
  // Three defenders deal 30 a volley, so the tenth volley, on tick 181, brings the ram to 300
  // lost. Before that it struck on ticks 1, 52, 103 and 154, four blows of 100, which gives the
  // 400 checked next.
  EXPECT_TRUE(same_events(sim.events, {killed_at(0, "ram", 1, "camp_a", 181)}));
  EXPECT_EQ(sim.node_damage("camp_a"), 400.0);
  ASSERT_NE(sim.get_group(defenders), nullptr);
  EXPECT_EQ(hp_lost_of(group_of(sim, defenders)), std::vector<double>(3, 0.0));
}

/// c0 --r0-- mid --r1-- c1, and mid --rl(300)-- lair; tower slots at 500 on
/// r1 and 200 on rl (100 from the lair).
std::shared_ptr<const SimMap> arena_map() {
  return MapBuilder("arena")
      .castle("c0", 0, 0, 0)
      .camp("mid", 1000, 0)
      .castle("c1", 1, 2000, 0)
      .lair("lair", 1000, 300)
      .road("r0", "c0", "mid", 1000)
      .road("r1", "mid", "c1", 1000, {500})
      .road("rl", "mid", "lair", 300, {200})
      .build();
}

// The ram's blow fells the castle and ends the match; every attack still to
// come in that tick (the next unit of the same group, a later group, a
// neutral group, the hero, a tower and the dragon) is not made.
TEST(CombatTick, MatchOverStopsEveryLaterAttackOfTheTick) {
  auto map = arena_map();
  Simulation sim = make_sim(map);
  SimGroup& breakers = besieger(sim, 0, "c1", "ram", 1);  // id 1
  // Joins the group behind the ram, so the ram's fatal blow comes first and this fighter is the
  // next attack due.
  breakers.add_units("fighter", 1);
  const int64_t breakers_id = breakers.id;
  const int64_t at_lair = besieger(sim, 0, "lair", "fighter", 1).id;  // id 2
  const int64_t wild = sim.spawn_group(NEUTRAL, "c1", "neutral_1", 1).id;  // id 3
  put_hero(sim, 0, "lair");
  const int64_t tower = add_building(sim, 0, "tower", "rl", 200);
  // One ram blow of 100 brings the castle to 5000, enough to destroy it.
  sim.set_node_damage("c1", 4900.0);

  sim.step();
  EXPECT_TRUE(same_events(
      sim.events,
      {{{"type", "castle_destroyed"}, {"node", "c1"}, {"by", 0}, {"tick", 1}},
       {{"type", "hero_killed"}, {"player", 1}, {"tick", 1}},
       {{"type", "king_killed"}, {"player", 1}, {"by", 0}, {"tick", 1}},
       {{"type", "player_eliminated"}, {"player", 1}, {"by", 0}, {"castle_destroyed", true}, {"tick", 1}},
       {{"type", "match_over"}, {"winner_team", 0}, {"tick", 1}}}));
  // An attack sets the attacker's cooldown to its full period, as the tests above show, so 0.0
  // proves that no attack was made. The hit points lost show the same from the victim's side.
  EXPECT_EQ(unit(sim, breakers_id, 1).cooldown, 0.0) << "the ram's group mate";
  EXPECT_EQ(unit(sim, wild, 0).hp_lost, 0.0);
  EXPECT_EQ(unit(sim, at_lair, 0).cooldown, 0.0) << "a later group";
  EXPECT_EQ(unit(sim, at_lair, 0).hp_lost, 0.0) << "the dragon's bite";
  EXPECT_EQ(unit(sim, breakers_id, 0).hp_lost, 0.0) << "the neutral group";
  EXPECT_EQ(sim.hero_of(0).cooldown, 0.0);
  EXPECT_EQ(sim.get_building(tower)->cooldown, 0.0);
  EXPECT_EQ(sim.dragon->hp_lost, 0.0);
  EXPECT_EQ(sim.dragon->cooldown, 0.0);
}

// The match ends with the last tower's shot: the dragon, whose turn comes
// next, does not bite.
TEST(CombatTick, MatchEndedByATowerShotStopsTheDragon) {
  Simulation sim = make_sim(arena_map());
  const int64_t at_lair = besieger(sim, 0, "lair", "ram", 1).id;  // never hurts the dragon
  add_building(sim, 0, "tower", "r1", 500);
  king_on_road(sim, 1, "r1", "c1", 450);  // 47.5 from the tower after this tick's walk
  // The king has 10 of his 500 hit points left, and one tower shot deals 20.
  sim.king_of(1).hp_lost = 490.0;
  sim.step();
  // When the king falls first, the hero's death follows from the elimination and is logged after
  // his. In the test above, where the castle falls, the hero comes before the king. These orders
  // are part of the expected result.
  EXPECT_TRUE(same_events(
      sim.events,
      {{{"type", "king_killed"}, {"player", 1}, {"by", 0}, {"tick", 1}},
       {{"type", "hero_killed"}, {"player", 1}, {"tick", 1}},
       {{"type", "player_eliminated"}, {"player", 1}, {"by", 0}, {"castle_destroyed", false}, {"tick", 1}},
       {{"type", "match_over"}, {"winner_team", 0}, {"tick", 1}}}));
  EXPECT_EQ(unit(sim, at_lair, 0).hp_lost, 0.0);
  EXPECT_EQ(sim.dragon->cooldown, 0.0);
}

// ---------------------------------------------------------------------------
// Experience

struct XpCase {
  const char* name;
  std::function<void(Simulation&)> act;
  double xp0, xp1;
};

TEST(CombatXp, KillsGiveExperienceToHostileHeroesAtThePlace) {
  // A fighter of player 1, one blow from death, on road "rab" at 300 from camp_a.
  auto doomed_on_rab = [](Simulation& s) {
    SimGroup& g = road_group(s, 1, "fighter", 1, "rab", "camp_a", 300);
    g.units[0]->hp_lost = 95.0;
    return g.id;
  };
  const std::vector<XpCase> cases = {
      {"two creatures die at the hero's camp by another player's blows",
       [](Simulation& s) {
         put_hero(s, 0, "camp_a");
         besieger(s, 1, "camp_a", "fighter", 10);
         s.step();
         // ASSERT leaves only this lambda, not the test, so the experience checks still run after
         // a failure. The two events are the two creatures' deaths; with fewer, the 14 points
         // would mean something else.
         ASSERT_EQ(s.events.size(), 2u);
       },
       14.0, 0.0},
      {"a hero anywhere on the road of the death",
       [&](Simulation& s) {
         int64_t id = doomed_on_rab(s);
         hero_on_road(s, 0, "rab", "camp_b", 50);
         // Struck in the name of the neutral side, to show that the experience doesn't depend on
         // who deals the blow. The hero is at coordinate 950 and the death at 300, so on a road
         // the distance doesn't matter either.
         SimCombat::_apply_damage(s, group_target(id), 10.0, NEUTRAL);
       },
       10.0, 0.0},
      {"a hero at an end node of that road",
       [&](Simulation& s) {
         int64_t id = doomed_on_rab(s);
         put_hero(s, 0, "camp_a");
         SimCombat::_apply_damage(s, group_target(id), 10.0, 0);
       },
       0.0, 0.0},
      {"a hero on another road",
       [&](Simulation& s) {
         int64_t id = doomed_on_rab(s);
         hero_on_road(s, 0, "r0a", "camp_a", 10);
         SimCombat::_apply_damage(s, group_target(id), 10.0, 0);
       },
       0.0, 0.0},
      {"the victim's own hero on the road",
       [&](Simulation& s) {
         int64_t id = doomed_on_rab(s);
         hero_on_road(s, 1, "rab", "camp_b", 50);
         SimCombat::_apply_damage(s, group_target(id), 10.0, 0);
       },
       0.0, 0.0},
      {"a dead hero",
       [&](Simulation& s) {
         int64_t id = doomed_on_rab(s);
         hero_on_road(s, 0, "rab", "camp_b", 50);
         s.hero_of(0).state = HeroState::DEAD;
         SimCombat::_apply_damage(s, group_target(id), 10.0, 0);
       },
       0.0, 0.0},
  };
  // The creatures at camp_a matter only to the first case. The others strike their victim directly
  // without stepping, so the creatures have no turn and the blow of 10 on the unit worn by 95 is
  // the only one.
  for (const XpCase& c : cases) {
    Simulation sim = make_sim(line_map(Value{{"neutral_1", 2}}));
    c.act(sim);
    EXPECT_EQ(sim.hero_of(0).xp, c.xp0) << c.name;
    EXPECT_EQ(sim.hero_of(1).xp, c.xp1) << c.name;
  }
}

// ---------------------------------------------------------------------------
// Hero skills

struct StrikeCase {
  const char* name;
  std::function<void(Simulation&)> setup;
  int64_t hits;
  const char* cast_node;
  // Units the budget didn't reach are listed with 0, so the row also proves they were spared.
  std::vector<std::pair<int64_t, std::vector<double>>> groups;  // id -> hp lost front first
  double hero1_hp_lost, king1_hp_lost;
};

// Each target costs one of six hits, and groups are served in order of distance, front units
// first. In the second case the four riders at the camp come first, the group at 50 gets the last
// two hits, and the group at 100 gets none. Heroes and kings are served after units and take the
// full 100.
TEST(CombatSkill, StrikeSpendsItsBudgetByDistanceThenOnHeroesAndKings) {
  const std::vector<StrikeCase> cases = {
      {"max_targets 6 on a group of 8 hits the six front units",
       [](Simulation& s) {
         put_hero(s, 0, "camp_a");
         s.spawn_group(1, "camp_a", "rider", 8);
       },
       6, "camp_a", {{1, {100, 100, 100, 100, 100, 100, 0, 0}}}, 0, 0},
      {"nearer groups first, whatever their ids",
       [](Simulation& s) {
         put_hero(s, 0, "camp_a");
         s.spawn_group(1, "camp_a", "rider", 4);
         road_group(s, 1, "rider", 5, "rab", "camp_a", 100);
         road_group(s, 1, "rider", 3, "rab", "camp_a", 50);
       },
       6, "camp_a", {{1, {100, 100, 100, 100}}, {2, {0, 0, 0, 0, 0}}, {3, {100, 100, 0}}}, 0, 0},
      {"equal distance: the lower id first",
       [](Simulation& s) {
         put_hero(s, 0, "camp_a");
         s.spawn_group(1, "camp_a", "rider", 4);
         s.spawn_group(1, "camp_a", "rider", 4);
       },
       6, "camp_a", {{1, {100, 100, 100, 100}}, {2, {100, 100, 0, 0}}}, 0, 0},
      {"budget left over goes to the hero, then the king",
       [](Simulation& s) {
         put_hero(s, 0, "camp_a");
         s.spawn_group(1, "camp_a", "rider", 2);
         put_hero(s, 1, "camp_a");
         put_king(s, 1, "camp_a");
       },
       4, "camp_a", {{1, {50, 50}}}, 100, 100},  // the king's aura halves what his units take
      {"cast from a road: the event names the node the road started from",
       [](Simulation& s) {
         hero_on_road(s, 0, "rab", "camp_a", 100);
         s.spawn_group(1, "camp_a", "rider", 1);
       },
       1, "camp_a", {{1, {100}}}, 0, 0},
  };
  for (const StrikeCase& c : cases) {
    Simulation sim = make_sim(line_map());
    c.setup(sim);
    sim.hero_of(0).mana = 60.0;
    CommandResult r = sim.cmd_cast_hero(0);
    EXPECT_TRUE(same_value(r, {{"ok", true}, {"hits", c.hits}})) << c.name << ": " << r.dump();
    EXPECT_TRUE(same_events(sim.events, {{{"type", "hero_cast"}, {"player", 0}, {"skill", "strike"},
                                          {"node", c.cast_node}, {"hits", c.hits}, {"tick", 0}}}))
        << c.name;
    for (const auto& [id, hp] : c.groups) {
      const SimGroup* g = sim.get_group(id);
      ASSERT_NE(g, nullptr) << c.name;
      std::vector<double> got;
      for (const UnitPtr& u : g->units) got.push_back(u->hp_lost);
      EXPECT_EQ(got, hp) << c.name << ", group " << id;
    }
    EXPECT_EQ(sim.hero_of(1).hp_lost, c.hero1_hp_lost) << c.name;
    EXPECT_EQ(sim.king_of(1).hp_lost, c.king1_hp_lost) << c.name;
    // 60 less the cost of 50. The cooldown next to it is still the full eight seconds because no
    // tick has passed since the cast.
    EXPECT_EQ(sim.hero_of(0).mana, 10.0) << c.name;
    EXPECT_EQ(sim.hero_of(0).skill_cooldown, 8.0) << c.name;
  }
}

TEST(CombatSkill, StrikeKillingAWholeGroupLogsTheDeathsFirst) {
  Simulation sim = make_sim(line_map());
  put_hero(sim, 0, "camp_a");
  const int64_t id = sim.spawn_group(1, "camp_a", "fighter", 3).id;
  sim.hero_of(0).mana = 50.0;
  CommandResult r = sim.cmd_cast_hero(0);
  // Units killed by the strike still count as hits: three fighters with 100 hp each die of 100
  // damage. Their deaths are logged before the cast itself, and each gives 10 experience.
  EXPECT_TRUE(same_value(r, {{"ok", true}, {"hits", 3}})) << r.dump();
  EXPECT_TRUE(same_events(
      sim.events, {killed_at(1, "fighter", 0, "camp_a", 0), killed_at(1, "fighter", 0, "camp_a", 0),
                   killed_at(1, "fighter", 0, "camp_a", 0),
                   {{"type", "hero_cast"}, {"player", 0}, {"skill", "strike"}, {"node", "camp_a"},
                    {"hits", 3}, {"tick", 0}}}));
  EXPECT_EQ(sim.get_group(id), nullptr);
  EXPECT_EQ(sim.hero_of(0).xp, 30.0);
  EXPECT_EQ(sim.players[0].stats.units_killed.get("fighter"), 3);
  EXPECT_EQ(sim.players[1].stats.units_lost.get("fighter"), 3);
}

TEST(CombatSkill, StrikeIsReducedByTheVictimsDefencesAndScaledByTheAltar) {
  Simulation sim = make_sim(line_map());
  put_hero(sim, 0, "camp_a");
  add_building(sim, 0, "altar", "c0");
  add_building(sim, 1, "armory", "camp_b");
  put_king(sim, 1, "camp_a");
  const int64_t id = sim.spawn_group(1, "camp_a", "ram", 2).id;
  sim.hero_of(0).mana = 50.0;
  ASSERT_TRUE(read_bool(sim.cmd_cast_hero(0), "ok", false));
  // 100 doubled by the altar, less a fifth for the armory, halved by the king: 80. The altar and
  // armory stand elsewhere, so they work at a distance; the king must be at the camp.
  const double per_unit = 100.0 * 2.0 * (1.0 - 0.2) * 0.5;
  EXPECT_EQ(unit(sim, id, 0).hp_lost, per_unit);
  EXPECT_EQ(unit(sim, id, 1).hp_lost, per_unit);
  EXPECT_EQ(sim.king_of(1).hp_lost, 100.0 * 2.0) << "kings take the strike unreduced";
}

TEST(CombatSkill, RefusedSkillsChangeNothing) {
  Simulation sim = make_sim(line_map());
  put_hero(sim, 0, "camp_a");
  sim.spawn_group(0, "camp_a", "fighter", 2);  // own units are no targets
  // Enough for the cast, so the refusal comes from the lack of targets and not from the mana.
  sim.hero_of(0).mana = 50.0;
  const uint64_t before = sim.state_digest();
  EXPECT_TRUE(same_value(sim.cmd_cast_hero(0), {{"ok", false}, {"error", "no target in range"}}));
  // Goes past the command straight to cast_skill with a made-up skill, since the fixture heroes'
  // skills have known effects. The digest, taken after the set-up, then covers both refusals.
  EXPECT_TRUE(same_value(SimCombat::cast_skill(sim, sim.hero_of(0), {{"effect", "heal"}}),
                         {{"ok", false}, {"error", "unknown skill effect"}}));
  EXPECT_EQ(sim.state_digest(), before);
  EXPECT_TRUE(sim.events.empty());
}

TEST(CombatSkill, ShieldAbsorbsFirstAndARecastReplacesIt) {
  Simulation sim = make_sim(line_map(), make_data(), -1, Value::array({{{"hero", "tank"}}}));
  SimHero& h = sim.hero_of(0);
  h.mana = 100.0;
  CommandResult r = sim.cmd_cast_hero(0);
  EXPECT_TRUE(same_value(r, {{"ok", true}, {"shield", 400.0}})) << r.dump();
  EXPECT_TRUE(same_events(sim.events, {{{"type", "hero_cast"}, {"player", 0}, {"skill", "guard"},
                                        {"node", "c0"}, {"shield", 400.0}, {"tick", 0}}}));

  SimCombat::_apply_damage(sim, hero_target(0), 150.0, 1);
  EXPECT_EQ(h.shield, 250.0);
  EXPECT_EQ(h.hp_lost, 0.0);
  // The shield's last 250 absorb most of the blow and the remaining 50 go through to the hero.
  SimCombat::_apply_damage(sim, hero_target(0), 300.0, 1);
  EXPECT_EQ(h.shield, 0.0);
  EXPECT_EQ(h.hp_lost, 50.0);

  // The first recast starts from an empty shield and the second from a full one. Both must end at
  // 400; adding up would give 800 on the second. The damage already taken stays, so a shield
  // doesn't heal.
  for (int i = 0; i < 2; ++i) {
    h.skill_cooldown = 0.0;
    h.mana = 100.0;
    ASSERT_TRUE(read_bool(sim.cmd_cast_hero(0), "ok", false));
    EXPECT_EQ(h.shield, 400.0) << "cast " << i + 2;
  }
  EXPECT_EQ(h.hp_lost, 50.0);

  add_building(sim, 0, "altar", "camp_a");
  // Mana isn't refilled here: what is left of the 100 set in the loop has to pay for this cast.
  // The altar doubles the new shield to 800.
  h.skill_cooldown = 0.0;
  EXPECT_TRUE(same_value(sim.cmd_cast_hero(0), {{"ok", true}, {"shield", 800.0}}));
}

struct ReachCase {
  const char* name;
  bool dragon;  // the dragon strike, else the hero's strike
  std::function<int64_t(Simulation&)> place;  // places player 1's rams, returns the group id
  bool hit;
};

// Both strikes have radius 500 around camp_b; player 1's rams stand around it.
TEST(CombatSkill, StrikesReachAlongRoadsUpToTheirRadius) {
  auto on_rb1 = [](double from_camp_b) {
    return [from_camp_b](Simulation& s) {
      // Enters from c1, so the progress is the road's 1000 less the wanted distance: 400 from
      // camp_b means 600 covered. The inner lambda copies the distance because it outlives the
      // call that made it.
      return road_group(s, 1, "ram", 1, "rb1", "c1", 1000.0 - from_camp_b).id;
    };
  };
  // The lair is a node 500 along the road from camp_b, but two nodes are infinitely far apart, so
  // a unit standing in it is out of reach. A unit one step short of it, at 499, is hit.
  auto at_lair = [](Simulation& s) { return besieger(s, 1, "lair", "ram", 1).id; };
  auto near_lair = [](Simulation& s) { return road_group(s, 1, "ram", 1, "r_lair", "lair", 1).id; };
  const std::vector<ReachCase> cases = {
      {"hero: 400 along a touching road", false, on_rb1(400), true},
      {"hero: exactly 500", false, on_rb1(500), true},
      {"hero: 600 is too far", false, on_rb1(600), false},
      {"hero: the far end of a 500 road is another place", false, at_lair, false},
      {"hero: just before that end", false, near_lair, true},
      {"dragon: 400 along a touching road", true, on_rb1(400), true},
      {"dragon: exactly 500", true, on_rb1(500), true},
      {"dragon: 600 is too far", true, on_rb1(600), false},
      {"dragon: the far end of a 500 road is another place", true, at_lair, false},
      {"dragon: just before that end", true, near_lair, true},
  };
  for (const ReachCase& c : cases) {
    Simulation sim = make_sim(line_map());
    sim.set_node_owner("camp_b", 0);
    put_hero(sim, 0, "camp_b");
    sim.hero_of(0).mana = 50.0;
    sim.players[0].dragon_charges = 1;
    put_king(sim, 1, "camp_a");  // at c1 his aura would cover rb1
    const int64_t id = c.place(sim);
    CommandResult r = c.dragon ? sim.cmd_summon_dragon(0, "camp_b") : sim.cmd_cast_hero(0);
    const double damage = c.dragon ? 150.0 : 100.0;
    if (c.hit) {
      EXPECT_TRUE(same_value(r, {{"ok", true}, {"hits", 1}})) << c.name << ": " << r.dump();
      EXPECT_EQ(unit(sim, id, 0).hp_lost, damage) << c.name;
    } else {
      const char* error = c.dragon ? "no target at that node" : "no target in range";
      EXPECT_TRUE(same_value(r, {{"ok", false}, {"error", error}})) << c.name << ": " << r.dump();
      EXPECT_EQ(unit(sim, id, 0).hp_lost, 0.0) << c.name;
      // A refused strike is free: neither the charge nor the mana is taken. Both are checked
      // whichever of the two strikes was tried.
      EXPECT_EQ(sim.players[0].dragon_charges, 1) << c.name;
      EXPECT_EQ(sim.hero_of(0).mana, 50.0) << c.name;
    }
  }
}

// ---------------------------------------------------------------------------
// The dragon

struct DragonStrikeCase {
  const char* name;
  Value garrison_a;
  std::function<void(Simulation&)> setup;
  int64_t hits;
  // Only the deaths; the test appends the "dragon_strike" event itself, which must come last.
  std::vector<Value> deaths;  // logged before "dragon_strike"
  std::function<void(const Simulation&)> check;
};

TEST(CombatDragon, DragonStrikeHitsEveryHostileAtTheNodeAndNothingElse) {
  const std::vector<DragonStrikeCase> cases = {
      {"hostile riders and hero; own units, a building and the camp spared", Value::object(),
       [](Simulation& s) {
         s.set_node_owner("camp_a", 1);
         s.set_node_owner("camp_b", 0);
         add_building(s, 1, "armory", "camp_a");
         s.spawn_group(1, "camp_a", "rider", 3);   // id 1
         besieger(s, 0, "camp_a", "fighter", 2);   // id 2
         put_hero(s, 1, "camp_a");
       },
       4, {},
       [](const Simulation& s) {
         ASSERT_NE(s.get_group(1), nullptr);
         ASSERT_NE(s.get_group(2), nullptr);
         // The three riders and the hero make the four hits. The owner's armory reduces the
         // riders' damage from 150 to 120, while the hero takes it in full.
         EXPECT_EQ(hp_lost_of(group_of(s, 1)), std::vector<double>(3, 150.0 * (1.0 - 0.2)));
         EXPECT_EQ(hp_lost_of(group_of(s, 2)), std::vector<double>(2, 0.0));
         EXPECT_EQ(s.hero_of(1).hp_lost, 150.0);
         EXPECT_EQ(s.buildings.begin()->second.hp_lost, 0.0);
         EXPECT_EQ(s.node_damage("camp_a"), 0.0);
         EXPECT_EQ(s.dragon->hp_lost, 0.0);
       }},
      {"a neutral garrison is wiped out", Value{{"neutral_1", 3}},
       [](Simulation& s) { s.set_node_owner("camp_b", 0); }, 3,
       {killed_at(-1, "neutral_1", 0, "camp_a", 0), killed_at(-1, "neutral_1", 0, "camp_a", 0),
        killed_at(-1, "neutral_1", 0, "camp_a", 0)},
       [](const Simulation& s) {
         EXPECT_TRUE(s.groups.empty());
         EXPECT_EQ(s.players[0].stats.units_killed.get("neutral_1"), 3);
       }},
      {"a hostile king there", Value::object(),
       [](Simulation& s) {
         s.set_node_owner("camp_a", 0);
         put_king(s, 1, "camp_a");
       },
       1, {},
       [](const Simulation& s) { EXPECT_EQ(s.king_of(1).hp_lost, 150.0); }},
  };
  for (const DragonStrikeCase& c : cases) {
    // The checks inside the lambdas don't print the case name, so the trace adds it to their
    // failures.
    SCOPED_TRACE(c.name);
    Simulation sim = make_sim(line_map(c.garrison_a));
    c.setup(sim);
    sim.players[0].dragon_charges = 2;
    CommandResult r = sim.cmd_summon_dragon(0, "camp_a");
    EXPECT_TRUE(same_value(r, {{"ok", true}, {"hits", c.hits}})) << r.dump();
    std::vector<Value> expected = c.deaths;
    expected.push_back(
        {{"type", "dragon_strike"}, {"player", 0}, {"node", "camp_a"}, {"hits", c.hits}, {"tick", 0}});
    EXPECT_TRUE(same_events(sim.events, expected));
    EXPECT_EQ(sim.players[0].dragon_charges, 1);
    c.check(sim);
  }
}

struct BiteCase {
  const char* name;
  const char* unit;
  int64_t count;
  double dragon_hp_lost;
  double front_hp_lost;  // of the front unit left after the tick
  std::vector<Value> events;
};

// Two fighters deal 20 and then the bite of 100 kills the front one, so the front unit left is its
// untouched mate. A ram outlasts the same bite and shows the 100. The long run afterwards checks
// that the lair takes no damage, isn't captured and keeps no owner.
TEST(CombatDragon, UnitsAtTheLairFightTheDragonAndNeverTheLair) {
  const std::vector<BiteCase> cases = {
      {"fighters hurt it and it bites back", "fighter", 2, 20.0, 0.0,
       {killed_at(0, "fighter", -1, "lair", 1)}},
      {"rams never hurt it, yet it bites them", "ram", 3, 0.0, 100.0, {}},
  };
  for (const BiteCase& c : cases) {
    Simulation sim = make_sim(line_map());
    const int64_t id = besieger(sim, 0, "lair", c.unit, c.count).id;
    sim.step();
    EXPECT_EQ(sim.dragon->hp_lost, c.dragon_hp_lost) << c.name;
    EXPECT_EQ(unit(sim, id, 0).hp_lost, c.front_hp_lost) << c.name;
    EXPECT_TRUE(same_events(sim.events, c.events)) << c.name;
    sim.run_ticks(199);
    EXPECT_EQ(sim.node_damage("lair"), 0.0) << c.name;
    EXPECT_EQ(sim.node_owner("lair"), NEUTRAL) << c.name;
    if (std::string(c.unit) == "ram") {
      EXPECT_EQ(sim.dragon->hp_lost, 0.0) << c.name;
    }
    for (const Value& e : sim.events) EXPECT_NE(read_text(e, "type"), "node_captured") << c.name;
  }
}

TEST(CombatDragon, KillingBlowTakesAllChargesAndTheDragonBitesNoMore) {
  Simulation sim = make_sim(line_map());
  // The next blow of 10 passes 2000 and kills it. Both charges go to whoever deals that blow, no
  // matter who did the rest.
  sim.dragon->hp_lost = 1995.0;  // someone else did most of the work
  const int64_t slayer = besieger(sim, 0, "lair", "fighter", 1).id;
  put_hero(sim, 0, "lair");
  // The hero must be on the road for the contrast: for the dragon's experience he has to stand at
  // the lair, whereas a unit's death on a road rewards a hostile hero anywhere along it.
  hero_on_road(sim, 1, "r_lair", "lair", 490);  // on the lair's road, walking away from it
  sim.step();
  EXPECT_TRUE(same_events(sim.events, {{{"type", "dragon_killed"}, {"player", 0}, {"tick", 1}}}));
  EXPECT_FALSE(sim.dragon->alive);
  EXPECT_EQ(sim.players[0].dragon_charges, 2);
  EXPECT_EQ(sim.players[1].dragon_charges, 0);
  EXPECT_EQ(sim.hero_of(0).xp, 300.0) << "a hero standing at the lair";
  EXPECT_EQ(sim.hero_of(1).xp, 0.0) << "on the road, not at the lair";
  EXPECT_EQ(unit(sim, slayer, 0).hp_lost, 0.0) << "no bite after its death";
  sim.run_ticks(100);
  EXPECT_EQ(unit(sim, slayer, 0).hp_lost, 0.0);
}

// ---------------------------------------------------------------------------
// Towers and road buildings

TEST(CombatTower, ShootsHostileTravellersWithItsGradesDamage) {
  Simulation sim = make_sim(line_map());
  sim.set_node_owner("camp_a", 0);
  CommandResult built = sim.cmd_build(0, "tower", "rab");
  ASSERT_TRUE(read_bool(built, "ok", false)) << built.dump();
  const int64_t tower = built["building_id"].get<int64_t>();
  EXPECT_EQ(sim.get_building(tower)->edge_pos, 500.0);
  const int64_t target = road_group(sim, 1, "ram", 1, "rab", "camp_b", 350).id;  // 150 away
  sim.players[0].gold = 1000.0;

  std::vector<std::pair<int64_t, double>> shots;  // tick, damage
  double last = 0.0;
  for (int t = 0; t < 70; ++t) {
    // Between the shots on ticks 41 and 61. The next shot has the new grade's 25 and still comes
    // on tick 61, so an upgrade doesn't disturb the cooldown under way.
    if (sim.tick == 45) {
      ASSERT_TRUE(read_bool(sim.cmd_upgrade_building(0, "tower"), "ok", false));
    }
    sim.step();
    double now = unit(sim, target, 0).hp_lost;
    // hp_lost only grows here, so the difference between two ticks is the damage of one shot.
    if (now != last) shots.emplace_back(sim.tick, now - last);
    last = now;
  }
  EXPECT_EQ(shots, (std::vector<std::pair<int64_t, double>>{{1, 20.0}, {21, 20.0}, {41, 20.0}, {61, 25.0}}));
}

TEST(CombatTower, NeverShootsNodesOrBuildingsButShootsHeroes) {
  // Road r1 is only 300 long with its slot in the middle, so both ends are 150 from the tower.
  auto map = MapBuilder("stub")
                 .castle("c0", 0, 0, 0)
                 .camp("k", 1000, 0)
                 .castle("c1", 1, 1300, 0)
                 .camp("far", 2300, 0)
                 .road("r0", "c0", "k", 1000)
                 .road("r1", "k", "c1", 300, {150})
                 .road("r2", "c1", "far", 1000)
                 .build();
  Simulation sim = make_sim(map);
  put_hero(sim, 1, "far");  // the castle at the road's end is within the tower's reach
  put_king(sim, 1, "far");
  const int64_t tower = add_building(sim, 0, "tower", "r1", 150);
  const int64_t rampart = add_building(sim, 1, "rampart", "r1", 200);
  sim.run_ticks(30);
  // With nobody to shoot at, the tower stays ready. The hostile rampart 50 away and the castle at
  // the road's end don't start its cooldown.
  EXPECT_EQ(sim.get_building(tower)->cooldown, 0.0);
  EXPECT_EQ(sim.get_building(rampart)->hp_lost, 0.0);
  EXPECT_EQ(sim.node_damage("c1"), 0.0);

  // At the node k, not on the road: a tower does reach a hero standing at an end of its road, at
  // the same 150 at which it left the castle alone.
  put_hero(sim, 1, "k");
  sim.step();
  EXPECT_EQ(sim.hero_of(1).hp_lost, 20.0);
  EXPECT_EQ(sim.get_building(tower)->cooldown, 1.0);
}

// Two rams held in front of a tower batter it down on their fourth volley
// (ticks 1, 52, 103, 154) while its shots have not killed the first ram.
TEST(CombatTower, RamsDestroyTheRoadBuildingInCombat) {
  Simulation sim = make_sim(line_map());
  const int64_t tower = add_building(sim, 0, "tower", "rab", 500);
  const int64_t rams = road_group(sim, 1, "ram", 2, "rab", "camp_b", 470).id;
  sim.run_ticks(154);
  EXPECT_EQ(sim.get_building(tower), nullptr);
  EXPECT_TRUE(same_events(sim.events, {{{"type", "building_destroyed"}, {"building", "tower"},
                                        {"player", 0}, {"reason", "combat"}, {"tick", 154}}}));
  // Tower shots on ticks 1, 21 and so on up to 141 make eight of 20, all on the front ram. The
  // ninth would be due on tick 161, after the tower has fallen.
  EXPECT_EQ(unit(sim, rams, 0).hp_lost, 8 * 20.0);
  // Read after the tower is gone. The rams stop while they have something to batter, so the next
  // step must bring them forward.
  const double held_at = group_of(sim, rams).progress;
  sim.step();
  EXPECT_GT(group_of(sim, rams).progress, held_at) << "the rams walk on";
}

}  // namespace
