// Plays a batch of bot-against-bot matches and writes their statistics.
// Its options are the table OPTIONS below (`--help` prints it).
// "comps" lists preset names (or "idle") separated by commas, used in turn
// by seat. The default output file is balance_out/<map>_<comps>_seed<seed>.json.
// Exit codes: 0, or 1 when a preset is unknown, a match failed or the file
// cannot be written.

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "core/AtomicFile.h"
#include "server/BalanceRunner.h"
#include "core/CliArgs.h"
#include "core/TextFormat.h"

using namespace vh;

namespace {
// The fallbacks given to the read calls in main repeat these defaults, so change both together.
const CliTable OPTIONS{
    {"map", "map_1v1", "packaged map of every match"},
    {"runs", int64_t{5}, "matches to play (at least 1)"},
    {"comps", "fighter", "comp presets (or idle) by seat, separated by commas"},
    {"seed", int64_t{1}, "seed of the first match"},
    {"max-sim-minutes", 45.0, "longest match, in match minutes, before it is stopped (at least 1)"},
    {"out", "", "output file (empty: balance_out/<map>_<comps>_seed<seed>.json)"},
    {"port", int64_t{39500}, "base port of the match servers (run n tries port + n % 100 first)"},
};
}  // namespace

// Checks all preset names before the first match is played, so a typing error costs no simulation
// time. The output path is also settled beforehand, but the file is written only once the whole
// batch has succeeded.
int main(int argc, char** argv) {
  const std::vector<std::string> args = CliArgs::args_of(argc, argv);
  if (CliArgs::answer_help(OPTIONS, args, "balance_runner [--option value]...",
                           "Plays a batch of bot-against-bot matches and writes their statistics."))
    return 0;
  Value opt = CliArgs::parse(CliArgs::defaults_of(OPTIONS), args);
  BalanceOptions o;
  o.map = read_text(opt, "map");
  // Zero or a negative number of runs becomes one.
  o.runs = std::max<int64_t>(read_whole(opt, "runs", 5), 1);
  o.seed = read_whole(opt, "seed", 1);
  o.max_sim_minutes = std::max(read_num(opt, "max-sim-minutes", 45.0), 1.0);
  o.port = read_whole(opt, "port", 39500);
  const std::string comps_text = read_text(opt, "comps");
  o.comps.clear();
  // Splits at the commas and skips empty names, so "a,,b" gives a and b. For "fighter,idle"
  // `start` goes 0, 8, 13 and stops past the length of 12.
  for (size_t start = 0; start <= comps_text.size();) {
    size_t comma = comps_text.find(',', start);
    if (comma == std::string::npos) comma = comps_text.size();
    std::string name = comps_text.substr(start, comma - start);
    if (!name.empty()) o.comps.push_back(name);
    start = comma + 1;
  }
  // Reached when the text is empty or holds only commas.
  if (o.comps.empty()) o.comps = {"fighter"};
  std::string known;
  for (const auto& [name, w] : comp_presets()) known += (known.empty() ? "" : ", ") + name;
  for (const std::string& c : o.comps) {
    // "idle" is accepted without being looked up among the presets, which is why the error text
    // adds it by hand.
    bool ok = c == "idle";
    for (const auto& [name, w] : comp_presets()) ok = ok || c == name;
    if (!ok) {
      std::cerr << format_text("[balance] unknown comp preset '%s' (have: %s, idle)", {c, known}) << "\n";
      return 1;
    }
  }
  std::string out = read_text(opt, "out");
  // Built from the text as typed, with dashes for commas: "fighter,idle" with seed 7 on map_1v1
  // gives balance_out/map_1v1_fighter-idle_seed7.json.
  if (out.empty()) {
    std::string dashed = comps_text;
    for (char& ch : dashed)
      if (ch == ',') ch = '-';
    out = format_text("balance_out/%s_%s_seed%d.json", {o.map, dashed, o.seed});
  }

  Value result = run_balance_batch(o);
  // A discarded value marks a failed batch; nothing is written then.
  if (result.is_discarded()) return 1;

  // One tab per nesting level and a closing newline. The mode lets the owner write and everyone
  // read.
  if (!write_file_atomically(out, result.dump(1, '\t') + "\n", 0644)) {
    std::cerr << format_text("[balance] cannot write %s (error %d)", {out, static_cast<int64_t>(errno)}) << "\n";
    return 1;
  }
  std::cout << format_text("[balance] wrote %s (%d matches)", {out, read_whole(result, "runs", 0)}) << std::endl;
  return 0;
}
