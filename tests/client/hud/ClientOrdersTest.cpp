// The orders given in a match and their feedback: shortest road paths on
// map_1v1, the march plans step by step (waits, steps, deadline, refusals,
// the group that split followed), the orders armed by the router's actions
// and resolved by a node click on a client root whose commands are
// captured, the answers reported, and the reaction to match events and to
// successive snapshots.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "client/match/MarchPlanner.h"
#include "client/hud/BuildBar.h"
#include "client/hud/CampPanel.h"
#include "client/hud/HeroControls.h"
#include "client/hud/InfoWindow.h"
#include "client/hud/MatchOptions.h"
#include "client/hud/MatchHud.h"
#include "client/flows/MatchViewController.h"
#include "client/flows/OrderController.h"
#include "client/pages/HeroPage.h"
#include "client/screens/MenuScreens.h"
#include "client/screens/WalletRibbon.h"
#include "tests/ClientShellSupport.h"

namespace vh {
namespace {

using namespace client;
using namespace testing_support;

// The map is loaded on the first call and kept for the whole run, so the reference, and the
// `&map_1v1()` pointers handed to the planner, stay valid in every test. Tests share this one
// object, which is why it is const.
const SimMap& map_1v1() {
  static const SimMap m = SimMap::load_from_file(std::string(VH_SOURCE_DATA_DIR) + "/maps/map_1v1.json");
  return m;
}

TEST(ShortestPath, AlongTheDeclaredRoadLengths) {
  const SimMap& m = map_1v1();
  // Loading reports its problems in `errors`. Checking it first makes a broken map file fail here,
  // and not as a list of puzzling path mismatches below.
  ASSERT_TRUE(m.errors.empty());
  using P = std::vector<std::string>;
  // `path` holds both ends: one road from castle_s to camp_1 gives two nodes. A start equal to the
  // goal, an unknown goal and an unknown start all give an empty path, so a caller cannot tell
  // "already there" from "no way there" by the result alone.
  struct Case {
    const char *from, *to;
    P path;
  };
  const Case cases[] = {
      {"castle_s", "castle_n", P{"castle_s", "camp_1", "camp_4", "camp_10", "camp_17", "camp_14", "castle_n"}},
      {"castle_s", "camp_1", P{"castle_s", "camp_1"}},
      {"camp_8", "camp_21", P{"camp_8", "dragon_lair", "camp_21"}},  // 1220 over the lair against 1820 round it
      {"camp_5", "camp_18", P{"camp_5", "camp_11", "camp_18"}},
      {"castle_s", "castle_s", P{}},
      {"castle_s", "camp_99", P{}},
      {"nowhere", "camp_1", P{}},
  };
  for (const Case& c : cases) {
    const P got = MarchPlanner::shortest_path(&m, c.from, c.to);
    EXPECT_EQ(got, c.path) << c.from << " -> " << c.to;
    // Neighbours in the result must be joined by a real road, since marching orders name edges.
    // Writing the bound as `i + 1 < size` keeps the empty paths out of the loop; `size() - 1`
    // would wrap round on them.
    for (size_t i = 0; i + 1 < got.size(); ++i) EXPECT_FALSE(m.edge_between(got[i], got[i + 1]).empty());
  }
  // A null map is accepted and gives no path.
  EXPECT_TRUE(MarchPlanner::shortest_path(nullptr, "castle_s", "camp_1").empty());
}

/// A team snapshot written as the match server sends it: me (0, team 0), a
/// teammate (2, team 0) and an opponent (1, team 1).
struct Snap {
  // The raw message, changed in place by the builders below, which return *this so that calls
  // chain. The nodes cover the ownership cases: camp_1 mine, camp_4 a teammate's, camp_2 an
  // opponent's, camp_3 nobody's (-1). Map nodes missing from the list, such as camp_5, count as
  // out of sight.
  Value v;
  Snap() {
    v = Value{{"tick", 100},
              {"players", Value::array({Value{{"id", 0}, {"team", 0}, {"castle", "castle_s"}, {"gold", 1000.0},
                                              {"bravery", 120.0}, {"pop", 0}},
                                        Value{{"id", 1}, {"team", 1}, {"castle", "castle_n"}},
                                        Value{{"id", 2}, {"team", 0}, {"castle", ""}}})},
              {"nodes", Value{{"castle_s", Value{{"owner", 0}, {"hp", 40000.0}, {"hp_max", 40000.0}}},
                              {"camp_1", Value{{"owner", 0}, {"hp", 24000.0}, {"hp_max", 24000.0}}},
                              {"camp_2", Value{{"owner", 1}, {"hp", 24000.0}, {"hp_max", 24000.0}}},
                              {"camp_3", Value{{"owner", -1}, {"hp", 24000.0}, {"hp_max", 24000.0}}},
                              {"camp_4", Value{{"owner", 2}, {"hp", 24000.0}, {"hp_max", 24000.0}}},
                              {"dragon_lair", Value{{"owner", -1}, {"hp", 0.0}, {"hp_max", 0.0}}}}},
              {"groups", Value::array()},
              {"heroes", Value::array()},
              {"kings", Value::array()},
              {"buildings", Value::array()},
              {"dragon", Value{{"alive", true}, {"node", "dragon_lair"}}}};
  }
  // Changes the owner alone; the node keeps its hit points, so a test can vary ownership without
  // also showing damage.
  Snap& owner(const std::string& node, int64_t who) {
    v["nodes"][node]["owner"] = who;
    return *this;
  }
  // Adds a standing group (state 0). Calls append, so several groups can share a node and they are
  // read in the order of the calls. `hp` is a ratio, 1.0 being unhurt.
  Snap& at(int64_t id, const std::string& node, Value units, int64_t owner = 0, double hp = 1.0) {
    v["groups"].push_back(
        Value{{"id", id}, {"owner", owner}, {"state", 0}, {"node", node}, {"hp_ratio", hp}, {"units", units}});
    return *this;
  }
  // Adds one of my groups on a road (state 1). The edge id comes from the map, so the two nodes
  // must be neighbours there. `progress` is a distance along the road, in the map's length units,
  // and not a fraction.
  Snap& road(int64_t id, const std::string& from, const std::string& to, double progress, Value units) {
    v["groups"].push_back(Value{{"id", id},
                                {"owner", 0},
                                {"state", 1},
                                {"edge", map_1v1().edge_between(from, to)},
                                {"from", from},
                                {"to", to},
                                {"progress", progress},
                                {"hp_ratio", 1.0},
                                {"units", units}});
    return *this;
  }
  // Replaces the hero list, so a second call moves my hero and does not add another. On a road the
  // node is "" and the edge is named, as in `hero("", "r_s1", 1)`; standing at a node it is the
  // other way round.
  Snap& hero(const std::string& node, const std::string& edge = "", int64_t state = 0) {
    v["heroes"] = Value::array({Value{{"player", 0}, {"archetype", "melee"}, {"state", state}, {"node", node},
                                      {"edge", edge}, {"hp", 1800.0}, {"hp_max", 1800.0}}});
    return *this;
  }
  // Replaces the king list in the same way. A king carries no state, so a non-empty edge is what
  // marks him as walking.
  Snap& king(const std::string& node, const std::string& edge = "") {
    v["kings"] = Value::array({Value{{"player", 0}, {"alive", true}, {"node", node}, {"edge", edge},
                                     {"hp", 40000.0}, {"hp_max", 40000.0}}});
    return *this;
  }
  // Parses the message afresh at each call and returns it by value, so changes made to `v`
  // afterwards do not reach a snapshot already read.
  MatchSnapshot read() const { return MatchSnapshot::read(v); }
};

// The two numbers passed after the node are my player id and my team. Ownership by the team is
// enough to leave a node, while a neutral, hostile or unseen node holds the marchers back.
TEST(MarchPlans, WhereMarchersMayLeave) {
  Snap s;
  struct Case {
    const char* node;
    bool leave;
  };
  const Case cases[] = {{"camp_1", true},  {"castle_s", true}, {"camp_4", true} /* a teammate's */,
                        {"camp_2", false}, {"camp_3", false},  {"camp_5", false} /* out of sight */,
                        {"dragon_lair", false}};
  for (const Case& c : cases)
    EXPECT_EQ(MarchPlanner::plan_can_leave(s.read(), &map_1v1(), c.node, 0, 0), c.leave) << c.node;
  // Nothing but the dragon's life changes: the lair still belongs to nobody (-1), yet it may now
  // be left. It is judged by the dragon and not by its owner.
  s.v["dragon"]["alive"] = false;
  EXPECT_TRUE(MarchPlanner::plan_can_leave(s.read(), &map_1v1(), "dragon_lair", 0, 0)) << "the dragon is dead";
}

TEST(MarchPlans, ClampingToTheGroupFound) {
  Snap s;
  s.at(7, "camp_1", Value{{"fighter", 3}, {"shooter", 5}});
  // Kept in a named variable because the clamp below takes the address of one of its groups; a
  // pointer into a temporary snapshot would dangle.
  const MatchSnapshot r = s.read();
  const UnitCounts want{{"fighter", 6}, {"shooter", 5}, {"ram", 2}};
  // Each type is cut to the smaller of wanted and present: fighters min(6, 3) = 3, shooters min(5,
  // 5) = 5. The rams, absent from the group, are left out of the result and not listed with 0, so
  // the command built from it names no missing type.
  EXPECT_EQ(MarchPlanner::clamp_counts(want, &r.groups[0]), (UnitCounts{{"fighter", 3}, {"shooter", 5}}));
  // No group found gives empty counts, which means there is nothing to send.
  EXPECT_TRUE(MarchPlanner::clamp_counts(want, nullptr).empty());
}

/// A planner with one troop plan from castle_s to camp_10 over camp_1 and
/// camp_4, whose first split (sequence 10) is out; the commands it sends.
struct PlanFixture {
  MarchPlanner planner;
  std::vector<std::string> sent;
  // Numbers given to the commands the planner sends. They start at 20, well apart from the 10 of
  // the split already out, so an answer to one cannot be taken for an answer to the other.
  int64_t next_seq = 20;
  // The planner reads no clock of its own: time is an argument, so a test moves it by changing
  // this field.
  int64_t now = 1000;
  PlanFixture() {
    MarchPlan p;
    // `node` is where the marchers are heading now, and `path` holds what comes after it. The road
    // from castle_s to camp_1 was ordered before the plan was stored, so castle_s appears in
    // neither.
    p.node = "camp_1";
    p.path = {"camp_4", "camp_10"};
    p.counts = {{"fighter", 6}};
    p.deadline = now + MarchPlanner::MARCH_PLAN_TTL_MS;
    // The plan waits for the answer to this sequence number, which tells it the id of the group
    // the split made.
    p.seq = 10;
    planner.add(p);
  }
  void advance(const Snap& s) {
    // Runs one planner step as player 0 of team 0. The callback stands for the network: it records
    // the command as "name arguments label" and returns its sequence number, which the planner
    // stores in the plan to match the later answer.
    planner.advance(s.read(), &map_1v1(), 0, 0, now, [this](const std::string& c, const Value& a, const std::string& ctx) {
      sent.push_back(c + " " + a.dump() + " " + ctx);
      return next_seq++;
    });
  }
};

TEST(MarchPlans, ATroopMarchFollowsTheGroupItsSplitMade) {
  PlanFixture f;
  // Unanswered: nothing moves, even with my other troops standing there.
  f.advance(Snap().at(9, "camp_1", Value{{"fighter", 20}}));
  // Without an answer the plan does not know which group is its own, so the 20 fighters of group
  // 9, though enough for the 6 wanted, are left alone.
  EXPECT_TRUE(f.sent.empty());
  // The arguments are the sequence number, whether the server accepted, and the id of the new
  // group. From here the plan follows group 55.
  f.planner.on_result(10, true, 55);
  // The split's group is still on the road; the garrison there is not sent in its place.
  f.advance(Snap().at(9, "camp_1", Value{{"fighter", 20}}).road(55, "castle_s", "camp_1", 600, Value{{"fighter", 6}}));
  EXPECT_TRUE(f.sent.empty());
  // Arrived at a neutral camp: it waits until the camp is taken.
  f.advance(Snap().owner("camp_1", -1).at(55, "camp_1", Value{{"fighter", 5}}));
  EXPECT_TRUE(f.sent.empty());
  // Waiting at a camp that is not ours keeps the plan; it is neither dropped nor moved on.
  ASSERT_EQ(f.planner.plans().size(), 1u);
  // Owned now: the next road, the counts clamped to what the group holds.
  f.advance(Snap().at(9, "camp_1", Value{{"fighter", 20}}).at(55, "camp_1", Value{{"fighter", 5}}));
  // Group 55 is split and not the larger group 9 beside it, and for 5 fighters because one of the
  // 6 was lost. The road is the one from camp_1 to camp_4.
  ASSERT_EQ(f.sent, std::vector<std::string>{R"(split [55,{"fighter":5},"r_1_4"] Envoi)"});
  ASSERT_EQ(f.planner.plans().size(), 1u);
  const MarchPlan& p = f.planner.plans()[0];
  // The step moves the head of `path` into `node`: {camp_4, camp_10} becomes camp_4 with {camp_10}
  // left to do.
  EXPECT_EQ(p.node, "camp_4");
  EXPECT_EQ(p.path, std::vector<std::string>{"camp_10"});
  // Clamping affects the command and not the plan, which still asks for 6 although 5 marched on.
  EXPECT_EQ(p.counts, (UnitCounts{{"fighter", 6}})) << "the plan keeps what it wants";
  EXPECT_EQ(p.deadline, f.now + MarchPlanner::MARCH_PLAN_TTL_MS);
  // 20 is the first number the callback gave out; the plan now waits for that answer as it waited
  // for 10 before.
  EXPECT_EQ(p.seq, 20);
  // The new split is refused: the march ends.
  f.planner.on_result(20, false, -1);
  EXPECT_TRUE(f.planner.plans().empty());
}

// Same opening as the test after it, with one difference that decides the outcome: how far along
// the road group 55 was when last seen. At 1150 it was close to the end, so its disappearance is
// read as a merge into the troops at camp_1.
TEST(MarchPlans, AGroupThatMergedOnArrivalMarchesOnFromTheStationedGroup) {
  PlanFixture f;
  f.planner.on_result(10, true, 55);
  f.advance(Snap().road(55, "castle_s", "camp_1", 1150, Value{{"fighter", 6}}));
  f.advance(Snap().at(9, "camp_1", Value{{"fighter", 26}}));
  // The march goes on from group 9 with the 6 fighters it set out with, not with all 26 found
  // there. The other 20 stay as the garrison.
  EXPECT_EQ(f.sent, std::vector<std::string>{R"(split [9,{"fighter":6},"r_1_4"] Envoi)"});
}

TEST(MarchPlans, AGroupThatFellOnTheWayEndsTheMarch) {
  PlanFixture f;
  f.planner.on_result(10, true, 55);
  // At 300 the group was far from camp_1, so its disappearance from the next snapshot is read as a
  // loss.
  f.advance(Snap().road(55, "castle_s", "camp_1", 300, Value{{"fighter", 6}}));
  f.advance(Snap().at(9, "camp_1", Value{{"fighter", 26}}));
  // The 26 fighters at camp_1 would satisfy the plan, but they were not part of this march and
  // must not be sent in place of the fallen.
  EXPECT_TRUE(f.sent.empty());
  EXPECT_TRUE(f.planner.plans().empty());
}

TEST(MarchPlans, DeadlinesLastStepsAndDrops) {
  {
    PlanFixture f;
    // One millisecond past the limit: the deadline is 1000 plus the time to live, and the clock
    // now shows 1001 plus the time to live.
    f.now += MarchPlanner::MARCH_PLAN_TTL_MS + 1;
    f.advance(Snap());
    EXPECT_TRUE(f.planner.plans().empty()) << "past its deadline";
  }
  {
    // A hero plan waits on the road and at an enemy camp, then steps; its
    // last hop ends it.
    MarchPlanner planner;
    MarchPlan p;
    p.hero = true;
    p.node = "camp_1";
    p.path = {"camp_4"};
    // Far beyond the 100 used as the current time below, so the deadline plays no part in how this
    // plan ends.
    p.deadline = 5000;
    planner.add(p);
    std::vector<std::string> sent;
    auto send = [&](const std::string& c, const Value& a, const std::string& ctx) {
      sent.push_back(c + " " + a.dump() + " " + ctx);
      // The planner expects a 64-bit sequence number from the callback, and the braces give the
      // lambda that return type. The value does not matter here, since the plan ends with this
      // command.
      return int64_t{3};
    };
    // Three snapshots in turn: walking on r_s1, standing at a camp the opponent holds, and
    // standing at the same camp once it is mine. The first two must send nothing.
    planner.advance(Snap().hero("", "r_s1", 1).read(), &map_1v1(), 0, 0, 100, send);
    planner.advance(Snap().owner("camp_1", 1).hero("camp_1").read(), &map_1v1(), 0, 0, 100, send);
    EXPECT_TRUE(sent.empty());
    planner.advance(Snap().hero("camp_1").read(), &map_1v1(), 0, 0, 100, send);
    // A hero's command names the road and nothing else, as there are no group and no counts to
    // give.
    EXPECT_EQ(sent, std::vector<std::string>{R"(send_hero ["r_1_4"] Héros)"});
    // camp_4 was the last node of the path, so once its road is ordered no step remains and the
    // plan goes without waiting for an answer.
    EXPECT_TRUE(planner.plans().empty());
  }
  {
    // Dropping the troop plans at a node keeps a hero plan there.
    PlanFixture f;
    MarchPlan h;
    h.hero = true;
    h.node = "camp_1";
    h.path = {"camp_4"};
    h.deadline = 1;
    f.planner.add(h);
    // `false` picks the troop plans. Two plans stand at camp_1, the fixture's troop march and this
    // hero march, so one must be left.
    f.planner.drop_plans_at("camp_1", false);
    ASSERT_EQ(f.planner.plans().size(), 1u);
    EXPECT_TRUE(f.planner.plans()[0].hero);
  }
}

// --- orders on a client root --------------------------------------------------------------------

class Orders : public ::testing::Test {
 protected:
  // Puts an order controller with captured commands in the place of the root's own. The callbacks
  // are set before the root receives it, so no order given by a test can reach a connection.
  void SetUp() override {
    root = h.start();
    h.frame();
    auto made = std::make_unique<OrderController>(*root);
    // The root takes ownership in `set_orders`; this plain pointer stays behind so that tests can
    // call the controller directly.
    orders = made.get();
    // Stands for the connection. Outside a match it returns -1 and records nothing; otherwise
    // commands are numbered 1, 2, 3 and so on, and the tests rely on those numbers to answer them.
    orders->send_command = [this](const std::string& name, const Value& args) -> int64_t {
      if (!playing) return -1;
      sent.push_back(name + " " + args.dump());
      return seq++;
    };
    // An empty object means "no answer yet", so a command stays pending until a test puts an entry
    // into `results`.
    orders->result_of = [this](int64_t s) {
      auto it = results.find(s);
      return it == results.end() ? Value::object() : it->second;
    };
    root->set_orders(std::move(made));
    // The player and team that `Snap` describes as me; with other values its groups and castle
    // would not count as mine.
    root->connector().player_id = 0;
    root->connector().team = 0;
  }
  // Goes through the root and not straight to the controller, so a snapshot takes the client's own
  // path to everything that reacts to it.
  void apply(const Snap& s) { root->apply_snapshot(s.v); }
  std::string toast() { return h.ui().toast_label()->text(); }
  /// What the client's audio logged (headless: nothing sounds).
  std::vector<std::string> play_log() const { return root->context().audio->play_log(); }
  // The sounds logged after a length noted earlier. The log is copied once so that both iterators
  // belong to the same vector, and `from` is capped at its length so that a shorter log gives an
  // empty list.
  std::vector<std::string> sounds_since(size_t from) {
    const std::vector<std::string> log = play_log();
    return std::vector<std::string>(log.begin() + static_cast<std::ptrdiff_t>(std::min(from, log.size())), log.end());
  }
  /// Frames past every family's cooldown, so the next sound is heard.
  void quiet() {
    // A sound held back by its cooldown would look like a missing reaction, so tests call this
    // before noting the log length. The frames also collect answers, so an answer under test has
    // to be set after this call.
    for (int i = 0; i < 80; ++i) h.frame();
  }

