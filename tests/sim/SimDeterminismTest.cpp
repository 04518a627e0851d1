// Determinism: two matches fed the same commands between the same ticks go
// through identical states, a copied match carries on exactly like its
// original, the state digest notices a change of any single field, and a
// fixed scripted match ends on the same digest in every build.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/SimFixtures.h"

using namespace vh;
using namespace vh::test;

namespace {

// Final digest of `scripted_match()` run to `kScriptEnd`. It is the same in
// Debug, sanitizer and Release builds; recompute it only after a deliberate
// change of the rules or of the shipped data or map.
constexpr uint64_t kGoldenDigest = 0xb4c6f15b40219798ull;  // 13026364346435999640
constexpr int64_t kScriptEnd = 4000;

struct Shipped {
  std::shared_ptr<const SimData> data;
  std::shared_ptr<const SimMap> map;
};

const Shipped& shipped() {
  static const Shipped s = [] {
    Shipped out;
    out.data = std::make_shared<SimData>(SimData::load_from_dir(VH_SOURCE_DATA_DIR));
    out.map = std::make_shared<SimMap>(
        SimMap::load_from_file(std::string(VH_SOURCE_DATA_DIR) + "/maps/map_1v1.json"));
    return out;
  }();
  return s;
}

// One command of the script, applied between step `tick` and the next.
struct Order {
  int64_t tick;
  std::function<CommandResult(Simulation&)> apply;
};

// The first group of `player` standing at `node` (-1 when none), so that the
// script does not depend on ids worked out by hand.
int64_t group_at(const Simulation& sim, int64_t player, const std::string& node) {
  for (const auto& [id, g] : sim.groups)
    if (g.owner_id == player && g.node_id == node && g.state != GroupState::ON_ROAD) return id;
  return -1;
}

CommandResult send_from(Simulation& sim, int64_t player, const std::string& node,
                        const std::string& road) {
  return sim.cmd_send_group(player, group_at(sim, player, node), road);
}

CommandResult split_from(Simulation& sim, int64_t player, const std::string& node, const Value& counts,
                         const std::string& road) {
  return sim.cmd_split(player, group_at(sim, player, node), counts, road);
}

// A few thousand ticks of both players creating, sending, splitting,
// building, upgrading and moving their heroes on the shipped 1v1 map.
std::vector<Order> scripted_match() {
  using S = Simulation;
  std::vector<Order> script = {
      {0, [](S& s) { return s.cmd_create_units(0, "fighter", 11); }},
      {0, [](S& s) { return s.cmd_create_units(1, "fighter", 6); }},
      {0, [](S& s) { return s.cmd_create_units(1, "shooter", 5); }},
      {0, [](S& s) { return s.cmd_send_hero(0, "r_s1"); }},
      {0, [](S& s) { return s.cmd_send_hero(1, "r_n14"); }},
      {10, [](S& s) { return send_from(s, 0, "castle_s", "r_s1"); }},
      {25, [](S& s) { return split_from(s, 1, "castle_n", {{"fighter", 6}, {"shooter", 3}}, "r_n14"); }},
      {200, [](S& s) { return s.cmd_create_units(1, "fighter", 1); }},
      {290, [](S& s) { return s.cmd_cast_hero(0); }},  // refused: not enough mana
      {400, [](S& s) { return s.cmd_create_units(0, "rider", 4); }},  // refused: not enough bravery
      {500, [](S& s) { return s.cmd_create_units(0, "rider", 4); }},
      {520, [](S& s) { return send_from(s, 0, "castle_s", "r_s2"); }},
      {1530, [](S& s) { return s.cmd_build(0, "market", "camp_1"); }},
      {800, [](S& s) { return s.cmd_create_units(1, "ram", 2); }},
      {1650, [](S& s) { return s.cmd_build(1, "market", "camp_14"); }},
      {900, [](S& s) { return s.cmd_create_units(0, "shooter", 6); }},
      {950, [](S& s) { return send_from(s, 0, "castle_s", "r_s1"); }},
      {1000, [](S& s) { return s.cmd_upgrade_unit(1, "fighter"); }},
      {1100, [](S& s) { return split_from(s, 0, "camp_1", {{"fighter", 3}}, "r_1_4"); }},
      {1200, [](S& s) { return s.cmd_send_hero(0, "r_1_4"); }},
      {1350, [](S& s) { return s.cmd_build(1, "tower", "r_n15"); }},  // refused: not enough gold
      {1400, [](S& s) { return s.cmd_cast_hero(0); }},
      {1400, [](S& s) { return send_from(s, 1, "castle_n", "r_n15"); }},
      {1600, [](S& s) { return s.cmd_upgrade_building(0, "market"); }},
      {1570, [](S& s) { return s.cmd_cast_hero(0); }},
      {1600, [](S& s) { return s.cmd_create_units(0, "fighter", 10); }},
      {1650, [](S& s) { return send_from(s, 0, "castle_s", "r_s1"); }},
      {1800, [](S& s) { return send_from(s, 0, "camp_1", "r_1_4"); }},
      {2000, [](S& s) { return s.cmd_send_king(0, "r_s1"); }},
      {2100, [](S& s) { return s.cmd_create_units(1, "rider", 6); }},
      {2150, [](S& s) { return send_from(s, 1, "castle_n", "r_n14"); }},
      {2500, [](S& s) { return s.cmd_send_hero(1, "r_14_17"); }},
      {2500, [](S& s) { return send_from(s, 1, "camp_14", "r_14_17"); }},
      {2660, [](S& s) { return s.cmd_cast_hero(1); }},
      {2800, [](S& s) { return s.cmd_create_units(0, "ram", 3); }},
      {2850, [](S& s) { return send_from(s, 0, "castle_s", "r_s2"); }},
      {3000, [](S& s) { return s.cmd_build(1, "tower", "r_n15"); }},
      {3000, [](S& s) { return s.cmd_send_hero(1, "r_14_17"); }},
      {3200, [](S& s) { return s.cmd_build(0, "rampart", "r_s2"); }},
      {3400, [](S& s) { return s.cmd_create_units(1, "fighter", 8); }},
      {3450, [](S& s) { return send_from(s, 1, "castle_n", "r_n15"); }},
      {3600, [](S& s) { return s.cmd_upgrade_unit(0, "rider"); }},
  };
  std::stable_sort(script.begin(), script.end(), [](const Order& a, const Order& b) { return a.tick < b.tick; });
  return script;
}

// Feeds a script to a match: before each step, the orders due at the
// match's current tick. Copyable, so that a copied match can go on with
// the rest of the same script.
class ScriptPlayer {
 public:
  explicit ScriptPlayer(std::vector<Order> script) : script_(std::move(script)) {}

