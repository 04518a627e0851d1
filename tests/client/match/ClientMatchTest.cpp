// The match view: the sprite-sheet bank on the build's sheets and on small
// fixture sheets, the packaged art the map view and the bank ask for, the
// map view's draw pass read as recorded commands, its sprites, flashes and
// hit tests, the camera, and one rendered map in the software renderer.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "client/hud/HudParts.h"
#include "client/match/MapArt.h"
#include "client/match/MapCamera.h"
#include "client/match/MapView.h"
#include "client/match/MapViewModel.h"
#include "client/match/SpriteBank.h"
#include "client/kit/UiTheme.h"
#include "platform/AnimatedSprite.h"
#include "platform/Display.h"
#include "platform/Image.h"
#include "platform/Layer.h"
#include "platform/SceneTree.h"
#include "core/Value.h"
#include "tests/TestSupport.h"

namespace vh {
namespace {

using namespace client;
using namespace vh::ui;
namespace fs = std::filesystem;
using testing_support::ScratchDir;
using testing_support::read_text_file;
using testing_support::write_text_file;

// Art is read from the build's output tree, so the asset step must have run before these tests;
// the small-sheet tests below write their own files instead.
const std::string ASSETS = std::string(VH_BUILD_DIR) + "/assets";

// --- the generated sheets ----------------------------------------------------------------------

class ShippedSheets : public ::testing::Test {
 protected:
  // The framework constructs a new fixture object for each test, so a test here starts with its
  // own bank and has asked it for nothing yet.
  SpriteBank bank{ASSETS};
};

// Reads each description and picture directly from disk, then compares the bank's answer with
// them. The bank is thus checked against the files and not against itself, and a faulty sheet
// fails at its own line before the bank is asked.
TEST_F(ShippedSheets, EveryTypeHasAValidSheetOfItsOwn) {
  std::set<std::string> folders;
  std::set<const Texture*> sheets;
  for (const auto& d : SpriteBank::SHEET_DIRS()) {
    SCOPED_TRACE(d.type);
    EXPECT_TRUE(folders.insert(d.folder).second) << "no type borrows another's folder";
    const Value meta = parse_json(read_text_file(ASSETS + "/units/" + d.folder + "/meta.json"));
    ASSERT_TRUE(meta.is_object());
    // Only the first entry of "sheets" is read here, and the comparisons with the bank below are
    // made against that entry.
    const Value& s = member(meta, "sheets")[0];
    const Image picture = Image::load(ASSETS + "/units/" + d.folder + "/" + read_text(s, "file"));
    ASSERT_FALSE(picture.empty());
    // A missing key reads as 0 and is then stopped by the fatal checks below. Those on the sizes
    // and on cols must come before the arithmetic, because cols is a divisor further down.
    const int64_t w = read_whole(s, "frameW", 0), h = read_whole(s, "frameH", 0), n = read_whole(s, "frameCount", 0),
                  cols = read_whole(s, "cols", 0);
    EXPECT_GT(read_num(s, "fps", 0), 0);
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);
    ASSERT_GT(n, 1) << "a walk has several frames";
    ASSERT_GT(cols, 0);
    // A sheet with fewer frames than columns fills only part of its first row, so the width needed
    // is that of min(cols, n) cells.
    EXPECT_LE(std::min(cols, n) * w, picture.width());
    // The row count is n / cols rounded up: 9 frames in 4 columns give (9 + 3) / 4 = 3 rows, the
    // last one holding a single frame.
    EXPECT_LE((n + cols - 1) / cols * h, picture.height());
    // Without a footY the feet stand on the frame's bottom edge, so the frame height is the
    // default here, as it is in the bank.
    const double foot = read_num(s, "footY", double(h));
    EXPECT_GT(foot, 0);
    EXPECT_LE(foot, h);

    const auto set = bank.walk_frames(d.type);
    ASSERT_TRUE(set);
    const SpriteAnimation* walk = set->animation("walk");
    // Fatal, because the lines after it dereference the animation.
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->frames.size(), size_t(n));
    EXPECT_TRUE(walk->loop);
    EXPECT_DOUBLE_EQ(walk->fps, read_num(s, "fps", 0));
    // Compares texture addresses, which tell objects apart only while they are alive together. The
    // set owns nothing; the textures belong to what the fixture's bank handed out, and that bank
    // outlives the loop.
    EXPECT_TRUE(sheets.insert(walk->sheet.get()).second);
    // The pair holds the frame height first and the foot line second, both in sheet pixels
    // measured from the top of the frame.
    EXPECT_EQ(bank.ground_of(d.type), (std::pair<double, double>{double(h), foot}));
    // Every frame shows something: no empty cell in the sheet.
    for (const Rect2& f : walk->frames) {
      // The cell is copied out before its bounds are taken, so opaque pixels of a neighbouring
      // frame cannot hide a blank one.
      const Image cell = picture.region({int(f.pos.x), int(f.pos.y), int(f.size.x), int(f.size.y)});
      EXPECT_FALSE(cell.opaque_bounds(16).empty()) << f.pos.x << "," << f.pos.y;
    }
  }
}

TEST_F(ShippedSheets, TypesAreSharedAndOnlySheetTypesAnswer) {
  const auto fighter = bank.walk_frames("fighter");
  EXPECT_EQ(bank.walk_frames("fighter"), fighter) << "asked twice: the very same set";
  EXPECT_NE(bank.walk_frames("neutral_tank"), bank.walk_frames("ram"));
  // Output capture must be closed by GetCapturedStderr before another capture starts; the calls in
  // between are the ones that have to stay silent.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(bank.walk_frames("dragon"));
  // A pair of zeros is the answer for a type without a sheet. A real sheet cannot give it, since
  // frame heights are above 0.
  EXPECT_EQ(bank.ground_of("dragon"), (std::pair<double, double>{0, 0}));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a type without a sheet is silent";
  // A sprite given the walk loops at the sheet's speed.
  AnimatedSprite sprite;
  ASSERT_TRUE(fighter->apply("walk", sprite));
  // The frame numbers expected below rest on the shipped fighter sheet having 8 frames; a sheet
  // with another count changes the wrapped result.
  EXPECT_EQ(sprite.frame_count(), 8);
  sprite.play();
  const double fps = fighter->animation("walk")->fps;
  // Half a frame is added on purpose: 3.5 frame times end in the middle of frame 3, so rounding in
  // the division cannot tip the result to 2 or 4.
  sprite.run_frame(3.5 / fps);
  EXPECT_EQ(sprite.frame(), 3);
  // The time adds up to 3.5 + 6 = 9.5 frames, which is frame 9 counted from 0, and 9 modulo 8 is
  // 1.
  sprite.run_frame(6.0 / fps);
  EXPECT_EQ(sprite.frame(), 1) << "frame 9 of 8 wraps to 1";
}

// --- fixture sheets (V3) ----------------------------------------------------------------------------

struct SheetCase {
  // Not just a label: the test compares it with "whole-valued reals" to pick the expected foot
  // line, so that case cannot be renamed on its own.
  const char* name;
  const char* meta;  // null: no meta.json
  // The width alone decides whether a picture is written, so a case without one needs pic_w at 0.
  int pic_w, pic_h;  // 0: no picture
  // Compared as a prefix, because the rest of the line contains the scratch folder, whose path
  // differs from run to run.
  const char* error;  // the start of the one error line; null for a success
};

// Each row gets a new folder and a new bank, which is then asked three times through both of its
// entry points. A success must give the described frames without output; a failure must give null,
// zeros and a single error line for all three calls.
TEST(SpriteBankSheets, DescriptionsAndPicturesAreCheckedAndFailuresRemembered) {
  // 64 by 40 is an exact fit for 4 columns of 16 and 2 rows of 20, so the picture cases miss by
  // little: 48 is narrower than 64, and 9 frames need 3 rows, 60 pixels high. The huge width is
  // 2^62; times 4 columns it is 2^64, which wraps to 0 in 64 bits, so a bounds check on the plain
  // product would let it through.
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
    ScratchDir dir;
    const std::string folder = dir.str() + "/units/fighter";
    // The folder is made even when nothing is put in it, so the failing cases differ only in the
    // files they lack.
    fs::create_directories(folder);
    if (c.meta) write_text_file(folder + "/meta.json", c.meta);
    if (c.pic_w > 0) {
      // Only the picture's size matters to these cases. The bank must accept a plain one-colour
      // image, since frames are described by meta.json and not found in the pixels.
      ASSERT_TRUE(Image(c.pic_w, c.pic_h, Rgba{200, 100, 50, 255}).save_png(folder + "/s.png"));
    }
    SpriteBank bank(dir.str());
    testing::internal::CaptureStderr();
    // The order matters for the failures: this call reports the problem, and the next two must
    // answer from what was remembered without printing it again.
    const auto first = bank.walk_frames("fighter");
    const auto ground = bank.ground_of("fighter");
    const auto again = bank.walk_frames("fighter");
    const std::string err = testing::internal::GetCapturedStderr();
    // Holds for failures too, where both answers are null; the branches below settle which of the
    // two it was.
    EXPECT_EQ(first, again);
    if (c.error) {
      EXPECT_FALSE(first);
      EXPECT_EQ(ground, (std::pair<double, double>{0, 0}));
      // rfind with start position 0 can only match at the very beginning, so this is a starts-with
      // test.
      EXPECT_EQ(err.rfind(c.error, 0), 0u) << err;
      EXPECT_NE(err.find(folder), std::string::npos) << "the line names the folder: " << err;
      EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "one error line for the run: " << err;
    } else {
      ASSERT_TRUE(first);
      EXPECT_EQ(err, "");
      const SpriteAnimation* walk = first->animation("walk");
      ASSERT_NE(walk, nullptr);
      // Fatal, since the loop below indexes eight frames.
      ASSERT_EQ(walk->frames.size(), 8u);
      // Frames 0-3 from the first row left to right, then 4-7 from the second.
      for (int i = 0; i < 8; ++i)
        EXPECT_EQ(walk->frames[size_t(i)], (Rect2{{float(i % 4 * 16), float(i / 4 * 20)}, {16, 20}})) << i;
      for (const Rect2& f : walk->frames) EXPECT_EQ(f.size, (Vec2{16, 20}));
      // Only one case describes a footY, 18.5, which also shows that a foot line may lie between
      // pixels. Without one, the feet rest at the frame height, 20.
      const double foot = std::string(c.name) == "whole-valued reals" ? 18.5 : 20.0;
      EXPECT_EQ(ground, (std::pair<double, double>{20, foot})) << "no footY: the feet on the bottom edge";
    }
  }
}

