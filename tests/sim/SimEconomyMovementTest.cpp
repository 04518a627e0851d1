// Economy and movement phases of a tick: timer arithmetic, income, markets,
// hero mana and respawn, travel along roads, holding before hostiles, and
// arrivals with their merges.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/SimFixtures.h"

using namespace vh;
using namespace vh::test;

namespace {

// Runs small hand-built matches one tick at a time and compares the resulting state exactly. Tests
// choose a map and fixture data, set owners, gold or timers directly on the simulation, then step
// and read back progress, states, gold and ids. The helpers put groups, heroes and kings part-way
// along a road, so that one step is enough to show a rule. Groups move in id order and ids follow
// the order of spawning, so the set-up order is part of many expected values. Doubles are mostly
// compared for equality, so the expected sums repeat the additions a tick makes instead of one
// multiplication.
constexpr double DT = Simulation::DT;

// A result that is not an object, or has no "ok" key, counts as a refusal, so a malformed answer
// fails the assertion instead of throwing out of the test.
bool ok(const CommandResult& r) { return r.is_object() && r.value("ok", false); }

// c0 --r(1000)-- c1, with two more castles hanging off for teams:
// c2 --r2(500)-- c0 (team of c0) and c3 --r3(500)-- c1 (team of c1) when
// `teams` is set; otherwise a plain duel of two players.
std::shared_ptr<const SimMap> duel_map(bool teams = false) {
  // Road r runs from c0 to c1, so a coordinate on it is measured from c0. A traveller coming from
  // c1 with progress p stands at 1000 - p: progress 548 is coordinate 452.
  MapBuilder mb("duel");
  if (!teams) {
    mb.castle("c0", 0, 0, 0).castle("c1", 1, 1000, 0).road("r", "c0", "c1", 1000);
  } else {
    mb.castle("c0", 0, 0, 0, 0)
        .castle("c1", 1, 1000, 0, 1)
        .castle("c2", 2, 0, 500, 0)
        .castle("c3", 3, 1000, 500, 1)
        .road("r", "c0", "c1", 1000)
        .road("r2", "c2", "c0", 500)
        .road("r3", "c3", "c1", 500);
  }
  return mb.build();
}

// Teams of two (0 and 2 against 1 and 3) around one camp and a lair:
//   c0 --rx(1000)-- x --r1x(1000)-- c1,  c0 --rl(500)-- lair,
//   c2 --r2(1000)-- x,  c3 --r3(1000)-- x
std::shared_ptr<const SimMap> arrival_map(Value garrison = Value::object()) {
  // A garrison given here is spawned as a group when the match is created and takes group id 1.
  // Tests that name ids have to allow for it; the default empty object leaves the camp without
  // one.
  return MapBuilder("arrival")
      .castle("c0", 0, 0, 0, 0)
      .castle("c1", 1, 2000, 0, 1)
      .castle("c2", 2, 0, 1000, 0)
      .castle("c3", 3, 2000, 1000, 1)
      .camp("x", 1000, 0, garrison)
      .lair("lair", 0, -500)
      .road("rx", "c0", "x", 1000)
      .road("r1x", "x", "c1", 1000)
      .road("rl", "c0", "lair", 500)
      .road("r2", "c2", "x", 1000)
      .road("r3", "c3", "x", 1000)
      .build();
}

// Spawns the group at the node `from` and then moves it onto the road, so it takes the next free
// group id like any other spawn. The list must hold at least one type, since at(0) throws on an
// empty one. The order of `units` becomes the order inside the group, which the merge tests check.
SimGroup& group_on_road(Simulation& sim, int64_t owner, const std::vector<std::string>& units,
                        const std::string& edge, const std::string& from, double progress) {
  SimGroup& g = sim.spawn_group(owner, from, units.at(0), 1);
  for (size_t i = 1; i < units.size(); ++i) g.add_units(units[i], 1);
  put_on_road(sim, g, edge, from, progress);
  // The state is set here, after put_on_road, as in the two helpers below: groups, heroes and
  // kings have separate state enums. A traveller whose state is not ON_ROAD would neither move nor
  // block the road.
  g.state = GroupState::ON_ROAD;
  return g;
}

void hero_on_road(Simulation& sim, int64_t owner, const std::string& edge, const std::string& from,
                  double progress) {
  // Heroes and kings already exist in a new match, one per player, so these two helpers move the
  // existing one instead of spawning another.
  SimHero& h = sim.hero_of(owner);
  put_on_road(sim, h, edge, from, progress);
  h.state = HeroState::ON_ROAD;
}

void king_on_road(Simulation& sim, int64_t owner, const std::string& edge, const std::string& from,
                  double progress) {
  SimKing& k = sim.king_of(owner);
  put_on_road(sim, k, edge, from, progress);
  k.state = KingState::ON_ROAD;
}

// Fixture data without base gold income, so that gold moves only by markets.
DataFiles market_files(Value period) {
  // A null period removes the key altogether, which is a different case from a period of 0 or
  // below. MarketWithoutAPositivePeriodNeverPays runs all of these through here.
  DataFiles f = fixture_data();
  f.game["base_gold_income_per_sec"] = 0;
  if (period.is_null())
    f.buildings["buildings"]["market"].erase("income_period");
  else
    f.buildings["buildings"]["market"]["income_period"] = period;
  return f;
}

// Steps `ticks` times and lists the ticks on which player 0's gold rose.
std::vector<int64_t> payment_ticks(Simulation& sim, int64_t ticks, int64_t player = 0) {
  // Watches the player given by `player` and records the tick number after the step, counted from
  // the start of the match and not from the call. Any change of gold counts, and two payments
  // within one tick give one entry, so the total has to be checked separately.
  std::vector<int64_t> out;
  for (int64_t i = 0; i < ticks; ++i) {
    double before = sim.players[static_cast<size_t>(player)].gold;
    sim.step();
    if (sim.players[static_cast<size_t>(player)].gold != before) out.push_back(sim.tick);
  }
  return out;
}

}  // namespace

// --- time arithmetic ------------------------------------------------------------

TEST(SimTiming, MarketPaysOnExactTicksAfterConstruction) {
  // The first payment falls on the first tick whose timer is at least the period, and what is left
  // over is carried on. With a period of 5 and a DT of 0.05, 100 additions stay just under 5, so
  // tick 101 pays and leaves about one DT; from then on 100 more ticks are enough, giving 201, 301
  // and 401.
  struct Case {
    double period;
    int64_t first, every;  // ticks after construction
  };
  const std::vector<Case> cases = {
      {5.0, 101, 100},  // 100 additions of DT sum to just under 5
      {4.0, 81, 80},
      {10.0, 200, 200},
      {0.25, 5, 5},     // five additions reach 0.25 exactly: at least the period pays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.period);
    std::vector<int64_t> expected;
    // 419 is the length of the run below, so the list ends with the last payment that fits. A
    // period of 4 gives 81, 161, 241, 321 and 401, hence five payments of 10 gold.
    for (int64_t t = c.first; t <= 419; t += c.every) expected.push_back(t);
    Simulation sim = make_sim(line_map(), make_data(market_files(c.period)));
    sim.set_node_owner("camp_a", 0);
    // Building on tick 7 instead of 0 shows that the period runs from construction and not from
    // the match clock. The same 7 is taken off the recorded ticks below before they are compared.
    sim.run_ticks(7);
    CommandResult built = sim.cmd_build(0, "market", "camp_a");
    ASSERT_TRUE(ok(built)) << built.dump();
    // Read after the building is paid for, so that the sum at the end holds market income alone.
    const double gold = sim.players[0].gold;

    std::vector<int64_t> got = payment_ticks(sim, 419);
    for (int64_t& t : got) t -= 7;
    EXPECT_EQ(got, expected);
    EXPECT_EQ(sim.players[0].gold, gold + 10.0 * static_cast<double>(expected.size()));
  }
}

