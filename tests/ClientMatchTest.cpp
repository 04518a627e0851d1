// The match view: the sprite-sheet bank on the build's sheets and on small
// fixture sheets, and the packaged art the map view and the bank ask for.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "client/SpriteBank.h"
#include "platform/AnimatedSprite.h"
#include "platform/Image.h"
#include "core/Value.h"
#include "tests/TestSupport.h"

namespace vh {
namespace {

using namespace client;
using namespace vh::ui;
namespace fs = std::filesystem;
using testing_support::ScratchDir;
using testing_support::write_text_file;

// The sheets come from the build directory, so they have to be built before the ShippedSheets
// tests run.
const std::string ASSETS = std::string(VH_BUILD_DIR) + "/assets";

// A file that can't be opened gives an empty string and no error, so the caller has to check what
// it parsed from it.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// --- the generated sheets ----------------------------------------------------------------------

class ShippedSheets : public ::testing::Test {
 protected:
  // The folder is set through a static call and so outlives the test object. gtest runs TearDown
  // even when an ASSERT ended the test early, so the next test doesn't inherit this folder.
  void SetUp() override { SpriteBank::set_assets_dir(ASSETS); }
  void TearDown() override { SpriteBank::set_assets_dir(""); }
};

// Reads each meta.json and picture itself and compares them with the bank's answers, so an error
// in the bank's own reading can't hide itself.
TEST_F(ShippedSheets, EveryTypeHasAValidSheetOfItsOwn) {
  std::set<std::string> folders;
  // Holds addresses only: two types whose walks shared one texture would make the later insert
  // fail.
  std::set<const Texture*> sheets;
  for (const auto& d : SpriteBank::SHEET_DIRS()) {
    SCOPED_TRACE(d.type);
    EXPECT_TRUE(folders.insert(d.folder).second) << "no type borrows another's folder";
    const Value meta = parse_json(read_file(ASSETS + "/units/" + d.folder + "/meta.json"));
    ASSERT_TRUE(meta.is_object());
    const Value& s = member(meta, "sheets")[0];
    const Image picture = Image::load(ASSETS + "/units/" + d.folder + "/" + read_text(s, "file"));
    ASSERT_FALSE(picture.empty());
    // A missing key reads as 0 and is then stopped by the checks below.
    const int64_t w = read_whole(s, "frameW", 0), h = read_whole(s, "frameH", 0), n = read_whole(s, "frameCount", 0),
                  cols = read_whole(s, "cols", 0);
    EXPECT_GT(read_num(s, "fps", 0), 0);
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);
    ASSERT_GT(n, 1) << "a walk has several frames";
    // This must be an ASSERT: cols divides in the row count below, so a zero has to end the test
    // first.
    ASSERT_GT(cols, 0);
    // A sheet with fewer frames than columns needs only its used cells: 5 frames of width 16 in 8
    // columns need 80 pixels, not 128.
    EXPECT_LE(std::min(cols, n) * w, picture.width());
    // The row count rounds up: 9 frames in 4 columns give (9 + 3) / 4 = 3 rows, while 8 frames
    // give 2.
    EXPECT_LE((n + cols - 1) / cols * h, picture.height());
    const double foot = read_num(s, "footY", double(h));
    EXPECT_GT(foot, 0);
    EXPECT_LE(foot, h);

    const auto set = SpriteBank::walk_frames(d.type);
    ASSERT_TRUE(set);
    const SpriteAnimation* walk = set->animation("walk");
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->frames.size(), size_t(n));
    EXPECT_TRUE(walk->loop);
    EXPECT_DOUBLE_EQ(walk->fps, read_num(s, "fps", 0));
    EXPECT_TRUE(sheets.insert(walk->sheet.get()).second);
    // The pair is the frame height first, then the height of the feet measured in the frame.
    EXPECT_EQ(SpriteBank::ground_of(d.type), (std::pair<double, double>{double(h), foot}));
    // Every frame shows something: no empty cell in the sheet.
    for (const Rect2& f : walk->frames) {
      // Cuts with the rectangle the bank returned, not one worked out here, so a rectangle placed
      // on a blank part of the picture fails as well.
      const Image cell = picture.region({int(f.pos.x), int(f.pos.y), int(f.size.x), int(f.size.y)});
      EXPECT_FALSE(cell.opaque_bounds(16).empty()) << f.pos.x << "," << f.pos.y;
    }
  }
}

