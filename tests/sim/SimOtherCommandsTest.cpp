// Building and repairing, sending and casting the hero, the dragon strike and
// sending the king. Each command has one table of cases run on a fresh match:
// a refused case must give exactly its text and leave the match untouched
// (same digest, same id counters, no event); an accepted case checks its
// effect.
#include <gtest/gtest.h>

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

// The steps run in list order, and that order matters. A node must be owned before `built` can use
// it, `damaged` needs the building to exist, and a `gold` placed after `built` overwrites what the
// purchase left.
Prep all(std::vector<Prep> steps) {
  // Captures the vector by value, because the returned Prep runs long after the argument list that
  // made it is gone.
  return [=](Simulation& s) {
    for (const Prep& p : steps) p(s);
  };
}

// Sets the owner directly, so no group has to walk there and capture the node. Calling it twice on
// one node hands it over and keeps any building on it, which is how a case gets a building whose
// owner no longer holds the camp.
Prep own(const std::string& node, int64_t owner = 0) {
  return [=](Simulation& s) { s.set_node_owner(node, owner); };
}

// Sets an absolute amount and does not add to the old one. It leaves `stats.gold_spent` alone, so
// a case may refill a player after a purchase and still check the total spent.
Prep gold(double amount, int64_t player = 0) {
  return [=](Simulation& s) { s.players[static_cast<size_t>(player)].gold = amount; };
}

// A group of `count` units of `type` for `owner` standing at `node`.
Prep group_at(const std::string& node, int64_t owner, const std::string& type = "fighter", int64_t count = 3) {
  // Group ids count up from 1 in the order the groups are spawned, and the checks below rely on
  // that: `groups.at(2)` is the second `group_at` of a case.
  return [=](Simulation& s) {
    // The state depends on who holds the node at this moment: a node allied to `owner` gives a
    // camped group, any other one a group merely standing there. An `own` for the same node
    // therefore has to come earlier in the list.
    s.spawn_group(owner, node, type, count).state =
        s._is_allied_node(owner, node) ? GroupState::IN_CAMP : GroupState::AT_NODE;
  };
}

// A build that must succeed during the set-up.
Prep built(const std::string& type, const std::string& site, int64_t player = 0) {
  // This goes through the real command, so the usual rules apply: the player must hold the site
  // and pay for it. The building gets the next free id, 1 for the first one in a match.
  return [=](Simulation& s) {
    CommandResult r = s.cmd_build(player, type, site);
    // The assertion leaves just this lambda. Later steps of the set-up still run, so one failed
    // build may be followed by more failures; the dumped result shows the text of the refusal that
    // started them.
    ASSERT_TRUE(read_bool(r, "ok", false)) << r.dump();
  };
}

// Damage on building `id`.
Prep damaged(int64_t id, double hp_lost) {
  // The building must already stand, so this step follows `built`. The value is health lost, not
  // health left: 0 means undamaged, and anything above it makes the building repairable.
  return [=](Simulation& s) { s.buildings.at(id).hp_lost = hp_lost; };
}

// Clears just the flag; the player's castle, units and gold stay as they were. The commands then
// answer as if the player did not exist, with "unknown player: 1".
Prep eliminated(int64_t player) {
  return [=](Simulation& s) { s.players[static_cast<size_t>(player)].alive = false; };
}

// A plain function, not a factory like the others: it needs no argument, so it is put into a case
// by name, without a call.
void match_over(Simulation& s) { s.match_over = true; }

// --- cmd_build --------------------------------------------------------------------------

struct BuildCase {
  // The tables name their fields with designated initializers, which C++ requires in declaration
  // order. Moving a field here breaks the cases that set it together with a neighbour. Each case
  // sets either `error` or `check`, not both.
  std::string name = {};
  Prep prep = {};
  int64_t player = 0;
  // The defaults describe the plainest build, a market on camp_a by player 0. That camp is neutral
  // at the start, so a case that relies on the default site has to make it owned first.
  std::string type = "market";
  std::string site = "camp_a";
  std::string error = {};
  Check check = {};
  World world = {};
};

// A new building `id` of `type` for player 0 on a road at `pos`.
Check road_building(int64_t id, const std::string& type, const std::string& edge, double pos) {
  // For a road building `node_id` stays empty and `edge_id` with `edge_pos` say where it stands; a
  // camp building is the other way round. The position is compared exactly, which works because
  // slots and middles here are whole numbers.
  return [=](Simulation& s, const CommandResult& r) {
    expect_same(r, {{"ok", true}, {"building_id", id}});
    const SimBuilding* b = s.get_building(id);
    // Must be fatal for this lambda, since the lines below read through the pointer.
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->type_id, type);
    EXPECT_EQ(b->owner_id, 0);
    EXPECT_EQ(b->site, "road");
    EXPECT_EQ(b->node_id, "");
    EXPECT_EQ(b->edge_id, edge);
    EXPECT_EQ(b->edge_pos, pos);
    EXPECT_EQ(b->hp_lost, 0.0);
  };
}

// Expects the match to hold this one building. The result carries the old id and a `repaired`
// flag, which is how a caller tells a repair from a new building.
Check repaired(int64_t id, double gold_left) {
  return [=](Simulation& s, const CommandResult& r) {
    expect_same(r, {{"ok", true}, {"building_id", id}, {"repaired", true}});
    EXPECT_EQ(s.buildings.at(id).hp_lost, 0.0);
    EXPECT_EQ(s.players[0].gold, gold_left);
    // A repair must not use up an id or add a second entry. For building 1 the counter stays at 2
    // and the map still holds one building.
    EXPECT_EQ(s._next_building_id, id + 1);
    EXPECT_EQ(s.buildings.size(), 1u);
  };
}

