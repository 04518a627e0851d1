// Layout: anchors and presets, minimum sizes and growth, containers (boxes,
// grid, margin, centre, flow, panel), scroll areas, stretch modes.
#include <gtest/gtest.h>

#include "platform/CenterContainer.h"
#include "platform/FlowContainer.h"
#include "platform/GridContainer.h"
#include "platform/HBoxContainer.h"
#include "platform/Label.h"
#include "platform/MarginContainer.h"
#include "platform/PanelContainer.h"
#include "platform/SceneTree.h"
#include "platform/ScrollContainer.h"
#include "platform/TextureRect.h"
#include "platform/Theme.h"
#include "platform/VBoxContainer.h"

using namespace vh::ui;

namespace {

// A tree whose viewport is 1000 × 500 canvas units.
struct LayoutTest : ::testing::Test {
  SceneTree tree;
  Control* host;
  // Window pixels and canvas units are set to the same 1000 × 500, and host covers the whole
  // viewport, so the numbers in the tests are host's own coordinates.
  LayoutTest() {
    tree.window().set_pixel_size(1000, 500);
    tree.window().set_canvas_size({1000, 500});
    host = tree.root().make_child<Control>("host");
    host->set_anchors_preset(Preset::FullRect);
  }
  // The box has nothing but a minimum size, so any larger rectangle comes from its parent or its
  // anchors. Siblings made with the default name share it, so the tests find them by pointer or
  // index.
  Control* box(Node* parent, Vec2 min, std::string name = "c") {
    auto* c = parent->make_child<Control>(std::move(name));
    c->set_custom_minimum_size(min);
    return c;
  }
};

}  // namespace

TEST_F(LayoutTest, PresetsWithOffsetsAndGrowth) {
  struct Case {
    Preset preset;
    float margin;
    Rect2 want;
  };
  // The wanted rectangles follow from 1000 × 500 and the 100 × 40 minimum. TopRight with margin 10
  // starts at x = 1000 - 100 - 10 = 890, Center at ((1000 - 100) / 2, (500 - 40) / 2) = (450,
  // 230), and FullRect with margin 20 loses 40 on each axis. CenterTop's margin of 5 moves only y.
  const Case cases[] = {
      {Preset::TopLeft, 0, {{0, 0}, {100, 40}}},
      {Preset::TopRight, 10, {{890, 10}, {100, 40}}},
      {Preset::BottomLeft, 0, {{0, 460}, {100, 40}}},
      {Preset::BottomRight, 0, {{900, 460}, {100, 40}}},
      {Preset::Center, 0, {{450, 230}, {100, 40}}},
      {Preset::CenterBottom, 0, {{450, 460}, {100, 40}}},
      {Preset::CenterTop, 5, {{450, 5}, {100, 40}}},
      {Preset::CenterLeft, 0, {{0, 230}, {100, 40}}},
      {Preset::TopWide, 0, {{0, 0}, {1000, 40}}},
      {Preset::BottomWide, 0, {{0, 460}, {1000, 40}}},
      {Preset::LeftWide, 0, {{0, 0}, {100, 500}}},
      {Preset::FullRect, 20, {{20, 20}, {960, 460}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.preset));
    auto* ctl = host->make_child<Control>("ctl");
    ctl->set_custom_minimum_size({100, 40});
    ctl->set_anchors_and_offsets_preset(c.preset, c.margin);
    tree.layout();
    EXPECT_EQ(ctl->rect(), c.want);
    // Leaves host without children before the next preset is tried.
    ctl->detach();
  }
}

