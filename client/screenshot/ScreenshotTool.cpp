/*
 * Starts a client inside the scene tree and brings it to one staged picture, driven by a frame
 * counter. Frame 1 does all the setup, and the branch taken there depends on the scene's row: a
 * menu scene is staged on the running client, while a match scene gets a single snapshot of a demo
 * simulation with the client's frame loop switched off. Failures collect in one error text, which
 * the driving program polls after each frame to stop early.
 */
#include "client/screenshot/ScreenshotTool.h"

#include <cstdio>

#include "client/app/ClientMain.h"
#include "client/kit/LanguageBinding.h"
#include "client/flows/MatchViewController.h"
#include "client/screens/GameUi.h"
#include "net/NetSnapshot.h"
#include "platform/SceneTree.h"

namespace vh::client {

const ScreenshotTool::Scene* ScreenshotTool::scene(const std::string& name) {
  for (const Scene& s : SCENES())
    if (name == s.name) return &s;
  return nullptr;
}

// A name in no row counts as a match scene, which is how set_up() falls back to the plain 1v1
// demo.
bool ScreenshotTool::is_menu_scene(const std::string& name) {
  const Scene* s = scene(name);
  return s && s->menu;
}

// Splits at the first 'x' and ends the height at a second one, so "1280x720x2" gives 1280 and 720.
// Without an 'x' the function leaves w and h untouched. A side with no digits reads as 0, which
// the caller's range check refuses.
bool ScreenshotTool::read_size(const std::string& text, int& w, int& h) {
  const size_t x = text.find('x');
  if (x == std::string::npos) return false;
  // Digits only count; any other character is skipped.
  auto whole = [](const std::string& s) {
    // The bound on n stops the growth at seven digits, so the result fits an int however long the
    // text is.
    long long n = 0;
    for (char c : s)
      if (c >= '0' && c <= '9' && n < 1000000) n = n * 10 + (c - '0');
    return int(n);
  };
  w = whole(text.substr(0, x));
  const size_t next = text.find('x', x + 1);
  h = whole(text.substr(x + 1, next == std::string::npos ? std::string::npos : next - x - 1));
  return true;
}

// settings_dir_ falls back to the member user_dir_, not the parameter, which has been moved from
// by then. This relies on user_dir_ being declared before settings_dir_.
ScreenshotTool::ScreenshotTool(ScreenshotOptions options, std::string data_dir, std::string user_dir,
                               std::string settings_dir, std::string system_language)
    : Node("ScreenshotTool"),
      options_(std::move(options)),
      data_dir_(std::move(data_dir)),
      user_dir_(std::move(user_dir)),
      settings_dir_(settings_dir.empty() ? user_dir_ : std::move(settings_dir)),
      system_language_(std::move(system_language)) {}

GameUi* ScreenshotTool::ui() const { return _main ? _main->ui() : nullptr; }

MenuScreens* ScreenshotTool::menus() const {
  GameUi* u = ui();
  return u ? u->menus() : nullptr;
}

MatchViewController* ScreenshotTool::view_control() const {
  return _main ? dynamic_cast<MatchViewController*>(&_main->view_control()) : nullptr;
}

// Anything but a boolean true under "ok" counts as a refusal, a missing key included. The first
// refusal is kept, since later ones may just follow from it.
void ScreenshotTool::demo_check(const Value& result, const std::string& what) {
  const Value& ok = member(result, "ok");
  if (ok.is_boolean() && ok.get<bool>()) return;
  const Value& why = member(result, "error");
  if (error_.empty())
    error_ = "the rules engine refused " + what + ": " + (why.is_string() ? why.get<std::string>() : result.dump());
}

void ScreenshotTool::on_frame(double) {
  if (finished()) return;
  ++_frame;
  if (_frame == 1) set_up();
  if (_frame == FX_FRAME && _main && error_.empty()) {
    const Scene* row = scene(options_.scene);
    if (row && !row->menu && row->late) row->late(*this);
  }
}

void ScreenshotTool::set_up() {
  ui::SceneTree* t = tree();
  // The client makes no guest account and opens no onboarding.
  t->set_flag(ClientMain::NO_AUTO_GUEST_FLAG, true);
  ClientOptions client;
  client.data_dir = data_dir_;
  client.user_dir = user_dir_;
  client.settings_dir = settings_dir_;
  client.system_language = system_language_;
  client.headless = true;
  _main = t->root().make_child<ClientMain>(client);
  if (!_main->started()) {
    for (const std::string& e : _main->start_errors()) error_ += (error_.empty() ? "" : "; ") + e;
    // The text must not stay empty here: an empty error means success to the driving program.
    if (error_.empty()) error_ = "the client did not start";
    return;
  }
  // This run's language only: the settings keep theirs.
  if (!options_.locale.empty()) change_language(*_main->context().i18n, tree(), options_.locale, false);
  _main->connector().player_id = 0;
  _main->connector().team = 0;
  if (is_menu_scene(options_.scene)) {
    // Menu scenes leave here, before the frame loop is switched off, so the client goes on running
    // its own frames.
    _stage();
    return;
  }
  // A match scene: the root's own frame loop stays off for the whole run,
  // so the one snapshot below is never replaced and nothing is sent.
  _main->connector().status = NetClient::Status::PLAYING;
  _main->set_frame_enabled(false);
  const Scene* row = scene(options_.scene);
  const bool teams = row && row->teams;
  if (teams && !_main->load_map("map_2v2")) {
    error_ = "cannot load the map map_2v2";
    return;
  }
  Simulation sim = teams ? _teams_sim() : _demo_sim();
  if (row && row->change) row->change(*this, sim);
  // A refused demo command ends the setup before a wrong match is shown.
  if (!error_.empty()) return;
  // The snapshot comes first, then the screen that draws it, then the row's stage function, which
  // can count on both.
  _main->apply_snapshot(NetSnapshot::build(sim, 0));
  if (GameUi* u = _main->ui()) u->show_screen("game");
  _stage();
}

void ScreenshotTool::_stage() {
  const Scene* row = scene(options_.scene);
  if (row && row->stage) row->stage(*this);
}

}  // namespace vh::client