// `cmd_build` is also the repair command. On an occupied site it repairs if the building there is
// the player's own, of the requested type and damaged. An own undamaged one of that type gives
// "building is not damaged", and anything else "site already has a building". A repair skips the
// limit per player, while for a new building the limit is checked before the gold.
TEST(SimBuild, Table) {
  // Camp_a and the 200 gold a player starts with. That pays for one market (150) or one tower
  // (200), but not for two markets, so cases that need more refill the gold.
  const Prep mine = own("camp_a");
  // The 1000 gold makes sure that a refused second building fails on the limit and not on the
  // price.
  const Prep both_camps = all({own("camp_a"), own("camp_b"), gold(1000)});
  // Market, forge and armory take a node id as their site, tower and rampart a road id. The type
  // decides which table is searched, so "r0a" for a market is an unknown node and "camp_a" for a
  // tower an unknown edge. A road counts as the player's when he owns a node at either end
  // himself; a teammate's node does not help.
  const std::vector<BuildCase> cases = {
      {.name = "a market on an owned camp",
       .prep = mine,
       .check =
           [](Simulation& s, const CommandResult& r) {
             // The first id in a match is 1, and the counter then stands at 2. The price of 150
             // leaves 50 of the 200 starting gold, and the same 150 shows up as gold spent.
             expect_same(r, {{"ok", true}, {"building_id", 1}});
             EXPECT_EQ(s.players[0].gold, 50.0);
             EXPECT_EQ(s.players[0].stats.gold_spent, 150.0);
             EXPECT_EQ(s._next_building_id, 2);
             const SimBuilding& b = s.buildings.at(1);
             EXPECT_EQ(b.id, 1);
             EXPECT_EQ(b.type_id, "market");
             EXPECT_EQ(b.owner_id, 0);
             EXPECT_EQ(b.site, "camp");
             EXPECT_EQ(b.node_id, "camp_a");
             EXPECT_EQ(b.edge_id, "");
             EXPECT_EQ(b.hp_lost, 0.0);
             EXPECT_EQ(b.income_timer, 0.0);
             EXPECT_EQ(b.cooldown, 0.0);
             // Building logs no event. The other player's untouched 200 gold shows that just the
             // builder pays.
             EXPECT_TRUE(s.events.empty());
             EXPECT_EQ(s.players[1].gold, 200.0);
           }},
      {.name = "another building on that camp", .prep = all({mine, built("market", "camp_a")}), .type = "forge",
       .error = "site already has a building"},
      {.name = "a building of another owner left on a camp that changed hands",
       .prep = all({own("camp_a", 1), built("market", "camp_a", 1), own("camp_a"), damaged(1, 100)}),
       .error = "site already has a building"},
      {.name = "a tower on a road from an owned camp",
       .prep = mine,
       .type = "tower",
       .site = "rab",
       .check =
           [](Simulation& s, const CommandResult& r) {
             // Builds the shared check and runs it at once, then adds what is special to a tower:
             // its price of 200 uses up all the starting gold, and it starts ready, with no
             // cooldown.
             road_building(1, "tower", "rab", 500.0)(s, r);
             EXPECT_EQ(s.players[0].gold, 0.0);
             EXPECT_EQ(s.buildings.at(1).cooldown, 0.0);
           }},
      {.name = "a rampart at the first of two slots equally near the middle",
       .prep = mine,
       .type = "rampart",
       .site = "rab",
       .check = road_building(1, "rampart", "rab", 400.0)},
      {.name = "a rampart at the slot nearest the middle",
       .type = "rampart",
       .site = "r",
       .check = road_building(1, "rampart", "r", 450.0),
       .world =
           [] {
             // The second list holds the rampart slots. On a road of length 1000 the middle is
             // 500, so slot 450 is 50 away while 100 and 900 are both 400 away. The choice is
             // neither the first slot in the list nor the last.
             return make_sim(MapBuilder("slots")
                                 .castle("c0", 0, 0, 0)
                                 .castle("c1", 1, 1000, 0)
                                 .road("r", "c0", "c1", 1000, {300}, {100, 450, 900})
                                 .build());
           }},
      {.name = "a tower on a road without tower slots stands in the middle",
       .type = "tower",
       .site = "r0a",
       .check = road_building(1, "tower", "r0a", 500.0)},
      {.name = "a road from the own castle", .type = "rampart", .site = "r0a", .check = road_building(1, "rampart", "r0a", 500.0)},
      {.name = "several markets",
       .prep = all({both_camps, built("market", "camp_a")}),
       .site = "camp_b",
       .check =
           [](Simulation& s, const CommandResult& r) {
             // Ids run on across the match: the second market is building 2. Two markets at 150
             // each take the 1000 gold down to 700, and markets have no limit that would stop the
             // second one.
             expect_same(r, {{"ok", true}, {"building_id", 2}});
             EXPECT_EQ(s.players[0].gold, 700.0);
           }},
      {.name = "a building id is not given again after the building is gone",
       .prep = all({mine, built("market", "camp_a"), [](Simulation& s) { s.buildings.erase(1); }, gold(200)}),
       .check = [](Simulation&, const CommandResult& r) { expect_same(r, {{"ok", true}, {"building_id", 2}}); }},
      // Type and site.
      {.name = "unknown type", .prep = mine, .type = "bank", .error = "unknown building type: bank"},
      {.name = "unknown type before the site", .type = "bank", .site = "nowhere", .error = "unknown building type: bank"},
      {.name = "a unit type", .prep = mine, .type = "fighter", .error = "unknown building type: fighter"},
      {.name = "empty type", .prep = mine, .type = "", .error = "unknown building type: "},
      {.name = "unknown node", .site = "nowhere", .error = "unknown node: nowhere"},
      {.name = "empty node id", .site = "", .error = "unknown node: "},
      {.name = "a node id with placeholders is shown as given", .site = "%s %d", .error = "unknown node: %s %d"},
      {.name = "a road id for a camp building", .site = "r0a", .error = "unknown node: r0a"},
      {.name = "a camp building on the own castle", .site = "c0", .error = "camp buildings can only be built on camps"},
      {.name = "a camp building on the enemy castle", .site = "c1", .error = "camp buildings can only be built on camps"},
      {.name = "a camp building on the lair", .site = "lair", .error = "camp buildings can only be built on camps"},
      {.name = "a neutral camp", .site = "camp_b", .error = "node 'camp_b' is not owned by player 0"},
      {.name = "an enemy camp", .prep = own("camp_b", 1), .site = "camp_b", .error = "node 'camp_b' is not owned by player 0"},
      {.name = "teams: a teammate's camp",
       .prep = own("mid", 1),
       .site = "mid",
       .error = "node 'mid' is not owned by player 0",
       .world = teams_world},
      {.name = "a camp id for a road building", .prep = mine, .type = "tower", .error = "unknown edge: camp_a"},
      {.name = "unknown road", .type = "tower", .site = "nope", .error = "unknown edge: nope"},
      {.name = "empty road id", .type = "rampart", .site = "", .error = "unknown edge: "},
      {.name = "a road between a neutral camp and the enemy castle",
       .type = "tower",
       .site = "rb1",
       .error = "road 'rb1' is not adjacent to a node owned by player 0"},
      {.name = "a road between an enemy camp and the enemy castle",
       .prep = own("camp_b", 1),
       .type = "rampart",
       .site = "rb1",
       .error = "road 'rb1' is not adjacent to a node owned by player 0"},
      {.name = "a road to the lair", .type = "tower", .site = "r_lair", .error = "road 'r_lair' is not adjacent to a node owned by player 0"},
      {.name = "teams: a road from a teammate's castle",
       .type = "tower",
       .site = "r1",
       .error = "road 'r1' is not adjacent to a node owned by player 0",
       .world = teams_world},
      // Road sites hold one building whoever owns it.
      {.name = "an enemy tower on the road",
       .prep = all({mine, own("camp_b", 1), built("tower", "rab", 1), damaged(1, 10)}),
       .type = "tower",
       .site = "rab",
       .error = "site already has a building"},
      {.name = "an own rampart on the road",
       .prep = all({mine, built("rampart", "rab")}),
       .type = "tower",
       .site = "rab",
       .error = "site already has a building"},
      {.name = "an own undamaged tower",
       .prep = all({mine, built("tower", "rab")}),
       .type = "tower",
       .site = "rab",
       .error = "building is not damaged"},
      // Repairs.
      {.name = "an undamaged own market", .prep = all({mine, built("market", "camp_a")}), .error = "building is not damaged"},
      {.name = "an undamaged own market without gold",
       .prep = all({mine, built("market", "camp_a"), gold(0)}),
       .error = "building is not damaged"},
      {.name = "a damaged own market is repaired for the full build cost",
       .prep = all({mine, built("market", "camp_a"), gold(200), damaged(1, 100)}),
       .check =
           [](Simulation& s, const CommandResult& r) {
             // The price does not scale with the damage: 100 health lost costs the full 150, so
             // 200 gold goes down to 50.
             repaired(1, 50.0)(s, r);
             // 150 for the build and 150 for the repair. The refill by `gold` in between is not
             // counted, so this total cannot be worked out from the gold the player has left.
             EXPECT_EQ(s.players[0].stats.gold_spent, 300.0);
           }},
      {.name = "the slightest damage can be repaired",
       .prep = all({mine, built("market", "camp_a"), gold(150), damaged(1, 1e-9)}),
       .check = repaired(1, 0.0)},
      {.name = "a repair without enough gold",
       .prep = all({mine, built("market", "camp_a"), gold(20), damaged(1, 100)}),
       .error = "not enough gold (need 150, have 20)"},
      {.name = "a repair costs the current grade's build cost",
       .prep = all({mine, built("market", "camp_a"), gold(1000),
                    [](Simulation& s) { s.cmd_upgrade_building(0, "market"); }, gold(160), damaged(1, 100)}),
       .check = repaired(1, 0.0)},
      {.name = "a damaged own tower",
       .prep = all({mine, built("tower", "rab"), gold(200), damaged(1, 799)}),
       .type = "tower",
       .site = "rab",
       .check = repaired(1, 0.0)},
      {.name = "a repair is allowed at the limit",
       .prep = all({mine, built("forge", "camp_a"), damaged(1, 1)}),
       .type = "forge",
       .check = repaired(1, 0.0)},
      // Limits.
      {.name = "a second forge",
       .prep = all({both_camps, built("forge", "camp_a")}),
       .type = "forge",
       .site = "camp_b",
       .error = "forge limit reached (1 per player)"},
      {.name = "the limit is checked before the gold",
       .prep = all({both_camps, built("armory", "camp_a"), gold(0)}),
       .type = "armory",
       .site = "camp_b",
       .error = "armory limit reached (1 per player)"},
      {.name = "another player's forge does not count",
       .prep = all({mine, own("camp_b", 1), built("forge", "camp_b", 1)}),
       .type = "forge",
       .check = [](Simulation&, const CommandResult& r) { expect_same(r, {{"ok", true}, {"building_id", 2}}); }},
      {.name = "a null limit is no limit",
       .prep = all({both_camps, built("forge", "camp_a")}),
       .type = "forge",
       .site = "camp_b",
       .check = [](Simulation& s, const CommandResult&) { EXPECT_EQ(s.player_building_count(0, "forge"), 2); },
       .world =
           [] {
             // Edits a local copy of the data, so the limit of one forge still holds in the other
             // cases. With the limit set to null the second forge is accepted and the count
             // reaches 2.
             DataFiles f = fixture_data();
             f.buildings["buildings"]["forge"]["limit_per_player"] = nullptr;
             return make_sim(line_map(), make_data(f));
           }},
      // Gold.
      {.name = "gold shown truncated", .prep = all({mine, gold(149.5)}), .error = "not enough gold (need 150, have 149)"},
      {.name = "a tower one gold short", .prep = all({mine, gold(199)}), .type = "tower", .site = "rab",
       .error = "not enough gold (need 200, have 199)"},
      {.name = "the exact price", .prep = all({mine, gold(150)}),
       .check = [](Simulation& s, const CommandResult&) { EXPECT_EQ(s.players[0].gold, 0.0); }},
      // Common checks first.
      {.name = "eliminated player", .prep = eliminated(1), .player = 1, .type = "bank", .error = "unknown player: 1"},
      {.name = "match over", .prep = all({mine, match_over}), .error = "match is over"},
  };
  // The name, world, set-up and expectations go to `run_case` together with the command as a
  // lambda, because the command may run only after the set-up has been applied to the new match.
  for (const BuildCase& c : cases)
    run_case(c.name, c.world, c.prep, [&](Simulation& s) { return s.cmd_build(c.player, c.type, c.site); }, c.error,
             c.check);
}

