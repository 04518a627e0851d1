#pragma once
// A whole client running offline on a headless 1920 × 1080 display, for the
// benches that time what a player's frame costs on one of its pages.

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "client/app/ClientMain.h"
#include "platform/Display.h"
#include "platform/SceneTree.h"

namespace vh::bench {

/// A scratch folder of this process for one bench program ("vh_<name>_<pid>"),
/// made on first use.
inline std::string scratch_dir(const std::string& name) {
  const auto d = std::filesystem::temp_directory_path() / ("vh_" + name + "_" + std::to_string(::getpid()));
  std::filesystem::create_directories(d);
  return d.string();
}

/// The client's options for a run in `scratch`: its user folder there, a
/// backend address nobody answers, no window.
inline client::ClientOptions offline_options(const std::string& scratch) {
  client::ClientOptions o;
  o.user_dir = scratch + "/user";
  o.settings_dir = scratch + "/settings";
  o.base_url = "http://127.0.0.1:9/api";
  o.headless = true;
  return o;
}

/// The client started on the home screen without a guest account, its first
/// frame drawn; its settings live in `scratch`.
struct RunningClient {
  std::unique_ptr<ui::Display> display = ui::Display::open({1920, 1080, true});
  ui::SceneTree tree;
  client::ClientMain* root = nullptr;

  explicit RunningClient(const std::string& scratch) {
    display->attach(tree);
    tree.set_flag(client::ClientMain::NO_AUTO_GUEST_FLAG, true);
    root = tree.root().make_child<client::ClientMain>(offline_options(scratch));
    tree.frame(0);
    display->render();
  }
  ~RunningClient() {
    root->shut_down(60);
    root->queue_free();
    tree.flush_frees();
  }
  RunningClient(const RunningClient&) = delete;
  RunningClient& operator=(const RunningClient&) = delete;

  client::MenuScreens* menus() { return root->ui()->menus(); }
  /// `n` frames of the loop, each drawn.
  void frame(int n = 1) {
    for (int i = 0; i < n; ++i) {
      tree.frame(1.0 / 60);
      display->render();
    }
  }
};

}  // namespace vh::bench
