// The army commands (create, send, split, unit and building upgrades) and the
// checks every command makes first. Each command has one table of cases run
// on a fresh match: a refused case must give exactly its text and leave the
// match untouched (same digest, same id counters, no event); an accepted case
// checks its effect.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "tests/CommandCases.h"
#include "tests/SimFixtures.h"

using namespace vh;
using namespace vh::test;

namespace {

// The two ends of the 64-bit range serve as counts, player ids and group ids, where a careless
// multiplication, negation or narrowing would show.
constexpr int64_t I64_MAX = std::numeric_limits<int64_t>::max();
constexpr int64_t I64_MIN = std::numeric_limits<int64_t>::min();
constexpr double INF = std::numeric_limits<double>::infinity();

// Builds a unit that belongs to no group yet. Each call allocates its own object, so damage or
// cooldown given to one unit of a hand-made group does not show up in another.
UnitPtr unit(const std::string& type, double hp_lost = 0.0, double cooldown = 0.0) {
  return std::make_shared<SimUnit>(SimUnit{type, hp_lost, cooldown});
}

// A group of `count` units of `type` for `owner` at `node`, in `state`.
Prep group_at(const std::string& node, int64_t owner = 0, const std::string& type = "fighter",
               int64_t count = 3, GroupState state = GroupState::IN_CAMP) {
  // The state is written through the reference that spawn_group returns, so the group can start as
  // a besieger (AT_NODE) without marching there first. Everything is captured by value because the
  // step runs later, when the parameters of group_at are gone.
  return [=](Simulation& s) { s.spawn_group(owner, node, type, count).state = state; };
}

// Sets the owner directly, without a siege. A stationed group in a camp is prepared with this step
// first and group_at or mixed_at second.
Prep own(const std::string& node, int64_t owner = 0) {
  return [=](Simulation& s) { s.set_node_owner(node, owner); };
}

// Runs a and then b on the same match. The order counts: a step that sends group 1 must come after
// the step that spawns it. Both are called without a test, so neither may be empty.
Prep both(Prep a, Prep b) {
  return [=](Simulation& s) {
    a(s);
    b(s);
  };
}

// Clears the alive flag and nothing else: the player's groups, nodes and money stay. The id is
// used as an index, so it must be that of an existing player.
Prep eliminated(int64_t player) {
  return [=](Simulation& s) { s.players[static_cast<size_t>(player)].alive = false; };
}

// A plain function that can stand wherever a setup step is expected, also inside both().
void match_over(Simulation& s) { s.match_over = true; }

// --- common checks ------------------------------------------------------------

TEST(SimCommonChecks, EveryCommandChecksTheMatchThenThePlayerFirst) {
  // Gives commands with different parameters one common shape, with the player id as the one thing
  // left open, so that every condition below can be tried on every command.
  struct AnyCommand {
    std::string name;
    std::function<CommandResult(Simulation&, int64_t)> call;
  };
  // The other arguments name things that exist in the prepared match, such as group 1, road r0a
  // and node camp_a. A new player command belongs in this list too, or its first checks go
  // untested here.
  const std::vector<AnyCommand> commands = {
      {"create_units", [](Simulation& s, int64_t p) { return s.cmd_create_units(p, "fighter", 1); }},
      {"send_group", [](Simulation& s, int64_t p) { return s.cmd_send_group(p, 1, "r0a"); }},
      {"split", [](Simulation& s, int64_t p) { return s.cmd_split(p, 1, {{"fighter", 1}}, "r0a"); }},
      {"upgrade_unit", [](Simulation& s, int64_t p) { return s.cmd_upgrade_unit(p, "fighter"); }},
      {"upgrade_building", [](Simulation& s, int64_t p) { return s.cmd_upgrade_building(p, "market"); }},
      {"build", [](Simulation& s, int64_t p) { return s.cmd_build(p, "market", "camp_a"); }},
      {"send_hero", [](Simulation& s, int64_t p) { return s.cmd_send_hero(p, "r0a"); }},
      {"cast_hero", [](Simulation& s, int64_t p) { return s.cmd_cast_hero(p); }},
      {"summon_dragon", [](Simulation& s, int64_t p) { return s.cmd_summon_dragon(p, "camp_a"); }},
      {"send_king", [](Simulation& s, int64_t p) { return s.cmd_send_king(p, "r0a"); }},
  };
  // A state of the match and a player id that together must stop any command, with the text
  // expected from all of them.
  struct Condition {
    std::string name;
    Prep setup;
    int64_t player;
    std::string error;
  };
  // The rows with two faults fix the order: with the match over, player 9 and the eliminated
  // player 1 both get "match is over". The match has two players, so id 2 is the first one out of
  // range. An eliminated player gets the same text as one who never existed.
  const std::vector<Condition> conditions = {
      {"match over", match_over, 0, "match is over"},
      {"match over, unknown player", match_over, 9, "match is over"},
      {"match over, eliminated player", both(match_over, eliminated(1)), 1, "match is over"},
      {"negative player", nullptr, -1, "unknown player: -1"},
      {"player id equal to the player count", nullptr, 2, "unknown player: 2"},
      {"largest player id", nullptr, I64_MAX, "unknown player: 9223372036854775807"},
      {"smallest player id", nullptr, I64_MIN, "unknown player: -9223372036854775808"},
      {"eliminated player", eliminated(1), 1, "unknown player: 1"},
      {"eliminated player 0", eliminated(0), 0, "unknown player: 0"},
  };
  // Without the condition most of these commands would be accepted: player 0
  // has a group at his castle, owns camp_a, and has a dragon charge and mana.
  const Prep ready = [](Simulation& s) {
    // This group must be spawned first: it takes id 1, the id that send_group and split name
    // above. Were player 1's group spawned before it, those commands would meet a foreign group.
    s.spawn_group(0, "c0", "fighter", 3);
    s.spawn_group(1, "camp_a", "fighter", 3).state = GroupState::AT_NODE;
    s.set_node_owner("camp_a", 0);
    for (auto& p : s.players) p.dragon_charges = 1;
    for (auto& h : s.heroes) h.mana = 100;
  };
  // Ten commands times nine conditions give 90 cases, each on its own match. The condition is
  // applied after the ready step, so nothing in the preparation runs in a match that is already
  // over.
  for (const AnyCommand& c : commands)
    for (const Condition& k : conditions)
      run_case(c.name + ": " + k.name, nullptr, k.setup ? both(ready, k.setup) : ready,
               [&](Simulation& s) { return c.call(s, k.player); }, k.error, nullptr);
}

// --- cmd_create_units -----------------------------------------------------------

struct CreateCase {
  // Every field has a default, so a row names just what differs from player 0 buying one fighter.
  // Designated initialisers must follow the order of declaration, so moving a field here breaks
  // the rows that use it.
  std::string name = {};
  Prep setup = {};
  int64_t player = 0;
  std::string unit = "fighter";
  int64_t count = 1;
  std::string error = {};  ///< empty: accepted
  // Receives the match after the command together with the command's result, and so can look at
  // both the answer and its effect.
  Check check = {};
  // Builds a match other than the usual one. Rows that leave it empty run on the default world of
  // run_case.
  World world = {};
};

// A unit type whose bravery cost is a fraction weighs 0 in the population.
Simulation weightless_fighter_world() {
  // Changes a copy of the test data before it is parsed, so other cases keep the normal fighter at
  // 10 bravery. With a weight of 0 the sum of the population never grows, which leaves the cap on
  // the count of a single command as the limit: 200 units pass and 201 are refused.
  DataFiles f = fixture_data();
  f.units["units"]["fighter"]["bravery_cost"] = 0.5;
  auto data = make_data(f);
  // Altered data that failed to load could make the cases pass or fail for an unrelated reason, so
  // loading is checked on the spot.
  EXPECT_EQ(data->errors, std::vector<std::string>{});
  return make_sim(line_map(), data);
}

// The rows show the order of the checks: match and player, then type, count, bravery and
// population. Rows with two faults pin it down, such as an unknown type with count 0, which is
// refused for its type.
TEST(SimCreateUnits, Table) {
  // Enough bravery to move the limit to the population: twenty fighters fill all 200 places and
  // cost 200 of the 1000.
  const Prep rich = [](Simulation& s) { s.players[0].bravery = 1000; };
  // More than any 64-bit cost, so a comparison of plain amounts would let every batch through. It
  // separates the overflow rule from the bravery rule.
  const Prep endless = [](Simulation& s) { s.players[0].bravery = 1e300; };
  // A fighter costs 10. 922337203685477580 of them cost 9223372036854775800, which still fits in
  // 64 bits; one more would need ...5810, so the cost is shown as the largest integer, ...5807.
  // With endless bravery the amount owned is shown as that same integer, yet the batch is refused,
  // so an overflowing cost counts as unaffordable by itself and not by comparing the two capped
  // numbers.
  const std::vector<CreateCase> cases = {
      {.name = "three fighters at the start",
       .count = 3,
       .check =
           [](Simulation& s, const CommandResult& r) {
             expect_same(r, {{"ok", true}, {"group_id", 1}});
             // 100 at the start minus 3 * 10.
             EXPECT_EQ(s.players[0].bravery, 70.0);
             EXPECT_EQ(s.players[0].stats.bravery_spent, 30.0);
             EXPECT_EQ(s.players[0].stats.units_created.get("fighter"), 3);
             // One batch uses up one id, whatever its size.
             EXPECT_EQ(s._next_group_id, 2);
             ASSERT_EQ(s.groups.size(), 1u);
             const SimGroup& g = s.groups.at(1);
             EXPECT_EQ(g.owner_id, 0);
             EXPECT_EQ(g.state, GroupState::IN_CAMP);
             EXPECT_EQ(g.node_id, "c0");
             // A group stands at a node or travels a road: here the node is set and the road is
             // empty. expect_on_road checks the reverse.
             EXPECT_EQ(g.edge_id, "");
             EXPECT_EQ(types_of(g), (std::vector<std::string>{"fighter", "fighter", "fighter"}));
             for (const UnitPtr& u : g.units) {
               EXPECT_EQ(u->hp_lost, 0.0);
               EXPECT_EQ(u->cooldown, 0.0);
             }
             // A fighter weighs 10 in the population, the same number as its price, so three weigh
             // 30.
             EXPECT_EQ(s.get_pop(0), 30);
             // An accepted purchase reports itself through its result and adds no event.
             EXPECT_TRUE(s.events.empty());
             // The other player is untouched.
             EXPECT_EQ(s.players[1].bravery, 100.0);
           }},
      {.name = "a second batch joins the group stationed at the castle",
       .setup = [](Simulation& s) { s.cmd_create_units(0, "fighter", 3); },
       .unit = "shooter",
       .count = 2,
       .check =
           [](Simulation& s, const CommandResult& r) {
             // The id returned is that of the group that received the units, not of a new one.
             expect_same(r, {{"ok", true}, {"group_id", 1}});
             ASSERT_EQ(s.groups.size(), 1u);
             EXPECT_EQ(types_of(s.groups.at(1)),
                       (std::vector<std::string>{"fighter", "fighter", "fighter", "shooter", "shooter"}));
             // 100 - 3 * 10 - 2 * 15 = 40, a shooter costing 15.
             EXPECT_EQ(s.players[0].bravery, 40.0);
             EXPECT_EQ(s.players[0].stats.bravery_spent, 60.0);
             EXPECT_EQ(s.players[0].stats.units_created.get("fighter"), 3);
             EXPECT_EQ(s.players[0].stats.units_created.get("shooter"), 2);
           }},
      {.name = "new units go behind the stationed group's units, damaged ones included",
       .setup =
           [](Simulation& s) {
             // A damaged rider can be told from the newcomers by both type and damage, so the
             // check sees whether it kept its place in front.
             SimGroup& g = s.spawn_group(0, "c0", "rider", 1);
             g.units[0]->hp_lost = 40.0;
           },
       .count = 2,
       .check =
           [](Simulation& s, const CommandResult& r) {
             expect_same(r, {{"ok", true}, {"group_id", 1}});
             const SimGroup& g = s.groups.at(1);
             EXPECT_EQ(types_of(g), (std::vector<std::string>{"rider", "fighter", "fighter"}));
             // Joining neither heals the units already there nor passes their damage on to the new
             // ones.
             EXPECT_EQ(g.units[0]->hp_lost, 40.0);
             EXPECT_EQ(g.units[2]->hp_lost, 0.0);
           }},
      {.name = "a group that has left the castle does not receive the batch",
       .setup =
           [](Simulation& s) {
             // Group 1 leaves on r0a before the purchase, so nothing of player 0 is stationed at
             // c0 and the batch has to open group 2.
             s.spawn_group(0, "c0", "fighter", 1);
             s.cmd_send_group(0, 1, "r0a");
           },
       .count = 2,
       .check =
           [](Simulation& s, const CommandResult& r) {
             expect_same(r, {{"ok", true}, {"group_id", 2}});
             EXPECT_EQ(s.groups.at(1).unit_count(), 1);
             EXPECT_EQ(s.groups.at(2).node_id, "c0");
             EXPECT_EQ(s.groups.at(2).state, GroupState::IN_CAMP);
           }},
      {.name = "a group of another player at the castle does not receive the batch",
       .setup = group_at("c0", 1),
       .check =
           [](Simulation& s, const CommandResult& r) {
             // Standing at the castle in state IN_CAMP is not enough to receive a batch: the owner
             // must match as well.
             expect_same(r, {{"ok", true}, {"group_id", 2}});
             EXPECT_EQ(s.groups.at(1).unit_count(), 3);
           }},
      {.name = "the second player buys at his own castle",
       .player = 1,
       .unit = "ram",
       .count = 2,
       .check =
           [](Simulation& s, const CommandResult& r) {
             expect_same(r, {{"ok", true}, {"group_id", 1}});
             EXPECT_EQ(s.groups.at(1).owner_id, 1);
             // The same command places the units at the buyer's castle, c1 for player 1; the
             // caller gives no node.
             EXPECT_EQ(s.groups.at(1).node_id, "c1");
             // Two rams at 30 each leave 40 of 100.
             EXPECT_EQ(s.players[1].bravery, 40.0);
             EXPECT_EQ(s.players[0].bravery, 100.0);
           }},
      {.name = "the whole bravery buys the batch",
       .count = 10,
       .check = [](Simulation& s, const CommandResult&) { EXPECT_EQ(s.players[0].bravery, 0.0); }},
      {.name = "group ids are not reused after a group is gone",
       .setup =
           [](Simulation& s) {
             // The purchase takes id 1 and the split of its single unit takes id 2 and removes
             // group 1. The next purchase must answer 3; choosing the lowest free id would answer
             // 1, and a client still holding that id would address the wrong group.
             s.cmd_create_units(0, "fighter", 1);
             s.cmd_split(0, 1, {{"fighter", 1}}, "r0a");  // group 1 is gone, group 2 travels
           },
       .check = [](Simulation&, const CommandResult& r) { expect_same(r, {{"ok", true}, {"group_id", 3}}); }},
      // Bravery.
      {.name = "one unit more than the bravery allows", .count = 11, .error = "not enough bravery (need 110, have 100)"},
      {.name = "bravery shown truncated",
       .setup = [](Simulation& s) { s.players[0].bravery = 99.99; },
       .count = 10,
       .error = "not enough bravery (need 100, have 99)"},
      {.name = "bravery is checked before the population",
       .setup = both(group_at("camp_a", 0, "fighter", 20), [](Simulation& s) { s.players[0].bravery = 5; }),
       .error = "not enough bravery (need 10, have 5)"},
      {.name = "largest count", .count = I64_MAX, .error = "not enough bravery (need 9223372036854775807, have 100)"},
      {.name = "cost one step past the 64-bit range",
       .count = 922337203685477581,
       .error = "not enough bravery (need 9223372036854775807, have 100)"},
      {.name = "largest cost that fits in 64 bits",
       .count = 922337203685477580,
       .error = "not enough bravery (need 9223372036854775800, have 100)"},
      {.name = "ram cost past the 64-bit range",
       .unit = "ram",
       .count = I64_MAX / 30 + 1,
       .error = "not enough bravery (need 9223372036854775807, have 100)"},
      {.name = "a cost that overflows is refused even with endless bravery",
       .setup = endless,
       .count = I64_MAX,
       .error = "not enough bravery (need 9223372036854775807, have 9223372036854775807)"},
      // Population.
      {.name = "filling the population exactly",
       .setup = both(rich, group_at("camp_a", 0, "fighter", 18)),
       .count = 2,
       .check =
           [](Simulation& s, const CommandResult&) {
             // 18 * 10 + 2 * 10 = 200: the limit itself is allowed. The next row asks for one
             // fighter more, 210, and is refused.
             EXPECT_EQ(s.get_pop(0), 200);
             // Only the two bought units were paid for, 1000 - 20; the eighteen placed by the
             // setup cost nothing.
             EXPECT_EQ(s.players[0].bravery, 980.0);
           }},
      {.name = "one unit over the population",
       .setup = both(rich, group_at("camp_a", 0, "fighter", 18)),
       .count = 3,
       .error = "population limit reached (max 200)"},
      {.name = "a full population refuses a single unit",
       .setup = both(rich, group_at("camp_a", 0, "fighter", 20)),
       .error = "population limit reached (max 200)"},
      {.name = "units on a road count towards the population",
       .setup =
           [](Simulation& s) {
             s.players[0].bravery = 1000;
             // The rams leave room for 20. Two shooters weigh 30 and would bring the total to 210,
             // so the purchase must fail.
             s.spawn_group(0, "c0", "ram", 6);  // 180
             // Moves the rams off every node; a population counted from stationed groups alone
             // would see 0 here and accept the shooters.
             s.cmd_send_group(0, 1, "r0a");
           },
       .unit = "shooter",
       .count = 2,
       .error = "population limit reached (max 200)"},
      {.name = "the other player's units do not count",
       .setup = both(rich, group_at("c1", 1, "fighter", 20)),
       .count = 20,
       .check = [](Simulation& s, const CommandResult&) { EXPECT_EQ(s.get_pop(0), 200); }},
      {.name = "a huge affordable batch is held by the population",
       .setup = endless,
       .count = 922337203685477580,
       .error = "population limit reached (max 200)"},
      {.name = "one unit over the population with endless bravery",
       .setup = endless,
       .count = 21,
       .error = "population limit reached (max 200)"},
      {.name = "a weightless type still cannot exceed the population in one command",
       .count = 201,
       .error = "population limit reached (max 200)",
       .world = weightless_fighter_world},
      {.name = "a weightless type up to the population",
       .count = 200,
       .check = [](Simulation& s, const CommandResult&) { EXPECT_EQ(s.groups.at(1).unit_count(), 200); },
       .world = weightless_fighter_world},
      // Count and type.
      {.name = "count 0", .count = 0, .error = "count must be >= 1"},
      {.name = "count -3", .count = -3, .error = "count must be >= 1"},
      {.name = "smallest count", .count = I64_MIN, .error = "count must be >= 1"},
      {.name = "unknown type", .unit = "dragon", .error = "unknown unit type: dragon"},
      {.name = "the type is checked before the count", .unit = "dragon", .count = 0, .error = "unknown unit type: dragon"},
      {.name = "neutral type", .unit = "neutral_1", .error = "unknown unit type: neutral_1"},
      {.name = "building type", .unit = "market", .error = "unknown unit type: market"},
      {.name = "empty type", .unit = "", .error = "unknown unit type: "},
      {.name = "type ids are case-sensitive", .unit = "Fighter", .error = "unknown unit type: Fighter"},
      // Common checks first.
      {.name = "eliminated player with an unknown type",
       .setup = eliminated(1),
       .player = 1,
       .unit = "dragon",
       .count = 0,
       .error = "unknown player: 1"},
      {.name = "match over with an unknown player", .setup = match_over, .player = -4, .error = "match is over"},
  };
  // An empty error text marks a row as accepted, and then its check runs. The command lambda may
  // hold the row by reference because run_case uses it within the same pass of the loop.
  for (const CreateCase& c : cases)
    run_case(c.name, c.world, c.setup,
             [&](Simulation& s) { return s.cmd_create_units(c.player, c.unit, c.count); }, c.error, c.check);
}

// --- cmd_send_group ---------------------------------------------------------------

struct SendCase {
  // By default player 0 sends group 1, the id of the first group in a match.
  std::string name = {};
  Prep setup = {};
  int64_t player = 0;
  int64_t group = 1;
  // Has no useful default: an empty road id is itself a case to refuse, so a row that means a real
  // road must name it.
  std::string edge = {};
  std::string error = {};
  Check check = {};
  World world = {};
};

// The group's position after leaving `from` by `edge` towards `to`.
void expect_on_road(const SimGroup& g, const std::string& edge, const std::string& from, const std::string& to) {
  // Shared by the send and split tables, as both commands must leave the departing group in the
  // same position.
  EXPECT_EQ(g.state, GroupState::ON_ROAD);
  EXPECT_EQ(g.edge_id, edge);
  EXPECT_EQ(g.from_node, from);
  EXPECT_EQ(g.to_node, to);
  // A traveller belongs to no node. If the old node stayed set, the group could still be taken for
  // one stationed there, for instance by a purchase at the castle.
  EXPECT_EQ(g.node_id, "");
  // Progress counts from the node the group left, so it starts at 0 also when the road is entered
  // from its b end, as with rab from camp_b.
  EXPECT_EQ(g.progress, 0.0);
}

// Returns a check for later use, hence the capture by value. It can be used as a row's whole check
// or called inside a longer one.
Check sent_on(const std::string& edge, const std::string& from, const std::string& to, int64_t group = 1) {
  return [=](Simulation& s, const CommandResult& r) {
    expect_same(r, {{"ok", true}});
    // ASSERT leaves just this lambda when the group is missing, which keeps the lines below from
    // dereferencing a null pointer.
    ASSERT_NE(s.get_group(group), nullptr);
    expect_on_road(*s.get_group(group), edge, from, to);
    // Three is the default size in group_at and the size of the purchases in this table; a row
    // with another size cannot use this check.
    EXPECT_EQ(s.get_group(group)->unit_count(), 3);
  };
}

TEST(SimSendGroup, Table) {
  const Prep at_c0 = group_at("c0");
  // The first send is accepted and puts group 1 on r0a, so the send under test is the second one.
  const Prep on_road = both(at_c0, [](Simulation& s) { s.cmd_send_group(0, 1, "r0a"); });
  // The rows fix the order of the checks: match and player, group exists, owner, group on a road,
  // road exists, road touches the group's node, allied castle. So a foreign group on a road is
  // refused for its owner, and a group on a road is refused as committed even if the new road id
  // is unknown or empty. In the world with a neutral garrison, that garrison holds id 1.
  const std::vector<SendCase> cases = {
      {.name = "from the castle", .setup = at_c0, .edge = "r0a", .check = sent_on("r0a", "c0", "camp_a")},
      {.name = "a group made by a purchase leaves by a road of the castle",
       .setup = [](Simulation& s) { s.cmd_create_units(0, "fighter", 3); },
       .edge = "r0a",
       .check = sent_on("r0a", "c0", "camp_a")},
      {.name = "a group made by a purchase cannot leave by another road",
       .setup = [](Simulation& s) { s.cmd_create_units(0, "fighter", 3); },
       .edge = "rab",
       .error = "edge 'rab' is not adjacent to the group's node 'c0'"},
      {.name = "from an owned camp back to the own castle, stationed there on arrival",
       .setup = both(own("camp_a"), group_at("camp_a")),
       .edge = "r0a",
       .check =
           [](Simulation& s, const CommandResult& r) {
             // The departure has to be checked before time runs, since arrival replaces the road
             // position with a node.
             sent_on("r0a", "camp_a", "c0")(s, r);
             // A road of 1000 takes 10 seconds at that speed, so 200 ticks mean 20 ticks a second.
             s.run_ticks(200);  // 1000 at 100 a second
             // Looked up again after the ticks, since the match has moved on and a group can be
             // removed from it.
             const SimGroup* g = s.get_group(1);
             ASSERT_NE(g, nullptr);
             // On arrival at a node of its own player the group is stationed, IN_CAMP, and not
             // left AT_NODE like a besieger.
             EXPECT_EQ(g->state, GroupState::IN_CAMP);
             EXPECT_EQ(g->node_id, "c0");
           }},
      {.name = "towards the enemy castle",
       .setup = both(own("camp_b"), group_at("camp_b")),
       .edge = "rb1",
       .check = sent_on("rb1", "camp_b", "c1")},
      {.name = "a road is travelled from its b end as well",
       .setup = both(own("camp_b"), group_at("camp_b")),
       .edge = "rab",
       .check = sent_on("rab", "camp_b", "camp_a")},
      {.name = "a besieging group gives up its siege",
       .setup = group_at("camp_a", 0, "fighter", 3, GroupState::AT_NODE),
       .edge = "rab",
       .check = sent_on("rab", "camp_a", "camp_b")},
      {.name = "a besieging group may go back",
       .setup = group_at("camp_a", 0, "fighter", 3, GroupState::AT_NODE),
       .edge = "r0a",
       .check = sent_on("r0a", "camp_a", "c0")},
      {.name = "a group at the lair may leave",
       .setup = group_at("lair", 0, "fighter", 3, GroupState::AT_NODE),
       .edge = "r_lair",
       .check = sent_on("r_lair", "lair", "camp_b")},
      // Teams: back into the own castle and to enemy or unowned castles, never to a teammate's.
      {.name = "teams: to the own castle",
       .setup = both(own("mid"), group_at("mid")),
       .edge = "r0",
       .check = sent_on("r0", "mid", "c0"),
       .world = teams_world},
      {.name = "teams: to a teammate's castle",
       .setup = both(own("mid"), group_at("mid")),
       .edge = "r1",
       .error = "cannot send towards an allied castle",
       .world = teams_world},
      {.name = "teams: to a teammate's castle from the teammate's camp",
       .setup = both(own("mid", 1), group_at("mid")),
       .edge = "r1",
       .error = "cannot send towards an allied castle",
       .world = teams_world},
      {.name = "teams: to an enemy castle",
       .setup = both(own("mid"), group_at("mid")),
       .edge = "r2",
       .check = sent_on("r2", "mid", "c2"),
       .world = teams_world},
      {.name = "teams: to an unowned castle",
       .setup = both(own("mid"), group_at("mid")),
       .edge = "r3",
       .check = sent_on("r3", "mid", "c3"),
       .world = teams_world},
      {.name = "teams: the teammate sends his own group home",
       .setup = both(own("mid"), group_at("mid", 1)),
       .player = 1,
       .edge = "r1",
       .check = sent_on("r1", "mid", "c1"),
       .world = teams_world},
      {.name = "teams: adjacency is checked before the castle rule",
       .setup = at_c0,
       .edge = "r1",
       .error = "edge 'r1' is not adjacent to the group's node 'c0'",
       .world = teams_world},
      // Refusals.
      {.name = "unknown group", .setup = at_c0, .group = 99, .edge = "r0a", .error = "unknown group: 99"},
      {.name = "group 0", .setup = at_c0, .group = 0, .edge = "r0a", .error = "unknown group: 0"},
      {.name = "negative group", .setup = at_c0, .group = -1, .edge = "r0a", .error = "unknown group: -1"},
      {.name = "largest group id",
       .setup = at_c0,
       .group = I64_MAX,
       .edge = "r0a",
       .error = "unknown group: 9223372036854775807"},
      {.name = "smallest group id",
       .setup = at_c0,
       .group = I64_MIN,
       .edge = "r0a",
       .error = "unknown group: -9223372036854775808"},
      {.name = "another player's group",
       .setup = group_at("c1", 1),
       .edge = "rb1",
       .error = "group 1 is not owned by player 0"},
      {.name = "a neutral garrison",
       .edge = "r0a",
       .error = "group 1 is not owned by player 0",
       .world = [] { return make_sim(line_map({{"neutral_1", 2}})); }},
      {.name = "ownership is checked before the road state",
       .setup = both(group_at("c1", 1), [](Simulation& s) { s.cmd_send_group(1, 1, "rb1"); }),
       .edge = "nope",
       .error = "group 1 is not owned by player 0"},
      {.name = "a group on a road",
       .setup = on_road,
       .edge = "r0a",
       .error = "group is committed to a road and cannot turn back"},
      {.name = "a group on a road given an unknown road",
       .setup = on_road,
       .edge = "nope",
       .error = "group is committed to a road and cannot turn back"},
      {.name = "a group on a road given an empty road id",
       .setup = on_road,
       .edge = "",
       .error = "group is committed to a road and cannot turn back"},
      {.name = "unknown road", .setup = at_c0, .edge = "nope", .error = "unknown edge: nope"},
      {.name = "empty road id", .setup = at_c0, .edge = "", .error = "unknown edge: "},
      {.name = "a road id with placeholders is shown as given", .setup = at_c0, .edge = "%s%d%%", .error = "unknown edge: %s%d%%"},
      {.name = "a node id is not a road", .setup = at_c0, .edge = "camp_a", .error = "unknown edge: camp_a"},
      {.name = "a road of another node",
       .setup = at_c0,
       .edge = "rab",
       .error = "edge 'rab' is not adjacent to the group's node 'c0'"},
      {.name = "a far road", .setup = at_c0, .edge = "rb1", .error = "edge 'rb1' is not adjacent to the group's node 'c0'"},
      {.name = "eliminated player with an unknown group",
       .setup = eliminated(1),
       .player = 1,
       .group = 99,
       .edge = "rb1",
       .error = "unknown player: 1"},
      {.name = "match over", .setup = both(at_c0, match_over), .edge = "r0a", .error = "match is over"},
  };
  // The road id goes to the command exactly as written in the row, so a text such as %s%d%% must
  // come back unchanged in the refusal.
  for (const SendCase& c : cases)
    run_case(c.name, c.world, c.setup, [&](Simulation& s) { return s.cmd_send_group(c.player, c.group, c.edge); },
             c.error, c.check);
}

// --- cmd_split -------------------------------------------------------------------------

struct SplitCase {
  std::string name = {};
  Prep setup = {};
  int64_t player = 0;
  int64_t group = 1;
  // An empty object, not null: a row that leaves out the counts asks for a split of nothing.
  Value counts = Value::object();
  // The road from c0 to camp_a, valid for the usual group at the castle. Rows that start elsewhere
  // mostly name their own road.
  std::string edge = "r0a";
  std::string error = {};
  Check check = {};
  World world = {};
};

// Group 1 of player 0 at `node`, front to back: fighter (damaged 25), fighter,
// shooter (cooldown 0.7), fighter, shooter, fighter, shooter, fighter: five
// fighters and three shooters, population 95.
Prep mixed_at(const std::string& node, GroupState state = GroupState::IN_CAMP) {
  return [=](Simulation& s) {
    // Spawning with count 0 registers the group and gives it its id, after which the units are put
    // in by hand. No other way here sets the exact mix and order.
    SimGroup& g = s.spawn_group(0, node, "fighter", 0);
    g.state = state;
    // The types alternate so that the order can be checked: taking units from the back, or
    // gathering them by type, would give different lists. The damage and the cooldown mark the
    // first fighter and the first shooter. The weight is 5 * 10 + 3 * 15 = 95.
    g.units = {unit("fighter", 25.0), unit("fighter"), unit("shooter", 0.0, 0.7), unit("fighter"),
               unit("shooter"),       unit("fighter"), unit("shooter"),           unit("fighter")};
  };
}

using Types = std::vector<std::string>;

// The new group 2 holds `sent` and travels `edge` from `from` to `to`; group 1
// keeps `kept`.
Check split_into(const Types& sent, const Types& kept, const std::string& edge = "r0a",
                 const std::string& from = "c0", const std::string& to = "camp_a") {
  // Fits splits of group 1 as made by mixed_at, since the ids, the owner and the population below
  // are written for it.
  return [=](Simulation& s, const CommandResult& r) {
    expect_same(r, {{"ok", true}, {"group_id", 2}});
    // Ids 1 and 2 are used, so a split takes exactly one new id, also when the whole group leaves.
    EXPECT_EQ(s._next_group_id, 3);
    const SimGroup* fresh = s.get_group(2);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->owner_id, 0);
    expect_on_road(*fresh, edge, from, to);
    EXPECT_EQ(types_of(*fresh), sent);
    const SimGroup* old = s.get_group(1);
    // With nothing kept, the old group must be gone from the match and not stay behind without
    // units. The departing units do not keep id 1 either; they travel as group 2.
    if (kept.empty()) {
      EXPECT_EQ(old, nullptr);
    } else {
      ASSERT_NE(old, nullptr);
      EXPECT_EQ(types_of(*old), kept);
    }
    // A split moves units and neither creates nor loses any, so the total stays at the 95 of
    // mixed_at.
    EXPECT_EQ(s.get_pop(0), 95);
  };
}

