// Canvas choice, stretch mode, viewport and the layout tools of UiScale.
#include <gtest/gtest.h>

#include "platform/SceneTree.h"
#include "platform/UiScale.h"

using namespace vh::ui;

namespace {
// One window size in pixels with the canvas, aspect, viewport and compact answer expected for it.
// The viewport is in canvas units, not pixels.
struct WindowCase {
  int w, h;
  Vec2 canvas;
  StretchAspect aspect;
  Vec2 viewport;
  bool compact;
};
}  // namespace

TEST(UiScaleTest, CanvasAspectViewportAndCompactByWindowSize) {
  const auto D = UiScale::DESIGN, C = UiScale::COMPACT;
  const auto E = StretchAspect::Expand, K = StretchAspect::Keep;
  // With Expand the scale is the smaller of the two window to canvas ratios, and the other axis
  // grows. For 1440 by 1080 it is 1440 / 1920 = 0.75, so the height becomes 1080 / 0.75 = 1440.
  // With Keep the viewport stays at the canvas size.
  const WindowCase cases[] = {
      {1920, 1080, D, E, {1920, 1080}, false},
      {2400, 1080, D, E, {2400, 1080}, false},
      {1440, 1080, D, E, {1920, 1440}, false},  // grows in height, stays wide
      {1280, 800, D, E, {1920, 1200}, false},
      {653, 1277, C, K, {1080, 1080}, true},
      {900, 900, C, E, {1080, 1080}, true},
      {1080, 1080, C, E, {1080, 1080}, true},
      {64, 64, D, E, {1920, 1920}, false},  // not a real screen
      {199, 1000, D, E, {1920, 9648.24f}, false},
  };
  for (const auto& c : cases) {
    // Names the window size in a failure message, since all rows share the same expectations.
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    Vec2 px{float(c.w), float(c.h)};
    EXPECT_EQ(UiScale::canvas_for(px), c.canvas);
    EXPECT_EQ(UiScale::aspect_for(px), c.aspect);
    // A new window for each row, so no choice is carried over from the row before.
    Window win;
    win.set_pixel_size(c.w, c.h);
    UiScale::apply(&win);
    EXPECT_NEAR(UiScale::viewport(&win).x, c.viewport.x, 0.5);
    EXPECT_NEAR(UiScale::viewport(&win).y, c.viewport.y, 0.5);
    EXPECT_EQ(UiScale::compact(&win), c.compact);
  }
}

TEST(UiScaleTest, CompactCanvasDrawsLargerInAPortraitWindow) {
  Window win;
  win.set_pixel_size(653, 1277);
  // Sets up the wide canvas by hand as the yardstick: its scale is 653 / 1920, about 0.34. The
  // compact canvas then gives 653 / 1080, about 0.60.
  win.set_canvas_size(UiScale::DESIGN);
  win.set_aspect(StretchAspect::Keep);
  float design_scale = win.canvas_scale();
  // Asserted, because the ratio below means nothing unless the canvas really changed.
  ASSERT_TRUE(UiScale::apply(&win));
  float ratio = win.canvas_scale() / design_scale;
  EXPECT_NEAR(ratio, 1920.0 / 1080.0, 1e-3);
  EXPECT_GT(ratio, 1.7f);
  // Square canvas centred with bands above and below.
  Vec2 top_left = win.canvas_to_pixels().apply(Vec2{0, 0});
  EXPECT_FLOAT_EQ(top_left.x, 0);
  // The square takes 653 pixels of the 1277 in height, which leaves a band of 312 at the top.
  EXPECT_NEAR(top_left.y, (1277 - 653) / 2.0, 0.5);
}

TEST(UiScaleTest, ApplyReportsOnlyChanges) {
  EXPECT_FALSE(UiScale::apply(nullptr));
  Window win;
  win.set_pixel_size(653, 1277);
  EXPECT_TRUE(UiScale::apply(&win));
  // Nothing changed since the last call, so it reports false; the result tells a caller whether
  // the canvas or aspect was switched, not whether the window was resized.
  EXPECT_FALSE(UiScale::apply(&win));
  win.set_pixel_size(700, 1300);  // same choices
  EXPECT_FALSE(UiScale::apply(&win));
  win.set_pixel_size(1920, 1080);
  EXPECT_TRUE(UiScale::apply(&win));
  // Without a window the answers fall back to the design canvas and the wide layout.
  EXPECT_EQ(UiScale::viewport(nullptr), UiScale::DESIGN);
  EXPECT_FALSE(UiScale::compact(nullptr));
}

