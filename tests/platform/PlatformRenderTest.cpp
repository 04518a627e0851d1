// The headless software renderer: pixels of rectangles, nine-patches, style
// boxes, thick polylines and outlined text, text sharpness at the window's
// scale, per-glyph fallback, and capture to PNG. Pixel checks allow a
// tolerance for antialiasing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "platform/Button.h"
#include "platform/ColorRect.h"
#include "platform/Display.h"
#include "platform/Font.h"
#include "platform/Label.h"
#include "platform/Node2D.h"
#include "platform/TextureRect.h"
#include "platform/Renderer.h"
#include "platform/SceneTree.h"
#include "core/Utf8.h"
#include "tests/FrameCompare.h"

using namespace vh::ui;
namespace utf8 = vh::utf8;

namespace {

const std::string kSans = VH_TEST_FONT_DIR "/DejaVuSans.ttf";
const std::string kExtraLight = VH_TEST_FONT_DIR "/DejaVuSans-ExtraLight.ttf";

bool near(Rgba p, Rgba q, int tol = 8) {
  return std::abs(p.r - q.r) <= tol && std::abs(p.g - q.g) <= tol && std::abs(p.b - q.b) <= tol &&
         std::abs(p.a - q.a) <= tol;
}

::testing::AssertionResult pixel_is(const Image& img, int x, int y, Rgba want, int tol = 8) {
  Rgba got = img.at(x, y);
  if (near(got, want, tol)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << x << "," << y << ") is " << int(got.r) << "," << int(got.g)
                                       << "," << int(got.b) << "," << int(got.a) << ", want " << int(want.r) << ","
                                       << int(want.g) << "," << int(want.b) << "," << int(want.a);
}

constexpr Rgba kBlackPx{0, 0, 0, 255};
constexpr Rgba kRedPx{255, 0, 0, 255};
constexpr Rgba kGreenPx{0, 255, 0, 255};
constexpr Rgba kBluePx{0, 0, 255, 255};
constexpr Rgba kWhitePx{255, 255, 255, 255};

// A headless display of the given pixel size whose canvas is `canvas`
// units, with one drawing node on the tree.
struct Scene {
  SceneTree tree;
  std::unique_ptr<Display> display;
  Node2D* item;
  Scene(int w, int h, Vec2 canvas) {
    std::string err;
    display = Display::open({w, h, true}, &err);
    EXPECT_TRUE(display) << err;
    display->attach(tree);
    tree.window().set_canvas_size(canvas);
    tree.window().set_aspect(StretchAspect::Keep);
    item = tree.root().make_child<Node2D>("item");
  }
  Image draw(std::function<void(DrawList&)> fn) {
    item->set_draw_callback(std::move(fn));
    display->render();
    return display->capture();
  }
};

// A 12 × 12 picture: red 4 px corners, green edges, blue centre.
std::shared_ptr<Texture> patch_texture() {
  Image img(12, 12);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) {
      bool ex = x < 4 || x >= 8, ey = y < 4 || y >= 8;
      img.set(x, y, ex && ey ? kRedPx : (ex || ey) ? kGreenPx : kBluePx);
    }
  return Texture::from_image("patch", std::move(img));
}

}  // namespace

TEST(RenderTest, RectanglesTexturesAndModulation) {
  Scene s(64, 64, {64, 64});
  auto tex = patch_texture();
  Image img = s.draw([&](DrawList& d) {
    d.draw_rect({{8, 8}, {16, 16}}, {1, 0, 0, 1});
    d.draw_rect({{30, 8}, {16, 16}}, {0, 1, 0, 1}, false, 2);
    // Flipped horizontally: the red corner column lands on the right.
    d.draw_texture_rect(tex, {{8, 40}, {12, 12}}, kWhite, true, false, {{0, 0}, {6, 12}});
    d.draw_texture_rect(tex, {{40, 40}, {12, 12}}, {0.5f, 0.5f, 0.5f, 1});
  });
  ASSERT_EQ(img.width(), 64);
  EXPECT_TRUE(pixel_is(img, 10, 10, kRedPx));
  EXPECT_TRUE(pixel_is(img, 30, 30, kBlackPx));
  EXPECT_TRUE(pixel_is(img, 31, 15, kGreenPx));   // outline
  EXPECT_TRUE(pixel_is(img, 38, 15, kBlackPx));   // hollow inside
  EXPECT_TRUE(pixel_is(img, 18, 41, kRedPx, 40));    // flipped corner
  EXPECT_TRUE(pixel_is(img, 9, 46, kBluePx, 40));    // the region's inner column, now on the left
  EXPECT_TRUE(pixel_is(img, 19, 46, kGreenPx, 40));
  EXPECT_TRUE(pixel_is(img, 46, 46, {0, 0, 128, 255}, 12));  // darkened centre
}

