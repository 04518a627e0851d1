// Speed of the windows over the home pages, headless (SDL's software
// renderer into a 1920 × 1080 surface), on the packaged data and assets.
//
//   BM_HomeUnderneath      one frame of the client on its home screen, no
//                          window open: what the windows are drawn over
//   BM_LadderFrame/N       one frame of the running client with the ladder
//                          window open on N rows (4, 100): the frame loop,
//                          then the drawing
//   BM_LadderShowAndFrame  the same, the 100 rows built again by
//                          `show_ladder` before the frame
//   BM_ProfileFrame        one frame with the player's profile open, 20
//                          matches in its history
//   BM_ProfileShowAndFrame the same, the profile filled again before the frame
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "bench/RunningClient.h"
#include "client/app/ClientMain.h"
#include "platform/Display.h"
#include "platform/SceneTree.h"

using namespace vh;
using namespace vh::client;

namespace {

std::string scratch() {
  static const std::string dir = bench::scratch_dir("meta_bench");
  return dir;
}

/// A running client on a headless 1920 × 1080 display, offline on its home screen.
struct Running : bench::RunningClient {
  Running() : RunningClient(scratch()) {}
};

Value ladder_rows(int n) {
  Value rows = Value::array();
  for (int i = 1; i <= n; ++i)
    rows.push_back(Value{{"rank", i}, {"pseudo", "Joueur_" + std::to_string(1000 + i)}, {"rating", 2000 - 7 * i},
                         {"games_played", 20 + i % 17}});
  return rows;
}

Value profile_with_matches() {
  Value matches = Value::array();
  for (int i = 0; i < 20; ++i)
    matches.push_back(Value{{"result", i % 3 ? "win" : "loss"}, {"mode", i % 2 ? "2v2" : "1v1"}, {"ranked", i % 5 != 0},
                            {"opponents", i % 2 ? Value::array({"Brunehaut", "Dagobert"}) : Value::array({"Childebert"})},
                            {"duration_s", 200 + 13 * i}, {"rating_delta", i % 5 ? Value(i % 3 ? 14 : -11) : Value()}});
  return Value{{"pseudo", "Aldric"},
               {"email", "aldric@example.org"},
               {"equipped_skin", "king_valiant"},
               {"favourite_hero", "ranged"},
               {"friend_code", "418205337"},
               {"bio", "Je tiens le pont du nord."},
               {"progression", {{"level", 7}, {"xp_in_level", 1800}, {"xp_for_level", 13000}, {"grade", 4}}},
               {"ratings", {{"1v1", {{"rating", 1416}, {"wins", 24}, {"losses", 17}}}}},
               {"matches", matches}};
}

void ladder(benchmark::State& state, bool refill) {
  Running r;
  const int n = int(state.range(0));
  const Value rows = ladder_rows(n);
  const Value season{{"name", "Saison 3"}, {"days_left", 12}};
  r.menus()->show_ladder("1v1", rows, "Joueur_1002", season, 0);
  for (int i = 0; i < 10; ++i) r.frame();
  if (!r.menus()->ladder_modal->visible() || r.menus()->ladder_modal->rows()->child_count() != size_t(n))
    state.SkipWithError("the ladder is not showing its rows");
  for (auto _ : state) {
    if (refill) r.menus()->show_ladder("1v1", rows, "Joueur_1002", season, 0);
    r.frame();
  }
}

void profile(benchmark::State& state, bool refill) {
  Running r;
  const Value user = profile_with_matches();
  r.menus()->show_profile(user);
  for (int i = 0; i < 10; ++i) r.frame();
  if (!r.menus()->profile_modal->visible() || r.menus()->profile_modal->history()->row_count() != 20)
    state.SkipWithError("the profile is not showing its 20 matches");
  for (auto _ : state) {
    if (refill) r.menus()->show_profile(user);
    r.frame();
  }
}

/// The home screen alone, the window closed: what every window frame starts from.
void BM_HomeUnderneath(benchmark::State& state) {
  Running r;
  for (int i = 0; i < 10; ++i) r.frame();
  for (auto _ : state) r.frame();
}
void BM_LadderFrame(benchmark::State& state) { ladder(state, false); }
void BM_LadderShowAndFrame(benchmark::State& state) { ladder(state, true); }
void BM_ProfileFrame(benchmark::State& state) { profile(state, false); }
void BM_ProfileShowAndFrame(benchmark::State& state) { profile(state, true); }

}  // namespace

BENCHMARK(BM_HomeUnderneath)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LadderFrame)->Arg(4)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LadderShowAndFrame)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProfileFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProfileShowAndFrame)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