// ground_of comes first here, so it has to load the sheet itself; elsewhere in this file
// walk_frames has already asked for the type.
TEST(SpriteBankSheets, GroundOfATypeNobodyAskedForLoadsItsSheet) {
  ScratchDir dir;
  const std::string folder = dir.str() + "/units/neutral_3";
  fs::create_directories(folder);
  // Two frames of 10 by 30 in two columns fill the 20 by 30 picture exactly. Height 30 and footY
  // 26 differ, so swapping the pair's two values would show.
  write_text_file(folder + "/meta.json",
                  R"({"sheets":[{"file":"w.png","fps":5,"frameW":10,"frameH":30,"frameCount":2,"cols":2,"footY":26}]})");
  ASSERT_TRUE(Image(20, 30, Rgba{1, 2, 3, 255}).save_png(folder + "/w.png"));
  SpriteBank bank(dir.str());
  EXPECT_EQ(bank.ground_of("neutral_3"), (std::pair<double, double>{30, 26}));
  ASSERT_TRUE(bank.walk_frames("neutral_3"));
  EXPECT_EQ(bank.walk_frames("neutral_3")->animation("walk")->fps, 5);
}


// --- the map view -------------------------------------------------------------------------------------

const std::string MAPS = std::string(VH_SOURCE_DATA_DIR) + "/maps";

// Walks the map folder rather than a fixed list, so art for a newly added map is demanded at once.
// Every entry in that folder has to load as a map for this to pass.
TEST(MatchArt, EveryPictureTheMapViewAndTheHudAskForWasMadeByTheBuild) {
  MapArt art(ASSETS);
  // Counted because a loop over an empty folder would check nothing and still pass. The expected
  // total below has to change whenever a map is added or removed.
  int maps = 0;
  for (const auto& e : fs::directory_iterator(MAPS)) {
    const SimMap map = SimMap::load_from_file(e.path().string());
    ASSERT_TRUE(map.errors.empty()) << e.path();
    ++maps;
    for (const std::string& name : MapView::map_art_names(map.id)) {
      const auto tex = art.get(name);
      ASSERT_TRUE(tex) << name;
      EXPECT_GT(tex->width(), 0) << name;
      // Each building the map draws has its icon in the camp panel's header.
      if (name.rfind("building_", 0) == 0) {
        // substr(9) drops the nine characters of "building_", so "building_market" asks for the
        // HUD icon of "market".
        EXPECT_TRUE(fs::exists(ASSETS + "/ui/" + client::hud::BUILDING_ICON_PREFIX + name.substr(9) + ".png")) << name;
      }
    }
  }
  EXPECT_EQ(maps, 3);
  for (const std::string& name : MapView::interface_art_names())
    EXPECT_TRUE(fs::exists(ASSETS + "/ui/" + name + ".png")) << name;
  for (const std::string& name : client::hud::ART_NAMES())
    EXPECT_TRUE(fs::exists(ASSETS + "/ui/" + name + ".png")) << "HUD picture " << name;
  // A missing picture is looked up once and stays missing.
  EXPECT_FALSE(art.get("no_such_art"));
  // The second request goes through the remembered miss; it has to stay empty and not turn into
  // some placeholder.
  EXPECT_FALSE(art.get("no_such_art"));
  EXPECT_EQ(art.get("dragon"), art.get("dragon")) << "the same picture object";
}

/// A map view on map_1v1 with the build's art.
class MapViewTest : public ::testing::Test {
 protected:
  // The context is filled in before the view is built from it. A later test swaps the context's
  // art and expects the view to draw without pictures, so the view must go on reading this very
  // object rather than a copy taken here.
  void SetUp() override {
    ctx.sprites = sprites.get();
    ctx.map_art = art.get();
    ctx.theme = &theme;
    map = SimMap::load_from_file(MAPS + "/map_1v1.json");
    // A fatal failure in SetUp makes the framework skip the test body, so no test runs with a null
    // view.
    ASSERT_TRUE(map.errors.empty());
    // The tree owns the view; the fixture keeps only a plain pointer to it, valid as long as the
    // node lives in a tree.
    view = tree.root().make_child<MapView>(ctx);
    // The view is handed the address of the fixture's map. A test that assigns a new map to that
    // member calls set_map again before drawing.
    view->set_map(&map);
  }

  /// Players 0 (me, team 0) and 1 (team 1) unless given.
  static Value snapshot(Value nodes, Value extra = Value::object(), Value players = Value()) {
    // Builds the smallest complete snapshot: every list is present but empty, so a test spells out
    // only what it is about. Nodes left out of the node table are out of the viewer's vision.
    Value s = Value::object();
    s["tick"] = 10;
    // The market grade 4 of player 0 is what the crest test relies on, so the default players are
    // not just filler.
    if (players.is_null())
      players = parse_json(R"([{"id":0,"team":0,"building_grades":{"market":4}},{"id":1,"team":1}])");
    s["players"] = players;
    s["nodes"] = nodes;
    for (const char* k : {"groups", "heroes", "kings", "buildings"}) s[k] = Value::array();
    s["dragon"] = Value::object();
    // Copied last so that the caller's keys replace the empty defaults; a key that is not given
    // keeps its empty list.
    for (const auto& [k, v] : extra.items()) s[k] = v;
    return s;
  }
  // Takes the same path as a server message: the JSON is read into a snapshot, turned into the
  // view model for this map, and given to the view together with the viewer's player and team,
  // which decide what is mine, allied or hostile.
  void apply(const Value& snap, int64_t me = 0, int64_t team = 0) {
    view->apply_state(MapViewModel::from_snapshot(MatchSnapshot::read(snap), map), me, team);
  }
  // Returns a reference into the view's own list, asked for afresh at each call so that it shows
  // the latest state. Commands that must outlive a state change have to be copied, as with_art
  // does.
  const std::vector<DrawCommand>& pass() { return view->draw_list().commands(); }
  /// The commands that draw the picture of that name.
  std::vector<DrawCommand> with_art(const std::string& name) {
    // Matches by file name without folder or extension and accepts any command that carries a
    // texture, so flashes and overlays using the same picture are counted as well.
    std::vector<DrawCommand> out;
    for (const DrawCommand& c : pass())
      if (c.texture && fs::path(c.texture->name()).stem() == name) out.push_back(c);
    return out;
  }
  /// The picture drawn centred on a point, or "".
  std::string art_at(Vec2 p, Color* tint = nullptr) {
    // Returns the first match in draw order, so when two pictures share a centre the lower one is
    // reported. Both axes must agree within half a map unit.
    for (const DrawCommand& c : pass())
      if (c.kind == DrawKind::Texture && c.texture && std::abs(c.rect.pos.x + c.rect.size.x / 2 - p.x) < 0.5f &&
          std::abs(c.rect.pos.y + c.rect.size.y / 2 - p.y) < 0.5f) {
        // Written only on a match: if nothing is drawn there, the caller's colour keeps its old
        // value, and the name check is what fails.
        if (tint) *tint = c.color;
        return fs::path(c.texture->name()).stem().string();
      }
    return "";
  }
  Vec2 node_pos(const std::string& id) { return view->display_pos(id); }

  // The order of these members matters. They are destroyed from the last to the first, so the tree
  // and the view inside it go before the map, the context, the theme, the art and the sprite bank
  // that the view was given pointers to.
  std::unique_ptr<SpriteBank> sprites = std::make_unique<SpriteBank>(ASSETS);
  std::unique_ptr<MapArt> art = std::make_unique<MapArt>(ASSETS);
  UiTheme theme{ASSETS};
  ClientContext ctx;
  SimMap map;
  SceneTree tree;
  MapView* view = nullptr;
};