  ShellHarness h;
  ClientMain* root = nullptr;
  OrderController* orders = nullptr;
  bool playing = true;
  int64_t seq = 1;
  std::vector<std::string> sent;
  std::map<int64_t, Value> results;
};

TEST_F(Orders, ASendFromTheCampPanelSplitsTheFirstRoadAndPlansTheRest) {
  apply(Snap().at(4, "castle_s", Value{{"fighter", 9}, {"shooter", 2}}));
  root->_on_ui_action("send", Value{{"node", "castle_s"}, {"counts", Value{{"fighter", 6}}}});
  EXPECT_EQ(root->orders().armed(), ClientMain::Act::SEND);
  EXPECT_EQ(h.ui().hint_label()->text(), "Cliquez un nœud à atteindre (l'armée suivra les routes)");
  // `node_clicked` returns whether the click was used, so a click on empty ground can go elsewhere
  // while the order stays armed.
  EXPECT_FALSE(orders->node_clicked("")) << "a click on no node keeps the order";
  EXPECT_EQ(root->orders().armed(), ClientMain::Act::SEND);
  EXPECT_TRUE(orders->node_clicked("camp_10"));
  // The panel names a node and counts; the controller finds group 4 standing there and orders the
  // first road alone, since a split covers one road.
  EXPECT_EQ(sent, std::vector<std::string>{R"(split [4,{"fighter":6},"r_s1"])"});
  EXPECT_EQ(root->orders().armed(), ClientMain::Act::NONE);
  EXPECT_EQ(h.ui().hint_label()->text(), "");
  ASSERT_EQ(orders->planner().plans().size(), 1u);
  const MarchPlan& p = orders->planner().plans()[0];
  EXPECT_EQ(p.node, "camp_1");
  EXPECT_EQ(p.path, (std::vector<std::string>{"camp_4", "camp_10"}));
  // The plan carries the number of the split just sent, through which the answer will give it the
  // group to follow.
  EXPECT_EQ(p.seq, 1);
  // A new send from the castle replaces that march; one road plans nothing.
  root->_on_ui_action("send", Value{{"node", "castle_s"}, {"counts", Value{{"shooter", 2}}}});
  orders->node_clicked("camp_1");
  // The march to camp_10 is filed under camp_1, the node it waits at, so a new send leaving
  // castle_s does not touch it. The send to camp_1 is a single road and adds no plan, so the count
  // stays at 1.
  EXPECT_EQ(orders->planner().plans().size(), 1u) << "a plan stands at camp_1, not at the castle";
  // Escape: everything cancelled.
  root->_on_ui_action("hero", Value());
  // An order is armed again first, so that one call has both an armed order and a waiting march to
  // clear.
  orders->cancel_all();
  EXPECT_EQ(root->orders().armed(), ClientMain::Act::NONE);
  EXPECT_TRUE(orders->planner().plans().empty());
}

TEST_F(Orders, RefusalsBeforeAnyCommand) {
  struct Case {
    const char* name;
    Snap snap;
    const char* action;
    Value arg;
    const char* target;
    const char* toast;
    // What is armed after the refusal. A refused target leaves the order armed, so the player can
    // click another node without starting again.
    ClientMain::Act after;
  };
  const Value fighters{{"node", "castle_s"}, {"counts", Value{{"fighter", 2}}}};
  // The refusals come from different checks: the group at the node, the staged counts, the route,
  // and whether the hero or king is already walking. The king moves one road at a time, so camp_4
  // is refused to him although a hero may be sent there over camp_1.
  const Case cases[] = {
      {"the group died since", Snap(), "send", fighters, "camp_1", "Aucune troupe à envoyer depuis ce nœud",
       ClientMain::Act::SEND},
      {"nothing staged", Snap().at(4, "castle_s", Value{{"fighter", 9}}), "send",
       Value{{"node", "castle_s"}, {"counts", Value::object()}}, "camp_1", "Rien à envoyer (colonne À ENVOYER vide)",
       ClientMain::Act::SEND},
      {"a node the map lacks", Snap().at(4, "castle_s", Value{{"fighter", 9}}), "send", fighters, "camp_99",
       "Aucune route vers ce nœud", ClientMain::Act::SEND},
      {"the hero on a road", Snap().hero("", "r_s1", 1), "hero", Value(), "camp_4", "Héros en déplacement",
       ClientMain::Act::HERO},
      {"the hero to where he stands", Snap().hero("camp_1"), "hero", Value(), "camp_1", "Aucune route vers ce nœud",
       ClientMain::Act::HERO},
      {"the king two roads away", Snap().king("castle_s"), "king", Value(), "camp_4",
       "Choisissez un nœud adjacent (Roi est en castle_s)", ClientMain::Act::KING},
      {"the king walking", Snap().king("", "r_s1"), "king", Value(), "camp_1", "Roi en déplacement",
       ClientMain::Act::KING},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sent.clear();
    apply(c.snap);
    root->_on_ui_action(c.action, c.arg);
    orders->node_clicked(c.target);
    // These refusals are decided on the client from the latest snapshot; the server is not asked.
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(toast(), c.toast);
    EXPECT_EQ(h.ui().toast_label()->color(), GameUi::TOAST_BAD);
    EXPECT_EQ(root->orders().armed(), c.after);
    // The order is still armed after a refusal, so it is cleared here to keep one row from leaking
    // into the next.
    orders->cancel_all();
  }
  // Send-all with an empty castle: a toast and nothing armed.
  apply(Snap());
  // Here the refusal comes at the button and not at the click: with no garrison there is nothing
  // to aim, so no order is armed.
  root->_on_ui_action("send_all", Value());
  EXPECT_EQ(toast(), "Aucune garnison à envoyer");
  EXPECT_EQ(root->orders().armed(), ClientMain::Act::NONE);
}

TEST_F(Orders, WithoutAMatchASendStoresNoPlan) {
  playing = false;
  apply(Snap().at(4, "castle_s", Value{{"fighter", 9}}));
  root->_on_ui_action("send", Value{{"node", "castle_s"}, {"counts", Value{{"fighter", 2}}}});
  // castle_n is several roads away, so this send would normally store a march. The -1 from
  // `send_command` must prevent that, since no answer would ever come for such a plan.
  orders->node_clicked("castle_n");
  EXPECT_EQ(toast(), "Envoi impossible : pas de partie en cours");
  EXPECT_EQ(root->orders().armed(), ClientMain::Act::NONE);
  EXPECT_TRUE(orders->planner().plans().empty());
  // A hero move stays armed.
  apply(Snap().hero("castle_s"));
  root->_on_ui_action("hero", Value());
  orders->node_clicked("camp_4");
  EXPECT_EQ(toast(), "Héros impossible : pas de partie en cours");
  // Unlike the send above, which is disarmed when there is no match, the hero's order survives the
  // failure.
  EXPECT_EQ(root->orders().armed(), ClientMain::Act::HERO);
}

TEST_F(Orders, CommandsSentAtOnceAndTheirAnswers) {
  apply(Snap().at(4, "castle_s", Value{{"fighter", 9}}).hero("castle_s").king("castle_s"));
  struct Case {
    const char* action;
    Value arg;
    const char* target;  // the node clicked after arming, if any
    const char* command;
  };
  // The rows also fix the sequence numbers used further down: create is 1, cast 2, build 3, repair
  // 4, the unit upgrade 5, and so on to the dragon at 10. A row inserted or moved shifts the
  // answers below. Repair has no command of its own and sends a build for the same site.
  const Case cases[] = {
      {"create", "fighter", nullptr, R"(create_units ["fighter",5])"},
      {"cast", Value(), nullptr, "cast_hero []"},
      {"build_confirm", Value{{"building", "tower"}, {"site", "r_s1"}}, nullptr, R"(build ["tower","r_s1"])"},
      {"repair", Value{{"building", "market"}, {"site", "camp_1"}}, nullptr, R"(build ["market","camp_1"])"},
      {"upgrade_unit", "rider", nullptr, R"(upgrade_unit ["rider"])"},
      {"upgrade_building", "forge", nullptr, R"(upgrade_building ["forge"])"},
      {"send_all", Value(), "camp_1", R"(split [4,{"fighter":9},"r_s1"])"},
      {"hero", Value(), "camp_4", R"(send_hero ["r_s1"])"},
      {"king", Value(), "camp_1", R"(send_king ["r_s1"])"},
      {"dragon", Value(), "camp_2", R"(summon_dragon ["camp_2"])"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    sent.clear();
    root->_on_ui_action(c.action, c.arg);
    // Orders without a target leave at the press; the others need a node before anything is sent.
    if (c.target) orders->node_clicked(c.target);
    EXPECT_EQ(sent, std::vector<std::string>{c.command});
    EXPECT_EQ(root->orders().armed(), ClientMain::Act::NONE);
  }
  // The hero's way to camp_4 has two roads, so the second waits as a plan. The send to camp_1 and
  // the king's move are one road long and store nothing.
  EXPECT_EQ(orders->planner().plans().size(), 1u) << "the hero's march over camp_1";
  // `results` is still empty, so all ten commands wait for an answer.
  EXPECT_EQ(orders->pending().size(), 10u);

  // Answers: a refusal shows the server's text; accepted ones play their sound.
  quiet();
  const size_t from = play_log().size();
  // Number 1 is the create command. The toast joins that command's label with the server's own
  // text, and the next frame is what picks the answer up.
  results[1] = Value{{"ok", false}, {"error", "not enough bravery (need 50, have 12)"}};
  h.frame();
  EXPECT_EQ(toast(), "Création refusé : not enough bravery (need 50, have 12)");
  EXPECT_EQ(h.ui().toast_label()->color(), GameUi::TOAST_BAD);
  EXPECT_EQ(sounds_since(from), std::vector<std::string>{"error"});
  // Sequence number and expected sound. Numbers 2 and 10, the hero's cast and the dragon, are
  // silent when accepted: their sounds come with the match events that follow, as the events test
  // shows.
  const std::pair<int64_t, const char*> accepted[] = {{3, "build"}, {5, "upgrade"}, {2, ""}, {10, ""}};
  for (const auto& [s, sound] : accepted) {
    quiet();
    const size_t before = play_log().size();
    results[s] = Value{{"ok", true}, {"error", ""}};
    h.frame();
    const std::vector<std::string> heard = sounds_since(before);
    EXPECT_EQ(heard, std::string(sound).empty() ? std::vector<std::string>{} : std::vector<std::string>{sound}) << s;
  }
  // Ten were sent and five answered (1, 3, 5, 2 and 10). An answer removes its own command,
  // refused or accepted, and leaves the rest waiting.
  EXPECT_EQ(orders->pending().size(), 5u);
}

TEST_F(Orders, TheFirstSnapshotIsSilentThenChangesMakeSounds) {
  quiet();
  size_t from = play_log().size();
  // The first snapshot has nothing to be compared with. It becomes the baseline for the steps
  // below, which is why it already holds groups 4 and 5.
  apply(Snap().road(4, "castle_s", "camp_1", 20, Value{{"fighter", 3}}).at(5, "camp_1", Value{{"fighter", 2}}));
  h.frame();
  EXPECT_TRUE(sounds_since(from).empty()) << "even with groups marching";

  struct Step {
    const char* name;
    Snap snap;
    std::vector<std::string> families;  // sounds, without the random suffix
  };
  auto base = [] { return Snap(); };
  // Each step is compared with the one before it, so the order matters and a step repeats
  // everything that should stay unchanged. In the first, group 4 moving from 20 to 60 is no news;
  // group 6 appearing on a road is.
  std::vector<Step> steps;
  steps.push_back({"a new group leaving", base().road(4, "castle_s", "camp_1", 60, Value{{"fighter", 3}})
                                             .at(5, "camp_1", Value{{"fighter", 2}})
                                             .road(6, "castle_s", "camp_2", 10, Value{{"rider", 1}}),
                   {"march"}});
  // Group 4 was on the road and now stands at camp_1, while group 6 merely advances, so one
  // arrival is heard.
  steps.push_back({"a group arriving", base().at(4, "camp_1", Value{{"fighter", 3}})
                                          .at(5, "camp_1", Value{{"fighter", 2}})
                                          .road(6, "castle_s", "camp_2", 90, Value{{"rider", 1}}),
                   {"arrive"}});
  // The health ratio of group 5 drops from 1.0 to 0.9. The later steps keep 0.9, otherwise its
  // health would change again.
  steps.push_back({"a group hurt", base().at(4, "camp_1", Value{{"fighter", 3}})
                                      .at(5, "camp_1", Value{{"fighter", 2}}, 0, 0.9)
                                      .road(6, "castle_s", "camp_2", 120, Value{{"rider", 1}}),
                   {"battle"}});
  steps.push_back({"a node hit", base().at(4, "camp_1", Value{{"fighter", 3}})
                                    .at(5, "camp_1", Value{{"fighter", 2}}, 0, 0.9)
                                    .road(6, "castle_s", "camp_2", 130, Value{{"rider", 1}})
                                    .owner("camp_3", -1),
                  {}});
  // camp_3 drops from 24000 to 23000 while the groups keep their health, so the battle sound can
  // come from the node alone. The sound expected for this step is given in the loop, by its name.
  steps.back().snap.v["nodes"]["camp_3"]["hp"] = 23000.0;
  steps.push_back({"a group gone near its road's end merged", base().at(4, "camp_1", Value{{"fighter", 3}})
                                                                  .at(5, "camp_1", Value{{"fighter", 2}}, 0, 0.9),
                   {}});
  // The node keeps its 23000, which leaves the missing group 6 as the one thing that differs from
  // the step before.
  steps.back().snap.v["nodes"]["camp_3"]["hp"] = 23000.0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    quiet();
    from = play_log().size();
    apply(s.snap);
    h.frame();
    std::vector<std::string> heard;
    for (std::string n : sounds_since(from)) {
      // Cuts a one-character suffix so that variants of a sound compare equal: march_2 has its
      // underscore second from the end and becomes march. A name without an underscore in that
      // place is kept whole.
      if (n.size() > 2 && n[n.size() - 2] == '_') n.resize(n.size() - 2);
      heard.push_back(n);
    }
    if (std::string(s.name) == "a node hit") {
      EXPECT_EQ(heard, std::vector<std::string>{"battle"});
    } else if (std::string(s.name).rfind("a group gone", 0) == 0) {
      // Group 6 was last seen at 130, so its disappearance is not taken for an arrival and nothing
      // is played.
      EXPECT_TRUE(heard.empty()) << "130 of 1230 is far from the end";
    } else {
      EXPECT_EQ(heard, s.families);
    }
  }
  // Leaving forgets: the next first snapshot is silent again.
  orders->reset_match_state();
  quiet();
  from = play_log().size();
  apply(Snap().road(9, "castle_s", "camp_1", 5, Value{{"fighter", 3}}));
  h.frame();
  EXPECT_TRUE(sounds_since(from).empty());
}

TEST_F(Orders, AFinishedMatchLeavesNoPlanNoPendingCommandAndNoArmedOrder) {
  apply(Snap().at(4, "castle_s", Value{{"fighter", 9}}));
  apply(Snap().at(4, "castle_s", Value{{"fighter", 9}}));
  // Builds up the three kinds of state the end of a match has to clear: a march with roads left, a
  // command without an answer, and an armed order.
  root->_on_ui_action("send", Value{{"node", "castle_s"}, {"counts", Value{{"fighter", 6}}}});
  orders->node_clicked("camp_10");
  root->_on_ui_action("hero", Value());
  ASSERT_EQ(orders->planner().plans().size(), 1u);
  ASSERT_EQ(orders->pending().size(), 1u);
  // No connection is made: the address and the status are set by hand to look like a match that
  // has just ended, and the next frame has to notice it.
  probe(root).match_url = "ws://127.0.0.1:9/";
  root->connector().status = NetClient::Status::OVER;
  h.frame();
  EXPECT_TRUE(orders->planner().plans().empty());
  EXPECT_TRUE(orders->pending().empty());
  EXPECT_EQ(root->orders().armed(), ClientMain::Act::NONE);
  // The next match's first snapshot is a first snapshot again: silent.
  quiet();
  const size_t from = play_log().size();
  // Group 7 is new and on a road, so it would sound as a march if the finished match's snapshots
  // were still remembered.
  apply(Snap().road(7, "castle_s", "camp_1", 5, Value{{"fighter", 3}}));
  h.frame();
  EXPECT_TRUE(sounds_since(from).empty());
}

TEST_F(Orders, ReactionsToMatchEvents) {
  apply(Snap());
  struct Case {
    const char* name;
    Value event;
    std::vector<std::string> sounds;
    const char* toast;  // "" for none
    // Chooses the expected toast colour and is read just for the rows that have a toast.
    bool ok_colour;
    bool shakes;
  };
  // The same event is told differently depending on who caused it and who suffers, judged with the
  // snapshot applied above. A camp taken by teammate 2 counts as our capture; one taken by the
  // opponent matters if it was mine and passes in silence if it was neutral.
  const Case cases[] = {
      {"an enemy dragon strike", Value{{"type", "dragon_strike"}, {"player", 1}, {"node", "camp_1"}},
       {"dragon_strike"}, "Attaque aérienne du dragon !", false, false},
      {"my dragon strike", Value{{"type", "dragon_strike"}, {"player", 0}, {"node", "camp_2"}}, {"dragon_strike"}, "",
       false, false},
      {"my kill of the dragon", Value{{"type", "dragon_killed"}, {"player", 0}}, {"dragon_dead"},
       "Le dragon est vaincu : attaques aériennes gagnées !", true, false},
      {"their kill of the dragon", Value{{"type", "dragon_killed"}, {"player", 1}}, {"dragon_dead"},
       "Le dragon a été vaincu…", false, false},
      {"a unit killed", Value{{"type", "unit_killed"}, {"edge", "r_s1"}, {"coord", 30.0}}, {"death"}, "", false, false},
      {"a teammate takes a camp", Value{{"type", "node_captured"}, {"node", "camp_3"}, {"by", 2}, {"from", -1}},
       {"capture"}, "", false, false},
      {"an enemy takes my camp", Value{{"type", "node_captured"}, {"node", "camp_1"}, {"by", 1}, {"from", 0}},
       {"camp_lost"}, "Camp perdu !", false, false},
      {"an enemy takes a neutral camp", Value{{"type", "node_captured"}, {"node", "camp_3"}, {"by", 1}, {"from", -1}},
       {}, "", false, false},
      {"a castle falls", Value{{"type", "castle_destroyed"}, {"node", "castle_n"}, {"player", 1}}, {"castle_fall"}, "",
       false, true},
      {"my king falls", Value{{"type", "king_killed"}, {"player", 0}}, {"king_dead"}, "Ton roi est tombé !", false,
       false},
      {"their king falls", Value{{"type", "king_killed"}, {"player", 1}}, {"king_dead"}, "", false, false},
      {"a listed skill", Value{{"type", "hero_cast"}, {"player", 1}, {"skill", "volley"}, {"node", "camp_2"}},
       {"cast_ranged"}, "", false, false},
      {"a skill not listed", Value{{"type", "hero_cast"}, {"player", 0}, {"skill", "cleave"}}, {"cast_melee"}, "",
       false, false},
      {"my hero down", Value{{"type", "hero_killed"}, {"player", 0}}, {"hero_down"}, "", false, false},
      {"their hero down", Value{{"type", "hero_killed"}, {"player", 1}}, {}, "", false, false},
      {"my hero back", Value{{"type", "hero_respawned"}, {"player", 0}}, {"hero_up"}, "", false, false},
      {"an unknown event", Value{{"type", "tea_time"}, {"player", 0}}, {}, "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    quiet();
    // Clears the toast of the previous row; otherwise a row that expects none would still see the
    // old text.
    h.ui().toast("");
    const size_t from = play_log().size();
    orders->handle_event(c.event);
    EXPECT_EQ(sounds_since(from), c.sounds);
    EXPECT_EQ(toast(), c.toast);
    if (*c.toast) {
      EXPECT_EQ(h.ui().toast_label()->color(), c.ok_colour ? GameUi::TOAST_OK : GameUi::TOAST_BAD);
    }
    EXPECT_EQ(orders->shake_left() > 0, c.shakes);
    // The shake fades to nothing within its time.
    for (int i = 0; i < 50; ++i) orders->shake(1.0 / 60);
    EXPECT_EQ(orders->shake_left(), 0.0);
  }
}

// --- with the real map view ---------------------------------------------------------------------

/// The client's own handlers: the map view control draws the rings and flashes.
class OrdersOnTheMap : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without recording, the root keeps its own controllers, so clicks, rings and flashes pass
    // through the classes the client really uses.
    root = h.start(/*recording=*/false);
    h.frame();
    root->connector().player_id = 0;
    root->connector().team = 0;
    // Borrowed from the root, which owns both controllers. The casts are to references, so a root
    // holding some other type throws here, and the tests never run with a null pointer.
    orders = &dynamic_cast<OrderController&>(root->orders());
    view = &dynamic_cast<MatchViewController&>(root->view_control());
  }
  // Dereferences the view without a check; a test applies a snapshot and asserts that the view
  // exists before using it.
  MapView& map() { return *view->view(); }
  size_t flashes_of(const std::string& kind) {
    size_t n = 0;
    // Adds the comparison as 0 or 1, counting the flashes of this kind that the map holds at the
    // moment.
    for (const MapView::Flash& f : map().flashes()) n += f.kind == kind;
    return n;
  }
  ShellHarness h;
  ClientMain* root = nullptr;
  OrderController* orders = nullptr;
  MatchViewController* view = nullptr;
};

TEST_F(OrdersOnTheMap, RingsFollowTheArmedOrderAndEventsFlash) {
  root->apply_snapshot(Snap().at(4, "castle_s", Value{{"fighter", 9}}).king("castle_s").v);
  ASSERT_NE(view->view(), nullptr);
  // The king: his allied neighbours only (camp_1 is mine, camp_2 an enemy's).
  root->_on_ui_action("king", Value());
  EXPECT_EQ(map().target_nodes(), std::vector<std::string>{"camp_1"});
  // The dragon: every visible node but the lair.
  root->_on_ui_action("dragon", Value());
  // The snapshot lists six nodes: castle_s, camp_1 to camp_4 and the lair. Without the lair five
  // remain. Arming the dragon also replaces the king's ring, with no cancel in between.
  EXPECT_EQ(map().target_nodes().size(), 5u);
  // No match in play: a far send stores no plan and clears the rings.
  root->connector().status = NetClient::Status::DISCONNECTED;
  root->_on_ui_action("send", Value{{"node", "castle_s"}, {"counts", Value{{"fighter", 2}}}});
  // A send may aim at any node of the map, seen or not, except the one it leaves from.
  EXPECT_EQ(map().target_nodes().size(), root->map().nodes().size() - 1);
  view->map_click(map().display_pos("castle_n"));
  EXPECT_EQ(h.ui().toast_label()->text(), "Envoi impossible : pas de partie en cours");
  EXPECT_TRUE(orders->planner().plans().empty());
  EXPECT_TRUE(map().target_nodes().empty());
  // An enemy dragon strike: one strike flash and the warning.
  orders->handle_event(Value{{"type", "dragon_strike"}, {"player", 1}, {"node", "camp_1"}});
  EXPECT_EQ(flashes_of("strike"), 1u);
  EXPECT_EQ(h.ui().toast_label()->text(), "Attaque aérienne du dragon !");
  // A capture by me flashes in my colour; a fallen castle flashes and shakes the view.
  orders->handle_event(Value{{"type", "node_captured"}, {"node", "camp_3"}, {"by", 0}, {"from", -1}});
  orders->handle_event(Value{{"type", "castle_destroyed"}, {"node", "castle_n"}, {"player", 1}});
  EXPECT_EQ(flashes_of("capture"), 2u);
  // Noted after the castle's fall has started the shake but before the first step, as the view
  // moves when `shake` is called.
  const ui::Vec2 at = map().position();
  orders->shake(1.0 / 60);
  EXPECT_NE(map().position(), at);
  for (int i = 0; i < 60; ++i) orders->shake(1.0 / 60);
  // Compared exactly: the offset must be taken off again in full, or repeated shakes would let the
  // map drift.
  EXPECT_EQ(map().position(), at) << "the shake leaves the view where it was";
}

// --- the HUD in wide and tall windows ------------------------------------------------------------

TEST(HudLayout, TheMainControlsLieInsideWideAndTallWindows) {
  for (const ui::Vec2 size : {ui::Vec2{2400, 1080}, ui::Vec2{1920, 1440}, ui::Vec2{1920, 1080}}) {
    SCOPED_TRACE(std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)));
    ShellHarness h;
    // Set before the start, so the interface is built for this window from its first layout on.
    h.tree.window().set_pixel_size(int(size.x), int(size.y));
    h.start();
    h.frame();
    h.ui().show_screen("game");
    h.frame();
    MatchHud& hud = *h.ui().hud();
    // Control rectangles are in canvas units, so they are compared with the viewport and not with
    // the pixel size, which can differ when the canvas is scaled.
    const ui::Vec2 port = h.tree.viewport_size();
    const HeroControls& hc = *hud.hero_controls();
    const std::pair<const char*, const ui::Control*> parts[] = {
        {"send all", hud.send_all_button()},      {"hammer", hud.hammer_button()},
        {"castle", hud.castle_button()},          {"skill", hc.skill_button()},
        {"king", hc.king_button()},               {"hero", hc.hero_button()},
        {"fighter card", hud.card("fighter").create}, {"ram card", hud.card("ram").create},
    };
    for (const auto& [name, c] : parts) {
      const ui::Rect2 r = c->canvas_rect();
      EXPECT_GE(r.pos.x, 0) << name;
      EXPECT_GE(r.pos.y, 0) << name;
      EXPECT_LE(r.end().x, port.x + 0.5f) << name << " " << r.pos.x << "+" << r.size.x;
      EXPECT_LE(r.end().y, port.y + 0.5f) << name;
      // An empty rectangle would pass the four bounds above without being visible, so the width is
      // checked as well.
      EXPECT_GT(r.size.x, 0) << name;
    }
  }
}

