// Speed of the platform layer.
//
//   BM_GalleryFrame        one frame of the gallery at 1920 × 1080 by the
//                          software renderer, caches warm (what an idle
//                          interface costs each frame)
//   BM_GalleryFrameRedraw  the same with every item recording its drawing
//                          again (a frame where everything changed)
//   BM_LayoutPage500       both layout passes over a page of 500 controls
#include <benchmark/benchmark.h>

#include "platform/Button.h"
#include "platform/CanvasItem.h"
#include "platform/Display.h"
#include "platform/GridContainer.h"
#include "platform/HBoxContainer.h"
#include "platform/Label.h"
#include "platform/PanelContainer.h"
#include "platform/SceneTree.h"
#include "platform/ScrollContainer.h"
#include "platform/Theme.h"
#include "platform/VBoxContainer.h"
#include "platform/gallery/Gallery.h"

using namespace vh::ui;

namespace {

void redraw_all(Node* n) {
  if (auto* ci = dynamic_cast<CanvasItem*>(n)) ci->queue_redraw();
  for (size_t i = 0; i < n->child_count(); ++i) redraw_all(n->child(i));
}

void gallery_frame(benchmark::State& state, bool redraw) {
  auto display = Display::open({1920, 1080, true});
  SceneTree tree;
  display->attach(tree);
  Gallery::build(tree, Font::open(Gallery::default_font_path()));
  tree.frame(0);
  display->render();
  for (auto _ : state) {
    if (redraw) redraw_all(&tree.root());
    display->render();
  }
}

void BM_GalleryFrame(benchmark::State& state) { gallery_frame(state, false); }
void BM_GalleryFrameRedraw(benchmark::State& state) { gallery_frame(state, true); }

// A shop-like page: a scroll area holding a grid of 50 cards, each a panel
// with a column of a label, a row of two buttons and a label (10 controls).
void BM_LayoutPage500(benchmark::State& state) {
  Theme::set_default_font(Font::open(Gallery::default_font_path()));
  SceneTree tree;
  auto* scroll = tree.root().make_child<ScrollContainer>("scroll");
  scroll->set_anchors_preset(Preset::FullRect);
  auto* grid = scroll->make_child<GridContainer>("grid");
  grid->set_columns(5);
  int controls = 2;
  for (int i = 0; i < 50; ++i) {
    auto* card = grid->make_child<PanelContainer>("card");
    auto* col = card->make_child<VBoxContainer>("col");
    col->make_child<Label>("title", "Carte " + std::to_string(i));
    auto* row = col->make_child<HBoxContainer>("row");
    row->make_child<Button>("buy", "Acheter");
    row->make_child<Button>("see", "Voir")->set_size_flags_h(kSizeFill | kSizeExpand);
    col->make_child<Label>("price", "120 or");
    col->make_child<Control>("spacer")->set_custom_minimum_size({0, 8});
    col->make_child<Label>("note", "Épique");
    controls += 10;  // card, col, 3 labels, row, 2 buttons, spacer, and the card's share of the grid
  }
  tree.layout();
  for (auto _ : state) tree.layout();
  state.counters["controls"] = controls;
  Theme::set_default_font(nullptr);
}

}  // namespace

BENCHMARK(BM_GalleryFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GalleryFrameRedraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayoutPage500)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
