// The screenshot program run as child processes, several at once: each match
// scene rendered twice gives the same bytes at a landscape and a portrait
// size, an image of the size asked for; refused sizes, unknown scenes,
// scenes not staged yet and unwritable paths give the promised exit codes
// and messages; the help lists the staged scenes only; the default
// image and the run's settings stay out of the player's own folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>

#include "tests/ChildProcess.h"

namespace vh {
namespace {

using namespace testing_support;
namespace fs = std::filesystem;

struct Shot {
  int code = -1;
  std::string out, err, png;
};

/// Runs every command line at once, then waits for them all; `pngs[i]` is
/// read after run i ends (empty: nothing to read).
std::vector<Shot> shoot_all(const std::vector<std::vector<std::string>>& runs, const std::vector<std::string>& pngs,
                            const ChildOptions& options = ChildOptions{{}, "", 120}) {
  std::vector<std::unique_ptr<Child>> children;
  for (const auto& args : runs) children.push_back(std::make_unique<Child>("vh_screenshot", args, options));
  std::vector<Shot> shots(runs.size());
  for (size_t i = 0; i < runs.size(); ++i) {
    shots[i].code = children[i]->wait();
    shots[i].out = children[i]->out();
    shots[i].err = children[i]->err();
    shots[i].png = pngs[i].empty() ? "" : read_text_file(pngs[i]);
  }
  return shots;
}

Shot shoot(const std::vector<std::string>& args, const std::string& png) { return shoot_all({args}, {png})[0]; }

/// The width and height of a PNG's header; {0, 0} for anything else.
std::pair<uint32_t, uint32_t> png_size(const std::string& b) {
  if (b.size() < 24 || b.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {0, 0};
  auto be = [&](size_t at) {
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
           uint32_t(uint8_t(b[at + 3]));
  };
  return {be(16), be(20)};
}

// Every staged match and page scene: the same bytes from two runs, at a
// landscape and a portrait size, with no warning.
class StagedScenes : public testing::TestWithParam<const char*> {};

TEST_P(StagedScenes, TwoRunsGiveTheSameImageAtBothSizes) {
  ScratchDir dir;
  const std::string scene = GetParam();
  std::vector<std::vector<std::string>> runs;
  std::vector<std::string> pngs;
  for (const char* size : {"1920x1080", "1080x1920"})
    for (const char* run : {"a", "b"}) {
      pngs.push_back(dir.file(scene + "_" + size + "_" + run + ".png"));
      runs.push_back({"--scene", scene, "--size", size, "--out", pngs.back()});
    }
  const std::vector<Shot> shots = shoot_all(runs, pngs);
  for (size_t i = 0; i < shots.size(); ++i) {
    ASSERT_EQ(shots[i].code, 0) << pngs[i] << "\n" << shots[i].out << shots[i].err;
    EXPECT_TRUE(has_line(shots[i].out, "[screenshot] " + pngs[i] + " (" + scene + ") -> OK")) << shots[i].out;
    EXPECT_EQ(shots[i].err, "") << pngs[i];
  }
  EXPECT_EQ(png_size(shots[0].png), std::make_pair(1920u, 1080u));
  EXPECT_EQ(png_size(shots[2].png), std::make_pair(1080u, 1920u));
  EXPECT_TRUE(shots[0].png == shots[1].png) << scene << " 1920x1080: two runs differ";
  EXPECT_TRUE(shots[2].png == shots[3].png) << scene << " 1080x1920: two runs differ";
}

INSTANTIATE_TEST_SUITE_P(MatchScenes, StagedScenes,
                         testing::Values("overview", "camp", "split", "build", "info", "hero", "dragon", "march",
                                         "teams", "fx"));
// The play page, the hero page and the end page.
INSTANTIATE_TEST_SUITE_P(PageScenes, StagedScenes,
                         testing::Values("lobby", "lobbyia", "party", "heropage", "herolocked", "podium",
                                         "podiumlost"));
// The shop on its three sections and its chest window.
INSTANTIATE_TEST_SUITE_P(ShopScenes, StagedScenes, testing::Values("shop", "shopatelier", "shopgems", "shopreward"));

TEST(ScreenshotTool, ScenesDifferAndAnUnknownSceneFallsBackToTheOverviewWithAWarning) {
  ScratchDir dir;
  const std::vector<std::string> pngs = {dir.file("o.png"), dir.file("u.png"), dir.file("m.png")};
  const std::vector<Shot> s = shoot_all({{"--scene", "overview", "--size", "640x360", "--out", pngs[0]},
                                         {"--scene", "nowhere", "--size", "640x360", "--out", pngs[1]},
                                         {"--scene", "march", "--size", "640x360", "--out", pngs[2]}},
                                        pngs);
  for (const Shot& r : s) ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(s[1].err.find("unknown scene \"nowhere\""), std::string::npos) << s[1].err;
  EXPECT_TRUE(s[1].png == s[0].png);
  EXPECT_FALSE(s[2].png == s[0].png);
}

TEST(ScreenshotTool, RefusedSizesAndUnwritablePathsEndWithCodeOne) {
  ScratchDir dir;
  struct Case {
    std::string size;
    int code;
  } cases[] = {{"63x600", 1}, {"600x8193", 1}, {"0x0", 1}, {"1280x", 1}, {"64x64", 0}, {"1280X720", 0}, {"1280", 0}};
  std::vector<std::vector<std::string>> runs;
  std::vector<std::string> pngs;
  for (size_t i = 0; i < std::size(cases); ++i) {
    pngs.push_back(dir.file(std::string("s") + std::to_string(i) + ".png"));
    runs.push_back({"--size", cases[i].size, "--out", pngs.back()});
  }
  const std::string nowhere = dir.file("no/such/folder/x.png");
  runs.push_back({"--size", "320x200", "--out", nowhere});
  pngs.push_back("");
  // An unknown option is reported and skipped.
  runs.push_back({"--colour", "red", "--size", "320x200", "--out", dir.file("c.png")});
  pngs.push_back(dir.file("c.png"));
  const std::vector<Shot> s = shoot_all(runs, pngs);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& k = cases[i];
    EXPECT_EQ(s[i].code, k.code) << k.size << "\n" << s[i].err;
    if (k.code == 1) {
      EXPECT_NE(s[i].err.find("size \"" + k.size + "\" refused"), std::string::npos) << s[i].err;
      EXPECT_EQ(s[i].png, "") << "no image for a refused size";
    }
  }
  EXPECT_EQ(png_size(s[4].png), std::make_pair(64u, 64u));
  // A size without a lower-case x leaves the window as it is.
  EXPECT_EQ(png_size(s[5].png), std::make_pair(1920u, 1080u));
  EXPECT_EQ(png_size(s[6].png), std::make_pair(1920u, 1080u));
  const Shot& unwritable = s[std::size(cases)];
  EXPECT_EQ(unwritable.code, 1);
  // The line carries the image writer's own reason, which names the path.
  EXPECT_NE(unwritable.out.find("[screenshot] " + nowhere + " (overview) -> error: "), std::string::npos)
      << unwritable.out;
  EXPECT_NE(unwritable.out.find(nowhere, unwritable.out.find("-> error: ")), std::string::npos) << unwritable.out;
  const Shot& odd = s.back();
  EXPECT_EQ(odd.code, 0);
  EXPECT_NE(odd.err.find("unknown option or missing value: --colour"), std::string::npos) << odd.err;
}

TEST(ScreenshotTool, TheDefaultImageGoesToTheUserFolderAndTheRunLeavesNothingElse) {
  ScratchDir dir;
  const std::string home = dir.file("data");
  fs::create_directories(home);
  const ChildOptions o{{{"XDG_DATA_HOME", home}}, "", 120};
  const std::vector<Shot> s = shoot_all({{"--size", "320x200", "--locale", "en"}}, {""}, o);
  ASSERT_EQ(s[0].code, 0) << s[0].err;
  const std::string png = home + "/vh/client_screenshot.png";
  EXPECT_TRUE(has_line(s[0].out, "[screenshot] " + png + " (overview) -> OK")) << s[0].out;
  EXPECT_EQ(png_size(read_text_file(png)), std::make_pair(320u, 200u));
  // Neither settings nor a session reach the player's folder: the image only.
  std::vector<std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(home))
    if (e.is_regular_file()) files.push_back(e.path().string());
  EXPECT_EQ(files, std::vector<std::string>{png});
}

TEST(ScreenshotTool, HelpListsTheOptionsAndTheStagedScenesOnly) {
  const Shot r = shoot({"--help"}, "");
  EXPECT_EQ(r.code, 0);
  for (const char* part : {"--scene", "--size", "--out", "--locale"}) EXPECT_NE(r.out.find(part), std::string::npos);
  // The scene lines, word by word.
  std::vector<std::string> listed;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);)
    if (line.find(" scenes:") != std::string::npos) {
      std::istringstream words(line.substr(line.find(':') + 1));
      for (std::string w; words >> w;) listed.push_back(w);
    }
  for (const char* staged : {"overview", "march", "teams", "fx", "home", "lobby", "lobbyia", "party", "partydoor", "lobbychat", "podium", "skins", "shop", "ladder", "profile", "season"})
    EXPECT_NE(std::find(listed.begin(), listed.end(), staged), listed.end()) << staged;
  for (const char* unstaged : {"social", "squads", "squadleave"})
    EXPECT_EQ(std::find(listed.begin(), listed.end(), unstaged), listed.end()) << unstaged;
}

