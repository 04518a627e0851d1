#pragma once
// Recorded matches that can be played back (commands by name: SimCommandTable.h).
//
// A replay file is one JSON object:
//   {
//     "format": "vh-replay-1",
//     "map": "map_1v1",                 map id (a file of the data folder's maps/)
//     "players": 2,                     seated players
//     "loadout": [ {...}, ... ],        seat loadouts (optional)
//     "ticks": 6000,                    steps to run in all
//     "commands": [                     in the order they were given
//       {"tick": 40, "player": 0, "cmd": "create_units", "args": ["fighter", 12]}, ...
//     ],
//     "expect": {"events": [...], "digest": "0123456789abcdef"}
//   }
// A command with "tick" t is applied after t completed steps, before step t+1.
// "expect" holds the event log and the state digest at the end.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/SimCommandTable.h"
#include "sim/Simulation.h"
#include "core/Value.h"

namespace vh {

/// One recorded command.
struct ReplayCommand {
  int64_t tick = 0;
  int64_t player = 0;
  std::string name;
  Value args = Value::array();
};

/// A recorded match: set-up, commands and the expected outcome.
struct Replay {
  std::string map_id;
  int64_t players = 2;
  Value loadout = Value::array();
  int64_t ticks = 0;
  std::vector<ReplayCommand> commands;
  Value expect_events = Value::array();
  std::string expect_digest;

  /// Reads a replay record; on a malformed one returns nothing and sets `error`.
  static std::optional<Replay> from_value(const Value& v, std::string& error);
  Value to_value() const;
};

/// The digest as 16 lower-case hexadecimal digits.
std::string digest_hex(uint64_t digest);

/// Plays the replay's commands on a new match and runs it to its last tick.
Simulation play_replay(const Replay& replay, std::shared_ptr<const SimData> data,
                       std::shared_ptr<const SimMap> map);

}  // namespace vh