TEST(RenderTest, APictureFarLargerThanTheScreenShowsTheRightPart) {
  // 12 × 12 texels, each coloured by its column and row, drawn 53⅓ px per
  // texel from (-300, -300), so only a sliver of texels 5 and 6 shows; the
  // renderer filters linearly, so a pixel's colour tells where in the
  // picture it samples.
  Image img(12, 12);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) img.set(x, y, Rgba{uint8_t(x * 20), uint8_t(y * 20), 90, 255});
  auto tex = Texture::from_image("grid", std::move(img));
  for (bool flip : {false, true}) {
    SCOPED_TRACE(flip ? "flipped" : "plain");
    Scene s(64, 64, {64, 64});
    Image out = s.draw([&](DrawList& d) { d.draw_texture_rect(tex, {{-300, -300}, {640, 640}}, kWhite, flip, flip); });
    auto sampled = [&](int px) {
      const double u = (px + 0.5 + 300) / (640.0 / 12);
      return uint8_t(std::lround(20 * ((flip ? 12 - u : u) - 0.5)));
    };
    for (int x : {10, 40})
      for (int y : {10, 40}) EXPECT_TRUE(pixel_is(out, x, y, {sampled(x), sampled(y), 90, 255}, 3)) << x << "," << y;
  }
}

TEST(RenderTest, ModulationAboveOneBrightens) {
  Scene s(16, 16, {16, 16});
  Image grey(4, 4, {100, 100, 100, 255});
  auto tex = Texture::from_image("grey", grey);
  Image img = s.draw([&](DrawList& d) { d.draw_texture_rect(tex, {{0, 0}, {16, 16}}, {1.5f, 1.0f, 0.5f, 1}); });
  EXPECT_TRUE(pixel_is(img, 8, 8, {150, 100, 50, 255}, 6));
}

TEST(RenderTest, NinePatchKeepsCornersAndStretchesTheRest) {
  Scene s(64, 64, {64, 64});
  auto tex = patch_texture();
  Image img = s.draw([&](DrawList& d) { d.draw_nine_patch(tex, {{4, 4}, {48, 28}}, {4, 4, 4, 4}); });
  struct Probe { int x, y; Rgba want; } probes[] = {
      {5, 5, kRedPx}, {50, 5, kRedPx}, {5, 30, kRedPx}, {50, 30, kRedPx},  // corners 4 px each
      {28, 5, kGreenPx}, {5, 18, kGreenPx}, {50, 18, kGreenPx}, {28, 30, kGreenPx},
      {28, 18, kBluePx}, {12, 12, kBluePx}, {60, 60, kBlackPx},
  };
  for (const auto& p : probes) EXPECT_TRUE(pixel_is(img, p.x, p.y, p.want, 40));
}

TEST(RenderTest, PiecesOfOnePictureMeetWithoutSeamsAtAnyScale) {
  // One opaque colour everywhere, drawn in pieces (a nine-patch's nine, a
  // tiled picture's tiles, side-by-side rectangles) at window scales that
  // put the pieces' edges between pixels: every pixel inside the box must
  // be that colour, with no dark line where two pieces meet.
  Image flat(12, 12, kBluePx);
  auto tex = Texture::from_image("flat", std::move(flat));
  struct Case {
    const char* what;
    int window;
    std::function<void(DrawList&)> draw;
  };
  const Rect2 box{{7.3f, 5.6f}, {61.7f, 47.9f}};
  const Case cases[] = {
      {"nine-patch", 0, [&](DrawList& d) { d.draw_nine_patch(tex, box, {4.6f, 3.3f, 5.2f, 4.1f}); }},
      {"tiled picture", 0,
       [&](DrawList& d) { d.draw_texture_rect(tex, box, kWhite, false, false, {{0, 0}, {7.4f, 6.3f}}, true); }},
      {"rectangles side by side", 0,
       [&](DrawList& d) {
         for (int i = 0; i < 7; ++i)
           d.draw_rect({{box.pos.x + box.size.x * i / 7, box.pos.y}, {box.size.x / 7, box.size.y}}, {0, 0, 1, 1});
       }},
  };
  for (int window : {64, 59, 45, 37}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " in a " + std::to_string(window) + " px window");
      Scene s(window, window, {80, 80});
      const Image img = s.draw(c.draw);
      const float k = window / 80.0f;
      // The pixels wholly inside the box.
      const int x0 = int(std::ceil(box.pos.x * k)) + 1, x1 = int(std::floor(box.end().x * k)) - 1;
      const int y0 = int(std::ceil(box.pos.y * k)) + 1, y1 = int(std::floor(box.end().y * k)) - 1;
      int bad = 0;
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
          if (!near(img.at(x, y), kBluePx, 3) && bad++ < 3) ADD_FAILURE() << pixel_is(img, x, y, kBluePx, 3).message();
      EXPECT_EQ(bad, 0);
    }
  }
}

