/*
 * Plays a match forward to get a benchmark state: the data and a map start a simulation, and
 * scripted players then drive it step by step.
 */
#pragma once
// Match states shared by the benchmarks.

#include <memory>
#include <string>
#include <vector>

#include "core/ProgramPaths.h"
#include "server/ScriptedPlayer.h"
#include "sim/Simulation.h"

namespace vh::bench {

inline std::shared_ptr<const SimData> shipped_data() {
  // Read from disk on the first call only; later calls share this object.
  static auto d = std::make_shared<SimData>(SimData::load_from_dir(packaged_data_dir()));
  return d;
}

inline std::shared_ptr<const SimMap> shipped_map(const std::string& id) {
  return std::make_shared<SimMap>(SimMap::load_from_file(packaged_data_dir() + "/maps/" + id + ".json"));
}

/// `map_3v3` after `minutes` of six scripted players.
inline Simulation played_3v3(int minutes) {
  Simulation s = Simulation::create(shipped_data(), shipped_map("map_3v3"));
  std::vector<ScriptedPlayer> bots;
  for (int64_t p = 0; p < static_cast<int64_t>(s.players.size()); ++p) bots.emplace_back(s, p);
  std::vector<ReplayCommand> log;
  // At most 2400 steps for 2 minutes; a match that ends sooner is returned as it ended.
  for (int t = 0; t < 20 * 60 * minutes && !s.match_over; ++t) {
    if (t % Simulation::TICK_RATE == 0)
      for (ScriptedPlayer& b : bots) b.think(s, log);
    s.step();
  }
  return s;
}

}  // namespace vh::bench
