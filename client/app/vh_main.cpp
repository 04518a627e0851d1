// The game: a desktop window on the platform layer running the client root
// and its frame loop. The client refuses to start on game data or a first
// map with errors: every error goes to the error stream and the exit code
// is 1. Its options are the table below (`--help` lists them); a bad
// command line exits 2 before any window opens.
#include <cstdio>
#include <string>
#include <vector>

#include "client/app/ClientMain.h"
#include "core/CliArgs.h"
#include "platform/Display.h"
#include "platform/SceneTree.h"

using namespace vh;

namespace {

const char* USAGE = "vh [--backend URL]";
const char* SUMMARY = "The game: opens its window on the home screen.";
const CliTable OPTIONS{
    {"backend", "http://127.0.0.1:8000/api", "address of the backend service"},
};

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args = CliArgs::args_of(argc, argv);
  if (CliArgs::answer_help(OPTIONS, args, USAGE, SUMMARY)) return 0;
  std::vector<std::string> skipped;
  const Value opt = CliArgs::parse(OPTIONS, args, skipped);
  if (!skipped.empty()) {
    std::fprintf(stderr, "vh: unknown option or missing value: %s\n%s", skipped.front().c_str(),
                 CliArgs::help_text(USAGE, SUMMARY, OPTIONS).c_str());
    return 2;
  }
  client::ClientOptions options;
  options.headless = false;
  options.base_url = read_text(opt, "backend");
  // The backend client speaks plain HTTP to a host: say so now rather than
  // failing every request later.
  if (options.base_url.rfind("http://", 0) != 0 || options.base_url.size() <= 7) {
    std::fprintf(stderr, "vh: --backend needs an http:// address, not \"%s\"\n", options.base_url.c_str());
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
