// Match state and entities: creation and seat loadouts, entity storage and
// ids, stepping, the derived queries, the set-up hooks and the per-player
// counters.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/SimFixtures.h"

using namespace vh;
using namespace vh::test;

TEST(SimFixtures, DataAndLineMapAreValid) {
  // The other tests build on this data and this map. Comparing with an empty list, instead of
  // asking whether the list is empty, makes a failure print the messages themselves.
  auto data = make_data();
  EXPECT_EQ(data->errors, std::vector<std::string>{});
  auto map = line_map();
  EXPECT_EQ(map->errors, std::vector<std::string>{});
  EXPECT_TRUE(map->graph_is_connected());
}

namespace {

// Two teams of two: slots 0 and 2 on team 0, slots 1 and 3 on team 1.
//   c0 -- camp_a -- c1,  c2 -- camp_a,  c3 -- camp_a
std::shared_ptr<const SimMap> team_map() {
  // The numbers after a castle's name are its start slot, its position and its team, so c2 is slot
  // 2 at (0, 1000) on team 0. The camp has no garrison, which leaves group id 1 free for the first
  // group a test spawns.
  return MapBuilder("teams")
      .castle("c0", 0, 0, 0, 0)
      .castle("c1", 1, 2000, 0, 1)
      .castle("c2", 2, 0, 1000, 0)
      .castle("c3", 3, 2000, 1000, 1)
      .camp("camp_a", 1000, 500)
      .road("r0", "c0", "camp_a", 1000)
      .road("r1", "c1", "camp_a", 1000)
      .road("r2", "c2", "camp_a", 1000)
      .road("r3", "c3", "camp_a", 1000)
      .build();
}

// The smallest two-player map without a lair: two castles joined through one camp. It serves to
// show that a match can exist without a dragon.
std::shared_ptr<const SimMap> no_lair_map() {
  return MapBuilder("nolair")
      .castle("c0", 0, 0, 0)
      .camp("camp_a", 1000, 0)
      .castle("c1", 1, 2000, 0)
      .road("r0a", "c0", "camp_a", 1000)
      .road("ra1", "camp_a", "c1", 1000)
      .build();
}

}  // namespace

// --- create ------------------------------------------------------------------

TEST(SimCreate, SeatsOnePlayerPerCastleWithStartingResources) {
  // With no player count passed, the number of seats follows from the castles on the map, here
  // two. Each player's team equals its slot on this map.
  Simulation sim = make_sim(line_map());
  ASSERT_EQ(sim.players.size(), 2u);
  for (int64_t i = 0; i < 2; ++i) {
    const SimPlayer& p = sim.players[static_cast<size_t>(i)];
    EXPECT_EQ(p.id, i);
    EXPECT_EQ(p.team, i);
    EXPECT_EQ(p.gold, 200.0);
    EXPECT_EQ(p.bravery, 100.0);
    EXPECT_TRUE(p.alive);
    EXPECT_EQ(p.dragon_charges, 0);
    EXPECT_TRUE(p.unit_grades.empty());
    EXPECT_TRUE(p.building_grades.empty());
  }
  EXPECT_EQ(sim.players[0].castle_id, "c0");
  EXPECT_EQ(sim.players[1].castle_id, "c1");

  // Node owners and damage in map order: c0, camp_a, camp_b, c1, lair.
  EXPECT_EQ(sim.node_owners, (std::vector<int64_t>{0, NEUTRAL, NEUTRAL, 1, NEUTRAL}));
  EXPECT_EQ(sim.node_hp_lost, (std::vector<double>{0.0, 0.0, 0.0, 0.0, 0.0}));

  ASSERT_EQ(sim.heroes.size(), 2u);
  ASSERT_EQ(sim.kings.size(), 2u);
  for (int64_t i = 0; i < 2; ++i) {
    const SimHero& h = sim.hero_of(i);
    EXPECT_EQ(h.owner_id, i);
    EXPECT_EQ(h.archetype, "melee");
    EXPECT_EQ(h.state, HeroState::AT_NODE);
    EXPECT_EQ(h.node_id, sim.players[static_cast<size_t>(i)].castle_id);
    EXPECT_EQ(h.mana, 0.0);
    const SimKing& k = sim.king_of(i);
    EXPECT_EQ(k.owner_id, i);
    EXPECT_EQ(k.state, KingState::AT_NODE);
    EXPECT_EQ(k.node_id, sim.players[static_cast<size_t>(i)].castle_id);
    EXPECT_TRUE(k.alive);
  }

  EXPECT_EQ(sim.tick, 0);
  EXPECT_FALSE(sim.match_over);
  // A winner_team of -1 means that nobody has won yet. Team 0 is a real team, so zero could not
  // serve for this.
  EXPECT_EQ(sim.winner_team, -1);
  EXPECT_TRUE(sim.events.empty());
  EXPECT_TRUE(sim.groups.empty());
  EXPECT_TRUE(sim.buildings.empty());
  // Both counters still stand at 1 because this map has no garrisons. A garrison would take the
  // first group ids during creation.
  EXPECT_EQ(sim._next_group_id, 1);
  EXPECT_EQ(sim._next_building_id, 1);

  EXPECT_EQ(sim._bravery_regen, 1.0);
  EXPECT_EQ(sim._bravery_regen_per_camp, 0.0);
  EXPECT_EQ(sim._bravery_cap, 200.0);
  EXPECT_EQ(sim._gold_income, 1.0);
  EXPECT_EQ(sim._pop_max, 200);
}

TEST(SimCreate, MissingEconomyKeysDefaultToZero) {
  DataFiles f = fixture_data();
  // The keys are removed from a private copy of the fixture files before the data is built from
  // it, so the match has to start without them instead of failing.
  for (const char* key : {"starting_gold", "starting_bravery", "bravery_regen_per_sec", "bravery_cap",
                          "base_gold_income_per_sec", "pop_max"})
    f.game.erase(key);
  Simulation sim = make_sim(line_map(), make_data(f));
  EXPECT_EQ(sim.players[0].gold, 0.0);
  EXPECT_EQ(sim.players[0].bravery, 0.0);
  EXPECT_EQ(sim._bravery_regen, 0.0);
  EXPECT_EQ(sim._bravery_regen_per_camp, 0.0);
  EXPECT_EQ(sim._bravery_cap, 0.0);
  EXPECT_EQ(sim._gold_income, 0.0);
  EXPECT_EQ(sim._pop_max, 0);
}