TEST(RenderTest, AKeptBackdropGivesTheSamePixelsAsDrawingItAgain) {
  // A large scaled ground, a translucent line and a translucent vignette as
  // the backdrop, a small picture above it; the camera holds, then pans,
  // then the backdrop's line changes. Each frame drawn with the backdrop
  // kept must be byte for byte the frame drawn without.
  Image ground(300, 300);
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 300; ++x) ground.set(x, y, Rgba{uint8_t(x * 255 / 300), uint8_t(y * 255 / 300), 60, 255});
  Image veil(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      veil.set(x, y, Rgba{10, 20, 5, uint8_t(std::min(255, int(std::hypot(x - 32, y - 32) * 5)))});
  auto ground_tex = Texture::from_image("ground", std::move(ground));
  auto veil_tex = Texture::from_image("veil", std::move(veil));
  auto sprite = patch_texture();
  struct Run {
    std::unique_ptr<Scene> scene;
    Vec2 at{-40, -30};
    Color line{1, 1, 1, 0.4f};
  };
  Run kept{std::make_unique<Scene>(160, 120, Vec2{160, 120})}, drawn{std::make_unique<Scene>(160, 120, Vec2{160, 120})};
  drawn.scene->display->renderer().set_backdrop_cache(false);
  for (Run* r : {&kept, &drawn})
    r->scene->item->set_draw_callback([r, &ground_tex, &veil_tex, &sprite](DrawList& d) {
      d.draw_texture_rect(ground_tex, {r->at, {900, 900}});
      d.draw_polyline({{10, 10}, {150, 100}}, r->line, 12);
      d.draw_texture_rect(veil_tex, {r->at, {900, 900}});
      d.mark_backdrop();
      d.draw_texture_rect(sprite, {{70, 50}, {24, 24}});
    });
  auto frame = [](Run& r) {
    r.scene->item->queue_redraw();
    r.scene->display->render();
    return r.scene->display->capture();
  };
  for (int i = 0; i < 12; ++i) {
    if (i == 5) kept.at = drawn.at = {-70, -50};
    if (i == 9) kept.line = drawn.line = {1, 0.8f, 0.2f, 0.6f};
    const Image a = frame(kept), b = frame(drawn);
    ASSERT_EQ(a.pixels().size(), b.pixels().size());
    EXPECT_TRUE(std::equal(a.pixels().begin(), a.pixels().end(), b.pixels().begin(), [](Rgba p, Rgba q) {
      return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a;
    })) << "frame " << i;
  }
  // Kept from the second frame of each steady camera: frames 2-4, 7-8, 11.
  EXPECT_EQ(kept.scene->display->renderer().backdrop_reuses(), 6u);
  EXPECT_EQ(drawn.scene->display->renderer().backdrop_reuses(), 0u);
}

TEST(RenderTest, AKeptPageBeneathAWindowGivesTheSamePixelsAsDrawingItAgain) {
  // A page of pictures, text and a translucent shape, a dim ending the
  // backdrop, a window above it. Each frame drawn with the page kept must
  // be byte for byte the frame drawn without, while the page holds, when
  // one of its items changes, moves or hides, when the text changes, when
  // the window closes and opens again, and when the target is resized.
  auto sprite = patch_texture();
  auto font = Font::open(kSans);
  ASSERT_TRUE(font->valid());
  struct Run {
    std::unique_ptr<Scene> scene;
    Node2D* badge = nullptr;
    Node2D* dim = nullptr;
    Node2D* window = nullptr;
    Color badge_color{0.2f, 0.6f, 1, 1};
    std::string title = "Accueil";
  };
  Run kept{std::make_unique<Scene>(160, 120, Vec2{160, 120})}, drawn{std::make_unique<Scene>(160, 120, Vec2{160, 120})};
  drawn.scene->display->renderer().set_backdrop_cache(false);
  for (Run* r : {&kept, &drawn}) {
    r->scene->item->set_draw_callback([&sprite, &font, r](DrawList& d) {
      d.draw_texture_rect(sprite, {{0, 0}, {160, 120}});
      d.draw_text(font, 14, {8, 20}, r->title, kWhite, 2, kBlack);
    });
    r->badge = r->scene->item->make_child<Node2D>("badge");
    r->badge->set_draw_callback([r](DrawList& d) { d.draw_disc({120, 80}, 18, r->badge_color); });
    r->dim = r->scene->tree.root().make_child<Node2D>("dim");
    r->dim->set_ends_backdrop(true);
    r->dim->set_draw_callback([](DrawList& d) { d.draw_rect({{0, 0}, {160, 120}}, Color{0, 0, 0, 0.5f}); });
    r->window = r->dim->make_child<Node2D>("window");
    r->window->set_draw_callback([&sprite](DrawList& d) { d.draw_texture_rect(sprite, {{40, 30}, {80, 60}}); });
  }
  auto frame = [](Run& r) {
    r.scene->display->render();
    return r.scene->display->capture();
  };
  struct Step {
    int at;
    const char* what;
    std::function<void(Run&)> change;
  };
  const Step steps[] = {
      {3, "an item of the page changes colour",
       [](Run& r) {
         r.badge_color = {1, 0.4f, 0.1f, 0.8f};
         r.badge->queue_redraw();
       }},
      {6, "an item of the page moves", [](Run& r) { r.badge->set_position({-30, -20}); }},
      {9, "the page's text changes (a new language)",
       [](Run& r) {
         r.title = "Home";
         r.scene->item->queue_redraw();
       }},
      {12, "an item of the page hides", [](Run& r) { r.badge->hide(); }},
      {15, "the window closes", [](Run& r) { r.dim->hide(); }},
      {17, "the window opens again", [](Run& r) { r.dim->show(); }},
      {20, "the target is resized", [](Run& r) { r.scene->display->resize(200, 150); }},
  };
  uint64_t reused_before_resize = 0;
  const char* last = "the first frames";
  for (int i = 0; i < 24; ++i) {
    if (i == 20) reused_before_resize = kept.scene->display->renderer().scene_backdrop_reuses();
    for (const Step& s : steps)
      if (s.at == i) {
        s.change(kept);
        s.change(drawn);
        last = s.what;
      }
    // (A resize makes the display a new renderer.)
    drawn.scene->display->renderer().set_backdrop_cache(false);
    SCOPED_TRACE(std::string(last) + ", frame " + std::to_string(i));
    const Image a = frame(kept), b = frame(drawn);
    ASSERT_EQ(a.width(), b.width());
    ASSERT_EQ(a.pixels().size(), b.pixels().size());
    EXPECT_TRUE(std::equal(a.pixels().begin(), a.pixels().end(), b.pixels().begin(), [](Rgba p, Rgba q) {
      return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a;
    }));
  }
  // Kept from the second frame of each steady page while the window is
  // open, and still good when it opens again over the same page: frames
  // 2, 5, 8, 11, 14 and 17-19 copy it; after the resize, 22 and 23.
  EXPECT_EQ(reused_before_resize, 8u);
  EXPECT_EQ(kept.scene->display->renderer().scene_backdrop_reuses(), 2u);
  EXPECT_EQ(drawn.scene->display->renderer().scene_backdrop_reuses(), 0u);
}

