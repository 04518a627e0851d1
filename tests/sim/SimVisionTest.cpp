// Fog of war: what a team sees of nodes, roads, groups, heroes, kings and
// buildings, evaluated on the state of the moment; the precomputed sight of
// a team gives the same answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sim/SimVision.h"
#include "tests/SimFixtures.h"

using namespace vh;
using namespace vh::test;

namespace {

using Ids = std::vector<std::string>;

// A 1v1 map whose file order differs from the order of discovery:
//
//   camp_x --r0x-- c0 --r0a-- camp_a --rab-- camp_b --rb1-- c1
//        \____________rax________/            |
//                                          rbf -- camp_f (far from c0)
//
// Nodes in file order: camp_b, c0, camp_x, camp_a, c1, camp_f. Road r0a is
// declared with camp_a as its end a.
std::shared_ptr<const SimMap> vision_map() {
  // The expected lists in these tests follow the order of the calls here, so moving a camp or a
  // road line changes them even when the map's shape stays the same. The two garrisoned camps
  // matter in order too: camp_a's garrison becomes group 1 and camp_f's group 2, which the
  // garrison test relies on.
  return MapBuilder("vision")
      .camp("camp_b", 2000, 0)
      .castle("c0", 0, 0, 0)
      .camp("camp_x", 500, 800)
      .camp("camp_a", 1000, 0, {{"neutral_1", 1}})
      .castle("c1", 1, 3000, 0)
      .camp("camp_f", 2000, 800, {{"neutral_1", 2}})
      .road("r0x", "c0", "camp_x", 1000)
      .road("r0a", "camp_a", "c0", 1000)
      .road("rax", "camp_a", "camp_x", 1000)
      .road("rab", "camp_a", "camp_b", 1000)
      .road("rb1", "camp_b", "c1", 1000)
      .road("rbf", "camp_b", "camp_f", 1000)
      .build();
}

// The precomputed sight of a team must answer every query exactly as the
// direct queries do, on whatever state the test has set up.
void expect_sight_agrees(const Simulation& sim, int64_t team) {
  // The caller loops over several teams, so a failed check has to name the one it was on.
  SCOPED_TRACE("sight of team " + std::to_string(team));
  // The sight is built once from the state as it stands. The simulation is const in here, so the
  // sight cannot go stale between the comparisons below.
  const TeamSight sight = SimVision::sight(sim, team);
  Ids order;
  // The sight keeps indices into the map's node list. They are turned into ids and compared as a
  // list, so a right set in a wrong order fails as well.
  for (int i : sight.order) order.push_back(sim.map().nodes()[static_cast<size_t>(i)].id);
  EXPECT_EQ(order, SimVision::visible_nodes(sim, team));
  for (const MapNode& n : sim.map().nodes())
    EXPECT_EQ(sight.node_visible(sim, n.id), SimVision::is_node_visible(sim, n.id, team)) << n.id;
  // An id that is not on the map has to answer false here, as it does in the direct query.
  EXPECT_FALSE(sight.node_visible(sim, "nowhere"));
  for (const MapEdge& e : sim.map().edges()) {
    EXPECT_EQ(sight.edge_visible(sim, e.id), SimVision::is_edge_visible(sim, e.id, team)) << e.id;
    // This is weaker than a lit road: one visible end is enough. At the start team 0 sees camp_a
    // but not camp_b, so road rab has a visible end while the road itself stays dark.
    EXPECT_EQ(sight.edge_end_visible(sim, e.id),
              SimVision::is_node_visible(sim, e.a, team) || SimVision::is_node_visible(sim, e.b, team))
        << e.id;
  }
  EXPECT_FALSE(sight.edge_visible(sim, "nope"));
  EXPECT_FALSE(sight.edge_end_visible(sim, "nope"));
  // From here on the overload that takes the sight is held against the one that works without it,
  // for everything that stands or moves in the simulation.
  for (const auto& [id, g] : sim.groups)
    EXPECT_EQ(SimVision::sees_group(sim, sight, g, team), SimVision::sees_group(sim, g, team)) << "group " << id;
  for (const SimHero& h : sim.heroes)
    EXPECT_EQ(SimVision::sees_traveller(sim, sight, h, h.owner_id, team),
              SimVision::sees_traveller(sim, h, h.owner_id, team))
        << "hero " << h.owner_id;
  for (const SimKing& k : sim.kings)
    EXPECT_EQ(SimVision::sees_traveller(sim, sight, k, k.owner_id, team),
              SimVision::sees_traveller(sim, k, k.owner_id, team))
        << "king " << k.owner_id;
  for (const auto& [id, b] : sim.buildings)
    EXPECT_EQ(SimVision::sees_building(sim, sight, b, team), SimVision::sees_building(sim, b, team))
        << "building " << id;
}

void expect_sights_agree(const Simulation& sim) {
  // The range runs one past the player count and starts at -1, so ids that are no team are checked
  // along with the real ones; with two players it covers -1, 0, 1 and 2. The cast keeps the
  // comparison signed: against an unsigned size, -1 would become a huge number and the loop would
  // not run at all.
  for (int64_t team = -1; team <= static_cast<int64_t>(sim.players.size()); ++team) expect_sight_agrees(sim, team);
}

// Asks node by node in map order, so the result holds the same ids as visible_nodes but may list
// them differently.
Ids visible_by_query(const Simulation& sim, int64_t team) {
  Ids out;
  for (const MapNode& n : sim.map().nodes())
    if (SimVision::is_node_visible(sim, n.id, team)) out.push_back(n.id);
  return out;
}

}  // namespace

