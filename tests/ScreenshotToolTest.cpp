// The screenshot program run as a child process: each match scene rendered
// twice gives the same bytes, at a landscape and a portrait size; refused
// sizes, unknown scenes and unwritable paths give the promised exit codes
// and messages.
#include <gtest/gtest.h>

#include "tests/ChildProcess.h"

namespace vh {
namespace {

using namespace testing_support;

struct Shot {
  int code = -1;
  std::string out, err, png;
};

Shot shoot(const std::vector<std::string>& args, const std::string& png) {
  Child child("vh_screenshot", args, ChildOptions{{}, "", 120});
  Shot r;
  r.code = child.wait();
  r.out = child.out();
  r.err = child.err();
  r.png = png.empty() ? "" : read_all(png);
  return r;
}

bool is_png(const std::string& bytes) { return bytes.size() > 8 && bytes.compare(1, 3, "PNG") == 0; }

TEST(ScreenshotTool, EachMatchSceneGivesTheSameImageTwice) {
  ScratchDir dir;
  for (const char* size : {"1920x1080", "720x1280"}) {
    for (const char* scene : {"overview", "march", "teams", "fx"}) {
      const std::string name = std::string(scene) + "_" + size;
      const std::string a = dir.file(name + "_a.png"), b = dir.file(name + "_b.png");
      const Shot first = shoot({"--scene", scene, "--size", size, "--out", a}, a);
      const Shot second = shoot({"--scene", scene, "--size", size, "--out", b}, b);
      ASSERT_EQ(first.code, 0) << name << "\n" << first.out << first.err;
      ASSERT_EQ(second.code, 0) << name << "\n" << second.err;
      EXPECT_TRUE(has_line(first.out, "[screenshot] " + a + " (" + scene + ") -> OK")) << first.out;
      EXPECT_TRUE(is_png(first.png)) << name;
      EXPECT_TRUE(first.png == second.png) << name << ": two runs differ";
      EXPECT_EQ(first.err, "") << name;
    }
  }
}

TEST(ScreenshotTool, ScenesDifferAndAnUnknownSceneFallsBackToTheOverviewWithAWarning) {
  ScratchDir dir;
  const Shot overview = shoot({"--scene", "overview", "--size", "640x360", "--out", dir.file("o.png")}, dir.file("o.png"));
  const Shot unknown = shoot({"--scene", "nowhere", "--size", "640x360", "--out", dir.file("u.png")}, dir.file("u.png"));
  const Shot march = shoot({"--scene", "march", "--size", "640x360", "--out", dir.file("m.png")}, dir.file("m.png"));
  ASSERT_EQ(overview.code, 0) << overview.err;
  ASSERT_EQ(unknown.code, 0) << unknown.err;
  EXPECT_NE(unknown.err.find("unknown scene \"nowhere\""), std::string::npos) << unknown.err;
  EXPECT_TRUE(unknown.png == overview.png);
  EXPECT_FALSE(march.png == overview.png);
}

TEST(ScreenshotTool, RefusedSizesAndUnwritablePathsEndWithCodeOne) {
  ScratchDir dir;
  struct Case {
    std::string size;
    int code;
  } cases[] = {{"63x600", 1}, {"600x8193", 1}, {"0x0", 1}, {"1280x", 1}, {"64x64", 0}, {"1280X720", 0}};
  for (const Case& k : cases) {
    const std::string png = dir.file("s.png");
    std::remove(png.c_str());
    const Shot r = shoot({"--size", k.size, "--out", png}, png);
    EXPECT_EQ(r.code, k.code) << k.size << "\n" << r.err;
    if (k.code == 1) {
      EXPECT_NE(r.err.find("size \"" + k.size + "\" refused"), std::string::npos) << r.err;
      EXPECT_EQ(r.png, "") << "no image for a refused size";
    }
  }
  const std::string nowhere = dir.file("no/such/folder/x.png");
  const Shot r = shoot({"--size", "320x200", "--out", nowhere}, "");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("[screenshot] " + nowhere + " (overview) -> error"), std::string::npos) << r.out;
  // An unknown option is reported and skipped.
  const Shot odd = shoot({"--colour", "red", "--size", "320x200", "--out", dir.file("c.png")}, dir.file("c.png"));
  EXPECT_EQ(odd.code, 0);
  EXPECT_NE(odd.err.find("unknown option or missing value: --colour"), std::string::npos) << odd.err;
}

TEST(ScreenshotTool, HelpListsTheOptionsAndTheScenes) {
  const Shot r = shoot({"--help"}, "");
  EXPECT_EQ(r.code, 0);
  for (const char* part : {"--scene", "--size", "--out", "--locale", "overview", "march", "teams", "fx"})
    EXPECT_NE(r.out.find(part), std::string::npos) << part;
}

}  // namespace
}  // namespace vh
