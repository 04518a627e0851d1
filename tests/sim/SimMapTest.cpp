// Map model: building and validating a map, the graph queries, and the road
// geometry (push-out, cumulative lengths, travel band, positions).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/TestSupport.h"
#include "sim/SimMap.h"

using namespace vh;
using vh::testing_support::ScratchDir;
using vh::testing_support::write_text_file;

namespace {

using Errors = std::vector<std::string>;
using Ids = std::vector<std::string>;

// ---------------------------------------------------------------------------
// Building maps in memory.

Value node(const std::string& id, const std::string& type, double x, double y, Value extra = Value::object()) {
  // The keys in extra are merged over the three defaults, so a case can replace one of them as
  // well as add its own. Passing a null pos, for example, overwrites the x and y given here, and
  // that is how a node with an unusable position is built without a second helper.
  Value n = {{"id", id}, {"type", type}, {"pos", {x, y}}};
  n.update(extra);
  return n;
}

// The slot argument is written into extra before the merge, so it wins over a start_slot that
// extra might already hold. Extra is taken by value, which leaves the caller's object unchanged.
Value castle(const std::string& id, double x, double y, int slot, Value extra = Value::object()) {
  extra["start_slot"] = slot;
  return node(id, "castle", x, y, std::move(extra));
}

// The order of a and b matters. It fixes the direction in which the polyline is drawn and
// travelled, and the order in which the two ids appear in messages such as the duplicate road one.
Value road(const std::string& id, const std::string& a, const std::string& b, double length,
           Value extra = Value::object()) {
  Value e = {{"id", id}, {"a", a}, {"b", b}, {"length", length}};
  e.update(extra);
  return e;
}

// The id is fixed and present, so maps built here do not produce the missing id message. Cases
// about the id write the whole map object by hand instead.
Value map_of(Value nodes, Value edges = Value::array()) {
  return {{"id", "test_map"}, {"nodes", std::move(nodes)}, {"edges", std::move(edges)}};
}

// Coordinates are widened to double before subtracting, so the measurement adds no float rounding
// of its own to the values under test.
double distance(Vec2f p, Vec2f q) { return std::hypot(double(p.x) - q.x, double(p.y) - q.y); }

// The default tolerance of 1e-3 allows for coordinates that are stored as floats. Both messages
// print the whole point, because one failing axis alone says little about where the point landed.
void expect_point(Vec2f actual, double x, double y, double tol = 1e-3) {
  EXPECT_NEAR(actual.x, x, tol) << "point (" << actual.x << ", " << actual.y << ")";
  EXPECT_NEAR(actual.y, y, tol) << "point (" << actual.x << ", " << actual.y << ")";
}

// ---------------------------------------------------------------------------
// Validation messages. Each case is a whole map and its whole ordered error
// list, with an optional look at what was kept.

struct MapCase {
  // Becomes the last part of the test name through case_name, so it may hold only letters, digits
  // and underscores and must be unique within its table.
  const char* name;
  Value map;
  // Compared as a whole list, so a missing message, an extra one and a changed order all fail the
  // case.
  Errors errors;
  // Optional. An empty function means that the messages are the whole expectation, and the test
  // body tests for that before calling it.
  std::function<void(const SimMap&)> check = nullptr;
};

// GoogleTest finds this by argument-dependent lookup, so it has to sit in the same namespace as
// the type. Without it a failing case would be printed as a dump of the raw bytes of the struct.
void PrintTo(const MapCase& c, std::ostream* os) { *os << c.name; }

class SimMapValidation : public ::testing::TestWithParam<MapCase> {};

// The comparison uses EXPECT rather than ASSERT, so the look at the kept data still runs when the
// messages differ, and one run shows both results.
TEST_P(SimMapValidation, ReportsEveryProblemInOrder) {
  SimMap m = SimMap::from_dict(GetParam().map);
  EXPECT_EQ(m.errors, GetParam().errors);
  if (GetParam().check) GetParam().check(m);
}

std::string case_name(const ::testing::TestParamInfo<MapCase>& info) { return info.param.name; }

// Two valid castles, to which a case adds its own nodes.
Value two_castles_and(Value more = Value::array()) {
  // These two castles come first in node order and cover slots 0 and 1, so they add no slot
  // message of their own. The message lists in the tables then contain just what the added nodes
  // and roads cause.
  Value nodes = {castle("c0", 0, 0, 0), castle("c1", 1000, 0, 1)};
  for (Value& n : more) nodes.push_back(std::move(n));
  return nodes;
}

// The messages follow the stages of validation: the map id, then the nodes, then the roads, then
// the castle slots. In one_problem_per_stage, c1 has no start_slot and c0 holds slot 0; with two
// castles the range is 0..1, so slot 1 is also reported as missing. When no usable node remains,
// the no nodes message comes after the road messages and no slot message follows.
const MapCase kMapLevelCases[] = {
    {"valid", map_of(two_castles_and()), {}},
    {"id_absent", {{"nodes", two_castles_and()}}, {"map: missing id"}},
    {"id_empty", {{"id", ""}, {"nodes", two_castles_and()}}, {"map: missing id"}},
    {"id_wrong_typed", {{"id", 7}, {"nodes", two_castles_and()}}, {"map: missing id"}},
    {"nodes_absent", {{"id", "m"}}, {"map: no nodes"}},
    {"nodes_not_a_list", {{"id", "m"}, {"nodes", {{"c0", 1}}}}, {"map: no nodes"}},
    {"every_node_skipped",
     map_of({{{"type", "castle"}, {"pos", {0, 0}}}, node("k", "camp", 0, 0, {{"pos", nullptr}})}),
     {"map: node without id", "map: node 'k' has invalid pos", "map: no nodes"}},
    {"no_nodes_after_road_messages", map_of(Value::array(), {road("e1", "a", "b", 10)}),
     {"map: edge 'e1' references unknown node", "map: no nodes"}},
    {"one_problem_per_stage",
     {{"nodes", {node("x", "fort", 5, 5), castle("c0", 0, 0, 0), node("c1", "castle", 9, 9)}},
      {"edges", {road("e1", "c0", "zz", 10)}}},
     {"map: missing id", "map: node 'x' has invalid type 'fort'",
      "map: edge 'e1' references unknown node", "map: castle 'c1' has no start_slot",
      "map: missing start_slot 1 (castle slots must cover 0..1)"}},
};
// The prefix keeps the instantiations of this one fixture apart. The Nodes and Roads tables both
// contain a case named duplicate_id_keeps_first, and the two stay distinct because their prefixes
// differ.
INSTANTIATE_TEST_SUITE_P(MapLevel, SimMapValidation, ::testing::ValuesIn(kMapLevelCases), case_name);

// The consequences differ by problem. A node with a missing or repeated id or an invalid pos is
// dropped, while a bad type, garrison or team is reported and the node stays. For one node the
// type message precedes the pos message, and a dropped node gets no garrison or team messages.
// Garrison counts are compared with 1 without rounding: 0.5 is refused and 1.9 passes. Count
// messages precede the one about a castle having a garrison, and an empty garrison on a castle is
// accepted.
const MapCase kNodeCases[] = {
    {"node_without_id",
     map_of(two_castles_and({{{"type", "camp"}, {"pos", {1, 1}}}, node("", "camp", 2, 2)})),
     {"map: node without id", "map: node without id"}},
    {"duplicate_id_keeps_first", map_of(two_castles_and({node("c0", "camp", 500, 500)})),
     {"map: duplicate node id: c0"},
     [](const SimMap& m) {
       // The first castle must survive unchanged: the later camp with the same id neither
       // overwrites its type nor is added as a third node.
       EXPECT_EQ(m.node_type("c0"), "castle");
       EXPECT_EQ(m.nodes().size(), 2u);
     }},
    {"invalid_type_is_kept", map_of(two_castles_and({node("x", "fort", 500, 500)})),
     {"map: node 'x' has invalid type 'fort'"},
     [](const SimMap& m) {
       EXPECT_EQ(m.node_type("x"), "fort");
       // An unknown type has no default footprint to fall back on, so without a radius in the map
       // the result is 0. The next case shows that a written radius still counts for such a node.
       EXPECT_EQ(m.node_footprint("x"), 0.0);
     }},
    {"invalid_type_keeps_its_radius",
     map_of(two_castles_and({node("x", "fort", 500, 500, {{"radius", 30}})})),
     {"map: node 'x' has invalid type 'fort'"},
     [](const SimMap& m) { EXPECT_EQ(m.node_footprint("x"), 30.0); }},
    {"type_absent",
     map_of(two_castles_and({{{"id", "x"}, {"pos", {1, 1}}}})),
     {"map: node 'x' has invalid type ''"}},
    {"invalid_pos_is_skipped",
     map_of(two_castles_and({node("k1", "camp", 0, 0, {{"pos", {1}}}),
                             node("k2", "camp", 0, 0, {{"pos", {1, 2, 3}}}),
                             node("k3", "camp", 0, 0, {{"pos", "1,2"}}),
                             {{"id", "k4"}, {"type", "camp"}}})),
     {"map: node 'k1' has invalid pos", "map: node 'k2' has invalid pos",
      "map: node 'k3' has invalid pos", "map: node 'k4' has invalid pos"},
     [](const SimMap& m) {
       // All four nodes must be gone and not merely reported, since roads look up their ends among
       // the kept nodes.
       for (const char* id : {"k1", "k2", "k3", "k4"}) EXPECT_FALSE(m.has_node(id)) << id;
     }},
    {"invalid_type_then_pos",
     map_of(two_castles_and({{{"id", "x"}, {"type", "fort"}}})),
     {"map: node 'x' has invalid type 'fort'", "map: node 'x' has invalid pos"},
     [](const SimMap& m) { EXPECT_FALSE(m.has_node("x")); }},
    {"garrison_counts_below_one",
     map_of(two_castles_and({node("k", "camp", 500, 500,
                                  {{"garrison",
                                    {{"neutral_1", 0}, {"neutral_2", 2}, {"neutral_3", 0.5},
                                     {"neutral_tank", -2}, {"neutral_x", 1.9}}}})})),
     {"map: node 'k' garrison 'neutral_1' must be >= 1", "map: node 'k' garrison 'neutral_3' must be >= 1",
      "map: node 'k' garrison 'neutral_tank' must be >= 1"},
     [](const SimMap& m) {
       // Kept as written, in file order.
       EXPECT_TRUE(same_value(m.garrison_of("k"), Value({{"neutral_1", 0}, {"neutral_2", 2},
                                                         {"neutral_3", 0.5}, {"neutral_tank", -2},
                                                         {"neutral_x", 1.9}})));
     }},
    {"garrisoned_castle_and_zero_count",
     {{"id", "m"},
      {"nodes", {castle("c0", 0, 0, 0, {{"garrison", {{"neutral_1", 2}}}}), castle("c1", 1000, 0, 1),
                 node("k", "camp", 500, 500, {{"garrison", {{"neutral_1", 0}}}})}}},
     {"map: castle 'c0' must not have a garrison", "map: node 'k' garrison 'neutral_1' must be >= 1"}},
    {"garrisoned_lair",
     map_of(two_castles_and({node("lair", "lair", 500, 500, {{"garrison", {{"neutral_tank", 1}}}})})),
     {"map: lair 'lair' must not have a garrison"}},
    {"castle_count_then_castle_garrison",
     map_of({castle("c0", 0, 0, 0, {{"garrison", {{"neutral_1", 0}}}}), castle("c1", 1000, 0, 1)}),
     {"map: node 'c0' garrison 'neutral_1' must be >= 1", "map: castle 'c0' must not have a garrison"}},
    {"empty_garrison_on_castle",
     map_of({castle("c0", 0, 0, 0, {{"garrison", Value::object()}}), castle("c1", 1000, 0, 1)}),
     {}},
    {"radius_from_file_or_type",
     map_of(two_castles_and({node("k1", "camp", 0, 0, {{"radius", 100.5}}),
                             node("k2", "camp", 0, 0, {{"radius", -5}}),
                             node("k3", "camp", 0, 0, {{"radius", "big"}}),
                             node("k4", "camp", 0, 0, {{"radius", 0}}), node("k5", "camp", 0, 0),
                             node("l1", "lair", 0, 0)})),
     {},
     [](const SimMap& m) {
       // A numeric radius is used as given, except that a negative one becomes 0, as with -5 for
       // k2. A radius that is absent or is text falls back to the default of the type: 800 for a
       // castle, 215 for a camp and 210 for a lair. An explicit 0 is a real value and does not
       // trigger the default, as k4 shows.
       EXPECT_EQ(m.node_footprint("c0"), 800.0);
       EXPECT_EQ(m.node_footprint("k1"), 100.5);
       EXPECT_EQ(m.node_footprint("k2"), 0.0);
       EXPECT_EQ(m.node_footprint("k3"), 215.0);
       EXPECT_EQ(m.node_footprint("k4"), 0.0);
       EXPECT_EQ(m.node_footprint("k5"), 215.0);
       EXPECT_EQ(m.node_footprint("l1"), 210.0);
     }},
    {"team_on_camp_or_lair",
     map_of(two_castles_and(
         {node("k", "camp", 500, 500, {{"team", 0}}), node("l", "lair", 500, 900, {{"team", 1}})})),
     {"map: node 'k' declares a team but is not a castle",
      "map: node 'l' declares a team but is not a castle"}},
    {"skipped_node_checks_nothing_more",
     map_of(two_castles_and({{{"id", "k"}, {"type", "camp"}, {"team", 0}, {"garrison", {{"n", 0}}}}})),
     {"map: node 'k' has invalid pos"}},
    {"world_size_pair", {{"id", "m"}, {"world_size", {8530, 7000.5}}, {"nodes", two_castles_and()}},
     {},
     [](const SimMap& m) {
       // Exact comparison works here because 8530 and 7000.5 can both be represented exactly as
       // floats.
       EXPECT_EQ(m.world_size.x, 8530.0f);
       EXPECT_EQ(m.world_size.y, 7000.5f);
     }},
    {"world_size_not_a_pair", {{"id", "m"}, {"world_size", {1, 2, 3}}, {"nodes", two_castles_and()}},
     {},
     [](const SimMap& m) { EXPECT_EQ(m.world_size, Vec2f{}); }},
};
INSTANTIATE_TEST_SUITE_P(Nodes, SimMapValidation, ::testing::ValuesIn(kNodeCases), case_name);

// Roads between c0 (0, 0), c1 (1000, 0), k (500, 500) and j (500, -500).
Value road_map(Value edges) {
  // The two camps lie on opposite sides of the line between the castles, so a case can lay several
  // roads from one castle without joining the same pair of nodes twice.
  return map_of(two_castles_and({node("k", "camp", 500, 500), node("j", "camp", 500, -500)}),
                std::move(edges));
}

// Builds points of exactly two numbers. Cases that need a malformed point, such as one with three
// numbers or a bare 5, write the list out by hand.
Value wps(std::initializer_list<std::pair<double, double>> pts) {
  Value out = Value::array();
  for (auto [x, y] : pts) out.push_back({x, y});
  return out;
}

// A road is checked for known ends, a self-loop, a positive length and its waypoints in that
// order, and it is dropped at the first failure with one message. In checks_stop_at_first_problem,
// e1 has an unknown end, length 0 and a single waypoint, yet only the unknown end is reported. End
// waypoints may lie up to one unit from the centre: (0.6, 0.6) is about 0.85 away and passes,
// while 1.5 and 1.2 fail. Slots are different: a bad slot is dropped and the road stays.
const MapCase kRoadCases[] = {
    {"valid_road", road_map({road("e1", "c0", "c1", 100)}), {},
     [](const SimMap& m) {
       // An accepted road must be listed at both of its ends, whichever of them is a.
       EXPECT_EQ(m.adjacent_edges("c0"), Ids{"e1"});
       EXPECT_EQ(m.adjacent_edges("c1"), Ids{"e1"});
     }},
    {"road_without_id",
     road_map({{{"a", "c0"}, {"b", "c1"}, {"length", 100}}, road("", "c0", "k", 100)}),
     {"map: edge without id", "map: edge without id"},
     [](const SimMap& m) { EXPECT_TRUE(m.adjacent_edges("c0").empty()); }},
    {"duplicate_id_keeps_first", road_map({road("e1", "c0", "c1", 100), road("e1", "c0", "k", 100)}),
     {"map: duplicate edge id: e1"},
     [](const SimMap& m) {
       // The first e1 keeps its ends, and k must not list the refused second one. A
       // half-registered road would show up here as an entry at k.
       EXPECT_EQ(m.edge_other_end("e1", "c0"), "c1");
       EXPECT_TRUE(m.adjacent_edges("k").empty());
     }},
    {"unknown_end",
     road_map({road("e1", "c0", "zz", 100), road("e2", "zz", "c1", 100),
               {{"id", "e3"}, {"a", "c0"}, {"length", 100}}}),
     {"map: edge 'e1' references unknown node", "map: edge 'e2' references unknown node",
      "map: edge 'e3' references unknown node"},
     [](const SimMap& m) { EXPECT_TRUE(m.adjacent_edges("c0").empty()); }},
    {"end_that_was_skipped_is_unknown",
     map_of(two_castles_and({{{"id", "k"}, {"type", "camp"}}}), {road("e1", "c0", "k", 100)}),
     {"map: node 'k' has invalid pos", "map: edge 'e1' references unknown node"}},
    {"unknown_node_length_zero_self_loop",
     road_map({road("e1", "c0", "nowhere", 100), road("e2", "c0", "c1", 0), road("e3", "k", "k", 100)}),
     {"map: edge 'e1' references unknown node", "map: edge 'e2' must have length > 0",
      "map: edge 'e3' is a self-loop"},
     [](const SimMap& m) { EXPECT_TRUE(m.edges().empty()); }},
    {"duplicate_road_either_direction",
     road_map({road("e1", "c0", "c1", 100), road("e2", "c1", "c0", 100), road("e3", "c0", "c1", 50)}),
     {"map: duplicate road between 'c1' and 'c0'", "map: duplicate road between 'c0' and 'c1'"},
     [](const SimMap& m) {
       // Both later roads join the pair that e1 already joins, so they are refused whatever their
       // direction or length. The length stays 100 and is not replaced by the 50 of e3.
       EXPECT_FALSE(m.has_edge("e2"));
       EXPECT_FALSE(m.has_edge("e3"));
       EXPECT_EQ(m.edge_length("e1"), 100.0);
     }},
    {"length_absent_zero_negative_or_text",
     road_map({{{"id", "e1"}, {"a", "c0"}, {"b", "c1"}}, road("e2", "c0", "k", 0), road("e3", "c1", "k", -5),
               {{"id", "e4"}, {"a", "c0"}, {"b", "j"}, {"length", "100"}}}),
     {"map: edge 'e1' must have length > 0", "map: edge 'e2' must have length > 0",
      "map: edge 'e3' must have length > 0", "map: edge 'e4' must have length > 0"},
     [](const SimMap& m) { EXPECT_TRUE(m.edges().empty()); }},
    {"checks_stop_at_first_problem",
     road_map({road("e1", "c0", "zz", 0, {{"waypoints", wps({{0, 0}})}}),
               road("e2", "k", "k", 0),
               road("e3", "c0", "c1", 0, {{"waypoints", wps({{0, 0}})}})}),
     {"map: edge 'e1' references unknown node", "map: edge 'e2' is a self-loop",
      "map: edge 'e3' must have length > 0"}},
    {"waypoint_far_single_malformed",
     road_map({road("e1", "c0", "c1", 100, {{"waypoints", wps({{1.5, 0}, {1000, 0}})}}),
               road("e2", "c0", "k", 100, {{"waypoints", wps({{0, 0}})}}),
               road("e3", "c1", "k", 100, {{"waypoints", {{1000, 0}, {700, 200, 0}, {500, 500}}}})}),
     {"map: edge 'e1' waypoints must start at 'c0' and end at 'c1'", "map: edge 'e2' needs >= 2 waypoints",
      "map: edge 'e3' has a malformed waypoint"},
     [](const SimMap& m) { EXPECT_TRUE(m.edges().empty()); }},
    {"waypoint_not_a_list", road_map({road("e1", "c0", "c1", 100, {{"waypoints", {{0, 0}, 5, {1000, 0}}}})}),
     {"map: edge 'e1' has a malformed waypoint"}},
    {"waypoints_end_far", road_map({road("e1", "c0", "c1", 100, {{"waypoints", wps({{0, 0}, {1000, 1.2}})}})}),
     {"map: edge 'e1' waypoints must start at 'c0' and end at 'c1'"}},
    {"waypoints_ends_within_one_unit",
     road_map({road("e1", "c0", "c1", 100, {{"waypoints", wps({{0.6, 0.6}, {500, 300}, {999.4, -0.6}})}})}),
     {},
     [](const SimMap& m) {
       // The pointer has to be checked before the lines below dereference it. On failure ASSERT
       // returns from this lambda only, which is allowed because the lambda returns void.
       ASSERT_TRUE(m.edge("e1"));
       // End waypoints stay as written and are not snapped to the node centres. The middle point
       // is left out of the check on purpose: at about 583 from c0 it lies within the castle's
       // default radius of 800 and is therefore moved.
       EXPECT_EQ(m.edge("e1")->waypoints.front(), (Vec2f{0.6f, 0.6f}));
       EXPECT_EQ(m.edge("e1")->waypoints.back(), (Vec2f{999.4f, -0.6f}));
     }},
    {"waypoints_absent_empty_or_not_a_list_give_centres",
     road_map({road("e1", "c0", "c1", 100), road("e2", "c0", "k", 100, {{"waypoints", Value::array()}}),
               road("e3", "c0", "j", 100, {{"waypoints", {{"p", 1}}}})}),
     {},
     [](const SimMap& m) {
       // Without a usable list the road becomes a straight line of two points from the centre of a
       // to the centre of b. An object in place of a list is treated like an absent key and gives
       // no message.
       EXPECT_EQ(m.edge("e1")->waypoints, (std::vector<Vec2f>{{0, 0}, {1000, 0}}));
       EXPECT_EQ(m.edge("e2")->waypoints, (std::vector<Vec2f>{{0, 0}, {500, 500}}));
       EXPECT_EQ(m.edge("e3")->waypoints, (std::vector<Vec2f>{{0, 0}, {500, -500}}));
     }},
    {"zero_total_length",
     map_of(two_castles_and({node("z", "camp", 0, 0), node("y", "camp", 1000, 0)}),
            {road("e1", "c0", "z", 100), road("e2", "c1", "y", 100, {{"waypoints", wps({{1000, 0}, {1000, 0}, {1000, 0}})}})}),
     {"map: edge 'e1' waypoints have zero total length", "map: edge 'e2' waypoints have zero total length"},
     [](const SimMap& m) { EXPECT_TRUE(m.edges().empty()); }},
    {"slots_out_of_range_dropped_tower_first",
     road_map({road("e1", "c0", "c1", 100,
                    {{"rampart_slots", {-1, 25.5, 100.25}}, {"tower_slots", {0, 50, 100}}})}),
     {"map: edge 'e1' tower_slots 0 out of range", "map: edge 'e1' tower_slots 100 out of range",
      "map: edge 'e1' rampart_slots -1 out of range", "map: edge 'e1' rampart_slots 100.25 out of range"},
     [](const SimMap& m) {
       ASSERT_TRUE(m.has_edge("e1")) << "a road with a bad slot is kept";
       // The allowed range excludes both ends of the declared length of 100, so tower slots 0 and
       // 100 go and 50 stays. For the rampart, -1 and 100.25 go and 25.5 stays.
       EXPECT_EQ(m.edge("e1")->tower_slots, std::vector<float>{50});
       EXPECT_EQ(m.edge("e1")->rampart_slots, std::vector<float>{25.5});
       EXPECT_EQ(m.adjacent_edges("c1"), Ids{"e1"});
     }},
    {"slots_kept_in_file_order",
     road_map({road("e1", "c0", "c1", 400, {{"tower_slots", {300, 100}}, {"rampart_slots", {390, 10, 200}}})}),
     {},
     [](const SimMap& m) {
       // Slots must not be sorted on loading. The order decides which slot wins when two are
       // equally far from the middle, as the build position cases further down rely on.
       EXPECT_EQ(m.edge("e1")->tower_slots, (std::vector<float>{300, 100}));
       EXPECT_EQ(m.edge("e1")->rampart_slots, (std::vector<float>{390, 10, 200}));
     }},
};
INSTANTIATE_TEST_SUITE_P(Roads, SimMapValidation, ::testing::ValuesIn(kRoadCases), case_name);

// Four castles on slots 0 to 3 with the given slots and teams (null: the key
// is absent), plus a camp.
Value four_castles(Value slots, Value teams, Value camp_extra = Value::object()) {
  // Both lists are read at indexes 0 to 3, so a case has to give four entries and use null for a
  // castle that lacks the key.
  Value nodes = Value::array();
  const double pos[4][2] = {{0, 0}, {1000, 0}, {0, 1000}, {1000, 1000}};
  for (size_t i = 0; i < 4; ++i) {
    Value n = node(vh::testing_support::numbered("c", static_cast<long long>(i)), "castle", pos[i][0], pos[i][1]);
    // A null leaves the key out instead of storing a null value, so the cases test an absent slot
    // or team rather than a wrongly typed one.
    if (!slots[i].is_null()) n["start_slot"] = slots[i];
    if (!teams[i].is_null()) n["team"] = teams[i];
    nodes.push_back(n);
  }
  // The camp comes last and takes no slot, so it does not change the slot range, which depends on
  // the number of castles. Its extras serve the cases where a node that is not a castle declares a
  // team.
  nodes.push_back(node("k", "camp", 500, 500, std::move(camp_extra)));
  return map_of(nodes);
}

// These constants must stay above the table that uses them. Objects at namespace scope in one
// source file are initialised in the order of their definitions, so a table placed earlier would
// copy values not yet built.
const Value kSlots = {0, 1, 2, 3};
const Value kNoTeams = {nullptr, nullptr, nullptr, nullptr};
const std::string kEveryOrNone = "map: either every castle declares a team or none does";

// Slots and teams must be whole numbers of at least 0, and 1.0 counts as whole. A slot beyond the
// range is not reported itself, only the gap it leaves: slots 0, 5, 2, 3 give just the missing 1.
// An invalid team counts as undeclared, so one bad team among four also breaks the rule that every
// castle or none declares one. When all four are invalid no castle declares a team, and only the
// four single messages appear.
const MapCase kSlotTeamCases[] = {
    {"no_teams", four_castles(kSlots, kNoTeams), {}},
    {"two_teams_of_two", four_castles(kSlots, {0, 0, 1, 1}), {}},
    {"four_teams_of_one", four_castles(kSlots, {3, 2, 1, 0}), {}},
    {"whole_valued_reals", four_castles({0.0, 1, 2.0, 3}, {0, 0.0, 1, 1.0}), {}},
    {"one_team_removed", four_castles(kSlots, {0, 0, 1, nullptr}), {kEveryOrNone}},
    {"one_team", four_castles(kSlots, {0, 0, 0, 0}), {"map: at least two teams are required"}},
    {"unequal_teams", four_castles(kSlots, {0, 0, 0, 1}),
     {"map: teams must have the same number of castles"}},
    {"unequal_teams_reported_once", four_castles(kSlots, {0, 0, 1, 2}),
     {"map: teams must have the same number of castles"}},
    {"duplicate_slot", four_castles({0, 0, 2, 3}, kNoTeams),
     {"map: duplicate start_slot 0", "map: missing start_slot 1 (castle slots must cover 0..3)"}},
    {"slot_gap", four_castles({0, 5, 2, 3}, kNoTeams),
     {"map: missing start_slot 1 (castle slots must cover 0..3)"}},
    {"several_missing_slots", four_castles({4, 5, 6, 0}, kNoTeams),
     {"map: missing start_slot 1 (castle slots must cover 0..3)",
      "map: missing start_slot 2 (castle slots must cover 0..3)",
      "map: missing start_slot 3 (castle slots must cover 0..3)"}},
    {"camp_with_team", four_castles(kSlots, kNoTeams, {{"team", 0}}),
     {"map: node 'k' declares a team but is not a castle"}},
    {"camp_with_team_on_a_team_map", four_castles(kSlots, {0, 0, 1, 1}, {{"team", 1}}),
     {"map: node 'k' declares a team but is not a castle"}},
    {"slot_absent", four_castles({0, nullptr, 2, 3}, kNoTeams),
     {"map: castle 'c1' has no start_slot", "map: missing start_slot 1 (castle slots must cover 0..3)"}},
    {"slot_negative", four_castles({0, -1, 2, 3}, kNoTeams),
     {"map: castle 'c1' has no start_slot", "map: missing start_slot 1 (castle slots must cover 0..3)"}},
    {"slot_with_fraction", four_castles({0, 1.5, 2, 3}, kNoTeams),
     {"map: castle 'c1' has no start_slot", "map: missing start_slot 1 (castle slots must cover 0..3)"}},
    {"slot_as_text", four_castles({0, "1", 2, 3}, kNoTeams),
     {"map: castle 'c1' has no start_slot", "map: missing start_slot 1 (castle slots must cover 0..3)"}},
    {"team_negative", four_castles(kSlots, {0, 0, 1, -1}),
     {"map: castle 'c3' has invalid team", kEveryOrNone}},
    {"team_with_fraction", four_castles(kSlots, {0, 0.5, 1, 1}),
     {"map: castle 'c1' has invalid team", kEveryOrNone}},
    {"team_as_text", four_castles(kSlots, {"0", "0", "1", "1"}),
     {"map: castle 'c0' has invalid team", "map: castle 'c1' has invalid team",
      "map: castle 'c2' has invalid team", "map: castle 'c3' has invalid team"}},
    {"slot_messages_before_team_messages", four_castles({0, 0, 2, 3}, {0, 0, 0, 0}),
     {"map: duplicate start_slot 0", "map: missing start_slot 1 (castle slots must cover 0..3)",
      "map: at least two teams are required"}},
};
INSTANTIATE_TEST_SUITE_P(SlotsAndTeams, SimMapValidation, ::testing::ValuesIn(kSlotTeamCases), case_name);

// ---------------------------------------------------------------------------
// Road geometry.

// A road from (0, 0) to (100, 0), declared length 80, drawn as a detour of
// length 160, between ends without footprint.
class SimMapDetourRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both radii are 0, so no waypoint is pushed out and the travel band covers the entire
    // polyline. The drawn length of 160 is twice the declared 80, so one unit of progress is two
    // units along the drawing, which makes the expected points easy to work out.
    m = SimMap::from_dict(map_of(
        {castle("A", 0, 0, 0, {{"radius", 0}}), castle("B", 100, 0, 1, {{"radius", 0}})},
        {road("r", "A", "B", 80, {{"waypoints", wps({{0, 0}, {0, 30}, {40, 30}, {40, 0}, {100, 0}})}})}));
    // A failed ASSERT in SetUp keeps the test body from running, so the tests can dereference the
    // road r without checking it first.
    ASSERT_EQ(m.errors, Errors{});
  }
  SimMap m;
};

