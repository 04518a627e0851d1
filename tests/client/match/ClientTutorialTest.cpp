// The tutorial against real snapshots: a match of the rules engine seen
// through the connector's per-team snapshot, step by step.

#include <gtest/gtest.h>

#include "client/services/ClientSettings.h"
#include "client/services/I18n.h"
#include "client/match/Tutorial.h"
#include "net/NetSnapshot.h"
#include "sim/SimData.h"
#include "sim/SimMap.h"
#include "sim/Simulation.h"
#include "tests/ClientFixture.h"
#include "tests/TestSupport.h"

namespace vh {
namespace {

using namespace client;

using testing_support::ClientServices;

// --- the tutorial ----------------------------------------------------------------------------------

class TutorialTest : public ClientServices {
 protected:
  // Members are built in declaration order, so data and map exist before Simulation::create uses
  // them. The script path is set here because each test calls start() afterwards, and start()
  // needs it.
  TutorialTest()
      : data(std::make_shared<SimData>(SimData::load_from_dir(VH_SOURCE_DATA_DIR))),
        map(std::make_shared<SimMap>(SimMap::load_from_file(std::string(VH_SOURCE_DATA_DIR) + "/maps/map_1v1.json"))),
        sim(Simulation::create(data, map)) {
    tutorial.script_path = std::string(VH_SOURCE_DATA_DIR) + "/tutorial.json";
  }
  // Built anew on each call from the view of player 0's team, so it shows whatever the test has
  // just done to sim.
  Value snapshot() { return NetSnapshot::build(sim, sim.team_of(0)); }
  std::string step_id() { return read_text(tutorial.current(), "id"); }
  // Returns the first match in iteration order, or -1 if player 0 has no group there. It is only
  // unambiguous while that player has a single group at the node.
  int64_t my_group_at(const std::string& node) {
    for (const auto& [id, g] : sim.groups)
      if (g.owner_id == 0 && g.node_id == node) return id;
    return -1;
  }

