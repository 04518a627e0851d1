// A training match played headless through the client's own controls
// against a real match server run as a child process (an idle bot holds the
// other seat): every order goes through the router's actions as a player's
// presses produce them, or through a click on a map node, and each command
// must be accepted by the server and leave its trace in the next snapshots.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <regex>

#include "client/hud/CampPanel.h"
#include "client/hud/HeroControls.h"
#include "client/hud/HudParts.h"
#include "client/hud/InfoWindow.h"
#include "client/hud/MatchHud.h"
#include "client/flows/MatchViewController.h"
#include "client/flows/OrderController.h"
#include "tests/ChildProcess.h"
#include "tests/ClientShellSupport.h"

namespace vh {
namespace {

using namespace client;
using namespace testing_support;
using SteadyClock = std::chrono::steady_clock;

/// Frames on the real clock until `done` holds or `seconds` pass.
bool run_until(ShellHarness& h, double seconds, const std::function<bool()>& done) {
  const auto deadline = SteadyClock::now() + std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000));
  while (SteadyClock::now() < deadline) {
    if (done()) return true;
    h.tree.frame();
    sleep_ms(2);
  }
  return done();
}

class TrainingMatch : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string seats = dir.file("seats.json");
    write_all(seats, R"([{"token": "tok-me", "slot": 0, "hero": "melee"},
                         {"token": "tok-bot", "slot": 1, "bot": "idle"}])");
    server = std::make_unique<Child>(
        "match_server",
        std::vector<std::string>{"--port", "0", "--seats-file", seats, "--time-scale", "16", "--linger", "1"},
        ChildOptions{{}, "", 240.0});
    port = server->listening_port();
    ASSERT_NE(port, 0) << server->describe();
    c = h.start(/*recording=*/false);
    h.tree.frame();
  }
  const MatchSnapshot& s() const { return c->snapshot_records(); }
  const SnapshotPlayer* me() const { return s().player(c->connector().player_id); }
  MatchHud& hud() { return *h.ui().hud(); }
  MatchViewController& view() { return dynamic_cast<MatchViewController&>(c->view_control()); }
  /// A click on a map node, where the map view draws it.
  void click_node(const std::string& node) { view().map_click(view().view()->display_pos(node)); }
  int64_t garrison(const std::string& node, const std::string& type) {
    return hud::count_in(hud::garrison_of(s(), c->connector().player_id, node), type);
  }
  bool wait(double seconds, const std::function<bool()>& done) {
    const bool ok = run_until(h, seconds, done);
    if (!ok) ADD_FAILURE() << server->describe();
    return ok;
  }

  ScratchDir dir;
  std::unique_ptr<Child> server;
  int port = 0;
  ShellHarness h{"", /*manual_clock=*/false};
  ClientMain* c = nullptr;
};

