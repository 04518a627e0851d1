// The bot player without a match: the composition of a wave, its random
// source and the attack plans against the shipped maps (its matches over
// loopback connections are in BotPlayerTest.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "net/BotPlayer.h"
#include "net/NetClient.h"
#include "sim/SimMap.h"
#include "tests/SimFixtures.h"
#include "tests/TestSupport.h"

namespace vh {

// Phases print by name in failure messages.
[[maybe_unused]] static void PrintTo(BotPlayer::AttackPhase p, std::ostream* os) { *os << BotPlayer::phase_name(p); }

namespace {

using Batch = std::vector<std::pair<std::string, int64_t>>;

std::shared_ptr<const SimData> shipped_data() {
  static const auto data = std::make_shared<const SimData>(SimData::load_from_dir(VH_SOURCE_DATA_DIR));
  return data;
}

// --- the composition of a wave --------------------------------------------------------

// Fixture costs: fighter 10, shooter 15, rider 20, ram 30; bravery cap 200.
struct WaveCase {
  const char* name;
  std::vector<std::pair<std::string, double>> comp;
  double budget;  ///< a negative value stands for the bravery cap
  Batch expected;
};
void PrintTo(const WaveCase& c, std::ostream* os) { *os << c.name; }

class BotWaveBatch : public ::testing::TestWithParam<WaveCase> {};

TEST_P(BotWaveBatch, SpendsTheBudgetByWeightWithoutOverspending) {
  const WaveCase& c = GetParam();
  auto data = test::make_data();
  ASSERT_TRUE(data->errors.empty());
  NetClient idle_connector;
  BotPlayer bot(idle_connector, BotPlayer::ROLE_ATTACKER, data);
  if (!c.comp.empty()) bot.comp = c.comp;
  const double budget = c.budget < 0 ? read_num(data->game, "bravery_cap", 0.0) : c.budget;

  const Batch got = bot._wave_batch(budget);
  EXPECT_EQ(got, c.expected);

  // Whatever the weights: positive counts, no overspending, and what is left
  // cannot pay one more unit of the cheapest type that has a cost.
  int64_t spent = 0, cheapest = 0;
  for (const auto& [type, count] : got) {
    EXPECT_GT(count, 0) << type;
    spent += data->bravery_cost(type) * count;
  }
  for (const auto& [type, weight] : bot.comp) {
    const int64_t cost = data->bravery_cost(type);
    if (cost > 0 && (cheapest == 0 || cost < cheapest)) cheapest = cost;
  }
  EXPECT_LE(static_cast<double>(spent), budget);
  if (!got.empty()) {
    EXPECT_LT(budget - static_cast<double>(spent), static_cast<double>(cheapest));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, BotWaveBatch,
    ::testing::Values(
        // The default composition puts the whole cap into fighters.
        WaveCase{"default_comp_whole_cap", {}, -1, {{"fighter", 20}}},
        WaveCase{"single_type_takes_the_whole_part", {{"rider", 1.0}}, 119, {{"rider", 5}}},
        // 0.5 / 0.3 / 0.2 of 200: 10 fighters, 2 riders, 4 shooters, nothing left.
        WaveCase{"mixed_whole_cap",
                 {{"fighter", 0.5}, {"shooter", 0.3}, {"rider", 0.2}},
                 -1,
                 {{"fighter", 10}, {"rider", 2}, {"shooter", 4}}},
        // Of 199: 9 fighters, 1 rider, 3 shooters cost 155; the 44 left buy 4 fighters.
        WaveCase{"mixed_leftover_goes_to_the_cheapest",
                 {{"fighter", 0.5}, {"shooter", 0.3}, {"rider", 0.2}},
                 199,
                 {{"fighter", 13}, {"rider", 1}, {"shooter", 3}}},
        WaveCase{"weights_need_not_add_up_to_one_and_types_come_alphabetically",
                 {{"shooter", 2.0}, {"fighter", 2.0}},
                 100,
                 {{"fighter", 5}, {"shooter", 3}}},
        // 0.05 of 100 pays no fighter; the 20 the riders leave pay two, appended.
        WaveCase{"cheapest_type_without_a_pair_is_appended",
                 {{"fighter", 0.05}, {"rider", 0.95}},
                 100,
                 {{"rider", 4}, {"fighter", 2}}},
        // A type without a bravery cost takes no units, but its weight counts.
        WaveCase{"type_without_cost_is_skipped", {{"ghost", 1.0}, {"fighter", 1.0}}, 100, {{"fighter", 10}}},
        WaveCase{"budget_below_the_cheapest_unit", {{"fighter", 1.0}, {"ram", 1.0}}, 9, {}},
        WaveCase{"zero_weights", {{"fighter", 0.0}, {"shooter", 0.0}}, 200, {}},
        WaveCase{"negative_weight_sum", {{"fighter", -1.0}}, 200, {}}),
    [](const ::testing::TestParamInfo<WaveCase>& info) { return std::string(info.param.name); });

TEST(BotWaveBatchShipped, MixedCompositionOfTheBraveryCap) {
  // Shipped costs: fighter 10, rider 14, shooter 12; cap 120.
  NetClient idle_connector;
  BotPlayer bot(idle_connector, BotPlayer::ROLE_ATTACKER, shipped_data());
  const double cap = read_num(shipped_data()->game, "bravery_cap", 0.0);
  EXPECT_EQ(bot._wave_batch(cap), (Batch{{"fighter", 12}}));
  bot.comp = {{"fighter", 0.5}, {"shooter", 0.3}, {"rider", 0.2}};
  EXPECT_EQ(bot._wave_batch(cap), (Batch{{"fighter", 7}, {"rider", 1}, {"shooter", 3}}));
}

// --- the random source ----------------------------------------------------------------

TEST(BotRngTest, IsSplitMix64AndReproducesASeed) {
  // The published SplitMix64 outputs for seed 0.
  BotRng zero(0);
  EXPECT_EQ(zero.next(), 0xe220a8397b1dcdafull);
  EXPECT_EQ(zero.next(), 0x6e789e6aa1b965f4ull);
  EXPECT_EQ(zero.next(), 0x06c45d188009454full);

  // The pauses of seat 0 of run 0 with seed 1 (seed 100000).
  const std::vector<int64_t> expected{0, 4, 3, 1, 1, 4, 2, 2, 0, 0, 3, 1};
  for (int repeat = 0; repeat < 2; ++repeat) {
    BotRng rng(100000);
    std::vector<int64_t> got;
    for (size_t i = 0; i < expected.size(); ++i) got.push_back(rng.below(5));
    EXPECT_EQ(got, expected);
  }
  BotRng a(100000), b(100001);
  std::vector<uint64_t> da, db;
  for (int i = 0; i < 4; ++i) {
    da.push_back(a.next());
    db.push_back(b.next());
  }
  EXPECT_NE(da, db);
}

TEST(BotRngTest, BelowStaysInRange) {
  BotRng rng(7);
  std::set<int64_t> seen;
  for (int i = 0; i < 500; ++i) {
    const int64_t v = rng.below(5);
    ASSERT_GE(v, 0);
    ASSERT_LE(v, 4);
    seen.insert(v);
  }
  EXPECT_EQ(seen.size(), 5u);
  EXPECT_EQ(rng.below(1), 0);
  EXPECT_EQ(rng.below(0), 0);
}

// --- the attack plans ------------------------------------------------------------------

class BotPlanTable : public ::testing::TestWithParam<const char*> {};

TEST_P(BotPlanTable, EveryPlanFollowsTheRoadsOfTheShippedMap) {
  const std::string map_id = GetParam();
  const SimMap map = SimMap::load_from_file(std::string(VH_SOURCE_DATA_DIR) + "/maps/" + map_id + ".json");
  ASSERT_TRUE(map.errors.empty());
  const int slots = map.start_slot_count();
  ASSERT_GT(slots, 0);

  auto joins = [&](const std::string& road, const std::string& x, const std::string& y) {
    const MapEdge* e = map.edge(road);
    return e && ((e->a == x && e->b == y) || (e->a == y && e->b == x));
  };
  std::set<std::string> targeted;
  for (int slot = 0; slot < slots; ++slot) {
    SCOPED_TRACE(map_id + " slot " + std::to_string(slot));
    const AttackPlan* plan = BotPlayer::plan_for(map_id, slot);
    ASSERT_NE(plan, nullptr);
    const std::string castle = map.castle_of_slot(slot);
    const int64_t team = map.team_of_slot(slot);
    EXPECT_EQ(map.node_type(plan->staging_camp), "camp");
    EXPECT_TRUE(joins(plan->staging_road, castle, plan->staging_camp)) << plan->staging_road;
    ASSERT_FALSE(plan->legs.empty());

    std::set<std::string> visited{plan->staging_camp};
    std::string from = plan->staging_camp;
    for (size_t i = 0; i + 1 < plan->legs.size(); ++i) {
      const PlanLeg& leg = plan->legs[i];
      SCOPED_TRACE("leg " + std::to_string(i));
      EXPECT_EQ(map.node_type(leg.camp), "camp") << leg.camp;
      EXPECT_TRUE(joins(leg.road, from, leg.camp)) << leg.road << " from " << from << " to " << leg.camp;
      EXPECT_TRUE(visited.insert(leg.camp).second) << leg.camp << " visited twice";
      from = leg.camp;
    }
    const PlanLeg& last = plan->legs.back();
    EXPECT_EQ(last.camp, "");
    const std::string target = map.edge_other_end(last.road, from);
    EXPECT_EQ(map.node_type(target), "castle") << last.road << " from " << from;
    int64_t target_team = -2;
    for (int s = 0; s < slots; ++s)
      if (map.castle_of_slot(s) == target) target_team = map.team_of_slot(s);
    EXPECT_NE(target_team, team) << target << " is not an enemy castle";
    targeted.insert(target);
  }
  std::set<std::string> castles;
  for (int s = 0; s < slots; ++s) castles.insert(map.castle_of_slot(s));
  EXPECT_EQ(targeted, castles) << "some castle is targeted by no plan";

  EXPECT_EQ(BotPlayer::plan_for(map_id, slots), nullptr);
  EXPECT_EQ(BotPlayer::plan_for(map_id, -1), nullptr);
}

INSTANTIATE_TEST_SUITE_P(ShippedMaps, BotPlanTable, ::testing::Values("map_1v1", "map_2v2", "map_3v3"));

TEST(BotPlanTableUnknown, AnUnknownMapHasNoPlan) { EXPECT_EQ(BotPlayer::plan_for("fixture", 0), nullptr); }

}  // namespace
}  // namespace vh
