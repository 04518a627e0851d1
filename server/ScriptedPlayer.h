#pragma once
// A simple deterministic player that plays directly on a Simulation with full
// knowledge of the state. It records every command it gives, so a match it
// plays can be saved as a replay; benchmarks use it to reach a mid-game.

#include <cstdint>
#include <string>
#include <vector>

#include "sim/SimReplay.h"
#include "sim/Simulation.h"

namespace vh {

/// Plays one seat: raises waves, marches them along the shortest road path
/// to an enemy castle, builds markets and towers, upgrades, moves and casts
/// with the hero, calls dragon strikes.
class ScriptedPlayer {
 public:
  ScriptedPlayer(const Simulation& sim, int64_t player_id);

  /// Thinks once (every `period` ticks is enough) and gives its orders.
  void think(Simulation& sim, std::vector<ReplayCommand>& log);

 private:
  int64_t player_;
  std::vector<std::string> path_nodes_;  // castle first, enemy castle last
  std::vector<std::string> path_edges_;  // path_edges_[i] joins nodes i and i+1
  int64_t waves_ = 0;
  int64_t upgrades_ = 0;

  CommandResult order(Simulation& sim, std::vector<ReplayCommand>& log, const std::string& name,
                      Value args);
  int path_index(const std::string& node) const;
};

/// Plays a whole match between scripted players, thinking every second.
/// Returns the replay with its expected outcome filled in.
Replay record_scripted_match(std::shared_ptr<const SimData> data, std::shared_ptr<const SimMap> map,
                             int64_t ticks);

}  // namespace vh
