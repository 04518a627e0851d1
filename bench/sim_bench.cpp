// Rules-engine speed on the shipped data and maps.
//
//   BM_Typical3v3Tick   a 3v3 mid-game reached by scripted players
//   BM_StressRoadTick   six players at the population limit in single-unit
//                       groups, all on one road
//   BM_StressNodeTick   the same armies all at one camp
//   BM_Commands         create, split and send, one unit at a time
#include <benchmark/benchmark.h>

#include <iostream>

#include "bench/Scenarios.h"

using namespace vh;
using namespace vh::bench;

namespace {

const Simulation& midgame_3v3() {
  static const Simulation sim = played_3v3(4);
  return sim;
}

// Every player at the population limit in single-unit fighter groups.
Simulation stress(bool on_road) {
  Simulation s = Simulation::create(shipped_data(), shipped_map("map_3v3"));
  const int64_t per_player = s._pop_max / shipped_data()->bravery_cost("fighter");
  const MapEdge& road = s.map().edges().front();
  const std::string camp = s.map().camp_ids().front();
  for (int64_t p = 0; p < static_cast<int64_t>(s.players.size()); ++p)
    for (int64_t i = 0; i < per_player; ++i) {
      SimGroup& g = s.spawn_group(p, on_road ? road.a : camp, "fighter", 1);
      if (on_road) {
        g.node_id.clear();
        g.state = GroupState::ON_ROAD;
        g.edge_id = road.id;
        bool from_a = s.players[static_cast<size_t>(p)].team == 0;
        g.from_node = from_a ? road.a : road.b;
        g.to_node = from_a ? road.b : road.a;
        g.progress = road.length * 0.3 + static_cast<double>(i % 10);
      } else {
        g.state = GroupState::AT_NODE;
      }
    }
  return s;
}

void run_ticks(benchmark::State& state, const Simulation& start, int ticks_per_iteration) {
  int64_t ticks = 0, group_ticks = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Simulation sim = start;
    state.ResumeTiming();
    for (int i = 0; i < ticks_per_iteration; ++i) {
      group_ticks += static_cast<int64_t>(sim.groups.size());
      sim.step();
    }
    ticks += ticks_per_iteration;
    benchmark::DoNotOptimize(sim.tick);
  }
  using benchmark::Counter;
  // Seconds per tick and per group-tick, shown with SI prefixes (u = us, n = ns).
  state.counters["ticks_per_s"] = Counter(static_cast<double>(ticks), Counter::kIsRate);
  state.counters["s_per_tick"] = Counter(static_cast<double>(ticks), Counter::kIsRate | Counter::kInvert);
  state.counters["s_per_group_tick"] =
      Counter(static_cast<double>(group_ticks), Counter::kIsRate | Counter::kInvert);
  state.counters["groups"] = static_cast<double>(start.groups.size());
  int64_t units = 0;
  for (const auto& [id, g] : start.groups) units += g.unit_count();
  state.counters["units"] = static_cast<double>(units);
  state.counters["buildings"] = static_cast<double>(start.buildings.size());
}

void BM_Typical3v3Tick(benchmark::State& state) { run_ticks(state, midgame_3v3(), 100); }
void BM_StressRoadTick(benchmark::State& state) {
  static const Simulation s = stress(true);
  run_ticks(state, s, 1);
}
void BM_StressNodeTick(benchmark::State& state) {
  static const Simulation s = stress(false);
  run_ticks(state, s, 1);
}

void BM_Commands(benchmark::State& state) {
  static const Simulation start = Simulation::create(shipped_data(), shipped_map("map_1v1"));
  const std::string castle = start.players[0].castle_id;
  const std::string road = start.map().adjacent_edges(castle).front();
  int64_t commands = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Simulation sim = start;
    sim.players[0].bravery = 1e9;
    state.ResumeTiming();
    // 20 rounds of two units fill the 400 population of the shipped data.
    for (int i = 0; i < 20; ++i) {
      CommandResult r = sim.cmd_create_units(0, "fighter", 2);
      int64_t gid = r["group_id"].get<int64_t>();
      CommandResult s = sim.cmd_split(0, gid, {{"fighter", 1}}, road);
      benchmark::DoNotOptimize(sim.cmd_send_group(0, gid, road));
      benchmark::DoNotOptimize(s);
      commands += 3;
    }
  }
  state.counters["commands_per_s"] = benchmark::Counter(static_cast<double>(commands), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_Typical3v3Tick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StressRoadTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StressNodeTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Commands)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
