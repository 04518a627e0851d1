// The records' field walks against the records, the state digest and the
// per-team snapshot: every member of a record is named in its walk or in its
// list of caches, every walked field moves the digest, and every walked field
// moves its owner's snapshot unless it is one the snapshot leaves out.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "net/NetSnapshot.h"
#include "tests/SimFixtures.h"

using namespace vh;
using namespace vh::test;

namespace {

struct AnyField {
  template <class T>
  void operator()(const char*, T&) const {}
};

template <class T>
concept Record = requires(T& r) { T::each_field(r, AnyField{}); };

// --- every member is walked or named a cache ----------------------------------------------

struct Span {
  size_t at;
  size_t size;
  size_t align;
  std::string name;
};

template <class T>
size_t data_size() {
  // The first byte a following member may take: the end of T's own data,
  // before any padding at its tail.
  struct Probe {
    [[no_unique_address]] T t;
    char after;
  };
  Probe p;
  return static_cast<size_t>(reinterpret_cast<const char*>(&p.after) - reinterpret_cast<const char*>(&p));
}

// "" when the walked and cache members of T fill it, with only the padding
// their alignment needs between them; else the first gap or overlap.
template <class T>
std::string unnamed_members() {
  T record;
  std::vector<Span> spans;
  auto add = [&](const char* name, auto& field) {
    using F = std::remove_reference_t<decltype(field)>;
    const auto at = reinterpret_cast<const char*>(&field) - reinterpret_cast<const char*>(&record);
    spans.push_back({static_cast<size_t>(at), sizeof(F), alignof(F), name});
  };
  T::each_field(record, add);
  T::each_scratch_field(record, add);
  std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.at < b.at; });
  size_t end = 0;
  std::string before = "the start";
  for (const Span& s : spans) {
    const size_t aligned = (end + s.align - 1) / s.align * s.align;
    if (s.at < end) return s.name + " overlaps " + before + " (named twice?)";
    if (s.at != aligned) return "a member between " + before + " and " + s.name + " is in no walk";
    end = s.at + s.size;
    before = s.name;
  }
  if (data_size<T>() != end) return "a member after " + before + " is in no walk";
  return "";
}

TEST(StateFields, EveryMemberOfEveryRecordIsWalkedOrNamedACache) {
  EXPECT_EQ(unnamed_members<SimTraveller>(), "");
  EXPECT_EQ(unnamed_members<SimUnit>(), "");
  EXPECT_EQ(unnamed_members<SimGroup>(), "");
  EXPECT_EQ(unnamed_members<SimHero>(), "");
  EXPECT_EQ(unnamed_members<SimKing>(), "");
  EXPECT_EQ(unnamed_members<SimDragon>(), "");
  EXPECT_EQ(unnamed_members<SimBuilding>(), "");
  EXPECT_EQ(unnamed_members<TypeCounts>(), "");
  EXPECT_EQ(unnamed_members<SimStats>(), "");
  EXPECT_EQ(unnamed_members<SimPlayer>(), "");
}

// --- every walked field reaches the digest and the snapshot --------------------------------

// Calls `leaf(path, field)` for each field of the record, going into the
// records it holds ("stats.gold_spent").
template <class R, class Leaf>
void each_leaf(R& record, const std::string& prefix, Leaf& leaf) {
  R::each_field(record, [&](const char* name, auto& field) {
    using F = std::remove_cvref_t<decltype(field)>;
    if constexpr (Record<F>)
      each_leaf(field, prefix + name + ".", leaf);
    else
      leaf(prefix + name, field);
  });
}