TEST_F(ShippedSheets, TypesAreSharedAndOnlySheetTypesAnswer) {
  const auto fighter = SpriteBank::walk_frames("fighter");
  EXPECT_EQ(SpriteBank::walk_frames("fighter"), fighter) << "asked twice: the very same set";
  EXPECT_NE(SpriteBank::walk_frames("neutral_tank"), SpriteBank::walk_frames("ram"));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(SpriteBank::walk_frames("dragon"));
  EXPECT_EQ(SpriteBank::ground_of("dragon"), (std::pair<double, double>{0, 0}));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a type without a sheet is silent";
  // A sprite given the walk loops at the sheet's speed.
  AnimatedSprite sprite;
  ASSERT_TRUE(fighter->apply("walk", sprite));
  // The frame numbers below rest on this count of 8.
  EXPECT_EQ(sprite.frame_count(), 8);
  sprite.play();
  const double fps = fighter->animation("walk")->fps;
  // Half a frame extra keeps the time clear of a frame boundary, where rounding could tip it
  // either way. 3.5 frames shows frame 3; 6 more make 9.5, so frame 9, and 9 - 8 = 1.
  sprite.run_frame(3.5 / fps);
  EXPECT_EQ(sprite.frame(), 3);
  sprite.run_frame(6.0 / fps);
  EXPECT_EQ(sprite.frame(), 1) << "frame 9 of 8 wraps to 1";
}

// --- fixture sheets (V3) ----------------------------------------------------------------------------

struct SheetCase {
  const char* name;
  const char* meta;  // null: no meta.json
  int pic_w, pic_h;  // 0: no picture
  // Only the start is compared, because the rest of the line holds the scratch folder's path,
  // which the test looks for separately.
  const char* error;  // the start of the one error line; null for a success
};