TEST(SimSplit, Table) {
  const Prep at_c0 = mixed_at("c0");
  const Prep on_road = both(at_c0, [](Simulation& s) { s.cmd_send_group(0, 1, "r0a"); });
  // The first two fighters and the first shooter are the first three units of the group, so what
  // stays is simply units four to eight in their old order.
  const Types two_and_one = {"fighter", "fighter", "shooter"};
  const Types rest = {"fighter", "shooter", "fighter", "shooter", "fighter"};
  // Used by the rows that write the same 2 as a real or as an unsigned number; both must act like
  // the plain integer.
  const Check two_fighters = split_into({"fighter", "fighter"},
                                        {"shooter", "fighter", "shooter", "fighter", "shooter", "fighter"});
  // After the match, player, group and owner come the road state, empty counts, the entries one by
  // one, and last the road. Each entry is checked in full before the next: fighter 1.5 then dragon
  // fails on the count, dragon then fighter 1.5 on the type. This relies on Value keeping its
  // entries in the order written. 9223372036854774784.0 is the largest real below 2^63, still a
  // valid integer, so it fails for lack of fighters and not as a bad count.
  const std::vector<SplitCase> cases = {
      {.name = "two fighters and a shooter",
       .setup = at_c0,
       .counts = {{"fighter", 2}, {"shooter", 1}},
       .check =
           [=](Simulation& s, const CommandResult& r) {
             split_into(two_and_one, rest)(s, r);
             const SimGroup& fresh = s.groups.at(2);
             // The units themselves move: the front fighter takes its 25 damage along and the
             // shooter its remaining cooldown. A split that made new units would heal them and
             // reset their attack.
             EXPECT_EQ(fresh.units[0]->hp_lost, 25.0);
             EXPECT_EQ(fresh.units[1]->hp_lost, 0.0);
             EXPECT_EQ(fresh.units[2]->cooldown, 0.7);
             const SimGroup& old = s.groups.at(1);
             EXPECT_EQ(old.state, GroupState::IN_CAMP);
             EXPECT_EQ(old.node_id, "c0");
             // The damaged fighter has left, so the front of the old group is now an unhurt one.
             EXPECT_EQ(old.units[0]->hp_lost, 0.0);
           }},
      {.name = "the order of the entries does not matter",
       .setup = at_c0,
       .counts = {{"shooter", 1}, {"fighter", 2}},
       .check = split_into(two_and_one, rest)},
      {.name = "a whole real is taken as that number", .setup = at_c0, .counts = {{"fighter", 2.0}}, .check = two_fighters},
      {.name = "an unsigned count", .setup = at_c0, .counts = {{"fighter", uint64_t{2}}}, .check = two_fighters},
      {.name = "every unit: the old group is removed and the new one has a new id",
       .setup = at_c0,
       .counts = {{"fighter", 5}, {"shooter", 3}},
       .check = split_into({"fighter", "fighter", "shooter", "fighter", "shooter", "fighter", "shooter", "fighter"}, {})},
      {.name = "a besieging group goes on besieging",
       .setup = mixed_at("camp_a", GroupState::AT_NODE),
       .counts = {{"shooter", 3}},
       .edge = "rab",
       .check =
           [](Simulation& s, const CommandResult& r) {
             // All three shooters are picked from between the fighters, and the five fighters
             // close up without changing their order.
             split_into({"shooter", "shooter", "shooter"}, {"fighter", "fighter", "fighter", "fighter", "fighter"}, "rab",
                        "camp_a", "camp_b")(s, r);
             // The old group keeps its state as it was: a besieger stays AT_NODE here, while a
             // group stationed in a camp stays IN_CAMP in the row below.
             EXPECT_EQ(s.groups.at(1).state, GroupState::AT_NODE);
             EXPECT_EQ(s.groups.at(1).node_id, "camp_a");
           }},
      {.name = "a stationed group in a camp back to the castle",
       .setup = both(own("camp_a"), mixed_at("camp_a")),
       .counts = {{"fighter", 1}},
       .check =
           [](Simulation& s, const CommandResult& r) {
             split_into({"fighter"}, {"fighter", "shooter", "fighter", "shooter", "fighter", "shooter", "fighter"}, "r0a",
                        "camp_a", "c0")(s, r);
             EXPECT_EQ(s.groups.at(1).state, GroupState::IN_CAMP);
           }},
      // Teams.
      {.name = "teams: towards a teammate's castle",
       .setup = both(own("mid"), mixed_at("mid")),
       .counts = {{"fighter", 1}},
       .edge = "r1",
       .error = "cannot send towards an allied castle",
       .world = teams_world},
      {.name = "teams: towards an enemy castle",
       .setup = both(own("mid"), mixed_at("mid")),
       .counts = {{"fighter", 1}},
       .edge = "r2",
       .check = [](Simulation& s, const CommandResult& r) {
         // Just the id and the route are checked; which units are taken does not depend on the
         // castle rule and is covered by the rows above.
         expect_same(r, {{"ok", true}, {"group_id", 2}});
         expect_on_road(s.groups.at(2), "r2", "mid", "c2");
       },
       .world = teams_world},
      // Group checks.
      {.name = "unknown group", .setup = at_c0, .group = 99, .counts = {{"fighter", 1.5}}, .error = "unknown group: 99"},
      {.name = "negative group", .setup = at_c0, .group = -1, .counts = {{"fighter", 1}}, .error = "unknown group: -1"},
      {.name = "another player's group",
       .setup = group_at("c1", 1),
       .counts = {{"fighter", 1}},
       .edge = "rb1",
       .error = "group 1 is not owned by player 0"},
      {.name = "a neutral garrison",
       .counts = {{"fighter", 1}},
       .error = "group 1 is not owned by player 0",
       .world = [] { return make_sim(line_map({{"neutral_1", 2}})); }},
      {.name = "a group on a road", .setup = on_road, .counts = {{"fighter", 1}}, .error = "groups on a road cannot be split"},
      {.name = "a group on a road with empty counts and an unknown road",
       .setup = on_road,
       .counts = Value::object(),
       .edge = "nope",
       .error = "groups on a road cannot be split"},
      {.name = "empty counts", .setup = at_c0, .error = "nothing to send"},
      {.name = "empty counts before the road", .setup = at_c0, .edge = "nope", .error = "nothing to send"},
      // Types.
      {.name = "unknown type", .setup = at_c0, .counts = {{"dragon", 1}}, .error = "unknown unit type in split"},
      {.name = "neutral type", .setup = at_c0, .counts = {{"neutral_1", 1}}, .error = "unknown unit type in split"},
      {.name = "building type", .setup = at_c0, .counts = {{"market", 1}}, .error = "unknown unit type in split"},
      {.name = "empty type", .setup = at_c0, .counts = {{"", 1}}, .error = "unknown unit type in split"},
      // Entries are checked one after the other, each fully.
      {.name = "a bad count before an unknown type",
       .setup = at_c0,
       .counts = {{"fighter", 1.5}, {"dragon", 1}},
       .error = "split counts must be positive integers"},
      {.name = "an unknown type before a bad count",
       .setup = at_c0,
       .counts = {{"dragon", 1}, {"fighter", 1.5}},
       .error = "unknown unit type in split"},
      {.name = "too many before an unknown type",
       .setup = at_c0,
       .counts = {{"fighter", 9}, {"dragon", 1}},
       .error = "not enough fighter in group 1"},
      {.name = "a good entry then a bad count",
       .setup = at_c0,
       .counts = {{"fighter", 2}, {"shooter", 0}},
       .error = "split counts must be positive integers"},
      // Counts the group does not have.
      {.name = "more fighters than the group has", .setup = at_c0, .counts = {{"fighter", 6}}, .error = "not enough fighter in group 1"},
      {.name = "more shooters than the group has", .setup = at_c0, .counts = {{"shooter", 4}}, .error = "not enough shooter in group 1"},
      {.name = "a type absent from the group", .setup = at_c0, .counts = {{"rider", 1}}, .error = "not enough rider in group 1"},
      {.name = "a present type then an absent one",
       .setup = at_c0,
       .counts = {{"fighter", 1}, {"ram", 1}},
       .error = "not enough ram in group 1"},
      {.name = "largest count", .setup = at_c0, .counts = {{"fighter", I64_MAX}}, .error = "not enough fighter in group 1"},
      {.name = "a large whole real", .setup = at_c0, .counts = {{"fighter", 1e18}}, .error = "not enough fighter in group 1"},
      {.name = "the largest real below 2^63",
       .setup = at_c0,
       .counts = {{"fighter", 9223372036854774784.0}},
       .error = "not enough fighter in group 1"},
      // Departure after the counts.
      {.name = "a bad count before an unknown road",
       .setup = at_c0,
       .counts = {{"fighter", 1.5}},
       .edge = "nope",
       .error = "split counts must be positive integers"},
      {.name = "unknown road", .setup = at_c0, .counts = {{"fighter", 1}}, .edge = "nope", .error = "unknown edge: nope"},
      {.name = "empty road id", .setup = at_c0, .counts = {{"fighter", 1}}, .edge = "", .error = "unknown edge: "},
      {.name = "a road of another node",
       .setup = at_c0,
       .counts = {{"fighter", 1}},
       .edge = "rab",
       .error = "edge 'rab' is not adjacent to the group's node 'c0'"},
      // Common checks first.
      {.name = "eliminated player with an unknown group and bad counts",
       .setup = eliminated(1),
       .player = 1,
       .group = 99,
       .counts = {{"dragon", -1}},
       .error = "unknown player: 1"},
      {.name = "match over", .setup = both(at_c0, match_over), .counts = {{"fighter", 1}}, .error = "match is over"},
  };
  // The counts are passed on as a Value without conversion, so the command itself has to judge
  // their types and ranges.
  for (const SplitCase& c : cases)
    run_case(c.name, c.world, c.setup,
             [&](Simulation& s) { return s.cmd_split(c.player, c.group, c.counts, c.edge); }, c.error, c.check);
}