TEST(SimCreate, ExplicitPlayerCountLeavesOtherCastlesNeutral) {
  // The third argument caps the seats at one. Castle c1 then has no player, hero or king and must
  // belong to NEUTRAL, not to a player id that does not exist.
  Simulation sim = make_sim(line_map(), make_data(), 1);
  ASSERT_EQ(sim.players.size(), 1u);
  EXPECT_EQ(sim.heroes.size(), 1u);
  EXPECT_EQ(sim.kings.size(), 1u);
  EXPECT_EQ(sim.node_owner("c0"), 0);
  EXPECT_EQ(sim.node_owner("c1"), NEUTRAL);
}

TEST(SimCreate, SeatLoadoutsArePassedThroughAndMissingSeatsAreEmpty) {
  // A loadout's position in the list is its seat number, so one entry describes player 0, and
  // player 1 has to be filled with defaults.
  Value loadout = Value::array();
  loadout.push_back({{"hero", "ranged"}, {"king", "k:1|2"}, {"standard", "s:3"}, {"name", "Ann"},
                     {"level", 7}});
  // Seat 1 is missing from the list.
  Simulation sim = make_sim(line_map(), make_data(), 2, loadout);

  const SimPlayer& p0 = sim.players[0];
  EXPECT_EQ(p0.hero, "ranged");
  // The king and standard texts must arrive exactly as given. The punctuation in them would show
  // up any splitting or clean-up on the way. The seat's "name" ends up in the player's pseudo
  // field.
  EXPECT_EQ(p0.king, "k:1|2");
  EXPECT_EQ(p0.standard, "s:3");
  EXPECT_EQ(p0.pseudo, "Ann");
  EXPECT_EQ(p0.level, 7);
  EXPECT_EQ(sim.hero_of(0).archetype, "ranged");

  const SimPlayer& p1 = sim.players[1];
  EXPECT_EQ(p1.hero, "");
  EXPECT_EQ(p1.king, "");
  EXPECT_EQ(p1.standard, "");
  EXPECT_EQ(p1.pseudo, "");
  EXPECT_EQ(p1.level, 0);
  // The player's hero text stays empty while the hero itself gets the default archetype. The two
  // are separate: one is what the seat asked for, the other is what the match uses.
  EXPECT_EQ(sim.hero_of(1).archetype, "melee");
}

TEST(SimCreate, HeroArchetypeFallsBackToTheDefault) {
  // Each row gives the text kept on the player and the archetype the hero really gets. With
  // "wizard" asked for and "tank" as the data default, the player keeps "wizard" and the hero
  // becomes a tank. A hero of the wrong kind, such as the number 3, counts as no text at all.
  struct Case {
    const char* label;
    Value seat;
    Value default_hero;  // null: key absent
    std::string hero_field, archetype;
  };
  const std::vector<Case> cases = {
      {"unknown archetype keeps its text", {{"hero", "wizard"}}, "melee", "wizard", "melee"},
      {"data default applies", {{"hero", "wizard"}}, "tank", "wizard", "tank"},
      {"no data default means melee", Value::object(), nullptr, "", "melee"},
      {"a seat that is not a record", "tank", "ranged", "", "ranged"},
      {"a number seat", 12, "ranged", "", "ranged"},
      {"hero of the wrong kind", {{"hero", 3}, {"name", "Bo"}}, "tank", "", "tank"},
      {"known archetype wins", {{"hero", "tank"}}, "ranged", "tank", "tank"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    DataFiles f = fixture_data();
    // A null default stands for a key that is absent, so it is erased from the data instead of
    // being stored as a null value. With neither a usable seat nor a default, the result is
    // "melee".
    if (c.default_hero.is_null())
      f.heroes.erase("default_hero");
    else
      f.heroes["default_hero"] = c.default_hero;
    Value loadout = Value::array();
    loadout.push_back(c.seat);
    Simulation sim = make_sim(line_map(), make_data(f), 2, loadout);
    EXPECT_EQ(sim.players[0].hero, c.hero_field);
    EXPECT_EQ(sim.hero_of(0).archetype, c.archetype);
  }
}

TEST(SimCreate, LoadoutRecordsOverloadMatchesValueOverload) {
  std::vector<SeatLoadout> seats(1);
  seats[0].hero = "tank";
  seats[0].name = "Cy";
  seats[0].level = 3;
  // A player count of -1 means one player per castle. The list holds one record for two seats, so
  // the second seat falls back to defaults just as it does with the Value overload.
  Simulation sim = Simulation::create(make_data(), line_map(), -1, seats);
  ASSERT_EQ(sim.players.size(), 2u);
  EXPECT_EQ(sim.players[0].pseudo, "Cy");
  EXPECT_EQ(sim.players[0].level, 3);
  EXPECT_EQ(sim.hero_of(0).archetype, "tank");
  EXPECT_EQ(sim.hero_of(1).archetype, "melee");
}

TEST(SimCreate, TeamsAndHostility) {
  Simulation solo = make_sim(line_map());
  EXPECT_EQ(solo.players[0].team, 0);
  EXPECT_EQ(solo.players[1].team, 1);
  EXPECT_TRUE(solo.is_hostile(0, 1));

  Simulation sim = make_sim(team_map());
  ASSERT_EQ(sim.players.size(), 4u);
  EXPECT_EQ(sim.players[0].team, 0);
  EXPECT_EQ(sim.players[1].team, 1);
  EXPECT_EQ(sim.players[2].team, 0);
  EXPECT_EQ(sim.players[3].team, 1);

  struct Case {
    int64_t a, b;
    bool hostile;
  };
  // Hostility follows the team, not the player id: 0 and 2 differ as players but share team 0.
  // NEUTRAL is hostile to a player whichever side it is passed on, yet not to itself.
  const std::vector<Case> cases = {
      {0, 0, false},       {0, 2, false},          {2, 0, false},     {1, 3, false},
      {0, 1, true},        {2, 3, true},           {0, NEUTRAL, true}, {NEUTRAL, 2, true},
      {NEUTRAL, NEUTRAL, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + " vs " + std::to_string(c.b));
    EXPECT_EQ(sim.is_hostile(c.a, c.b), c.hostile);
  }
}

TEST(SimCreate, GarrisonsTakeTheFirstIdsInMapOrder) {
  // The first table is the garrison of camp_a, the second that of camp_b. They become groups 1 and
  // 2 during creation, so the first group a player makes gets id 3 and the counter then stands at
  // 4.
  Simulation sim = make_sim(line_map({{"neutral_tank", 1}, {"neutral_1", 2}}, {{"neutral_1", 3}}));
  ASSERT_EQ(sim.groups.size(), 2u);
  const SimGroup* a = sim.get_group(1);
  const SimGroup* b = sim.get_group(2);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->owner_id, NEUTRAL);
  EXPECT_EQ(a->state, GroupState::IN_CAMP);
  EXPECT_EQ(a->node_id, "camp_a");
  // Garrison entries in their own order, each unit fresh.
  EXPECT_EQ(types_of(*a), (std::vector<std::string>{"neutral_tank", "neutral_1", "neutral_1"}));
  // Units in a new garrison must start undamaged and ready, because hp_lost counts damage taken,
  // not hit points left.
  for (const UnitPtr& u : a->units) {
    EXPECT_EQ(u->hp_lost, 0.0);
    EXPECT_EQ(u->cooldown, 0.0);
  }
  EXPECT_EQ(b->node_id, "camp_b");
  EXPECT_EQ(types_of(*b), (std::vector<std::string>{"neutral_1", "neutral_1", "neutral_1"}));

  CommandResult r = sim.cmd_create_units(0, "fighter", 2);
  ASSERT_TRUE(r["ok"].get<bool>()) << r.dump();
  EXPECT_TRUE(same_value(r["group_id"], Value(3)));
  EXPECT_EQ(sim._next_group_id, 4);
}

