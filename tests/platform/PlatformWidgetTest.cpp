// Widgets with behaviour over time or of their own: animated sprites,
// particles, tooltips, the windowed display under SDL's dummy driver,
// redraw on request through a layer's camera.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/AnimatedSprite.h"
#include "platform/Button.h"
#include "platform/CheckButton.h"
#include "platform/Display.h"
#include "platform/Label.h"
#include "platform/Layer.h"
#include "platform/LineEdit.h"
#include "platform/ManualClock.h"
#include "platform/Particles.h"
#include "platform/ProgressBar.h"
#include "platform/Renderer.h"
#include "platform/SceneTree.h"
#include "platform/Theme.h"
#include "platform/TooltipView.h"

using namespace vh::ui;

TEST(AnimatedSpriteTest, FramesByRateLoopOrStopAndTintOnlyItself) {
  SceneTree tree;
  // At 16 by 16 per cell this sheet holds four columns and two rows; six of the eight cells are
  // used.
  auto sheet = Texture::from_image("sheet", Image(64, 32, {255, 255, 255, 255}));
  auto* s = tree.root().make_child<AnimatedSprite>("walk");
  auto frames = AnimatedSprite::grid_frames(sheet->size(), {16, 16}, 6);
  ASSERT_EQ(frames.size(), 6u);
  // Cells are counted along the rows: the sixth is in the second row, second column.
  EXPECT_EQ(frames[5], (Rect2{{16, 16}, {16, 16}}));
  s->set_frames(sheet, frames);
  s->set_fps(10);
  auto* child = s->make_child<AnimatedSprite>("shadow");
  s->set_tint({1, 0, 0, 1});
  // A time step and the frame expected after it. The times add up to 0.05, 0.10, 0.45 and 0.65; at
  // 10 frames a second the last is past the six frames' 0.6 seconds, so the loop is back at 0.
  struct Step { double dt; int frame; };
  for (const Step st : {Step{0.05, 0}, Step{0.05, 1}, Step{0.35, 4}, Step{0.2, 0}}) {
    tree.frame(st.dt);
    EXPECT_EQ(s->frame(), st.frame);
  }
  // The tint is the sprite's own, so the child still draws in plain white.
  EXPECT_EQ(child->modulate_in_tree(), kWhite);
  const auto& cmds = s->draw_list().commands();
  ASSERT_EQ(cmds.size(), 1u);
  EXPECT_EQ(cmds[0].src, frames[0]);
  // The frame is drawn centred on the sprite's origin, hence the negative corner.
  EXPECT_EQ(cmds[0].rect, (Rect2{{-8, -8}, {16, 16}}));

  int finished = 0;
  s->set_loop(false);
  s->finished.connect([&] { ++finished; });
  s->restart();
  s->play();
  // Far longer than the 0.6 seconds of one run, so without looping the sprite holds the last
  // frame, 5. The frame after it must not raise finished again.
  tree.frame(2.0);
  tree.frame(1.0);
  EXPECT_EQ(s->frame(), 5);
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(s->playing());
}

TEST(ParticlesTest, SameSeedSameDustAndParticlesExpire) {
  // Builds a whole scene for one seed and returns the x positions and live count after one second,
  // 20 frames of 0.05, then the live count one second after emission stops. The positions are
  // copied out because the particles go with the tree.
  auto run = [](uint32_t seed) {
    SceneTree tree;
    auto* p = tree.root().make_child<Particles>("dust", seed);
    p->set_rate(30);
    p->set_lifetime(1.0);
    for (int i = 0; i < 20; ++i) tree.frame(0.05);
    std::vector<float> xs;
    for (const auto& q : p->particles()) xs.push_back(q.pos.x);
    size_t alive = p->alive();
    // No new particles from here on, so one more lifetime is enough for all the old ones to
    // expire.
    p->set_emitting(false);
    tree.frame(1.0);
    return std::make_tuple(xs, alive, p->alive());
  };
  auto [a, alive_a, after_a] = run(7);
  auto [b, alive_b, after_b] = run(7);
  auto [c, alive_c, after_c] = run(8);
  EXPECT_EQ(a, b);
  // A different seed must give other positions; otherwise the equality above would also hold if
  // the seed were ignored.
  EXPECT_NE(a, c);
  EXPECT_NEAR(double(alive_a), 30, 2);  // a second's worth at steady state
  EXPECT_EQ(after_a, 0u);
}