// Values that are not counts of at least one unit, whatever the group holds.
TEST(SimSplit, CountsThatAreNotPositiveIntegers) {
  // 0.9999999999999999 and 2.0000000000000004 are the nearest reals beside whole numbers, so
  // rounding before the check would wrongly accept them. 2^63 is one past the largest signed
  // integer: as a real or an unsigned it must be refused before any conversion, which could turn
  // it negative. Booleans are not read as 0 and 1, and the text "2" is not parsed.
  const std::vector<std::pair<std::string, Value>> values = {
      {"1.5", 1.5},
      {"0", 0},
      {"0.0", 0.0},
      {"-0.0", -0.0},
      {"-2", -2},
      {"-2.0", -2.0},
      {"smallest integer", I64_MIN},
      {"a tiny fraction", 1e-300},
      {"just below one", 0.9999999999999999},
      {"just above two", 2.0000000000000004},
      {"text", "three"},
      {"text of a number", "2"},
      {"true", true},
      {"false", false},
      {"null", nullptr},
      {"array", Value::array({2})},
      {"object", Value{{"n", 2}}},
      {"NaN", std::nan("")},
      {"infinity", INF},
      {"negative infinity", -INF},
      {"1e300", 1e300},
      {"2^63 as a real", 9223372036854775808.0},
      {"-2^63 minus a step as a real", -9223372036854777856.0},
      {"2^63 as an unsigned", uint64_t{9223372036854775808ull}},
      {"largest unsigned", std::numeric_limits<uint64_t>::max()},
  };
  for (const auto& [name, v] : values) {
    // The lambda captures this ordinary variable and not the structured binding, which some
    // compilers do not let a lambda capture.
    const Value count = v;
    run_case("count " + name, nullptr, mixed_at("c0"),
             [&](Simulation& s) { return s.cmd_split(0, 1, Value{{"fighter", count}}, "r0a"); },
             "split counts must be positive integers", nullptr);
  }
}

