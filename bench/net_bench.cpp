// Match-server costs on the shipped data and maps.
//
//   BM_SnapshotBuildEncode/<minutes>  one team's snapshot built and encoded,
//                                     on map_3v3 after that many minutes of
//                                     six scripted players
//   BM_SnapshotDecode                 a connector decoding one such
//                                     snapshot into a new message
//   BM_SnapshotDecodeInto             the same over the previous snapshot's
//                                     message, as the connector does
//   BM_ServerMatchSecond              one match second (20 ticks, 10
//                                     snapshots to each of six connectors) of
//                                     a 3v3 match between six attacker bots;
//                                     only the server's polls are timed
//   BM_BalanceMatch                   one whole balance-runner match on
//                                     map_1v1, "mixed" against "mixed"
#include <benchmark/benchmark.h>

#include <iostream>

#include "bench/Scenarios.h"
#include "net/BotPlayer.h"
#include "net/MatchServer.h"
#include "net/NetClient.h"
#include "net/NetProtocol.h"
#include "net/NetSnapshot.h"
#include "server/BalanceRunner.h"

using namespace vh;
using namespace vh::bench;

namespace {

void BM_SnapshotBuildEncode(benchmark::State& state) {
  static std::map<int64_t, Simulation> states;
  const int64_t minutes = state.range(0);
  if (!states.count(minutes)) states.emplace(minutes, played_3v3(static_cast<int>(minutes)));
  const Simulation& sim = states.at(minutes);
  size_t bytes = 0;
  int64_t team = 0;
  for (auto _ : state) {
    // What the server sends: the message written straight from the match.
    std::string packet = NetSnapshot::encode_message(sim, team, sim.events.size());
    bytes = std::max(bytes, packet.size());
    benchmark::DoNotOptimize(packet.data());
    team = 1 - team;
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["limit_share"] = static_cast<double>(bytes) / static_cast<double>(NetProtocol::MAX_PACKET_SIZE);
  state.counters["groups"] = static_cast<double>(sim.groups.size());
}

// The snapshot as a dictionary (what tools and tests read), then encoded.
void BM_SnapshotValueEncode(benchmark::State& state) {
  static const Simulation sim = played_3v3(8);
  int64_t team = 0;
  for (auto _ : state) {
    WireMessage msg = {{"t", "snapshot"}, {"state", NetSnapshot::build(sim, team)},
                       {"events", NetSnapshot::visible_events(sim, team, sim.events.size())}};
    std::string packet = NetProtocol::encode(msg);
    benchmark::DoNotOptimize(packet.data());
    team = 1 - team;
  }
}

// A connector's side: decoding one snapshot packet.
void BM_SnapshotDecode(benchmark::State& state) {
  static const Simulation sim = played_3v3(8);
  const std::string packet = NetSnapshot::encode_message(sim, 0, sim.events.size());
  for (auto _ : state) {
    WireMessage msg = NetProtocol::decode(packet);
    benchmark::DoNotOptimize(msg);
  }
}

// A connector's side as it runs: the snapshots of one team, two ticks
// apart, each read over the message that held the one before.
void BM_SnapshotDecodeInto(benchmark::State& state) {
  static const std::vector<std::string> packets = [] {
    Simulation sim = played_3v3(8);
    std::vector<std::string> out;
    for (int i = 0; i < 20; ++i) {
      sim.run_ticks(2);
      out.push_back(NetSnapshot::encode_message(sim, 0, sim.events.size()));
    }
    return out;
  }();
  WireMessage msg;
  size_t next = 0;
  for (auto _ : state) {
    if (!NetProtocol::decode_into(packets[next], msg)) {
      state.SkipWithError("a snapshot did not decode");
      break;
    }
    benchmark::DoNotOptimize(msg);
    next = (next + 1) % packets.size();
  }
}

void BM_ServerMatchSecond(benchmark::State& state) {
  auto data = shipped_data();
  MatchServer server;
  if (server.start(0, 0, "map_3v3") != StartResult::OK) {
    state.SkipWithError("server did not start");
    return;
  }
  std::vector<std::unique_ptr<NetClient>> clients;
  std::vector<std::unique_ptr<BotPlayer>> bots;
  const std::string url = "ws://127.0.0.1:" + std::to_string(server.port()) + "/";
  for (int i = 0; i < 6; ++i) {
    clients.push_back(std::make_unique<NetClient>());
    clients.back()->connect_to(url);
    bots.push_back(std::make_unique<BotPlayer>(*clients.back(), BotPlayer::ROLE_ATTACKER, data));
    for (int k = 0; k < 2000 && clients.back()->status < NetClient::Status::WAITING; ++k) {
      server.poll(0.0);
      for (auto& c : clients) c->poll();
    }
  }
  int64_t seconds = 0;
  for (auto _ : state) {
    for (int tick = 0; tick < 20; ++tick) {
      server.poll(Simulation::DT);
      state.PauseTiming();
      for (auto& c : clients) c->poll();
      for (auto& b : bots) b->think();
      state.ResumeTiming();
    }
    ++seconds;
    if (server.is_over()) {
      state.SkipWithError("match ended during the measurement");
      break;
    }
  }
  state.counters["core_share"] =
      benchmark::Counter(static_cast<double>(seconds), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["match_tick"] = static_cast<double>(server.sim->tick);
}

void BM_BalanceMatch(benchmark::State& state) {
  BalanceOptions o;
  o.runs = 1;
  o.comps = {"mixed", "mixed"};
  o.port = 0;
  std::streambuf* old = std::cout.rdbuf(nullptr);  // the runner's progress lines
  double sim_seconds = 0;
  for (auto _ : state) {
    Value r = run_balance_batch(o);
    sim_seconds = read_num(r["matches"][0], "duration_s", 0.0);
  }
  std::cout.rdbuf(old);
  state.counters["matches_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["match_seconds"] = sim_seconds;
}

}  // namespace

BENCHMARK(BM_SnapshotBuildEncode)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SnapshotValueEncode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SnapshotDecode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SnapshotDecodeInto)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ServerMatchSecond)->Unit(benchmark::kMillisecond)->Iterations(60);
BENCHMARK(BM_BalanceMatch)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