/// Every canvas the window can get: the compact one (a portrait and a
/// square window, and a window just too narrow for the design canvas), the
/// design one, wider and taller, and the design one drawn smaller.
const std::vector<ui::Vec2>& EVERY_CANVAS() {
  static const std::vector<ui::Vec2> sizes{{720, 1280}, {1080, 1080}, {1280, 1000}, {1920, 1080},
                                           {2400, 1080}, {1920, 1440}, {1280, 720}};
  return sizes;
}

// Rectangles must share more than half a unit in both directions to count as overlapping. Controls
// that touch, or share a strip 0.4 wide through rounding, still lie apart.
bool overlap(const ui::Rect2& a, const ui::Rect2& b) {
  const ui::Rect2 i = a.intersection(b);
  return i.size.x > 0.5f && i.size.y > 0.5f;
}

// Allows the same half unit of rounding on all four sides.
bool inside(const ui::Rect2& r, ui::Vec2 port) {
  return r.pos.x >= -0.5f && r.pos.y >= -0.5f && r.end().x <= port.x + 0.5f && r.end().y <= port.y + 0.5f;
}

TEST(HudLayout, NoControlCoversAnotherOnAnyCanvas) {
  // The HUD's controls lie apart and inside the window; the camp panel, and
  // the info window over the build bar in build mode, leave every one of
  // them uncovered.
  for (const ui::Vec2 size : EVERY_CANVAS()) {
    SCOPED_TRACE(std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)));
    ShellHarness h;
    h.tree.window().set_pixel_size(int(size.x), int(size.y));
    h.start();
    h.frame();
    h.ui().show_screen("game");
    h.frame();
    MatchHud& hud = *h.ui().hud();
    HeroControls& hc = *hud.hero_controls();
    // Shown by hand, as no match is running to grant a dragon charge; its button has to find room
    // like the others.
    hc.dragon_box()->show();
    h.frame();
    const ui::Vec2 port = h.tree.viewport_size();
    std::vector<std::pair<std::string, const ui::Control*>> parts = {
        {"send all", hud.send_all_button()}, {"hammer", hud.hammer_button()},  {"castle", hud.castle_button()},
        {"skill", hc.skill_button()},        {"king", hc.king_button()},       {"hero", hc.hero_button()},
        {"dragon", hc.dragon_button()},      {"gear", h.ui().match_options()->gear()},
        {"castle life", hud.castle_life()}};
    // A card is pushed just before its grade, so in the pair loop below the card has the lower
    // index. The exception for the pill depends on that order.
    for (const std::string& type : hud::UNIT_ORDER()) {
      parts.push_back({type + " card", hud.card(type).create});
      parts.push_back({type + " grade", hud.card(type).grade});
    }
    for (size_t i = 0; i < parts.size(); ++i) {
      const ui::Rect2 r = parts[i].second->canvas_rect();
      EXPECT_TRUE(inside(r, port)) << parts[i].first << " leaves the window";
      // The grade pill sits on its card's corner by design.
      for (size_t j = i + 1; j < parts.size(); ++j) {
        // " grade" has six characters, so "fighter grade" is cut to "fighter" and compared with
        // "fighter card". The pill of one type over the card of another is still an error.
        const bool own_pill = parts[j].first.find(" grade") != std::string::npos &&
                              parts[i].first == parts[j].first.substr(0, parts[j].first.size() - 6) + " card";
        if (!own_pill) {
          EXPECT_FALSE(overlap(r, parts[j].second->canvas_rect())) << parts[i].first << " / " << parts[j].first;
        }
      }
    }
    hud.show_camp_panel(Value{{"node_id", "castle_s"}, {"name", "Château"}, {"hp", 100.0}, {"hp_max", 100.0},
                              {"units", Value{{"fighter", 3}}}, {"building", Value::object()}, {"is_castle", true},
                              {"owned", true}});
    // The panel takes its place during a frame, so its rectangle is read after one.
    h.frame();
    const ui::Rect2 panel = hud.camp_panel()->canvas_rect();
    for (const auto& [name, c] : parts) EXPECT_FALSE(overlap(panel, c->canvas_rect())) << "camp panel / " << name;
    // The panel and the build mode are tested one after the other; each has to leave the controls
    // free by itself.
    hud.hide_camp_panel();
    hud.set_build_mode(true);
    hud.show_building_window("tower", "build", "r_s2");
    h.frame();
    const ui::Rect2 window = hud.info_window()->canvas_rect(), bar = hud.build_bar()->canvas_rect();
    // Both are open together in build mode, so they are checked against each other as well as
    // against the controls below.
    EXPECT_FALSE(overlap(window, bar)) << "info window / build bar";
    for (const auto& [name, c] : parts) {
      EXPECT_FALSE(overlap(window, c->canvas_rect())) << "info window / " << name;
      EXPECT_FALSE(overlap(bar, c->canvas_rect())) << "build bar / " << name;
    }
  }
}

