// Records and checks replays of matches played by scripted players.
//
// Usage:
//   replay_tool record --map map_1v1 --ticks 12000 --out FILE
//   replay_tool check FILE
// Both read the packaged data folder; `--data DIR` picks another one.
// `--help` lists the options.

#include <filesystem>
#include <iostream>
#include <string>

#include "core/AtomicFile.h"
#include "core/ProgramPaths.h"
#include "core/WholeFile.h"
#include "core/CliArgs.h"
#include "server/ScriptedPlayer.h"
#include "sim/SimReplay.h"

using namespace vh;

namespace {
// Printed after "usage: " by usage(), so the second form is indented to stand under the first.
const char* USAGE =
    "replay_tool record --map MAP --ticks N --out FILE [--data DIR]\n"
    "       replay_tool check FILE [--data DIR]";
// The defaults give a complete match apart from the output file: 12000 ticks at 20 a second is 600
// seconds of play. The "out" default is empty, which main refuses when recording.
const CliTable OPTIONS{
    {"map", "map_1v1", "record: packaged map of the match"},
    {"ticks", int64_t{12000}, "record: ticks to play (20 a second)"},
    {"out", "", "record: the replay file to write"},
    {"data", "", "data folder (empty: the packaged one beside bin/)"},
};

// Returns the exit code so that callers can write `return usage();`. A wrong command line ends
// with 2, while a failed load, write or check ends with 1.
int usage() {
  std::cerr << "usage: " << USAGE << "\n";
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  if (CliArgs::answer_help(OPTIONS, CliArgs::args_of(argc, argv), USAGE,
                           "Records a replay of scripted players, or plays one back and checks it."))
    return 0;
  std::string error;
  std::vector<std::string> operands;  // the mode, then the file to check
  const Value opt = CliArgs::parse_strict(OPTIONS, CliArgs::args_of(argc, argv), error, operands);
  if (!error.empty()) {
    std::cerr << "[replay] " << error << "\n";
    return usage();
  }
  if (operands.empty() || operands.size() > 2) return usage();
  const std::string mode = operands[0], file = operands.size() == 2 ? operands[1] : "";
  const std::string map_id = read_text(opt, "map"), out = read_text(opt, "out");
  const int64_t ticks = read_whole(opt, "ticks", 12000);
  std::string data_dir = read_text(opt, "data");
  if (data_dir.empty()) data_dir = packaged_data_dir();
  // The path is tested before the data folder is loaded, so a mistyped file name is reported at
  // once. The error_code overloads report failure without throwing.
  if (mode == "check") {
    std::error_code ec;
    if (file.empty()) return usage();
    if (!std::filesystem::is_regular_file(file, ec)) {
      std::cerr << "[replay] " << file
                << (std::filesystem::exists(file, ec) ? ": not a file\n" : ": no such file\n");
      return 1;
    }
  }
  // Held by shared pointer because the recorded match or the played-back simulation takes it along
  // with the map. Every data error is printed before giving up.
  auto data = std::make_shared<SimData>(SimData::load_from_dir(data_dir));
  for (const auto& e : data->errors) std::cerr << "[replay] data error: " << e << "\n";
  if (!data->errors.empty()) return 1;

  if (mode == "record") {
    if (out.empty() || ticks <= 0) return usage();
    // The id becomes part of the map's file path below, so one that is not plain is refused before
    // the path is built.
    if (!is_plain_id(map_id)) {
      std::cerr << "[replay] unknown map '" << map_id << "'\n";
      return 1;
    }
    auto map = std::make_shared<SimMap>(SimMap::load_from_file(data_dir + "/maps/" + map_id + ".json"));
    for (const auto& e : map->errors) std::cerr << "[replay] map error: " << e << "\n";
    if (!map->errors.empty()) return 1;
    Replay r = record_scripted_match(data, map, ticks);
    if (!write_file_atomically(out, r.to_value().dump(1, '\t') + "\n", 0644)) {
      std::cerr << "[replay] cannot write " << out << "\n";
      return 1;
    }
    std::cout << "[replay] recorded " << r.commands.size() << " commands, " << r.expect_events.size()
              << " events, digest " << r.expect_digest << " -> " << out << "\n";
    return 0;
  }
  if (mode == "check") {
    std::string error;
    // A failed read becomes empty text and goes through the same parsing, so there is one error
    // path: from_value leaves its reason in `error` and returns nothing.
    auto r = Replay::from_value(parse_json(read_whole_file(file).value_or("")), error);
    if (!r) {
      std::cerr << "[replay] " << file << ": " << error << "\n";
      return 1;
    }
    // The map id here comes from the replay file, not from the options, so --map has no effect on
    // a check.
    if (!is_plain_id(r->map_id)) {
      std::cerr << "[replay] " << file << ": unknown map '" << r->map_id << "'\n";
      return 1;
    }
    auto map = std::make_shared<SimMap>(SimMap::load_from_file(data_dir + "/maps/" + r->map_id + ".json"));
    if (!map->errors.empty()) {
      std::cerr << "[replay] map '" << r->map_id << "' does not load\n";
      return 1;
    }
    Simulation sim = play_replay(*r, data, map);
    std::string digest = digest_hex(sim.state_digest());
    // Both tests must hold. The digest compares the final state; for the events only their number
    // is compared, not their contents.
    bool ok = digest == r->expect_digest && sim.events.size() == r->expect_events.size();
    std::cout << "[replay] " << (ok ? "match" : "MISMATCH") << ": digest " << digest << " (expected "
              << r->expect_digest << "), " << sim.events.size() << " events (expected "
              << r->expect_events.size() << ")\n";
    // The exit code carries the verdict, so a script can use it without reading the text.
    return ok ? 0 : 1;
  }
  // Reached by a mode that is neither record nor check, after the data has loaded.
  return usage();
}