TEST(SimCreate, UnknownNeutralTypeInAGarrisonIsSkippedAndReported) {
  ::testing::internal::CaptureStderr();
  // The garrison is built inside the constructor call, so the capture of stderr has to start
  // before it and end right after it. The four goblins are dropped, and the entry after them is
  // still read, leaving two neutral_1 units.
  Simulation sim = make_sim(line_map({{"goblin", 4}, {"neutral_1", 2}}));
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("map 'line': unknown neutral type 'goblin'"), std::string::npos) << log;
  const SimGroup* a = sim.get_group(1);
  ASSERT_TRUE(a);
  EXPECT_EQ(types_of(*a), (std::vector<std::string>{"neutral_1", "neutral_1"}));
}

TEST(SimCreate, MorePlayersThanCastlesIsReportedNotRefused) {
  ::testing::internal::CaptureStderr();
  Simulation sim = make_sim(line_map(), make_data(), 3);
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("map 'line' has no castle for start slot 2"), std::string::npos) << log;
  // The third player (slot 2) still gets a hero and a king so that lists indexed by player stay
  // complete. Its castle_id is empty, and the owners on the map are the same as with two players.
  ASSERT_EQ(sim.players.size(), 3u);
  EXPECT_EQ(sim.players[2].castle_id, "");
  EXPECT_EQ(sim.heroes.size(), 3u);
  EXPECT_EQ(sim.kings.size(), 3u);
  EXPECT_EQ(sim.node_owners, (std::vector<int64_t>{0, NEUTRAL, NEUTRAL, 1, NEUTRAL}));
}

TEST(SimCreate, DragonOnlyWhenTheMapHasALair) {
  Simulation with = make_sim(line_map());
  // The dragon is an optional value, so code that reads it has to check first. The ASSERT guards
  // the dereferences below.
  ASSERT_TRUE(with.dragon.has_value());
  EXPECT_EQ(with.dragon->node_id, "lair");
  EXPECT_TRUE(with.dragon->alive);
  EXPECT_EQ(with.dragon->hp_lost, 0.0);
  EXPECT_EQ(with.dragon->cooldown, 0.0);

  Simulation without = make_sim(no_lair_map());
  EXPECT_FALSE(without.dragon.has_value());
}

// --- entity storage ------------------------------------------------------------

TEST(SimEntities, GroupAndBuildingIdsComeFromSeparateCountersAndAreNeverReused) {
  Simulation sim = make_sim(line_map({}, {{"neutral_1", 1}}));  // garrison takes group id 1
  // Two markets at 150 gold each cost more than the 200 a player starts with, so the gold is
  // raised to keep the second build from being refused for lack of money.
  sim.players[0].gold = 10000.0;
  sim.set_node_owner("camp_b", 0);  // removes group 1

  CommandResult made = sim.cmd_create_units(0, "fighter", 3);
  ASSERT_TRUE(made["ok"].get<bool>()) << made.dump();
  EXPECT_TRUE(same_value(made["group_id"], Value(2)));

  // Splitting the whole group off removes id 2 and gives id 3.
  CommandResult split = sim.cmd_split(0, 2, {{"fighter", 3}}, "r0a");
  ASSERT_TRUE(split["ok"].get<bool>()) << split.dump();
  EXPECT_TRUE(same_value(split["group_id"], Value(3)));
  EXPECT_EQ(sim.get_group(2), nullptr);

  // A new group at the castle gets 4, not a freed id.
  made = sim.cmd_create_units(0, "fighter", 1);
  ASSERT_TRUE(made["ok"].get<bool>()) << made.dump();
  EXPECT_TRUE(same_value(made["group_id"], Value(4)));

  // Buildings count from 1 on their own counter.
  CommandResult built = sim.cmd_build(0, "market", "camp_b");
  ASSERT_TRUE(built["ok"].get<bool>()) << built.dump();
  EXPECT_TRUE(same_value(built["building_id"], Value(1)));
  // The building is erased straight from storage. If ids came from the highest one still present,
  // the next would be 1 again; the counter must give 2.
  sim.buildings.erase(1);
  built = sim.cmd_build(0, "market", "camp_b");
  ASSERT_TRUE(built["ok"].get<bool>()) << built.dump();
  EXPECT_TRUE(same_value(built["building_id"], Value(2)));
  EXPECT_EQ(sim._next_group_id, 5);
  EXPECT_EQ(sim._next_building_id, 3);

  // The set-up hook draws on the same counter as the commands, so it gets 5 after the command's 4.
  // Ids 1 and 2 stay unused, and sorted_ids shows the gap.
  SimGroup& spawned = sim.spawn_group(1, "c1", "rider", 1);
  EXPECT_EQ(spawned.id, 5);
  EXPECT_EQ(Simulation::sorted_ids(sim.groups), (std::vector<int64_t>{3, 4, 5}));
}

