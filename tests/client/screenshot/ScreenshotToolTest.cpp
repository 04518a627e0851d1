// The screenshot program run as child processes, several at once: refused
// sizes, unknown scenes, scenes not staged yet and unwritable paths give the
// promised exit codes and messages; the help lists the staged scenes of the
// tool's table, and only those; the default image and the run's settings
// stay out of the player's own folder. (Every staged scene's images are
// checked by the scene tests, ScreenshotScenesTest.cpp.)
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>

#include "client/screenshot/ScreenshotTool.h"
#include "tests/ChildProcess.h"

namespace vh {
namespace {

using namespace testing_support;
using client::ScreenshotTool;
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
  // The scene lines, word by word, against the tool's table.
  std::vector<std::string> listed, staged;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);)
    if (line.find(" scenes:") != std::string::npos) {
      std::istringstream words(line.substr(line.find(':') + 1));
      for (std::string w; words >> w;) listed.push_back(w);
    }
  for (bool menu : {false, true})
    for (const ScreenshotTool::Scene& s : ScreenshotTool::SCENES())
      if (s.menu == menu && s.staged()) staged.push_back(s.name);
  EXPECT_EQ(listed, staged);
  for (const char* always : {"overview", "march", "teams", "fx", "home", "lobby", "podium", "skins", "shop", "ladder"})
    EXPECT_NE(std::find(listed.begin(), listed.end(), always), listed.end()) << always;
}

TEST(ScreenshotTool, AnUnstagedSceneOfTheCatalogueEndsWithCodeOneAndNoImage) {
  std::vector<std::string> names;
  for (const ScreenshotTool::Scene& s : ScreenshotTool::SCENES())
    if (!s.staged()) names.push_back(s.name);
  if (names.empty()) GTEST_SKIP() << "every scene of the catalogue is staged";
  ScratchDir dir;
  std::vector<std::vector<std::string>> runs;
  std::vector<std::string> pngs;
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

}  // namespace
}  // namespace vh
