// Every staged scene of the screenshot tool's table, run as child processes:
// in French and in English, at a landscape and a portrait size, two runs give
// the same bytes, an image of the size asked for, the OK line and nothing on
// the error stream, and the two languages give different images. Then every
// staged scene shows a picture of its own: two scenes with the same bytes
// mean one of them staged nothing (its image is the bare start-up screen) or
// was captured before its staging showed.
//
// The scenes are read from the tool's own table, so a scene joins these
// tests as soon as its row has its staging. Four programs run at once, each
// holding a few hundred megabytes under the sanitizers.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "client/screenshot/ScreenshotTool.h"
#include "tests/ChildProcess.h"

namespace vh {
namespace {

using namespace testing_support;
using client::ScreenshotTool;

constexpr size_t AT_ONCE = 4;

/// The staged scenes, in the table's order.
std::vector<std::string> staged_scenes() {
  std::vector<std::string> names;
  for (const ScreenshotTool::Scene& s : ScreenshotTool::SCENES())
    if (s.staged()) names.push_back(s.name);
  return names;
}

struct Shot {
  std::vector<std::string> args;
  std::string png;  ///< the image's path
  int code = -1;
  std::string out, err, bytes;
};

/// Runs the shots `AT_ONCE` at a time; each one's image is read once its
/// program has ended.
void shoot(std::vector<Shot>& shots) {
  for (size_t first = 0; first < shots.size(); first += AT_ONCE) {
    const size_t last = std::min(shots.size(), first + AT_ONCE);
    std::vector<std::unique_ptr<Child>> children;
    for (size_t i = first; i < last; ++i)
      children.push_back(std::make_unique<Child>("vh_screenshot", shots[i].args, ChildOptions{{}, "", 180}));
    for (size_t i = first; i < last; ++i) {
      Child& c = *children[i - first];
      shots[i].code = c.wait();
      shots[i].out = c.out();
      shots[i].err = c.err();
      shots[i].bytes = read_text_file(shots[i].png);
    }
  }
}

Shot shot_of(ScratchDir& dir, const std::string& scene, const std::string& locale, const std::string& size,
             const std::string& run) {
  Shot s;
  s.png = dir.file(scene + "_" + locale + "_" + size + "_" + run + ".png");
  s.args = {"--scene", scene, "--size", size, "--locale", locale, "--out", s.png};
  return s;
}

class EveryScene : public testing::TestWithParam<std::string> {};

TEST_P(EveryScene, TwoRunsGiveTheSameImageInBothLanguagesAtBothSizes) {
  ScratchDir dir;
  const std::string scene = GetParam();
  struct Size {
    const char* text;
    uint32_t w, h;
  };
  const Size sizes[] = {{"1920x1080", 1920, 1080}, {"1080x1920", 1080, 1920}};
  std::vector<Shot> shots;
  for (const char* locale : {"fr", "en"})
    for (const Size& size : sizes)
      for (const char* run : {"a", "b"}) shots.push_back(shot_of(dir, scene, locale, size.text, run));
  shoot(shots);
  for (const Shot& s : shots) {
    ASSERT_EQ(s.code, 0) << s.png << "\n" << s.out << s.err;
    EXPECT_TRUE(has_line(s.out, "[screenshot] " + s.png + " (" + scene + ") -> OK")) << s.out;
    EXPECT_EQ(s.err, "") << s.png;
  }
  // shots: fr wide a, b, fr tall a, b, en wide a, b, en tall a, b.
  for (size_t i = 0; i < shots.size(); i += 2) {
    const Size& size = sizes[(i / 2) % 2];
    EXPECT_EQ(png_size(shots[i].bytes), std::make_pair(size.w, size.h)) << shots[i].png;
    EXPECT_TRUE(shots[i].bytes == shots[i + 1].bytes) << shots[i].png << ": two runs differ";
  }
  EXPECT_FALSE(shots[0].bytes == shots[4].bytes) << scene << " 1920x1080: the English image shows the French texts";
  EXPECT_FALSE(shots[2].bytes == shots[6].bytes) << scene << " 1080x1920: the English image shows the French texts";
}

INSTANTIATE_TEST_SUITE_P(Scenes, EveryScene, testing::ValuesIn(staged_scenes()),
                         [](const testing::TestParamInfo<std::string>& p) { return p.param; });

TEST(SceneCatalogue, EveryStagedSceneShowsAPictureOfItsOwn) {
  ScratchDir dir;
  std::vector<Shot> shots;
  for (const std::string& scene : staged_scenes()) shots.push_back(shot_of(dir, scene, "fr", "1080x1920", "a"));
  shoot(shots);
  std::map<std::string, std::vector<std::string>> scenes_of;  // image bytes -> scenes
  for (size_t i = 0; i < shots.size(); ++i) {
    ASSERT_EQ(shots[i].code, 0) << shots[i].png << "\n" << shots[i].err;
    scenes_of[shots[i].bytes].push_back(shots[i].args[1]);
  }
  for (const auto& [bytes, scenes] : scenes_of) {
    std::string names;
    for (const std::string& s : scenes) names += " " + s;
    EXPECT_EQ(scenes.size(), 1u) << "these scenes show the same picture:" << names;
  }
}

}  // namespace
}  // namespace vh