// --- the hero page on every canvas ----------------------------------------------------------------

/// The opaque pixels of a picture drawn kept in aspect and centred, in
/// canvas coordinates (the hero's figure stands in a larger, mostly clear
/// box, so its box is no measure of what covers it).
std::vector<ui::Vec2> figure_of(const ui::TextureRect& art) {
  std::vector<ui::Vec2> out;
  const std::shared_ptr<ui::Texture>& t = art.texture();
  // A missing or empty picture gives no points, which would make every "covers the hero" check
  // pass; the caller therefore asserts that the list is not empty.
  if (!t || t->width() == 0 || t->height() == 0) return out;
  const ui::Image& img = t->image();
  const ui::Rect2 box = art.canvas_rect();
  // The smaller ratio makes the whole picture fit. A 200x200 picture in a 400x600 box gets min(2,
  // 3) = 2, is drawn 400x400, and starts 100 below the top of the box.
  const float s = std::min(box.size.x / t->size().x, box.size.y / t->size().y);
  const ui::Vec2 at = box.pos + (box.size - t->size() * s) * 0.5f;
  // Every second pixel in both directions is enough to find a covering control and leaves a
  // quarter of the points to test. Pixels with an alpha of 40 or less count as clear, and a point
  // is the middle of its pixel.
  for (int y = 0; y < img.height(); y += 2)
    for (int x = 0; x < img.width(); x += 2)
      if (img.at(x, y).a > 40) out.push_back(at + ui::Vec2{x + 0.5f, y + 0.5f} * s);
  return out;
}