// Draws with a map but no snapshot applied, which is the state on screen between loading a match
// and the first message.
TEST_F(MapViewTest, BeforeTheFirstSnapshotEverythingIsFogged) {
  int fog = 0;
  for (const DrawCommand& c : pass())
    if (c.kind == DrawKind::Polyline) {
      // The fogged road is one stroke, whereas a road in vision takes two, so the count below also
      // shows that no surface was painted over a border.
      EXPECT_EQ(c.color, MapView::COLOR_ROAD_FOG);
      EXPECT_EQ(c.width, 48);
      ++fog;
    }
  EXPECT_EQ(fog, int(map.edges().size()));
  for (const MapNode& n : map.nodes()) {
    // The lair is built from layers that are not centred on its node, so art_at cannot find it;
    // its dragon is checked further down.
    if (n.type == "lair") continue;
    Color tint;
    // With no owner known, both castles use the blue picture; the red one appears only once the
    // node has been seen.
    EXPECT_EQ(art_at(node_pos(n.id), &tint), n.type == "castle" ? "castle_blue" : "camp_blue") << n.id;
    EXPECT_EQ(tint, MapView::COLOR_FOG_TINT) << n.id;
  }
  for (const DrawCommand& c : pass()) {
    EXPECT_FALSE(c.texture && c.texture->name().find("ig_") != std::string::npos) << "no bar or crest";
    // Plain bars have no texture to search for, so these tests recognise them as rectangles 34
    // units high.
    EXPECT_FALSE(c.kind == DrawKind::Rect && c.rect.size.y == 34) << "no plain bar";
  }
  EXPECT_TRUE(with_art("dragon").empty()) << "a lair out of vision hides its dragon";
  // The ground, then the background, both over the world.
  ASSERT_GE(pass().size(), 2u);
  EXPECT_EQ(pass()[0].kind, DrawKind::Rect);
  EXPECT_EQ(pass()[0].rect, (Rect2{{0, 0}, {8530, 7000}}));
  EXPECT_EQ(fs::path(pass()[1].texture->name()).stem(), "map_1v1_bg");
}

TEST_F(MapViewTest, NodesAndRoadsFollowOwnersAndVision) {
  // Banners are keyed by player id, and both players have one. The foe's must still be absent,
  // because the foe holds a camp and no castle here. The 50 by 100 picture gives the 1:2 shape
  // that the size checks rely on.
  view->standards[0] = Texture::from_image("banner", Image(50, 100, Rgba{10, 20, 30, 255}));
  view->standards[1] = Texture::from_image("foe banner", Image(50, 100, Rgba{10, 20, 30, 255}));
  // camp_4 is left out on purpose to be the fogged camp. castle_n is in vision but belongs to
  // nobody, and is still drawn red and untinted, while the unowned camp_1 gets the neutral tint.
  apply(snapshot(parse_json(R"({
    "castle_s": {"owner": 0, "hp": 5000.0, "hp_max": 5000.0},
    "camp_1": {"owner": -1, "hp": 600.0, "hp_max": 800.0},
    "camp_2": {"owner": 1, "hp": 800.0, "hp_max": 800.0},
    "camp_3": {"owner": 0, "hp": 800.0, "hp_max": 800.0},
    "castle_n": {"owner": -1, "hp": 5000.0, "hp_max": 5000.0}
  })")));
  struct Case {
    const char* node;
    const char* art;
    Color tint;
  } cases[] = {
      {"castle_s", "castle_blue", kWhite},           {"castle_n", "castle_red", kWhite},
      {"camp_1", "camp_blue", MapView::COLOR_NEUTRAL_TINT}, {"camp_2", "camp_red", kWhite},
      {"camp_3", "camp_blue", kWhite},               {"camp_4", "camp_blue", MapView::COLOR_FOG_TINT},
  };
  for (const Case& c : cases) {
    Color tint;
    EXPECT_EQ(art_at(node_pos(c.node), &tint), c.art) << c.node;
    EXPECT_EQ(tint, c.tint) << c.node;
  }
  // Roads: in vision (border then surface) when an end is seen, else fogged.
  for (const MapEdge& e : map.edges()) {
    // One visible end is enough to show the whole road.
    const bool seen = view->state().seen(e.a_idx) || view->state().seen(e.b_idx);
    // Collected in draw order, and a road is recognised by its end points and number of waypoints.
    // Comparing the whole list therefore also requires the 64 wide border to come before the 44
    // wide surface, which leaves a rim of 10 on each side.
    std::vector<std::pair<float, Color>> lines;
    for (const DrawCommand& c : pass())
      if (c.kind == DrawKind::Polyline && c.points.size() == e.waypoints.size() && c.points.front() == node_pos(e.a) &&
          c.points.back() == node_pos(e.b))
        lines.emplace_back(c.width, c.color);
    if (seen) {
      EXPECT_EQ(lines, (std::vector<std::pair<float, Color>>{{64, MapView::COLOR_ROAD_EDGE}, {44, MapView::COLOR_ROAD}}))
          << e.id;
    } else {
      EXPECT_EQ(lines, (std::vector<std::pair<float, Color>>{{48, MapView::COLOR_ROAD_FOG}})) << e.id;
    }
  }
  // My banner stands right of and a little below my castle's centre, 0.3 of
  // the castle's height; a castle that no player holds shows none.
  std::vector<DrawCommand> banners;
  for (const DrawCommand& c : pass())
    if (c.texture && (c.texture->name() == "banner" || c.texture->name() == "foe banner")) banners.push_back(c);
  // Fatal, since the first banner is read right after.
  ASSERT_EQ(banners.size(), 1u);
  EXPECT_EQ(banners[0].texture->name(), "banner");
  const auto castle = art->get("castle_blue");
  // The castle is drawn at a fixed width and its height follows from the picture's proportions, so
  // new castle art moves the banner with it.
  const float W = MapView::CASTLE_ART_WIDTH, H = W * castle->height() / castle->width();
  // 0.3 of the castle's height is the banner's height; its 50 by 100 picture then makes the width
  // half of that, 0.15.
  EXPECT_NEAR(banners[0].rect.size.y, 0.3f * H, 1e-3);
  EXPECT_NEAR(banners[0].rect.size.x, 0.15f * H, 1e-3);
  // The banner is placed by the middle of its bottom edge, 0.4 of the width to the right of the
  // castle's centre and 0.18 of the height below it.
  const Vec2 foot = node_pos("castle_s") + Vec2{0.4f * W, 0.18f * H};
  EXPECT_NEAR(banners[0].rect.pos.x + banners[0].rect.size.x / 2, foot.x, 1e-2);
  EXPECT_NEAR(banners[0].rect.pos.y + banners[0].rect.size.y, foot.y, 1e-2);
  // The hurt neutral camp carries a plain bar; full nodes carry none.
  int plain = 0;
  for (const DrawCommand& c : pass())
    if (c.kind == DrawKind::Rect && c.rect.size.y == 34) ++plain;
  EXPECT_EQ(plain, 1);
}

TEST_F(MapViewTest, CampBuildingsRuinsAndCrests) {
  const Value nodes = parse_json(R"({"camp_3": {"owner": 0, "hp": 800.0, "hp_max": 800.0},
                                     "camp_2": {"owner": 1, "hp": 800.0, "hp_max": 800.0}})");
  Value extra = Value::object();
  // A building on a camp is placed by its node; one on a road by its edge and the distance along
  // it. The three cover my building, a foe's hurt building and a foe's tower on a road.
  extra["buildings"] = parse_json(R"([
    {"id": 1, "type": "market", "owner": 0, "site": "camp", "node": "camp_3", "edge": "", "pos": 0.0, "hp": 300.0, "hp_max": 300.0},
    {"id": 2, "type": "market", "owner": 1, "site": "camp", "node": "camp_2", "edge": "", "pos": 0.0, "hp": 100.0, "hp_max": 300.0},
    {"id": 3, "type": "tower", "owner": 1, "site": "road", "node": "", "edge": "r_2_3", "pos": 415.0, "hp": 500.0, "hp_max": 500.0}
  ])");
  apply(snapshot(nodes, extra));
  Color tint;
  EXPECT_EQ(art_at(node_pos("camp_3"), &tint), "building_market");
  EXPECT_EQ(tint, kWhite);
  EXPECT_EQ(art_at(node_pos("camp_2"), &tint), "building_market");
  EXPECT_EQ(tint, MapView::HOSTILE_BUILDING_TINT);
  // My market carries my crest (grade 4: silver, "II"); the foe's none.
  ASSERT_EQ(with_art("ig_crest_bg_a0").size(), 1u);
  EXPECT_EQ(with_art("ig_crest_silver").size(), 1u);
  bool roman = false;
  for (const DrawCommand& c : pass()) roman |= c.kind == DrawKind::Text && c.text == "II";
  EXPECT_TRUE(roman);
  // The foe's hurt market shows a foe-shaded bar below it.
  EXPECT_EQ(with_art("ig_bar_small_e0").size(), 1u);
  // The tower removes its road's ruins; every other road keeps its own.
  const auto ruins = with_art("tower_ruin");
  // Ruins are counted per slot, leaving out the road with the tower, so the expectation follows
  // the map's data and not a fixed number.
  size_t slots = 0;
  for (const MapEdge& e : map.edges()) slots += e.id == "r_2_3" ? 0 : e.tower_slots.size();
  EXPECT_EQ(ruins.size(), slots);
  EXPECT_EQ(art_at(view->edge_build_pos("r_2_3", "tower"), &tint), "building_tower");
  EXPECT_EQ(tint, MapView::HOSTILE_BUILDING_TINT);
  // Destroyed: the ruins come back.
  extra["buildings"] = Value::array();
  // The new snapshot replaces the old one completely: a building no longer listed is gone, with no
  // separate message for its loss.
  apply(snapshot(nodes, extra));
  EXPECT_EQ(with_art("tower_ruin").size(), slots + map.edge("r_2_3")->tower_slots.size());
}