TEST(SimEntities, UnitListCopiesShareTheUnits) {
  Simulation sim = make_sim(line_map());
  SimGroup& g = sim.spawn_group(0, "c0", "fighter", 2);
  // Copying the list copies pointers, not units. Writing through the copy therefore changes the
  // group's own units, which the test confirms by fetching the group again by id.
  std::vector<UnitPtr> list = g.units;
  list[1]->hp_lost = 7.5;
  list[0]->cooldown = 0.25;
  EXPECT_EQ(sim.get_group(g.id)->units[1]->hp_lost, 7.5);
  EXPECT_EQ(sim.get_group(g.id)->units[0]->cooldown, 0.25);
}

TEST(SimEntities, CopyingAMatchCopiesItsUnits) {
  Simulation original = make_sim(line_map({{"neutral_1", 2}}));
  original.spawn_group(0, "c0", "fighter", 2);
  // Units are held through shared pointers, so copying a match member by member would leave both
  // matches changing the same units. The copy must create units of its own, or a trial run on a
  // copy would damage the original.
  Simulation copy = original;

  copy.get_group(1)->units[0]->hp_lost = 12.0;
  copy.get_group(2)->units[1]->cooldown = 0.5;
  // Adding to the copy's list checks the list itself, apart from the units in it: the original
  // group must still count two.
  copy.get_group(2)->units.push_back(std::make_shared<SimUnit>(SimUnit{"rider"}));

  EXPECT_EQ(original.get_group(1)->units[0]->hp_lost, 0.0);
  EXPECT_EQ(original.get_group(2)->units[1]->cooldown, 0.0);
  EXPECT_EQ(original.get_group(2)->unit_count(), 2);

  // And the other way round.
  original.get_group(2)->units[0]->hp_lost = 3.0;
  EXPECT_EQ(copy.get_group(2)->units[0]->hp_lost, 0.0);
}

TEST(SimEntities, GroupOperations) {
  auto data = make_data();
  SimGroup g;
  EXPECT_EQ(g.unit_count(), 0);
  EXPECT_EQ(g.speed(*data), 0.0);
  EXPECT_EQ(g.pop_weight(*data), 0);
  // A range of -1 means that no unit in the group can attack such a target. It is the result for
  // an empty group too, so callers must not treat it as a distance.
  EXPECT_EQ(g.engage_range_vs_units(*data), -1.0);
  EXPECT_EQ(g.engage_range_vs_buildings(*data), -1.0);

  g.add_units("rider", 2);
  g.add_units("shooter", 1);
  g.add_units("ram", 1);
  EXPECT_EQ(types_of(g), (std::vector<std::string>{"rider", "rider", "shooter", "ram"}));
  EXPECT_EQ(g.unit_count(), 4);
  EXPECT_EQ(g.count_of_type("rider"), 2);
  EXPECT_EQ(g.count_of_type("fighter"), 0);
  // The weights are 20 for a rider, 15 for a shooter and 30 for a ram, so this group weighs 85.
  EXPECT_EQ(g.pop_weight(*data), 20 + 20 + 15 + 30);
  EXPECT_EQ(g.speed(*data), 50.0);
  // The shortest range among the units that can hit the target counts. Shooters reach 150, but the
  // riders hold the group to 50. Against buildings the ram joins in and lowers it to 30.
  EXPECT_EQ(g.engage_range_vs_units(*data), 50.0);      // riders; the ram is ignored
  EXPECT_EQ(g.engage_range_vs_buildings(*data), 30.0);  // the ram counts

  SimGroup rams;
  rams.add_units("ram", 3);
  // Rams attack buildings alone, so a group made up of them has nothing to engage units with and
  // gets -1, although it is not empty.
  EXPECT_EQ(rams.engage_range_vs_units(*data), -1.0);
  EXPECT_EQ(rams.engage_range_vs_buildings(*data), 30.0);
}

// --- time ------------------------------------------------------------------------

TEST(SimTime, StepAdvancesOneTickAndRunTicksRepeats) {
  Simulation sim = make_sim(line_map());
  sim.step();
  EXPECT_EQ(sim.tick, 1);
  sim.run_ticks(9);
  EXPECT_EQ(sim.tick, 10);
  sim.run_ticks(0);
  EXPECT_EQ(sim.tick, 10);
  // A negative count must do nothing. It may neither run the clock backwards nor wrap round to a
  // huge number of steps.
  sim.run_ticks(-5);
  EXPECT_EQ(sim.tick, 10);
}