TEST(SimVisionMaps, FixtureMapsAreValid) {
  // A fixture with a bad road or node shows up here by its error text, not as a puzzling
  // visibility failure further down.
  EXPECT_EQ(vision_map()->errors, Ids{});
  EXPECT_EQ(teams_of_two_map()->errors, Ids{});
}

// --- nodes and roads ----------------------------------------------------------------

TEST(SimVisionNodes, StartSeesTheCastleAndItsNeighbours) {
  Simulation sim = make_sim(vision_map());
  // c0's roads in file order: r0x (camp_x), then r0a (camp_a).
  EXPECT_EQ(SimVision::visible_nodes(sim, 0), (Ids{"c0", "camp_x", "camp_a"}));
  // The castle c1 has a single road, rb1, so camp_b is the one neighbour it lights.
  EXPECT_EQ(SimVision::visible_nodes(sim, 1), (Ids{"c1", "camp_b"}));
  // The same sets through the single-node query, in map order.
  EXPECT_EQ(visible_by_query(sim, 0), (Ids{"c0", "camp_x", "camp_a"}));
  // Here camp_b precedes c1 because it comes first in the file, while the discovery order above
  // starts from the owned castle.
  EXPECT_EQ(visible_by_query(sim, 1), (Ids{"camp_b", "c1"}));
  EXPECT_FALSE(SimVision::is_node_visible(sim, "camp_b", 0));  // two roads away
  EXPECT_FALSE(SimVision::is_node_visible(sim, "nowhere", 0));
  expect_sights_agree(sim);
}