// --- upgrades -------------------------------------------------------------------------

struct UpgradeCase {
  // Serves both upgrade tables, which differ in the command they call.
  std::string name = {};
  Prep setup = {};
  int64_t player = 0;
  // A unit type in the first table and a building type in the second. Each command must refuse the
  // other's types, and the empty default is itself a refused case.
  std::string type = {};
  std::string error = {};
  Check check = {};
  World world = {};
};

// Replaces the starting 200 gold; it does not add to it. Amounts such as 99.9 are possible because
// gold is a real number, and the refusals show it cut to 99.
Prep gold(double amount, int64_t player = 0) {
  return [=](Simulation& s) { s.players[static_cast<size_t>(player)].gold = amount; };
}

TEST(SimUpgradeUnit, Table) {
  // Sets the grade directly, without paying for the eight steps below it.
  const Prep at_grade_8 = [](Simulation& s) { s.players[0].set_grade("fighter", 8); };
  const Prep at_grade_9 = [](Simulation& s) { s.players[0].set_grade("fighter", 9); };
  // The price of a grade is 100 times its number: 100 for the first, 200 for the second, 900 for
  // the ninth. The type is checked first, then the last grade, then the gold, so a player without
  // gold at grade 9 is told about the grade.
  const std::vector<UpgradeCase> cases = {
      {.name = "first grade",
       .setup = group_at("c0"),
       .type = "fighter",
       .check =
           [](Simulation& s, const CommandResult& r) {
             expect_same(r, {{"ok", true}, {"grade", 1}});
             // 200 at the start minus the first price of 100. What is left does not cover the
             // second grade, which the next row uses.
             EXPECT_EQ(s.players[0].gold, 100.0);
             EXPECT_EQ(s.players[0].stats.gold_spent, 100.0);
             EXPECT_EQ(s.players[0].grade_of("fighter"), 1);
             // At once for the units he has.
             EXPECT_EQ(s.unit_stats_of(0, "fighter").hp, 110.0);
             // Each grade adds a tenth of the base value: 10 becomes 11, and the 100 hit points
             // become 110. The grade belongs to the player, so units already in the field need no
             // update of their own.
             EXPECT_EQ(s.unit_stats_of(0, "fighter").damage, 11.0);
             // Other types and other players keep their grades.
             EXPECT_EQ(s.players[0].grade_of("shooter"), 0);
             EXPECT_EQ(s.players[1].grade_of("fighter"), 0);
             // The same type still has its base value for the other player, so the stats must be
             // looked up by owner as well as by type.
             EXPECT_EQ(s.unit_stats_of(1, "fighter").hp, 100.0);
             EXPECT_EQ(s.players[1].gold, 200.0);
             EXPECT_TRUE(s.events.empty());
           }},
      {.name = "the second grade costs more than is left",
       .setup = [](Simulation& s) { s.cmd_upgrade_unit(0, "fighter"); },
       .type = "fighter",
       .error = "not enough gold (need 200, have 100)"},
      {.name = "the exact price is enough",
       .setup = gold(100),
       .type = "shooter",
       .check =
           [](Simulation& s, const CommandResult& r) {
             expect_same(r, {{"ok", true}, {"grade", 1}});
             // Having exactly the price is enough, and the gold ends at 0 and not below.
             EXPECT_EQ(s.players[0].gold, 0.0);
           }},
      {.name = "gold shown truncated", .setup = gold(99.9), .type = "fighter", .error = "not enough gold (need 100, have 99)"},
      {.name = "the second player's grade is his own",
       .setup = [](Simulation& s) { s.cmd_upgrade_unit(0, "rider"); },
       .player = 1,
       .type = "rider",
       .check =
           [](Simulation& s, const CommandResult& r) {
             expect_same(r, {{"ok", true}, {"grade", 1}});
             // Player 0 raised the same type first, yet player 1 pays the first price, 200 - 100,
             // since the price follows his own grade.
             EXPECT_EQ(s.players[1].gold, 100.0);
             EXPECT_EQ(s.players[0].grade_of("rider"), 1);
           }},
      {.name = "grade 8 to the last grade",
       .setup = both(at_grade_8, gold(900)),
       .type = "fighter",
       .check =
           [](Simulation& s, const CommandResult& r) {
             expect_same(r, {{"ok", true}, {"grade", 9}});
             EXPECT_EQ(s.players[0].gold, 0.0);
             // 100 + 9 * 10, the value at the last grade.
             EXPECT_EQ(s.unit_stats_of(0, "fighter").hp, 190.0);
           }},
      {.name = "at the last grade whatever the gold",
       .setup = both(at_grade_9, gold(1e12)),
       .type = "fighter",
       .error = "fighter is already at max grade"},
      {.name = "the last grade is checked before the gold",
       .setup = both(at_grade_9, gold(0)),
       .type = "fighter",
       .error = "fighter is already at max grade"},
      {.name = "a missing price is free",
       .setup = gold(0),
       .type = "fighter",
       .check =
           [](Simulation& s, const CommandResult& r) {
             expect_same(r, {{"ok", true}, {"grade", 1}});
             EXPECT_EQ(s.players[0].gold, 0.0);
             // A free grade adds nothing to the spending statistics either.
             EXPECT_EQ(s.players[0].stats.gold_spent, 0.0);
           },
       .world =
           [] {
             DataFiles f = fixture_data();
             // The entry at index 1 describes grade 1, and its upgrade_cost is the price of
             // reaching that grade; index 0 is the state before any upgrade. Without the key the
             // price counts as 0, so a player with no gold gets the grade.
             f.units["units"]["fighter"]["grades"][1].erase("upgrade_cost");
             return make_sim(line_map(), make_data(f));
           }},
      {.name = "unknown type", .type = "dragon", .error = "unknown unit type: dragon"},
      {.name = "unknown type before the gold", .setup = gold(0), .type = "dragon", .error = "unknown unit type: dragon"},
      {.name = "neutral type", .type = "neutral_tank", .error = "unknown unit type: neutral_tank"},
      {.name = "building type", .type = "market", .error = "unknown unit type: market"},
      {.name = "empty type", .type = "", .error = "unknown unit type: "},
      {.name = "eliminated player", .setup = eliminated(1), .player = 1, .type = "dragon", .error = "unknown player: 1"},
      {.name = "match over", .setup = match_over, .type = "fighter", .error = "match is over"},
  };
  for (const UpgradeCase& c : cases)
    run_case(c.name, c.world, c.setup, [&](Simulation& s) { return s.cmd_upgrade_unit(c.player, c.type); }, c.error,
             c.check);
}