namespace {

using vh::testing_support::same_pixels;

/// Whether two frames differ outside `skip` (pixels).
bool differ_outside(const Image& a, const Image& b, const Rect2& skip) {
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      if (skip.contains({float(x), float(y)})) continue;
      const Rgba p = a.at(x, y), q = b.at(x, y);
      if (p.r != q.r || p.g != q.g || p.b != q.b || p.a != q.a) return true;
    }
  return false;
}

}  // namespace

TEST(RenderTest, WhatHoldsStillIsKeptUpToTheFirstItemThatMoves) {
  // Five items side by side; the one at `moving` changes colour every
  // frame. The first items before it are kept as one picture from the
  // second frame on and copied; the moving one and those after it are
  // drawn. Every frame is the one drawn without the picture.
  struct Case {
    const char* what;
    int moving;  // -1: none
    size_t kept;
  };
  const Case cases[] = {
      {"nothing moves", -1, 5},
      {"the last item moves", 4, 4},
      {"an item in the middle moves", 2, 2},
      {"the first item moves", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scene kept(100, 40, {100, 40}), drawn(100, 40, {100, 40});
    drawn.display->renderer().set_backdrop_cache(false);
    int frame = 0;
    for (Scene* s : {&kept, &drawn}) {
      for (int i = 0; i < 5; ++i) {
        auto* n = i == 0 ? s->item : s->tree.root().make_child<Node2D>("item" + std::to_string(i));
        n->set_position({float(4 + 19 * i), 8});
        const bool moves = i == c.moving;
        n->set_draw_callback([&frame, moves, i](DrawList& d) {
          const float shade = moves ? float(frame % 7) / 7 : 0.2f * float(i);
          d.draw_disc({10, 10}, 9, {1, shade, 0.5f, 0.7f});
        });
        if (moves) n->set_frame_callback([n](double) { n->queue_redraw(); });
      }
    }
    for (; frame < 8; ++frame) {
      for (Scene* s : {&kept, &drawn}) {
        s->tree.frame(1.0 / 60);
        s->display->render();
      }
      EXPECT_TRUE(same_pixels(kept.display->capture(), drawn.display->capture())) << "frame " << frame;
    }
    EXPECT_EQ(kept.display->renderer().kept_items(), c.kept);
    // Recorded in the second frame, copied in the six after it.
    EXPECT_EQ(kept.display->renderer().kept_reuses(), c.kept > 0 ? 6u : 0u);
    EXPECT_EQ(drawn.display->renderer().kept_reuses(), 0u);
  }
}

TEST(RenderTest, AKeptPictureOfStillItemsFollowsEveryChangeUnderIt) {
  // A page of controls held still (a tiled backdrop, a picture, a label, a
  // button, a clipping box with a child, a badge), a spinner turning over
  // them every frame. The first frame after each change must be the frame
  // drawn without any kept picture, the change must show, and the page is
  // kept again once it holds still.
  auto font = Font::open(kSans);
  ASSERT_TRUE(font->valid());
  auto pattern = patch_texture();
  const Rect2 spinner_px{{130, 90}, {30, 30}};
  struct Run {
    std::unique_ptr<Scene> scene;
    std::shared_ptr<Texture> picture = patch_texture();
    TextureRect* backdrop = nullptr;
    TextureRect* art = nullptr;
    Label* label = nullptr;
    Button* button = nullptr;
    Control* box = nullptr;
    ColorRect* inner = nullptr;
    Node2D* badge = nullptr;
    Node2D* spinner = nullptr;
    Color badge_color{0.2f, 0.6f, 1, 1};
    int turn = 0;
  };
  Run kept{std::make_unique<Scene>(160, 120, Vec2{160, 120})}, drawn{std::make_unique<Scene>(160, 120, Vec2{160, 120})};
  for (Run* r : {&kept, &drawn}) {
    Node& root = r->scene->tree.root();
    r->scene->item->hide();
    r->backdrop = root.make_child<TextureRect>("backdrop", pattern);
    r->backdrop->set_stretch(Stretch::Tile);
    r->backdrop->set_ignore_texture_size(true);
    r->backdrop->set_anchors_preset(Preset::FullRect);
    r->art = root.make_child<TextureRect>("art", r->picture);
    r->art->set_ignore_texture_size(true);
    r->art->set_stretch(Stretch::Scale);
    r->art->set_rect({{100, 6}, {48, 48}});
    r->label = root.make_child<Label>("label", "Amis");
    r->label->set_font(font);
    r->label->set_font_size(14);
    r->label->set_rect({{6, 6}, {90, 20}});
    r->button = root.make_child<Button>("button", "Jouer");
    r->button->set_font(font);
    r->button->set_font_size(12);
    r->button->set_style(ButtonLook::Normal, StyleBox::flat({0.2f, 0.5f, 0.2f, 1}, 4));
    r->button->set_style(ButtonLook::Hover, StyleBox::flat({0.3f, 0.7f, 0.3f, 1}, 4));
    r->button->set_style(ButtonLook::Pressed, StyleBox::flat({0.1f, 0.3f, 0.1f, 1}, 4));
    r->button->set_rect({{6, 30}, {60, 24}});
    r->box = root.make_child<Control>("box");
    r->box->set_clip_contents(true);
    r->box->set_rect({{6, 60}, {60, 50}});
    r->inner = r->box->make_child<ColorRect>("inner", Color{0.9f, 0.3f, 0.2f, 0.8f});
    r->inner->set_rect({{10, 10}, {80, 20}});
    r->badge = root.make_child<Node2D>("badge");
    r->badge->set_draw_callback([r](DrawList& d) { d.draw_disc({100, 80}, 12, r->badge_color); });
    r->spinner = root.make_child<Node2D>("spinner");
    r->spinner->set_position(spinner_px.pos + Vec2{15, 15});
    r->spinner->set_draw_callback([r](DrawList& d) {
      const float a = float(r->turn) * 0.7f;
      d.draw_arc({0, 0}, 10, a, a + 2, {1, 1, 1, 0.9f}, 3);
    });
    r->spinner->set_frame_callback([r](double) {
      ++r->turn;
      r->spinner->queue_redraw();
    });
  }
  drawn.scene->display->renderer().set_backdrop_cache(false);
  auto frame = [](Run& r) {
    r.scene->tree.frame(1.0 / 60);
    r.scene->display->render();
    return r.scene->display->capture();
  };
  InputEvent over;
  over.type = InputType::MouseMotion;
  over.pos = {30, 40};
  InputEvent away = over;
  away.pos = {150, 5};
  InputEvent down;
  down.type = InputType::MouseButton;
  down.button = kButtonLeft;
  down.pressed = true;
  down.button_mask = mask_of(kButtonLeft);
  down.pos = over.pos;
  InputEvent up = down;
  up.pressed = false;
  up.button_mask = 0;
  struct Change {
    const char* what;
    std::function<void(Run&)> apply;
  };
  const Change changes[] = {
      {"nothing yet", [](Run&) {}},
      {"an item's drawing changes",
       [](Run& r) {
         r.badge_color = {1, 0.4f, 0.1f, 0.8f};
         r.badge->queue_redraw();
       }},
      {"an item moves", [](Run& r) { r.badge->set_position({-20, -10}); }},
      {"an item is scaled", [](Run& r) { r.badge->set_scale({1.25f, 1.25f}); }},
      {"a text changes", [](Run& r) { r.label->set_text("Escouades"); }},
      {"a colour changes", [](Run& r) { r.label->set_color({1, 0.8f, 0.2f, 1}); }},
      {"a modulation changes", [](Run& r) { r.box->set_modulate({0.5f, 1, 1, 1}); }},
      {"an item's own modulation changes", [](Run& r) { r.art->set_self_modulate({1, 1, 1, 0.5f}); }},
      {"a clipped child moves inside its box", [](Run& r) { r.inner->set_position({-20, 25}); }},
      {"a box is resized", [](Run& r) { r.box->set_size({40, 30}); }},
      {"a box stops clipping", [](Run& r) { r.box->set_clip_contents(false); }},
      {"a picture's pixels change", [](Run& r) {
         Image img(12, 12);
         for (int y = 0; y < 12; ++y)
           for (int x = 0; x < 12; ++x) img.set(x, y, Rgba{uint8_t(20 * x), 40, uint8_t(20 * y), 255});
         r.picture->set_image(std::move(img));
       }},
      {"the pointer comes over the button", [&](Run& r) { r.scene->tree.input(over); }},
      {"the button is pressed", [&](Run& r) { r.scene->tree.input(down); }},
      {"the button is released", [&](Run& r) { r.scene->tree.input(up); }},
      {"the pointer leaves the button", [&](Run& r) { r.scene->tree.input(away); }},
      {"an item hides", [](Run& r) { r.art->hide(); }},
      {"it shows again", [](Run& r) { r.art->show(); }},
      {"an item goes beneath the backdrop", [](Run& r) { r.badge->parent()->move_child(r.badge, 1); }},
      {"an item is added", [](Run& r) {
         auto* extra = r.box->make_child<ColorRect>("extra", Color{0.1f, 0.9f, 0.9f, 1});
         extra->set_rect({{2, 2}, {12, 12}});
       }},
      {"an item is removed", [](Run& r) { r.box->child(r.box->child_count() - 1)->detach(); }},
      {"the target is resized", [](Run& r) { r.scene->display->resize(200, 150); }},
  };
  Image before = frame(kept);
  frame(drawn);
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    c.apply(kept);
    c.apply(drawn);
    // (A resize gives the display a new renderer.)
    drawn.scene->display->renderer().set_backdrop_cache(false);
    const Image a = frame(kept), b = frame(drawn);
    EXPECT_TRUE(same_pixels(a, b)) << "the first frame after the change";
    if (std::string(c.what) != "nothing yet" && a.width() == before.width()) {
      EXPECT_TRUE(differ_outside(a, before, spinner_px)) << "the change shows";
    }
    for (int i = 0; i < 2; ++i) frame(kept), frame(drawn);
    const uint64_t reused = kept.scene->display->renderer().kept_reuses();
    const Image still = frame(kept);
    EXPECT_GT(kept.scene->display->renderer().kept_reuses(), reused) << "kept again once the page holds";
    EXPECT_GT(kept.scene->display->renderer().kept_items(), 0u);
    EXPECT_TRUE(same_pixels(still, frame(drawn))) << "a frame from the kept page";
    before = still;
  }
  EXPECT_EQ(drawn.scene->display->renderer().kept_reuses(), 0u);
}