// --- cmd_send_hero and cmd_send_king ------------------------------------------------------------

struct TravelCase {
  // Shared by the hero and king tables, since both commands take a player and a road id and
  // nothing else.
  std::string name = {};
  Prep prep = {};
  int64_t player = 0;
  // Has no useful default, so every case names its road. An empty id is itself a tested input and
  // gives "unknown edge: " with nothing after it.
  std::string edge = {};
  std::string error = {};
  Check check = {};
  World world = {};
};

// Moves the hero by writing his node alone; his state stays what it was. This suits a hero
// standing at a node, not one on a road, whose road fields would be left behind.
Prep hero_at(const std::string& node, int64_t player = 0) {
  return [=](Simulation& s) { s.hero_of(player).node_id = node; };
}

// Does not check that the king may stand there. The cases make the node allied first, so that the
// refusal they expect comes from the destination.
Prep king_at(const std::string& node, int64_t player = 0) {
  return [=](Simulation& s) { s.king_of(player).node_id = node; };
}

// A traveller is either at a node or on a road: on leaving, `node_id` becomes empty and the three
// road fields are filled. The direction lies in `from` and `to`, not in the road id, so r0a can be
// travelled from c0 to camp_a or back. Progress starts at 0 in both directions.
void expect_leaving(const SimTraveller& t, const std::string& edge, const std::string& from, const std::string& to) {
  EXPECT_EQ(t.edge_id, edge);
  EXPECT_EQ(t.from_node, from);
  EXPECT_EQ(t.to_node, to);
  EXPECT_EQ(t.node_id, "");
  EXPECT_EQ(t.progress, 0.0);
}