TEST_F(SimMapDetourRoad, CumulativeLengthsAndDeclaredLength) {
  // The segments measure 30, 40, 30 and 60, and each entry is the sum of the segments before its
  // waypoint. The first entry is 0 and the last is the whole drawn length.
  EXPECT_EQ(m.edge("r")->wp_cum, (std::vector<float>{0, 30, 70, 100, 160}));
  // The length that callers see is the declared one, not the 160 of the drawing. The band below is
  // measured along the drawing, so the two scales must not be mixed.
  EXPECT_EQ(m.edge_length("r"), 80.0);
  EXPECT_DOUBLE_EQ(m.edge("r")->arc_lo, 0.0);
  EXPECT_DOUBLE_EQ(m.edge("r")->arc_hi, 160.0);
}

TEST_F(SimMapDetourRoad, Points) {
  // Progress is scaled by 160 / 80. From A, 20 gives 40 along the polyline, which is 10 into the
  // second segment: (10, 30). From B, 60 gives 160 - 120 = 40 and so the same point. Progress
  // below 0 or beyond 80 stops at the nearer end, and a start id that is not an end of the road is
  // read as if it were a.
  struct Case {
    const char* from;
    double progress;
    double x, y;
  } cases[] = {
      {"A", 40, 40, 20},  {"B", 40, 40, 20},   {"A", 0, 0, 0},    {"B", 0, 100, 0},
      {"A", 999, 100, 0}, {"B", 999, 0, 0},    {"A", 80, 100, 0}, {"B", 80, 0, 0},
      {"A", -5, 0, 0},    {"A", 15, 0, 30},    {"A", 20, 10, 30}, {"B", 60, 10, 30},
      {"A", 70, 80, 0},   {"elsewhere", 20, 10, 30}, {"", 40, 40, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("from ") + c.from + " at " + std::to_string(c.progress));
    expect_point(m.edge_point("r", c.from, c.progress), c.x, c.y);
  }
}