TEST(RenderTest, StyleBoxCornersBordersAndShadow) {
  Scene s(80, 80, {80, 80});
  StyleBox box = StyleBox::flat({1, 1, 1, 1}, 12);
  box.border = {2, 2, 2, 6};
  box.border_color = {0, 0, 1, 1};
  box.shadow_size = 4;
  box.shadow_color = {1, 0, 0, 1};
  Image img = s.draw([&](DrawList& d) { d.draw_style_box(box, {{16, 16}, {48, 48}}); });
  Rgba corner = img.at(17, 17);  // cut off by the rounding: only the shadow shows
  EXPECT_LT(corner.g, 10);
  EXPECT_LT(corner.b, 10);
  EXPECT_TRUE(pixel_is(img, 40, 17, kBluePx, 20));   // top border, 2 px
  EXPECT_TRUE(pixel_is(img, 40, 20, kWhitePx, 20));  // fill below it
  EXPECT_TRUE(pixel_is(img, 40, 61, kBluePx, 20));   // bottom border, 6 px
  EXPECT_TRUE(pixel_is(img, 40, 40, kWhitePx, 4));
  Rgba shadow = img.at(40, 14);  // above the box, inside the shadow
  EXPECT_GT(shadow.r, 20);
  EXPECT_LT(shadow.g, 10);
  EXPECT_TRUE(pixel_is(img, 40, 4, kBlackPx, 4));  // beyond the shadow
}