// Looks at player 0's hero, so it does not fit a case that sets another player.
Check hero_sent(const std::string& edge, const std::string& from, const std::string& to) {
  return [=](Simulation& s, const CommandResult& r) {
    expect_same(r, {{"ok", true}});
    EXPECT_EQ(s.hero_of(0).state, HeroState::ON_ROAD);
    expect_leaving(s.hero_of(0), edge, from, to);
  };
}

// The king's counterpart of `hero_sent`, also fixed to player 0. The two differ in the traveller
// and the state enum and share the road check.
Check king_sent(const std::string& edge, const std::string& from, const std::string& to) {
  return [=](Simulation& s, const CommandResult& r) {
    expect_same(r, {{"ok", true}});
    EXPECT_EQ(s.king_of(0).state, KingState::ON_ROAD);
    expect_leaving(s.king_of(0), edge, from, to);
  };
}

// A hero may go to any neighbouring node, be it neutral, hostile, unowned or the lair, with one
// exception: a teammate's castle. His own castle is allowed. The checks run in a fixed order: dead
// or already travelling, then unknown road, then a road that does not touch his node, then the
// castle rule. Cases with two faults at once pin that order.
TEST(SimSendHero, Table) {
  const Prep dead = [](Simulation& s) { s.kill_hero(s.hero_of(0)); };
  // Uses the command itself to put the hero on the road. The result is not checked here, but a
  // failed departure would show up as a wrong refusal text in the cases that use it.
  const Prep on_road = [](Simulation& s) { s.cmd_send_hero(0, "r0a"); };
  // In `teams_world` the camp mid joins four castles: c0 is player 0's own, c1 a teammate's, c2 an
  // enemy's and c3 nobody's. Starting from mid, each castle rule is therefore one road away.
  const std::vector<TravelCase> cases = {
      {.name = "from the castle", .edge = "r0a", .check = hero_sent("r0a", "c0", "camp_a")},
      {.name = "from a neutral camp back into the own castle", .prep = hero_at("camp_a"), .edge = "r0a",
       .check = hero_sent("r0a", "camp_a", "c0")},
      {.name = "to a neutral camp", .prep = hero_at("camp_a"), .edge = "rab", .check = hero_sent("rab", "camp_a", "camp_b")},
      {.name = "to the enemy castle", .prep = hero_at("camp_b"), .edge = "rb1", .check = hero_sent("rb1", "camp_b", "c1")},
      {.name = "to the lair", .prep = hero_at("camp_b"), .edge = "r_lair", .check = hero_sent("r_lair", "camp_b", "lair")},
      {.name = "teams: to a teammate's camp", .prep = own("mid", 1), .edge = "r0", .check = hero_sent("r0", "c0", "mid"),
       .world = teams_world},
      {.name = "teams: back into the own castle", .prep = hero_at("mid"), .edge = "r0", .check = hero_sent("r0", "mid", "c0"),
       .world = teams_world},
      {.name = "teams: towards a teammate's castle", .prep = hero_at("mid"), .edge = "r1",
       .error = "cannot send towards an allied castle", .world = teams_world},
      {.name = "teams: towards the enemy castle", .prep = hero_at("mid"), .edge = "r2", .check = hero_sent("r2", "mid", "c2"),
       .world = teams_world},
      {.name = "teams: towards an unowned castle", .prep = hero_at("mid"), .edge = "r3", .check = hero_sent("r3", "mid", "c3"),
       .world = teams_world},
      {.name = "a dead hero", .prep = dead, .edge = "r0a", .error = "hero is dead"},
      {.name = "a dead hero given an unknown road", .prep = dead, .edge = "nope", .error = "hero is dead"},
      {.name = "a travelling hero", .prep = on_road, .edge = "r0a", .error = "hero is committed to a road and cannot turn back"},
      {.name = "a travelling hero given an unknown road", .prep = on_road, .edge = "nope",
       .error = "hero is committed to a road and cannot turn back"},
      {.name = "unknown road", .edge = "nope", .error = "unknown edge: nope"},
      {.name = "empty road id", .edge = "", .error = "unknown edge: "},
      {.name = "a node id is not a road", .edge = "camp_a", .error = "unknown edge: camp_a"},
      {.name = "a road of another node", .edge = "rab", .error = "edge 'rab' is not adjacent to the hero's node 'c0'"},
      {.name = "teams: adjacency before the castle rule", .edge = "r1", .error = "edge 'r1' is not adjacent to the hero's node 'c0'",
       .world = teams_world},
      {.name = "eliminated player", .prep = eliminated(1), .player = 1, .edge = "nope", .error = "unknown player: 1"},
      {.name = "match over", .prep = match_over, .edge = "r0a", .error = "match is over"},
  };
  // The captured case is read when `run_case` calls the lambda, within the same turn of the loop.
  for (const TravelCase& c : cases)
    run_case(c.name, c.world, c.prep, [&](Simulation& s) { return s.cmd_send_hero(c.player, c.edge); }, c.error, c.check);
}