TEST_F(MapViewTest, TheLairAndItsDragonStandOnTheLairNode) {
  // Where a layer's picture starts, from the part of it that was drawn.
  auto picture_origin = [](const DrawCommand& c, Vec2 size) {
    // Map units per picture pixel along each axis, had the picture been drawn whole. The part
    // actually drawn must keep this scale, otherwise it was squeezed to fit.
    const Vec2 k{size.x / c.texture->width(), size.y / c.texture->height()};
    EXPECT_NEAR(c.rect.size.x / c.src.size.x, k.x, 1e-3) << "cut, not squeezed";
    EXPECT_NEAR(c.rect.size.y / c.src.size.y, k.y, 1e-3) << "cut, not squeezed";
    // Steps back from the drawn part to the corner of the full picture. At 2 units per pixel, a
    // part cut from pixel (0, 10) and drawn at (100, 120) belongs to a picture that starts at
    // (100, 100).
    return c.rect.pos - c.src.pos * k;
  };
  Value extra = Value::object();
  extra["dragon"] = parse_json(R"({"alive": true, "node": "dragon_lair", "hp": 3000.0, "hp_max": 6000.0})");
  // The lair node itself has no health, so the single plain bar counted below can only be the
  // dragon's, at 3000 of 6000.
  const Value seen_lair = parse_json(R"({"dragon_lair": {"owner": -1, "hp": 0.0, "hp_max": 0.0}})");
  // On the shipped map the layers run past the world's bottom edge: cut there.
  apply(snapshot(seen_lair, extra));
  ASSERT_EQ(with_art("lair_back").size(), 1u);
  ASSERT_EQ(with_art("lair_front").size(), 1u);
  // Copied out, because with_art returns a temporary vector that is gone at the end of the
  // statement.
  const DrawCommand shipped_back = with_art("lair_back")[0];
  EXPECT_FLOAT_EQ(shipped_back.rect.pos.y + shipped_back.rect.size.y, 7000);
  const Vec2 shipped = picture_origin(shipped_back, MapView::LAIR_BACK_SIZE);
  const Vec2 shipped_front = picture_origin(with_art("lair_front")[0], MapView::LAIR_FRONT_SIZE);
  EXPECT_NEAR(shipped_front.x, shipped.x, 0.05) << "both layers from the same corner";
  EXPECT_NEAR(shipped_front.y, shipped.y, 0.05);
  EXPECT_NEAR(shipped.x, MapView::LAIR_ART_ORIGIN.x, 0.05);
  EXPECT_NEAR(shipped.y, MapView::LAIR_ART_ORIGIN.y, 0.05);
  // The lair node moved away from where the art was first laid out: the
  // art, the dragon and the strike flash all follow the node.
  Value d = parse_json(read_text_file(MAPS + "/map_1v1.json"));
  // Iterates by reference so that the edits land in the description itself, which is then loaded
  // as a new map.
  for (Value& n : d["nodes"])
    if (n["id"] == "dragon_lair") n["pos"] = parse_json("[4000, 5000]");
  // Waypoints run from one end node to the other, so the two roads to the lair would still lead to
  // its old place. Without waypoints they are left for the loader to lay out.
  for (Value& e : d["edges"])
    if (e["id"] == "r_8_lair" || e["id"] == "r_21_lair") e.erase("waypoints");
  map = SimMap::from_dict(d);
  ASSERT_TRUE(map.errors.empty()) << map.errors.front();
  // The fixture's map object has been overwritten in place, so the view is given it again before
  // anything is drawn or looked up.
  view->set_map(&map);
  const Vec2 lair{4000, 5000};
  apply(snapshot(seen_lair, extra));
  const auto back = with_art("lair_back");
  ASSERT_EQ(back.size(), 1u);
  const Vec2 moved = picture_origin(back[0], MapView::LAIR_BACK_SIZE);
  // The art keeps a fixed offset from the dragon's spot: what held between LAIR_DRAGON_POS and
  // LAIR_ART_ORIGIN must hold between the moved node and its layers.
  const Vec2 expected = lair + (MapView::LAIR_ART_ORIGIN - MapView::LAIR_DRAGON_POS);
  EXPECT_NEAR(moved.x, expected.x, 0.05);
  EXPECT_NEAR(moved.y, expected.y, 0.05);
  EXPECT_EQ(back[0].color, kWhite);
  EXPECT_EQ(art_at(lair), "dragon");
  EXPECT_EQ(view->node_at(lair), "dragon_lair");
  int plain = 0;
  for (const DrawCommand& c : pass()) plain += c.kind == DrawKind::Rect && c.rect.size.y == 34;
  EXPECT_EQ(plain, 1) << "the hurt dragon's plain bar";
  view->flash_strike("dragon_lair");
  ASSERT_EQ(view->flashes().size(), 1u);
  EXPECT_EQ(view->flashes()[0].pos, lair);
  // Out of vision: fogged, and no dragon even while it lives.
  apply(snapshot(Value::object()));
  // The layers remain on screen in fog, only tinted; what disappears is the dragon. No time has
  // passed since the strike, so its flash is still alive and draws the one remaining dragon
  // picture.
  ASSERT_EQ(with_art("lair_back").size(), 1u);
  EXPECT_EQ(with_art("lair_back")[0].color, MapView::COLOR_FOG_TINT);
  EXPECT_EQ(with_art("dragon").size(), 1u) << "only the strike flash's dragon";
}

// Drives the flashes by advancing the tree's clock by hand, so their life is measured in exact
// steps and not in real time.
TEST_F(MapViewTest, FlashesLiveTheirTimeAndEqualPointsDrawNoArrows) {
  view->flash_strike("camp_1");
  view->flash_capture("no_such_node", kWhite);
  view->flash_strike("no_such_node");
  // Only the strike on camp_1 counts; a capture or strike naming an unknown node adds no flash at
  // all.
  ASSERT_EQ(view->flashes().size(), 1u);
  tree.frame(0.6);
  EXPECT_EQ(view->flashes().size(), 1u);
  // 0.6 + 0.61 = 1.21 seconds, just past the end of the strike. The extra hundredth keeps rounding
  // from deciding the result.
  tree.frame(0.61);
  EXPECT_TRUE(view->flashes().empty()) << "a strike lasts 1.2 s";
  const size_t before = pass().size();
  // The direction between equal points has length 0, and dividing by it would give NaN
  // coordinates. The flash is still recorded and runs its time, but it draws no command.
  view->flash_arrows({500, 500}, {500, 500});
  ASSERT_EQ(view->flashes().size(), 1u);
  EXPECT_EQ(pass().size(), before) << "arrows between equal points draw nothing";
  for (const DrawCommand& c : pass()) {
    // NaN would pass unnoticed through most comparisons, so the coordinates are tested for it
    // directly.
    EXPECT_FALSE(std::isnan(c.center.x) || std::isnan(c.center.y));
    for (const Vec2& p : c.points) EXPECT_FALSE(std::isnan(p.x) || std::isnan(p.y));
  }
  tree.frame(0.6);
  view->flash_arrows({500, 500}, {1500, 500});
  int shafts = 0, heads = 0;
  for (const DrawCommand& c : pass()) {
    // Each comparison adds 0 or 1. Shafts are known by their width of 10 and heads by their disc
    // radius of 9, so a change of either size has to be repeated here.
    shafts += c.kind == DrawKind::Polyline && c.width == 10;
    heads += c.kind == DrawKind::Disc && c.radius == 9;
  }
  EXPECT_EQ(shafts, 3);
  EXPECT_EQ(heads, 3);
}