  // Applies the orders due now, returning their results.
  std::vector<CommandResult> orders_due(Simulation& sim) {
    std::vector<CommandResult> results;
    while (next_ < script_.size() && script_[next_].tick == sim.tick) results.push_back(script_[next_++].apply(sim));
    return results;
  }
  void play_to(Simulation& sim, int64_t end) {
    while (sim.tick < end) {
      orders_due(sim);
      sim.step();
    }
  }
  bool finished() const { return next_ == script_.size(); }

 private:
  std::vector<Order> script_;
  size_t next_ = 0;
};

Simulation shipped_match() {
  const Shipped& s = shipped();
  return Simulation::create(s.data, s.map, 2);
}

bool ok(const CommandResult& r) { return r.is_object() && r.value("ok", false); }

size_t count_events(const Simulation& sim, const std::string& type) {
  size_t n = 0;
  for (const MatchEvent& e : sim.events)
    if (e.value("type", "") == type) ++n;
  return n;
}

// Steps two matches side by side with the same script, asserting equal
// command results and equal digests after every step.
void run_in_lockstep(Simulation& a, ScriptPlayer& pa, Simulation& b, ScriptPlayer& pb, int64_t end,
                     int* accepted = nullptr) {
  while (a.tick < end) {
    std::vector<CommandResult> ra = pa.orders_due(a);
    std::vector<CommandResult> rb = pb.orders_due(b);
    ASSERT_EQ(ra.size(), rb.size()) << "tick " << a.tick;
    for (size_t i = 0; i < ra.size(); ++i) {
      ASSERT_TRUE(same_value(ra[i], rb[i])) << "tick " << a.tick << ": " << ra[i].dump() << " vs " << rb[i].dump();
      if (accepted && ok(ra[i])) ++*accepted;
    }
    a.step();
    b.step();
    ASSERT_EQ(a.tick, b.tick);
    ASSERT_EQ(a.state_digest(), b.state_digest()) << "tick " << a.tick;
  }
}

}  // namespace

