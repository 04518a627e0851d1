// The gallery rendered headless at a landscape and a portrait size, in
// this process and through the ui_gallery program's screenshot option.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "platform/Display.h"
#include "platform/SceneTree.h"
#include "platform/UiScale.h"
#include "platform/gallery/Gallery.h"

using namespace vh::ui;

namespace {

// Distinct colours in a coarse sample of the picture.
size_t colours(const Image& img) {
  // The key packs red, green and blue but leaves alpha out, so pixels that differ in alpha alone
  // count as one colour. At 1920 by 1080 the step of 7 gives 275 × 155 samples.
  std::set<uint32_t> seen;
  for (int y = 0; y < img.height(); y += 7)
    for (int x = 0; x < img.width(); x += 7) {
      Rgba p = img.at(x, y);
      seen.insert(uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b);
    }
  return seen.size();
}

// The process id keeps test runs at the same time from sharing a file. The caller removes it.
std::string temp_png(const std::string& tag) {
  return (std::filesystem::temp_directory_path() / ("vh_gallery_" + tag + "_" + std::to_string(::getpid()) + ".png"))
      .string();
}

}  // namespace

TEST(GalleryTest, RendersAtLandscapeAndPortraitSizes) {
  struct Case { int w, h; bool compact; };
  for (const Case c : {Case{1920, 1080, false}, Case{653, 1277, true}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    auto display = Display::open({c.w, c.h, true});
    ASSERT_TRUE(display);
    SceneTree tree;
    display->attach(tree);
    Gallery::build(tree, Font::open(Gallery::default_font_path()));
    EXPECT_EQ(UiScale::compact(&tree.window()), c.compact);
    tree.frame(0);
    display->render();
    Image img = display->capture();
    ASSERT_EQ(img.width(), c.w);
    ASSERT_EQ(img.height(), c.h);
    EXPECT_GT(colours(img), 200u);
    // Every card lies inside the visible canvas.
    auto* cards = tree.root().get_node("ui/page/scroll/cards");
    ASSERT_NE(cards, nullptr);
    Vec2 vp = tree.viewport_size();
    for (size_t i = 0; i < cards->child_count(); ++i) {
      auto* card = static_cast<Control*>(cards->child(i));
      Rect2 r = card->canvas_rect();
      // Half a unit of slack absorbs rounding at the right edge. The vertical extent is left
      // unchecked.
      EXPECT_LE(r.end().x, vp.x + 0.5f) << card->name();
      EXPECT_GE(r.pos.x, 0) << card->name();
    }
  }
}

TEST(GalleryTest, ProgramSavesAScreenshotAndReportsFailures) {
  const std::string bin = VH_BIN_DIR "/ui_gallery";
  std::string out = temp_png("prog");
  ASSERT_EQ(std::system((bin + " --screenshot " + out + " --size 653x1277 > /dev/null").c_str()), 0);
  Image img = Image::load(out);
  // Removed before the expectations, so a failed check leaves no picture behind.
  std::filesystem::remove(out);
  EXPECT_EQ(img.width(), 653);
  EXPECT_EQ(img.height(), 1277);
  // Bands above and below the square canvas are black; the middle is not.
  EXPECT_EQ(img.at(300, 5), (Rgba{0, 0, 0, 255}));
  // A centred 653-unit square in a height of 1277 starts at (1277 - 653) / 2 = 312 and ends at
  // 965, so rows 320 to 959 lie wholly inside it.
  EXPECT_GT(colours(img.region({0, 320, 653, 640})), 100u);

  // std::system returns a wait status, not the exit code, so it must be unpacked. A run ended by a
  // signal gives -1 and matches no expected code.
  auto status = [&](const std::string& args) {
    int rc = std::system((bin + " " + args + " > /dev/null 2>&1").c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  };
  // Unusable arguments end with 2, while a run that starts but cannot write its picture or open
  // its font ends with 1.
  EXPECT_EQ(status("--size 12"), 2);
  EXPECT_EQ(status("--bogus"), 2);
  EXPECT_EQ(status("--screenshot /nonexistent-dir/x.png --size 64x64"), 1);
  EXPECT_EQ(status("--screenshot " + out + " --font /nonexistent.ttf"), 1);
}