// The king's rule is nearly the reverse of the hero's: the destination must belong to his team, so
// neutral camps, the lair and unowned castles are refused, while a teammate's castle is allowed.
// The road must exist and touch his node before its far end is looked at, which is why rb1 from c0
// fails on adjacency and not on ownership.
TEST(SimSendKing, Table) {
  // Camp_a has to be owned before the departure. Without it the king would be refused, stay in the
  // castle, and the travelling cases would test a king standing still.
  const Prep on_road = all({own("camp_a"), [](Simulation& s) { s.cmd_send_king(0, "r0a"); }});
  // Owning camp_b alone does not let the king reach it from c0: no road joins the two, so the case
  // with rab fails on adjacency although the far camp is his.
  const std::vector<TravelCase> cases = {
      {.name = "to an owned camp", .prep = own("camp_a"), .edge = "r0a", .check = king_sent("r0a", "c0", "camp_a")},
      {.name = "from an owned camp back to the own castle", .prep = all({own("camp_a"), king_at("camp_a")}), .edge = "r0a",
       .check = king_sent("r0a", "camp_a", "c0")},
      {.name = "between two owned camps", .prep = all({own("camp_a"), own("camp_b"), king_at("camp_a")}), .edge = "rab",
       .check = king_sent("rab", "camp_a", "camp_b")},
      {.name = "to a neutral camp", .edge = "r0a", .error = "the king may only travel to nodes his team owns"},
      {.name = "to an enemy camp", .prep = own("camp_a", 1), .edge = "r0a", .error = "the king may only travel to nodes his team owns"},
      {.name = "to the enemy castle", .prep = all({own("camp_b"), king_at("camp_b")}), .edge = "rb1",
       .error = "the king may only travel to nodes his team owns"},
      {.name = "to the lair", .prep = all({own("camp_b"), king_at("camp_b")}), .edge = "r_lair",
       .error = "the king may only travel to nodes his team owns"},
      {.name = "teams: to a teammate's camp", .prep = own("mid", 1), .edge = "r0", .check = king_sent("r0", "c0", "mid"),
       .world = teams_world},
      {.name = "teams: into a teammate's castle", .prep = all({own("mid", 1), king_at("mid")}), .edge = "r1",
       .check = king_sent("r1", "mid", "c1"), .world = teams_world},
      {.name = "teams: to the enemy castle", .prep = all({own("mid"), king_at("mid")}), .edge = "r2",
       .error = "the king may only travel to nodes his team owns", .world = teams_world},
      {.name = "teams: to an unowned castle", .prep = all({own("mid"), king_at("mid")}), .edge = "r3",
       .error = "the king may only travel to nodes his team owns", .world = teams_world},
      {.name = "a travelling king", .prep = on_road, .edge = "r0a", .error = "king is committed to a road and cannot turn back"},
      {.name = "a travelling king given an unknown road", .prep = on_road, .edge = "nope",
       .error = "king is committed to a road and cannot turn back"},
      {.name = "unknown road", .edge = "nope", .error = "unknown edge: nope"},
      {.name = "empty road id", .edge = "", .error = "unknown edge: "},
      {.name = "a road of another node", .prep = own("camp_b"), .edge = "rab",
       .error = "edge 'rab' is not adjacent to the king's node 'c0'"},
      {.name = "adjacency before the destination", .edge = "rb1", .error = "edge 'rb1' is not adjacent to the king's node 'c0'"},
      {.name = "eliminated player", .prep = eliminated(1), .player = 1, .edge = "nope", .error = "unknown player: 1"},
      {.name = "match over", .prep = all({own("camp_a"), match_over}), .edge = "r0a", .error = "match is over"},
  };
  // The same runner as for the hero; the command called is the one difference.
  for (const TravelCase& c : cases)
    run_case(c.name, c.world, c.prep, [&](Simulation& s) { return s.cmd_send_king(c.player, c.edge); }, c.error, c.check);
}

