// Captures, deaths, eliminations and their transfers, victory, forfeit and
// the event log, plus a whole scripted skirmish checked against a golden file.
//
// Golden file tests/golden/skirmish.json (Skirmish.EventsAndDigestMatchTheGoldenFile):
// one JSON object, written one record per line so that a change shows up as a
// line diff:
//   {
//    "format": "vh-skirmish-1",
//    "ticks": 870,                      completed steps when the script ended
//    "digest": "0123456789abcdef",      Simulation::state_digest() at the end, 16 hex digits
//    "commands": [                      every scripted command with its result,
//     {"tick":0,"player":0,"cmd":"create_units","args":["fighter",4],"result":{...}},
//     ...                               "tick" = completed steps before it was given
//    ],
//    "events": [                        the whole event log, in order
//     {"type":"unit_killed",...,"tick":110},
//     ...
//    ],
//    "state": [                         a readable digest of the final state:
//     {"match_over":true,"winner_team":0},
//     {"player":0,...}, {"group":3,...}, {"building":1,...}, {"hero":0,...},
//     {"king":0,...}, {"node":"c0",...}, {"dragon":...}
//    ]
//   }
// The test compares the file's lines with the run's; on a difference it fails
// with a line diff ("-" the file, "+" the run). After a deliberate rules
// change, rewrite the file by running the test with VH_UPDATE_GOLDEN=1 and
// commit it with the change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "sim/SimCombat.h"
#include "sim/SimReplay.h"
#include "tests/SimFixtures.h"
#include "tests/TestSupport.h"

using namespace vh;
using namespace vh::test;
using vh::testing_support::numbered;

