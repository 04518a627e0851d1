#pragma once
// A runner for tables of player-command cases: each case builds a fresh
// match, prepares it, gives one command, and either expects exactly a refusal
// text with the match left untouched (same digest, same id counters, no
// event) or checks the command's effect.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "tests/SimFixtures.h"

namespace vh::test {

using World = std::function<Simulation()>;
using Prep = std::function<void(Simulation&)>;
using Command = std::function<CommandResult(Simulation&)>;
using Check = std::function<void(Simulation&, const CommandResult&)>;

inline Simulation line_world() { return make_sim(line_map()); }

// Four castles around one camp "mid": c0 (player 0) and c1 (player 1) are one
// team, c2 (player 2) the other; c3 belongs to the other team but nobody sits
// in it, so it stays unowned.
inline std::shared_ptr<const SimMap> teams_map() {
  return MapBuilder("teams")
      .castle("c0", 0, 0, 0, 0)
      .castle("c1", 1, 0, 2000, 0)
      .castle("c2", 2, 2000, 0, 1)
      .castle("c3", 3, 2000, 2000, 1)
      .camp("mid", 1000, 1000)
      .road("r0", "c0", "mid", 1000)
      .road("r1", "c1", "mid", 1000)
      .road("r2", "c2", "mid", 1000)
      .road("r3", "c3", "mid", 1000)
      .build();
}
inline Simulation teams_world() { return make_sim(teams_map(), make_data(), 3); }

inline void expect_same(const Value& actual, const Value& expected) {
  EXPECT_TRUE(same_value(actual, expected)) << "actual:   " << actual.dump() << "\nexpected: " << expected.dump();
}

// Runs one command on a fresh match built by `world` (the line map by
// default) and prepared by `setup`. With an `error` the command must be refused
// with exactly that text and change nothing; without one it must succeed and
// `check` looks at its effect.
inline void run_case(const std::string& name, const World& world, const Prep& setup, const Command& command,
              const std::string& error, const Check& check) {
  SCOPED_TRACE(name);
  Simulation sim = world ? world() : line_world();
  if (setup) setup(sim);
  const uint64_t digest = sim.state_digest();
  const int64_t next_group = sim._next_group_id;
  const int64_t next_building = sim._next_building_id;
  const size_t events = sim.events.size();
  const CommandResult result = command(sim);
  if (!error.empty()) {
    expect_same(result, {{"ok", false}, {"error", error}});
    EXPECT_EQ(sim.state_digest(), digest) << "a refused command changed the match";
    EXPECT_EQ(sim._next_group_id, next_group);
    EXPECT_EQ(sim._next_building_id, next_building);
    EXPECT_EQ(sim.events.size(), events);
    return;
  }
  ASSERT_TRUE(read_bool(result, "ok", false)) << result.dump();
  if (check) check(sim, result);
}

}  // namespace vh::test