TEST_F(SimMapDetourRoad, TravellersFromBothEndsMeet) {
  // The step of 2.5 is exact in binary, so the loop does reach 80 and both ends are covered. Two
  // travellers whose progress adds up to the declared length must be at the same place, for
  // example at 20 from A and 60 from B.
  for (double x = 0; x <= 80; x += 2.5) {
    Vec2f from_a = m.edge_point("r", "A", x);
    Vec2f from_b = m.edge_point("r", "B", 80 - x);
    SCOPED_TRACE("progress " + std::to_string(x));
    expect_point(from_b, from_a.x, from_a.y);
  }
}

TEST_F(SimMapDetourRoad, Directions) {
  // Directions are unit vectors along the way of travel, so a start at B flips the segment's sign:
  // B at 10 is at 140 on the polyline, in the last segment, and faces (-1, 0). Corners are settled
  // in the order from a to b for both travellers. B at 65 is at 160 - 130 = 30, the end of the
  // first segment, and so already gets that segment reversed, (0, -1).
  struct Case {
    const char* from;
    double progress;
    double x, y;
  } cases[] = {
      {"A", 10, 0, 1},  {"A", 75, 1, 0},  {"B", 10, -1, 0}, {"A", 20, 1, 0},
      {"A", 40, 0, -1}, {"B", 40, 0, 1},  {"B", 75, 0, -1}, {"elsewhere", 10, 0, 1},
      {"A", 999, 1, 0}, {"A", -3, 0, 1},
      // At a corner the segment that ends there is used.
      {"A", 15, 0, 1},  {"A", 35, 1, 0},  {"B", 65, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("from ") + c.from + " at " + std::to_string(c.progress));
    // The tolerance is tighter than for points because the segments run along the axes, which
    // makes the expected components exactly 0, 1 or -1.
    expect_point(m.edge_direction("r", c.from, c.progress), c.x, c.y, 1e-6);
  }
}