TEST(ScreenshotTool, AnUnstagedSceneOfTheCatalogueEndsWithCodeOneAndNoImage) {
  ScratchDir dir;
  std::vector<std::vector<std::string>> runs;
  std::vector<std::string> pngs;
  const std::vector<std::string> names{"social", "squads", "squadleave"};
  for (const std::string& name : names) {
    pngs.push_back(dir.file(name + ".png"));
    runs.push_back({"--scene", name, "--size", "320x200", "--out", pngs.back()});
  }
  const std::vector<Shot> s = shoot_all(runs, pngs);
  for (size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(s[i].code, 1);
    EXPECT_EQ(s[i].err, "vh_screenshot: scene \"" + names[i] + "\" is not staged yet (--help lists the staged scenes)\n");
    EXPECT_EQ(s[i].png, "");
  }
}

/// The home screen's scenes and the two match overlays: two runs give the
/// same bytes in each language, and the two languages differ.
class HomeScenes : public testing::TestWithParam<const char*> {};

TEST_P(HomeScenes, TwoRunsGiveTheSameImageInFrenchAndInEnglish) {
  ScratchDir dir;
  const std::string scene = GetParam();
  std::vector<std::vector<std::string>> runs;
  std::vector<std::string> pngs;
  for (const char* locale : {"fr", "en"})
    for (const char* run : {"a", "b"}) {
      pngs.push_back(dir.file(scene + "_" + locale + "_" + run + ".png"));
      runs.push_back({"--scene", scene, "--size", "1920x1080", "--locale", locale, "--out", pngs.back()});
    }
  const std::vector<Shot> shots = shoot_all(runs, pngs);
  for (size_t i = 0; i < shots.size(); ++i) {
    ASSERT_EQ(shots[i].code, 0) << pngs[i] << "\n" << shots[i].out << shots[i].err;
    EXPECT_EQ(shots[i].err, "") << pngs[i];
  }
  EXPECT_EQ(png_size(shots[0].png), std::make_pair(1920u, 1080u));
  EXPECT_TRUE(shots[0].png == shots[1].png) << scene << " in French: two runs differ";
  EXPECT_TRUE(shots[2].png == shots[3].png) << scene << " in English: two runs differ";
  EXPECT_FALSE(shots[0].png == shots[2].png) << scene << ": the English image shows the French texts";
}