TEST_F(LayoutTest, MinimumSizeGrowsByDirection) {
  // A centred box too small for its minimum grows on both sides; a right-
  // anchored one grows to the left; the default grows right and down.
  auto* centred = box(host, {200, 100});
  centred->set_anchors_preset(Preset::Center);
  // Offsets count from the anchor, here (500, 250), so they ask for only 20 × 20. The missing 180
  // × 80 is split evenly, giving 400 to 600 across and 200 to 300 down.
  centred->set_offsets(-10, -10, 10, 10);
  auto* right = box(host, {200, 100});
  right->set_anchors_preset(Preset::TopRight);
  // The right edge stays on x = 1000 and the box widens leftwards to 800, while its height still
  // grows downwards from 20 to 100.
  right->set_offsets(-50, 0, 0, 20);
  auto* plain = box(host, {200, 100});
  plain->set_offsets(10, 10, 20, 20);
  tree.layout();
  EXPECT_EQ(centred->rect(), (Rect2{{400, 200}, {200, 100}}));
  EXPECT_EQ(right->rect(), (Rect2{{800, 0}, {200, 100}}));
  EXPECT_EQ(plain->rect(), (Rect2{{10, 10}, {200, 100}}));
}

TEST_F(LayoutTest, BoxesShareSpaceBySizeFlagsAndRatios) {
  auto* row = host->make_child<HBoxContainer>("row");
  row->set_anchors_preset(Preset::TopWide);
  row->set_offsets(0, 0, 0, 50);
  row->set_spacing(10);
  auto* fixed = box(row, {100, 20});
  auto* grow1 = box(row, {0, 10});
  auto* grow2 = box(row, {0, 10});
  auto* big = box(row, {400, 10});  // expands but its minimum is above its share
  grow1->set_size_flags_h(kSizeFill | kSizeExpand);
  grow2->set_size_flags_h(kSizeFill | kSizeExpand);
  grow2->set_stretch_ratio(2);
  big->set_size_flags_h(kSizeFill | kSizeExpand);
  // Without the fill flag the box keeps its 20 units of height and sits at y = (50 - 20) / 2 = 15,
  // whereas grow1 fills all 50.
  fixed->set_size_flags_v(kSizeShrinkCenter);
  tree.layout();
  // 1000 - 3×10 - 100 = 870 to share; big keeps 400, the rest 470 goes 1:2.
  EXPECT_EQ(fixed->rect(), (Rect2{{0, 15}, {100, 20}}));
  // With ratios 1:2:1, big's share of the 870 would be 217.5, below its minimum of 400, so it
  // leaves the sharing and the remainder is divided again. Thirds are not exact in floating point,
  // hence the tolerance.
  EXPECT_NEAR(grow1->size().x, 470.f / 3, 1e-3);
  EXPECT_NEAR(grow2->size().x, 940.f / 3, 1e-3);
  EXPECT_EQ(big->size().x, 400);
  EXPECT_NEAR(big->position().x, 600, 1e-3);
  EXPECT_EQ(grow1->size().y, 50);

  // Minimum size of a column: sum plus spacing, widest child; hidden
  // children take no room.
  auto* col = host->make_child<VBoxContainer>("col");
  col->set_spacing(5);
  box(col, {30, 10});
  box(col, {60, 20});
  box(col, {90, 90})->hide();
  EXPECT_EQ(col->minimum_size(), (Vec2{60, 35}));
  col->set_alignment(BoxAlign::End);
  // The column is 100 tall and its visible children need 35, so end alignment puts the first one
  // at y = 65.
  col->set_offsets(0, 0, 60, 100);
  tree.layout();
  EXPECT_EQ(col->child(0)->name(), "c");
  EXPECT_EQ(static_cast<Control*>(col->child(0))->position().y, 65);
}

