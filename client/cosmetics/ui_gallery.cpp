// The gallery: the page "controls" shows every control of the platform
// layer, the page "kit" every builder of the widget kit, the page
// "cosmetics" composed kings and banners. With --screenshot
// FILE it renders one frame headless (no display needed) at --size WxH and
// saves it as PNG; otherwise it opens a window.
#include <cstdio>
#include <cstring>
#include <string>

#include "client/cosmetics/KingAvatar.h"
#include "client/cosmetics/KingSkins.h"
#include "client/cosmetics/StandardBanner.h"
#include "client/cosmetics/KitGallery.h"
#include "client/services/Emotes.h"
#include "platform/Display.h"
#include "platform/SceneTree.h"
#include "platform/UiScale.h"
#include "platform/gallery/Gallery.h"

using namespace vh::ui;

namespace {
const char* USAGE = "usage: ui_gallery [--screenshot FILE] [--size WxH] [--font FILE.ttf] [--page controls|kit|cosmetics]\n";

int usage() {
  std::fputs(USAGE, stderr);
  return 2;
}

int help() {
  std::fputs(USAGE, stdout);
  std::printf(
      "Shows the platform's controls or the widget kit in a window, or renders one frame to a PNG file.\n\n"
      "options (default shown):\n"
      "  --screenshot \"\"     render one frame headless to this PNG file (empty: open a window)\n"
      "  --size 1920x1080    size of the window or the picture\n"
      "  --font FILE.ttf     font of the controls page (default: %s)\n"
      "  --page controls     page to show: controls, kit or cosmetics\n"
      "  --help, -h          print this help and exit\n",
      Gallery::default_font_path().c_str());
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  std::string shot, font_path = Gallery::default_font_path(), page = "controls";
  int w = 1920, h = 1080;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") return help();
    if ((a == "--screenshot" || a == "--size" || a == "--font" || a == "--page") && i + 1 >= argc) return usage();
    if (a == "--screenshot") {
      shot = argv[++i];
    } else if (a == "--size") {
      if (std::sscanf(argv[++i], "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0 || w > 16384 || h > 16384) return usage();
    } else if (a == "--font") {
      font_path = argv[++i];
    } else if (a == "--page") {
      page = argv[++i];
      if (page != "controls" && page != "kit" && page != "cosmetics") return usage();
    } else {
      return usage();
    }
  }
  auto font = Font::open(font_path);
  if (!font->valid()) {
    std::fprintf(stderr, "ui_gallery: cannot open font %s\n", font_path.c_str());
    return 1;
  }
  std::string err;
  auto display = Display::open({w, h, !shot.empty(), "Vh — galerie"}, &err);
  if (!display) {
    std::fprintf(stderr, "ui_gallery: %s\n", err.c_str());
    return 1;
  }
  SceneTree tree;
  display->attach(tree);
  vh::client::Emotes emotes;
  vh::client::CosmeticArt art;
  vh::client::KingSkins skins(art);
  vh::client::KingAvatar kings(art);
  vh::client::StandardBanner banners(art);
  vh::client::ClientContext context;
  context.emotes = &emotes;
  context.skins = &skins;
  context.cosmetic_art = &art;
  context.kings = &kings;
  context.banners = &banners;
  if (page == "kit") {
    vh::client::KitGallery::build(tree, context);
  } else if (page == "cosmetics") {
    vh::client::KitGallery::build_cosmetics(tree, context);
  } else {
    Gallery::build(tree, font);
  }
  if (!shot.empty()) {
    tree.frame(0);
    display->render();
    if (!display->save_png(shot)) {
      std::fprintf(stderr, "ui_gallery: cannot write %s\n", shot.c_str());
      return 1;
    }
    std::printf("ui_gallery: %dx%d saved to %s\n", w, h, shot.c_str());
    return 0;
  }
  tree.window().resized.connect([&] { UiScale::apply(&tree.window()); });
  while (display->pump()) {
    tree.frame();
    display->render();
    display->present();
  }
  return 0;
}