TEST_F(MapViewTest, HitTests) {
  const Vec2 a = node_pos("camp_5"), b = node_pos("camp_11");
  // Used as a floor radius that reaches from one camp to the other, so that both camps are
  // candidates at a point between them.
  const float ab = std::hypot(b.x - a.x, b.y - a.y);
  struct Case {
    const char* what;
    Vec2 pos;
    float min_radius;
    const char* node;
  } cases[] = {
      {"on the node", a, 0, "camp_5"},
      {"300 right of a camp", a + Vec2{300, 0}, 0, ""},
      {"300 right with a floor of 400", a + Vec2{300, 0}, 400, "camp_5"},
      {"two thirds from A to B, floor AB", a + (b - a) * (2.f / 3), ab, "camp_11"},
      {"inside a castle's larger radius", node_pos("castle_s") + Vec2{0, 370}, 0, "castle_s"},
      {"beyond it", node_pos("castle_s") + Vec2{0, 390}, 0, ""},
  };
  // min_radius is a floor, not a replacement: with 0 the node's own radius applies, while 400 lets
  // a point 300 away still hit. Among several candidates the nearest wins: two thirds of the way
  // from A, B is at a third of the distance and is chosen. The castle's own radius lies between
  // 370 and 390.
  for (const Case& c : cases) EXPECT_EQ(view->node_at(c.pos, c.min_radius), c.node) << c.what;
  // The markers are 100 apart, so they overlap and the order of the list decides.
  view->set_build_overlay(true, {{"camp_3", {1000, 1000}}, {"r_2_3", {1100, 1000}}});
  EXPECT_EQ(view->marker_at({1050, 1000}), "camp_3") << "the first of two overlapping markers";
  // This point is 250 from the first marker and 150 from the second. Only the second reaches that
  // far, since the first would win if it did.
  EXPECT_EQ(view->marker_at({1250, 1000}), "r_2_3");
  EXPECT_EQ(view->marker_at({1500, 1000}), "");
  // With a floor of 510 both markers reach the point, at 500 and 400. The first is returned
  // although the second is nearer: markers go by list order, unlike nodes.
  EXPECT_EQ(view->marker_at({1500, 1000}, 510), "camp_3") << "the floor widens every marker";
  view->set_build_overlay(false, {});
  // A view outside any tree that was never given a map. Even a huge radius finds nothing, so input
  // arriving before a map is set does no harm.
  MapView bare(ctx);
  EXPECT_EQ(bare.node_at({0, 0}, 1e9f), "") << "no map, no node";
  // The send button answers only while it is drawn.
  view->select("camp_3");
  // Drawing is what places the capsule, so a draw pass comes before each look at send_rect after a
  // change.
  view->draw_list();
  EXPECT_TRUE(view->send_rect().empty()) << "no units of mine there: no capsule";
  Value extra = Value::object();
  extra["groups"] = parse_json(R"([{"id": 4, "owner": 0, "state": 0, "node": "camp_3", "edge": "", "from": "", "to": "",
                                    "progress": 0.0, "units": {"fighter": 7, "shooter": 4}, "hp_ratio": 1.0}])");
  apply(snapshot(parse_json(R"({"camp_3": {"owner": 0, "hp": 800.0, "hp_max": 800.0}})"), extra));
  view->draw_list();
  const Rect2 r = view->send_rect();
  ASSERT_FALSE(r.empty());
  // The rectangle is half open: its top left corner belongs to the button, while points on its
  // right and bottom edges do not.
  EXPECT_TRUE(view->overhead_send_at(r.pos));
  EXPECT_FALSE(view->overhead_send_at(r.pos + Vec2{r.size.x, 0}));
  EXPECT_FALSE(view->overhead_send_at(r.pos + Vec2{0, r.size.y}));
  int counts = 0;
  // 7 fighters and 4 shooters: the capsule writes one number for each unit type, not the sum of
  // 11.
  for (const DrawCommand& c : pass()) counts += c.kind == DrawKind::Text && (c.text == "7" || c.text == "4");
  EXPECT_EQ(counts, 2);
  EXPECT_EQ(with_art("ig_bar_camp_a0").size(), 1u) << "the node bar, at full health too";
  view->select("");
  view->draw_list();
  // r is a copy of the old rectangle, so this asks about the place where the button was before the
  // selection was cleared.
  EXPECT_FALSE(view->overhead_send_at(r.pos));
}

TEST_F(MapViewTest, SpritesFollowTheSnapshot) {
  const Value nodes = parse_json(R"({"castle_s": {"owner": 0, "hp": 5000.0, "hp_max": 5000.0},
                                     "camp_1": {"owner": -1, "hp": 800.0, "hp_max": 800.0},
                                     "castle_n": {"owner": 1, "hp": 5000.0, "hp_max": 5000.0},
                                     "camp_14": {"owner": 1, "hp": 800.0, "hp_max": 800.0}})");
  Value extra = Value::object();
  // Groups at a place name a node; those on the move name an edge, the end they came from and the
  // distance covered. Between them they cover a garrison at home, marches on both sides, a neutral
  // garrison, and armies of each side standing at camps.
  extra["groups"] = parse_json(R"([
    {"id": 1, "owner": 0, "state": 0, "node": "castle_s", "edge": "", "from": "", "to": "", "progress": 0.0, "units": {"fighter": 5}, "hp_ratio": 1.0},
    {"id": 2, "owner": 0, "state": 1, "node": "", "edge": "r_s1", "from": "castle_s", "to": "camp_1", "progress": 600.0, "units": {"shooter": 2, "fighter": 2}, "hp_ratio": 0.5},
    {"id": 3, "owner": 1, "state": 1, "node": "", "edge": "r_n14", "from": "castle_n", "to": "camp_14", "progress": 100.0, "units": {"rider": 3}, "hp_ratio": 1.0},
    {"id": 4, "owner": -1, "state": 2, "node": "camp_1", "edge": "", "from": "", "to": "", "progress": 0.0, "units": {"neutral_1": 6}, "hp_ratio": 1.0},
    {"id": 5, "owner": 0, "state": 2, "node": "camp_14", "edge": "", "from": "", "to": "", "progress": 0.0, "units": {"ram": 1}, "hp_ratio": 1.0},
    {"id": 6, "owner": 1, "state": 2, "node": "camp_1", "edge": "", "from": "", "to": "", "progress": 0.0, "units": {"fighter": 1}, "hp_ratio": 1.0}
  ])");
  extra["heroes"] = parse_json(R"([
    {"player": 0, "archetype": "melee", "state": 0, "node": "castle_s", "edge": "", "from": "", "to": "", "progress": 0.0, "level": 1, "hp": 10.0, "hp_max": 10.0},
    {"player": 1, "archetype": "tank", "state": 0, "node": "camp_1", "edge": "", "from": "", "to": "", "progress": 0.0, "level": 2, "hp": 10.0, "hp_max": 10.0}
  ])");
  apply(snapshot(nodes, extra));
  EXPECT_EQ(view->group_sprite(1), nullptr) << "garrisoned in my castle";
  for (int64_t id : {2, 3, 4, 5, 6}) EXPECT_NE(view->group_sprite(id), nullptr) << id;
  // On a road: exactly on the road's point, its feet on it; the label is the count.
  const auto* s2 = view->group_sprite(2);
  // Progress is measured from the end the group left, so the same edge and number give another
  // point when it walks the other way.
  const Vec2f p = map.edge_point("r_s1", "castle_s", 600);
  EXPECT_EQ(s2->root->position(), (Vec2{p.x, p.y}));
  // The label is the sum over the unit types, 2 shooters and 2 fighters, and not one number for
  // each.
  EXPECT_EQ(s2->label, "4");
  EXPECT_TRUE(s2->walking);
  // The walk starts playing at once, but dust needs time to pass and the tree has not advanced a
  // frame yet.
  EXPECT_TRUE(s2->dust->alive() == 0 && s2->picture->playing());
  EXPECT_FLOAT_EQ(s2->picture->position().y + 64, 128 - 120) << "the frame's foot line on the position";
  EXPECT_EQ(s2->picture->self_modulate(), kWhite) << "my sprites are untinted";
  EXPECT_EQ(s2->label_color, MapView::ALLY_SHADES[0]);
  EXPECT_NE(view->group_sprite(3)->picture->self_modulate(), kWhite);
  // The neutral garrison in my slot's left neighbour below its camp, grey.
  const auto* s4 = view->group_sprite(4);
  // The sprite stands 225 to the left of the camp's centre and 230 below it.
  EXPECT_EQ(s4->root->position(), (node_pos("camp_1") + Vec2{-150 - 75, 230}));
  EXPECT_EQ(s4->picture->self_modulate(), MapView::COLOR_NEUTRAL_UNIT);
  EXPECT_FALSE(s4->walking);
  // The hero at his castle has none; the foe's hero besieging a camp is below it.
  EXPECT_EQ(view->hero_sprite(0), nullptr);
  ASSERT_NE(view->hero_sprite(1), nullptr);
  // Levels in the snapshot count from 0 while the label counts from 1, so level 2 reads "H3".
  EXPECT_EQ(view->hero_sprite(1)->label, "H3");
  EXPECT_FLOAT_EQ(view->hero_sprite(1)->root->scale().x, MapView::SPRITE_SCALE * 1.4f);
  // Nearer sprites are painted last, every dust trail below them, the
  // build sites' markers above them all.
  std::vector<float> ys;
  // Turned on when a child other than a sprite or the marker layer comes after the first sprite;
  // such a child would be a dust trail painted over a unit.
  bool dust_after_sprite = false;
  for (size_t i = 0; i < view->child_count(); ++i) {
    // The cast relies on children named "sprite" being Node2D objects, so that name must not be
    // given to another kind of node.
    if (view->child(i)->name() == "sprite") ys.push_back(static_cast<Node2D*>(view->child(i))->position().y);
    else if (!ys.empty() && view->child(i) != view->site_markers_layer()) dust_after_sprite = true;
  }
  EXPECT_EQ(view->child(view->child_count() - 1), view->site_markers_layer());
  EXPECT_EQ(ys.size(), view->sprite_count());
  // Children are painted in order, and a larger y is nearer to the viewer, so ascending y lets
  // near units cover far ones.
  EXPECT_TRUE(std::is_sorted(ys.begin(), ys.end()));
  EXPECT_FALSE(dust_after_sprite);
  // Dust while walking, trailing behind.
  tree.frame(0.5);
  // s2 can still be used here because no snapshot has been applied since it was looked up; after
  // one, sprites may be gone and must be asked for again.
  EXPECT_GT(s2->dust->alive(), 0u);
  EXPECT_EQ(view->group_sprite(4)->dust->alive(), 0u);
  // Without groups or heroes every sprite goes.
  apply(snapshot(nodes));
  EXPECT_EQ(view->sprite_count(), 0u);
  // An empty message, seen by nobody in no team, must clear the view as quietly as an ordinary
  // one.
  apply(Value::object(), -1, -1);
  EXPECT_EQ(view->sprite_count(), 0u);
}