TEST_F(LayoutTest, GridMarginCentreAndPanel) {
  auto* grid = host->make_child<GridContainer>("grid");
  grid->set_columns(3);
  grid->set_separation(10, 5);
  for (int i = 0; i < 7; ++i) box(grid, {float(10 + 10 * (i % 3)), float(10 + i)});
  // Each column is as wide as its widest cell (10, 20, 30) and each row as tall as its tallest
  // (12, 15, 16), plus two gaps per axis. The last row holds one cell but still counts in full.
  EXPECT_EQ(grid->minimum_size(), (Vec2{10 + 20 + 30 + 20, 12 + 15 + 16 + 10}));
  tree.layout();
  auto* seventh = static_cast<Control*>(grid->child(6));
  EXPECT_EQ(seventh->position(), (Vec2{0, 12 + 5 + 15 + 5}));

  auto* margin = host->make_child<MarginContainer>("margin");
  margin->set_margins(5, 6, 7, 8);
  auto* inner = box(margin, {50, 50});
  auto* centre = host->make_child<CenterContainer>("centre");
  centre->set_anchors_preset(Preset::FullRect);
  auto* middle = box(centre, {100, 60});
  auto* panel = host->make_child<PanelContainer>("panel");
  StyleBox s = StyleBox::flat({0, 0, 0, 1});
  s.set_content_margin_all(12);
  panel->set_style(s);
  auto* content = box(panel, {40, 30});
  tree.layout();
  // No size was given to the margin or panel container, so each takes its minimum: 5 + 50 + 7 by 6
  // + 50 + 8 here, and the content plus 12 on every side for the panel.
  EXPECT_EQ(margin->size(), (Vec2{62, 64}));
  EXPECT_EQ(inner->rect(), (Rect2{{5, 6}, {50, 50}}));
  EXPECT_EQ(middle->rect(), (Rect2{{450, 220}, {100, 60}}));
  EXPECT_EQ(panel->size(), (Vec2{64, 54}));
  EXPECT_EQ(content->rect(), (Rect2{{12, 12}, {40, 30}}));
}

TEST_F(LayoutTest, FlowWrapsIntoLines) {
  auto* flow = host->make_child<FlowContainer>("flow");
  flow->set_separation(10, 4);
  flow->set_offsets(0, 0, 250, 0);
  for (int i = 0; i < 5; ++i) box(flow, {70, 20 + float(i)});
  tree.layout();  // the height follows the width within one layout
  // Three boxes take 3 × 70 + 2 × 10 = 230 of the 250 units and a fourth would need 310, so it
  // wraps. The second line starts below the tallest box of the first: 22 + 4 = 26.
  std::vector<Vec2> want = {{0, 0}, {80, 0}, {160, 0}, {0, 26}, {80, 26}};
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(static_cast<Control*>(flow->child(i))->position(), want[i]);
  EXPECT_EQ(flow->size().y, 26 + 24);
}

TEST_F(LayoutTest, ScrollAreaClampsAndScrollsToTheBottom) {
  auto* scroll = host->make_child<ScrollContainer>("scroll");
  scroll->set_offsets(0, 0, 200, 100);
  auto* list = scroll->make_child<VBoxContainer>("list");
  list->set_spacing(0);
  for (int i = 0; i < 10; ++i) box(list, {50, 30});
  // The child's width passes through to the minimum, but its height does not, since scrolling
  // absorbs it.
  EXPECT_EQ(scroll->minimum_size(), (Vec2{50, 0}));  // scrolls vertically only
  tree.layout();
  EXPECT_EQ(list->size(), (Vec2{200, 300}));
  // The range is content minus view: 300 - 100 = 200 down, and nothing across because the list was
  // widened to the view.
  EXPECT_EQ(scroll->max_scroll(), (Vec2{0, 200}));
  scroll->scroll_to_bottom();
  tree.layout();
  EXPECT_EQ(scroll->scroll().y, 200);
  // Scrolling moves the content the opposite way, so an offset of 200 places the list at -200.
  EXPECT_EQ(list->position().y, -200);
  scroll->set_scroll({0, -50});
  tree.layout();
  EXPECT_EQ(scroll->scroll().y, 0);

  // The arguments are horizontal, then vertical. The 500-wide child now overflows sideways by 500
  // - 200 = 300, and its 10 units of height bring the list to 310.
  scroll->set_scroll_modes(true, false);
  box(list, {500, 10});
  tree.layout();
  // Not scrolled vertically: the area grows to the list's height.
  EXPECT_EQ(scroll->size(), (Vec2{200, 310}));
  EXPECT_EQ(list->size(), (Vec2{500, 310}));
  EXPECT_EQ(scroll->max_scroll(), (Vec2{300, 0}));
}