// Building grades follow the same rules as unit grades, with 100 times the new grade as the price,
// but they are kept apart and they also change what a new building costs.
TEST(SimUpgradeBuilding, Table) {
  // Written straight into the player, so no gold has to be found for nine upgrades and no tower
  // has to stand.
  const Prep at_grade_9 = [](Simulation& s) { s.players[0].set_building_grade("tower", 9); };
  const std::vector<UpgradeCase> cases = {
      {.name = "before any building is built; a later build costs that grade's price",
       .setup = both(own("camp_a"), gold(1000)),
       .type = "market",
       .check =
           [](Simulation& s, const CommandResult& r) {
             expect_same(r, {{"ok", true}, {"grade", 1}});
             EXPECT_EQ(s.players[0].gold, 900.0);
             EXPECT_EQ(s.players[0].stats.gold_spent, 100.0);
             // The grade is stored for the player and the type, not for a building, which is why
             // it can rise before a market exists.
             EXPECT_EQ(s.players[0].building_grade_of("market"), 1);
             EXPECT_EQ(s.players[0].building_grade_of("forge"), 0);
             EXPECT_EQ(s.players[1].building_grade_of("market"), 0);
             // Unit grades and building grades are separate, so raising a building leaves the
             // units as they were.
             EXPECT_EQ(s.players[0].grade_of("fighter"), 0);
             // The check goes on to build in the same match, because the effect on the price shows
             // only there. Camp_a must already belong to the player, which the setup saw to.
             expect_same(s.cmd_build(0, "market", "camp_a"), {{"ok", true}, {"building_id", 1}});
             // 900 - 160 = 740: the market is charged at grade 1 and not at its base price of 150.
             EXPECT_EQ(s.players[0].gold, 740.0);  // 150 + 10 at grade 1
           }},
      {.name = "at once for the buildings he has",
       .setup = both(own("camp_a"), [](Simulation& s) { s.cmd_build(0, "rampart", "r0a"); }),
       .type = "rampart",
       .check =
           [](Simulation& s, const CommandResult& r) {
             expect_same(r, {{"ok", true}, {"grade", 1}});
             // The starting 200 gold covers exactly these two payments.
             EXPECT_EQ(s.players[0].gold, 0.0);  // 100 to build, 100 to upgrade
             // The building was placed at grade 0 and its maximum still rises from 1000 to 1100,
             // since it is worked out from the owner's current grade and not stored when building.
             EXPECT_EQ(s.building_max_hp(s.buildings.at(1)), 1100.0);
           }},
      {.name = "the second grade costs more than is left",
       .setup = [](Simulation& s) { s.cmd_upgrade_building(0, "forge"); },
       .type = "forge",
       .error = "not enough gold (need 200, have 100)"},
      {.name = "gold shown truncated", .setup = gold(50.5), .type = "altar", .error = "not enough gold (need 100, have 50)"},
      {.name = "at the last grade whatever the gold",
       .setup = both(at_grade_9, gold(1e12)),
       .type = "tower",
       .error = "tower is already at max grade"},
      {.name = "the last grade is checked before the gold",
       .setup = both(at_grade_9, gold(0)),
       .type = "tower",
       .error = "tower is already at max grade"},
      {.name = "unknown type", .type = "bank", .error = "unknown building type: bank"},
      {.name = "unit type", .type = "fighter", .error = "unknown building type: fighter"},
      {.name = "empty type", .type = "", .error = "unknown building type: "},
      {.name = "eliminated player", .setup = eliminated(1), .player = 1, .type = "bank", .error = "unknown player: 1"},
      {.name = "match over", .setup = match_over, .type = "market", .error = "match is over"},
  };
  // The row's type goes unchanged to the building command, so "fighter", valid in the table above,
  // is refused here.
  for (const UpgradeCase& c : cases)
    run_case(c.name, c.world, c.setup, [&](Simulation& s) { return s.cmd_upgrade_building(c.player, c.type); },
             c.error, c.check);
}