TEST_F(MapViewTest, AWalkerHeadingLeftIsMirrored) {
  Value extra = Value::object();
  extra["groups"] = parse_json(R"([
    {"id": 3, "owner": 1, "state": 1, "node": "", "edge": "r_n14", "from": "castle_n", "to": "camp_14", "progress": 100.0, "units": {"rider": 3}, "hp_ratio": 1.0},
    {"id": 7, "owner": 0, "state": 1, "node": "", "edge": "r_s1", "from": "castle_s", "to": "camp_1", "progress": 100.0, "units": {"rider": 3}, "hp_ratio": 1.0}
  ])");
  apply(snapshot(parse_json(R"({"castle_s": {"owner": 0, "hp": 1.0, "hp_max": 1.0}})"), extra));
  ASSERT_NE(view->group_sprite(3), nullptr);
  // A premise about the shipped map, not about the view: the road has to lead clearly to the left,
  // or the mirroring expected below would prove nothing.
  EXPECT_LT(map.edge_direction("r_n14", "castle_n", 100).x, -0.05f);
  const auto& cmds = view->group_sprite(3)->picture->draw_list().commands();
  ASSERT_EQ(cmds.size(), 1u);
  EXPECT_TRUE(cmds[0].flip_h);
  // The control case: the same unit type walking along r_s1 keeps the sheet's own direction.
  EXPECT_FALSE(view->group_sprite(7)->picture->draw_list().commands()[0].flip_h);
}

TEST_F(MapViewTest, KingsOverlaysAndRings) {
  Value extra = Value::object();
  extra["kings"] = parse_json(R"([
    {"player": 0, "alive": true, "state": 0, "node": "castle_s", "edge": "", "from": "", "to": "", "progress": 0.0, "hp": 100.0, "hp_max": 100.0},
    {"player": 1, "alive": true, "state": 1, "node": "", "edge": "r_n14", "from": "castle_n", "to": "camp_14", "progress": 300.0, "hp": 50.0, "hp_max": 100.0}
  ])");
  view->skin_accents[1] = Color{1, 0.8f, 0, 1};
  apply(snapshot(parse_json(R"({"castle_s": {"owner": 0, "hp": 1.0, "hp_max": 1.0}})"), extra));
  const auto kings = with_art("icon_king");
  ASSERT_EQ(kings.size(), 1u) << "the king in his castle is not drawn";
  const Vec2f road = map.edge_point("r_n14", "castle_n", 300);
  // The icon is 144 units wide, so 72 from its corner is its centre, which floats 420 above the
  // king's point on the road.
  EXPECT_EQ((kings[0].rect.pos + Vec2{72, 72}), (Vec2{road.x, road.y - 420}));
  int accent = 0;
  // The accent ring is found by its radius of 108. Player 1 is the one given an accent, and his
  // king is the one on a road.
  for (const DrawCommand& c : pass()) accent += c.kind == DrawKind::Arc && c.radius == 108;
  EXPECT_EQ(accent, 1);
  // Build mode veils the map; rings and capsule come above it.
  view->select("camp_1");
  // The unknown node is included to show that it is passed over and does not spoil the ring on
  // camp_4.
  view->set_targets({"camp_4", "no_such_node"});
  view->set_build_overlay(true, {{"camp_3", node_pos("camp_3")}});
  // Each holds a position in the draw list, where a later command is painted on top. Comparing
  // them checks the layering: veil, then selection ring, then target ring.
  size_t veil = 0, ring = 0, target = 0;
  for (size_t i = 0; i < pass().size(); ++i) {
    const DrawCommand& c = pass()[i];
    if (c.kind == DrawKind::Rect && c.color == MapView::BUILD_VEIL) veil = i;
    if (c.kind == DrawKind::Arc && c.radius == MapView::NODE_RADIUS + 24) ring = i;
    if (c.kind == DrawKind::Arc && c.width == 16) target = i;
  }
  // Fails both when no veil was found and when it comes first of all, below the ground it should
  // cover.
  EXPECT_GT(veil, 0u);
  EXPECT_GT(ring, veil);
  EXPECT_GT(target, ring);
  // The site's "+" comes above the units that stand on it: drawn by the
  // view's last child.
  EXPECT_TRUE(with_art("icon_plus").empty());
  ui::Node2D* markers = view->site_markers_layer();
  ASSERT_EQ(view->child(view->child_count() - 1), markers);
  size_t plus = 0;
  for (const DrawCommand& c : markers->draw_list().commands())
    plus += c.texture && fs::path(c.texture->name()).stem() == "icon_plus" && c.rect.pos + Vec2{80, 80} == node_pos("camp_3");
  // The "+" is 160 units wide and centred on the site, hence the 80. It is looked for in the
  // marker layer's own list, since the view's list must not contain it.
  EXPECT_EQ(plus, 1u);
  view->set_build_overlay(false, {});
  EXPECT_TRUE(markers->draw_list().commands().empty()) << "no marker outside build mode";
  view->set_build_overlay(true, {{"camp_3", node_pos("camp_3")}});
  // Target rings pulse about base + 60 and restart at every call.
  auto target_radius = [&] {
    // Target rings are recognised by their line width of 16. The 0 returned when none is drawn
    // matches no expected radius.
    for (const DrawCommand& c : pass())
      if (c.kind == DrawKind::Arc && c.width == 16) return c.radius;
    return 0.f;
  };
  EXPECT_FLOAT_EQ(target_radius(), MapView::NODE_RADIUS + 60);
  // The ring starts each pulse at 60 beyond the node radius. After pi / 10 seconds it has grown by
  // another 22, which gives the 82 below.
  tree.frame(float(M_PI) / 10);
  EXPECT_NEAR(target_radius(), MapView::NODE_RADIUS + 82, 1e-3);
  view->set_targets({"camp_4"});
  // No time passes after set_targets, so a return to 60 shows that the call itself restarted the
  // pulse.
  EXPECT_FLOAT_EQ(target_radius(), MapView::NODE_RADIUS + 60);
}