// --- cmd_cast_hero -----------------------------------------------------------------------------

struct CastCase {
  // There is no field for a target, because the cast takes the player alone and finds its targets
  // around the hero.
  std::string name = {};
  Prep prep = {};
  int64_t player = 0;
  std::string error = {};
  Check check = {};
  World world = {};
};

// A hero starts with no mana, so a case that wants to get as far as the skill has to set it.
Prep mana(double amount, int64_t player = 0) {
  return [=](Simulation& s) { s.hero_of(player).mana = amount; };
}

// Any value above 0 refuses the cast, even one that is shown as "0.0 s left". The text rounds to
// one decimal, 3.26 to 3.3, whereas mana is cut to a whole number, 49.9 to 49.
Prep recharging(double seconds) {
  return [=](Simulation& s) { s.hero_of(0).skill_cooldown = seconds; };
}

// Fixture data whose melee skill is changed by `edit`.
World melee_skill(std::function<void(Value&)> edit) {
  // Keeps its own copy of `edit` and applies it to newly made data each time a match is built, so
  // a changed skill does not leak into other cases.
  return [=] {
    DataFiles f = fixture_data();
    edit(f.heroes["heroes"]["melee"]);
    return make_sim(line_map(), make_data(f));
  };
}

// The cooldown is checked before the mana, and the mana before the targets: a hero with no mana
// and nobody near him is told about the mana. A strike needs at least one hostile target, a shield
// none. The refused casts with an unknown effect have mana and targets ready, so nothing but the
// effect can stop them.
TEST(SimCastHero, Table) {
  // Twice the 50 mana a strike costs, so one cast leaves enough for another and mana is not what
  // stops the second.
  const Prep full = mana(100);
  // Gives player 0 the tank, whose skill is a shield and not a strike: 40 mana for 400 shield,
  // then 10 seconds of recharging.
  const World tank = [] { return make_sim(line_map(), make_data(), -1, Value::array({Value{{"hero", "tank"}}})); };
  const std::vector<CastCase> cases = {
      {.name = "a strike against eight hostile units hits six",
       .prep = all({full, group_at("c0", 1, "rider", 8)}),
       .check =
           [](Simulation& s, const CommandResult& r) {
             // Eight riders stand in range but one strike hits at most six. They are taken in unit
             // order, so units 0 to 5 lose 100 health each and units 6 and 7 lose nothing.
             expect_same(r, {{"ok", true}, {"hits", 6}});
             EXPECT_EQ(s.hero_of(0).mana, 50.0);
             EXPECT_EQ(s.hero_of(0).skill_cooldown, 8.0);
             const SimGroup& g = s.groups.at(1);
             // Riders survive 100 damage, so all eight must still be there. This is fatal because
             // the loop below indexes the units.
             ASSERT_EQ(g.unit_count(), 8);
             for (int i = 0; i < 8; ++i) EXPECT_EQ(g.units[static_cast<size_t>(i)]->hp_lost, i < 6 ? 100.0 : 0.0) << i;
             ASSERT_EQ(s.events.size(), 1u);
             expect_same(s.events[0],
                         {{"type", "hero_cast"}, {"player", 0}, {"skill", "strike"}, {"node", "c0"}, {"hits", 6}, {"tick", 0}});
             // Casts again straight away. The 50 mana left would pay for it, so the refusal can
             // come from the cooldown alone.
             expect_same(s.cmd_cast_hero(0), {{"ok", false}, {"error", "skill is recharging (8.0 s left)"}});
           }},
      {.name = "the deaths of a strike are logged before the cast",
       .prep = all({full, group_at("c0", 1, "fighter", 2)}),
       .check =
           [](Simulation& s, const CommandResult& r) {
             // Fighters, unlike riders, die from one strike. A group that loses its last unit is
             // removed, hence the lookup that may return null in the next line.
             expect_same(r, {{"ok", true}, {"hits", 2}});
             EXPECT_EQ(s.get_group(1), nullptr);
             // Two deaths and one cast. The cast comes last because its event carries the number
             // of hits, and the units killed by it still count as hit.
             ASSERT_EQ(s.events.size(), 3u);
             EXPECT_EQ(s.events[0]["type"], "unit_killed");
             EXPECT_EQ(s.events[1]["type"], "unit_killed");
             EXPECT_EQ(s.events[2]["type"], "hero_cast");
           }},
      {.name = "a travelling hero casts, and the cast names the node his road started from",
       .prep = all({full, group_at("c0", 1, "rider", 3),
                    [](Simulation& s) {
                      // The send comes first because leaving sets the progress to 0 and would wipe
                      // a value written earlier.
                      s.cmd_send_hero(0, "r0a");
                      s.hero_of(0).progress = 100;
                    }}),
       .check =
           [](Simulation& s, const CommandResult& r) {
             // At progress 100 the riders at c0 are still in range, and being on a road does not
             // stop a cast. The hero's own `node_id` is empty there, so the event names the node
             // he left.
             expect_same(r, {{"ok", true}, {"hits", 3}});
             ASSERT_EQ(s.events.size(), 1u);
             EXPECT_EQ(s.events[0]["node"], "c0");
           }},
      {.name = "a neutral garrison in range is a target",
       .prep = all({full, hero_at("camp_a")}),
       .check = [](Simulation& s, const CommandResult& r) {
         // The garrison counts as hostile though no player owns it. The last event is read because
         // any deaths would be logged ahead of the cast.
         expect_same(r, {{"ok", true}, {"hits", 2}});
         EXPECT_EQ(s.events.back()["node"], "camp_a");
       },
       .world = [] { return make_sim(line_map({{"neutral_tank", 2}})); }},
      {.name = "a shield needs no target",
       .prep = full,
       .check =
           [](Simulation& s, const CommandResult& r) {
             // The result and the event carry `shield` where a strike carries `hits`. The cost of
             // 40 takes the mana from 100 to 60.
             expect_same(r, {{"ok", true}, {"shield", 400.0}});
             EXPECT_EQ(s.hero_of(0).shield, 400.0);
             EXPECT_EQ(s.hero_of(0).mana, 60.0);
             EXPECT_EQ(s.hero_of(0).skill_cooldown, 10.0);
             ASSERT_EQ(s.events.size(), 1u);
             expect_same(s.events[0],
                         {{"type", "hero_cast"}, {"player", 0}, {"skill", "guard"}, {"node", "c0"}, {"shield", 400.0}, {"tick", 0}});
           },
       .world = tank},
      {.name = "the exact mana is enough",
       .prep = all({mana(40), [](Simulation& s) { s.hero_of(0).shield = 5; }}),
       .check =
           [](Simulation& s, const CommandResult& r) {
             // With 5 shield left over, adding would give 405. The mana equals the price of 40
             // exactly, so the cast is allowed and leaves 0.
             expect_same(r, {{"ok", true}, {"shield", 400.0}});  // replaces what was left
             EXPECT_EQ(s.hero_of(0).mana, 0.0);
           },
       .world = tank},
      // Refusals.
      {.name = "no hostile unit, hero or king in range", .prep = full, .error = "no target in range"},
      {.name = "own and far hostile units are no target",
       .prep = all({full, group_at("c0", 0), group_at("camp_b", 1)}),
       .error = "no target in range"},
      {.name = "a dead hero", .prep = [](Simulation& s) { s.kill_hero(s.hero_of(0)); }, .error = "hero is dead"},
      {.name = "recharging", .prep = all({full, recharging(8.0)}), .error = "skill is recharging (8.0 s left)"},
      {.name = "recharging, seconds rounded to one decimal", .prep = all({full, recharging(3.26)}),
       .error = "skill is recharging (3.3 s left)"},
      {.name = "recharging for a moment", .prep = all({full, recharging(1e-9)}), .error = "skill is recharging (0.0 s left)"},
      {.name = "recharging is checked before the mana", .prep = all({mana(0), recharging(1.0)}),
       .error = "skill is recharging (1.0 s left)"},
      {.name = "not enough mana", .prep = all({mana(49.9), group_at("c0", 1, "rider", 3)}),
       .error = "not enough mana (need 50, have 49)"},
      {.name = "no mana", .error = "not enough mana (need 50, have 0)"},
      {.name = "a hero without a skill", .prep = full, .error = "hero has no skill",
       .world = melee_skill([](Value& hero) { hero.erase("skill"); })},
      {.name = "an unknown skill effect spends nothing", .prep = all({full, group_at("c0", 1, "rider", 3)}),
       .error = "unknown skill effect",
       .world = melee_skill([](Value& hero) { hero["skill"]["effect"] = "heal"; })},
      {.name = "eliminated player", .prep = all({eliminated(1), mana(100, 1)}), .player = 1, .error = "unknown player: 1"},
      {.name = "match over", .prep = all({full, group_at("c0", 1, "rider", 3), match_over}), .error = "match is over"},
  };
  // The lambda passes the player alone; where the cast lands follows from the set-up of the case.
  for (const CastCase& c : cases)
    run_case(c.name, c.world, c.prep, [&](Simulation& s) { return s.cmd_cast_hero(c.player); }, c.error, c.check);
}

