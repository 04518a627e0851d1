// The match view's costs on the 3v3 mid-game of the rules benchmark (map_3v3
// after 4 minutes of six scripted players), team 0's snapshot, 1920 × 1080,
// headless software renderer.
//
//   BM_MapViewFrame/<zoom>  one whole frame of the map view: its draw pass
//                           recorded again and the frame rendered, with the
//                           camera fitted (0), centred on a node (1) or at the
//                           largest zoom over that node (2)
//   BM_ApplySnapshot        the snapshot read into the view's records and
//                           applied (sprites placed, redraw requested)
//   BM_NodeAt               one hit test of the nodes
#include <benchmark/benchmark.h>

#include "bench/Scenarios.h"
#include "client/kit/UiTheme.h"
#include "client/match/MapArt.h"
#include "client/match/MapCamera.h"
#include "client/match/MapView.h"
#include "client/match/MapViewModel.h"
#include "client/match/SpriteBank.h"
#include "net/NetSnapshot.h"
#include "platform/Display.h"
#include "platform/Layer.h"
#include "platform/SceneTree.h"

using namespace vh;
using namespace vh::bench;
using namespace vh::client;
using namespace vh::ui;

namespace {

struct Scene {
  std::shared_ptr<const SimMap> map = shipped_map("map_3v3");
  Simulation sim = played_3v3(4);
  Value snapshot = NetSnapshot::build(sim, 0);
};

/// What the view is handed: the packaged sprite bank, map pictures and kit.
struct ViewContext {
  SpriteBank sprites;
  MapArt map_art;
  UiTheme theme;
  ClientContext ctx;
  ViewContext() {
    ctx.sprites = &sprites;
    ctx.map_art = &map_art;
    ctx.theme = &theme;
  }
};
const Scene& scene() {
  static const Scene s;
  return s;
}

void BM_MapViewFrame(benchmark::State& state) {
  const Scene& s = scene();
  auto display = Display::open({1920, 1080, true});
  ViewContext vc;
  SceneTree tree;
  display->attach(tree);
  auto* world = tree.root().make_child<Layer>("world");
  auto* view = world->make_child<MapView>(vc.ctx);
  view->set_map(s.map.get());
  view->apply_state(MapViewModel::from_snapshot(MatchSnapshot::read(s.snapshot), *s.map), 0, 0);
  MapCamera cam;
  cam.set_view_size(view->view_size());
  cam.fit();
  if (state.range(0) >= 1) cam.center_on(view->display_pos("camp_10"));
  if (state.range(0) >= 2) cam.zoom(100, {960, 540});
  world->set_view(cam.position(), cam.scale());
  tree.frame(1.0 / 60);
  display->render();
  for (auto _ : state) {
    view->queue_redraw();
    tree.frame(1.0 / 60);
    display->render();
  }
  state.counters["draw_commands"] = double(view->draw_list().commands().size());
  state.counters["sprites"] = double(view->sprite_count());
  state.counters["scale"] = cam.scale();
}

void BM_ApplySnapshot(benchmark::State& state) {
  const Scene& s = scene();
  ViewContext vc;
  SceneTree tree;
  auto* view = tree.root().make_child<MapView>(vc.ctx);
  view->set_map(s.map.get());
  for (auto _ : state) view->apply_state(MapViewModel::from_snapshot(MatchSnapshot::read(s.snapshot), *s.map), 0, 0);
  state.counters["groups"] = double(member(s.snapshot, "groups").size());
  state.counters["sprites"] = double(view->sprite_count());
}

void BM_NodeAt(benchmark::State& state) {
  const Scene& s = scene();
  ViewContext vc;
  MapView view(vc.ctx);
  view.set_map(s.map.get());
  float x = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(view.node_at({x, 5000}, 40));
    x = x > 10000 ? 0 : x + 37;
  }
}

}  // namespace

BENCHMARK(BM_MapViewFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplySnapshot)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NodeAt)->Unit(benchmark::kNanosecond);
BENCHMARK_MAIN();