TEST(TranslatedTextsTest, FollowALanguageChangeAtOnce) {
  Theme::set_default_font(Font::open(VH_TEST_FONT_DIR "/DejaVuSans.ttf"));
  std::string locale = "fr";
  // locale is captured by reference, so assigning the variable later switches the language without
  // setting a new translator. Text without a translation comes back unchanged.
  Theme::set_translator([&locale](const std::string& s) { return locale == "en" && s == "FERMER" ? "CLOSE" : s; });
  SceneTree tree;
  auto* label = tree.root().make_child<Label>("label", "FERMER");
  auto* button = tree.root().make_child<Button>("button", "FERMER");
  auto* check = tree.root().make_child<CheckButton>("check", "FERMER");
  auto* edit = tree.root().make_child<LineEdit>("edit");
  edit->set_placeholder("FERMER");
  const std::vector<CanvasItem*> items{label, button, check, edit};
  // Joins the text of all draw commands of an item, so the test sees what is drawn rather than
  // what was set.
  auto drawn = [](CanvasItem* item) {
    std::string text;
    for (const DrawCommand& c : item->draw_list().commands()) text += c.text;
    return text;
  };
  for (CanvasItem* item : items) EXPECT_EQ(drawn(item), "FERMER") << item->name();
  locale = "en";
  tree.notify(Notice::LanguageChanged);
  for (CanvasItem* item : items) {
    // Checked before drawn is called, since asking for the draw list brings it up to date.
    EXPECT_TRUE(item->redraw_pending()) << item->name();
    EXPECT_EQ(drawn(item), "CLOSE") << item->name();
  }
  // Font and translator are shared by the whole program. The translator also refers to a local
  // variable, so it must be taken out before this test returns.
  Theme::set_translator(nullptr);
  Theme::set_default_font(nullptr);
}

TEST(LabelTest, ItsMinimumSizeFollowsEveryChangeItDependsOn) {
  // A label measured once, then changed: its minimum size must be that of
  // a label made afresh with the same settings, never the one measured
  // before the change.
  Theme::set_default_font(Font::open(VH_TEST_FONT_DIR "/DejaVuSans.ttf"));
  std::string locale = "fr";
  Theme::set_translator([&locale](const std::string& s) { return locale == "en" && s == "FERMER" ? "CLOSE WINDOW" : s; });
  auto light = Font::open(VH_TEST_FONT_DIR "/DejaVuSans-ExtraLight.ttf");
  // Everything the test varies in a label, with starting values. A null font means that none is
  // set on the label.
  struct Settings {
    std::string text = "FERMER";
    int size = 16;
    std::shared_ptr<Font> font;
    bool wrap = false;
    Overrun overrun = Overrun::None;
    float width = 200;
  };
  // Passes all settings every time, even those that did not change, so both labels go through the
  // same calls.
  auto apply = [](Label& l, const Settings& s) {
    l.set_text(s.text);
    l.set_font_size(s.size);
    if (s.font) l.set_font(s.font);
    l.set_autowrap(s.wrap);
    l.set_overrun(s.overrun);
    l.set_size({s.width, 20});
  };
  struct Step {
    const char* what;
    std::function<void(Settings&)> change;
  };
  // The steps build on one another: the added line stays while the font size changes, and the
  // width of 90 still applies after wrapping is off.
  const Step steps[] = {
      {"the text changes", [](Settings& s) { s.text = "Une phrase bien plus longue que la première"; }},
      {"a line is added", [](Settings& s) { s.text += "\net une autre"; }},
      {"the font size changes", [](Settings& s) { s.size = 24; }},
      {"the font changes", [&](Settings& s) { s.font = light; }},
      {"it wraps", [](Settings& s) { s.wrap = true; }},
      {"its width narrows while it wraps", [](Settings& s) { s.width = 90; }},
      {"it stops wrapping", [](Settings& s) { s.wrap = false; }},
      {"it is elided", [](Settings& s) { s.overrun = Overrun::Ellipsis; }},
      {"it is no longer elided", [](Settings& s) { s.overrun = Overrun::None; }},
      {"its text is translated", [](Settings& s) { s.text = "FERMER"; }},
      {"the language changes", [&](Settings&) { locale = "en"; }},
  };
  Settings now;
  Label kept("kept");
  apply(kept, now);
  // Measured before the first change, so that the kept label has an earlier result that could be
  // given back by mistake.
  Vec2 before = kept.content_minimum_size();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change(now);
    // For the language step the settings are the same as before and no notice is sent, so the
    // setters alone give no hint; the size must still follow the translated text.
    apply(kept, now);
    Label fresh("fresh");
    apply(fresh, now);
    const Vec2 got = kept.content_minimum_size(), want = fresh.content_minimum_size();
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    // Guards the test itself: if a step left the size as it was, a stale measurement would pass
    // the comparison with the fresh label.
    EXPECT_TRUE(got.x != before.x || got.y != before.y) << "the change shows in the size";
    before = got;
  }
  Theme::set_translator(nullptr);
  Theme::set_default_font(nullptr);
}

