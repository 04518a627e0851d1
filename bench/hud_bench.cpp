// The in-match HUD's costs on the 3v3 mid-game of the rules benchmark
// (map_3v3 after 4 minutes of six scripted players), team 0's snapshot.
//
//   BM_HudRefresh/0   the HUD refreshed from one snapshot already read into
//                     records (`update_state`: strip, cards, castle block,
//                     hero controls)
//   BM_HudRefresh/1   the same, the snapshot read into records first
//   BM_MatchFrame/0   one frame of the running client on the match screen at
//                     1920 × 1080 in the headless software renderer: the map
//                     view centred on my castle (as a match starts), the
//                     HUD, and the camp panel of my castle open; the frame
//                     loop, then the drawing
//   BM_MatchFrame/1   the same frame when a snapshot arrives in it: the
//                     snapshot applied (feedback, HUD, map view, camp
//                     panel, march plans), then the frame and the drawing
//   BM_MatchFrame/2   /0 with the camera fitted to the whole map
//   BM_MatchFrame/3   /0 with the HUD hidden (the map view's share)
//   BM_MatchFrame/4   /0 with the camp panel closed
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "bench/Scenarios.h"
#include "client/hud/CampPanel.h"
#include "client/app/ClientMain.h"
#include "client/hud/MatchHud.h"
#include "client/match/MapArt.h"
#include "client/services/ClientSettings.h"
#include "client/services/I18n.h"
#include "client/flows/MatchViewController.h"
#include "client/kit/UiTheme.h"
#include "core/ProgramPaths.h"
#include "net/NetSnapshot.h"
#include "platform/Display.h"
#include "platform/SceneTree.h"

using namespace vh;
using namespace vh::bench;
using namespace vh::client;

namespace {

struct Scene {
  Simulation sim = played_3v3(4);
  Value snapshot = NetSnapshot::build(sim, 0);
};
const Scene& scene() {
  static const Scene s;
  return s;
}

std::string scratch() {
  static const std::string dir = [] {
    const auto d = std::filesystem::temp_directory_path() / ("vh_hud_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d.string();
  }();
  return dir;
}

void BM_HudRefresh(benchmark::State& state) {
  const Scene& s = scene();
  const std::shared_ptr<const SimData> data = shipped_data();
  SpriteBank sprites;
  MapArt map_art;
  ClientSettings settings(scratch() + "/settings");
  I18n i18n(packaged_data_dir(), settings);
  UiTheme theme;
  ClientContext ctx;
  ctx.settings = &settings;
  ctx.i18n = &i18n;
  ctx.sprites = &sprites;
  ctx.map_art = &map_art;
  ctx.theme = &theme;
  ui::SceneTree tree;
  auto made = std::make_unique<MatchHud>(ctx);
  made->set_data(data.get());
  MatchHud* hud = tree.root().add(std::move(made));
  const MatchSnapshot records = MatchSnapshot::read(s.snapshot);
  hud->update_state(records, 0, 0);
  const bool read = state.range(0) == 1;
  for (auto _ : state) {
    if (read) {
      hud->update_state(MatchSnapshot::read(s.snapshot), 0, 0);
    } else {
      hud->update_state(records, 0, 0);
    }
  }
  state.counters["groups"] = double(records.groups.size());
}

void BM_MatchFrame(benchmark::State& state) {
  const Scene& s = scene();
  auto display = ui::Display::open({1920, 1080, true});
  ui::SceneTree tree;
  display->attach(tree);
  tree.set_flag(ClientMain::NO_AUTO_GUEST_FLAG, true);
  ClientOptions o;
  o.user_dir = scratch() + "/user";
  o.settings_dir = scratch() + "/settings";
  o.base_url = "http://127.0.0.1:9/api";
  o.headless = true;
  ClientMain* root = tree.root().make_child<ClientMain>(o);
  tree.frame(0);
  if (!root->started() || !root->load_map("map_3v3")) {
    state.SkipWithError("the client did not start on map_3v3");
    return;
  }
  // As in a match, without a match server: the one snapshot stays.
  root->connector().player_id = 0;
  root->connector().team = 0;
  root->connector().status = NetClient::Status::PLAYING;
  root->set_frame_enabled(false);
  root->apply_snapshot(s.snapshot);
  root->ui()->show_screen("game");
  auto* view = dynamic_cast<MatchViewController*>(&root->view_control());
  const SnapshotPlayer* me = root->snapshot_records().player(0);
  if (!view || !me) {
    state.SkipWithError("no match view or no player entry");
    return;
  }
  view->_select_node(me->castle);
  if (state.range(0) == 2) view->fit_view();
  if (state.range(0) == 3) root->ui()->hud()->hide();
  if (state.range(0) == 4) root->ui()->hud()->hide_camp_panel();
  for (int i = 0; i < 10; ++i) {
    tree.frame(1.0 / 60);
    display->render();
  }
  if (state.range(0) < 3 && !root->ui()->hud()->camp_panel()->visible()) state.SkipWithError("the camp panel is not open");
  const bool with_snapshot = state.range(0) == 1;
  for (auto _ : state) {
    if (with_snapshot) root->apply_snapshot(s.snapshot);
    tree.frame(1.0 / 60);
    display->render();
  }
  state.counters["scale"] = view->camera().scale();
  root->queue_free();
  tree.flush_frees();
}

}  // namespace

BENCHMARK(BM_HudRefresh)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MatchFrame)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