TEST(SimTime, RunSecondsRoundsHalvesAwayFromZero) {
  struct Case {
    double seconds;
    int64_t ticks;
  };
  // One second is 20 ticks. 0.125 s is 2.5 ticks and gives 3, and 0.625 s is 12.5 and gives 13;
  // rounding halves to even would give 2 and 12. These fractions are exact in binary, so the
  // halves really are halves. 0.074 s is 1.48 ticks and gives 1.
  const std::vector<Case> cases = {
      {20.5, 410}, {1.0, 20},  {0.0, 0},    {0.125, 3},  // 2.5 ticks
      {0.625, 13},                                       // 12.5 ticks
      {0.375, 8},                                        // 7.5 ticks
      {0.074, 1},  {0.076, 2}, {-1.0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    Simulation sim = make_sim(line_map());
    sim.run_seconds(c.seconds);
    EXPECT_EQ(sim.tick, c.ticks);
  }
}

TEST(SimTime, NothingChangesOnceTheMatchIsOver) {
  Simulation sim = make_sim(line_map());
  sim.run_ticks(5);
  sim.forfeit(1);
  ASSERT_TRUE(sim.match_over);
  // Gold and digest are taken after the forfeit, so its own effects are already in them. Income
  // would normally raise the gold during the steps below, and the digest catches changes in other
  // state.
  const double gold = sim.players[0].gold;
  const uint64_t digest = sim.state_digest();
  sim.step();
  sim.run_ticks(10);
  sim.run_seconds(3.0);
  EXPECT_EQ(sim.tick, 5);
  EXPECT_EQ(sim.players[0].gold, gold);
  EXPECT_EQ(sim.state_digest(), digest);
}

TEST(SimTime, EventsCarryTheTickTheyHappenedIn) {
  Simulation sim = make_sim(line_map());
  sim.run_ticks(3);
  // Called between steps, this must log tick 3, the number of steps completed so far, not the
  // number of the step to come.
  sim.kill_hero(sim.hero_of(0));  // between steps: the last completed step
  ASSERT_EQ(sim.events.size(), 1u);
  EXPECT_TRUE(same_value(sim.events[0], Value({{"type", "hero_killed"}, {"player", 0}, {"tick", 3}})));

  // The respawn takes 400 ticks, 20 seconds, from tick 3, so this is exactly enough steps to reach
  // it. One step fewer, or a respawn counted one tick later, would leave the log with a single
  // event.
  sim.run_ticks(400);  // the respawn happens during step 403
  ASSERT_EQ(sim.events.size(), 2u);
  EXPECT_TRUE(same_value(sim.events[1], Value({{"type", "hero_respawned"}, {"player", 0}, {"tick", 403}})))
      << sim.events[1].dump();

  // A command between steps logs the last completed step too.
  sim.hero_of(1).archetype = "tank";
  // Archetype and mana are set by hand so that the cast is accepted at once. Player 1's hero was
  // never killed, so it is free to act.
  sim.hero_of(1).mana = 100.0;
  ASSERT_TRUE(sim.cmd_cast_hero(1)["ok"].get<bool>());
  ASSERT_EQ(sim.events.size(), 3u);
  EXPECT_EQ(sim.events[2]["type"], "hero_cast");
  EXPECT_TRUE(same_value(sim.events[2]["tick"], Value(403))) << sim.events[2].dump();
}

// --- queries ------------------------------------------------------------------------

TEST(SimQueries, PopulationCountsGroupsWhereverTheyAre) {
  Simulation sim = make_sim(line_map());
  sim.spawn_group(0, "c0", "fighter", 2);               // stationed: 20
  SimGroup& road = sim.spawn_group(0, "c0", "rider", 1);  // on a road: 20
  // A group on a road is described by its edge, its two end nodes and its progress, and it has no
  // node. A test that sets this state by hand has to change all of these together, or the group
  // would seem to be in two places.
  road.state = GroupState::ON_ROAD;
  road.node_id.clear();
  road.edge_id = "r0a";
  road.from_node = "c0";
  road.to_node = "camp_a";
  road.progress = 300.0;
  SimGroup& siege = sim.spawn_group(0, "camp_b", "ram", 1);  // besieging: 30
  siege.state = GroupState::AT_NODE;
  sim.spawn_group(1, "c1", "shooter", 4);  // someone else's

  // The sum is 2 x 10 for the fighters, 20 for the rider and 30 for the ram, which makes 70. The
  // four shooters of player 1 weigh 4 x 15 = 60. A player id that does not exist gives 0 and no
  // error.
  EXPECT_EQ(sim.get_pop(0), 70);
  EXPECT_EQ(sim.get_pop(1), 60);
  EXPECT_EQ(sim.get_pop(5), 0);
  EXPECT_EQ(sim.get_pop(NEUTRAL), 0);
}

TEST(SimQueries, UnknownIdsGiveNothing) {
  Simulation sim = make_sim(line_map());
  EXPECT_EQ(sim.get_group(1), nullptr);
  EXPECT_EQ(sim.get_group(-1), nullptr);
  EXPECT_EQ(sim.get_building(1), nullptr);
  EXPECT_EQ(sim.building_at_node("camp_a"), nullptr);
  EXPECT_EQ(sim.building_on_edge("rab"), nullptr);
  EXPECT_EQ(sim.player_building_count(0, "market"), 0);
  // The two defaults for an unknown node differ in kind: damage reads as 0, ownership as NEUTRAL.
  // A misspelt node name therefore looks like an undamaged neutral node.
  EXPECT_EQ(sim.node_damage("nowhere"), 0.0);
  EXPECT_EQ(sim.node_owner("nowhere"), NEUTRAL);
}

TEST(SimQueries, BuildingLookupsTakeTheLowestIdOfTheirSite) {
  Simulation sim = make_sim(line_map());
  // The helper adds buildings directly, so several can share a site here. Ids follow the order of
  // the calls, which makes the expected lowest id easy to read off.
  put_building(sim, "rampart", 1, "", "rab");             // 1: road site on rab
  put_building(sim, "forge", 0, "camp_a");                // 2
  put_building(sim, "market", 0, "camp_a");               // 3
  put_building(sim, "tower", 0, "", "rab");               // 4
  put_building(sim, "market", 1, "camp_b");               // 5
  put_building(sim, "market", 0, "camp_b");               // 6

  ASSERT_NE(sim.building_at_node("camp_a"), nullptr);
  EXPECT_EQ(sim.building_at_node("camp_a")->id, 2);
  // The lookup by site ignores the owner: building 5 of player 1 comes before building 6 of player
  // 0 at the same camp. Counting by player, in contrast, finds 3 and 6 for player 0.
  EXPECT_EQ(sim.building_at_node("camp_b")->id, 5);
  ASSERT_NE(sim.building_on_edge("rab"), nullptr);
  EXPECT_EQ(sim.building_on_edge("rab")->id, 1);
  EXPECT_EQ(sim.building_on_edge("r0a"), nullptr);
  EXPECT_EQ(sim.player_building_count(0, "market"), 2);
  EXPECT_EQ(sim.player_building_count(1, "market"), 1);
  EXPECT_EQ(sim.player_building_count(0, "tower"), 1);
  EXPECT_EQ(sim.player_building_count(1, "forge"), 0);
  ASSERT_NE(sim.get_building(4), nullptr);
  EXPECT_EQ(sim.get_building(4)->type_id, "tower");
}

TEST(SimQueries, UnitStatsFollowTheOwnersGrade) {
  Simulation sim = make_sim(line_map());
  // Grade 3 lifts a fighter from 100 to 130 hit points and from 10 to 13 damage, while range and
  // period stay the same. Player 0 and NEUTRAL keep the base values, so the grade has to be looked
  // up through the owner.
  sim.players[1].set_grade("fighter", 3);

  struct Case {
    int64_t owner;
    std::string type;
    double hp, damage, range, period;
    bool buildings_only;
  };
  // The last row is a type the data does not know. It gets zeros, but an attack period of 1.0, so
  // the period is not zero even then.
  const std::vector<Case> cases = {
      {0, "fighter", 100, 10, 50, 1.0, false},
      {1, "fighter", 130, 13, 50, 1.0, false},
      {NEUTRAL, "fighter", 100, 10, 50, 1.0, false},
      {0, "shooter", 60, 20, 150, 1.5, false},
      {0, "ram", 300, 100, 30, 2.5, true},
      {0, "neutral_1", 50, 5, 50, 1.0, false},
      {1, "neutral_tank", 500, 20, 50, 2.0, false},
      {0, "dragonling", 0, 0, 0, 1.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type + " of " + std::to_string(c.owner));
    UnitStats s = sim.unit_stats_of(c.owner, c.type);
    EXPECT_EQ(s.hp, c.hp);
    EXPECT_EQ(s.damage, c.damage);
    EXPECT_EQ(s.attack_range, c.range);
    EXPECT_EQ(s.attack_period, c.period);
    EXPECT_EQ(s.targets_buildings_only, c.buildings_only);
  }

  // An out-of-range grade reads the defaults.
  sim.players[0].set_grade("rider", 12);
  UnitStats s = sim.unit_stats_of(0, "rider");
  EXPECT_EQ(s.hp, 0.0);
  EXPECT_EQ(s.damage, 0.0);
}

TEST(SimQueries, UnitUpgradeKeepsDamageAndRaisesMaximum) {
  Simulation sim = make_sim(line_map());
  sim.players[0].gold = 1000.0;
  SimGroup& g = sim.spawn_group(0, "c0", "fighter", 1);
  // A unit stores the damage it has taken, and its maximum comes from the grade at the time of
  // asking. With 30 lost it has 70 of 100 left; after the upgrade it has 80 of 110, so the unit
  // gains 10 without being touched.
  g.units[0]->hp_lost = 30.0;
  CommandResult r = sim.cmd_upgrade_unit(0, "fighter");
  ASSERT_TRUE(r["ok"].get<bool>()) << r.dump();
  EXPECT_EQ(sim.get_group(g.id)->units[0]->hp_lost, 30.0);
  EXPECT_EQ(sim.unit_stats_of(0, "fighter").hp, 110.0);
  EXPECT_EQ(sim.unit_stats_of(0, "fighter").damage, 11.0);
}

TEST(SimQueries, BuildingStatsAndRatios) {
  Simulation sim = make_sim(line_map());
  const Value& m0 = sim.building_stats_of(0, "market");
  EXPECT_TRUE(same_value(m0["hp"], Value(500)));
  EXPECT_TRUE(same_value(m0["build_cost"], Value(150)));
  EXPECT_TRUE(same_value(m0["gold_per_cycle"], Value(10)));
  // Two grades raise the yield from 10 to 12 and the cost from 150 to 170. Player 1's market still
  // reads 10, since grades belong to the player and not to the type.
  sim.players[0].set_building_grade("market", 2);
  EXPECT_TRUE(same_value(sim.building_stats_of(0, "market")["gold_per_cycle"], Value(12)));
  EXPECT_TRUE(same_value(sim.building_stats_of(0, "market")["build_cost"], Value(170)));
  EXPECT_TRUE(same_value(sim.building_stats_of(1, "market")["gold_per_cycle"], Value(10)));
  // A castle is a node and not a building type, so its record is empty. A grade outside the table,
  // such as 10 for the tower below, gives the same empty record.
  EXPECT_TRUE(sim.building_stats_of(0, "castle").empty());
  sim.players[0].set_building_grade("tower", 10);
  EXPECT_TRUE(sim.building_stats_of(0, "tower").empty());

  SimBuilding& rampart = put_building(sim, "rampart", 1, "", "rab");
  EXPECT_EQ(sim.building_max_hp(rampart), 1000.0);
  sim.players[1].set_building_grade("rampart", 4);  // applies at once to what stands
  EXPECT_EQ(sim.building_max_hp(rampart), 1400.0);
  // A building of unknown type has a maximum of 0 hit points, not an error. It is built by hand
  // and is never added to the match.
  SimBuilding odd;
  odd.type_id = "moat";
  odd.owner_id = 0;
  EXPECT_EQ(sim.building_max_hp(odd), 0.0);

  // The fallback applies until the player owns a building of the type, even upgraded.
  sim.players[0].set_building_grade("forge", 2);
  EXPECT_EQ(sim.player_building_ratio(0, "forge", "damage_ratio", 1.0), 1.0);
  EXPECT_EQ(sim.player_building_ratio(NEUTRAL, "forge", "damage_ratio", 0.75), 0.75);
  put_building(sim, "forge", 0, "camp_a");
  // At grade 2 the forge gives 1.5 + 0.1 x 2 = 1.7. The second forge below must not multiply or
  // add to this, because the ratio depends on owning one at all.
  EXPECT_DOUBLE_EQ(sim.player_building_ratio(0, "forge", "damage_ratio", 1.0), 1.5 + 0.1 * 2);
  put_building(sim, "forge", 0, "camp_b");  // two of them count as one
  EXPECT_DOUBLE_EQ(sim.player_building_ratio(0, "forge", "damage_ratio", 1.0), 1.5 + 0.1 * 2);
  // The player owns a forge, but the forge has no such key, so the caller's fallback of 0.5 comes
  // back. The fallback should therefore be the value that means no effect for that ratio.
  EXPECT_EQ(sim.player_building_ratio(0, "forge", "absorb_ratio", 0.5), 0.5);
  EXPECT_EQ(sim.player_building_ratio(1, "forge", "damage_ratio", 1.0), 1.0);
}

TEST(SimQueries, NodeHitPoints) {
  Simulation sim = make_sim(line_map());
  EXPECT_EQ(sim.node_max_hp("c0"), 5000.0);
  EXPECT_EQ(sim.node_max_hp("camp_a"), 1000.0);
  EXPECT_EQ(sim.node_max_hp("lair"), 1000.0);
  // Damage is stored and hit points are derived as maximum minus damage, so c1 reads 5000 - 1234.5
  // = 3765.5. Index 3 below is c1, counted in map order.
  sim.set_node_damage("c1", 1234.5);
  sim.set_node_damage("camp_b", 10.0);
  EXPECT_EQ(sim.node_hp("c1"), 5000.0 - 1234.5);
  EXPECT_EQ(sim.node_hp("camp_b"), 990.0);
  EXPECT_EQ(sim.node_hp("c0"), 5000.0);
  EXPECT_EQ(sim.node_hp_lost[3], 1234.5);
}

TEST(SimQueries, DragonConfiguration) {
  Simulation sim = make_sim(line_map());
  EXPECT_TRUE(same_value(sim.dragon_cfg()["charges"], Value(2)));
  EXPECT_EQ(sim.dragon_max_hp(), 2000.0);

  DataFiles f = fixture_data();
  f.game.erase("dragon");
  Simulation none = make_sim(line_map(), make_data(f));
  // Without the section the query still returns an empty record that can be read, and the maximum
  // falls to 0, even though the map has a lair.
  EXPECT_TRUE(none.dragon_cfg().empty());
  EXPECT_EQ(none.dragon_max_hp(), 0.0);
}

TEST(SimQueries, HeroLevelAndRatio) {
  Simulation sim = make_sim(line_map());
  struct Case {
    double xp;
    int64_t level;
  };
  // The thresholds are 100, 300 and 600 experience. Reaching one exactly is enough, so 300 gives
  // level 2 while 299 is still level 1, and 5000 stays at 3 because there is no fourth threshold.
  for (const Case& c : std::vector<Case>{{0, 0}, {99.9, 0}, {100, 1}, {299, 1}, {300, 2}, {600, 3}, {5000, 3}}) {
    SCOPED_TRACE(c.xp);
    sim.hero_of(0).xp = c.xp;
    EXPECT_EQ(sim.hero_of(0).level(sim.data()), c.level);
    // Each level multiplies by 1.1. Level 2 gives 1.21, hence 1210 hit points and 60.5 damage. The
    // comparison is exact, so a rewritten formula that differs in the last bit would fail here.
    const double ratio = std::pow(1.1, static_cast<double>(c.level));
    EXPECT_EQ(sim.hero_ratio(sim.hero_of(0)), ratio);
    EXPECT_EQ(sim.hero_max_hp(0), 1000.0 * ratio);
    EXPECT_EQ(sim.hero_damage(0), 50.0 * ratio);
  }

  // The altar multiplies once owned.
  sim.hero_of(0).xp = 100;
  put_building(sim, "altar", 0, "camp_a");
  // Level 1 and the altar combine as a product, 1.1 x 2.0 = 2.2. The other player's hero must not
  // profit from it.
  EXPECT_EQ(sim.hero_ratio(sim.hero_of(0)), 1.1 * 2.0);
  EXPECT_EQ(sim.hero_ratio(sim.hero_of(1)), 1.0);

  // Without thresholds no amount of experience gives a level, and without a level ratio the factor
  // stays at 1.0 instead of dropping to 0, which would leave the hero with no hit points.
  DataFiles f = fixture_data();
  f.heroes.erase("xp_level_thresholds");
  f.heroes.erase("level_stat_ratio");
  Simulation flat = make_sim(line_map(), make_data(f));
  flat.hero_of(0).xp = 1000;
  EXPECT_EQ(flat.hero_of(0).level(flat.data()), 0);
  EXPECT_EQ(flat.hero_ratio(flat.hero_of(0)), 1.0);
}

TEST(SimQueries, EdgeCoordinatesAreMeasuredFromEndA) {
  Simulation sim = make_sim(line_map());
  // The third argument is the distance walked from the named node. On rab, 1000 long, 300 from
  // camp_a is 300, but 300 from camp_b is 700. This puts groups walking in opposite directions on
  // one scale. The lair road is 500 long, so 100 from the lair is 400.
  EXPECT_EQ(sim.edge_coord("rab", "camp_a", 300.0), 300.0);
  EXPECT_EQ(sim.edge_coord("rab", "camp_b", 300.0), 700.0);
  EXPECT_EQ(sim.edge_coord("r_lair", "lair", 100.0), 400.0);
  EXPECT_EQ(sim.edge_coord("r_lair", "camp_b", 100.0), 100.0);
}

TEST(SimQueries, StationedGroupIsTheLowestIdOfExactlyThatOwner) {
  Simulation sim = make_sim(team_map());
  SimGroup& mate = sim.spawn_group(2, "camp_a", "fighter", 1);  // teammate of 0
  SimGroup& besieging = sim.spawn_group(0, "camp_a", "fighter", 1);
  // Stationed means IN_CAMP. This group has a lower id than the next two of player 0, so a lookup
  // that forgot to check the state would return it. The teammate's group must not match either.
  besieging.state = GroupState::AT_NODE;
  EXPECT_EQ(sim._stationed_group("camp_a", 0), nullptr);
  SimGroup& first = sim.spawn_group(0, "camp_a", "rider", 1);
  SimGroup& second = sim.spawn_group(0, "camp_a", "shooter", 1);
  // The references from spawn_group are still used after later spawns, so the storage must not
  // move existing groups when a new one is added.
  EXPECT_NE(first.id, second.id);
  ASSERT_NE(sim._stationed_group("camp_a", 0), nullptr);
  EXPECT_EQ(sim._stationed_group("camp_a", 0)->id, first.id);
  EXPECT_EQ(sim._stationed_group("camp_a", 2)->id, mate.id);
  EXPECT_EQ(sim._stationed_group("c0", 0), nullptr);
  EXPECT_EQ(sim.groups.size(), 4u);
}

// --- set-up hooks -----------------------------------------------------------------------

TEST(SimSetupHooks, SpawnGroupNeverMerges) {
  Simulation sim = make_sim(line_map());
  ASSERT_TRUE(sim.cmd_create_units(0, "fighter", 1)["ok"].get<bool>());  // group 1 at c0
  // Group 1 of the same owner already stands at c0, so this would be the place for a merge. The
  // hook must add separate groups, and the stationed lookup goes on returning group 1.
  SimGroup& a = sim.spawn_group(0, "c0", "fighter", 2);
  SimGroup& b = sim.spawn_group(0, "c0", "ram", 1);
  EXPECT_EQ(a.id, 2);
  EXPECT_EQ(b.id, 3);
  EXPECT_EQ(sim.groups.size(), 3u);
  EXPECT_EQ(a.state, GroupState::IN_CAMP);
  EXPECT_EQ(a.node_id, "c0");
  EXPECT_EQ(types_of(*sim.get_group(2)), (std::vector<std::string>{"fighter", "fighter"}));
  EXPECT_EQ(sim._stationed_group("c0", 0)->id, 1);
  EXPECT_TRUE(sim.events.empty());
}

TEST(SimSetupHooks, SetNodeOwnerRemovesOnlyNeutralGroupsAndCapturesNothing) {
  Simulation sim = make_sim(line_map({{"neutral_1", 2}}, {{"neutral_tank", 1}}));
  sim.set_node_damage("camp_a", 250.0);
  SimGroup& besieger = sim.spawn_group(1, "camp_a", "fighter", 2);
  besieger.state = GroupState::AT_NODE;
  // The id is copied because the next call removes groups. Reading it through the reference
  // afterwards would be invalid if the wrong group were removed.
  const int64_t besieger_id = besieger.id;
  sim.hero_of(1).node_id = "camp_a";

  // This changes the owner and nothing that a real capture would bring: damage, the besieging
  // group and the hero at the node stay as they were, and neither the capture counter nor the
  // event log moves.
  sim.set_node_owner("camp_a", 0);
  EXPECT_EQ(sim.node_owner("camp_a"), 0);
  EXPECT_EQ(sim.get_group(1), nullptr);     // the garrison is gone
  ASSERT_NE(sim.get_group(2), nullptr);     // the other garrison stays
  ASSERT_NE(sim.get_group(besieger_id), nullptr);
  EXPECT_EQ(sim.get_group(besieger_id)->state, GroupState::AT_NODE);
  EXPECT_EQ(sim.node_damage("camp_a"), 250.0);
  EXPECT_EQ(sim.hero_of(1).node_id, "camp_a");
  EXPECT_EQ(sim.hero_of(1).state, HeroState::AT_NODE);
  EXPECT_EQ(sim.players[0].stats.camps_captured, 0);
  EXPECT_TRUE(sim.events.empty());

  sim.set_node_owner("camp_a", NEUTRAL);
  EXPECT_EQ(sim.node_owner("camp_a"), NEUTRAL);
  sim.set_node_owner("nowhere", 0);  // ignored
  EXPECT_EQ(sim.node_owners, (std::vector<int64_t>{0, NEUTRAL, NEUTRAL, 1, NEUTRAL}));
}

// --- per-player counters ------------------------------------------------------------------

TEST(SimPlayerStats, CountersAndGrades) {
  SimPlayer p;
  // A bare player carries -1 as id and team, since 0 would be a real seat and a real team.
  EXPECT_EQ(p.id, -1);
  EXPECT_EQ(p.team, -1);
  // Untouched unit tables must appear as empty objects instead of being left out, so readers of
  // the statistics can rely on each key.
  Value fresh = p.stats.to_value();
  EXPECT_TRUE(same_value(fresh, Value({{"gold_earned", 0.0},
                                       {"gold_spent", 0.0},
                                       {"bravery_spent", 0.0},
                                       {"units_created", Value::object()},
                                       {"units_lost", Value::object()},
                                       {"units_killed", Value::object()},
                                       {"camps_captured", 0}})))
      << fresh.dump();

  p.add_stat("gold_earned", 2.5);
  // Calls add up and do not overwrite: 2.5 + 1.0 is 3.5 gold, and 2 + 1 is 3 shooters. A type that
  // was never counted reads as 0.
  p.add_stat("gold_earned", 1.0);
  p.add_stat("gold_spent", 150.0);
  p.add_stat("bravery_spent", 30.0);
  p.add_unit_stat("units_created", "shooter", 2);
  p.add_unit_stat("units_created", "fighter", 3);
  p.add_unit_stat("units_created", "shooter", 1);
  p.add_unit_stat("units_lost", "fighter", 1);
  p.add_unit_stat("units_killed", "neutral_1", 4);
  p.stats.camps_captured = 2;
  EXPECT_EQ(p.stats.units_created.get("shooter"), 3);
  EXPECT_EQ(p.stats.units_created.get("ram"), 0);

  Value v = p.stats.to_value();
  EXPECT_TRUE(same_value(v, Value({{"gold_earned", 3.5},
                                   {"gold_spent", 150.0},
                                   {"bravery_spent", 30.0},
                                   {"units_created", {{"shooter", 3}, {"fighter", 3}}},
                                   {"units_lost", {{"fighter", 1}}},
                                   {"units_killed", {{"neutral_1", 4}}},
                                   {"camps_captured", 2}})))
      << v.dump();

  EXPECT_EQ(p.grade_of("fighter"), 0);
  EXPECT_EQ(p.building_grade_of("market"), 0);
  p.set_grade("fighter", 4);
  p.set_building_grade("market", 2);
  // Setting a grade replaces the old one, so the result is 5 and not 9, and the table still holds
  // a single entry.
  p.set_grade("fighter", 5);
  EXPECT_EQ(p.grade_of("fighter"), 5);
  EXPECT_EQ(p.grade_of("market"), 0);  // unit and building grades are separate
  EXPECT_EQ(p.building_grade_of("market"), 2);
  EXPECT_EQ(p.unit_grades.size(), 1u);
}

TEST(SimPlayerStats, UnitCreationIsCounted) {
  Simulation sim = make_sim(line_map());
  ASSERT_TRUE(sim.cmd_create_units(0, "fighter", 3)["ok"].get<bool>());
  ASSERT_TRUE(sim.cmd_create_units(0, "shooter", 2)["ok"].get<bool>());
  const SimStats& s = sim.players[0].stats;
  EXPECT_EQ(s.bravery_spent, 60.0);
  EXPECT_EQ(s.units_created.get("fighter"), 3);
  EXPECT_EQ(s.units_created.get("shooter"), 2);
  // No step has run, so nothing has regenerated: 100 at the start minus the 60 spent leaves 40.
  // The counter and the balance must agree.
  EXPECT_EQ(sim.players[0].bravery, 40.0);
  EXPECT_EQ(sim.players[1].stats.bravery_spent, 0.0);
}

TEST(SimSeatLoadout, ReadsRecordsAndIgnoresEverythingElse) {
  SeatLoadout full = SeatLoadout::from_value(
      {{"hero", "tank"}, {"king", "k"}, {"standard", "s"}, {"name", "N"}, {"level", 12}});
  EXPECT_EQ(full.hero, "tank");
  EXPECT_EQ(full.king, "k");
  EXPECT_EQ(full.standard, "s");
  EXPECT_EQ(full.name, "N");
  EXPECT_EQ(full.level, 12);
  // A text, a number, a list and a null are not records, so each gives the defaults. In particular
  // the text "tank" is not taken as a hero name.
  for (const Value& v : {Value("tank"), Value(3), Value::array(), Value(nullptr)}) {
    SeatLoadout s = SeatLoadout::from_value(v);
    EXPECT_EQ(s.hero, "");
    EXPECT_EQ(s.name, "");
    EXPECT_EQ(s.level, 0);
  }
  // JSON numbers may arrive as reals, so a level of 4.0 must be read as 4 and not rejected as the
  // wrong kind.
  SeatLoadout level_real = SeatLoadout::from_value({{"level", 4.0}});
  EXPECT_EQ(level_real.level, 4);
}