/// How many of the points lie in the rectangle.
size_t points_in(const std::vector<ui::Vec2>& points, const ui::Rect2& r) {
  size_t n = 0;
  for (const ui::Vec2& p : points) n += r.contains(p);
  return n;
}

/// The control that takes a press at the middle of `c` is `c` or lies in it.
bool pressable(const ui::SceneTree& tree, const ui::Control* c) {
  const ui::Rect2 r = c->canvas_rect();
  // Asks the tree what a press there would reach, which also notices controls lying on top that no
  // list of rectangles mentions.
  const ui::Control* hit = tree.control_at(r.pos + r.size * 0.5f);
  // Climbs from the control hit to its ancestors, so a label or icon inside the button counts as
  // the button. If nothing is hit the loop does not run and the result is false.
  for (const ui::Node* n = hit; n; n = n->parent())
    if (n == c) return true;
  return false;
}

TEST(HudLayout, TheHeroPageCoversNothingOnAnyCanvas) {
  // A locked hero viewed (its padlock shows over the figure): the page's
  // parts, the back flag and the wallet lie apart and inside the window;
  // the grid, price, button and texts lie apart inside the parchment; every
  // button takes a press at its middle.
  for (const ui::Vec2 size : EVERY_CANVAS()) {
    SCOPED_TRACE(std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)));
    ShellHarness h;
    h.tree.window().set_pixel_size(int(size.x), int(size.y));
    h.start();
    h.frame();
    MenuScreens& menus = *h.ui().menus();
    menus.show_page("hero");
    // Three heroes, of which one is owned and selected. The page then views the tank, which is
    // neither, so the padlock and the price are both on show.
    menus.show_heroes(Value{{"heroes", Value::array({Value{{"id", "melee"}, {"price", 0}, {"owned", true}},
                                                     Value{{"id", "ranged"}, {"price", 1000}, {"owned", false}},
                                                     Value{{"id", "tank"}, {"price", 2500}, {"owned", false}}})},
                            {"selected", "melee"}});
    HeroPage& page = *menus.hero_page;
    page.view("tank");
    // Opens a skill slot so that its name and text are among the parts measured.
    page.show_slot("passif");
    h.frame();
    // A hidden padlock would make the comparisons with its rectangle meaningless.
    ASSERT_TRUE(page.padlock()->is_visible_in_tree());
    const ui::Vec2 port = h.tree.viewport_size();
    // The menus hold several wallets; the one to measure is the one visible with this page.
    const WalletRibbon* wallet = nullptr;
    for (const WalletRibbon* w : menus.wallets())
      if (w->is_visible_in_tree()) wallet = w;
    ASSERT_NE(wallet, nullptr);
    const std::vector<ui::Vec2> figure = figure_of(*page.art());
    ASSERT_FALSE(figure.empty());
    std::vector<std::pair<std::string, ui::Rect2>> parts = {
        {"back flag", menus.back_flag("hero")->canvas_rect()},
        {"wallet", wallet->canvas_rect()},
        {"title", page.title_row()->canvas_rect()},
        {"stats plate", page.stats_plate()->canvas_rect()},
        {"preview", page.preview_box()->canvas_rect()},
        {"SKILLS", page.skills_title()->canvas_rect()},
        {"slot name", page.slot_name()->canvas_rect()},
        {"slot text", page.slot_text()->canvas_rect()},
        {"parchment", page.parchment()->canvas_rect()}};
    for (size_t i = 0; i < page.slot_cells().size(); ++i)
      parts.push_back({"slot " + std::to_string(i), page.slot_cells()[i]->canvas_rect()});
    // Kept out of `parts` because it is meant to lie over the figure. It is compared with the
    // parts alone and not with the hero's points.
    const ui::Rect2 padlock = page.padlock()->canvas_rect();
    for (size_t i = 0; i < parts.size(); ++i) {
      EXPECT_TRUE(inside(parts[i].second, port)) << parts[i].first << " leaves the window";
      for (size_t j = i + 1; j < parts.size(); ++j) {
        EXPECT_FALSE(overlap(parts[i].second, parts[j].second)) << parts[i].first << " / " << parts[j].first;
      }
      EXPECT_FALSE(overlap(parts[i].second, padlock)) << parts[i].first << " / padlock";
      // Tests the drawn pixels and not the picture's box, so a part may reach into the clear
      // margin around the hero.
      EXPECT_EQ(points_in(figure, parts[i].second), 0u) << parts[i].first << " covers the hero";
    }
    // Inside the parchment.
    const ui::Rect2 parchment = page.parchment()->canvas_rect();
    // These lie on the parchment by design, so they are compared with it and with one another, and
    // not with the page's parts above.
    std::vector<std::pair<std::string, const ui::Control*>> inner = {
        {"name", page.hero_name()},    {"role", page.role()},     {"blurb", page.blurb()},
        {"price", page.price_row()},   {"button", page.action_button()}, {"note", page.note()}};
    for (size_t i = 0; i < page.cells().size(); ++i) inner.push_back({"cell " + std::to_string(i), page.cells()[i]});
    for (size_t i = 0; i < inner.size(); ++i) {
      const ui::Rect2 r = inner[i].second->canvas_rect();
      // `inside` measures from the window's corner; the parchment starts elsewhere, so its four
      // sides are compared here with the same tolerance.
      EXPECT_TRUE(r.pos.x >= parchment.pos.x - 0.5f && r.pos.y >= parchment.pos.y - 0.5f &&
                  r.end().x <= parchment.end().x + 0.5f && r.end().y <= parchment.end().y + 0.5f)
          << inner[i].first << " leaves the parchment";
      for (size_t j = i + 1; j < inner.size(); ++j) {
        EXPECT_FALSE(overlap(r, inner[j].second->canvas_rect())) << inner[i].first << " / " << inner[j].first;
      }
    }
    std::vector<std::pair<std::string, const ui::Control*>> buttons = {
        {"back flag", menus.back_flag("hero")}, {"button", page.action_button()}};
    for (size_t i = 0; i < page.slot_cells().size(); ++i)
      buttons.push_back({"slot " + std::to_string(i), page.slot_cells()[i]});
    for (size_t i = 0; i < page.cells().size(); ++i) {
      buttons.push_back({"cell " + std::to_string(i), page.cells()[i]});
      // The stars are missing from the overlap check and are tested through presses instead: the
      // middle of a star must reach the star, and the middle of its cell must still reach the
      // cell.
      buttons.push_back({"star " + std::to_string(i), page.stars()[i]});
    }
    for (const auto& [name, c] : buttons) EXPECT_TRUE(pressable(h.tree, c)) << name << " takes no press";
  }
}

}  // namespace
}  // namespace vh
