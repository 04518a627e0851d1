// Speed of the game client's shell, headless (SDL's software renderer into a
// surface, no display), on the packaged data and assets.
//
//   BM_StartupToFirstHomeFrame  a new scene tree and client root, started
//                               (data, first map, screen host), up to its
//                               first frame drawn on the home screen; no
//                               guest account (so no proof of work), the
//                               widget kit's picture and font caches emptied
//                               every time
//   BM_HomeFrame                one frame of the running client on the home
//                               screen at 1920 × 1080: the frame loop, then
//                               the drawing
//   BM_WaitFrame                the same on the wait screen while queued,
//                               its status line counting the seconds
//   BM_ShopPageFrame            one frame on the shop page at 1920 × 1080,
//                               its packs section showing six packs (their
//                               countdown ticking), six ready-made kings and
//                               three gem bundles in the other sections
//   BM_ShowShop                 `show_shop` of that whole catalogue: every
//                               card of the three shelves built again
//   BM_ShowShopAndFrame         the same, then the frame that lays the new
//                               cards out and draws them (their texts
//                               rasterised anew)
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "bench/RunningClient.h"
#include "client/app/ClientMain.h"
#include "platform/Display.h"
#include "platform/SceneTree.h"
#include "tests/MatchFlowProbe.h"

using namespace vh;
using namespace vh::client;

namespace {

std::string scratch() {
  static const std::string dir = bench::scratch_dir("client_bench");
  return dir;
}

/// A running client on a headless 1920 × 1080 display.
struct Running : bench::RunningClient {
  Running() : RunningClient(scratch()) {}
};

void BM_StartupToFirstHomeFrame(benchmark::State& state) {
  for (auto _ : state) {
    auto r = std::make_unique<Running>();
    if (!r->root->started() || r->root->ui()->screen() != "home") state.SkipWithError("not on the home screen");
    // Ending the client is not part of starting it.
    state.PauseTiming();
    r.reset();
    state.ResumeTiming();
  }
}

void frames(benchmark::State& state, bool queued) {
  Running r;
  if (queued) {
    client::MatchFlowProbe(r.root->match()).in_queue = true;
    client::MatchFlowProbe(r.root->match()).queue_status = "Recherche… (Solo) · 1/2 joueurs en file, 1e";
  }
  for (int i = 0; i < 10; ++i) {
    r.tree.frame(1.0 / 60);
    r.display->render();
  }
  if (r.root->ui()->screen() != (queued ? "wait" : "home")) state.SkipWithError("not on the expected screen");
  for (auto _ : state) {
    r.tree.frame(1.0 / 60);
    r.display->render();
  }
  client::MatchFlowProbe(r.root->match()).in_queue = false;
}

void BM_HomeFrame(benchmark::State& state) { frames(state, false); }
void BM_WaitFrame(benchmark::State& state) { frames(state, true); }

/// Six packs (gold, gold and gems, gems; one sold out, two new), six
/// ready-made kings (worn, owned, four priced) and three gem bundles.
Value full_catalogue() {
  Value packs = Value::array();
  const Value prices[] = {Value{{"gold", 250}}, Value{{"gems", 20}, {"gold", 900}}, Value{{"gems", 45}}};
  for (int i = 0; i < 6; ++i)
    packs.push_back(Value{{"id", "pack_" + std::to_string(i) + ".1"},
                          {"name", "Coffre " + std::to_string(i)},
                          {"art", i == 3 ? "coin" : "chest"},
                          {"lines", Value::array({"2 pièces de roi rares", "3 diamants"})},
                          {"prices", prices[i % 3]},
                          {"limit", 2},
                          {"bought", i == 1 ? 2 : 0},
                          {"new", i == 2 || i == 4}});
  Value outfits = Value::array();
  const char* ids[] = {"king_base", "king_noble", "king_wise", "king_valiant", "king_sun", "king_dread"};
  for (int i = 0; i < 6; ++i)
    outfits.push_back(Value{{"id", ids[i]},
                            {"name", ids[i]},
                            {"prices", i == 0 ? Value::object() : Value{{"gold", 900 * i}, {"trophy", 40 * i}}},
                            {"owned", i < 2},
                            {"equipped", i == 0}});
  Value bundles = Value::array();
  for (int gems : {80, 500, 1200}) bundles.push_back(Value{{"name", "Diamants"}, {"gems", gems}});
  return Value{{"balances", Value{{"gold", 1250}, {"gems", 40}, {"trophy", 312}}},
               {"expires_in", 19500},
               {"packs", packs},
               {"outfits", outfits},
               {"gem_bundles", bundles}};
}

void BM_ShopPageFrame(benchmark::State& state) {
  Running r;
  MenuScreens* m = r.root->ui()->menus();
  m->show_page("shop");
  m->show_shop(full_catalogue());
  for (int i = 0; i < 10; ++i) {
    r.tree.frame(1.0 / 60);
    r.display->render();
  }
  if (m->shop_page->pack_cards().size() != 6 || m->shop_page->outfit_cards().size() != 6)
    state.SkipWithError("the catalogue is not shown");
  for (auto _ : state) {
    r.tree.frame(1.0 / 60);
    r.display->render();
  }
}

void BM_ShowShop(benchmark::State& state) {
  Running r;
  MenuScreens* m = r.root->ui()->menus();
  m->show_page("shop");
  const Value shop = full_catalogue();
  for (auto _ : state) {
    m->show_shop(shop);
    // Freeing the cards replaced is the next frame's work.
    state.PauseTiming();
    r.tree.flush_frees();
    state.ResumeTiming();
  }
  if (m->shop_page->pack_cards().size() != 6 || m->shop_page->outfit_cards().size() != 6)
    state.SkipWithError("the catalogue is not shown");
}

void BM_ShowShopAndFrame(benchmark::State& state) {
  Running r;
  MenuScreens* m = r.root->ui()->menus();
  m->show_page("shop");
  const Value shop = full_catalogue();
  for (auto _ : state) {
    m->show_shop(shop);
    r.tree.frame(1.0 / 60);
    r.display->render();
  }
}

}  // namespace

BENCHMARK(BM_StartupToFirstHomeFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HomeFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WaitFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShopPageFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowShop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowShopAndFrame)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