TEST_F(SimMapDetourRoad, UnknownRoadGivesZero) {
  EXPECT_EQ(m.edge_point("nope", "A", 10), Vec2f{});
  EXPECT_EQ(m.edge_direction("nope", "A", 10), Vec2f{});
}

// Castles with their default footprint (800) joined by a straight road of
// length 100: the footprints cover the whole road, so the band is the middle
// 40 % of it.
TEST(SimMapBand, FootprintsCoveringTheRoadGiveCentredBand) {
  SimMap m = SimMap::from_dict(
      map_of({castle("A", 0, 0, 0), castle("B", 100, 0, 1)}, {road("r", "A", "B", 100)}));
  ASSERT_EQ(m.errors, Errors{});
  // The band runs from 30 to 70, so the declared 100 is spread over 40 drawn units. Progress 50
  // gives 30 + 0.5 * 40 = 50, and a start at B counts down from 70.
  expect_point(m.edge_point("r", "A", 0), 30, 0);
  expect_point(m.edge_point("r", "A", 100), 70, 0);
  expect_point(m.edge_point("r", "A", 50), 50, 0);
  expect_point(m.edge_point("r", "B", 0), 70, 0);
  expect_point(m.edge_direction("r", "A", 0), 1, 0, 1e-6);
  expect_point(m.edge_direction("r", "B", 0), -1, 0, 1e-6);
}

