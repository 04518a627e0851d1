// The game: a desktop window on the platform layer running the client root
// and its frame loop. The client refuses to start on game data or a first
// map with errors: every error goes to the error stream and the exit code
// is 1.
//
// Options:
//   --backend URL   the backend's address (default http://127.0.0.1:8000/api)
//   --help, -h      this text
#include <cstdio>
#include <cstring>
#include <string>

#include "client/app/ClientMain.h"
#include "client/kit/LanguageBinding.h"
#include "platform/Display.h"
#include "platform/SceneTree.h"

using namespace vh;

namespace {

void usage(std::FILE* to) {
  std::fprintf(to,
               "usage: vh [--backend URL]\n"
               "  --backend URL   address of the backend service (default http://127.0.0.1:8000/api)\n"
               "  --help, -h      show this text and exit\n");
}

}  // namespace

int main(int argc, char** argv) {
  client::ClientOptions options;
  options.headless = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      usage(stdout);
      return 0;
    }
    if (a == "--backend" && i + 1 < argc) {
      options.base_url = argv[++i];
      // The backend client speaks plain HTTP to a host: say so now rather
      // than failing every request later.
      if (options.base_url.rfind("http://", 0) != 0 || options.base_url.size() <= 7) {
        std::fprintf(stderr, "vh: --backend needs an http:// address, not \"%s\"\n", options.base_url.c_str());
        return 2;
      }
      continue;
    }
    std::fprintf(stderr, "vh: unknown option or missing value: %s\n", a.c_str());
    usage(stderr);
    return 2;
  }

  std::string error;
  ui::DisplayOptions display_options;
  display_options.width = 1600;
  display_options.height = 900;
  display_options.headless = false;
  display_options.title = "Vh";
  auto display = ui::Display::open(display_options, &error);
  if (!display) {
    std::fprintf(stderr, "vh: cannot open the window: %s\n", error.c_str());
    return 1;
  }
  ui::SceneTree tree;
  display->attach(tree);
  tree.set_clipboard(display->make_clipboard());
  client::LanguageBinding language;

  auto* root = tree.root().make_child<client::ClientMain>(options);
  if (!root->start_errors().empty()) {
    for (const std::string& e : root->start_errors()) std::fprintf(stderr, "vh: %s\n", e.c_str());
    return 1;
  }
  while (display->pump()) {
    tree.frame();
    display->render();
    display->present();
  }
  // Replies still on the way are let in for a moment before the end.
  root->shut_down(120);
  return 0;
}