TEST(SimTiming, TravellersArriveOnExactTicks) {
  enum class Mover { GROUP, HERO, KING };
  struct Case {
    const char* label;
    Mover mover;
    std::vector<std::string> units;
    std::string archetype;
    // The number of ticks is the road length divided by the step per tick. At 100 a second and a
    // DT of 0.05 a step is 5, so 1000 takes 200 ticks; 200 a second takes 100 and 50 a second
    // takes 400.
    int64_t arrival;
  };
  const std::vector<Case> cases = {
      {"fighter at 100/s", Mover::GROUP, {"fighter"}, "", 200},
      {"rider at 200/s", Mover::GROUP, {"rider", "rider"}, "", 100},
      {"shooter at 50/s", Mover::GROUP, {"shooter"}, "", 400},
      {"one slow unit sets the pace", Mover::GROUP, {"rider", "fighter", "shooter", "rider"}, "", 400},
      {"hero at 100/s", Mover::HERO, {}, "melee", 200},
      {"tank hero at 50/s", Mover::HERO, {}, "tank", 400},
      {"king at 50/s", Mover::KING, {}, "", 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Simulation sim = make_sim(line_map());
    // Owning the camp makes the group arrive as IN_CAMP, while heroes and kings arrive as AT_NODE.
    // That is why the group's check below asks only that it has left the road.
    sim.set_node_owner("camp_a", 0);
    std::function<bool()> arrived;
    if (c.mover == Mover::GROUP) {
      SimGroup& g = sim.spawn_group(0, "c0", c.units[0], 1);
      for (size_t i = 1; i < c.units.size(); ++i) g.add_units(c.units[i], 1);
      // The id is captured and the group looked up again on each check, so the lambda does not
      // depend on a reference taken before the steps.
      const int64_t id = g.id;
      ASSERT_TRUE(ok(sim.cmd_send_group(0, id, "r0a")));
      arrived = [&sim, id] { return sim.get_group(id)->state != GroupState::ON_ROAD; };
    } else if (c.mover == Mover::HERO) {
      sim.hero_of(0).archetype = c.archetype;
      ASSERT_TRUE(ok(sim.cmd_send_hero(0, "r0a")));
      arrived = [&sim] { return sim.hero_of(0).state == HeroState::AT_NODE; };
    } else {
      ASSERT_TRUE(ok(sim.cmd_send_king(0, "r0a")));
      arrived = [&sim] { return sim.king_of(0).state == KingState::AT_NODE; };
    }
    // Stopping one tick short pins the arrival from both sides: still on the road after arrival -
    // 1 ticks, arrived after one more.
    sim.run_ticks(c.arrival - 1);
    EXPECT_FALSE(arrived()) << "arrived early";
    sim.step();
    EXPECT_TRUE(arrived()) << "not arrived on tick " << c.arrival;
  }
}

TEST(SimTiming, HeroRespawnsOnThe400thTickAfterDeath) {
  Simulation sim = make_sim(line_map());
  sim.run_ticks(10);
  SimHero& h = sim.hero_of(0);
  put_on_road(sim, h, "r0a", "c0", 300.0);
  h.state = HeroState::ON_ROAD;
  // Experience is set before the death so that the check after the return can tell what a respawn
  // keeps (xp) from what it resets (damage, cooldown, place on the road).
  h.xp = 150.0;
  sim.kill_hero(h);
  ASSERT_EQ(h.state, HeroState::DEAD);
  EXPECT_EQ(h.respawn_timer, 20.0);
  h.hp_lost = 33.0;  // whatever is left over is cleared at respawn
  h.cooldown = 0.4;

  // 20 seconds at 0.05 a tick are 400 ticks. The death comes after tick 10, so tick 409 is the
  // last one spent dead and tick 410 brings the hero back at his castle.
  sim.run_ticks(399);
  EXPECT_EQ(sim.tick, 409);
  EXPECT_EQ(h.state, HeroState::DEAD);
  EXPECT_EQ(h.mana, 0.0);
  EXPECT_GT(h.respawn_timer, 0.0);

  sim.step();
  EXPECT_EQ(h.state, HeroState::AT_NODE);
  EXPECT_EQ(h.node_id, "c0");
  EXPECT_EQ(h.edge_id, "");
  EXPECT_EQ(h.hp_lost, 0.0);
  EXPECT_EQ(h.cooldown, 0.0);
  EXPECT_EQ(h.xp, 150.0);
  EXPECT_EQ(h.mana, 0.0);  // no mana on the tick of the return
  ASSERT_FALSE(sim.events.empty());
  EXPECT_TRUE(same_value(sim.events.back(), Value({{"type", "hero_respawned"}, {"player", 0}, {"tick", 410}})))
      << sim.events.back().dump();

  // Mana starts again one tick after the return, with a single step of 5 a second, which is 0.25.
  sim.step();
  EXPECT_EQ(h.mana, 5.0 * DT);
}

TEST(SimTiming, RespawnTimerReachingExactlyZeroRespawns) {
  Simulation sim = make_sim(line_map());
  sim.kill_hero(sim.hero_of(1));
  // Set by hand to hit the boundary: a timer that lands on 0 without going below it must already
  // count as elapsed.
  sim.hero_of(1).respawn_timer = DT;  // DT - DT is exactly 0
  sim.step();
  EXPECT_EQ(sim.hero_of(1).respawn_timer, 0.0);
  EXPECT_EQ(sim.hero_of(1).state, HeroState::AT_NODE);
  EXPECT_EQ(sim.hero_of(1).node_id, "c1");
}

// --- economy ------------------------------------------------------------------------

TEST(SimEconomy, LivingPlayersEarnBraveryAndGoldEveryTick) {
  Simulation sim = make_sim(line_map());
  // These three running sums repeat the tick's own additions one by one. Computing 30 * DT instead
  // could differ in the last bits and fail the exact comparisons below.
  double bravery = 100.0, gold = 200.0, earned = 0.0;
  for (int i = 0; i < 30; ++i) {
    sim.step();
    bravery = std::min(bravery + 1.0 * DT, 200.0);
    gold += 1.0 * DT;
    earned += 1.0 * DT;
    for (const SimPlayer& p : sim.players) {
      ASSERT_EQ(p.bravery, bravery) << "tick " << sim.tick;
      ASSERT_EQ(p.gold, gold) << "tick " << sim.tick;
      ASSERT_EQ(p.stats.gold_earned, earned) << "tick " << sim.tick;
    }
  }
}

// The ceiling is applied to the sum after income is added: 199.99 + 0.05 would be 200.04 and is
// cut to 200. A value already above the ceiling, such as 250, is lowered on the next tick instead
// of being left alone.
TEST(SimEconomy, BraveryNeverExceedsTheCeiling) {
  struct Case {
    double before, after;
  };
  const std::vector<Case> cases = {
      {250.0, 200.0},             // above the ceiling drops to it
      {200.0, 200.0},             // at the ceiling stays
      {199.99, 200.0},            // the last bit of income is cut
      {150.0, 150.0 + 1.0 * DT},  // below: full income
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    Simulation sim = make_sim(line_map());
    sim.players[0].bravery = c.before;
    sim.step();
    EXPECT_EQ(sim.players[0].bravery, c.after);
  }

  // Income resumes as soon as spending brings bravery below the ceiling.
  Simulation sim = make_sim(line_map());
  sim.players[0].bravery = 200.0;
  sim.step();
  // A fighter costs 10 bravery, which takes the player from the ceiling to 190 and leaves room for
  // a full step of income on the next tick.
  ASSERT_TRUE(ok(sim.cmd_create_units(0, "fighter", 1)));
  EXPECT_EQ(sim.players[0].bravery, 190.0);
  sim.step();
  EXPECT_EQ(sim.players[0].bravery, 190.0 + 1.0 * DT);
}

TEST(SimEconomy, BraveryPerCampCountsOnlyOwnCamps) {
  // Teams: 0 and 2 against 1 and 3; four camps and a lair.
  auto map = MapBuilder("camps")
                 .castle("c0", 0, 0, 0, 0)
                 .castle("c1", 1, 3000, 0, 1)
                 .castle("c2", 2, 0, 1000, 0)
                 .castle("c3", 3, 3000, 1000, 1)
                 .camp("k1", 1000, 0)
                 .camp("k2", 2000, 0)
                 .camp("k3", 1000, 1000)
                 .camp("k4", 2000, 1000)
                 .lair("lair", 1500, 500)
                 .road("a", "c0", "k1", 1000)
                 .road("b", "k1", "k2", 1000)
                 .road("c", "k2", "c1", 1000)
                 .road("d", "c2", "k3", 1000)
                 .road("e", "k3", "k4", 1000)
                 .road("f", "k4", "c3", 1000)
                 .road("g", "k1", "lair", 500)
                 .road("h", "k2", "k4", 1000)
                 .build();
  ASSERT_EQ(map->errors, std::vector<std::string>{});

  struct Case {
    const char* label;
    Value per_camp;  // null: key absent
    double regen0;
  };
  // With three own camps at 0.5 the rate is 1.0 + 1.5 = 2.5 a second, or 0.125 a tick. A negative
  // rate leaves the base of 1.0 untouched; it does not pull the rate down to -2.
  const std::vector<Case> cases = {
      {"three camps", 0.5, 1.0 + 0.5 * 3.0},
      {"rate zero", 0, 1.0},
      {"negative rate", -1.0, 1.0},
      {"key absent", nullptr, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    DataFiles f = fixture_data();
    if (!c.per_camp.is_null()) f.game["bravery_regen_per_camp"] = c.per_camp;
    Simulation sim = make_sim(map, make_data(f));
    sim.set_node_owner("k1", 0);
    sim.set_node_owner("k2", 0);
    sim.set_node_owner("k3", 0);
    // The lair and the teammate's camp are the two ownerships that could be counted by mistake.
    // Either of them would raise the first case from 2.5 to 3.0.
    sim.set_node_owner("lair", 0);  // the lair is not a camp
    sim.set_node_owner("k4", 2);    // a teammate's camp
    EXPECT_EQ(sim.bravery_regen_of(0), c.regen0);
    EXPECT_EQ(sim.bravery_regen_of(1), 1.0);
    sim.step();
    EXPECT_EQ(sim.players[0].bravery, 100.0 + c.regen0 * DT);
    EXPECT_EQ(sim.players[1].bravery, 100.0 + 1.0 * DT);
  }
}

TEST(SimEconomy, MarketPaysTheOwnersCurrentGrade) {
  Simulation sim = make_sim(line_map(), make_data(market_files(5.0)));
  sim.set_node_owner("camp_a", 0);
  sim.players[0].gold = 1000.0;
  ASSERT_TRUE(ok(sim.cmd_build(0, "market", "camp_a")));
  // After 100 ticks the timer is still a hair under 5, so the gold is only what building left:
  // 1000 - 150 = 850. This places the upgrade directly before the tick that pays.
  sim.run_ticks(100);
  EXPECT_EQ(sim.players[0].gold, 850.0);
  // The grade is read when the market pays, not when its period began. The upgrade costs 100,
  // leaving 750, and the very next tick pays 11 instead of the 10 of grade 0.
  CommandResult up = sim.cmd_upgrade_building(0, "market");  // grade 1 for 100 gold
  ASSERT_TRUE(ok(up)) << up.dump();
  sim.step();  // tick 101 pays at grade 1
  EXPECT_EQ(sim.players[0].gold, 750.0 + 11.0);
  EXPECT_EQ(sim.players[0].stats.gold_earned, 11.0);
  sim.players[0].set_building_grade("market", 5);
  sim.run_ticks(100);
  EXPECT_EQ(sim.players[0].gold, 761.0 + 15.0);
  // Only income is counted here, 11 + 15; the 150 and 100 gold spent are not taken off.
  EXPECT_EQ(sim.players[0].stats.gold_earned, 26.0);
}

TEST(SimEconomy, MarketTimerStaysWithTheBuilding) {
  Simulation sim = make_sim(line_map(), make_data(market_files(5.0)));
  SimBuilding& m = put_building(sim, "market", 0, "camp_a");
  const int64_t id = m.id;
  // The new owner gets a grade of his own, so that the amount tells whose grade was used: 12 at
  // his grade 2, against 10 at the first owner's grade 0.
  sim.players[1].set_building_grade("market", 2);
  sim.run_ticks(50);
  EXPECT_EQ(sim.players[0].gold, 200.0);
  sim.get_building(id)->owner_id = 1;  // the timer is kept through the change
  // 50 ticks have already run, and the payment still comes on tick 101 of the match. A timer
  // restarted by the change of owner would need 101 ticks more and pay nothing within these 60.
  std::vector<int64_t> got = payment_ticks(sim, 60, 1);
  EXPECT_EQ(got, std::vector<int64_t>{101});
  EXPECT_EQ(sim.players[1].gold, 212.0);
  EXPECT_EQ(sim.players[0].gold, 200.0);
}

TEST(SimEconomy, MarketsPayEachAndCatchUpInOneTick) {
  Simulation sim = make_sim(line_map(), make_data(market_files(5.0)));
  SimBuilding& a = put_building(sim, "market", 0, "camp_a");
  SimBuilding& b = put_building(sim, "market", 0, "camp_b");
  put_building(sim, "forge", 0, "camp_b");  // not a market: never pays
  a.income_timer = 9.99;                    // two periods at once
  b.income_timer = 4.0;
  sim.step();
  EXPECT_EQ(sim.players[0].gold, 220.0);
  // 9.99 + 0.05 is 10.04, so two periods are paid and about 0.04 stays. The expected value takes
  // off 5 twice, in the same order as the payments, to match bit for bit. The other market reaches
  // only 4.05 and pays nothing, hence 20 gold in all.
  EXPECT_EQ(sim.get_building(1)->income_timer, 9.99 + DT - 5.0 - 5.0);
  EXPECT_EQ(sim.get_building(2)->income_timer, 4.0 + DT);
  EXPECT_EQ(sim.get_building(3)->income_timer, 0.0);
}

TEST(SimEconomy, MarketWithoutAPositivePeriodNeverPays) {
  for (const Value& period : {Value(0), Value(-5.0), Value(nullptr)}) {
    SCOPED_TRACE(period.dump());
    Simulation sim = make_sim(line_map(), make_data(market_files(period)));
    put_building(sim, "market", 0, "camp_a");
    sim.run_ticks(250);
    EXPECT_EQ(sim.players[0].gold, 200.0);
    EXPECT_EQ(sim.players[0].stats.gold_earned, 0.0);
    // 250 ticks add about 12.5 seconds to the timer. Nothing is taken off it, because without a
    // positive period there is no payment to take it off for.
    EXPECT_GT(sim.get_building(1)->income_timer, 12.0);  // it still counts
  }
}

TEST(SimEconomy, DeadPlayersEarnNothingAndTheirHeroesStandStill) {
  auto map = MapBuilder("three")
                 .castle("c0", 0, 0, 0)
                 .castle("c1", 1, 2000, 0)
                 .castle("c2", 2, 1000, 1000)
                 .camp("k", 1000, 0)
                 .road("a", "c0", "k", 1000)
                 .road("b", "k", "c1", 1000)
                 .road("c", "k", "c2", 1000)
                 .build();
  Simulation sim = make_sim(map, make_data(market_files(5.0)));
  SimBuilding& own = put_building(sim, "market", 0, "k");
  SimBuilding& dead = put_building(sim, "market", 2, "k");
  // Both markets are one tick from paying, so the very first tick separates the living owner from
  // the dead one. The living owner's market pays 10; the dead owner's timer stays at 4.99.
  own.income_timer = 4.99;
  dead.income_timer = 4.99;
  sim.players[1].alive = false;
  sim.players[2].alive = false;
  // Player 1's hero is dead and due back; player 2's hero is alive.
  sim.kill_hero(sim.hero_of(1));
  // A remainder below one DT would bring the hero back on the first tick. That it is still 0.01
  // after three ticks shows that the timer itself stands still, and the unchanged number of events
  // that no respawn was logged.
  sim.hero_of(1).respawn_timer = 0.01;
  sim.hero_of(2).mana = 10.0;
  sim.hero_of(0).mana = 10.0;
  const size_t events = sim.events.size();

  sim.run_ticks(3);
  EXPECT_EQ(sim.players[0].gold, 210.0);
  EXPECT_EQ(sim.players[0].bravery, 100.0 + DT + DT + DT);
  EXPECT_EQ(sim.hero_of(0).mana, 10.0 + 5.0 * DT + 5.0 * DT + 5.0 * DT);
  for (int64_t p : {1, 2}) {
    SCOPED_TRACE(p);
    EXPECT_EQ(sim.players[static_cast<size_t>(p)].gold, 200.0);
    EXPECT_EQ(sim.players[static_cast<size_t>(p)].bravery, 100.0);
    EXPECT_EQ(sim.players[static_cast<size_t>(p)].stats.gold_earned, 0.0);
  }
  EXPECT_EQ(sim.get_building(dead.id)->income_timer, 4.99);
  EXPECT_EQ(sim.hero_of(1).state, HeroState::DEAD);
  EXPECT_EQ(sim.hero_of(1).respawn_timer, 0.01);
  EXPECT_EQ(sim.hero_of(2).mana, 10.0);
  EXPECT_EQ(sim.events.size(), events);
}

TEST(SimEconomy, HeroManaGrowsToTheCeilingAndRestartsAfterDeath) {
  Simulation sim = make_sim(line_map());
  double mana = 0.0;
  // Mana grows by 0.25 a tick and reaches 100 after 400 ticks, so the last 50 ticks of this loop
  // check the ceiling.
  for (int i = 0; i < 450; ++i) {
    sim.step();
    mana = std::min(mana + 5.0 * DT, 100.0);
    ASSERT_EQ(sim.hero_of(0).mana, mana) << "tick " << sim.tick;
  }
  EXPECT_EQ(sim.hero_of(0).mana, 100.0);

  sim.kill_hero(sim.hero_of(0));
  EXPECT_EQ(sim.hero_of(0).mana, 0.0);
  // These 400 ticks include the one on which the hero returns, which gives no mana either; the
  // first 0.25 comes on the tick after the loop.
  for (int i = 0; i < 400; ++i) {
    sim.step();
    ASSERT_EQ(sim.hero_of(0).mana, 0.0) << "tick " << sim.tick;
  }
  ASSERT_EQ(sim.hero_of(0).state, HeroState::AT_NODE);
  sim.step();
  EXPECT_EQ(sim.hero_of(0).mana, 5.0 * DT);
}

TEST(SimEconomy, HeroDeadForeverNeverRespawns) {
  Simulation sim = make_sim(line_map());
  SimHero& h = sim.hero_of(1);
  sim.kill_hero(h);
  h.dead_forever = true;
  // 1000 ticks are well over the 400 that a normal respawn takes. The timer stays at its full
  // 20.0, so it is not even counted down.
  sim.run_ticks(1000);
  EXPECT_EQ(h.state, HeroState::DEAD);
  EXPECT_EQ(h.respawn_timer, 20.0);
  EXPECT_EQ(h.mana, 0.0);
}

// --- movement: who holds whom ------------------------------------------------------------

TEST(SimMovement, BlockersAheadOnTheRoad) {
  // A fighter group of player 0 stands 400 along road r (from c0); whatever
  // is put at coordinate 452 ahead of it caps this tick's step of 5 at 2.
  struct Case {
    const char* label;
    std::function<void(Simulation&)> place;
    double expected;
  };
  const std::vector<Case> cases = {
      {"nothing", [](Simulation&) {}, 405.0},
      {"hostile group coming", [](Simulation& s) { group_on_road(s, 1, {"fighter"}, "r", "c1", 548.0); }, 402.0},
      {"hostile group going away", [](Simulation& s) { group_on_road(s, 1, {"shooter"}, "r", "c0", 452.0); }, 402.0},
      {"group of the other hostile player", [](Simulation& s) { group_on_road(s, 3, {"fighter"}, "r", "c1", 548.0); }, 402.0},
      {"teammate's group", [](Simulation& s) { group_on_road(s, 2, {"fighter"}, "r", "c1", 548.0); }, 405.0},
      {"own group", [](Simulation& s) { group_on_road(s, 0, {"fighter"}, "r", "c1", 548.0); }, 405.0},
      {"hostile group on another road", [](Simulation& s) { group_on_road(s, 1, {"fighter"}, "r2", "c2", 452.0); }, 405.0},
      {"hostile group besieging", [](Simulation& s) { s.spawn_group(1, "c0", "fighter", 1).state = GroupState::AT_NODE; }, 405.0},
      {"hostile hero", [](Simulation& s) { hero_on_road(s, 1, "r", "c1", 548.0); }, 402.0},
      {"teammate's hero", [](Simulation& s) { hero_on_road(s, 2, "r", "c1", 548.0); }, 405.0},
      {"dead hostile hero", [](Simulation& s) {
         hero_on_road(s, 1, "r", "c1", 548.0);
         // Only the state changes; his place on the road stays as set above. The result of 405
         // therefore depends on dead heroes being ignored, not on him being somewhere else. The
         // timer below keeps him from returning during the step.
         s.hero_of(1).state = HeroState::DEAD;
         s.hero_of(1).respawn_timer = 10.0;
       }, 405.0},
      {"hostile king", [](Simulation& s) { king_on_road(s, 1, "r", "c1", 548.0); }, 402.0},
      {"dead hostile king", [](Simulation& s) {
         king_on_road(s, 1, "r", "c1", 548.0);
         s.king_of(1).alive = false;
       }, 405.0},
      {"hostile rampart", [](Simulation& s) { put_building(s, "rampart", 1, "", "r", 452.0); }, 402.0},
      {"hostile market on the road", [](Simulation& s) { put_building(s, "market", 3, "", "r", 452.0); }, 402.0},
      {"teammate's tower", [](Simulation& s) { put_building(s, "tower", 2, "", "r", 452.0); }, 405.0},
      {"own rampart", [](Simulation& s) { put_building(s, "rampart", 0, "", "r", 452.0); }, 405.0},
      {"hostile camp building", [](Simulation& s) { put_building(s, "market", 1, "c1"); }, 405.0},
      {"hostile within range: no step back", [](Simulation& s) { group_on_road(s, 1, {"fighter"}, "r", "c1", 580.0); }, 400.0},
      {"hostile level with it", [](Simulation& s) { group_on_road(s, 1, {"fighter"}, "r", "c1", 600.0); }, 405.0},
      {"hostile behind it", [](Simulation& s) { group_on_road(s, 1, {"fighter"}, "r", "c0", 390.0); }, 405.0},
      {"nearest hostile decides", [](Simulation& s) {
         // This one alone would allow a full step, since 500 - 50 is far ahead. The nearer group
         // is added second, so a search that stopped at the first hostile found would give 405
         // instead of 402.
         group_on_road(s, 1, {"fighter"}, "r", "c1", 500.0);  // at 500
         group_on_road(s, 3, {"fighter"}, "r", "c1", 548.0);  // at 452
       }, 402.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Simulation sim = make_sim(duel_map(true));
    // The mover is spawned before the blocker and so has the lower id. It moves first and finds
    // the blocker still at the coordinate given in the table; in the other order a hostile group
    // would already have taken its own step.
    const int64_t mover = group_on_road(sim, 0, {"fighter"}, "r", "c0", 400.0).id;
    c.place(sim);
    sim.step();
    ASSERT_NE(sim.get_group(mover), nullptr);
    EXPECT_EQ(sim.get_group(mover)->progress, c.expected);
    EXPECT_EQ(sim.get_group(mover)->state, GroupState::ON_ROAD);
  }
}

TEST(SimMovement, EachKindOfMoverUsesItsOwnRanges) {
  // The mover of player 0 stands 400 along road r from c0; player 1 puts a
  // fighter group or a rampart ahead of it.
  enum class Mover { GROUP, HERO, KING };
  struct Case {
    const char* label;
    Mover mover;
    std::vector<std::string> units;  // group units, or the hero's archetype
    bool rampart;
    // The limit is this coordinate minus the mover's range. Rams have a range of 30 against
    // buildings and none against units: a rampart at 432 stops them at 402, while a group at 401
    // lets them take the full 2.5. In a mixed group the shortest range that applies decides, so
    // shooter and ram stop at 402 before the rampart, but ram and shooter use the shooter's 150
    // before a group: 551 - 150 = 401.
    double blocker_coord;
    double expected;
  };
  const std::vector<Case> cases = {
      {"fighters held by a group", Mover::GROUP, {"fighter"}, false, 452.0, 402.0},
      {"rams walk past a group", Mover::GROUP, {"ram", "ram"}, false, 401.0, 402.5},
      {"mixed group: the non-ram range", Mover::GROUP, {"ram", "shooter"}, false, 551.0, 401.0},
      {"shooter held further off", Mover::GROUP, {"shooter"}, false, 551.0, 401.0},
      // Heroes move after groups: the group first steps from 457 to 452.
      {"melee hero held by a group", Mover::HERO, {"melee"}, false, 457.0, 402.0},
      {"ranged hero held far off", Mover::HERO, {"ranged"}, false, 452.0, 400.0},
      {"king never held by a group", Mover::KING, {}, false, 401.0, 402.5},
      {"fighters held by a rampart", Mover::GROUP, {"fighter"}, true, 432.0, 400.0},
      {"rams held by a rampart at their range", Mover::GROUP, {"ram"}, true, 432.0, 402.0},
      {"mixed group: the shortest range of all", Mover::GROUP, {"shooter", "ram"}, true, 432.0, 402.0},
      {"shooter held by a rampart", Mover::GROUP, {"shooter"}, true, 551.0, 401.0},
      {"melee hero held by a rampart", Mover::HERO, {"melee"}, true, 452.0, 402.0},
      {"king never held by a rampart", Mover::KING, {}, true, 401.0, 402.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Simulation sim = make_sim(duel_map());
    std::function<double()> progress;
    if (c.mover == Mover::GROUP) {
      // Spawned before the blocking group below, so a mover that is a group takes its step against
      // the blocker's starting place. Heroes move after groups whatever the order of set-up.
      const int64_t id = group_on_road(sim, 0, c.units, "r", "c0", 400.0).id;
      progress = [&sim, id] { return sim.get_group(id)->progress; };
    } else if (c.mover == Mover::HERO) {
      sim.hero_of(0).archetype = c.units[0];
      hero_on_road(sim, 0, "r", "c0", 400.0);
      progress = [&sim] { return sim.hero_of(0).progress; };
    } else {
      king_on_road(sim, 0, "r", "c0", 400.0);
      progress = [&sim] { return sim.king_of(0).progress; };
    }
    if (c.rampart)
      put_building(sim, "rampart", 1, "", "r", c.blocker_coord);
    else
      group_on_road(sim, 1, {"fighter", "fighter", "fighter"}, "r", "c1", 1000.0 - c.blocker_coord);
    sim.step();
    EXPECT_EQ(progress(), c.expected);
  }
}

TEST(SimMovement, ZeroRangeClosesRightUpToTheHostile) {
  // A range of 0 is an engage range: the mover stops level with the hostile
  // ahead, while rams (no range against units) still walk on.
  DataFiles f = fixture_data();
  // A range of 0 must not be read as "no range". The fighter halts at exactly 402, level with the
  // shooter, while the rams beside it go on to 402.5.
  f.units["units"]["fighter"]["attack_range"] = 0;
  Simulation sim = make_sim(duel_map(), make_data(f));
  const int64_t mover = group_on_road(sim, 0, {"fighter"}, "r", "c0", 400.0).id;
  const int64_t rams = group_on_road(sim, 0, {"ram"}, "r", "c0", 400.0).id;
  group_on_road(sim, 1, {"shooter"}, "r", "c1", 598.0);  // at 402
  sim.step();
  EXPECT_EQ(sim.get_group(mover)->progress, 402.0);
  EXPECT_EQ(sim.get_group(rams)->progress, 402.5);
}

TEST(SimMovement, TravellersSeenFromTheOtherEnd) {
  // Coordinates are compared from end a: a mover coming from b (c1) is held
  // by a hostile rampart and by a hostile group at lower coordinates.
  Simulation sim = make_sim(duel_map());
  // Moving from c1, the fighter's coordinate falls as its progress grows: 300 is coordinate 700.
  // The rampart at 648 is 52 ahead, so 2 may be walked, which brings the progress to 302; the
  // second step then adds nothing.
  const int64_t from_b = group_on_road(sim, 1, {"fighter"}, "r", "c1", 300.0).id;  // at 700
  put_building(sim, "rampart", 0, "", "r", 648.0);
  sim.step();
  EXPECT_EQ(sim.get_group(from_b)->progress, 302.0);  // at 698, 50 from the rampart
  sim.step();
  EXPECT_EQ(sim.get_group(from_b)->progress, 302.0);
}

TEST(SimMovement, GroupsMoveOneAfterAnotherInIdOrder) {
  // Two hostile fighter groups 58 apart close in; the one moving second sees
  // the first one's new place.
  struct Case {
    bool player0_first;
    double coord0, coord1;
  };
  // The groups start at 400 and 458. If player 0 goes first he takes his full 5 to 405, and the
  // other may only close to 455. If player 1 goes first he steps to 453, and player 0 may only
  // reach 403. Both orders end with a gap of 50.
  for (const Case& c : std::vector<Case>{{true, 405.0, 455.0}, {false, 403.0, 453.0}}) {
    SCOPED_TRACE(c.player0_first);
    Simulation sim = make_sim(duel_map());
    int64_t g0 = -1, g1 = -1;
    if (c.player0_first) {
      g0 = group_on_road(sim, 0, {"fighter"}, "r", "c0", 400.0).id;
      g1 = group_on_road(sim, 1, {"fighter"}, "r", "c1", 542.0).id;
    } else {
      g1 = group_on_road(sim, 1, {"fighter"}, "r", "c1", 542.0).id;
      g0 = group_on_road(sim, 0, {"fighter"}, "r", "c0", 400.0).id;
    }
    sim.step();
    EXPECT_EQ(sim.edge_coord("r", "c0", sim.get_group(g0)->progress), c.coord0);
    EXPECT_EQ(sim.edge_coord("r", "c1", sim.get_group(g1)->progress), c.coord1);
  }
}

TEST(SimMovement, ArrivalsWaitUntilEveryGroupHasMoved) {
  // The group reaching c1 this tick still holds the hostile group behind it.
  Simulation sim = make_sim(duel_map());
  const int64_t front = group_on_road(sim, 0, {"fighter"}, "r", "c0", 998.0).id;
  const int64_t behind = group_on_road(sim, 1, {"fighter"}, "r", "c0", 950.0).id;
  sim.step();
  EXPECT_EQ(sim.get_group(front)->state, GroupState::AT_NODE);
  EXPECT_EQ(sim.get_group(front)->node_id, "c1");
  // The leading group steps from 998 to 1003, past the end of the road, and still counts at that
  // coordinate: 1003 - 50 = 953. If it were cut to 1000 first, the follower would stay at 950; if
  // it had already left the road, the follower would take its full step to 955.
  EXPECT_EQ(sim.get_group(behind)->progress, 953.0);
}

TEST(SimMovement, HeroesMoveAfterGroups) {
  // A hostile group and a hero 60 apart: the group moves first even though
  // the hero's owner id is lower, and the hero then closes to his range.
  Simulation sim = make_sim(duel_map());
  hero_on_road(sim, 0, "r", "c0", 400.0);
  const int64_t g = group_on_road(sim, 1, {"fighter"}, "r", "c1", 540.0).id;  // at 460
  sim.step();
  EXPECT_EQ(sim.get_group(g)->progress, 545.0);  // at 455
  EXPECT_EQ(sim.hero_of(0).progress, 405.0);     // 50 from it
}

TEST(SimMovement, EqualRangesHaltAtThatGap) {
  Simulation sim = make_sim(duel_map());
  sim.spawn_group(0, "c0", "fighter", 3);
  sim.spawn_group(1, "c1", "fighter", 3);
  ASSERT_TRUE(ok(sim.cmd_send_group(0, 1, "r")));
  ASSERT_TRUE(ok(sim.cmd_send_group(1, 2, "r")));
  // Both close in by 5 a tick, so 95 ticks bring them to 475 and 525, exactly their common range
  // of 50 apart. The further 30 ticks show that neither creeps forward while they fight.
  sim.run_ticks(95);
  const SimGroup& a = *sim.get_group(1);
  const SimGroup& b = *sim.get_group(2);
  EXPECT_EQ(a.progress, 475.0);
  EXPECT_EQ(sim.edge_coord("r", "c1", b.progress), 525.0);
  sim.run_ticks(30);  // fighting, not moving
  EXPECT_EQ(sim.get_group(1)->progress, 475.0);
  EXPECT_EQ(sim.get_group(2)->progress, 475.0);
  EXPECT_EQ(sim.get_group(1)->state, GroupState::ON_ROAD);
  EXPECT_EQ(sim.get_group(2)->state, GroupState::ON_ROAD);
}

TEST(SimMovement, LongerRangeHaltsFirstAndTheOtherClosesIn) {
  Simulation sim = make_sim(duel_map());
  const int64_t fighters = sim.spawn_group(0, "c0", "fighter", 4).id;
  const int64_t shooters = sim.spawn_group(1, "c1", "shooter", 4).id;
  ASSERT_TRUE(ok(sim.cmd_send_group(0, fighters, "r")));
  ASSERT_TRUE(ok(sim.cmd_send_group(1, shooters, "r")));
  auto coord_f = [&] { return sim.get_group(fighters)->progress; };
  auto coord_s = [&] { return 1000.0 - sim.get_group(shooters)->progress; };

  // Step until the shooters stop: they are then within their range, less
  // than one fighter step plus one shooter step inside it.
  double last = coord_s();
  // Caps the loop, so that shooters that kept moving fail the test instead of hanging it. The gap
  // closes by 7.5 a tick from 1000, so the stop is expected after a little over 110 ticks.
  int guard = 0;
  for (;;) {
    sim.step();
    ASSERT_LT(++guard, 200);
    if (coord_s() == last) break;
    last = coord_s();
  }
  // After 113 ticks the gap is 152.5. The fighters move first on the next tick and bring it to
  // 147.5, so the shooters find a hostile already inside their 150 and stay put.
  const double gap = coord_s() - coord_f();
  EXPECT_LE(gap, 150.0);
  EXPECT_GT(gap, 150.0 - 7.5);

  // The fighters still have 97.5 to walk before they are 50 away, which takes 20 ticks, so 40
  // leave time to spare.
  sim.run_ticks(40);
  EXPECT_EQ(coord_s(), last);
  EXPECT_EQ(coord_s() - coord_f(), 50.0);
  EXPECT_EQ(sim.get_group(fighters)->state, GroupState::ON_ROAD);
  EXPECT_EQ(sim.get_group(shooters)->state, GroupState::ON_ROAD);
}

TEST(SimMovement, HeldByARampartUntilItIsGone) {
  Simulation sim = make_sim(duel_map());
  const int64_t g = sim.spawn_group(0, "c0", "fighter", 1).id;
  const int64_t rampart = put_building(sim, "rampart", 1, "", "r", 600.0).id;
  ASSERT_TRUE(ok(sim.cmd_send_group(0, g, "r")));
  sim.run_ticks(110);
  EXPECT_EQ(sim.get_group(g)->progress, 550.0);
  sim.run_ticks(50);
  EXPECT_EQ(sim.get_group(g)->progress, 550.0);
  EXPECT_EQ(sim.get_group(g)->state, GroupState::ON_ROAD);

  // Taking the building out of the map directly frees the road without waiting for it to be
  // destroyed. From 550 there are 450 left, which at 5 a tick is 90 steps: still on the road after
  // 89, arrived on the next.
  sim.buildings.erase(rampart);
  sim.run_ticks(89);
  EXPECT_EQ(sim.get_group(g)->state, GroupState::ON_ROAD);
  sim.step();
  EXPECT_EQ(sim.get_group(g)->state, GroupState::AT_NODE);
  EXPECT_EQ(sim.get_group(g)->node_id, "c1");
}

TEST(SimMovement, RamsPassHostileGroupsButStopAtATowerUntilItFalls) {
  // Rams walk through a hostile fighter group without slowing down.
  {
    Simulation sim = make_sim(duel_map());
    const int64_t rams = group_on_road(sim, 0, {"ram"}, "r", "c0", 100.0).id;
    const int64_t fighters = group_on_road(sim, 1, {"fighter"}, "r", "c1", 840.0).id;  // at 160
    sim.run_ticks(40);
    EXPECT_EQ(sim.get_group(rams)->progress, 200.0);
    ASSERT_NE(sim.get_group(fighters), nullptr);
    EXPECT_GT(sim.get_group(fighters)->progress, 800.0);  // behind the ram, free again
    // Passing the fighters must cost no time. The rams need 360 steps of 2.5 for the 900 from 100
    // to the end; 40 are done, so 319 more leave them at 997.5 and one more brings them in.
    sim.run_ticks(319);
    EXPECT_EQ(sim.get_group(rams)->state, GroupState::ON_ROAD);
    sim.step();
    EXPECT_EQ(sim.get_group(rams)->state, GroupState::AT_NODE);
    EXPECT_EQ(sim.get_group(rams)->node_id, "c1");
  }
  // A tower holds them at their range until they have destroyed it.
  {
    Simulation sim = make_sim(duel_map());
    const int64_t rams = group_on_road(sim, 0, {"ram", "ram", "ram", "ram"}, "r", "c0", 0.0).id;
    const int64_t tower = put_building(sim, "tower", 1, "", "r", 500.0).id;
    // The tower at 500 minus the rams' range of 30 gives 470, reached in exactly 188 steps from 0.
    sim.run_ticks(188);  // 470 at 2.5 a tick
    EXPECT_EQ(sim.get_group(rams)->progress, 470.0);
    int64_t fell = -1;
    for (int i = 0; i < 400 && fell < 0; ++i) {
      sim.step();
      if (!sim.get_building(tower)) {
        fell = sim.tick;
      } else {
        // Checked on each tick while the tower stands, so rams that edged forward during the siege
        // would be caught at once and not only at the end.
        ASSERT_EQ(sim.get_group(rams)->progress, 470.0) << "tick " << sim.tick;
      }
    }
    ASSERT_GT(fell, 0) << "the tower never fell";
    ASSERT_NE(sim.get_group(rams), nullptr);
    EXPECT_EQ(sim.get_group(rams)->progress, 470.0);  // the tower falls after movement
    sim.step();
    EXPECT_EQ(sim.get_group(rams)->progress, 472.5);
  }
}

// --- arrivals ---------------------------------------------------------------------------------

TEST(SimArrival, WhereAGroupEndsUp) {
  // A rider group of player 0 one tick from the end of a road. Player 2 is
  // the teammate, player 1 the enemy.
  struct Case {
    const char* label;
    std::string road;
    std::function<void(Simulation&)> setup;
    GroupState state;
    int64_t host;  // the group it merges into, -1 when it stays itself
  };
  const std::vector<Case> cases = {
      {"own camp, nobody there", "rx", [](Simulation& s) { s.set_node_owner("x", 0); }, GroupState::IN_CAMP, -1},
      {"own camp with own groups", "rx",
       [](Simulation& s) {
         s.set_node_owner("x", 0);
         s.spawn_group(0, "x", "shooter", 1);  // 5
         s.spawn_group(0, "x", "ram", 1);      // 6
       },
       GroupState::IN_CAMP, 5},
      {"own camp, own group besieging there is no host", "rx",
       [](Simulation& s) {
         s.set_node_owner("x", 0);
         s.spawn_group(0, "x", "shooter", 1).state = GroupState::AT_NODE;
       },
       GroupState::IN_CAMP, -1},
      {"teammate's camp with his group", "rx",
       [](Simulation& s) {
         s.set_node_owner("x", 2);
         s.spawn_group(2, "x", "shooter", 1);
       },
       GroupState::IN_CAMP, -1},
      {"teammate's camp with own group", "rx",
       [](Simulation& s) {
         s.set_node_owner("x", 2);
         s.spawn_group(2, "x", "ram", 1);      // 5
         s.spawn_group(0, "x", "shooter", 1);  // 6
       },
       GroupState::IN_CAMP, 6},
      {"neutral camp with its garrison", "rx", [](Simulation&) {}, GroupState::AT_NODE, -1},
      {"neutral camp, empty", "rx", [](Simulation& s) { s.set_node_owner("x", NEUTRAL); }, GroupState::AT_NODE, -1},
      {"hostile camp", "rx", [](Simulation& s) { s.set_node_owner("x", 1); }, GroupState::AT_NODE, -1},
      {"hostile camp where a hostile group stands", "rx",
       [](Simulation& s) {
         s.set_node_owner("x", 1);
         s.spawn_group(1, "x", "shooter", 1);
       },
       GroupState::AT_NODE, -1},
      {"the lair", "rl", [](Simulation&) {}, GroupState::AT_NODE, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Simulation sim = make_sim(arrival_map({{"neutral_1", 1}}));  // the garrison is group 1
    // Leaves room above the garrison's id, so that the host ids 5 and 6 in the table do not depend
    // on how many groups the map itself creates. The arriving riders are spawned after the set-up
    // and take a higher id than any possible host.
    sim._next_group_id = 5;  // set-up groups start at 5
    c.setup(sim);
    // Taken before the riders exist. They weigh 20 each, and the total must be 40 higher both on
    // the road and after arrival, so a merge neither loses nor doubles population.
    const int64_t pop = sim.get_pop(0);
    const size_t groups = sim.groups.size();
    SimGroup& g = group_on_road(sim, 0, {"rider", "rider"}, c.road, "c0", sim.map().edge_length(c.road) - 1.0);
    const int64_t id = g.id;
    // Saved before the step, because arrival clears to_node and a merge removes the arriving group
    // altogether.
    const std::string dest = g.to_node;
    EXPECT_EQ(sim.get_pop(0), pop + 40);
    sim.step();
    EXPECT_EQ(sim.get_pop(0), pop + 40);
    if (c.host >= 0) {
      EXPECT_EQ(sim.get_group(id), nullptr);
      EXPECT_EQ(sim.groups.size(), groups);
      const SimGroup* host = sim.get_group(c.host);
      ASSERT_NE(host, nullptr);
      EXPECT_EQ(types_of(*host), (std::vector<std::string>{"shooter", "rider", "rider"}));
      EXPECT_EQ(host->state, GroupState::IN_CAMP);
      EXPECT_EQ(host->node_id, dest);
    } else {
      ASSERT_NE(sim.get_group(id), nullptr);
      const SimGroup& arrived = *sim.get_group(id);
      EXPECT_EQ(arrived.state, c.state);
      EXPECT_EQ(arrived.node_id, dest);
      EXPECT_EQ(arrived.edge_id, "");
      EXPECT_EQ(arrived.from_node, "");
      EXPECT_EQ(arrived.to_node, "");
      EXPECT_EQ(arrived.progress, 0.0);
      EXPECT_EQ(types_of(arrived), (std::vector<std::string>{"rider", "rider"}));
      EXPECT_EQ(sim.groups.size(), groups + 1);
      for (const auto& [other_id, other] : sim.groups) {
        // Set-up groups hold one unit each, so any higher count would mean that one of them had
        // swallowed the riders, a teammate's or a besieging group included. The garrison is left
        // out because its size comes from the map.
        if (other_id != id && other.owner_id != NEUTRAL) {
          EXPECT_EQ(other.unit_count(), 1);
        }
      }
    }
  }
}

TEST(SimArrival, MergeKeepsTheHostsIdAndPutsNewcomersBehind) {
  Simulation sim = make_sim(line_map());
  sim.set_node_owner("camp_a", 0);
  const int64_t host = sim.spawn_group(0, "camp_a", "rider", 2).id;
  sim.get_group(host)->units[1]->hp_lost = 5.0;
  const int64_t second = sim.spawn_group(0, "camp_a", "ram", 1).id;
  SimGroup& arriving = group_on_road(sim, 0, {"shooter", "fighter"}, "r0a", "c0", 999.0);
  // Different damage on the host's second unit (5) and on the first newcomer (7) lets the test
  // follow single units through the merge, not just their types.
  arriving.units[0]->hp_lost = 7.0;
  const int64_t id = arriving.id;
  sim.step();
  EXPECT_EQ(sim.get_group(id), nullptr);
  ASSERT_NE(sim.get_group(host), nullptr);
  const SimGroup& h = *sim.get_group(host);
  EXPECT_EQ(types_of(h), (std::vector<std::string>{"rider", "rider", "shooter", "fighter"}));
  EXPECT_EQ(h.units[1]->hp_lost, 5.0);
  EXPECT_EQ(h.units[2]->hp_lost, 7.0);  // the unit records travel with the units
  // An arrival joins only the lowest-numbered group of its owner in the camp. It does not pull the
  // other stationed groups together, as _merge_stationed_at does below, so the ram stays alone.
  EXPECT_EQ(sim.get_group(second)->unit_count(), 1);
}

TEST(SimArrival, TwoGroupsReachingAnEmptyCampTogetherMerge) {
  Simulation sim = make_sim(line_map());
  sim.set_node_owner("camp_a", 0);
  sim.set_node_owner("camp_b", 0);
  const int64_t first = group_on_road(sim, 0, {"fighter"}, "r0a", "c0", 998.0).id;
  // Both pass the end of their roads on the same tick, from 998 by 5 and from 996 by 10. Arrivals
  // are taken one after another in id order: the first settles in the empty camp and is then the
  // host the second joins.
  const int64_t second = group_on_road(sim, 0, {"rider"}, "rab", "camp_b", 996.0).id;
  sim.step();
  ASSERT_NE(sim.get_group(first), nullptr);
  EXPECT_EQ(sim.get_group(second), nullptr);
  EXPECT_EQ(types_of(*sim.get_group(first)), (std::vector<std::string>{"fighter", "rider"}));
  EXPECT_EQ(sim.get_group(first)->state, GroupState::IN_CAMP);
}

TEST(SimArrival, CampLostOnTheWayIsBesieged) {
  for (int64_t new_owner : {int64_t{1}, NEUTRAL}) {
    SCOPED_TRACE(new_owner);
    Simulation sim = make_sim(line_map());
    sim.set_node_owner("camp_a", 0);
    CommandResult made = sim.cmd_create_units(0, "fighter", 2);
    const int64_t id = made["group_id"].get<int64_t>();
    ASSERT_TRUE(ok(sim.cmd_send_group(0, id, "r0a")));
    sim.run_ticks(100);
    // The owner changes when the fighters are half-way, 500 of 1000. What counts is who owns the
    // camp on arrival, not who owned it when the group set out.
    sim.set_node_owner("camp_a", new_owner);
    sim.run_ticks(100);
    ASSERT_NE(sim.get_group(id), nullptr);
    EXPECT_EQ(sim.get_group(id)->state, GroupState::AT_NODE);
    EXPECT_EQ(sim.get_group(id)->node_id, "camp_a");
  }
}

TEST(SimArrival, HeroesAndKingsArriveWhoeverOwnsTheNode) {
  Simulation sim = make_sim(duel_map());
  // Both reach an enemy castle on the same tick: the hero from 998 by 5, the king from 999 by 2.5.
  // Unlike groups, they end in the same state whoever owns the node.
  hero_on_road(sim, 0, "r", "c0", 998.0);
  king_on_road(sim, 1, "r", "c1", 999.0);  // behind the hero, towards the hostile castle
  sim.step();
  const SimHero& h = sim.hero_of(0);
  EXPECT_EQ(h.state, HeroState::AT_NODE);
  EXPECT_EQ(h.node_id, "c1");
  EXPECT_EQ(h.edge_id, "");
  EXPECT_EQ(h.from_node, "");
  EXPECT_EQ(h.to_node, "");
  EXPECT_EQ(h.progress, 0.0);
  const SimKing& k = sim.king_of(1);
  EXPECT_EQ(k.state, KingState::AT_NODE);
  EXPECT_EQ(k.node_id, "c0");
  EXPECT_EQ(k.edge_id, "");
  EXPECT_EQ(k.progress, 0.0);
}

TEST(SimArrival, DeadKingsDoNotTravel) {
  Simulation sim = make_sim(duel_map());
  king_on_road(sim, 0, "r", "c0", 300.0);
  sim.king_of(0).alive = false;
  // A living king would cover 12.5 in these five ticks. The dead one stays at 300 and keeps the
  // state ON_ROAD, so code that looks for kings on roads has to check `alive` as well.
  sim.run_ticks(5);
  EXPECT_EQ(sim.king_of(0).progress, 300.0);
  EXPECT_EQ(sim.king_of(0).state, KingState::ON_ROAD);
}

TEST(SimArrival, MergeStationedGroupsPerOwner) {
  Simulation sim = make_sim(arrival_map());
  sim.set_node_owner("x", 0);
  const int64_t a = sim.spawn_group(0, "x", "fighter", 1).id;  // host of 0
  const int64_t b = sim.spawn_group(2, "x", "rider", 1).id;    // host of 2 (teammate)
  const int64_t c = sim.spawn_group(0, "x", "shooter", 2).id;
  SimGroup& besieging = sim.spawn_group(0, "x", "ram", 1);
  // Standing at the node is not enough to take part in the merge: a group in this state is neither
  // host nor guest, though its owner also holds the camp. It keeps its id and its single ram
  // below.
  besieging.state = GroupState::AT_NODE;
  const int64_t d = besieging.id;
  const int64_t e = sim.spawn_group(2, "x", "fighter", 1).id;
  const int64_t f = sim.spawn_group(0, "c0", "rider", 1).id;  // elsewhere
  const int64_t g = sim.spawn_group(0, "x", "ram", 1).id;
  const int64_t h = sim.spawn_group(1, "x", "fighter", 1).id;  // an enemy standing there

  // Called directly, without a step, so nothing moves or fights in between. Groups in the camp
  // join the lowest id of the same owner: the two groups of player 0 spawned third and seventh go
  // into the first, in that order, and player 2's fighter goes into his rider group.
  sim._merge_stationed_at("x");
  EXPECT_EQ(Simulation::sorted_ids(sim.groups), (std::vector<int64_t>{a, b, d, f, h}));
  EXPECT_EQ(types_of(*sim.get_group(a)), (std::vector<std::string>{"fighter", "shooter", "shooter", "ram"}));
  EXPECT_EQ(types_of(*sim.get_group(b)), (std::vector<std::string>{"rider", "fighter"}));
  EXPECT_EQ(sim.get_group(d)->unit_count(), 1);
  (void)c;
  (void)e;
  (void)g;
}