// Gives the field another value of its kind (one the match can still read).
template <class T>
void nudge(T& v) {
  if constexpr (std::is_same_v<T, bool>) {
    v = !v;
  } else if constexpr (std::is_enum_v<T>) {
    v = static_cast<T>(static_cast<int>(v) == 0 ? 1 : 0);
  } else if constexpr (std::is_integral_v<T>) {
    v = v == 0 ? 1 : 0;  // ids stay those of the two seats
  } else if constexpr (std::is_floating_point_v<T>) {
    v += 0.25;
  } else if constexpr (std::is_same_v<T, std::string>) {
    v += "_x";
  } else if constexpr (std::is_same_v<T, std::vector<UnitPtr>>) {
    v.push_back(std::make_shared<SimUnit>(SimUnit{"fighter", 0.0, 0.0}));
  } else {
    v.push_back({"fighter", 7});  // a type -> number table
  }
}

template <class R>
std::vector<std::string> leaf_names(R& record) {
  std::vector<std::string> names;
  auto leaf = [&](const std::string& path, auto&) { names.push_back(path); };
  each_leaf(record, "", leaf);
  return names;
}

template <class R>
void nudge_leaf(R& record, const std::string& wanted) {
  auto leaf = [&](const std::string& path, auto& field) {
    if (path == wanted) nudge(field);
  };
  each_leaf(record, "", leaf);
}

//   c0 --r0a-- camp_a --rab-- camp_b --rb1-- c1
//                 |
//              r_lair
//                 |
//                lair
std::shared_ptr<const SimMap> fields_map() {
  return MapBuilder("fields")
      .castle("c0", 0, 0, 0)
      .camp("camp_a", 1000, 0)
      .camp("camp_b", 2000, 0)
      .castle("c1", 1, 3000, 0)
      .lair("lair", 1000, 600)
      .road("r0a", "c0", "camp_a", 1000)
      .road("rab", "camp_a", "camp_b", 1000)
      .road("rb1", "camp_b", "c1", 1000)
      .road("r_lair", "camp_a", "lair", 500)
      .build();
}

// Player 0 holds camp_a and has a group at it and one on r0a, a market on
// camp_a and a rampart on rab; player 1's hero and king are on rb1 and rab.
Simulation fields_match() {
  const Value loadout = Value::array({{{"hero", "tank"}, {"name", "Ana"}}, {{"hero", "melee"}, {"name", "Bob"}}});
  Simulation sim = make_sim(fields_map(), make_data(), -1, loadout);
  sim.set_node_owner("camp_a", 0);
  sim.players[0].set_grade("fighter", 1);
  sim.players[0].set_building_grade("rampart", 1);
  sim.players[0].add_unit_stat("units_created", "fighter", 3);
  sim.spawn_group(0, "camp_a", "fighter", 2);
  SimGroup& road = sim.spawn_group(0, "c0", "shooter", 1);
  road.state = GroupState::ON_ROAD;
  put_on_road(sim, road, "r0a", "c0", 300.0);
  put_building(sim, "market", 0, "camp_a");
  put_building(sim, "rampart", 0, "", "rab", 400.0);
  SimHero& hero = sim.hero_of(1);
  hero.state = HeroState::ON_ROAD;
  put_on_road(sim, hero, "rb1", "camp_b", 200.0);
  SimKing& king = sim.king_of(1);
  king.state = KingState::ON_ROAD;
  put_on_road(sim, king, "rab", "camp_b", 100.0);
  return sim;
}

SimGroup& group_at(Simulation& sim, GroupState state) {
  for (auto& [id, g] : sim.groups)
    if (g.owner_id == 0 && g.state == state) return g;
  ADD_FAILURE() << "no group of player 0 in that state";
  return sim.groups.begin()->second;
}

SimBuilding& building_on(Simulation& sim, const char* site) {
  for (auto& [id, b] : sim.buildings)
    if (b.site == site) return b;
  ADD_FAILURE() << "no building on a " << site;
  return sim.buildings.begin()->second;
}

const std::set<std::string> ROAD_FIELDS = {"edge_id", "from_node", "to_node", "progress"};

std::set<std::string> with(std::set<std::string> a, const std::set<std::string>& b) {
  a.insert(b.begin(), b.end());
  return a;
}

