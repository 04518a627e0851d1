// Loads the packaged game data and every packaged map, prints what was
// loaded or every error, and exits 0 only when everything is valid.
//
// Usage: data_check [--data DIR]   (`--help` lists the options)

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "core/ProgramPaths.h"
#include "core/CliArgs.h"
#include "sim/SimData.h"
#include "sim/SimMap.h"

using namespace vh;

// A failed check only clears `ok` and the run goes on, so one run reports the problems of the data
// and of all maps together. The exit code is decided at the very end.
int main(int argc, char** argv) {
  const CliTable options{{"data", "", "data folder to check (empty: the packaged one beside bin/)"}};
  const std::vector<std::string> args = CliArgs::args_of(argc, argv);
  if (CliArgs::answer_help(options, args, "data_check [--data DIR]",
                           "Loads the game data and every map, prints what was loaded or every error."))
    return 0;
  std::string dir = read_text(CliArgs::parse(CliArgs::defaults_of(options), args), "data");
  if (dir.empty()) dir = packaged_data_dir();

  bool ok = true;
  SimData data = SimData::load_from_dir(dir);
  // The counts are printed only for data that loaded without errors; the maps are checked either
  // way.
  if (!data.errors.empty()) {
    ok = false;
    for (const auto& e : data.errors) std::cerr << "[data] error: " << e << "\n";
  } else {
    std::cout << "[data] " << dir << ": " << data.units.size() << " unit types, "
              << data.neutrals.size() << " neutral types, " << data.buildings.size()
              << " building types, " << data.heroes.size() << " hero archetypes, "
              << data.grade_order.size() << " grades\n";
  }

  std::vector<std::string> maps;
  std::error_code ec;
  // With the error code, a missing folder gives an empty loop instead of an exception, and the
  // test for no maps below reports it.
  for (const auto& entry : std::filesystem::directory_iterator(dir + "/maps", ec))
    if (entry.path().extension() == ".json") maps.push_back(entry.path().string());
  // Directory order is unspecified; sorting keeps the output the same from run to run.
  std::sort(maps.begin(), maps.end());
  // A folder without maps is a failure, as otherwise the loop below would pass with nothing
  // checked.
  if (maps.empty()) {
    ok = false;
    std::cerr << "[maps] error: no map files in " << dir << "/maps\n";
  }
  for (const std::string& path : maps) {
    SimMap map = SimMap::load_from_file(path);
    for (const auto& e : map.errors) std::cerr << "[maps] error: " << e << "\n";
    // A map that failed to load is not tested for connection, since its graph may be incomplete.
    if (!map.errors.empty()) {
      ok = false;
      continue;
    }
    // Loading does not stand in for this test: a map can load without errors and still have nodes
    // that no road links to the rest.
    if (!map.graph_is_connected()) {
      ok = false;
      std::cerr << "[maps] error: map '" << map.id << "' is not connected\n";
      continue;
    }
    std::cout << "[maps] " << map.id << ": " << map.nodes().size() << " nodes ("
              << map.start_slot_count() << " castles, " << map.camp_ids().size() << " camps"
              << (map.lair_id().empty() ? "" : ", a lair") << "), " << map.edges().size()
              << " roads\n";
  }
  std::cout << (ok ? "[check] all valid\n" : "[check] errors found\n");
  return ok ? 0 : 1;
}