TEST_F(MapViewTest, UnknownPlacesAndMissingArtDoNotFail) {
  // Entries that name nodes or roads the map lacks are left out.
  Value extra = Value::object();
  // The first group names an unknown road, the second an unknown node, since the two are looked up
  // in different ways.
  extra["groups"] = parse_json(R"([
    {"id": 1, "owner": 0, "state": 1, "node": "", "edge": "r_nowhere", "from": "x", "to": "y", "progress": 10.0, "units": {"fighter": 1}, "hp_ratio": 0.5},
    {"id": 2, "owner": 0, "state": 2, "node": "camp_99", "edge": "", "from": "", "to": "", "progress": 0.0, "units": {"fighter": 1}, "hp_ratio": 0.5}
  ])");
  extra["kings"] = parse_json(R"([{"player": 0, "alive": true, "state": 0, "node": "camp_99", "edge": "", "from": "", "to": "", "progress": 0.0, "hp": 1.0, "hp_max": 2.0}])");
  extra["buildings"] = parse_json(R"([{"id": 1, "type": "tower", "owner": 0, "site": "road", "node": "", "edge": "r_nowhere", "pos": 5.0, "hp": 1.0, "hp_max": 2.0}])");
  apply(snapshot(parse_json(R"({"camp_99": {"owner": 0, "hp": 1.0, "hp_max": 2.0}})"), extra));
  EXPECT_EQ(view->sprite_count(), 0u);
  EXPECT_TRUE(with_art("icon_king").empty());
  // Counts the roads that have slots, not the slots themselves, so it agrees with the drawn ruins
  // as long as no road of this map has more than one.
  EXPECT_EQ(with_art("tower_ruin").size(), size_t(std::count_if(map.edges().begin(), map.edges().end(),
                                                                [](const MapEdge& e) { return !e.tower_slots.empty(); })));
  // Without any art the view still draws its shapes, and a type without a
  // sheet gives a sprite with only its label and dust.
  art = std::make_unique<MapArt>("/nonexistent");
  // Replacing the art destroyed the old object, so the context has to be pointed at the new one
  // before the next draw. The sprite bank below needs the same.
  ctx.map_art = art.get();
  UiTheme no_art("/nonexistent");
  ctx.theme = &no_art;
  sprites = std::make_unique<SpriteBank>("/nonexistent");
  ctx.sprites = sprites.get();
  extra["groups"] = parse_json(R"([{"id": 3, "owner": 0, "state": 1, "node": "", "edge": "r_s1", "from": "castle_s", "to": "camp_1", "progress": 10.0, "units": {"fighter": 1}, "hp_ratio": 0.5}])");
  extra["kings"] = Value::array();
  extra["buildings"] = Value::array();
  // Missing files may be reported here, which is expected; the text is caught to keep the test log
  // quiet and then dropped.
  testing::internal::CaptureStderr();
  apply(snapshot(parse_json(R"({"castle_s": {"owner": 0, "hp": 1.0, "hp_max": 2.0}})"), extra));
  view->select("castle_s");
  EXPECT_FALSE(pass().empty());
  testing::internal::GetCapturedStderr();
  for (const DrawCommand& c : pass()) EXPECT_FALSE(c.texture) << "no picture to draw";
  const auto* s3 = view->group_sprite(3);
  ASSERT_NE(s3, nullptr);
  EXPECT_EQ(s3->picture->frame_count(), 0);
  // The label is drawn by the sprite's root node, so its list has exactly one command even when
  // there is no sheet.
  const auto& label = s3->root->draw_list().commands();
  ASSERT_EQ(label.size(), 1u);
  EXPECT_EQ(label[0].pos, (Vec2{-40, -100}));
  EXPECT_EQ(label[0].text, "1");
  // no_art is a local and dies at the end of this body, while the context and the view live on
  // until the fixture is destroyed, so the fixture's own theme is put back.
  ctx.theme = &theme;
}

TEST_F(MapViewTest, OwnershipShadesByTeamAndRank) {
  // Four players in two teams, seen by player 0. Shades go by a player's rank within the team, so
  // players 1 and 3 both take the second shade, one from the allied row and one from the hostile
  // row.
  apply(snapshot(Value::object(), Value::object(),
                 parse_json(R"([{"id":0,"team":0},{"id":1,"team":0},{"id":2,"team":1},{"id":3,"team":1}])")));
  EXPECT_EQ(view->player_color(0), MapView::ALLY_SHADES[0]);
  EXPECT_EQ(view->player_color(1), MapView::ALLY_SHADES[1]);
  EXPECT_EQ(view->player_color(2), MapView::ENEMY_SHADES[0]);
  EXPECT_EQ(view->player_color(3), MapView::ENEMY_SHADES[1]);
  EXPECT_EQ(view->player_color(-1), MapView::COLOR_NEUTRAL_UNIT);
  EXPECT_FALSE(view->_is_friendly(-1));
  EXPECT_TRUE(view->_is_friendly(1));
  // Player 7 is not in the snapshot and must not count as a friend, even though the team is simply
  // unknown.
  EXPECT_FALSE(view->_is_friendly(7));
}

// --- the camera -------------------------------------------------------------------------------------------

TEST(MapCameraTest, ZoomCentreAndClampShareTheirBounds) {
  MapCamera cam;
  cam.set_viewport({1920, 1080});
  cam.set_view_size({8530, 7000});
  const float fit = cam.fit_scale();
  // The smaller ratio wins so that the whole map fits: 1920 / 8530 is about 0.225 and 1080 / 7000
  // about 0.154, so the height decides.
  EXPECT_FLOAT_EQ(fit, 1080.f / 7000);
  cam.fit();
  // fit() stays 8 percent below the exact fit, which leaves a margin around the map.
  EXPECT_FLOAT_EQ(cam.scale(), fit * 0.92f);
  cam.zoom(10000, {960, 540});
  EXPECT_FLOAT_EQ(cam.scale(), MapCamera::ZOOM_MAX);
  cam.zoom(0.000001f, {960, 540});
  // The lower bound depends on the screen and map sizes, 0.85 of the fit scale, whereas the upper
  // one is a constant.
  EXPECT_FLOAT_EQ(cam.scale(), fit * 0.85f);
  // Zooming keeps the map point under the pivot.
  cam.set({-2000, -1500}, 0.5f);
  // The map point under a screen point is (screen - position) / scale, here (700 + 2000) / 0.5 =
  // 5400 and (400 + 1500) / 0.5 = 3800. The zoom must move the position so that this stays put.
  const Vec2 under = cam.to_view({700, 400});
  cam.zoom(1.15f, {700, 400});
  EXPECT_NEAR(cam.to_view({700, 400}).x, under.x, 0.05);
  EXPECT_NEAR(cam.to_view({700, 400}).y, under.y, 0.05);
  // Centred on a node at the node scale, inside the same bounds.
  cam.center_on({4000, 3000});
  // The node scale shows 3600 map units across the screen, which is about 0.533 at this width.
  EXPECT_FLOAT_EQ(cam.scale(), 1920.f / 3600);
  EXPECT_NEAR(cam.to_view({960, 540}).x, 4000, 0.5);
  cam.set_viewport({7680, 1080});
  cam.center_on({4000, 3000});
  // 7680 / 3600 would be about 2.13, beyond the largest zoom, so centring obeys the same limit as
  // zooming.
  EXPECT_FLOAT_EQ(cam.scale(), MapCamera::ZOOM_MAX) << "a wide screen still stops at the largest zoom";
  // Clamped: no border shows.
  cam.set_viewport({1920, 1080});
  cam.set({300, 200}, 0.5f);
  cam.clamp();
  // At 0.5 the map covers 4265 by 3500 pixels, more than the screen, so a positive position would
  // uncover a strip at the left and top.
  EXPECT_EQ(cam.position(), (Vec2{0, 0}));
  cam.set({-99999, -99999}, 0.5f);
  cam.clamp();
  // The opposite limit, screen size minus map size: (-2345, -2420) puts the map's far corner
  // exactly in the screen's corner.
  EXPECT_EQ(cam.position(), (Vec2{1920 - 4265, 1080 - 3500}));
  cam.set({0, 0}, 0.1f);
  cam.clamp();
  // At 0.1 the map is only 853 by 700 pixels, and half of the free space goes on each side. set()
  // accepts this scale although zooming would stop at about 0.131, and clamp() leaves it alone and
  // moves only the position.
  EXPECT_EQ(cam.position(), (Vec2{(1920 - 853) / 2.f, (1080 - 700) / 2.f})) << "smaller than the screen: centred";
}

InputEvent touch(InputType t, int finger, Vec2 pos) {
  InputEvent e;
  e.type = t;
  e.finger = finger;
  e.pos = pos;
  return e;
}

// With the defaults a MouseButton event is a release of the left button. For motion, the buttons
// held come from the mask, and rel is the step since the last event.
InputEvent mouse(InputType t, Vec2 pos, bool pressed = false, int mask = 0, Vec2 rel = {}) {
  InputEvent e;
  e.type = t;
  e.button = kButtonLeft;
  e.pressed = pressed;
  e.pos = pos;
  e.button_mask = mask;
  e.relative = rel;
  return e;
}