TEST(TooltipViewTest, FollowsThePointerAfterTheDelayAndStaysOnScreen) {
  Theme::set_default_font(Font::open(VH_TEST_FONT_DIR "/DejaVuSans.ttf"));
  ManualClock clock;
  SceneTree tree;
  tree.set_clock(&clock);
  tree.window().set_pixel_size(400, 300);
  // Canvas and window have the same size, so positions below are the same in pixels and canvas
  // units.
  tree.window().set_canvas_size({400, 300});
  auto* b = tree.root().make_child<Control>("gem");
  b->set_rect({{300, 250}, {100, 50}});
  b->set_tooltip("Gemmes");
  auto* tip = tree.root().add(std::make_unique<TooltipView>());
  // Laid out before the motion event, so that the control under the pointer can be found.
  tree.layout();
  InputEvent move;
  move.type = InputType::MouseMotion;
  move.pos = {390, 290};
  tree.input(move);
  tree.frame(0.1);
  // The clock has not moved and only a tenth of a second was given to the frame, too short for the
  // tooltip to show.
  EXPECT_FALSE(tip->visible());
  clock.advance(0.6);
  tree.frame(0.6);
  ASSERT_TRUE(tip->visible());
  EXPECT_EQ(tip->label()->text(), "Gemmes");
  Rect2 r = tip->rect();
  // The pointer is 10 units from the right edge, so a tooltip starting beside it has to be shifted
  // left to fit.
  EXPECT_LE(r.end().x, 400);
  EXPECT_LT(r.end().y, 290);  // above the pointer near the bottom edge
  EXPECT_EQ(tree.control_at({390, 290}), b);  // the tooltip takes no presses
  Theme::set_default_font(nullptr);
}

TEST(DisplayTest, WindowUnderTheDummyDriverResizesAndCaptures) {
  // The dummy driver loads no graphics library (the offscreen one loads
  // EGL and Mesa, whose allocations the leak checker reports).
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  std::string err;
  auto display = Display::open({320, 200, false, "test"}, &err);
  // A machine without this driver skips the test instead of failing it, and the message says why.
  if (!display) GTEST_SKIP() << "no dummy video driver: " << err;
  EXPECT_FALSE(display->headless());
  SceneTree tree;
  display->attach(tree);
  EXPECT_EQ(tree.window().width(), 320);
  int resized = 0;
  tree.window().resized.connect([&] { ++resized; });
  tree.window().request_size(400, 300);
  // The new size arrives through the event queue, so it may need more than one pump. The loop
  // stops at the first resize and gives up after five turns.
  for (int i = 0; i < 5 && resized == 0; ++i) display->pump();
  EXPECT_EQ(tree.window().width(), 400);
  EXPECT_EQ(resized, 1);
  // Fullscreen takes the (virtual) screen's size; leaving it restores ours.
  tree.window().set_fullscreen(true);
  display->pump();
  EXPECT_TRUE(tree.window().fullscreen());
  EXPECT_GT(tree.window().width(), 400);
  tree.window().set_fullscreen(false);
  display->pump();
  EXPECT_EQ(tree.window().width(), 400);
  auto* bar = tree.root().make_child<ProgressBar>("bar");
  // The bar covers the whole window, so the pixel read at the centre belongs to it.
  bar->set_rect({{0, 0}, {400, 300}});
  bar->set_value(100);
  tree.window().set_canvas_size({400, 300});
  tree.frame(0);
  display->render();
  // Captured after render and before present, while the drawn picture is still there to read.
  Image img = display->capture();
  ASSERT_EQ(img.width(), 400);
  EXPECT_GT(img.at(200, 150).g, 150);
  display->present();
  EXPECT_TRUE(display->pump());
}

TEST(DisplayTest, AWorldLayerRedrawsOnlyOnRequestWhileTheCameraMoves) {
  auto display = Display::open({200, 100, true});
  SceneTree tree;
  display->attach(tree);
  tree.window().set_canvas_size({200, 100});
  auto* world = tree.root().make_child<Layer>("world");
  auto* map = world->make_child<Node2D>("map");
  int passes = 0;
  // Counts how often the map is asked to record its drawing, apart from how often the display
  // renders.
  map->set_draw_callback([&](DrawList& d) {
    ++passes;
    d.draw_rect({{0, 0}, {10, 10}}, {1, 0, 0, 1});
  });
  for (float x : {0.f, 50.f, 100.f}) {
    // The view puts the map's origin at x on the screen and doubles its size, so the square covers
    // x to x + 20. For 50 that makes pixel 55 red and pixel 75 not.
    world->set_view({x, 0}, 2);
    display->render();
    Image img = display->capture();
    EXPECT_EQ(img.at(int(x) + 5, 5).r, 255) << x;
    EXPECT_EQ(img.at(int(x) + 25, 5).r, 0) << x;  // 10 units × 2 wide
  }
  // Three renders with three camera positions, but one recording: moving the view reuses the
  // recorded commands and does not call the map again.
  EXPECT_EQ(passes, 1);
}
