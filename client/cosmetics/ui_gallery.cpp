// The gallery: the page "controls" shows every control of the platform
// layer, the page "kit" every builder of the widget kit, the page
// "cosmetics" composed kings and banners. With --screenshot
// FILE it renders one frame headless (no display needed) at --size WxH and
// saves it as PNG; otherwise it opens a window.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "client/cosmetics/KingAvatar.h"
#include "client/cosmetics/KingSkins.h"
#include "client/cosmetics/StandardBanner.h"
#include "client/cosmetics/KitGallery.h"
#include "client/kit/UiTheme.h"
#include "client/services/ClientSettings.h"
#include "client/services/Emotes.h"
#include "client/services/I18n.h"
#include "core/CliArgs.h"
#include "core/ProgramPaths.h"
#include "platform/Display.h"
#include "platform/SceneTree.h"
#include "platform/UiScale.h"
#include "platform/gallery/Gallery.h"

using namespace vh::ui;

namespace {
const char* USAGE = "ui_gallery [--screenshot FILE] [--size WxH] [--font FILE.ttf] [--page controls|kit|cosmetics]";

vh::CliTable options() {
  return {
      {"screenshot", "", "render one frame headless to this PNG file (empty: open a window)"},
      {"size", "1920x1080", "size of the window or the picture"},
      {"font", Gallery::default_font_path(), "font of the controls page"},
      {"page", "controls", "page to show: controls, kit or cosmetics"},
  };
}

/// A refused command line: what is wrong, then the usage line.
int refuse(const std::string& why) {
  std::fprintf(stderr, "ui_gallery: %s\nusage: %s\n", why.c_str(), USAGE);
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  const vh::CliTable table = options();
  const std::vector<std::string> args = vh::CliArgs::args_of(argc, argv);
  if (vh::CliArgs::answer_help(table, args, USAGE,
                               "Shows the platform's controls or the widget kit in a window, or renders one frame "
                               "to a PNG file."))
    return 0;
  std::string error;
  const vh::Value opt = vh::CliArgs::parse_strict(table, args, error);
  if (!error.empty()) return refuse(error);
  const std::string shot = vh::read_text(opt, "screenshot"), font_path = vh::read_text(opt, "font"),
                    page = vh::read_text(opt, "page"), size = vh::read_text(opt, "size");
  int w = 0, h = 0;
  if (std::sscanf(size.c_str(), "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0 || w > 16384 || h > 16384)
    return refuse("--size takes WxH, 1 to 16384 pixels per side (got \"" + size + "\")");
  if (page != "controls" && page != "kit" && page != "cosmetics")
    return refuse("--page takes controls, kit or cosmetics (got \"" + page + "\")");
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
  vh::client::KingAvatar kings(art, vh::packaged_data_dir() + "/" + vh::KingModel::FILE_NAME);
  vh::client::StandardBanner banners(art, vh::packaged_data_dir() + "/" + vh::StandardModel::FILE_NAME);
  vh::client::UiTheme theme;
  // The gallery shows the French source texts; nothing is read from or
  // written to the player's settings.
  vh::client::ClientSettings settings;
  vh::client::I18n i18n({}, settings);
  vh::client::ClientContext context;
  context.settings = &settings;
  context.i18n = &i18n;
  context.emotes = &emotes;
  context.skins = &skins;
  context.cosmetic_art = &art;
  context.kings = &kings;
  context.banners = &banners;
  context.theme = &theme;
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