TEST(SimDeterminism, ShippedDataAndMapAreValid) {
  EXPECT_EQ(shipped().data->errors, std::vector<std::string>{});
  EXPECT_EQ(shipped().map->errors, std::vector<std::string>{});
}

TEST(SimDeterminism, SameCommandsGiveTheSameStateOnEveryTick) {
  Simulation a = shipped_match();
  Simulation b = shipped_match();
  ASSERT_EQ(a.state_digest(), b.state_digest());
  ScriptPlayer pa(scripted_match()), pb(scripted_match());
  int accepted = 0;
  run_in_lockstep(a, pa, b, pb, kScriptEnd, &accepted);
  EXPECT_TRUE(pa.finished());

  ASSERT_EQ(a.events.size(), b.events.size());
  for (size_t i = 0; i < a.events.size(); ++i)
    ASSERT_TRUE(same_value(a.events[i], b.events[i])) << "event #" << i;

  // The script really plays: most orders go through, camps change hands,
  // heroes cast, buildings go up, units die.
  EXPECT_GE(accepted, 30);
  EXPECT_GE(count_events(a, "node_captured"), 4u);
  EXPECT_GE(count_events(a, "hero_cast"), 2u);
  EXPECT_GE(count_events(a, "unit_killed"), 20u);
  EXPECT_EQ(a._next_building_id, 4);
  EXPECT_FALSE(a.match_over);
}

TEST(SimDeterminism, CopiedMatchGoesOnLikeItsOriginal) {
  Simulation a = shipped_match();
  ScriptPlayer pa(scripted_match());
  pa.play_to(a, 1500);
  Simulation b = a;
  ScriptPlayer pb = pa;
  ASSERT_EQ(a.state_digest(), b.state_digest());
  run_in_lockstep(a, pa, b, pb, kScriptEnd);
  EXPECT_EQ(b.state_digest(), kGoldenDigest);
}

TEST(SimDeterminism, ScriptedMatchEndsOnTheRecordedDigest) {
  // Debug, sanitizer and Release builds must all reach this value.
  Simulation sim = shipped_match();
  ScriptPlayer player(scripted_match());
  player.play_to(sim, kScriptEnd);
  EXPECT_EQ(sim.tick, kScriptEnd);
  EXPECT_EQ(sim.state_digest(), kGoldenDigest) << std::hex << "digest is 0x" << sim.state_digest();
}