// Runs the check on one record of the match: each leaf, nudged in a copy,
// changes the digest, and changes `team`'s snapshot unless it is `hidden`.
template <class R>
void check_record(const Simulation& base, const std::function<R&(Simulation&)>& pick, int64_t team,
                  const std::set<std::string>& hidden) {
  Simulation probe = base;
  const std::vector<std::string> names = leaf_names(pick(probe));
  ASSERT_FALSE(names.empty());
  for (const std::string& h : hidden)
    EXPECT_NE(std::find(names.begin(), names.end(), h), names.end()) << h << " is no field";
  const uint64_t digest = base.state_digest();
  const Value snapshot = NetSnapshot::build(base, team);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    Simulation copy = base;
    nudge_leaf(pick(copy), name);
    EXPECT_NE(copy.state_digest(), digest) << "the digest misses it";
    const bool shown = !same_value(NetSnapshot::build(copy, team), snapshot);
    EXPECT_EQ(shown, !hidden.count(name)) << (shown ? "the snapshot shows it, but it is listed as left out"
                                                    : "the snapshot misses it");
  }
}

TEST(StateFields, EveryFieldMovesTheDigestAndTheSnapshotShowsAllButTheListedOnes) {
  const Simulation base = fields_match();
  ASSERT_TRUE(base.dragon.has_value());
  {
    SCOPED_TRACE("a player");
    check_record<SimPlayer>(base, [](Simulation& s) -> SimPlayer& { return s.players[0]; }, 0,
                            {"stats.gold_earned", "stats.gold_spent", "stats.bravery_spent",
                             "stats.units_created.entries", "stats.units_lost.entries",
                             "stats.units_killed.entries", "stats.camps_captured"});
  }
  {
    SCOPED_TRACE("a group at a node");
    check_record<SimGroup>(base, [](Simulation& s) -> SimGroup& { return group_at(s, GroupState::IN_CAMP); }, 0,
                           ROAD_FIELDS);
  }
  {
    SCOPED_TRACE("a group on a road");
    check_record<SimGroup>(base, [](Simulation& s) -> SimGroup& { return group_at(s, GroupState::ON_ROAD); }, 0,
                           {"node_id"});
  }
  {
    SCOPED_TRACE("a unit");
    check_record<SimUnit>(
        base, [](Simulation& s) -> SimUnit& { return *group_at(s, GroupState::IN_CAMP).units[0]; }, 0,
        {"cooldown"});
  }
  {
    SCOPED_TRACE("a building on a camp");
    check_record<SimBuilding>(base, [](Simulation& s) -> SimBuilding& { return building_on(s, "camp"); }, 0,
                              {"edge_id", "edge_pos", "income_timer", "cooldown"});
  }
  {
    SCOPED_TRACE("a building on a road");
    check_record<SimBuilding>(base, [](Simulation& s) -> SimBuilding& { return building_on(s, "road"); }, 0,
                              {"node_id", "income_timer", "cooldown"});
  }
  {
    SCOPED_TRACE("a hero at a node");
    check_record<SimHero>(base, [](Simulation& s) -> SimHero& { return s.hero_of(0); }, 0,
                          with(ROAD_FIELDS, {"cooldown", "dead_forever"}));
  }
  {
    SCOPED_TRACE("a hero on a road");
    check_record<SimHero>(base, [](Simulation& s) -> SimHero& { return s.hero_of(1); }, 1,
                          {"node_id", "cooldown", "dead_forever"});
  }
  {
    SCOPED_TRACE("a king at a node");
    check_record<SimKing>(base, [](Simulation& s) -> SimKing& { return s.king_of(0); }, 0, ROAD_FIELDS);
  }
  {
    SCOPED_TRACE("a king on a road");
    check_record<SimKing>(base, [](Simulation& s) -> SimKing& { return s.king_of(1); }, 1, {"node_id"});
  }
  {
    SCOPED_TRACE("the dragon");
    check_record<SimDragon>(base, [](Simulation& s) -> SimDragon& { return *s.dragon; }, 0, {"cooldown"});
  }
}

}  // namespace
