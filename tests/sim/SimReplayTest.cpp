// The rules engine's golden test: a recorded match on a shipped map, played
// back from its file, must reproduce the recorded event log and final state
// digest. A deliberate rules or data change that alters it re-records the
// file (see tests/golden/README.md) in the same commit.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "sim/SimReplay.h"

using namespace vh;

namespace {
// A file that cannot be opened raises no error here: the stream stays empty and parse_json
// receives an empty string. The caller's check on what it builds from the value has to catch it.
Value read_file(const std::string& path) {
  std::ifstream f(path);
  std::stringstream ss;
  ss << f.rdbuf();
  return parse_json(ss.str());
}
}  // namespace

TEST(Replay, RecordedMatchReproducesEventsAndDigest) {
  const std::string path = std::string(VH_TEST_FIXTURES_DIR) + "/../golden/replay_map_1v1.json";
  std::string error;
  auto replay = Replay::from_value(read_file(path), error);
  ASSERT_TRUE(replay) << path << ": " << error;
  auto data = std::make_shared<SimData>(SimData::load_from_dir(VH_SOURCE_DATA_DIR));
  // Faults in the data or the map stop the test here, so they do not show up later as a confusing
  // difference in the event log.
  ASSERT_TRUE(data->errors.empty());
  // The map comes from the record's own map_id, so this step has to follow the check that the
  // replay was read.
  auto map = std::make_shared<SimMap>(
      SimMap::load_from_file(std::string(VH_SOURCE_DATA_DIR) + "/maps/" + replay->map_id + ".json"));
  ASSERT_TRUE(map->errors.empty());

  Simulation sim = play_replay(*replay, data, map);

  // The shared part of both logs is compared before their lengths. If one event is missing in the
  // middle, the failure prints the first index where the logs part, which says more than two
  // differing counts.
  const size_t n = std::min(sim.events.size(), replay->expect_events.size());
  for (size_t i = 0; i < n; ++i)
    ASSERT_TRUE(same_value(sim.events[i], replay->expect_events[i]))
        << "event #" << i << " differs\n  got:      " << sim.events[i].dump()
        << "\n  expected: " << replay->expect_events[i].dump();
  ASSERT_EQ(sim.events.size(), replay->expect_events.size());
  // The digest covers state that no event mentions. It is checked last because a difference in the
  // events is easier to trace than two unequal hashes.
  EXPECT_EQ(digest_hex(sim.state_digest()), replay->expect_digest);
  // The recording is meant to exercise the whole engine.
  EXPECT_TRUE(sim.match_over);
}

TEST(Replay, MalformedRecordsAreRefused) {
  struct Case {
    const char* json;
    const char* error;
  } cases[] = {
      {R"([])", "not a replay record (format must be \"vh-replay-1\")"},
      {R"({"format":"other"})", "not a replay record (format must be \"vh-replay-1\")"},
      {R"({"format":"vh-replay-1","ticks":10,"commands":{}})", "replay: \"commands\" must be a list"},
      {R"({"format":"vh-replay-1","ticks":10,"commands":[{"tick":5},{"tick":3}]})",
       "replay: command ticks must be in order and within \"ticks\""},
      {R"({"format":"vh-replay-1","ticks":10,"commands":[{"tick":11}]})",
       "replay: command ticks must be in order and within \"ticks\""},
  };
  // The rows go from the outer record inwards: wrong kind, wrong format, wrong type of "commands",
  // then tick rules. Tick 3 after tick 5 breaks the order, and tick 11 lies outside a record of 10
  // ticks.
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(Replay::from_value(parse_json(c.json), error)) << c.json;
    // The whole text is compared, so rewording a message in the reader means changing it here too.
    EXPECT_EQ(error, c.error) << c.json;
  }
}

TEST(Replay, RoundTripKeepsEverything) {
  Replay r;
  r.map_id = "map_1v1";
  r.ticks = 40;
  // The command carries nested arguments, a number, a table of unit counts and a road name, so the
  // round trip also covers values below the top level.
  r.commands.push_back({3, 1, "split", {7, {{"fighter", 2}}, "r_s2"}});
  r.expect_digest = "00000000000000ff";
  std::string error;
  auto back = Replay::from_value(r.to_value(), error);
  ASSERT_TRUE(back) << error;
  EXPECT_TRUE(same_value(back->to_value(), r.to_value()));
}

TEST(Replay, UnknownCommandNameIsRefused) {
  auto data = std::make_shared<SimData>(SimData::load_from_dir(VH_SOURCE_DATA_DIR));
  auto map = std::make_shared<SimMap>(SimMap::load_from_file(std::string(VH_SOURCE_DATA_DIR) + "/maps/map_1v1.json"));
  Simulation sim = Simulation::create(data, map);
  // An unknown name must come back as an ordinary failed result with the name repeated in the
  // text, not as an exception.
  CommandResult r = run_command(sim, 0, "teleport", Value::array());
  EXPECT_TRUE(same_value(r, Value{{"ok", false}, {"error", "unknown command: teleport"}}));
}