TEST(UiScaleTest, FitModalShrinksToTheViewportAndGrowsBack) {
  SceneTree tree;
  auto* panel = tree.root().make_child<Control>("panel");
  panel->set_anchors_preset(Preset::Center);
  // Offsets are measured from the centre anchor, so equal amounts on both sides keep the panel
  // centred.
  panel->set_offsets(-580, -312.5f, 580, 312.5f);  // 1160 × 625
  tree.window().set_pixel_size(1080, 1080);
  UiScale::apply(&tree.window());
  UiScale::fit_modal(panel);
  // The panel is 1160 wide but the viewport only 1080, so the width drops to 1048, a margin of 16
  // on each side. The height of 625 fits and is kept.
  EXPECT_FLOAT_EQ(panel->offset(kRight) - panel->offset(kLeft), 1080 - 32);
  EXPECT_FLOAT_EQ(panel->offset(kBottom) - panel->offset(kTop), 625);
  EXPECT_FLOAT_EQ(panel->offset(kLeft), -(1080 - 32) / 2.0f);
  tree.window().set_pixel_size(1920, 1080);
  UiScale::apply(&tree.window());
  UiScale::fit_modal(panel);
  // The offsets held 1048 before this call, so the wanted width of 1160 has to be remembered from
  // the first fit; measuring the panel again would leave it narrow.
  EXPECT_FLOAT_EQ(panel->offset(kRight) - panel->offset(kLeft), 1160);
  EXPECT_FLOAT_EQ(panel->offset(kBottom) - panel->offset(kTop), 625);
  // Changed offsets reach rect through a layout pass.
  tree.layout();
  EXPECT_EQ(panel->rect(), (Rect2{{960 - 580, 540 - 312.5f}, {1160, 625}}));

  UiScale::fit_modal(nullptr);
  auto* flat = tree.root().make_child<Control>("flat");  // no size: left alone
  UiScale::fit_modal(flat);
  EXPECT_EQ(flat->offset(kRight), 0);
}

TEST(UiScaleTest, PlaceByNarrowOrWideLayout) {
  SceneTree tree;
  auto* c = tree.root().make_child<Control>("c");
  // The flag picks the layout: true uses the fixed rectangle, false the preset with its four
  // offsets.
  UiScale::place(c, true, {{10, 20}, {300, 40}}, Preset::BottomWide, {5, -60, -5, -10});
  tree.layout();
  EXPECT_EQ(c->rect(), (Rect2{{10, 20}, {300, 40}}));
  UiScale::place(c, false, {{10, 20}, {300, 40}}, Preset::BottomWide, {5, -60, -5, -10});
  tree.layout();
  // In the 1920 by 1080 viewport the left edge is 5 and the right 1915, so the width is 1910; the
  // top is 1080 - 60 = 1020 and the bottom 1070. Nothing of the earlier rectangle remains.
  EXPECT_EQ(c->rect(), (Rect2{{5, 1020}, {1910, 50}}));
  UiScale::place(nullptr, true, {}, Preset::TopLeft, {});
}

TEST(UiScaleTest, ZoomWrapsACardInAHolderThatIgnoresTheMouse) {
  SceneTree tree;
  auto* row = tree.root().make_child<Control>("row");
  row->make_child<Control>("before");
  auto* card = row->make_child<Control>("card");
  row->make_child<Control>("after");
  card->set_custom_minimum_size({100, 150});
  Control* holder = UiScale::zoom(card, 0.8f);
  ASSERT_NE(holder, nullptr);
  // The holder takes the card's slot between its siblings, so the order in the row is unchanged.
  EXPECT_EQ(holder->index(), 1);
  EXPECT_EQ(card->parent(), holder);
  EXPECT_EQ(holder->mouse_filter(), MouseFilter::Ignore);
  // The holder reserves the scaled size, 100 × 0.8 by 150 × 0.8, while the card itself carries the
  // scale.
  EXPECT_EQ(holder->custom_minimum_size(), (Vec2{80, 120}));
  EXPECT_EQ(card->scale(), (Vec2{0.8f, 0.8f}));

  // A card without a minimum size uses its current size.
  auto plain = std::make_unique<Control>("plain");
  plain->set_rect({{0, 0}, {50, 20}});
  // This overload takes a card that is in no tree yet and returns the holder, which then owns it.
  auto held = UiScale::zoom(std::move(plain), 1.12f);
  EXPECT_NEAR(held->custom_minimum_size().x, 56, 1e-4);
  EXPECT_EQ(held->child_count(), 1u);
}

TEST(UiScaleTest, WindowPixelsMapToCanvasUnitsForInput) {
  // A portrait phone: the square compact canvas, letterboxed.
  SceneTree tree;
  tree.window().set_pixel_size(653, 1277);
  UiScale::apply(&tree.window());
  auto* b = tree.root().make_child<Control>("centre");
  b->set_anchors_preset(Preset::Center);
  b->set_offsets(-10, -10, 10, 10);
  tree.layout();
  std::vector<Vec2> got;
  b->gui_input_signal.connect([&](const InputEvent& e, bool&) { got.push_back(e.pos); });
  InputEvent e;
  e.type = InputType::MouseButton;
  e.button = kButtonLeft;
  e.pressed = true;
  e.pos = {326.5f, 638.5f};  // the middle of the window
  tree.input_pixels(e);
  ASSERT_EQ(got.size(), 1u);
  // The scale is 653 / 1080, about 0.605, and the band above is 312 pixels. So x is 326.5 / 0.605
  // and y is (638.5 - 312) / 0.605, both about 540.
  EXPECT_NEAR(got[0].x, 540, 0.5);
  EXPECT_NEAR(got[0].y, 540, 0.5);
  // In a band above the canvas nothing is hit.
  e.pressed = false;
  // The release goes out first, at the same place, so that the next press starts on its own and is
  // not part of the first.
  tree.input_pixels(e);
  e.pressed = true;
  e.pos = {326, 100};
  tree.input_pixels(e);
  EXPECT_EQ(got.size(), 2u);  // only the release of the first press
  // Pixel row 100 lies above the band's end at 312, so it maps to a negative canvas position,
  // about -351.
  EXPECT_LT(tree.mouse_position().y, 0);
}