TEST(RenderTest, ThickTranslucentPolylineIsPaintedOnceWhereItTurns) {
  Scene s(100, 100, {100, 100});
  // A hairpin: the two legs overlap near the turn.
  Image img = s.draw([&](DrawList& d) {
    d.draw_polyline({{10, 20}, {80, 20}, {80, 40}, {10, 40}}, {1, 1, 1, 0.5f}, 24);
    d.draw_disc({50, 80}, 8, {0, 1, 0, 1});
    d.draw_ring({20, 80}, 8, 3, {1, 0, 0, 1});
    d.draw_polygon({{70, 70}, {95, 70}, {95, 95}}, {0, 0, 1, 1});
  });
  Rgba straight = img.at(40, 20), overlap = img.at(40, 30), turn = img.at(80, 30);
  EXPECT_NEAR(straight.r, 128, 6);
  EXPECT_NEAR(overlap.r, straight.r, 6);
  EXPECT_NEAR(turn.r, straight.r, 6);
  EXPECT_TRUE(pixel_is(img, 50, 80, kGreenPx));
  EXPECT_TRUE(pixel_is(img, 28, 80, kRedPx, 40));   // on the ring
  EXPECT_TRUE(pixel_is(img, 20, 80, kBlackPx));     // inside the ring
  EXPECT_TRUE(pixel_is(img, 92, 75, kBluePx));
  EXPECT_TRUE(pixel_is(img, 73, 92, kBlackPx));     // other side of the diagonal
}

