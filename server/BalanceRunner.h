#pragma once
// Batches of bot-against-bot matches inside one process, each on its own
// match server on the loopback interface, played as fast as the machine
// allows (one tick per poll, no real time).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/Value.h"

namespace vh {

/// The options of one batch.
struct BalanceOptions {
  std::string map = "map_1v1";
  int64_t runs = 5;
  std::vector<std::string> comps{"fighter"};
  int64_t seed = 1;
  double max_sim_minutes = 45.0;
  int64_t port = 39500;
  std::string data_dir;  ///< the packaged data folder when empty
};

/// The composition presets, in table order.
const std::vector<std::pair<std::string, std::vector<std::pair<std::string, double>>>>& comp_presets();

/// Plays the batch, printing one "[balance] run" line a match. Gives the
/// output record, or a discarded value when a match failed (logged).
Value run_balance_batch(const BalanceOptions& options);

}  // namespace vh