// The order follows from walking the nodes in file order: each owned node is added, then its
// neighbours in road order, and a node already found is not added again. With camp_b and c0 owned,
// camp_b gives camp_b, camp_a, c1, camp_f; c0 then adds itself and camp_x, while camp_a is already
// there.
TEST(SimVisionNodes, DiscoveryOrderFollowsMapOrderThenRoadOrder) {
  struct Case {
    const char* label;
    std::vector<std::pair<std::string, int64_t>> owners;
    Ids team0;
  };
  const std::vector<Case> cases = {
      // camp_b comes first in the file; its roads: rab, rb1, rbf.
      {"a far camp", {{"camp_b", 0}}, {"camp_b", "camp_a", "c1", "camp_f", "c0", "camp_x"}},
      // camp_a after camp_x: camp_a's roads r0a, rax, rab bring only camp_b.
      {"the next camp", {{"camp_a", 0}}, {"c0", "camp_x", "camp_a", "camp_b"}},
      {"two camps", {{"camp_x", 0}, {"camp_f", 0}}, {"c0", "camp_x", "camp_a", "camp_f", "camp_b"}},
      // The enemy castle taken over: it lights its own neighbour only.
      {"the enemy castle", {{"c1", 0}}, {"c0", "camp_x", "camp_a", "c1", "camp_b"}},
      {"own castle lost", {{"c0", 1}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Simulation sim = make_sim(vision_map());
    for (const auto& [node, owner] : c.owners) sim.set_node_owner(node, owner);
    EXPECT_EQ(SimVision::visible_nodes(sim, 0), c.team0);
    // Puts the expected ids into map order, since the single-node query is collected that way; the
    // set itself is unchanged.
    Ids sorted_expected;
    for (const MapNode& n : sim.map().nodes())
      if (std::find(c.team0.begin(), c.team0.end(), n.id) != c.team0.end()) sorted_expected.push_back(n.id);
    EXPECT_EQ(visible_by_query(sim, 0), sorted_expected);
    expect_sights_agree(sim);
  }
}

TEST(SimVisionNodes, NobodyAndUnknownTeamsSeeNothing) {
  Simulation sim = make_sim(vision_map());
  // Neutral owners form no team: the neutral garrison on camp_a neither lights the camp for
  // NEUTRAL nor counts as owning it. Team 7 does not exist on this two-castle map.
  EXPECT_EQ(SimVision::visible_nodes(sim, NEUTRAL), Ids{});
  EXPECT_EQ(SimVision::visible_nodes(sim, 7), Ids{});
  EXPECT_FALSE(SimVision::is_node_visible(sim, "camp_a", NEUTRAL));
  EXPECT_FALSE(SimVision::is_edge_visible(sim, "rab", NEUTRAL));
  EXPECT_FALSE(SimVision::team_owns(sim, "camp_a", NEUTRAL));
}

// A road needs an owned end; two visible ends are not enough. Taking camp_a lights its roads r0a,
// rax and rab, while rb1 and rbf hang on camp_b, which becomes visible but stays unowned.
TEST(SimVisionRoads, OnlyRoadsTouchingAnOwnedNodeAreLit) {
  Simulation sim = make_sim(vision_map());
  struct Case {
    std::string road;
    bool before, after;  // before and after team 0 takes camp_a
  };
  const std::vector<Case> cases = {
      {"r0x", true, true},    {"r0a", true, true},    // out of the castle, either end
      {"rax", false, true},                            // between two neighbours of the castle
      {"rab", false, true},   {"rb1", false, false},  {"rbf", false, false},
      {"nope", false, false},
  };
  for (const Case& c : cases) EXPECT_EQ(SimVision::is_edge_visible(sim, c.road, 0), c.before) << c.road;
  EXPECT_FALSE(SimVision::is_node_visible(sim, "camp_b", 0));

  sim.set_node_owner("camp_a", 0);
  for (const Case& c : cases) EXPECT_EQ(SimVision::is_edge_visible(sim, c.road, 0), c.after) << c.road;
  EXPECT_TRUE(SimVision::is_node_visible(sim, "camp_b", 0));  // the node beyond
  // Team 1 sees camp_b from its castle but does not own it, so a road out of camp_b stays dark for
  // it.
  EXPECT_FALSE(SimVision::is_edge_visible(sim, "rab", 1));
  expect_sights_agree(sim);
}

// Sight is worked out from the present owners, so a camp that changes hands takes its light with
// it at once. A cache of explored nodes would break this test.
TEST(SimVisionNodes, NothingIsRemembered) {
  Simulation sim = make_sim(vision_map());
  sim.set_node_owner("camp_a", 0);
  ASSERT_TRUE(SimVision::is_node_visible(sim, "camp_b", 0));
  sim.set_node_owner("camp_a", 1);
  EXPECT_FALSE(SimVision::is_node_visible(sim, "camp_b", 0));
  EXPECT_FALSE(SimVision::is_edge_visible(sim, "rab", 0));
  EXPECT_TRUE(SimVision::is_node_visible(sim, "camp_a", 0));  // still next to c0
}

TEST(SimVisionTeams, TeammatesShareVision) {
  Simulation sim = make_sim(teams_of_two_map());
  ASSERT_EQ(sim.players[2].team, 0);
  EXPECT_EQ(SimVision::visible_nodes(sim, 0), (Ids{"c0", "k0", "c2", "k2"}));
  EXPECT_EQ(SimVision::visible_nodes(sim, 1), (Ids{"c1", "k1", "c3", "k3"}));

  // Owners are player ids while the queries take team ids. Player 2 plays for team 0, so his camp
  // lights the middle for player 0 as well.
  sim.set_node_owner("k2", 2);  // player 2 takes his camp
  EXPECT_EQ(SimVision::visible_nodes(sim, 0), (Ids{"c0", "k0", "c2", "k2", "mid"}));
  EXPECT_TRUE(SimVision::is_edge_visible(sim, "b2", 0));
  EXPECT_FALSE(SimVision::is_node_visible(sim, "mid", 1));
  EXPECT_FALSE(SimVision::is_edge_visible(sim, "b2", 1));
  EXPECT_TRUE(SimVision::team_owns(sim, "k2", 0));
  EXPECT_FALSE(SimVision::team_owns(sim, "k2", 1));
  expect_sights_agree(sim);
}

TEST(SimVisionTeams, EliminatedPlayersLightNothingTheWinnerSeesWhatHeTook) {
  auto map = MapBuilder("three")
                 .castle("c0", 0, 0, 0)
                 .castle("c1", 1, 2000, 0)
                 .castle("c2", 2, 1000, 2000)
                 .camp("k", 1000, 0)
                 .camp("k2", 1000, 1000)
                 .road("a", "c0", "k", 1000)
                 .road("b", "k", "c1", 1000)
                 .road("c", "k", "k2", 1000)
                 .road("d", "k2", "c2", 1000)
                 .build();
  Simulation sim = make_sim(map);
  // The camp k2 is dark for player 0 beforehand, so seeing it at the end can only come from the
  // castle c2 that passes to him.
  ASSERT_FALSE(SimVision::is_node_visible(sim, "k2", 0));
  sim.eliminate_player(2, 0, true);
  ASSERT_FALSE(sim.players[2].alive);
  EXPECT_EQ(SimVision::visible_nodes(sim, 2), Ids{});
  // The castle c2 comes after c0 in file order, so its part follows c0 and k. The conquered castle
  // brings k2, its single neighbour.
  EXPECT_EQ(SimVision::visible_nodes(sim, 0), (Ids{"c0", "k", "c2", "k2"}));
  expect_sights_agree(sim);
}

// --- groups ------------------------------------------------------------------------------

TEST(SimVisionGroups, WhoSeesAGroup) {
  // Fill in either node, or edge with from; the loop below decides by whether node is empty. The
  // two flags are the expected answers for team 0 and team 1.
  struct Case {
    const char* label;
    int64_t owner;
    std::string node;                  // standing at a node, or
    std::string edge, from;            // on a road
    GroupState state;
    bool team0, team1;
  };
  // Two rules add up in these rows: a team sees its own groups wherever they are, and it sees the
  // others' when their node is visible or their road is lit. The row on rax separates the two
  // parts: both its ends are visible to team 0, yet the enemy marching there is not.
  const std::vector<Case> cases = {
      {"own group far away", 0, "camp_f", "", "", GroupState::AT_NODE, true, false},
      {"own group at home", 0, "c0", "", "", GroupState::IN_CAMP, true, false},
      {"own group at a dark node", 0, "camp_b", "", "", GroupState::AT_NODE, true, true},
      {"enemy at his castle", 1, "c1", "", "", GroupState::IN_CAMP, false, true},
      {"enemy besieging a visible camp", 1, "camp_a", "", "", GroupState::AT_NODE, true, true},
      {"enemy leaving on a road out of c0", 1, "", "r0a", "camp_a", GroupState::ON_ROAD, true, true},
      {"enemy on a road between lit nodes", 1, "", "rax", "camp_a", GroupState::ON_ROAD, false, true},
      {"enemy on a far road", 1, "", "rb1", "c1", GroupState::ON_ROAD, false, true},
      {"own group on a far road", 0, "", "rbf", "camp_b", GroupState::ON_ROAD, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Simulation sim = make_sim(vision_map());
    // A group has to be spawned at a node, so one meant for a road starts at the end it comes from
    // and is moved onto the road afterwards.
    SimGroup& g = sim.spawn_group(c.owner, c.node.empty() ? c.from : c.node, "fighter", 1);
    g.state = c.state;
    if (!c.edge.empty()) put_on_road(sim, g, c.edge, c.from, 10.0);
    EXPECT_EQ(SimVision::sees_group(sim, g, 0), c.team0);
    EXPECT_EQ(SimVision::sees_group(sim, g, 1), c.team1);
    expect_sights_agree(sim);
  }
}

// Team 0 owns nothing near k1 and sees the group there only because player 2 is a teammate. The
// second group, of player 3, stands on the middle node, which team 0 does not see at the start.
TEST(SimVisionGroups, TeammatesGroupIsSeenAnywhere) {
  Simulation sim = make_sim(teams_of_two_map());
  SimGroup& deep = sim.spawn_group(2, "k1", "fighter", 1);  // next to the enemy castle
  deep.state = GroupState::AT_NODE;
  EXPECT_TRUE(SimVision::sees_group(sim, deep, 0));
  EXPECT_TRUE(SimVision::sees_group(sim, deep, 1));
  SimGroup& hidden = sim.spawn_group(3, "mid", "fighter", 1);
  hidden.state = GroupState::AT_NODE;
  EXPECT_FALSE(SimVision::sees_group(sim, hidden, 0));
  EXPECT_TRUE(SimVision::sees_group(sim, hidden, 1));
  expect_sights_agree(sim);
}

TEST(SimVisionGroups, GarrisonSeenExactlyWhenItsCampIsVisible) {
  Simulation sim = make_sim(vision_map());
  // Group ids follow the order in which the map declares its garrisons; the asserts on node_id
  // below guard that assumption.
  const SimGroup* near = sim.get_group(1);  // camp_a
  const SimGroup* far = sim.get_group(2);   // camp_f
  ASSERT_TRUE(near && far);
  ASSERT_EQ(near->node_id, "camp_a");
  ASSERT_EQ(far->node_id, "camp_f");
  EXPECT_TRUE(SimVision::sees_group(sim, *near, 0));
  EXPECT_FALSE(SimVision::sees_group(sim, *near, 1));
  EXPECT_FALSE(SimVision::sees_group(sim, *far, 0));
  EXPECT_FALSE(SimVision::sees_group(sim, *far, 1));
  // Not even the neutral side sees its own garrison, because NEUTRAL is not a team.
  EXPECT_FALSE(SimVision::sees_group(sim, *far, NEUTRAL));
  // Owning camp_b makes camp_f visible to team 1 along rbf; the garrison itself has not moved or
  // changed.
  sim.set_node_owner("camp_b", 1);
  EXPECT_TRUE(SimVision::sees_group(sim, *far, 1));
  EXPECT_FALSE(SimVision::sees_group(sim, *far, 0));
  expect_sights_agree(sim);
}

// --- heroes and kings ------------------------------------------------------------------------

TEST(SimVisionTravellers, HeroesAndKings) {
  Simulation sim = make_sim(vision_map());
  SimHero& enemy = sim.hero_of(1);
  SimKing& king = sim.king_of(1);
  EXPECT_FALSE(SimVision::sees_traveller(sim, enemy, 1, 0));  // at his castle
  EXPECT_FALSE(SimVision::sees_traveller(sim, king, 1, 0));
  EXPECT_TRUE(SimVision::sees_traveller(sim, king, 1, 1));
  EXPECT_TRUE(SimVision::sees_traveller(sim, sim.king_of(0), 0, 0));

  // Setting node_id directly moves the hero without a march, so the test controls exactly which
  // node decides the answer.
  enemy.node_id = "camp_a";  // next to c0
  EXPECT_TRUE(SimVision::sees_traveller(sim, enemy, 1, 0));
  enemy.node_id = "camp_b";
  EXPECT_FALSE(SimVision::sees_traveller(sim, enemy, 1, 0));

  // The road r0x touches c0, so it is lit for team 0 and shows the hero between the nodes.
  put_on_road(sim, enemy, "r0x", "camp_x", 100.0);
  enemy.state = HeroState::ON_ROAD;
  EXPECT_TRUE(SimVision::sees_traveller(sim, enemy, 1, 0));
  put_on_road(sim, enemy, "rax", "camp_x", 100.0);  // both ends lit, the road dark
  EXPECT_FALSE(SimVision::sees_traveller(sim, enemy, 1, 0));
  EXPECT_TRUE(SimVision::sees_traveller(sim, enemy, 1, 1));  // his own team
  expect_sights_agree(sim);

  // The king follows the same road rule as the hero: r0a is lit because its other end is c0.
  put_on_road(sim, king, "r0a", "camp_a", 10.0);
  king.state = KingState::ON_ROAD;
  EXPECT_TRUE(SimVision::sees_traveller(sim, king, 1, 0));
  expect_sights_agree(sim);
}

TEST(SimVisionTravellers, TheDeadAreSeenOnlyByTheirOwnTeam) {
  Simulation sim = make_sim(vision_map());
  // The hero is first placed on camp_a, which team 0 sees. A living hero would be visible there,
  // so the false below is due to his death.
  sim.hero_of(1).node_id = "camp_a";
  sim.kill_hero(sim.hero_of(1));
  EXPECT_FALSE(SimVision::sees_traveller(sim, sim.hero_of(1), 1, 0));
  EXPECT_TRUE(SimVision::sees_traveller(sim, sim.hero_of(1), 1, 1));

  sim.kill_hero(sim.hero_of(0));
  EXPECT_TRUE(SimVision::sees_traveller(sim, sim.hero_of(0), 0, 0));
  EXPECT_FALSE(SimVision::sees_traveller(sim, sim.hero_of(0), 0, 1));
  expect_sights_agree(sim);

  // This king is built by hand and is not part of the simulation's kings, so the sight comparison
  // above does not cover him; the direct queries do.
  SimKing dead_king;
  dead_king.owner_id = 1;
  dead_king.alive = false;
  EXPECT_FALSE(SimVision::sees_traveller(sim, dead_king, 1, 0));
  EXPECT_TRUE(SimVision::sees_traveller(sim, dead_king, 1, 1));
}

// --- buildings -------------------------------------------------------------------------------

TEST(SimVisionBuildings, WhoSeesABuilding) {
  // Each case gives either a node or a road and leaves the other empty.
  struct Case {
    const char* label;
    std::string type;
    int64_t owner;
    std::string node, edge;
    bool team0, team1;
  };
  // Buildings follow the same two rules as groups: own ones are seen anywhere, others by a visible
  // node or a lit road. In the last row both teams see the tower, team 0 as its owner and team 1
  // because rb1 leads out of its castle.
  const std::vector<Case> cases = {
      {"own market out of sight", "market", 0, "camp_f", "", true, false},
      {"enemy market on a dark camp", "market", 1, "camp_f", "", false, true},
      {"enemy market on a visible camp", "market", 1, "camp_a", "", true, true},
      {"enemy tower on a road out of c0", "tower", 1, "", "r0a", true, true},
      {"enemy rampart on a dark road between lit nodes", "rampart", 1, "", "rax", false, true},
      {"own tower on a far road", "tower", 0, "", "rb1", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Simulation sim = make_sim(vision_map());
    const SimBuilding& b = put_building(sim, c.type, c.owner, c.node, c.edge);
    EXPECT_EQ(SimVision::sees_building(sim, b, 0), c.team0);
    EXPECT_EQ(SimVision::sees_building(sim, b, 1), c.team1);
    expect_sights_agree(sim);
  }
}
