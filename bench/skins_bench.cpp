// Speed of the skins page, headless (SDL's software renderer into a
// surface, no display) at 1920 × 1080, on the packaged data and assets.
//
//   BM_KingEditorClick     a press on a hair cell of the king editor up to the
//                          new figure on screen: the grid refilled, the full
//                          figure and the preview composed (each a cache
//                          miss: every press wears a combination of hair,
//                          hair colour and beard not drawn among the last
//                          hundred and more), then a frame drawn
//   BM_KingEditorClickSeen the same press on a combination still cached
//   BM_SkinsPageFrame      one frame of the running client on the skins page,
//                          the frame loop then the drawing, for each section
//                          (0 king, 1 banner, 2 units, 3 buildings)
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "bench/RunningClient.h"
#include "client/app/ClientMain.h"
#include "client/cosmetics/KingAvatar.h"
#include "platform/Display.h"
#include "platform/SceneTree.h"

using namespace vh;
using namespace vh::client;

namespace {

std::string scratch() {
  static const std::string dir = bench::scratch_dir("skins_bench");
  return dir;
}

/// A running client on a headless 1920 × 1080 display, on the skins page.
struct Running : bench::RunningClient {
  MenuScreens* menus = nullptr;
  Running() : RunningClient(scratch()) {
    menus = RunningClient::menus();
    menus->show_page("skins");
    draw(10);
  }
  void draw(int n = 1) { frame(n); }
};

/// Every hair piece owned, so each hair cell can be worn.
Value all_hair(const KingAvatar& kings) {
  Value ids = Value::array();
  for (const Value& p : kings.pieces("hair")) ids.push_back(read_text(p, "id"));
  return Value{{"hair", ids}};
}

void click(benchmark::State& state, bool fresh) {
  Running r;
  KingEditor* e = r.menus->king_editor;
  const KingAvatar& kings = *r.menus->context().kings;
  const Value owned = all_hair(kings);
  std::vector<std::string> hairs, colours, beards{""};
  for (const Value& p : kings.pieces("hair")) hairs.push_back(read_text(p, "id"));
  for (const Value& c : kings.colors("hair")) colours.push_back(read_text(c, "id"));
  for (const Value& p : kings.pieces("beard")) beards.push_back(read_text(p, "id"));
  Value base = kings.default_config();
  e->set_config(base, owned);
  e->select_tab("coupe");
  r.draw(2);
  size_t n = 0;
  for (auto _ : state) {
    // The combination this press completes: a new one each time (or, when
    // not fresh, one of two already drawn).
    state.PauseTiming();
    const size_t k = fresh ? n : n % 2;
    const std::string hair = hairs[k % hairs.size()];
    Value worn = base;
    worn["hair_color"] = colours[(k / hairs.size()) % colours.size()];
    worn["beard"] = beards[(k / hairs.size() / colours.size()) % beards.size()];
    worn["hair"] = hair == hairs[0] ? hairs[1] : hairs[0];
    e->set_config(worn);
    r.tree.flush_frees();
    const PieceEditor::Cell* cell = e->cell("hair", hair);
    state.ResumeTiming();
    if (!cell) {
      state.SkipWithError("no hair cell");
      break;
    }
    cell->button->pressed.emit();
    r.draw();
    ++n;
  }
}

void BM_KingEditorClick(benchmark::State& state) { click(state, true); }
void BM_KingEditorClickSeen(benchmark::State& state) { click(state, false); }

void BM_SkinsPageFrame(benchmark::State& state) {
  static const char* sections[] = {"roi", "etendard", "armee", "batiment"};
  Running r;
  r.menus->open_skins_section(sections[state.range(0)]);
  r.draw(5);
  if (r.menus->current_page != "skins") state.SkipWithError("not on the skins page");
  for (auto _ : state) r.draw();
  state.SetLabel(sections[state.range(0)]);
}

}  // namespace

BENCHMARK(BM_KingEditorClick)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KingEditorClickSeen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SkinsPageFrame)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