TEST(StretchTest, PictureRectanglesByMode) {
  const Rect2 src{{0, 0}, {100, 50}};
  const Vec2 box{200, 200};
  struct Case {
    Stretch mode;
    Rect2 dst, src;
  };
  // The box is square and the picture 2:1, so the two axes fit at scales 2 and 4. KeepAspect takes
  // the smaller, giving 200 × 100; KeepAspectCovered takes the larger, so only 200 / 4 = 50 source
  // units fit across, cut from x = (100 - 50) / 2 = 25.
  const Case cases[] = {
      {Stretch::Scale, {{0, 0}, {200, 200}}, src},
      {Stretch::Keep, {{0, 0}, {100, 50}}, src},
      {Stretch::KeepCentered, {{50, 75}, {100, 50}}, src},
      {Stretch::KeepAspect, {{0, 0}, {200, 100}}, src},
      {Stretch::KeepAspectCentered, {{0, 50}, {200, 100}}, src},
      {Stretch::KeepAspectCovered, {{0, 0}, {200, 200}}, {{25, 0}, {50, 50}}},  // cut at the sides
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.mode));
    Rect2 dst, s;
    ASSERT_TRUE(stretch_rects(c.mode, box, src, dst, s));
    EXPECT_EQ(dst, c.dst);
    EXPECT_EQ(s, c.src);
  }
  Rect2 dst, s;
  // A box with no width has nothing to draw, which is reported by returning false.
  EXPECT_FALSE(stretch_rects(Stretch::Scale, {0, 10}, src, dst, s));
  // A region of a sprite sheet: the second frame of a 2 × 1 sheet, covered.
  ASSERT_TRUE(stretch_rects(Stretch::KeepAspectCovered, {10, 20}, {{50, 0}, {50, 50}}, dst, s));
  // Covering 10 × 20 with a 50 × 50 frame needs scale 0.4, so 10 / 0.4 = 25 units of width show.
  // They are centred within the frame, not the sheet: 50 + (50 - 25) / 2 = 62.5.
  EXPECT_EQ(s, (Rect2{{62.5f, 0}, {25, 50}}));
}

TEST_F(LayoutTest, WrappedLabelHeightFollowsItsWidth) {
  // The default font is static state that outlives this fixture's tree, so the test clears it at
  // the end.
  Theme::set_default_font(Font::open(VH_TEST_FONT_DIR "/DejaVuSans.ttf"));
  auto* col = host->make_child<VBoxContainer>("col");
  col->set_offsets(0, 0, 120, 0);
  auto* label = col->make_child<Label>("text", "Une phrase assez longue pour tenir sur plusieurs lignes");
  label->set_font_size(16);
  label->set_autowrap(true);
  auto* single = col->make_child<Label>("one", "Court");
  single->set_font_size(16);
  tree.layout();
  auto lines = label->lines();
  EXPECT_GT(lines.size(), 2u);
  for (const auto& l : lines) EXPECT_LE(label->font()->width(l, 16), 120);
  // Rounding up happens once, on the total: three lines of 18.6 would give 56, not 3 × 19 = 57.
  EXPECT_EQ(label->size().y, std::ceil(lines.size() * label->font()->line_height(16)));
  EXPECT_EQ(single->position().y, label->size().y + col->spacing());

  auto* cut = host->make_child<Label>("cut", "Un texte beaucoup trop long");
  cut->set_overrun(Overrun::Ellipsis);
  cut->set_offsets(0, 0, 80, 20);
  tree.layout();
  ASSERT_EQ(cut->lines().size(), 1u);
  EXPECT_TRUE(cut->lines()[0].ends_with("…"));
  // The ellipsis counts towards the width, so the text must be cut early enough to leave room for
  // it.
  EXPECT_LE(cut->font()->width(cut->lines()[0], 16), 80);
  Theme::set_default_font(nullptr);
}