INSTANTIATE_TEST_SUITE_P(ScreenshotTool, HomeScenes,
                         testing::Values("home", "options", "auth", "claim", "news", "welcome", "igoptions",
                                         "tutorial"));
INSTANTIATE_TEST_SUITE_P(ShopScenes, HomeScenes, testing::Values("shop", "shopatelier", "shopgems", "shopreward"));

/// The skins page, the windows over the home page and the private rooms on
/// the play page: in each language, two runs give the same bytes at a
/// landscape and a portrait size, and the languages differ at both sizes.
class WindowScenes : public testing::TestWithParam<const char*> {};

TEST_P(WindowScenes, TwoRunsGiveTheSameImageInBothLanguagesAtBothSizes) {
  ScratchDir dir;
  const std::string scene = GetParam();
  std::vector<std::string> wide_of, tall_of;
  for (const char* locale : {"fr", "en"}) {
    std::vector<std::vector<std::string>> runs;
    std::vector<std::string> pngs;
    for (const char* size : {"1920x1080", "1080x1920"})
      for (const char* run : {"a", "b"}) {
        pngs.push_back(dir.file(scene + "_" + locale + "_" + size + "_" + run + ".png"));
        runs.push_back({"--scene", scene, "--size", size, "--locale", locale, "--out", pngs.back()});
      }
    const std::vector<Shot> shots = shoot_all(runs, pngs);
    for (size_t i = 0; i < shots.size(); ++i) {
      ASSERT_EQ(shots[i].code, 0) << pngs[i] << "\n" << shots[i].out << shots[i].err;
      EXPECT_EQ(shots[i].err, "") << pngs[i];
    }
    EXPECT_EQ(png_size(shots[0].png), std::make_pair(1920u, 1080u));
    EXPECT_EQ(png_size(shots[2].png), std::make_pair(1080u, 1920u));
    EXPECT_TRUE(shots[0].png == shots[1].png) << scene << " " << locale << " 1920x1080: two runs differ";
    EXPECT_TRUE(shots[2].png == shots[3].png) << scene << " " << locale << " 1080x1920: two runs differ";
    wide_of.push_back(shots[0].png);
    tall_of.push_back(shots[2].png);
  }
  EXPECT_FALSE(wide_of[0] == wide_of[1]) << scene << " 1920x1080: the English image shows the French texts";
  EXPECT_FALSE(tall_of[0] == tall_of[1]) << scene << " 1080x1920: the English image shows the French texts";
}

INSTANTIATE_TEST_SUITE_P(SkinScenes, WindowScenes,
                         testing::Values("skins", "kinghair", "standard", "unitskins", "bldskins"));
INSTANTIATE_TEST_SUITE_P(ScreenshotTool, WindowScenes, testing::Values("ladder", "profile", "profilefriend", "season"));
INSTANTIATE_TEST_SUITE_P(RoomScenes, WindowScenes, testing::Values("lobbychat", "partydoor"));

}  // namespace
}  // namespace vh