TEST_F(TrainingMatch, EveryOrderOfAPlayerIsAcceptedAndShows) {
  c->connector().join_token = "tok-me";
  c->_on_ui_action("connect", "ws://127.0.0.1:" + std::to_string(port) + "/");
  ASSERT_TRUE(wait(60, [&] { return c->connector().status == NetClient::Status::PLAYING && me() && me()->own; }));
  EXPECT_EQ(h.ui().screen(), "game");
  const std::string castle = me()->castle;
  ASSERT_EQ(castle, "castle_s");

  // Units from the fighter card, twice.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(wait(30, [&] { return !hud().card("fighter").create->disabled(); }));
    hud().card("fighter").create->pressed.emit();
    const int64_t want = 5 * (i + 1);
    ASSERT_TRUE(wait(30, [&] { return garrison(castle, "fighter") >= want; })) << "batch " << i;
  }

  // The hero walks to camp_1 ahead of the troops.
  hud().hero_controls()->hero_button()->pressed.emit();
  EXPECT_EQ(c->orders().armed(), ClientMain::Act::HERO);
  EXPECT_EQ(view().view()->target_nodes().size(), c->map().nodes().size() - 1) << "every node but the hero's is ringed";
  EXPECT_EQ(h.ui().hint_label()->text(), "Cliquez un nœud à atteindre (le héros suivra les routes)");
  click_node("camp_1");
  EXPECT_EQ(c->orders().armed(), ClientMain::Act::NONE);
  EXPECT_TRUE(view().view()->target_nodes().empty());
  EXPECT_EQ(h.ui().hint_label()->text(), "");
  ASSERT_TRUE(wait(30, [&] { return !MatchSnapshot::entry_of(s().heroes, me()->id).edge.empty(); }));

  // The whole garrison through the camp panel of the castle, to camp_1.
  click_node(castle);
  ASSERT_TRUE(hud().camp_panel()->visible());
  CampPanel& panel = *hud().camp_panel();
  panel.select_all_button()->pressed.emit();
  EXPECT_EQ(panel.camp_selection(), (Value{{"fighter", garrison(castle, "fighter")}}));
  panel.send_button()->pressed.emit();
  EXPECT_FALSE(panel.visible()) << "a send folds the panel";
  EXPECT_EQ(c->orders().armed(), ClientMain::Act::SEND);
  const int64_t armed_at = s().tick;
  ASSERT_TRUE(wait(10, [&] { return s().tick > armed_at; }));
  EXPECT_FALSE(panel.visible()) << "the next snapshot does not open it again";
  click_node("camp_1");
  ASSERT_TRUE(wait(30, [&] {
    for (const SnapshotGroup& g : s().groups)
      if (g.owner == me()->id && g.on_road() && g.to == "camp_1") return true;
    return false;
  }));

  // The camp falls to them.
  ASSERT_TRUE(wait(120, [&] {
    const SnapshotNode* n = s().node("camp_1");
    return n && n->owner == me()->id;
  }));

  // A market on it from build mode (the hammer, the bar's first pick, the
  // marked site, the building window), then a grade for the fighters once
  // the gold is there.
  hud().hammer_button()->pressed.emit();
  ASSERT_TRUE(hud().build_mode());
  EXPECT_EQ(view().build_type(), "market");
  click_node("camp_1");
  ASSERT_TRUE(hud().info_window()->visible());
  ASSERT_NE(hud().info_window()->confirm_button(), nullptr);
  hud().info_window()->confirm_button()->pressed.emit();
  hud().hammer_button()->pressed.emit();
  EXPECT_FALSE(hud().build_mode());
  ASSERT_TRUE(wait(30, [&] {
    for (const SnapshotBuilding& b : s().buildings)
      if (b.type == "market" && b.owner == me()->id) return true;
    return false;
  }));
  ASSERT_TRUE(wait(60, [&] { return me()->gold >= 120; }));
  hud().card("fighter").grade->pressed.emit();
  ASSERT_EQ(hud().info_window()->kind(), "unit");
  ASSERT_NE(hud().info_window()->confirm_button(), nullptr);
  ASSERT_FALSE(hud().info_window()->confirm_button()->disabled());
  hud().info_window()->confirm_button()->pressed.emit();
  ASSERT_TRUE(wait(30, [&] { return me()->unit_grade("fighter") == 1; }));

  // Five more fighters marched over camp_1 (mine now) to camp_4: the first
  // road at once, the second once they have reached camp_1, where they merge
  // into the troops stationed there.
  ASSERT_TRUE(wait(60, [&] { return !hud().card("fighter").create->disabled(); }));
  hud().card("fighter").create->pressed.emit();
  ASSERT_TRUE(wait(30, [&] { return garrison(castle, "fighter") >= 5; }));
  click_node(castle);
  ASSERT_EQ(panel.camp_panel_node(), castle);
  panel.available_cell("fighter").step->pressed.emit();
  panel.send_button()->pressed.emit();
  click_node("camp_4");
  EXPECT_EQ(dynamic_cast<OrderController&>(c->orders()).planner().plans().size(), 1u);
  ASSERT_TRUE(wait(90, [&] {
    for (const SnapshotGroup& g : s().groups)
      if (g.owner == me()->id && g.on_road() && g.from == "camp_1" && g.to == "camp_4") return true;
    return false;
  }));
  EXPECT_TRUE(dynamic_cast<OrderController&>(c->orders()).planner().plans().empty()) << "the last road was ordered";

  // The hero follows them and casts his skill among the camp's defenders.
  hud().hero_controls()->hero_button()->pressed.emit();
  click_node("camp_4");
  ASSERT_TRUE(wait(60, [&] {
    const SnapshotTraveller& hero = MatchSnapshot::entry_of(s().heroes, me()->id);
    return hero.node == "camp_4" && hero.edge.empty() && !hud().hero_controls()->skill_button()->disabled();
  }));
  hud().hero_controls()->skill_button()->pressed.emit();
  ASSERT_TRUE(wait(30, [&] { return MatchSnapshot::entry_of(s().heroes, me()->id).skill_cooldown > 0; }))
      << h.ui().toast_label()->text();

  // The king to the camp next to his castle, now mine.
  hud().hero_controls()->king_button()->pressed.emit();
  EXPECT_EQ(c->orders().armed(), ClientMain::Act::KING);
  click_node("camp_1");
  ASSERT_TRUE(wait(30, [&] {
    const SnapshotTraveller& k = MatchSnapshot::entry_of(s().kings, me()->id);
    return !k.edge.empty() || k.node == "camp_1";
  }));

  // The dragon: the castle's army and camp_1's troops marched over camp_2,
  // camp_3 and camp_8 (each taken on the way) to the lair, the hero with
  // them; once they have killed the dragon, a strike on a garrison in sight.
  while (garrison(castle, "fighter") < 25) {
    ASSERT_TRUE(wait(60, [&] { return !hud().card("fighter").create->disabled(); }));
    const int64_t before = garrison(castle, "fighter");
    hud().card("fighter").create->pressed.emit();
    ASSERT_TRUE(wait(30, [&] { return garrison(castle, "fighter") >= before + 5; }));
  }
  hud().send_all_button()->pressed.emit();
  EXPECT_EQ(c->orders().armed(), ClientMain::Act::SEND);
  click_node("dragon_lair");
  click_node("camp_1");
  ASSERT_EQ(panel.camp_panel_node(), "camp_1");
  panel.select_all_button()->pressed.emit();
  panel.send_button()->pressed.emit();
  click_node("dragon_lair");
  ASSERT_EQ(dynamic_cast<OrderController&>(c->orders()).planner().plans().size(), 2u);
  hud().hero_controls()->hero_button()->pressed.emit();
  click_node("dragon_lair");
  ASSERT_TRUE(wait(60, [&] { return me()->dragon_charges > 0; }))
      << "the dragon still lives: " << member(c->connector().snapshot, "groups").dump() << "\n"
      << member(c->connector().snapshot, "nodes").dump() << "\n" << member(c->connector().snapshot, "dragon").dump() << "\n"
      << h.ui().toast_label()->text();
  ASSERT_TRUE(wait(10, [&] { return hud().hero_controls()->dragon_box()->visible(); }));
  hud().hero_controls()->dragon_button()->pressed.emit();
  EXPECT_EQ(c->orders().armed(), ClientMain::Act::DRAGON);
  const int64_t charges = me()->dragon_charges;
  click_node("camp_10");  // in sight from camp_4, its garrison still there
  EXPECT_EQ(c->orders().armed(), ClientMain::Act::NONE);
  ASSERT_TRUE(wait(30, [&] { return me()->dragon_charges == charges - 1; }))
      << h.ui().toast_label()->text() << " charges " << charges << " now " << me()->dragon_charges;

  // Every command sent was accepted.
  h.tree.frame();
  int64_t answered = 0;
  for (int64_t seq = 1; seq < 100; ++seq) {
    const Value r = c->connector().result_of(seq);
    if (!r.is_object() || r.empty()) continue;
    ++answered;
    EXPECT_TRUE(read_bool(r, "ok", false)) << seq << ": " << r.dump();
  }
  EXPECT_GE(answered, 8);
}

}  // namespace
}  // namespace vh