// Straight roads along the x axis from an end at 0 to an end at `to`; the
// band runs from the edge of one footprint to the edge of the other, unless
// that leaves less than 40 % of the road.
struct BandCase {
  const char* name;
  const char* a_type;
  const char* b_type;
  // The x coordinate of the second end. It is also the drawn length, since the road is a straight
  // line from 0.
  double to;
  // Edges of the band. On this road the distance along the polyline equals x, so the same two
  // numbers serve for the arc values and for the points.
  double lo, hi;
};

void PrintTo(const BandCase& c, std::ostream* os) { *os << c.name; }

class SimMapStraightBand : public ::testing::TestWithParam<BandCase> {};

TEST_P(SimMapStraightBand, StartsAndEndsAtFootprintEdges) {
  const BandCase& c = GetParam();
  // At most one castle per case, on slot 0.
  auto end = [](const char* id, const std::string& type, double x) {
    // A castle needs a start_slot to be valid, and a single castle has to be on slot 0. Other
    // types get no extra keys, and a map without castles yields no slot messages.
    return node(id, type, x, 0, type == "castle" ? Value{{"start_slot", 0}} : Value::object());
  };
  // The declared length is 500 in every case, whatever the drawn length, so the checks below also
  // show that progress is scaled to the band and not used as a distance.
  SimMap m = SimMap::from_dict(map_of({end("a", c.a_type, 0), end("b", c.b_type, c.to)},
                                      {road("r", "a", "b", 500)}));
  ASSERT_EQ(m.errors, Errors{});
  EXPECT_NEAR(m.edge("r")->arc_lo, c.lo, 1e-3);
  EXPECT_NEAR(m.edge("r")->arc_hi, c.hi, 1e-3);
  expect_point(m.edge_point("r", "a", 0), c.lo, 0);
  expect_point(m.edge_point("r", "a", 500), c.hi, 0);
  expect_point(m.edge_point("r", "b", 0), c.hi, 0);
  // Half of the declared length must land in the middle of the band, not of the road. For
  // camp_to_castle that is (215 + 2200) / 2 = 1207.5, while the middle of the road is 1500.
  expect_point(m.edge_point("r", "a", 250), (c.lo + c.hi) / 2, 0);
}

// The expected edges are the first footprint, and the road's end minus the second footprint: 1000
// - 215 = 785, 3000 - 800 = 2200 and 3000 - 210 = 2790. In the last case the band is 30 % to 70 %
// of 700, which gives 210 and 490.
INSTANTIATE_TEST_SUITE_P(
    Footprints, SimMapStraightBand,
    ::testing::Values(BandCase{"camps", "camp", "camp", 1000, 215, 785},
                      BandCase{"camp_to_castle", "camp", "castle", 3000, 215, 2200},
                      BandCase{"castle_to_lair", "castle", "lair", 3000, 800, 2790},
                      // 300 of 730 left (41 %): the footprint edges are kept.
                      BandCase{"just_enough_room", "camp", "camp", 730, 215, 515},
                      // 270 of 700 left (39 %): the middle 40 % is used instead.
                      BandCase{"too_little_room", "camp", "camp", 700, 210, 490}),
    [](const auto& info) { return std::string(info.param.name); });

// With a zero footprint the band runs over the whole polyline, also when the
// end waypoints are not exactly on the centres.
TEST(SimMapBand, ZeroFootprintsSpanTheWholePolyline) {
  SimMap m = SimMap::from_dict(map_of(
      {castle("A", 0, 0, 0, {{"radius", 0}}), castle("B", 100, 0, 1, {{"radius", 0}})},
      {road("r", "A", "B", 50, {{"waypoints", wps({{0, 0.5}, {50, 0}, {100, 0.5}})}})}));
  ASSERT_EQ(m.errors, Errors{});
  const MapEdge& e = *m.edge("r");
  EXPECT_NEAR(e.arc_lo, 0.0, 1e-3);
  // The upper edge is the last cumulative length, about 100.005 for this slightly bent road, and
  // not the 100 between the two centres.
  EXPECT_NEAR(e.arc_hi, e.wp_cum.back(), 1e-3);
  // Travel starts at the first waypoint as drawn, half a unit above the centre of A. A band
  // measured from the centre itself would miss this point.
  expect_point(m.edge_point("r", "A", 0), 0, 0.5);
  expect_point(m.edge_point("r", "A", 50), 100, 0.5);
  expect_point(m.edge_point("r", "B", 0), 100, 0.5);
}

// Push-out: an interior waypoint closer than radius + 12 to an end's centre
// is moved out to exactly that distance; end a first, then end b.
struct PushOutCase {
  const char* name;
  double ra, rb;        // footprints of a at (0, 0) and b at (1000, 0)
  double x, y;          // the one interior waypoint
  double out_x, out_y;  // where it ends up
};

void PrintTo(const PushOutCase& c, std::ostream* os) { *os << c.name; }

class SimMapPushOut : public ::testing::TestWithParam<PushOutCase> {};