// Climbs the whole ladder through the commands themselves, where the tables jump to grades 8 and 9
// by setting them.
TEST(SimUpgrades, GradesRunFromZeroToNine) {
  Simulation sim = line_world();
  // Far more than the 9000 needed, so no step can fail for lack of gold. All the sums are whole
  // numbers that a double holds exactly, so they can be compared with ==.
  sim.players[0].gold = 1e9;
  // Each answer must name the grade just reached. Raising a unit type and a building type in turn
  // shows that neither counter moves the other.
  for (int64_t grade = 1; grade <= 9; ++grade) {
    expect_same(sim.cmd_upgrade_unit(0, "rider"), {{"ok", true}, {"grade", grade}});
    expect_same(sim.cmd_upgrade_building(0, "market"), {{"ok", true}, {"grade", grade}});
  }
  // 100 + 200 + ... + 900 for each.
  EXPECT_EQ(sim.players[0].gold, 1e9 - 2 * 4500);
  EXPECT_EQ(sim.players[0].stats.gold_spent, 9000.0);
  // A tenth step is refused though plenty of gold is left, so the refusal comes from the grade.
  expect_same(sim.cmd_upgrade_unit(0, "rider"), {{"ok", false}, {"error", "rider is already at max grade"}});
  expect_same(sim.cmd_upgrade_building(0, "market"), {{"ok", false}, {"error", "market is already at max grade"}});
}

}  // namespace