// --- cmd_summon_dragon --------------------------------------------------------------------------

struct DragonCase {
  // The default node camp_a lies next to player 0's castle, so he sees it from the start and a
  // case needs no `own` for it.
  std::string name = {};
  Prep prep = {};
  int64_t player = 0;
  std::string node = "camp_a";
  std::string error = {};
  Check check = {};
  World world = {};
};

// Takes any number, including a negative one, which must be refused just like 0.
Prep charges(int64_t n, int64_t player = 0) {
  return [=](Simulation& s) { s.players[static_cast<size_t>(player)].dragon_charges = n; };
}

// The charge is checked first, then the node id, the lair, the visibility and at last the targets.
// The lair is refused with the same text whether it is seen or not. A fogged node is reported as
// not visible even when enemies stand there, so the answer does not tell the player about them.
TEST(SimSummonDragon, Table) {
  // One charge, so an accepted strike must leave 0 and a refused one must leave 1.
  const Prep one = charges(1);
  // A node is visible when the player's team holds a neighbouring node. So camp_b is fogged while
  // camp_a is neutral, and c2 comes into view once a teammate owns mid. The node struck does not
  // have to be owned by anyone.
  const std::vector<DragonCase> cases = {
      {.name = "three hostile fighters and a hostile hero",
       .prep = all({one, group_at("camp_a", 1, "fighter", 3), group_at("camp_a", 0, "rider", 2), hero_at("camp_a", 1),
                    built("rampart", "r0a")}),
       .check =
           [](Simulation& s, const CommandResult& r) {
             // Three fighters and the enemy hero make 4 hits. Player 0's two riders at the same
             // camp and the rampart on the road beside it are not counted.
             expect_same(r, {{"ok", true}, {"hits", 4}});
             EXPECT_EQ(s.players[0].dragon_charges, 0);
             // Ids follow the set-up: group 1 is the enemy fighters, group 2 the own riders.
             EXPECT_EQ(s.get_group(1), nullptr);               // the fighters died
             EXPECT_EQ(s.groups.at(2).units[0]->hp_lost, 0.0);  // own units are spared
             // The hero takes 150 and survives, so he adds a hit but no death event.
             EXPECT_EQ(s.hero_of(1).hp_lost, 150.0);
             // The strike hurts units and heroes, not structures: neither the rampart on r0a nor
             // the camp itself takes damage.
             EXPECT_EQ(s.buildings.at(1).hp_lost, 0.0);
             EXPECT_EQ(s.node_damage("camp_a"), 0.0);
             // Three deaths and then the strike itself, which is logged last, as with a cast. The
             // size is asserted first because the lines below index the list.
             ASSERT_EQ(s.events.size(), 4u);
             for (int i = 0; i < 3; ++i) EXPECT_EQ(s.events[static_cast<size_t>(i)]["type"], "unit_killed");
             expect_same(s.events[3], {{"type", "dragon_strike"}, {"player", 0}, {"node", "camp_a"}, {"hits", 4}, {"tick", 0}});
           }},
      {.name = "a neutral garrison is hostile",
       .prep = one,
       .check = [](Simulation& s, const CommandResult& r) {
         // Both garrison units count, and the charge is spent on them just as on a player's units.
         expect_same(r, {{"ok", true}, {"hits", 2}});
         EXPECT_EQ(s.players[0].dragon_charges, 0);
       },
       .world = [] { return make_sim(line_map({{"neutral_tank", 2}})); }},
      {.name = "a second charge is kept",
       .prep = all({charges(2), group_at("c0", 1, "rider", 1)}),
       .node = "c0",
       .check = [](Simulation& s, const CommandResult&) { EXPECT_EQ(s.players[0].dragon_charges, 1); }},
      {.name = "teams: teammates are spared",
       .prep = all({one, own("mid"), group_at("mid", 1, "fighter", 4), group_at("mid", 2, "rider", 2)}),
       .node = "mid",
       .check =
           [](Simulation& s, const CommandResult& r) {
             // Of six units at mid just the two enemy riders are hit. The teammate's fighters are
             // group 1, and their first unit must have lost nothing.
             expect_same(r, {{"ok", true}, {"hits", 2}});
             EXPECT_EQ(s.groups.at(1).units[0]->hp_lost, 0.0);
           },
       .world = teams_world},
      {.name = "teams: a teammate's camp lights its neighbours",
       .prep = all({one, own("mid", 1), group_at("c2", 2, "rider", 1)}),
       .node = "c2",
       // The riders, the enemy hero and the enemy king at his castle.
       .check = [](Simulation&, const CommandResult& r) { expect_same(r, {{"ok", true}, {"hits", 3}}); },
       .world = teams_world},
      // Refusals.
      {.name = "no charge", .prep = group_at("camp_a", 1), .error = "no dragon charge left"},
      {.name = "no charge and an unknown node", .node = "nope", .error = "no dragon charge left"},
      {.name = "unknown node", .prep = one, .node = "nope", .error = "unknown node: nope"},
      {.name = "empty node id", .prep = one, .node = "", .error = "unknown node: "},
      {.name = "a road id", .prep = one, .node = "r0a", .error = "unknown node: r0a"},
      {.name = "the lair", .prep = all({one, group_at("lair", 1)}), .node = "lair", .error = "the dragon will not strike its own lair"},
      {.name = "the lair while it is visible",
       .prep = all({one, own("camp_b"), group_at("lair", 1)}),
       .node = "lair",
       .error = "the dragon will not strike its own lair"},
      {.name = "a fogged camp", .prep = all({one, group_at("camp_b", 1)}), .node = "camp_b", .error = "node 'camp_b' is not visible"},
      {.name = "the fogged enemy castle", .prep = one, .node = "c1", .error = "node 'c1' is not visible"},
      {.name = "teams: a castle beyond a neutral camp",
       .prep = all({one, group_at("c2", 2)}),
       .node = "c2",
       .error = "node 'c2' is not visible",
       .world = teams_world},
      {.name = "no hostile unit, hero or king at the node", .prep = one, .error = "no target at that node"},
      {.name = "only own units at the node", .prep = all({one, group_at("camp_a", 0)}), .error = "no target at that node"},
      {.name = "teams: only a teammate's units at the node",
       .prep = all({one, group_at("mid", 1)}),
       .node = "mid",
       .error = "no target at that node",
       .world = teams_world},
      {.name = "negative charges", .prep = all({charges(-1), group_at("camp_a", 1)}), .error = "no dragon charge left"},
      {.name = "eliminated player", .prep = all({eliminated(1), charges(1, 1)}), .player = 1, .node = "nope",
       .error = "unknown player: 1"},
      {.name = "match over", .prep = all({one, group_at("camp_a", 1), match_over}), .error = "match is over"},
  };
  // Unlike the cast, this command takes a node, so the strike does not depend on where the
  // player's hero is.
  for (const DragonCase& c : cases)
    run_case(c.name, c.world, c.prep, [&](Simulation& s) { return s.cmd_summon_dragon(c.player, c.node); }, c.error,
             c.check);
}

}  // namespace