TEST(MapCameraTest, MouseAndFingers) {
  MapCamera cam;
  cam.set_viewport({1920, 1080});
  cam.set_view_size({8530, 7000});
  cam.set({-1000, -1000}, 0.5f);
  // A click without a drag; a drag past the threshold pans and clicks nothing.
  cam.handle(mouse(InputType::MouseButton, {500, 500}, true));
  // A step of (5, 5) is about 7 pixels long and stays under the drag threshold, so the hand may
  // tremble a little during a click.
  cam.handle(mouse(InputType::MouseMotion, {505, 505}, false, mask_of(kButtonLeft), {5, 5}));
  EXPECT_EQ(cam.position(), (Vec2{-1000, -1000}));
  // The click is reported on release and at the place of the release; the press alone yields
  // nothing.
  EXPECT_EQ(cam.handle(mouse(InputType::MouseButton, {505, 505})), (std::optional<Vec2>{Vec2{505, 505}}));
  cam.handle(mouse(InputType::MouseButton, {500, 500}, true));
  cam.handle(mouse(InputType::MouseMotion, {520, 500}, false, mask_of(kButtonLeft), {20, 0}));
  // Once the threshold is passed the whole step counts, not just the part beyond it: -1000 + 20 =
  // -980.
  EXPECT_EQ(cam.position(), (Vec2{-980, -1000}));
  EXPECT_FALSE(cam.handle(mouse(InputType::MouseButton, {520, 500})));
  // The wheel zooms by 1.15 about the pointer.
  InputEvent wheel;
  wheel.type = InputType::Wheel;
  wheel.wheel = {0, 1};
  wheel.pos = {960, 540};
  cam.handle(wheel);
  EXPECT_FLOAT_EQ(cam.scale(), 0.5f * 1.15f);
  // Two fingers 400 px apart spread to 800: the scale doubles.
  cam.set({-1000, -1000}, 0.5f);
  // The first finger is sent both as a mouse press and as a touch, so a click is pending when the
  // second finger arrives and has to be withdrawn.
  cam.handle(mouse(InputType::MouseButton, {800, 500}, true));
  cam.handle(touch(InputType::TouchDown, 0, {800, 500}));
  cam.handle(touch(InputType::TouchDown, 1, {1200, 500}));
  EXPECT_FALSE(cam.click_pending()) << "a second finger cancels the click";
  cam.handle(touch(InputType::TouchDrag, 1, {1600, 500}));
  // The distance between the fingers grows from 400 to 800, a ratio of 2, which takes the scale
  // from 0.5 to 1.
  EXPECT_FLOAT_EQ(cam.scale(), 1.0f);
  // A third finger changes nothing.
  cam.handle(touch(InputType::TouchDown, 2, {300, 300}));
  const Vec2 at = cam.position();
  cam.handle(touch(InputType::TouchDrag, 2, {900, 900}));
  EXPECT_FLOAT_EQ(cam.scale(), 1.0f);
  EXPECT_EQ(cam.position(), at);
  // Mouse motion is ignored while two fingers touch.
  cam.handle(mouse(InputType::MouseMotion, {0, 0}, false, mask_of(kButtonRight), {50, 50}));
  EXPECT_EQ(cam.position(), at);
  for (int f : {0, 1, 2}) cam.handle(touch(InputType::TouchUp, f, {0, 0}));
  // Lifting must also clear the third finger, although it took no part in the pinch; one left
  // behind would spoil the next gesture.
  EXPECT_EQ(cam.touches(), 0u);
  // Read while the scale is 1, where the pinch left it.
  EXPECT_FLOAT_EQ(cam.hit_floor(), 40.f);
}

// --- a rendered map ------------------------------------------------------------------------------------------

TEST_F(MapViewTest, ARenderedMatchShowsItsArtInColour) {
  // castle_n is not listed and is therefore fogged, which the pixel check on the far castle
  // depends on.
  const Value nodes = parse_json(R"({
    "castle_s": {"owner": 0, "hp": 4200.0, "hp_max": 5000.0},
    "camp_1": {"owner": 0, "hp": 800.0, "hp_max": 800.0},
    "camp_2": {"owner": 0, "hp": 800.0, "hp_max": 800.0},
    "camp_3": {"owner": -1, "hp": 500.0, "hp_max": 800.0},
    "camp_4": {"owner": -1, "hp": 800.0, "hp_max": 800.0},
    "camp_8": {"owner": 1, "hp": 800.0, "hp_max": 800.0},
    "dragon_lair": {"owner": -1, "hp": 0.0, "hp_max": 0.0},
    "camp_13": {"owner": 1, "hp": 800.0, "hp_max": 800.0}
  })");
  Value extra = Value::object();
  extra["groups"] = parse_json(R"([
    {"id": 2, "owner": 0, "state": 1, "node": "", "edge": "r_s1", "from": "castle_s", "to": "camp_1", "progress": 600.0, "units": {"fighter": 12, "shooter": 4}, "hp_ratio": 0.7},
    {"id": 3, "owner": 0, "state": 1, "node": "", "edge": "r_2_3", "from": "camp_2", "to": "camp_3", "progress": 400.0, "units": {"rider": 6}, "hp_ratio": 1.0},
    {"id": 4, "owner": -1, "state": 2, "node": "camp_3", "edge": "", "from": "", "to": "", "progress": 0.0, "units": {"neutral_2": 6}, "hp_ratio": 0.8},
    {"id": 5, "owner": 1, "state": 1, "node": "", "edge": "r_8_13", "from": "camp_13", "to": "camp_8", "progress": 300.0, "units": {"ram": 2}, "hp_ratio": 1.0},
    {"id": 6, "owner": 0, "state": 0, "node": "camp_2", "edge": "", "from": "", "to": "", "progress": 0.0, "units": {"fighter": 9, "rider": 2}, "hp_ratio": 1.0}
  ])");
  extra["heroes"] = parse_json(R"([
    {"player": 0, "archetype": "melee", "state": 1, "node": "", "edge": "r_s2", "from": "castle_s", "to": "camp_2", "progress": 500.0, "level": 2, "hp": 10.0, "hp_max": 10.0}
  ])");
  extra["kings"] = parse_json(R"([
    {"player": 0, "alive": true, "state": 1, "node": "", "edge": "r_1_4", "from": "camp_1", "to": "camp_4", "progress": 300.0, "hp": 80.0, "hp_max": 100.0}
  ])");
  extra["buildings"] = parse_json(R"([
    {"id": 1, "type": "market", "owner": 0, "site": "camp", "node": "camp_1", "edge": "", "pos": 0.0, "hp": 300.0, "hp_max": 300.0},
    {"id": 2, "type": "tower", "owner": 0, "site": "road", "node": "", "edge": "r_s2", "pos": 615.0, "hp": 500.0, "hp_max": 500.0},
    {"id": 3, "type": "forge", "owner": 1, "site": "camp", "node": "camp_8", "edge": "", "pos": 0.0, "hp": 300.0, "hp_max": 300.0}
  ])");
  extra["dragon"] = parse_json(R"({"alive": true, "node": "dragon_lair", "hp": 5000.0, "hp_max": 6000.0})");
  apply(snapshot(nodes, extra));
  view->select("camp_2");
  // The flash is still alive when the picture is taken, since only 0.2 seconds pass before that.
  view->flash_capture("camp_1", MapView::ALLY_SHADES[0]);
  auto display = Display::open({1920, 1080, true});
  ASSERT_TRUE(display);
  display->attach(tree);
  // The map under a camera in the world layer.
  auto* world = tree.root().make_child<Layer>("world");
  // detach() hands over ownership, and the next line passes it on to the layer. The fixture's
  // plain pointer to the view stays valid because the same node object has only moved.
  std::unique_ptr<Node> owned = view->detach();
  world->add_child(std::move(owned));
  MapCamera cam;
  cam.set_viewport({1920, 1080});
  cam.set_view_size(view->view_size());
  cam.fit();
  // The layer is given plain numbers and does not follow the camera, so this call is repeated
  // after each camera change and before rendering.
  world->set_view(cam.position(), cam.scale());
  // Advances sprites, dust and the flash a little, so the picture shows a match in motion and not
  // its first instant.
  tree.frame(0.2);
  display->render();
  const std::string out = std::string(VH_BUILD_DIR) + "/map_view_1v1.png";
  // The picture is left in the build folder for viewing by eye; the checks below read the captured
  // pixels instead of the file.
  ASSERT_TRUE(display->save_png(out));
  const Image img = display->capture();
  // Pixels with tolerances: grass fills the map; my castle's roofs are
  // blue; the fogged far castle is dimmed.
  auto at_view = [&](Vec2 p) { return img.at(int(cam.to_screen(p).x), int(cam.to_screen(p).y)); };
  int blue = 0, bright_far = 0;
  // Samples a grid of 21 by 49 points, 25 units apart, over the upper half of each castle.
  // Counting over many points lets the art change in detail without breaking the test.
  for (int dy = -500; dy <= 0; dy += 25)
    for (int dx = -600; dx <= 600; dx += 25) {
      const Rgba p = at_view(node_pos("castle_s") + Vec2{float(dx), float(dy)});
      // Asks for a pixel that is clearly more blue than red and green, not for an exact colour.
      blue += p.b > p.r + 60 && p.b > p.g + 30;
      const Rgba q = at_view(node_pos("castle_n") + Vec2{float(dx), float(dy)});
      // The fogged castle uses the blue picture too, so its roofs would show up as bright blue
      // pixels here if the fog tint were not applied.
      bright_far += q.b > 200 && q.r < 120;
    }
  EXPECT_GT(blue, 20) << "my castle's blue roofs";
  EXPECT_EQ(bright_far, 0) << "the fogged castle is dimmed";
  // A point near the lower left corner of the map, away from the nodes and roads placed above, so
  // that the bare ground is read.
  const Rgba grass = at_view({200, 6800});
  EXPECT_GT(grass.g, grass.r);
  EXPECT_GT(grass.g, grass.b);
  // Close up, centred on my camp with its garrison: the art stays legible.
  cam.center_on(node_pos("camp_2"));
  cam.zoom(2.0f, {960, 540});
  world->set_view(cam.position(), cam.scale());
  display->render();
  // For this close view only drawing and saving are checked; whether the art is legible is left to
  // whoever opens the picture.
  ASSERT_TRUE(display->save_png(std::string(VH_BUILD_DIR) + "/map_view_1v1_close.png"));
}

}  // namespace
}  // namespace vh