  // Keep data and map above sim: the constructor passes both to it. The tutorial works on the
  // settings and i18n of the base fixture, which are constructed earlier.
  std::shared_ptr<SimData> data;
  std::shared_ptr<SimMap> map;
  Simulation sim;
  Tutorial tutorial{settings, i18n};
};

TEST_F(TutorialTest, ThePackagedScriptWalksThroughAMatch) {
  ASSERT_TRUE(tutorial.start());
  ASSERT_GE(tutorial.steps.size(), 5u);
  // A goal type in the packaged script that is not in this list fails the test, so a new type has
  // to be added here too. The failure prints the whole step.
  const std::vector<std::string> known{"acknowledge", "garrison", "group_on_road", "nodes_owned", "building_owned",
                                       "any_upgrade", "match_over"};
  for (const Value& s : tutorial.steps)
    EXPECT_NE(std::find(known.begin(), known.end(), read_text(object_at(s, "goal"), "type")), known.end()) << s.dump();
  EXPECT_TRUE(tutorial.waits_for_click());
  EXPECT_EQ(tutorial.progress_text(), "1/" + std::to_string(tutorial.steps.size()));
  EXPECT_FALSE(tutorial.title().empty());
  EXPECT_FALSE(tutorial.text().empty());
  EXPECT_FALSE(tutorial.on_snapshot(MatchSnapshot::read(snapshot()), 0)) << "the opening step waits for a click";

  tutorial.advance();
  EXPECT_EQ(step_id(), "create");
  // With no units made yet the same step stays, and on_snapshot returns false; it returns true
  // once a snapshot moves the tutorial on.
  EXPECT_FALSE(tutorial.on_snapshot(MatchSnapshot::read(snapshot()), 0));
  // Commands are asserted, not just expected: if one were refused, its goal would stay unmet and
  // every later check would fail for a misleading reason.
  ASSERT_TRUE(read_bool(sim.cmd_create_units(0, "fighter", 5), "ok", false));
  EXPECT_TRUE(tutorial.on_snapshot(MatchSnapshot::read(snapshot()), 0));
  EXPECT_EQ(step_id(), "send");

  const std::string castle = map->castle_of_slot(0);
  const std::string road = map->adjacent_edges(castle).front();
  ASSERT_TRUE(read_bool(sim.cmd_send_group(0, my_group_at(castle), road), "ok", false));
  // The simulation runs one step between the order and the snapshot, and the group is expected to
  // be on the road by then.
  sim.step();
  EXPECT_TRUE(tutorial.on_snapshot(MatchSnapshot::read(snapshot()), 0));
  EXPECT_EQ(step_id(), "capture");

  // The camp is the node at the far end of the road just used. Setting its owner directly spares
  // the test the march and the capture.
  const std::string camp = map->edge_other_end(road, castle);
  sim.set_node_owner(camp, 0);
  EXPECT_TRUE(tutorial.on_snapshot(MatchSnapshot::read(snapshot()), 0));
  EXPECT_EQ(step_id(), "build");

  // Building and upgrading before the next snapshot: both steps fall at once.
  sim.players[0].gold = 5000;
  ASSERT_TRUE(read_bool(sim.cmd_build(0, "market", camp), "ok", false));
  ASSERT_TRUE(read_bool(sim.cmd_upgrade_unit(0, "fighter"), "ok", false));
  EXPECT_TRUE(tutorial.on_snapshot(MatchSnapshot::read(snapshot()), 0));
  EXPECT_EQ(step_id(), "attack");

  // Only the snapshot value is altered; sim itself plays on. Meeting this last goal ends the
  // tutorial and marks it completed.
  Value over = snapshot();
  over["match_over"] = true;
  EXPECT_TRUE(tutorial.on_snapshot(MatchSnapshot::read(over), 0));
  EXPECT_FALSE(tutorial.running);
  EXPECT_TRUE(tutorial.current().empty());
  EXPECT_TRUE(tutorial.was_completed());
}

TEST_F(TutorialTest, ASnapshotMovesOnlyToTheFirstGoalNotYetMet) {
  ASSERT_TRUE(tutorial.start());
  // Leaves the opening step, which no snapshot can pass because it waits for a click.
  tutorial.advance();
  // Units made, a camp taken, a market built and a grade bought, but no
  // group on a road: "create" falls and the tutorial stops at "send".
  ASSERT_TRUE(read_bool(sim.cmd_create_units(0, "fighter", 6), "ok", false));
  const std::string castle = map->castle_of_slot(0);
  const std::string camp = map->edge_other_end(map->adjacent_edges(castle).front(), castle);
  sim.set_node_owner(camp, 0);
  sim.players[0].gold = 5000;
  ASSERT_TRUE(read_bool(sim.cmd_build(0, "market", camp), "ok", false));
  ASSERT_TRUE(read_bool(sim.cmd_upgrade_unit(0, "fighter"), "ok", false));
  // Goals are taken in script order, so the later ones already met do not count while "send" is
  // open.
  EXPECT_TRUE(tutorial.on_snapshot(MatchSnapshot::read(snapshot()), 0));
  EXPECT_EQ(step_id(), "send");
  EXPECT_FALSE(tutorial.on_snapshot(MatchSnapshot(), 0)) << "an empty state changes nothing";
}

TEST_F(TutorialTest, SkippingAndStartingAgain) {
  EXPECT_FALSE(tutorial.was_completed());
  ASSERT_TRUE(tutorial.start());
  tutorial.advance();
  // Skipping counts as completing: it stops the run, empties the current step and stores
  // tutorial_done in the settings.
  tutorial.skip();
  EXPECT_FALSE(tutorial.running);
  EXPECT_TRUE(tutorial.current().empty());
  EXPECT_EQ(tutorial.title(), "");
  EXPECT_TRUE(tutorial.was_completed());
  EXPECT_TRUE(same_value(settings.value("tutorial_done"), true));
  // The completed mark does not block another start, and index goes back to 0 although the first
  // run had advanced.
  ASSERT_TRUE(tutorial.start());
  EXPECT_EQ(tutorial.index, 0);

  Tutorial missing(settings, i18n);
  missing.script_path = dir.file("none.json");
  // Capturing must begin before start(), since the message is compared in full, including its
  // newline.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(missing.start());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "tutorial: no script at " + dir.file("none.json") + "\n");
  // Steps without a title or a goal are dropped.
  std::ofstream(dir.file("few.json")) << R"({"steps": [{"title": "A", "goal": {"type": "acknowledge"}}, {"title": "B"},
                                          3, {"goal": {"type": "match_over"}}]})";
  Tutorial few(settings, i18n);
  few.script_path = dir.file("few.json");
  ASSERT_TRUE(few.start());
  // Of the four entries only "A" stays: "B" has no goal, 3 is not an object and the last has no
  // title. The temporary stream closes at the end of its statement, so the file is complete before
  // start() reads it.
  EXPECT_EQ(few.steps.size(), 1u);
}

}  // namespace
}  // namespace vh