TEST_P(SimMapPushOut, MovesInteriorWaypointsOutOfFootprints) {
  const PushOutCase& c = GetParam();
  // The end waypoints are drawn half a unit off the centres, which is within the one unit allowed.
  // If loading moved them or snapped them to a centre, the exact comparisons below would notice.
  SimMap m = SimMap::from_dict(
      map_of({castle("a", 0, 0, 0, {{"radius", c.ra}}), castle("b", 1000, 0, 1, {{"radius", c.rb}})},
             {road("r", "a", "b", 500, {{"waypoints", wps({{0.5, 0}, {c.x, c.y}, {999.5, 0}})}})}));
  ASSERT_EQ(m.errors, Errors{});
  const MapEdge& e = *m.edge("r");
  // The size is asserted first because the lines below index all three waypoints.
  ASSERT_EQ(e.waypoints.size(), 3u);
  EXPECT_EQ(e.waypoints[0], (Vec2f{0.5f, 0.0f})) << "end waypoints never move";
  EXPECT_EQ(e.waypoints[2], (Vec2f{999.5f, 0.0f})) << "end waypoints never move";
  expect_point(e.waypoints[1], c.out_x, c.out_y);
  // The cumulative lengths are those of the moved polyline.
  double first = distance(e.waypoints[0], e.waypoints[1]);
  // Both lengths are measured again from the waypoints as they are after the move. Cumulative
  // lengths taken before the push-out would disagree in the cases where the waypoint moves.
  double total = first + distance(e.waypoints[1], e.waypoints[2]);
  EXPECT_NEAR(e.wp_cum[0], 0.0, 1e-6);
  EXPECT_NEAR(e.wp_cum[1], first, 1e-3);
  EXPECT_NEAR(e.wp_cum[2], total, 1e-3);
}