TEST(SimDeterminism, DigestNoticesAChangeOfAnySingleField) {
  Simulation base = shipped_match();
  ScriptPlayer player(scripted_match());
  player.play_to(base, 1700);
  const uint64_t digest = base.state_digest();
  ASSERT_FALSE(base.buildings.empty());
  ASSERT_TRUE(base.dragon.has_value());

  auto front_group = [](Simulation& s) -> SimGroup& {
    for (auto& [id, g] : s.groups)
      if (g.owner_id == 0 && g.unit_count() >= 2) return g;
    throw std::runtime_error("no group of player 0 with two units");
  };
  auto ulp_up = [](double& v) { v = std::nextafter(v, 1e300); };

  struct Case {
    const char* label;
    std::function<void(Simulation&)> change;
  };
  const std::vector<Case> cases = {
      {"a unit's hp_lost", [&](Simulation& s) { front_group(s).units[1]->hp_lost += 0.5; }},
      {"a unit's hp_lost by one ulp", [&](Simulation& s) { ulp_up(front_group(s).units[0]->hp_lost); }},
      {"a unit's cooldown", [&](Simulation& s) { front_group(s).units[0]->cooldown += 0.05; }},
      {"a unit's type", [&](Simulation& s) {
         UnitPtr& u = front_group(s).units[0];
         u->type = u->type == "ram" ? "rider" : "ram";
       }},
      {"one more unit", [&](Simulation& s) { front_group(s).add_units("fighter", 1); }},
      {"a group's progress", [&](Simulation& s) { front_group(s).progress += 1.0; }},
      {"a group's state", [&](Simulation& s) {
         SimGroup& g = front_group(s);
         g.state = g.state == GroupState::AT_NODE ? GroupState::IN_CAMP : GroupState::AT_NODE;
       }},
      {"a group's owner", [&](Simulation& s) { front_group(s).owner_id = 1; }},
      {"a group removed", [&](Simulation& s) { s.groups.erase(front_group(s).id); }},
      {"a player's gold", [](Simulation& s) { s.players[0].gold += 1.0; }},
      {"a player's gold by one ulp", [&](Simulation& s) { ulp_up(s.players[1].gold); }},
      {"a player's bravery", [](Simulation& s) { s.players[1].bravery -= 1.0; }},
      {"gold earned", [](Simulation& s) { s.players[0].stats.gold_earned += 2.0; }},
      {"a kill counter", [](Simulation& s) { s.players[1].add_unit_stat("units_killed", "fighter", 1); }},
      {"camps captured", [](Simulation& s) { s.players[0].stats.camps_captured += 1; }},
      {"a unit grade", [](Simulation& s) { s.players[0].set_grade("ram", 2); }},
      {"a building grade", [](Simulation& s) { s.players[1].set_building_grade("tower", 1); }},
      {"dragon charges", [](Simulation& s) { s.players[0].dragon_charges = 1; }},
      {"a player's life", [](Simulation& s) { s.players[1].alive = false; }},
      {"a market's timer", [](Simulation& s) { s.buildings.begin()->second.income_timer += Simulation::DT; }},
      {"a building's damage", [](Simulation& s) { s.buildings.begin()->second.hp_lost = 1.0; }},
      {"a hero's mana", [](Simulation& s) { s.hero_of(0).mana += 1.0; }},
      {"a hero's xp", [](Simulation& s) { s.hero_of(1).xp += 1.0; }},
      {"a hero's skill cooldown", [](Simulation& s) { s.hero_of(0).skill_cooldown += 1.0; }},
      {"a king's damage", [](Simulation& s) { s.king_of(1).hp_lost += 1.0; }},
      {"a king's place", [](Simulation& s) { s.king_of(0).node_id = "camp_1"; }},
      {"the dragon's damage", [](Simulation& s) { s.dragon->hp_lost += 1.0; }},
      {"a node's owner", [](Simulation& s) { s.set_node_owner("camp_3", 1); }},
      {"a node's damage", [](Simulation& s) { s.set_node_damage("castle_n", 3.0); }},
      {"an event appended", [](Simulation& s) { s.events.push_back({{"type", "note"}, {"tick", s.tick}}); }},
      {"an event logged", [](Simulation& s) { s._emit({{"type", "note"}}); }},
      {"the tick", [](Simulation& s) { s.tick += 1; }},
      {"the next group id", [](Simulation& s) { s._next_group_id += 1; }},
      {"the next building id", [](Simulation& s) { s._next_building_id += 1; }},
      {"the winner", [](Simulation& s) { s.winner_team = 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Simulation copy = base;
    ASSERT_EQ(copy.state_digest(), digest);
    c.change(copy);
    EXPECT_NE(copy.state_digest(), digest);
    EXPECT_EQ(base.state_digest(), digest);  // the original is untouched
  }
}