TEST(SpriteBankSheets, DescriptionsAndPicturesAreCheckedAndFailuresRemembered) {
  // The last three cases fail on size alone. Four columns of 16 need 64 pixels and the picture has
  // 48; 9 frames in 4 columns need 3 rows, 60 pixels, and it has 40. The huge width is 2 to the
  // power 62: times 4 columns it is 2 to the power 64, which wraps to 0 in 64 bits, so a plain
  // product would seem to fit.
  const SheetCase cases[] = {
      {"valid without footY", R"({"sheets":[{"file":"s.png","fps":12,"frameW":16,"frameH":20,"frameCount":8,"cols":4}]})",
       64, 40, nullptr},
      {"whole-valued reals", R"({"sheets":[{"file":"s.png","fps":8,"frameW":16.0,"frameH":20,"frameCount":8.0,"cols":4,"footY":18.5}]})",
       64, 40, nullptr},
      {"no description", nullptr, 64, 40, "SpriteBank: missing or invalid "},
      {"not JSON", "{sheets", 64, 40, "SpriteBank: missing or invalid "},
      {"no sheets", R"({"frames":[]})", 64, 40, "SpriteBank: missing or invalid "},
      {"empty sheets", R"({"sheets":[]})", 64, 40, "SpriteBank: missing or invalid "},
      {"no columns", R"({"sheets":[{"file":"s.png","fps":12,"frameW":16,"frameH":20,"frameCount":8,"cols":0}]})", 64,
       40, "SpriteBank: missing or invalid "},
      {"zero width", R"({"sheets":[{"file":"s.png","fps":12,"frameW":0,"frameH":20,"frameCount":8,"cols":4}]})", 64, 40,
       "SpriteBank: missing or invalid "},
      {"negative height", R"({"sheets":[{"file":"s.png","fps":12,"frameW":16,"frameH":-20,"frameCount":8,"cols":4}]})",
       64, 40, "SpriteBank: missing or invalid "},
      {"no frames", R"({"sheets":[{"file":"s.png","fps":12,"frameW":16,"frameH":20,"frameCount":0,"cols":4}]})", 64, 40,
       "SpriteBank: missing or invalid "},
      {"a key missing", R"({"sheets":[{"file":"s.png","fps":12,"frameW":16,"frameCount":8,"cols":4}]})", 64, 40,
       "SpriteBank: missing or invalid "},
      {"a key of the wrong kind", R"({"sheets":[{"file":"s.png","fps":"12","frameW":16,"frameH":20,"frameCount":8,"cols":4}]})",
       64, 40, "SpriteBank: missing or invalid "},
      {"no picture", R"({"sheets":[{"file":"s.png","fps":12,"frameW":16,"frameH":20,"frameCount":8,"cols":4}]})", 0, 0,
       "SpriteBank: missing sheet texture in "},
      {"columns wider than the picture",
       R"({"sheets":[{"file":"s.png","fps":12,"frameW":16,"frameH":20,"frameCount":8,"cols":4}]})", 48, 40,
       "SpriteBank: frames outside the sheet picture in "},
      {"rows below the picture", R"({"sheets":[{"file":"s.png","fps":12,"frameW":16,"frameH":20,"frameCount":9,"cols":4}]})",
       64, 40, "SpriteBank: frames outside the sheet picture in "},
      {"huge frames", R"({"sheets":[{"file":"s.png","fps":12,"frameW":4611686018427387904,"frameH":20,"frameCount":8,"cols":4}]})",
       64, 40, "SpriteBank: frames outside the sheet picture in "},
  };
  for (const SheetCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, so that "no description" and "no picture" can't find files
    // written by an earlier case.
    ScratchDir dir;
    const std::string folder = dir.str() + "/units/fighter";
    fs::create_directories(folder);
    if (c.meta) write_text_file(folder + "/meta.json", c.meta);
    if (c.pic_w > 0) {
      ASSERT_TRUE(Image(c.pic_w, c.pic_h, Rgba{200, 100, 50, 255}).save_png(folder + "/s.png"));
    }
    // Every case asks for the same type, so the test relies on this call making the bank drop the
    // previous case's answer, whether a set or a failure.
    SpriteBank::set_assets_dir(dir.str());
    // The capture spans all three queries. A bank that retried a failed sheet would print up to
    // three lines, and the count below allows one.
    testing::internal::CaptureStderr();
    const auto first = SpriteBank::walk_frames("fighter");
    const auto ground = SpriteBank::ground_of("fighter");
    const auto again = SpriteBank::walk_frames("fighter");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(first, again);
    if (c.error) {
      EXPECT_FALSE(first);
      EXPECT_EQ(ground, (std::pair<double, double>{0, 0}));
      // rfind with position 0 matches only at the start of the text, so nothing may be printed
      // before the expected error.
      EXPECT_EQ(err.rfind(c.error, 0), 0u) << err;
      EXPECT_NE(err.find(folder), std::string::npos) << "the line names the folder: " << err;
      EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "one error line for the run: " << err;
    } else {
      ASSERT_TRUE(first);
      EXPECT_EQ(err, "");
      const SpriteAnimation* walk = first->animation("walk");
      ASSERT_NE(walk, nullptr);
      ASSERT_EQ(walk->frames.size(), 8u);
      // Frames 0-3 from the first row left to right, then 4-7 from the second.
      for (int i = 0; i < 8; ++i)
        EXPECT_EQ(walk->frames[size_t(i)], (Rect2{{float(i % 4 * 16), float(i / 4 * 20)}, {16, 20}})) << i;
      for (const Rect2& f : walk->frames) EXPECT_EQ(f.size, (Vec2{16, 20}));
      // The expected foot is chosen by the case's name: a new valid case with its own footY must
      // be added here. The others get the frame height, 20.
      const double foot = std::string(c.name) == "whole-valued reals" ? 18.5 : 20.0;
      EXPECT_EQ(ground, (std::pair<double, double>{20, foot})) << "no footY: the feet on the bottom edge";
    }
  }
  SpriteBank::set_assets_dir("");
}

// ground_of comes before any walk_frames call on this folder, so its answer can't come from a
// sheet already loaded. The picture of 20 by 30 holds two frames of width 10 side by side, and
// footY 26 differs from the height 30, so swapped or defaulted values would show.
TEST(SpriteBankSheets, GroundOfATypeNobodyAskedForLoadsItsSheet) {
  ScratchDir dir;
  const std::string folder = dir.str() + "/units/neutral_3";
  fs::create_directories(folder);
  write_text_file(folder + "/meta.json",
                  R"({"sheets":[{"file":"w.png","fps":5,"frameW":10,"frameH":30,"frameCount":2,"cols":2,"footY":26}]})");
  ASSERT_TRUE(Image(20, 30, Rgba{1, 2, 3, 255}).save_png(folder + "/w.png"));
  SpriteBank::set_assets_dir(dir.str());
  EXPECT_EQ(SpriteBank::ground_of("neutral_3"), (std::pair<double, double>{30, 26}));
  ASSERT_TRUE(SpriteBank::walk_frames("neutral_3"));
  EXPECT_EQ(SpriteBank::walk_frames("neutral_3")->animation("walk")->fps, 5);
  SpriteBank::set_assets_dir("");
}

}  // namespace
}  // namespace vh