// A point is moved along the line from the centre through it. In inside_a, (60, 80) is 100 away
// and must be 112 away, so it is scaled by 1.12 to (67.2, 89.6). A point practically on the centre
// has no usable direction and stays. A zero footprint drops the margin too. In a_then_b, 100 first
// becomes 712, which is 288 from b, and then 1000 - 712 = 288. The second push can therefore leave
// a point inside the footprint of a.
INSTANTIATE_TEST_SUITE_P(
    Waypoints, SimMapPushOut,
    ::testing::Values(
        PushOutCase{"inside_a", 100, 50, 60, 80, 67.2, 89.6},
        PushOutCase{"inside_margin_of_a", 100, 50, 111, 0, 112, 0},
        PushOutCase{"on_margin_of_a", 100, 50, 112, 0, 112, 0},
        PushOutCase{"inside_b", 100, 50, 990, 0, 938, 0},
        PushOutCase{"far_from_both", 100, 50, 500, 300, 500, 300},
        PushOutCase{"at_a_centre_left_alone", 100, 50, 0.0005, 0, 0.0005, 0},
        PushOutCase{"zero_footprint_no_margin", 0, 0, 5, 5, 5, 5},
        PushOutCase{"large_footprint", 800, 50, 400, 0, 812, 0},
        // Pushed out of a into b's reach, then out of b (a before b).
        PushOutCase{"a_then_b", 700, 700, 100, 0, 288, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Footprint property: whenever the footprints leave at least 40 % of a road,
// travellers leave and reach the ends at the edges of their footprints, and no
// interior waypoint lies inside an end's footprint.

Vec2f polyline_at(const MapEdge& e, double s) {
  for (size_t i = 1; i < e.wp_cum.size(); ++i) {
    // Takes the first segment that ends at or beyond s. The second condition lets the last segment
    // accept a larger s, so a small excess does not fall through the loop.
    if (s <= e.wp_cum[i] || i + 1 == e.wp_cum.size()) {
      double len = double(e.wp_cum[i]) - e.wp_cum[i - 1];
      // A segment of zero length, made by two equal waypoints, would divide by zero, so its start
      // is used. The clamp keeps the result on the segment when s lies outside the polyline.
      double t = len <= 0 ? 0 : std::clamp((s - e.wp_cum[i - 1]) / len, 0.0, 1.0);
      const Vec2f p = e.waypoints[i - 1], q = e.waypoints[i];
      return {float(p.x + (double(q.x) - p.x) * t), float(p.y + (double(q.y) - p.y) * t)};
    }
  }
  // Reached only when there are fewer than two cumulative lengths, because the loop returns at the
  // last segment at the latest.
  return e.waypoints.front();
}

// Checks every road of `m`; returns how many roads had room enough for the
// band check.
int check_footprint_property(const SimMap& m) {
  int checked = 0;
  for (const MapEdge& e : m.edges()) {
    SCOPED_TRACE("road " + e.id);
    // Both lookups find a node, since a road with an unknown end is refused on loading.
    const MapNode& a = *m.node(e.a);
    const MapNode& b = *m.node(e.b);
    // The first and last waypoints are skipped because they lie at the centres, inside the
    // footprints. The bound is written as i + 1 < size so that the unsigned size is not reduced
    // below zero.
    for (size_t i = 1; i + 1 < e.waypoints.size(); ++i) {
      // This holds for maps whose ends are far enough apart. Where the two footprints crowd each
      // other, the push away from b can bring a waypoint back into a, as in the a_then_b case
      // above.
      EXPECT_GE(distance(e.waypoints[i], a.pos), a.radius - 1e-3) << "waypoint " << i << " inside " << e.a;
      EXPECT_GE(distance(e.waypoints[i], b.pos), b.radius - 1e-3) << "waypoint " << i << " inside " << e.b;
    }
    // Measure, along the polyline, the last place inside a's footprint and
    // the first place inside b's.
    const double total = e.wp_cum.back();
    // The defaults suit ends without a footprint: no sample is then inside either one, and the
    // whole road counts as free.
    double leave_a = 0, reach_b = total;
    bool found_b = false;
    for (double s = 0; s <= total; s += 0.25) {
      Vec2f p = polyline_at(e, s);
      // Overwritten at every sample inside the footprint, so a road that leaves and enters again
      // counts from its last exit. For b the opposite is wanted, and the flag keeps the first
      // entry.
      if (distance(p, a.pos) < a.radius) leave_a = s;
      if (!found_b && distance(p, b.pos) < b.radius) {
        reach_b = s;
        found_b = true;
      }
    }
    // Roads with too little room use the centred band, where the property does not hold, so they
    // are skipped. The extra 1.0 keeps away from the exact limit, because the samples are 0.25
    // apart and may misjudge it. A road of 1000 needs at least 401 free.
    if (reach_b - leave_a < total * 0.4 + 1.0) continue;
    ++checked;
    // The tolerance of 0.5 is about the distance from the centre, which should equal the radius at
    // the moment of leaving or arriving. The far end is checked by arriving from a and by starting
    // at b.
    EXPECT_NEAR(distance(m.edge_point(e.id, e.a, 0), a.pos), a.radius, 0.5);
    EXPECT_NEAR(distance(m.edge_point(e.id, e.a, e.length), b.pos), b.radius, 0.5);
    EXPECT_NEAR(distance(m.edge_point(e.id, e.b, 0), b.pos), b.radius, 0.5);
  }
  return checked;
}

TEST(SimMapFootprints, BentRoadsThroughFootprints) {
  SimMap m = SimMap::from_dict(map_of(
      {castle("A", 0, 0, 0), castle("B", 6000, 0, 1), node("K", "camp", 3000, 0),
       node("L", "lair", 3000, 2500)},
      {road("r1", "A", "K", 900, {{"waypoints", wps({{0, 0}, {300, 300}, {1500, 600}, {2900, 50}, {3000, 0}})}}),
       road("r2", "K", "B", 900, {{"waypoints", wps({{3000, 0}, {3100, -100}, {4500, -700}, {5500, -300}, {6000, 0}})}}),
       road("r3", "K", "L", 500, {{"waypoints", wps({{3000, 0}, {3050, 150}, {3000, 2300}, {3000, 2500}})}})}));
  ASSERT_EQ(m.errors, Errors{});
  // The exact count shows that no road was skipped for lack of room. The bends do need the
  // push-out: (300, 300) is about 424 from A, whose reach is 812, and (3000, 2300) is 200 from L,
  // whose reach is 222.
  EXPECT_EQ(check_footprint_property(m), 3);
}

class SimMapShippedFootprints : public ::testing::TestWithParam<std::string> {};

TEST_P(SimMapShippedFootprints, TravellersLeaveAtFootprintEdges) {
  const std::string path = std::string(VH_SOURCE_DATA_DIR) + "/maps/" + GetParam() + ".json";
  // An absent map file skips the test instead of failing it, so a name can be in the list below
  // before its file exists.
  if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is not there yet";
  SimMap m = SimMap::load_from_file(path);
  ASSERT_EQ(m.errors, Errors{});
  // At least one road must have had enough room. Otherwise the band checks would pass without
  // having tested anything.
  EXPECT_GT(check_footprint_property(m), 0);
}

INSTANTIATE_TEST_SUITE_P(ShippedMaps, SimMapShippedFootprints,
                         ::testing::Values("map_1v1", "map_2v2", "map_3v3"),
                         [](const auto& info) { return info.param; });

// ---------------------------------------------------------------------------
// Road build positions.

struct BuildPosCase {
  const char* name;
  // Null means that the key is left out of the road, which is how the cases without slots of one
  // kind are made.
  Value tower_slots, rampart_slots;
  const char* building;
  double expected;
};

void PrintTo(const BuildPosCase& c, std::ostream* os) { *os << c.name; }

class SimMapBuildPos : public ::testing::TestWithParam<BuildPosCase> {};

TEST_P(SimMapBuildPos, SlotClosestToTheMiddle) {
  const BuildPosCase& c = GetParam();
  Value extra = Value::object();
  if (!c.tower_slots.is_null()) extra["tower_slots"] = c.tower_slots;
  if (!c.rampart_slots.is_null()) extra["rampart_slots"] = c.rampart_slots;
  // The declared length is 400, so the middle is 200. The messages are not asserted, because
  // dropped_slot_not_used contains slots 0 and 400, which are out of range and are reported.
  SimMap m = SimMap::from_dict(
      map_of({castle("A", 0, 0, 0), castle("B", 3000, 0, 1)}, {road("r", "A", "B", 400, extra)}));
  EXPECT_DOUBLE_EQ(m.road_build_pos("r", c.building), c.expected);
}

// A tower looks at the tower slots and other buildings at the rampart slots, with no borrowing
// between the lists. If the right list is empty the middle is used. In closest_to_middle, 180 is
// 20 away and 215 is 15 away, so 215 wins. Slots 100 and 300 are equally far, and the one written
// first is taken.
INSTANTIATE_TEST_SUITE_P(
    Slots, SimMapBuildPos,
    ::testing::Values(
        BuildPosCase{"no_slots_tower", nullptr, nullptr, "tower", 200},
        BuildPosCase{"no_slots_rampart", nullptr, nullptr, "rampart", 200},
        BuildPosCase{"equal_distance_earlier_slot", nullptr, {100, 300}, "rampart", 100},
        BuildPosCase{"equal_distance_earlier_slot_reversed", nullptr, {300, 100}, "rampart", 300},
        BuildPosCase{"closest_to_middle", nullptr, {50, 180, 390, 215}, "rampart", 215},
        BuildPosCase{"other_types_use_rampart_slots", {300}, {100, 350}, "wall", 100},
        BuildPosCase{"tower_uses_tower_slots", {300, 390}, {190}, "tower", 300},
        BuildPosCase{"tower_without_tower_slots", nullptr, {190}, "tower", 200},
        BuildPosCase{"rampart_without_rampart_slots", {190}, nullptr, "rampart", 200},
        BuildPosCase{"real_slot", {123.5}, nullptr, "tower", 123.5},
        BuildPosCase{"dropped_slot_not_used", {0, 400, 350}, nullptr, "tower", 350}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SimMapBuildPosUnknown, UnknownRoadGivesZero) {
  SimMap m = SimMap::from_dict(map_of({castle("A", 0, 0, 0), castle("B", 3000, 0, 1)}));
  EXPECT_EQ(m.road_build_pos("r", "tower"), 0.0);
}

// ---------------------------------------------------------------------------
// Graph queries.

class SimMapGraph : public ::testing::Test {
 protected:
  void SetUp() override {
    // Roads r2 and r4 are written with K2 at opposite ends, so the queries are tested against both
    // the a and the b end. Each road has its own length, so a lookup that returns the wrong road
    // shows.
    m = SimMap::from_dict(map_of(
        {castle("A", 0, 0, 0), castle("B", 4000, 0, 1),
         node("K1", "camp", 2000, 1000, {{"garrison", {{"neutral_2", 1}, {"neutral_1", 2}}}}),
         node("K2", "camp", 2000, -1000), node("L", "lair", 2000, 2500)},
        {road("r1", "A", "K1", 700), road("r2", "K2", "A", 710), road("r3", "K1", "B", 720),
         road("r4", "B", "K2", 730), road("r5", "K1", "L", 400)}));
    ASSERT_EQ(m.errors, Errors{});
  }
  SimMap m;
};

TEST_F(SimMapGraph, AdjacencyInRoadOrder) {
  // A is the a end of r1 but the b end of r2. Both must be listed, in the order of the roads in
  // the map and not grouped by end.
  EXPECT_EQ(m.adjacent_edges("A"), (Ids{"r1", "r2"}));
  EXPECT_EQ(m.adjacent_edges("K1"), (Ids{"r1", "r3", "r5"}));
  EXPECT_EQ(m.adjacent_edges("L"), (Ids{"r5"}));
  EXPECT_EQ(m.neighbors("A"), (Ids{"K1", "K2"}));
  // The neighbours follow the road order of K1, which is r1, r3, r5, and each id is the far end of
  // its road.
  EXPECT_EQ(m.neighbors("K1"), (Ids{"A", "B", "L"}));
  EXPECT_EQ(m.neighbors("B"), (Ids{"K1", "K2"}));
}

TEST_F(SimMapGraph, RoadsBetweenNodes) {
  EXPECT_EQ(m.edge_between("A", "K2"), "r2");
  EXPECT_EQ(m.edge_between("K2", "A"), "r2");
  EXPECT_EQ(m.edge_between("A", "B"), "");
  // A node is not joined to itself, since self-loops are refused on loading. The empty id stands
  // for no road.
  EXPECT_EQ(m.edge_between("A", "A"), "");
  EXPECT_TRUE(m.is_adjacent("K1", "L"));
  EXPECT_TRUE(m.is_adjacent("L", "K1"));
  EXPECT_FALSE(m.is_adjacent("A", "L"));

  EXPECT_EQ(m.edge_other_end("r2", "A"), "K2");
  EXPECT_EQ(m.edge_other_end("r2", "K2"), "A");
  // B exists but is not on r2, so there is no other end to give. The result must be empty and not
  // simply one of the two ends.
  EXPECT_EQ(m.edge_other_end("r2", "B"), "");
  EXPECT_TRUE(m.is_edge_adjacent_to("r5", "L"));
  EXPECT_TRUE(m.is_edge_adjacent_to("r5", "K1"));
  EXPECT_FALSE(m.is_edge_adjacent_to("r5", "A"));
  EXPECT_EQ(m.edge_length("r4"), 730.0);
}

TEST_F(SimMapGraph, Nodes) {
  EXPECT_EQ(m.node_type("A"), "castle");
  EXPECT_EQ(m.node_type("K2"), "camp");
  EXPECT_EQ(m.node_type("L"), "lair");
  EXPECT_EQ(m.node_footprint("A"), 800.0);
  EXPECT_EQ(m.node_footprint("K1"), 215.0);
  EXPECT_EQ(m.node_footprint("L"), 210.0);
  EXPECT_TRUE(same_value(m.garrison_of("K1"), Value({{"neutral_2", 1}, {"neutral_1", 2}})));
  EXPECT_TRUE(m.garrison_of("K2").empty());
  EXPECT_EQ(m.camp_ids(), (Ids{"K1", "K2"}));
  EXPECT_EQ(m.lair_id(), "L");
  EXPECT_TRUE(m.graph_is_connected());
}

TEST_F(SimMapGraph, SlotsWithoutTeams) {
  EXPECT_EQ(m.start_slot_count(), 2);
  EXPECT_EQ(m.castle_of_slot(0), "A");
  EXPECT_EQ(m.castle_of_slot(1), "B");
  EXPECT_EQ(m.castle_of_slot(2), "");
  EXPECT_EQ(m.castle_of_slot(-1), "");
  // Without declared teams each slot is its own team. The rule does not depend on a castle being
  // there, so slot 5 gives 5 on a map with two castles.
  EXPECT_EQ(m.team_of_slot(0), 0);
  EXPECT_EQ(m.team_of_slot(1), 1);
  EXPECT_EQ(m.team_of_slot(5), 5);
}

TEST_F(SimMapGraph, UnknownIdsGiveEmptyResults) {
  EXPECT_TRUE(m.adjacent_edges("nope").empty());
  EXPECT_TRUE(m.neighbors("nope").empty());
  EXPECT_EQ(m.edge_between("nope", "A"), "");
  EXPECT_EQ(m.edge_between("A", "nope"), "");
  EXPECT_FALSE(m.is_adjacent("nope", "A"));
  EXPECT_EQ(m.edge_other_end("nope", "A"), "");
  EXPECT_FALSE(m.is_edge_adjacent_to("nope", "A"));
  EXPECT_EQ(m.edge_length("nope"), 0.0);
  EXPECT_EQ(m.node_footprint("nope"), 0.0);
  EXPECT_EQ(m.node_type("nope"), "");
  EXPECT_TRUE(m.garrison_of("nope").empty());
  EXPECT_EQ(m.edge_point("nope", "A", 1), Vec2f{});
  EXPECT_EQ(m.edge_direction("nope", "A", 1), Vec2f{});
  EXPECT_EQ(m.road_build_pos("nope", "tower"), 0.0);
  // Road ids are not node ids and the other way round.
  EXPECT_TRUE(m.adjacent_edges("r1").empty());
  EXPECT_EQ(m.edge_length("A"), 0.0);
}

TEST(SimMapSlots, DeclaredTeamsBySlot) {
  // The slots are out of step with the node order: c0, c1, c2, c3 sit on 2, 0, 1, 3. A lookup that
  // used the node index instead of start_slot would return the wrong castle and team.
  SimMap m = SimMap::from_dict(map_of({castle("c0", 0, 0, 2, {{"team", 1}}), castle("c1", 100, 0, 0, {{"team", 0}}),
                                       castle("c2", 200, 0, 1, {{"team", 1}}), castle("c3", 300, 0, 3, {{"team", 0}})}));
  ASSERT_EQ(m.errors, Errors{});
  EXPECT_EQ(m.castle_of_slot(0), "c1");
  EXPECT_EQ(m.castle_of_slot(2), "c0");
  EXPECT_EQ(m.team_of_slot(0), 0);
  EXPECT_EQ(m.team_of_slot(1), 1);
  EXPECT_EQ(m.team_of_slot(2), 1);
  EXPECT_EQ(m.team_of_slot(3), 0);
  // No castle has slot 4, so the answer falls back to the slot number even on a map with declared
  // teams.
  EXPECT_EQ(m.team_of_slot(4), 4);
}

TEST(SimMapSlots, FirstCastleInNodeOrderForASlot) {
  // This map is invalid on purpose, with y and z sharing slot 0, and its messages are not checked.
  // The queries must still give a definite answer.
  SimMap m = SimMap::from_dict(map_of({castle("x", 0, 0, 1), castle("y", 100, 0, 0), castle("z", 200, 0, 0),
                                       node("k2", "camp", 0, 900), node("k1", "camp", 0, 800),
                                       node("l2", "lair", 0, 500), node("l1", "lair", 0, 600)}));
  EXPECT_EQ(m.castle_of_slot(0), "y");
  // Counts the three castles, not the distinct slots, of which there are only two here.
  EXPECT_EQ(m.start_slot_count(), 3);
  // The ids are in node order. The names are written in reverse so that a sorted result would
  // fail.
  EXPECT_EQ(m.camp_ids(), (Ids{"k2", "k1"}));
  EXPECT_EQ(m.lair_id(), "l2");
}

TEST(SimMapSlots, NoLairNoCamps) {
  SimMap m = SimMap::from_dict(map_of({castle("x", 0, 0, 0)}));
  EXPECT_EQ(m.lair_id(), "");
  EXPECT_TRUE(m.camp_ids().empty());
}

struct ConnectivityCase {
  const char* name;
  Value map;
  bool connected;
};

void PrintTo(const ConnectivityCase& c, std::ostream* os) { *os << c.name; }

class SimMapConnectivity : public ::testing::TestWithParam<ConnectivityCase> {};

TEST_P(SimMapConnectivity, SearchFromFirstNode) {
  // Only the search result is compared, not the messages, since some of these maps are invalid,
  // such as the one without nodes. That empty map counts as not connected, while a single node
  // counts as connected.
  EXPECT_EQ(SimMap::from_dict(GetParam().map).graph_is_connected(), GetParam().connected);
}

// The search has to reach every kept node. In two_components it starts at x and finds y, but z and
// w stay out of reach. A road with length 0 is dropped on loading and so joins nothing.
INSTANTIATE_TEST_SUITE_P(
    Graphs, SimMapConnectivity,
    ::testing::Values(
        ConnectivityCase{"no_nodes", map_of(Value::array()), false},
        ConnectivityCase{"single_node", map_of({castle("x", 0, 0, 0)}), true},
        ConnectivityCase{"two_nodes_no_road", map_of({castle("x", 0, 0, 0), castle("y", 9, 0, 1)}), false},
        // The first node is the b end of every road: roads are walked both ways.
        ConnectivityCase{"roads_walked_both_ways",
                         map_of({node("x", "camp", 0, 0), node("y", "camp", 500, 0), node("z", "camp", 1000, 0)},
                                {road("r1", "y", "x", 10), road("r2", "z", "y", 10)}),
                         true},
        ConnectivityCase{"two_components",
                         map_of({node("x", "camp", 0, 0), node("y", "camp", 500, 0), node("z", "camp", 1000, 0),
                                 node("w", "camp", 1500, 0)},
                                {road("r1", "x", "y", 10), road("r2", "z", "w", 10)}),
                         false},
        ConnectivityCase{"refused_road_does_not_connect",
                         map_of({node("x", "camp", 0, 0), node("y", "camp", 500, 0)},
                                {road("r1", "x", "y", 0)}),
                         false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Loading from a file.

TEST(SimMapLoadFile, FixtureLoadsLikeFromDict) {
  const std::string path = std::string(VH_TEST_FIXTURES_DIR) + "/maps/small_1v1.json";
  SimMap m = SimMap::load_from_file(path);
  ASSERT_EQ(m.errors, Errors{});
  EXPECT_EQ(m.id, "small_1v1");
  EXPECT_EQ(m.world_size, (Vec2f{5000, 2000}));
  // The ids are collected so that one comparison covers both the content and the order of the
  // file.
  Ids node_ids, edge_ids;
  for (const MapNode& n : m.nodes()) node_ids.push_back(n.id);
  for (const MapEdge& e : m.edges()) edge_ids.push_back(e.id);
  EXPECT_EQ(node_ids, (Ids{"castle_w", "castle_e", "camp_mid", "lair"}));
  EXPECT_EQ(edge_ids, (Ids{"r_w", "r_e", "r_lair"}));
  EXPECT_EQ(m.neighbors("camp_mid"), (Ids{"castle_w", "castle_e", "lair"}));
  EXPECT_EQ(m.road_build_pos("r_w", "tower"), 300.0);
  // The bend at (1200, 1300) lies inside castle_w's footprint and is pushed out.
  EXPECT_NEAR(distance(m.edge("r_w")->waypoints[1], m.node("castle_w")->pos), 812.0, 1e-2);
  // All three roads of the fixture must have enough room, so a change that shortens one of them
  // fails here.
  EXPECT_EQ(check_footprint_property(m), 3);
  EXPECT_TRUE(m.graph_is_connected());
}

struct BadFileCase {
  const char* name;
  // A null pointer and an empty text are different cases: the first writes no file, the second
  // writes a file with nothing in it.
  const char* text;  // nullptr: no file at all
  // The start of the message. The test appends the path, since that is known only once the scratch
  // directory exists.
  const char* prefix;
};

void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.name; }

class SimMapLoadBadFile : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(SimMapLoadBadFile, ReportsOnlyTheFileProblem) {
  ScratchDir dir;
  const std::string path = dir.file("map_x.json");
  if (GetParam().text) write_text_file(path, GetParam().text);
  SimMap m = SimMap::load_from_file(path);
  // The list must hold this one message. Validation must not go on with an empty map, which would
  // add the missing id and no nodes messages.
  EXPECT_EQ(m.errors, Errors{GetParam().prefix + path});
  EXPECT_TRUE(m.nodes().empty());
  EXPECT_TRUE(m.edges().empty());
  EXPECT_EQ(m.id, "");
}

// The last two texts are well-formed JSON, but a map has to be an object at the top level, so they
// are reported in the same way as text that cannot be parsed.
INSTANTIATE_TEST_SUITE_P(
    Files, SimMapLoadBadFile,
    ::testing::Values(BadFileCase{"missing", nullptr, "missing file: "},
                      BadFileCase{"not_json", "{\"id\": \"m\", \"nodes\": [", "invalid JSON: "},
                      BadFileCase{"empty", "", "invalid JSON: "},
                      BadFileCase{"top_level_list", "[{\"id\": \"m\"}]", "invalid JSON: "},
                      BadFileCase{"top_level_text", "\"map\"", "invalid JSON: "}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