TEST(RenderTest, OutlinedTextAndFrenchCharacters) {
  auto font = Font::open(kSans);
  ASSERT_TRUE(font->valid());
  const std::string french = "é è ê à â ç î ï ô û ù œ É È Ê À Î Ô « » … — · × 0123456789";
  for (char32_t cp : utf8::decode(french)) EXPECT_TRUE(cp == U' ' || font->has_glyph(cp)) << uint32_t(cp);

  Scene s(200, 60, {200, 60});
  Image img = s.draw([&](DrawList& d) {
    d.draw_rect({{0, 0}, {200, 60}}, {0.5f, 0.5f, 0.5f, 1});
    d.draw_text(font, 32, {10, 44}, "Œuvre «É»", kWhite, 4, kBlack);
  });
  int white = 0, black = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 200; ++x) {
      Rgba p = img.at(x, y);
      white += p.r > 240;
      black += p.r < 15;
    }
  EXPECT_GT(white, 150);
  EXPECT_GT(black, 150);
  // Nothing left of the start of the baseline minus the outline.
  for (int y = 0; y < 60; ++y) EXPECT_TRUE(pixel_is(img, 3, y, {128, 128, 128, 255}, 4));
}

TEST(RenderTest, TextIsRasterisedAtTheWindowScale) {
  auto font = Font::open(kSans);
  // Rows lit by the glyph: twice as many at twice the scale, not blurred.
  auto lit_rows = [&](int px, float canvas) {
    Scene s(px, px, {canvas, canvas});
    Image img = s.draw([&](DrawList& d) { d.draw_text(font, 20, {4, 30}, "H", kWhite); });
    int rows = 0;
    for (int y = 0; y < px; ++y) {
      bool lit = false;
      for (int x = 0; x < px; ++x) lit |= img.at(x, y).r > 128;
      rows += lit;
    }
    return rows;
  };
  int one = lit_rows(64, 64), two = lit_rows(128, 64);
  EXPECT_GT(one, 10);
  EXPECT_NEAR(two, 2 * one, 2);
}

TEST(RenderTest, GlyphsMissingFromAFontComeFromItsFallback) {
  auto light = std::make_shared<Font>(kExtraLight);
  auto sans = Font::open(kSans);
  ASSERT_TRUE(light->valid());
  // A character the light face lacks and the full face has.
  char32_t missing = 0;
  for (char32_t cp = 0x2190; cp < 0x2BFF && !missing; ++cp)
    if (!light->has_glyph(cp) && sans->has_glyph(cp)) missing = cp;
  if (!missing) GTEST_SKIP() << "no character to fall back on";
  std::string text = "ab";
  utf8::append(text, missing);
  text += "c";
  auto no_chain = light->runs(text);
  EXPECT_EQ(no_chain.size(), 1u);
  light->add_fallback(sans);
  auto runs = light->runs(text);
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].font, light.get());
  EXPECT_EQ(runs[0].text, "ab");
  EXPECT_EQ(runs[1].font, sans.get());
  EXPECT_EQ(runs[2].text, "c");
  EXPECT_GT(light->width(text, 20), light->width("abc", 20));
}

TEST(RenderTest, CaptureIsSavedAsPngAndReadsBack) {
  Scene s(32, 24, {32, 24});
  s.draw([&](DrawList& d) { d.draw_rect({{0, 0}, {16, 24}}, {0, 1, 0, 1}); });
  auto path = std::filesystem::temp_directory_path() / ("vh_capture_" + std::to_string(::getpid()) + ".png");
  ASSERT_TRUE(s.display->save_png(path.string()));
  Image back = Image::load(path.string());
  std::filesystem::remove(path);
  ASSERT_EQ(back.width(), 32);
  ASSERT_EQ(back.height(), 24);
  EXPECT_TRUE(pixel_is(back, 4, 4, kGreenPx, 0));
  EXPECT_TRUE(pixel_is(back, 20, 4, kBlackPx, 0));
  EXPECT_FALSE(s.display->save_png("/nonexistent-dir/x.png"));
}

TEST(RenderTest, KeepModeLetterboxesTheCanvas) {
  // A portrait window showing a square canvas: bands above and below.
  Scene s(50, 100, {100, 100});
  Image img = s.draw([&](DrawList& d) { d.draw_rect({{0, 0}, {100, 100}}, {1, 0, 0, 1}); });
  EXPECT_TRUE(pixel_is(img, 25, 10, kBlackPx));
  EXPECT_TRUE(pixel_is(img, 25, 50, kRedPx));
  EXPECT_TRUE(pixel_is(img, 25, 90, kBlackPx));
  EXPECT_TRUE(pixel_is(img, 1, 26, kRedPx));
}

