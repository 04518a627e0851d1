// Shows the widget kit. With --screenshot FILE it renders one frame headless
// (no display needed) at --size WxH and saves it as PNG; otherwise it opens
// a window.
#include <cstdio>
#include <string>

#include "client/KitGallery.h"
#include "platform/Display.h"
#include "platform/SceneTree.h"
#include "platform/UiScale.h"

using namespace vh;
using namespace vh::ui;

// Returns 2 for a bad command line, 1 when the display cannot open or the picture cannot be
// written, and 0 otherwise.
int main(int argc, char** argv) {
  std::string shot;
  int w = 1920, h = 1080;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // An option given last, without its value, fails this test and ends in the usage message.
    if (a == "--screenshot" && i + 1 < argc) {
      shot = argv[++i];
    } else if (a == "--size" && i + 1 < argc && std::sscanf(argv[++i], "%dx%d", &w, &h) == 2 && w > 0 && h > 0 &&
               w <= 16384 && h <= 16384) {
    } else {
      std::fprintf(stderr, "usage: kit_gallery [--screenshot FILE] [--size WxH]\n");
      return 2;
    }
  }
  std::string err;
  // The third value is true when a screenshot was asked for, which selects the headless display.
  auto display = Display::open({w, h, !shot.empty(), "Vh — kit"}, &err);
  if (!display) {
    std::fprintf(stderr, "kit_gallery: %s\n", err.c_str());
    return 1;
  }
  SceneTree tree;
  display->attach(tree);
  client::KitGallery::build(tree);
  if (!shot.empty()) {
    // The tree runs one frame before rendering, with a step of 0.
    tree.frame(0);
    display->render();
    if (!display->save_png(shot)) {
      std::fprintf(stderr, "kit_gallery: cannot write %s\n", shot.c_str());
      return 1;
    }
    std::printf("kit_gallery: %dx%d saved to %s\n", w, h, shot.c_str());
    return 0;
  }
  // Reached only in window mode, where the user can change the size.
  tree.window().resized.connect([&] { UiScale::apply(&tree.window()); });
  while (display->pump()) {
    tree.frame();
    display->render();
    display->present();
  }
  return 0;
}