namespace {

// Copies the tail of the log, so a test that has already checked the first part compares just what
// came later. The start is clamped to the log's size: with 3 events logged, from = 3 or from = 10
// gives an empty list instead of an iterator past the end.
std::vector<Value> events_since(const Simulation& sim, size_t from) {
  return {sim.events.begin() + static_cast<std::ptrdiff_t>(std::min(from, sim.events.size())),
          sim.events.end()};
}

// --- the events of this Part, as whole records -------------------------------

Value captured(const std::string& node, int64_t by, int64_t from, int64_t tick) {
  // The previous owner is -1 when the camp was neutral; in a capture between players it is the
  // player who lost the camp.
  return {{"type", "node_captured"}, {"node", node}, {"by", by}, {"from", from}, {"tick", tick}};
}
Value castle_fell(const std::string& node, int64_t by, int64_t tick) {
  return {{"type", "castle_destroyed"}, {"node", node}, {"by", by}, {"tick", tick}};
}
Value hero_died(int64_t player, int64_t tick) {
  return {{"type", "hero_killed"}, {"player", player}, {"tick", tick}};
}
Value hero_back(int64_t player, int64_t tick) {
  return {{"type", "hero_respawned"}, {"player", player}, {"tick", tick}};
}
Value king_died(int64_t player, int64_t by, int64_t tick) {
  return {{"type", "king_killed"}, {"player", player}, {"by", by}, {"tick", tick}};
}
// The castle flag tells the two ways out apart: true when the player fell with a castle, false
// when his king's death put him out. The attacker is credited in both.
Value eliminated(int64_t player, int64_t by, bool castle, int64_t tick) {
  return {{"type", "player_eliminated"}, {"player", player}, {"by", by},
          {"castle_destroyed", castle}, {"tick", tick}};
}
Value over(int64_t team, int64_t tick) {
  return {{"type", "match_over"}, {"winner_team", team}, {"tick", tick}};
}
// The player here is the loser whose building could not be passed on, not the winner who had no
// room for it.
Value limit_removed(const std::string& building, int64_t player, int64_t tick) {
  return {{"type", "building_destroyed"}, {"building", building}, {"player", player},
          {"reason", "transfer_limit"}, {"tick", tick}};
}
// A neutral creature is logged with player -1, since no slot owns it; the killer is still a real
// player number.
Value killed_at(int64_t player, const std::string& unit, int64_t by, const std::string& node,
                int64_t tick) {
  return {{"type", "unit_killed"}, {"player", player}, {"unit", unit},
          {"by", by},              {"node", node},     {"tick", tick}};
}

// --- staging -----------------------------------------------------------------

SimGroup& besieger(Simulation& sim, int64_t owner, const std::string& node, const std::string& unit,
                   int64_t count) {
  // The group is spawned at the node and then switched to AT_NODE, the state of a group besieging
  // from outside; a stationed group is IN_CAMP. A capture or transfer can merge the group into
  // another, so tests that advance the simulation keep its id and look it up again instead of
  // holding this reference.
  SimGroup& g = sim.spawn_group(owner, node, unit, count);
  g.state = GroupState::AT_NODE;
  return g;
}

SimGroup& road_group(Simulation& sim, int64_t owner, const std::string& unit, int64_t count,
                     const std::string& edge, const std::string& from, double progress) {
  // The group is spawned at the road's start node and then lifted onto the road. The node id has
  // to be cleared and both ends set together, because the location is described by either the node
  // or the edge with its ends and progress.
  SimGroup& g = sim.spawn_group(owner, from, unit, count);
  g.node_id.clear();
  g.edge_id = edge;
  g.from_node = from;
  g.to_node = sim.map().edge_other_end(edge, from);
  g.progress = progress;
  g.state = GroupState::ON_ROAD;
  return g;
}

void put_hero(Simulation& sim, int64_t player, const std::string& node) {
  SimHero& h = sim.hero_of(player);
  // Moves the hero without any travel or event. State, node and edge are changed together so that
  // he is not left half on a road; the other travel fields keep their old values.
  h.state = HeroState::AT_NODE;
  h.node_id = node;
  h.edge_id.clear();
}

void put_king(Simulation& sim, int64_t player, const std::string& node) {
  SimKing& k = sim.king_of(player);
  k.state = KingState::AT_NODE;
  k.node_id = node;
  k.edge_id.clear();
}

// Comparing the sorted ids with a literal list shows at once which groups survived, so a merge or
// a removal appears as a missing id.
std::vector<int64_t> group_ids(const Simulation& sim) { return Simulation::sorted_ids(sim.groups); }

int64_t count_type(const Simulation& sim, const std::string& type) {
  int64_t n = 0;
  for (const Value& e : sim.events)
    if (read_text(e, "type") == type) ++n;
  return n;
}

/// n castles c0..c{n-1}, each with its own camp ki, all camps joined at a hub
/// camp, and a lair off the hub:  ci --ri(1000)-- ki --hi(1000)-- hub --rl(500)-- lair.
/// `teams` gives each slot's team (empty: everyone alone).
std::shared_ptr<const SimMap> star_map(int n, std::vector<int> teams = {}) {
  // Slot i owns castle ci. When teams are given, the list needs at least n entries because it is
  // indexed by slot; an empty list passes -1 for each castle instead. All camps start without an
  // owner or a garrison, so tests hand out the ones they need.
  MapBuilder b("star");
  for (int i = 0; i < n; ++i)
    b.castle(numbered("c", i), i, 100.0f * i, 0, teams.empty() ? -1 : teams[i]);
  for (int i = 0; i < n; ++i) b.camp(numbered("k", i), 100.0f * i, 100);
  b.camp("hub", 0, 200).lair("lair", 0, 300);
  for (int i = 0; i < n; ++i) {
    std::string s = std::to_string(i);
    b.road("r" + s, "c" + s, "k" + s, 1000).road("h" + s, "k" + s, "hub", 1000);
  }
  b.road("rl", "hub", "lair", 500);
  return b.build();
}

// Indexed by player slot: players 0 and 2 form team 0, players 1 and 3 form team 1. It goes with a
// star map of four castles.
const std::vector<int> TWO_V_TWO = {0, 1, 0, 1};


// ---------------------------------------------------------------------------
// Capture

struct NeutralCaptureCase {
  const char* name;
  // Creature type and number for camp_a. The simulation turns it into a group of its own at the
  // start, and that group has id 1.
  Value garrison;
  const char* unit;
  int64_t count;
  double worn;  // camp damage before the tick
  std::vector<Value> events;
};

class OutcomeNeutralCapture : public ::testing::TestWithParam<NeutralCaptureCase> {};

TEST_P(OutcomeNeutralCapture, GarrisonGoneAttackerStationedCampWhole) {
  const NeutralCaptureCase& c = GetParam();
  Simulation sim = make_sim(line_map(c.garrison));
  // The garrison already holds id 1 before anything is spawned. The later check for the attacker's
  // id alone would mean little if the garrison had never existed.
  ASSERT_EQ(group_ids(sim), std::vector<int64_t>{1});
  const int64_t attacker = besieger(sim, 0, "camp_a", c.unit, c.count).id;
  sim.set_node_damage("camp_a", c.worn);
  sim.step();
  EXPECT_TRUE(same_events(sim.events, c.events));
  EXPECT_EQ(group_ids(sim), std::vector<int64_t>{attacker});
  const SimGroup& g = group_of(sim, attacker);
  EXPECT_EQ(g.owner_id, 0);
  EXPECT_EQ(g.state, GroupState::IN_CAMP);
  EXPECT_EQ(g.node_id, "camp_a");
  EXPECT_EQ(sim.node_owner("camp_a"), 0);
  // The capture wipes the camp's damage. In the fighters' case the camp had 10 points left of
  // 1000, the sixth hit of 10 took them, and the new owner still starts with the full 1000.
  EXPECT_EQ(sim.node_hp("camp_a"), 1000.0);
  EXPECT_EQ(sim.players[0].stats.camps_captured, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Camps, OutcomeNeutralCapture,
    ::testing::Values(
        // Five fighters kill the creature, the sixth fells the camp.
        NeutralCaptureCase{"fighters_kill_the_garrison_first", Value{{"neutral_1", 1}}, "fighter", 6,
                           990.0,
                           {killed_at(-1, "neutral_1", 0, "camp_a", 1), captured("camp_a", 0, -1, 1)}},
        // Rams ignore the creature, which is removed by the capture.
        NeutralCaptureCase{"rams_take_it_with_the_garrison_standing", Value{{"neutral_tank", 1}},
                           "ram", 1, 950.0, {captured("camp_a", 0, -1, 1)}}),
    [](const auto& info) { return std::string(info.param.name); });

// Rams fell a camp held by two stationed groups of player 1: both pass to
// player 0 with their damage capped at his grade, and everything of his at
// the camp ends in the lowest-id group, defenders first.
TEST(OutcomeCapture, EnemyCampDefendersPassToTheCapturerAndMerge) {
  Simulation sim = make_sim(line_map());
  sim.set_node_owner("camp_a", 1);
  sim.players[1].set_grade("fighter", 1);  // 110 hp, 11 damage
  const int64_t market = add_building(sim, 1, "market", "camp_a");
  SimGroup& d1 = sim.spawn_group(1, "camp_a", "fighter", 1);  // id 1
  // A loss of 105.5 is only survivable at grade 1, where the fighter has 110 points and so 4.5
  // left. At player 0's grade 0 the same fighter has 100, which is what makes the cap matter after
  // the transfer.
  d1.units[0]->hp_lost = 105.5;
  SimGroup& d2 = sim.spawn_group(1, "camp_a", "fighter", 1);  // id 2
  d2.units[0]->hp_lost = 20.0;
  besieger(sim, 0, "camp_a", "ram", 2);  // id 3
  sim.set_node_damage("camp_a", 900.0);
  // Two fighters at 10 each. After the capture the same 20 moves to player 0 and, with his two
  // rams, makes up the 80 checked below, so population follows the units and is not left behind
  // with the old owner.
  ASSERT_EQ(sim.get_pop(1), 20);

  sim.step();
  EXPECT_TRUE(same_events(sim.events, {captured("camp_a", 0, 1, 1)}));
  ASSERT_EQ(group_ids(sim), std::vector<int64_t>{1});
  const SimGroup& g = group_of(sim, 1);
  EXPECT_EQ(g.owner_id, 0);
  EXPECT_EQ(g.state, GroupState::IN_CAMP);
  // The defenders hold the lowest id, so the rams are appended behind them. The order matters for
  // the damage list below: the 22.0 on the third unit is the two defenders' hits of 11 each, taken
  // by the front ram before the camp fell.
  EXPECT_EQ(types_of(g), (std::vector<std::string>{"fighter", "fighter", "ram", "ram"}));
  // 105.5 capped at 100 - 1; the second ram never struck: its group was merged away.
  EXPECT_EQ(hp_lost_of(g), (std::vector<double>{99.0, 20.0, 22.0, 0.0}));
  EXPECT_EQ(sim.get_pop(1), 0);
  EXPECT_EQ(sim.get_pop(0), 80);
  EXPECT_EQ(sim.node_damage("camp_a"), 0.0);

  // The market stays player 1's, keeps paying him and keeps the site taken.
  EXPECT_EQ(sim.get_building(market)->owner_id, 1);
  // Owning the camp is not enough to build there: the site counts as taken by the other player's
  // market, and the command is refused with a result instead of changing anything.
  EXPECT_TRUE(same_value(sim.cmd_build(0, "market", "camp_a"),
                         {{"ok", false}, {"error", "site already has a building"}}));
  const double gold = sim.players[1].gold;
  sim.run_ticks(100);
  // One tick is 1/20 of a second, so 100 ticks of income give 5 gold, and the market adds 10, for
  // 15 in all. The tolerance is there because the income is summed in many small floating-point
  // steps.
  EXPECT_NEAR(sim.players[1].gold, gold + 100 * (1.0 / 20) + 10.0, 1e-9)
      << "100 ticks of income plus one market payment";
}

struct BesiegerCase {
  const char* name;
  std::vector<int> teams;
  int64_t other;  // the second besieger's owner
  GroupState other_state;
  // True when the second besieger is still hostile to the capturer and so hits the merged group
  // later in the same tick.
  bool other_strikes_capturer;
};

// Player 0's rams and another player's group besiege player 1's hub; player
// 0's rams fell it. The defenders go to player 0 alone; a teammate's group
// stations beside them, a third side's group goes on besieging.
TEST(OutcomeCapture, OtherBesiegersAfterACapture) {
  const std::vector<BesiegerCase> cases = {
      {"teammate besieging too", TWO_V_TWO, 2, GroupState::IN_CAMP, false},
      {"third side besieging too", {}, 2, GroupState::AT_NODE, true},
  };
  for (const BesiegerCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The case without teams needs only three players; the team case needs four slots to fill both
    // sides of the team list.
    Simulation sim = make_sim(star_map(c.teams.empty() ? 3 : 4, c.teams));
    sim.set_node_owner("hub", 1);
    sim.spawn_group(1, "hub", "fighter", 2);           // id 1
    besieger(sim, 0, "hub", "ram", 2);                 // id 2
    besieger(sim, c.other, "hub", "fighter", 1);       // id 3
    sim.set_node_damage("hub", 950.0);
    sim.step();
    EXPECT_TRUE(same_events(sim.events, {captured("hub", 0, 1, 1)}));
    // Group 2, the rams, was merged into group 1, the lowest id of the new owner at the hub. Group
    // 3 keeps its id because merging does not cross owners, even between teammates.
    ASSERT_EQ(group_ids(sim), (std::vector<int64_t>{1, 3}));
    EXPECT_EQ(group_of(sim, 1).owner_id, 0);
    EXPECT_EQ(types_of(group_of(sim, 1)), (std::vector<std::string>{"fighter", "fighter", "ram", "ram"}));
    EXPECT_EQ(group_of(sim, 3).owner_id, c.other);
    EXPECT_EQ(group_of(sim, 3).state, c.other_state);
    // The defenders' two hits of tick 1 landed on the rams' front; later in
    // the tick a third side strikes the new owner's group, whose front is now
    // a former defender.
    EXPECT_EQ(group_of(sim, 1).units[2]->hp_lost, 20.0);
    EXPECT_EQ(group_of(sim, 1).units[0]->hp_lost, c.other_strikes_capturer ? 10.0 : 0.0);
  }
}

struct CaughtCase {
  const char* name;
  int64_t hero_at_camp;  // whose hero stands in the camp (-1: none)
  bool king_at_camp;     // player 1's king stands in the camp
  // The whole log expected after one tick; the respawn check also uses its length as the point
  // from which to read later events.
  std::vector<Value> events;
};

class OutcomeCaught : public ::testing::TestWithParam<CaughtCase> {};

TEST_P(OutcomeCaught, HeroesAndKingsCaughtInACapturedCamp) {
  const CaughtCase& c = GetParam();
  Simulation sim = make_sim(line_map());
  sim.set_node_owner("camp_a", 1);
  besieger(sim, 0, "camp_a", "ram", 1);
  // The camp is worn down so far that the single ram fells it in the first tick, which puts the
  // capture and all deaths it causes at tick 1.
  sim.set_node_damage("camp_a", 950.0);
  if (c.hero_at_camp >= 0) {
    put_hero(sim, c.hero_at_camp, "camp_a");
    // Both values are set away from zero so that the respawn check can tell them apart: the damage
    // must be gone when he returns, while the experience must still be 42.
    sim.hero_of(c.hero_at_camp).hp_lost = 300.0;
    sim.hero_of(c.hero_at_camp).xp = 42.0;
  }
  if (c.king_at_camp) put_king(sim, 1, "camp_a");
  sim.step();
  EXPECT_TRUE(same_events(sim.events, c.events));
  // Losing the king puts player 1 out, and with only two players on this map that also ends the
  // match. The respawn part below is therefore run only when the king was not in the camp.
  EXPECT_EQ(sim.players[1].alive, !c.king_at_camp);
  EXPECT_EQ(sim.match_over, c.king_at_camp);
  if (c.hero_at_camp == 0) {
    EXPECT_TRUE(sim.hero_of(0).is_alive());
  }
  if (c.hero_at_camp == 1 && !c.king_at_camp) {
    // He comes back at his castle 400 ticks after his death, whole, with his experience.
    sim.run_ticks(399);
    EXPECT_FALSE(sim.hero_of(1).is_alive());
    sim.step();
    EXPECT_TRUE(same_events(events_since(sim, c.events.size()), {hero_back(1, 401)}));
    const SimHero& h = sim.hero_of(1);
    EXPECT_EQ(h.state, HeroState::AT_NODE);
    EXPECT_EQ(h.node_id, "c1");
    EXPECT_EQ(h.hp_lost, 0.0);
    EXPECT_EQ(h.xp, 42.0);
  }
}

// The order of the records is part of what is tested. With the king alone in the camp, the hero
// dies after him as a result of the elimination. With both there, the hero is caught first, and
// the elimination does not log his death a second time.
INSTANTIATE_TEST_SUITE_P(
    Camps, OutcomeCaught,
    ::testing::Values(
        CaughtCase{"enemy_hero_dies_and_respawns", 1, false,
                   {captured("camp_a", 0, 1, 1), hero_died(1, 1)}},
        CaughtCase{"enemy_king_dies_and_his_player_is_out", -1, true,
                   {captured("camp_a", 0, 1, 1), king_died(1, 0, 1), hero_died(1, 1),
                    eliminated(1, 0, false, 1), over(0, 1)}},
        CaughtCase{"hero_and_king_both_there", 1, true,
                   {captured("camp_a", 0, 1, 1), hero_died(1, 1), king_died(1, 0, 1),
                    eliminated(1, 0, false, 1), over(0, 1)}},
        CaughtCase{"the_capturers_own_hero_is_safe", 0, false, {captured("camp_a", 0, 1, 1)}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Elimination

struct EliminationCase {
  const char* name;
  // Runs after both forges are built and before the single tick, so it can stage an attack or
  // clear the log of its own side effects.
  std::function<void(Simulation&)> setup;
  std::vector<Value> events;
};

// Player 1 owns camp_b with a forge; player 0 owns camp_a with one already,
// so player 1's forge is removed at the transfer.
TEST(OutcomeElimination, EventOrderOfACastleFallAndOfAKingsDeath) {
  // The two causes give different orders. A castle's fall logs the castle, the hero, the king, the
  // removed building, the elimination and the end of the match. A king killed by damage is logged
  // before his hero, there is no castle record, and the elimination carries false.
  const std::vector<EliminationCase> cases = {
      {"castle falls",
       [](Simulation& s) {
         besieger(s, 0, "c1", "ram", 1);
         s.set_node_damage("c1", 4950.0);
       },
       {castle_fell("c1", 0, 1), hero_died(1, 1), king_died(1, 0, 1), limit_removed("forge", 1, 1),
        eliminated(1, 0, true, 1), over(0, 1)}},
      {"castle falls, hero already dead",
       [](Simulation& s) {
         besieger(s, 0, "c1", "ram", 1);
         s.set_node_damage("c1", 4950.0);
         // The hero is killed during set-up and the log is then emptied, so the comparison covers
         // only the tick itself. It shows that an elimination logs no new hero_killed for a hero
         // who was already dead.
         s.kill_hero(s.hero_of(1));
         s.events.clear();
       },
       {castle_fell("c1", 0, 1), king_died(1, 0, 1), limit_removed("forge", 1, 1),
        eliminated(1, 0, true, 1), over(0, 1)}},
      {"king killed by damage",
       [](Simulation& s) {
         put_king(s, 1, "camp_b");
         // After a loss of 495 one fighter's hit of 10 is enough to kill the king in the first
         // tick.
         s.king_of(1).hp_lost = 495.0;
         besieger(s, 0, "camp_b", "fighter", 1);
       },
       {king_died(1, 0, 1), hero_died(1, 1), limit_removed("forge", 1, 1),
        eliminated(1, 0, false, 1), over(0, 1)}},
  };
  for (const EliminationCase& c : cases) {
    SCOPED_TRACE(c.name);
    Simulation sim = make_sim(line_map());
    sim.set_node_owner("camp_a", 0);
    sim.set_node_owner("camp_b", 1);
    // The builds must succeed, or there would be no forge to remove at the transfer and the
    // expected building_destroyed record would be missing for the wrong reason.
    ASSERT_TRUE(read_bool(sim.cmd_build(0, "forge", "camp_a"), "ok", false));
    ASSERT_TRUE(read_bool(sim.cmd_build(1, "forge", "camp_b"), "ok", false));
    c.setup(sim);
    sim.step();
    EXPECT_TRUE(same_events(sim.events, c.events));
    EXPECT_TRUE(sim.match_over);
    EXPECT_EQ(sim.winner_team, 0);
    // Player 0 keeps his own forge and does not get the second one, so the count stays at 1
    // instead of becoming 2.
    EXPECT_EQ(sim.player_building_count(0, "forge"), 1);
    EXPECT_TRUE(sim.hero_of(1).dead_forever);
    EXPECT_FALSE(sim.king_of(1).alive);
    EXPECT_EQ(sim.king_of(1).node_id, "");
    // Nothing more happens once the match is over.
    const uint64_t digest = sim.state_digest();
    sim.run_ticks(50);
    EXPECT_EQ(sim.state_digest(), digest);
    EXPECT_EQ(sim.tick, 1);
  }
}

// Three players: player 0 fells player 1's castle; the match goes on.
TEST(OutcomeElimination, EstatePassesToTheWinnerWithDamageCleared) {
  // With three players an elimination leaves two sides standing, so the match goes on and the
  // estate can be watched afterwards. Player 1 gets one group in each situation a transfer has to
  // handle: at home, on a road, besieging the winner, and besieging a third player.
  Simulation sim = make_sim(star_map(3));
  sim.set_node_owner("k0", 0);
  sim.set_node_owner("k1", 1);
  sim.set_node_owner("k2", 2);
  sim.set_node_damage("k1", 300.0);
  const int64_t host = sim.spawn_group(0, "k0", "fighter", 1).id;        // id 1
  SimGroup& home = sim.spawn_group(1, "c1", "fighter", 1);               // id 2
  home.units[0]->hp_lost = 50.0;
  const int64_t home_id = home.id;
  const int64_t walker = road_group(sim, 1, "rider", 1, "r1", "c1", 300).id;  // id 3
  besieger(sim, 1, "k0", "shooter", 2);                                  // id 4
  const int64_t raiders = besieger(sim, 1, "k2", "fighter", 1).id;       // id 5
  const int64_t breakers = besieger(sim, 0, "c1", "ram", 1).id;          // id 6

  // The blow is applied directly, without a tick. That is why the events carry tick 0 and why
  // positions such as the walker's progress of 300 can be compared exactly: nothing has moved or
  // fought in between.
  SimCombat::_apply_damage(sim, {CombatTarget::Kind::NODE, -1, sim.map().node_index("c1")}, 5000.0, 0);
  EXPECT_TRUE(same_events(sim.events, {castle_fell("c1", 0, 0), hero_died(1, 0), king_died(1, 0, 0),
                                       eliminated(1, 0, true, 0)}));
  EXPECT_FALSE(sim.match_over);
  for (const char* node : {"c1", "k1"}) {
    EXPECT_EQ(sim.node_owner(node), 0) << node;
    EXPECT_EQ(sim.node_damage(node), 0.0) << node;
  }
  EXPECT_EQ(group_of(sim, home_id).owner_id, 0);
  EXPECT_EQ(group_of(sim, home_id).state, GroupState::IN_CAMP);
  EXPECT_EQ(group_of(sim, walker).owner_id, 0);
  EXPECT_EQ(group_of(sim, walker).state, GroupState::ON_ROAD);
  EXPECT_EQ(group_of(sim, walker).progress, 300.0);
  EXPECT_EQ(sim.get_group(4), nullptr) << "besieging a camp of the winner: stationed and merged";
  EXPECT_EQ(types_of(group_of(sim, host)), (std::vector<std::string>{"fighter", "shooter", "shooter"}));
  EXPECT_EQ(group_of(sim, raiders).owner_id, 0);
  // Camp k2 belongs to player 2, who is still an enemy of the new owner, so this group goes on
  // besieging. The group at k0 differs only in that its target belonged to the winner himself.
  EXPECT_EQ(group_of(sim, raiders).state, GroupState::AT_NODE);
  // The winner's own rams were besieging the castle he has just received:
  // they are stationed there now, merged behind its former defenders.
  EXPECT_EQ(sim.get_group(breakers), nullptr);
  EXPECT_EQ(types_of(group_of(sim, home_id)), (std::vector<std::string>{"fighter", "ram"}));
  EXPECT_EQ(group_of(sim, home_id).state, GroupState::IN_CAMP);

  // The castle does not fall again; the walker arrives at a camp of its new owner.
  const size_t logged = sim.events.size();
  // The walker has 700 of the road's 1000 still to go, and 150 ticks are enough for that. Other
  // events may be logged meanwhile; the loop rules out only another castle fall.
  sim.run_ticks(150);
  for (const Value& e : events_since(sim, logged)) EXPECT_NE(read_text(e, "type"), "castle_destroyed");
  EXPECT_EQ(sim.node_owner("c1"), 0);
  EXPECT_EQ(sim.node_damage("c1"), 0.0);
  EXPECT_EQ(group_of(sim, walker).state, GroupState::IN_CAMP);
  EXPECT_EQ(group_of(sim, walker).node_id, "k1");
}

// Player 0 fells player 1's castle early in a tick and receives his forge,
// his armory and a group besieging a neutral camp; in the rest of that tick
// the received group fights for player 0 and the hits count the buildings.
TEST(OutcomeElimination, EstateReceivedMidTickServesAtOnce) {
  // Groups act in ascending id order within a tick. The ram with id 2 fells the castle before
  // groups 3, 4 and 5 at k2 have their turn, so group 4 changes sides before it strikes, and the
  // ids given here must keep that order.
  Simulation sim = make_sim(star_map(3));
  sim.set_node_owner("k1", 1);
  sim.set_node_owner("hub", 1);
  add_building(sim, 1, "forge", "k1");
  add_building(sim, 1, "armory", "hub");
  besieger(sim, 0, "k0", "fighter", 1);                               // id 1, looks for targets first
  besieger(sim, 0, "c1", "ram", 1);                                   // id 2
  const int64_t mine = besieger(sim, 0, "k2", "fighter", 1).id;       // id 3
  const int64_t received = besieger(sim, 1, "k2", "fighter", 1).id;   // id 4
  const int64_t theirs = besieger(sim, 2, "k2", "fighter", 1).id;     // id 5
  sim.set_node_damage("c1", 4950.0);
  sim.step();
  EXPECT_TRUE(same_events(sim.events, {castle_fell("c1", 0, 1), hero_died(1, 1), king_died(1, 0, 1),
                                       eliminated(1, 0, true, 1)}));
  const SimGroup& r = group_of(sim, received);
  EXPECT_EQ(r.owner_id, 0);
  EXPECT_EQ(r.state, GroupState::AT_NODE);
  // Player 2's fighter does not hit this group either: his one hit goes to group 3. An untouched
  // group 4 therefore means that group 3 no longer treats it as an enemy.
  EXPECT_EQ(hp_lost_of(r), std::vector<double>{0.0}) << "no longer an enemy of player 0's units";
  // Each of the two fighters hits for 10 raised by the forge to 15, so 30 in all. A result of 20
  // would mean that the received forge only starts to count on the next tick.
  EXPECT_EQ(hp_lost_of(group_of(sim, theirs)), std::vector<double>{10.0 * 1.5 + 10.0 * 1.5})
      << "two fighters of player 0, with his new forge";
  // The armory takes a fifth off the single hit from player 2: 10 becomes 8.
  EXPECT_EQ(hp_lost_of(group_of(sim, mine)), std::vector<double>{10.0 * (1.0 - 0.2)})
      << "player 0's new armory";
}

struct LimitCase {
  const char* name;
  int forge_limit;
  int winner_forges, loser_forges;
  int64_t removed;  // loser's forges removed
  int64_t winner_forges_after;
};

class OutcomeLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(OutcomeLimits, BuildingsPassWithinTheLimitAndWithDamageCapped) {
  const LimitCase& c = GetParam();
  DataFiles f = fixture_data();
  // The limit is changed in this test's own copy of the data before it is loaded. The check for
  // load errors that follows makes sure the case really runs with the changed rules.
  f.buildings["buildings"]["forge"]["limit_per_player"] = c.forge_limit;
  auto data = make_data(f);
  ASSERT_EQ(data->errors, std::vector<std::string>{});
  Simulation sim = make_sim(line_map(), data);
  std::vector<int64_t> loser_forges;
  // The helper puts several buildings on one camp, which the build command refuses because a site
  // holds one building. That lets a case give a player any number of forges without more camps.
  for (int i = 0; i < c.winner_forges; ++i) add_building(sim, 0, "forge", "camp_a");
  for (int i = 0; i < c.loser_forges; ++i) loser_forges.push_back(add_building(sim, 1, "forge", "camp_b"));
  add_building(sim, 0, "market", "c0");
  const int64_t market = add_building(sim, 1, "market", "camp_b");
  sim.players[1].set_building_grade("rampart", 3);  // 1300 hp
  const int64_t rampart = add_building(sim, 1, "rampart", "rb1", 400);
  // The rampart has 1300 points at the loser's grade 3, so it stands with 100 left. At the
  // winner's grade it has only 1000, and the damage must come down to 999 for it to survive the
  // change of owner.
  sim.get_building(rampart)->hp_lost = 1200.0;
  // The market is left with half a point, less than the one full point a transferred building
  // keeps, so its damage drops from 499.5 to 499.
  sim.get_building(market)->hp_lost = 499.5;
  sim.players[0].dragon_charges = 1;
  sim.players[1].dragon_charges = 2;
  const double loser_gold = sim.players[1].gold;

  // Called directly, with no castle having fallen: no castle_destroyed record appears, and the
  // flag passed here shows up in the player_eliminated record.
  sim.eliminate_player(1, 0, true);
  std::vector<Value> expected = {hero_died(1, 0), king_died(1, 0, 0)};
  for (int64_t i = 0; i < c.removed; ++i) expected.push_back(limit_removed("forge", 1, 0));
  expected.push_back(eliminated(1, 0, true, 0));
  expected.push_back(over(0, 0));
  EXPECT_TRUE(same_events(sim.events, expected));
  EXPECT_EQ(sim.player_building_count(0, "forge"), c.winner_forges_after);
  EXPECT_EQ(sim.player_building_count(1, "forge"), 0);
  // Removal goes by ascending id: the first forges pass while there is room.
  for (size_t i = 0; i < loser_forges.size(); ++i) {
    // With two forges and one removed, index 0 is kept because 0 < 2 - 1, and index 1 is removed.
    const bool kept = static_cast<int64_t>(i) < c.loser_forges - c.removed;
    EXPECT_EQ(sim.get_building(loser_forges[i]) != nullptr, kept) << "forge " << i;
  }
  // The winner had a market already and still receives the second one: the lowered limit is set
  // for forges and does not hold back other types.
  EXPECT_EQ(sim.player_building_count(0, "market"), 2);
  EXPECT_EQ(sim.get_building(market)->hp_lost, 499.0);
  EXPECT_EQ(sim.get_building(rampart)->owner_id, 0);
  EXPECT_EQ(sim.get_building(rampart)->hp_lost, 999.0) << "capped at the winner's grade 0 (1000 hp)";
  // Gold and charges stay with the loser.
  EXPECT_EQ(sim.players[0].dragon_charges, 1);
  EXPECT_EQ(sim.players[1].dragon_charges, 2);
  EXPECT_EQ(sim.players[1].gold, loser_gold);
}

// The winner's final count is the smaller of the limit and both players' forges together. With a
// limit of 2, one forge of his own and two of the loser's, there is room for one, so one passes,
// one is removed and he ends with 2.
INSTANTIATE_TEST_SUITE_P(
    Limits, OutcomeLimits,
    ::testing::Values(LimitCase{"winner_at_the_limit", 1, 1, 1, 1, 1},
                      LimitCase{"room_for_one_of_two", 2, 1, 2, 1, 2},
                      LimitCase{"room_for_it", 1, 0, 1, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

struct CapCase {
  const char* name;
  const char* unit;
  int64_t loser_grade, winner_grade;
  double hp_lost, expected;
};

class OutcomeCap : public ::testing::TestWithParam<CapCase> {};

// The damage after a transfer is the smaller of the old damage and the unit's full points at the
// new owner's grade less one. The damage may only shrink: a higher grade at the winner gives no
// reason to raise it.
TEST_P(OutcomeCap, TransferredUnitKeepsAtLeastOneHitPoint) {
  const CapCase& c = GetParam();
  Simulation sim = make_sim(line_map());
  sim.players[1].set_grade(c.unit, c.loser_grade);
  sim.players[0].set_grade(c.unit, c.winner_grade);
  SimGroup& g = besieger(sim, 1, "camp_b", c.unit, 1);
  g.units[0]->hp_lost = c.hp_lost;
  // Only this one group is transferred, with no elimination around it, so the result depends on
  // nothing but the two grades and the damage.
  sim._transfer_group(g, 0);
  EXPECT_EQ(g.owner_id, 0);
  EXPECT_EQ(g.units[0]->hp_lost, c.expected);
  EXPECT_EQ(g.state, GroupState::AT_NODE) << "a neutral camp is not allied";
}

// A shooter of grade 9 has 114 points, so 113.5 is cut to 113 and one point remains. The fighter
// that lost 105.5 of 110 comes to a grade with 100 points and is cut to 99. A loss below the cap,
// as with 50 or 99.5, is kept exactly.
INSTANTIATE_TEST_SUITE_P(
    Caps, OutcomeCap,
    ::testing::Values(CapCase{"shooter_113_5_of_114_gives_113", "shooter", 9, 9, 113.5, 113.0},
                      CapCase{"more_left_keeps_its_damage", "shooter", 9, 9, 50.0, 50.0},
                      CapCase{"weaker_grade_at_the_winner", "fighter", 1, 0, 105.5, 99.0},
                      CapCase{"stronger_grade_at_the_winner", "fighter", 0, 3, 99.5, 99.5},
                      CapCase{"unhurt", "rider", 0, 0, 0.0, 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

struct RepeatCase {
  const char* name;
  std::function<void(Simulation&)> act;
};

TEST(OutcomeElimination, RepeatedDeathsChangeNothing) {
  const std::vector<RepeatCase> cases = {
      {"kill_hero on a dead hero", [](Simulation& s) { s.kill_hero(s.hero_of(1)); }},
      {"kill_king on a dead king", [](Simulation& s) { s.kill_king(s.king_of(1), 0); }},
      {"eliminate_player on a player out", [](Simulation& s) { s.eliminate_player(1, 0, true); }},
      {"kill_dragon on a dead dragon", [](Simulation& s) { s.kill_dragon(0); }},
  };
  for (const RepeatCase& c : cases) {
    // Three players keep the match running after player 1 is out, so the repeated call is not made
    // in a finished match. The map also has a lair, which the dragon case needs.
    Simulation sim = make_sim(star_map(3));
    c.act(sim);
    const size_t logged = sim.events.size();
    // The first call has to log something; otherwise the second call changing nothing would prove
    // nothing.
    ASSERT_GT(logged, 0u) << c.name;
    const uint64_t digest = sim.state_digest();
    c.act(sim);
    EXPECT_EQ(sim.events.size(), logged) << c.name;
    EXPECT_EQ(sim.state_digest(), digest) << c.name;
  }
}

TEST(OutcomeElimination, HeroDeathEmptiesHisStateButKeepsHisExperience) {
  Simulation sim = make_sim(line_map());
  SimHero& h = sim.hero_of(0);
  // Each of these is given a value other than zero first, so the zeros checked after the death can
  // only come from the death itself.
  h.hp_lost = 300.0;
  h.xp = 150.0;
  h.cooldown = 0.5;
  h.mana = 70.0;
  h.skill_cooldown = 3.0;
  h.shield = 200.0;
  sim.kill_hero(h);
  EXPECT_TRUE(same_events(sim.events, {hero_died(0, 0)}));
  EXPECT_EQ(h.state, HeroState::DEAD);
  EXPECT_EQ(h.node_id, "");
  EXPECT_EQ(h.edge_id, "");
  for (double v : {h.hp_lost, h.cooldown, h.mana, h.skill_cooldown, h.shield}) EXPECT_EQ(v, 0.0);
  // In seconds: 20 at 20 ticks a second are the 400 ticks after which a dead hero returns. Since
  // the player is still in the match, dead_forever stays false, unlike after an elimination.
  EXPECT_EQ(h.respawn_timer, 20.0);
  EXPECT_EQ(h.xp, 150.0);
  EXPECT_FALSE(h.dead_forever);
}

// ---------------------------------------------------------------------------
// Team matches

TEST(OutcomeTeams, LoserGroupAtATeammatesCampStaysThereForTheWinner) {
  // The group changes to player 0, an enemy of the camp's owner, player 3, and still keeps its
  // place inside. Each owner's units stay in a group of their own, so the two groups are not
  // merged.
  Simulation sim = make_sim(star_map(4, TWO_V_TWO));
  sim.set_node_owner("k3", 3);
  const int64_t guest = sim.spawn_group(1, "k3", "fighter", 2).id;
  const int64_t hosts = sim.spawn_group(3, "k3", "fighter", 1).id;
  sim.eliminate_player(1, 0, true);
  EXPECT_TRUE(same_events(sim.events, {hero_died(1, 0), king_died(1, 0, 0), eliminated(1, 0, true, 0)}));
  EXPECT_FALSE(sim.match_over);
  const SimGroup& g = group_of(sim, guest);
  EXPECT_EQ(g.owner_id, 0);
  EXPECT_EQ(g.state, GroupState::IN_CAMP);
  EXPECT_EQ(g.node_id, "k3");
  EXPECT_EQ(g.unit_count(), 2);
  EXPECT_EQ(group_of(sim, hosts).owner_id, 3);
  EXPECT_EQ(group_of(sim, hosts).unit_count(), 1);
}

TEST(OutcomeTeams, ReceivedCastleFallingEliminatesItsHolder) {
  Simulation sim = make_sim(star_map(4, TWO_V_TWO));
  // This hands castle c1 to player 0, who then holds two castles; the real subject is what happens
  // when the received one falls.
  sim.eliminate_player(1, 0, true);
  ASSERT_EQ(sim.node_owner("c1"), 0);
  const size_t logged = sim.events.size();
  // The blow is dealt by player 3 to c1 alone. Losing any castle he holds puts player 0 out, and
  // both c0, which was never damaged, and c1 pass to player 3.
  SimCombat::_apply_damage(sim, {CombatTarget::Kind::NODE, -1, sim.map().node_index("c1")}, 5000.0, 3);
  EXPECT_TRUE(same_events(events_since(sim, logged), {castle_fell("c1", 3, 0), hero_died(0, 0),
                                                      king_died(0, 3, 0), eliminated(0, 3, true, 0)}));
  EXPECT_FALSE(sim.players[0].alive) << "though his own castle stands";
  EXPECT_EQ(sim.node_damage("c0"), 0.0);
  for (const char* node : {"c0", "c1"}) EXPECT_EQ(sim.node_owner(node), 3) << node;
  EXPECT_FALSE(sim.match_over) << "player 2 still stands for team 0";
}

// Kings die by damage in a 2-against-2 match: the first leaves the match
// running, the second ends it with one "match_over".
TEST(OutcomeTeams, TwoVersusTwoEndsWithTheLastEnemyKing) {
  Simulation sim = make_sim(star_map(4, TWO_V_TWO));
  ASSERT_EQ(sim.players[2].team, 0);
  ASSERT_EQ(sim.players[3].team, 1);
  put_king(sim, 1, "k1");
  sim.king_of(1).hp_lost = 495.0;
  besieger(sim, 0, "k1", "fighter", 1);
  sim.step();
  EXPECT_TRUE(same_events(sim.events, {king_died(1, 0, 1), hero_died(1, 1), eliminated(1, 0, false, 1)}));
  EXPECT_FALSE(sim.match_over);
  // The castle changes hands although it was never attacked: an elimination through the king's
  // death passes on the estate as well.
  EXPECT_EQ(sim.node_owner("c1"), 0);

  put_king(sim, 3, "k3");
  sim.king_of(3).hp_lost = 495.0;
  besieger(sim, 2, "k3", "fighter", 1);
  // Five ticks are requested but the king dies in the first of them, so the match ends at tick 2
  // and the counter stops there.
  sim.run_ticks(5);
  // The first elimination logged exactly three events, checked above, so reading starts at index
  // 3.
  EXPECT_TRUE(same_events(events_since(sim, 3),
                          {king_died(3, 2, 2), hero_died(3, 2), eliminated(3, 2, false, 2), over(0, 2)}));
  EXPECT_TRUE(sim.match_over);
  EXPECT_EQ(sim.winner_team, 0);
  EXPECT_EQ(sim.tick, 2);
  EXPECT_EQ(count_type(sim, "match_over"), 1);
  EXPECT_EQ(count_type(sim, "player_eliminated"), 2);
}

// One strike kills both enemy kings: two eliminations, one "match_over", and
// the cast itself is logged last.
TEST(OutcomeTeams, StrikeKillingBothEnemyKingsLogsOneMatchOver) {
  Simulation sim = make_sim(star_map(4, TWO_V_TWO));
  put_hero(sim, 0, "hub");
  for (int64_t p : {1, 3}) {
    put_king(sim, p, "hub");
    // Both kings are weakened enough for the strike to kill them. The first death eliminates
    // player 1 in the middle of the strike, and the strike must still go on to the second king.
    sim.king_of(p).hp_lost = 450.0;
  }
  sim.hero_of(0).mana = 50.0;
  CommandResult r = sim.cmd_cast_hero(0);
  EXPECT_TRUE(same_value(r, {{"ok", true}, {"hits", 2}})) << r.dump();
  EXPECT_TRUE(same_events(
      sim.events,
      {king_died(1, 0, 0), hero_died(1, 0), eliminated(1, 0, false, 0), king_died(3, 0, 0),
       hero_died(3, 0), eliminated(3, 0, false, 0), over(0, 0),
       {{"type", "hero_cast"}, {"player", 0}, {"skill", "strike"}, {"node", "hub"}, {"hits", 2}, {"tick", 0}}}));
  EXPECT_EQ(sim.winner_team, 0);
  // The refusal for a finished match comes back as an ordinary failed result, and it is given even
  // though the same player's cast has just won the match.
  EXPECT_TRUE(same_value(sim.cmd_cast_hero(0), {{"ok", false}, {"error", "match is over"}}));
}

TEST(OutcomeTeams, OnlyTheDragonsSlayerGetsItsCharges) {
  Simulation sim = make_sim(star_map(4, TWO_V_TWO));
  put_hero(sim, 1, "lair");
  SimHero& walker = sim.hero_of(2);
  // The hero is placed 450 along a road of 500, close to the lair but not in it. The experience
  // goes by standing at the lair's node, so nearness on the road must not count.
  walker.state = HeroState::ON_ROAD;
  walker.node_id.clear();
  walker.edge_id = "rl";
  walker.from_node = "hub";
  walker.to_node = "lair";
  walker.progress = 450.0;
  sim.dragon->hp_lost = 1990.0;
  // The dragon has lost 1990 and this hit of 10 brings it down. Player 0 gets the credit through
  // the last argument, although his hero is not at the lair.
  SimCombat::_apply_damage(sim, {CombatTarget::Kind::DRAGON, -1, -1}, 10.0, 0);
  EXPECT_TRUE(same_events(sim.events, {{{"type", "dragon_killed"}, {"player", 0}, {"tick", 0}}}));
  EXPECT_EQ(sim.players[0].dragon_charges, 2);
  EXPECT_EQ(sim.players[2].dragon_charges, 0) << "the slayer's teammate";
  EXPECT_EQ(sim.hero_of(1).xp, 300.0) << "an enemy hero at the lair gains it too";
  EXPECT_EQ(sim.hero_of(2).xp, 0.0) << "a hero on the lair's road does not";
}

// ---------------------------------------------------------------------------
// Forfeit

struct ForfeitCase {
  const char* name;
  // The team that wins by the forfeit, not the one that gives up; -1 ends the match without a
  // winner.
  int64_t team;
};

class OutcomeForfeit : public ::testing::TestWithParam<ForfeitCase> {};

TEST_P(OutcomeForfeit, EndsTheMatchOnceWithEveryoneAlive) {
  const ForfeitCase& c = GetParam();
  Simulation sim = make_sim(line_map());
  sim.run_ticks(5);
  sim.forfeit(c.team);
  EXPECT_TRUE(same_events(sim.events, {{{"type", "match_over"}, {"winner_team", c.team},
                                        {"reason", "forfeit"}, {"tick", 5}}}));
  EXPECT_TRUE(sim.match_over);
  EXPECT_EQ(sim.winner_team, c.team);
  for (const SimPlayer& p : sim.players) EXPECT_TRUE(p.alive);
  for (const SimKing& k : sim.kings) EXPECT_TRUE(k.alive);

  // A second forfeit names a different team on purpose: if it were accepted, the winner would
  // change, so this shows that the first result stands.
  sim.forfeit(c.team == 0 ? 1 : 0);
  EXPECT_EQ(sim.events.size(), 1u);
  EXPECT_EQ(sim.winner_team, c.team);
  sim.step();
  EXPECT_EQ(sim.tick, 5);
  EXPECT_TRUE(same_value(sim.cmd_create_units(0, "fighter", 1), {{"ok", false}, {"error", "match is over"}}));
}

INSTANTIATE_TEST_SUITE_P(Teams, OutcomeForfeit,
                         ::testing::Values(ForfeitCase{"no_winner", -1}, ForfeitCase{"team_one_wins", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OutcomeForfeitAfterVictory, AddsNothing) {
  Simulation sim = make_sim(line_map());
  sim.eliminate_player(1, 0, true);
  const size_t logged = sim.events.size();
  // The match already has a winner here, and a forfeit with no winner must not wipe him out or log
  // a second end.
  sim.forfeit(-1);
  EXPECT_EQ(sim.events.size(), logged);
  EXPECT_EQ(sim.winner_team, 0);
  EXPECT_EQ(count_type(sim, "match_over"), 1);
}

// ---------------------------------------------------------------------------
// A whole skirmish against the golden file


struct ScriptedCommand {
  // Completed steps before the command is given. Entries must be in ascending order, because the
  // playback moves through the script with a single cursor.
  int64_t tick;
  int64_t player;
  const char* name;
  Value args;
};

/// A short match on a small map: two groups of mixed types take the neutral
/// camps, the second hero shields himself, the first strikes on a road while
/// his tower stands behind him, the groups meet on that road, and player 1's
/// king, come to his new camp, is killed there. The only set-up hook: player
/// 1's castle starts battered (it plays no part before the end).
Simulation run_skirmish(Value& commands) {
  auto map = MapBuilder("skirmish")
                 .castle("c0", 0, 0, 0)
                 .camp("camp_a", 600, 0, Value{{"neutral_1", 2}})
                 .camp("camp_b", 1400, 0, Value{{"neutral_tank", 1}})
                 .castle("c1", 1, 2000, 0)
                 .lair("lair", 1400, 400)
                 .road("r0a", "c0", "camp_a", 600)
                 .road("rab", "camp_a", "camp_b", 800, {400})
                 .road("rb1", "camp_b", "c1", 600)
                 .road("r_lair", "camp_b", "lair", 400)
                 .build();
  Simulation sim = make_sim(map, make_data(), -1,
                            Value::array({{{"hero", "melee"}, {"name", "ann"}},
                                          {{"hero", "tank"}, {"name", "bob"}}}));
  sim.set_node_damage("c1", 4000.0);
  // The two neutral garrisons take group ids 1 and 2, so player 0's first group is 3 and player
  // 1's is 4. Adding a garrison to the map or changing the order of the first commands would shift
  // these ids and break the send_group lines.
  const std::vector<ScriptedCommand> script = {
      {0, 0, "create_units", {"fighter", 4}},
      {0, 0, "create_units", {"shooter", 2}},
      {0, 1, "create_units", {"rider", 3}},
      {0, 1, "create_units", {"ram", 1}},
      {0, 0, "send_hero", {"r0a"}},
      {0, 0, "send_group", {3, "r0a"}},
      {0, 1, "send_group", {4, "rb1"}},
      {10, 1, "send_king", {"rb1"}},
      {200, 1, "cast_hero", Value::array()},
      {300, 1, "upgrade_unit", {"rider"}},
      {450, 0, "build", {"tower", "rab"}},
      {500, 0, "send_group", {3, "rab"}},
      {500, 0, "send_hero", {"rab"}},
      {560, 1, "send_group", {4, "rab"}},
      {560, 1, "send_king", {"rb1"}},
      {600, 1, "create_units", {"fighter", 3}},
      {620, 0, "cast_hero", Value::array()},
      {630, 0, "cast_hero", Value::array()},
  };
  commands = Value::array();
  size_t next = 0;
  // Here t equals the number of completed steps. The bound stops a script that no longer leads to
  // a victory; otherwise the loop ends with the match, and commands due later are neither given
  // nor recorded.
  for (int64_t t = 0; t <= 1200 && !sim.match_over; ++t) {
    // Gives all commands due at this tick, in script order, before the step. An entry with a tick
    // already past would never match, and it would hold up everything behind it too.
    for (; next < script.size() && script[next].tick == t; ++next) {
      const ScriptedCommand& c = script[next];
      // The result is recorded whether or not the command succeeded, so a change in a refusal also
      // shows up against the golden file.
      CommandResult r = run_command(sim, c.player, c.name, c.args);
      commands.push_back({{"tick", t}, {"player", c.player}, {"cmd", c.name}, {"args", c.args}, {"result", r}});
    }
    sim.step();
  }
  return sim;
}

Value location_fields(const SimTraveller& t) {
  // A filled edge id means the traveller is on a road. A dead hero or king has neither edge nor
  // node and is written with an empty node.
  if (!t.edge_id.empty()) return {{"edge", t.edge_id}, {"from", t.from_node}, {"progress", t.progress}};
  return {{"node", t.node_id}};
}

// Writes one record for each thing in the final state, so a rules change shows which value moved
// where the digest could only say that something did. The records' order and keys are part of the
// golden text; changing them means rewriting the file.
Value state_lines(const Simulation& sim) {
  Value out = Value::array();
  out.push_back({{"match_over", sim.match_over}, {"winner_team", sim.winner_team}});
  for (const SimPlayer& p : sim.players)
    out.push_back({{"player", p.id}, {"alive", p.alive}, {"gold", p.gold}, {"bravery", p.bravery},
                   {"dragon_charges", p.dragon_charges}, {"stats", p.stats.to_value()}});
  for (const auto& [id, g] : sim.groups) {
    Value units = Value::array();
    for (const UnitPtr& u : g.units) units.push_back({u->type, u->hp_lost, u->cooldown});
    // States are written as the enum's number, so inserting or reordering enumerators changes the
    // golden file even when the rules stay the same.
    Value line = {{"group", id}, {"owner", g.owner_id}, {"state", static_cast<int>(g.state)}};
    line.update(location_fields(g));
    line["units"] = units;
    out.push_back(line);
  }
  for (const auto& [id, b] : sim.buildings)
    out.push_back({{"building", id}, {"type", b.type_id}, {"owner", b.owner_id},
                   {"site", b.site == "camp" ? b.node_id : b.edge_id}, {"hp_lost", b.hp_lost},
                   {"cooldown", b.cooldown}});
  for (const SimHero& h : sim.heroes) {
    Value line = {{"hero", h.owner_id}, {"state", static_cast<int>(h.state)}};
    line.update(location_fields(h));
    line.update({{"hp_lost", h.hp_lost}, {"xp", h.xp}, {"mana", h.mana}, {"shield", h.shield},
                 {"skill_cooldown", h.skill_cooldown}});
    out.push_back(line);
  }
  for (const SimKing& k : sim.kings) {
    Value line = {{"king", k.owner_id}, {"alive", k.alive}, {"state", static_cast<int>(k.state)}};
    line.update(location_fields(k));
    line["hp_lost"] = k.hp_lost;
    out.push_back(line);
  }
  // Owners and damage are kept in two arrays parallel to the map's list of nodes, so one index
  // serves all three.
  for (size_t i = 0; i < sim.node_owners.size(); ++i)
    out.push_back({{"node", sim.map().nodes()[i].id}, {"owner", sim.node_owners[i]},
                   {"damage", sim.node_hp_lost[i]}});
  // The dragon is tested first because it is held through a pointer that may be empty.
  if (sim.dragon)
    out.push_back({{"dragon", sim.dragon->node_id}, {"alive", sim.dragon->alive},
                   {"hp_lost", sim.dragon->hp_lost}});
  return out;
}

/// The golden text: one key or one record per line.
std::string golden_text(const Simulation& sim, const Value& commands) {
  // The layout is written by hand instead of dumping one big object, because the line diff depends
  // on one record per line. The result is compared as text, so spaces and commas count as much as
  // values.
  std::ostringstream out;
  // JSON allows no comma after the last item. The loop leaves it out after an array's last record,
  // and the flag leaves it out after the last array; an empty array gives just the two bracket
  // lines.
  auto list = [&](const char* key, const Value& items, bool last) {
    out << " \"" << key << "\": [\n";
    for (size_t i = 0; i < items.size(); ++i)
      out << "  " << items[i].dump() << (i + 1 < items.size() ? ",\n" : "\n");
    out << " ]" << (last ? "\n" : ",\n");
  };
  Value events = Value::array();
  for (const Value& e : sim.events) events.push_back(e);
  out << "{\n";
  out << " \"format\": \"vh-skirmish-1\",\n";
  out << " \"ticks\": " << sim.tick << ",\n";
  out << " \"digest\": \"" << digest_hex(sim.state_digest()) << "\",\n";
  list("commands", commands, false);
  list("events", events, false);
  list("state", state_lines(sim), true);
  out << "}\n";
  return out.str();
}

// A final line break adds no empty line: both "a\nb" and "a\nb\n" give two lines.
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

/// A line diff (longest common subsequence), "-" for lines only in `want`,
/// "+" for lines only in `got`, with two lines of context; at most 80 lines.
std::string line_diff(const std::vector<std::string>& want, const std::vector<std::string>& got) {
  const size_t n = want.size(), m = got.size();
  // lcs[i][j] is the length of the longest common subsequence of want from i on and got from j on.
  // The extra row and column of zeros stand for an exhausted side, so the filling loops need no
  // special case at the end. The table has (n + 1) * (m + 1) entries, which suits a file of this
  // size.
  std::vector<std::vector<int>> lcs(n + 1, std::vector<int>(m + 1, 0));
  for (size_t i = n; i-- > 0;)
    for (size_t j = m; j-- > 0;)
      lcs[i][j] = want[i] == got[j] ? lcs[i + 1][j + 1] + 1 : std::max(lcs[i + 1][j], lcs[i][j + 1]);
  struct Row {
    char mark;
    size_t line;  // 1-based line in the file (or in the run for '+')
    std::string text;
  };
  std::vector<Row> rows;
  size_t i = 0, j = 0;
  // Walks both texts from the front, following the table. On a tie the line of the file goes
  // first: for want {a, b} and got {a, c} the rows are a, then - b, then + c. The test j == m
  // comes before the table lookup because lcs[i][j + 1] would lie outside the row there.
  while (i < n || j < m) {
    if (i < n && j < m && want[i] == got[j]) {
      rows.push_back({' ', i + 1, want[i]});
      ++i, ++j;
    } else if (i < n && (j == m || lcs[i + 1][j] >= lcs[i][j + 1])) {
      rows.push_back({'-', i + 1, want[i]});
      ++i;
    } else {
      rows.push_back({'+', j + 1, got[j]});
      ++j;
    }
  }
  // Marks each changed row and up to two rows on either side. A change at row 1 shows rows 0 to 3;
  // the lower end is tested first because k - 2 would wrap around in an unsigned type.
  std::vector<bool> show(rows.size(), false);
  for (size_t k = 0; k < rows.size(); ++k)
    if (rows[k].mark != ' ')
      for (size_t c = (k >= 2 ? k - 2 : 0); c < std::min(rows.size(), k + 3); ++c) show[c] = true;
  std::ostringstream out;
  int printed = 0;
  bool gap = false;
  for (size_t k = 0; k < rows.size() && printed < 80; ++k) {
    // A skipped stretch is only remembered here and written as "..." once another row follows, so
    // unchanged lines at the end leave no mark. The "..." lines do not count towards the 80.
    if (!show[k]) {
      gap = true;
      continue;
    }
    if (gap) out << "  ...\n";
    gap = false;
    out << rows[k].mark << ' ' << rows[k].line << ": " << rows[k].text << "\n";
    ++printed;
  }
  if (printed >= 80) out << "  (diff cut at 80 lines)\n";
  return out.str();
}


TEST(Skirmish, ScriptCoversCapturesCastsTowerAndElimination) {
  Value commands;
  Simulation sim = run_skirmish(commands);
  for (const Value& c : commands) {
    // Only these two commands may be refused by the script's design; a refusal of any other would
    // mean that the skirmish no longer plays out as written.
    if (c["cmd"] != "send_king" && c["cmd"] != "cast_hero") {
      EXPECT_TRUE(read_bool(c["result"], "ok", false)) << c.dump();
    }
  }
  // Guards the script itself. After a rewrite the golden file matches whatever happened, so this
  // test makes sure the match still contains the kinds of events it is there to cover.
  for (const char* type : {"node_captured", "hero_cast", "unit_killed", "player_eliminated"})
    EXPECT_GT(count_type(sim, type), 0) << type;
  EXPECT_EQ(count_type(sim, "match_over"), 1);
  EXPECT_TRUE(sim.match_over);
  EXPECT_EQ(sim.winner_team, 0);
  // Same script, same match.
  Value again;
  // A second run in the same process must reach the same digest. This catches results that depend
  // on leftover state or on anything outside the script, without needing the golden file.
  EXPECT_EQ(run_skirmish(again).state_digest(), sim.state_digest());
}

TEST(Skirmish, EventsAndDigestMatchTheGoldenFile) {
  const std::string path = std::string(VH_TEST_FIXTURES_DIR) + "/../golden/skirmish.json";
  Value commands;
  Simulation sim = run_skirmish(commands);
  const std::string got = golden_text(sim, commands);

  const char* update = std::getenv("VH_UPDATE_GOLDEN");
  // Only the exact value 1 rewrites the file; an unset variable or any other text leads to the
  // normal comparison.
  if (update && std::string(update) == "1") {
    // Binary mode keeps line breaks as written on each platform. The file is read back in binary
    // too, since the comparison is byte by byte.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << got;
    ASSERT_TRUE(out.good()) << "cannot write " << path;
    // Ends the test as skipped, so a run that has just written its own expectation is not reported
    // as a passed comparison.
    GTEST_SKIP() << "rewrote " << path;
  }

  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in.good()) << path << " is missing; create it by running this test with VH_UPDATE_GOLDEN=1";
  std::stringstream file;
  file << in.rdbuf();
  const std::string want = file.str();
  // A damaged file, such as one with merge markers left in it, is reported as such before the text
  // comparison, instead of as a long diff that looks like a change of rules.
  ASSERT_TRUE(parse_json(want).is_object()) << path << " is not a JSON object";
  if (want != got)
    ADD_FAILURE() << "the skirmish no longer matches " << path << " (- file, + this run):\n"
                  << line_diff(split_lines(want), split_lines(got))
                  << "If the change is meant, rewrite the file with VH_UPDATE_GOLDEN=1.";
}

}  // namespace