TEST(RenderTest, AnItemIsRecordedAgainOnlyOnRequest) {
  Scene s(16, 16, {16, 16});
  int draws = 0;
  s.item->set_draw_callback([&](DrawList& d) {
    ++draws;
    d.draw_rect({{0, 0}, {4, 4}}, kWhite);
  });
  for (int i = 0; i < 5; ++i) s.display->render();
  EXPECT_EQ(draws, 1);
  s.item->queue_redraw();
  s.display->render();
  EXPECT_EQ(draws, 2);
}

TEST(RenderTest, ModulationIsInheritedButSelfModulationIsNot) {
  Scene s(40, 20, {40, 20});
  auto* parent = s.tree.root().make_child<Node2D>("parent");
  auto* child = parent->make_child<Node2D>("child");
  parent->set_draw_callback([](DrawList& d) { d.draw_rect({{0, 0}, {10, 20}}, kWhite); });
  child->set_draw_callback([](DrawList& d) { d.draw_rect({{20, 0}, {10, 20}}, kWhite); });
  parent->set_self_modulate({0, 1, 0, 1});  // the parent alone turns green
  parent->set_modulate({0.5f, 0.5f, 0.5f, 1});  // both are dimmed
  s.display->render();
  Image img = s.display->capture();
  EXPECT_TRUE(pixel_is(img, 5, 10, {0, 128, 0, 255}, 3));
  EXPECT_TRUE(pixel_is(img, 25, 10, {128, 128, 128, 255}, 3));
}

TEST(RenderTest, ALargeScaledPictureIsDrawnFromTilesKeptForItsZoomLevel) {
  // 600 × 600 texels: an opaque gradient on the left half, nothing on the
  // right half, drawn over green at 2 px a texel (1200 × 1200 px, most of it
  // past a 400 × 400 screen).
  Image img(600, 600);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 300; ++x) img.set(x, y, Rgba{uint8_t(x * 255 / 300), uint8_t(y * 255 / 600), 40, 255});
  auto tex = Texture::from_image("map", std::move(img));
  Scene s(400, 400, {400, 400});
  Vec2 at{-100, -200};
  float scale = 2;
  s.item->set_draw_callback([&](DrawList& d) {
    d.draw_rect({{0, 0}, {400, 400}}, {0, 1, 0, 1});
    d.draw_texture_rect(tex, {at, {600 * scale, 600 * scale}});
  });
  auto frame = [&] {
    s.item->queue_redraw();
    s.display->render();
    return s.display->capture();
  };
  auto expected = [&](int x, int y) {
    const double u = (x + 0.5 - at.x) / scale, v = (y + 0.5 - at.y) / scale;
    if (u >= 300) return kGreenPx;
    return Rgba{uint8_t(std::clamp(u, 0.0, 299.0) * 255 / 300), uint8_t(std::clamp(v, 0.0, 599.0) * 255 / 600), 40, 255};
  };
  auto check = [&](const Image& out, const char* when) {
    SCOPED_TRACE(when);
    for (int x : {5, 120, 190, 260, 395})
      for (int y : {5, 150, 300, 395}) EXPECT_TRUE(pixel_is(out, x, y, expected(x, y), 6)) << x << "," << y;
  };
  Renderer& r = s.display->renderer();
  // The first frame at a zoom level copies the picture whole; the second
  // scales the tiles that show, and later ones reuse them.
  check(frame(), "first frame");
  EXPECT_EQ(r.tile_cache_size(), 0u);
  check(frame(), "tiled");
  const size_t tiles = r.tile_cache_size();
  EXPECT_GT(tiles, 0u);
  check(frame(), "tiles reused");
  EXPECT_EQ(r.tile_cache_size(), tiles);
  // A pan at the same level adds only the tiles it brings into view.
  at = {-300, -200};
  check(frame(), "panned");
  EXPECT_GT(r.tile_cache_size(), tiles);
  // A new level is copied whole once, then tiled; the old level's tiles go
  // once it has not been drawn for half a second.
  scale = 1.5f;
  at = {-50, -50};
  const size_t before_zoom = r.tile_cache_size();
  check(frame(), "zoomed, first frame");
  EXPECT_EQ(r.tile_cache_size(), before_zoom);
  check(frame(), "zoomed, tiled");
  const size_t zoomed = r.tile_cache_size() - before_zoom;
  EXPECT_GT(zoomed, 0u);
  for (int i = 0; i < 40; ++i) frame();
  EXPECT_EQ(r.tile_cache_size(), zoomed) << "only the level still drawn is kept";
  check(frame(), "zoomed, reused");
  // The same picture drawn at two levels in every frame keeps both tiled.
  s.item->set_draw_callback([&](DrawList& d) {
    d.draw_rect({{0, 0}, {400, 400}}, {0, 1, 0, 1});
    d.draw_texture_rect(tex, {at, {600 * scale, 600 * scale}});
    d.draw_texture_rect(tex, {{0, 300}, {800, 800}});
  });
  frame();
  frame();
  const size_t both = r.tile_cache_size();
  EXPECT_GT(both, zoomed);
  frame();
  EXPECT_EQ(r.tile_cache_size(), both);
}
