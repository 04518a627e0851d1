// The screenshot tool: starts the whole client headless with no player and
// no backend, stages one scene, lets the client draw ten frames on a fixed
// step of 1/60 s and writes the rendered window as a PNG image. Each run has
// a fresh private user folder (removed at the end), so the same scene always
// gives the same image and the player's own settings are never touched.
//
//   vh_screenshot --scene march --size 1920x1080 --out march.png
//
// Exit code 0 when the image was written; 1 for a refused size, a scene not
// staged yet, a demo command the rules engine refused, or an image that
// could not be written.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "client/app/ClientMain.h"
#include "client/screenshot/ScreenshotTool.h"
#include "core/CliArgs.h"
#include "core/ProgramPaths.h"
#include "platform/Display.h"
#include "platform/ManualClock.h"
#include "platform/SceneTree.h"

using namespace vh;
using client::ScreenshotTool;

namespace fs = std::filesystem;

namespace {

constexpr int DEFAULT_W = 1920, DEFAULT_H = 1080;

const char* USAGE = "vh_screenshot [--scene NAME] [--size WxH] [--out FILE.png] [--locale fr|en]";
const char* SUMMARY = "Renders one scene of the client headless and writes it as a PNG image.";
const CliTable OPTIONS{
    {"out", "", "path of the PNG image (empty: client_screenshot.png in the user data folder)"},
    {"scene", "overview", "scene to stage (listed below)"},
    {"size", "1920x1080", "window size, 64 to 8192 pixels per side"},
    {"locale", "", "language of this run, fr or en (empty: the client's own)"},
};

void help() {
  std::printf("%s", CliArgs::help_text(USAGE, SUMMARY, OPTIONS).c_str());
  for (bool menu : {false, true}) {
    std::printf("\n%s scenes:", menu ? "menu" : "match");
    for (const auto& s : ScreenshotTool::SCENES())
      if (s.menu == menu && s.staged()) std::printf(" %s", s.name);
    std::printf("\n");
  }
}

/// A fresh private user folder: $XDG_DATA_HOME points into it for the run.
std::string private_user_folder() {
  char pattern[] = "/tmp/vh_screenshot.XXXXXX";
  if (!mkdtemp(pattern)) return "";
  setenv("XDG_DATA_HOME", pattern, 1);
  return pattern;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args = CliArgs::args_of(argc, argv);
  if (CliArgs::wants_help(OPTIONS, args)) {
    help();
    return 0;
  }
  // What it does not know is reported and skipped.
  const Value opt = CliArgs::parse(CliArgs::defaults_of(OPTIONS), args);
  client::ScreenshotOptions options;
  options.out = read_text(opt, "out");
  options.scene = read_text(opt, "scene");
  options.size = read_text(opt, "size");
  options.locale = read_text(opt, "locale");
  const bool out_given = !options.out.empty();
  int w = DEFAULT_W, h = DEFAULT_H;
  if (ScreenshotTool::read_size(options.size, w, h) &&
      (w < ScreenshotTool::MIN_SIDE || w > ScreenshotTool::MAX_SIDE || h < ScreenshotTool::MIN_SIDE ||
       h > ScreenshotTool::MAX_SIDE)) {
    std::fprintf(stderr, "vh_screenshot: size \"%s\" refused: each side must be %d to %d pixels\n",
                 options.size.c_str(), ScreenshotTool::MIN_SIDE, ScreenshotTool::MAX_SIDE);
    return 1;
  }
  const ScreenshotTool::Scene* row = ScreenshotTool::scene(options.scene);
  if (!row)
    std::fprintf(stderr, "vh_screenshot: warning: unknown scene \"%s\", showing the overview\n", options.scene.c_str());
  if (row && !row->staged()) {
    // Its picture would be the signed-out home frame, not what it names.
    std::fprintf(stderr, "vh_screenshot: scene \"%s\" is not staged yet (--help lists the staged scenes)\n",
                 options.scene.c_str());
    return 1;
  }
  // The default image goes to the player's own data folder, chosen before
  // the run switches to its private one.
  if (!out_given) {
    const fs::path real = user_data_dir();
    std::error_code ec;
    fs::create_directories(real, ec);
    options.out = (real / "client_screenshot.png").string();
  }
  const std::string user_root = private_user_folder();
  if (user_root.empty()) {
    std::fprintf(stderr, "vh_screenshot: cannot make a private user folder in /tmp\n");
    return 1;
  }

  int code = 1;
  {
    // The tree outlives the display, which lets go of the tree's window
    // when it closes.
    ui::ManualClock clock;
    ui::SceneTree tree;
    tree.set_clock(&clock);
    std::string error;
    auto display = ui::Display::open({w, h, true, "Vh — capture"}, &error);
    if (!display) {
      std::fprintf(stderr, "vh_screenshot: cannot open the display: %s\n", error.c_str());
    } else {
      display->attach(tree);
      tree.set_clipboard(display->make_clipboard());
      auto* tool = tree.root().make_child<ScreenshotTool>(options, packaged_data_dir(), user_data_dir());
      while (!tool->finished() && tool->error().empty()) {
        clock.advance(ScreenshotTool::FRAME_STEP);
        tree.frame(ScreenshotTool::FRAME_STEP);
        display->render();
      }
      if (!tool->error().empty()) {
        std::fprintf(stderr, "vh_screenshot: %s\n", tool->error().c_str());
        std::printf("[screenshot] %s (%s) -> %s\n", options.out.c_str(), options.scene.c_str(), "not written");
      } else {
        std::string why;
        const bool saved = display->save_png(options.out, &why);
        std::printf("[screenshot] %s (%s) -> %s\n", options.out.c_str(), options.scene.c_str(),
                    saved ? "OK" : ("error: " + why).c_str());
        code = saved ? 0 : 1;
      }
      std::fflush(stdout);
      // Routines still waiting end before the client goes.
      if (tool->main()) tool->main()->shut_down(60);
    }
  }
  std::error_code ec;
  fs::remove_all(user_root, ec);
  return code;
}
