#include "client/app/ClientMain.h"

#include <boost/asio/io_context.hpp>
#include <cmath>

#include "client/flows/AccountFlow.h"
#include "client/kit/LanguageBinding.h"
#include "client/services/ClientSettings.h"
#include "client/services/DesktopHost.h"
#include "client/flows/HeroFlow.h"
#include "client/flows/SkinsFlow.h"
#include "client/services/I18n.h"
#include "client/flows/MatchViewController.h"
#include "client/flows/OrderController.h"
#include "client/flows/PartyFlow.h"
#include "client/flows/ShopFlow.h"
#include "client/flows/SocialFlow.h"
#include "client/flows/PendingHandlers.h"
#include "client/kit/UiTheme.h"
#include "core/ProgramPaths.h"
#include "platform/SceneTree.h"
#include "platform/UiScale.h"
#include "core/TextFormat.h"

namespace vh::client {

ClientMain::ClientMain(ClientOptions options)
    : Node("ClientMain"), options_(std::move(options)), ioc_(std::make_unique<boost::asio::io_context>()) {
  if (options_.data_dir.empty()) options_.data_dir = packaged_data_dir();
  if (options_.user_dir.empty()) options_.user_dir = user_data_dir();
  services_ = std::make_unique<ClientServices>(options_.data_dir, std::string(), options_.settings_dir);
  if (!options_.system_language.empty()) services_->i18n.set_system_language(options_.system_language);
  language_ = std::make_unique<LanguageBinding>(services_->i18n);
  services_->context().data = &data_;
  host_ = options_.host;
  if (!host_) {
    own_host_ = std::make_unique<DesktopHost>();
    host_ = own_host_.get();
  }
  api_ = std::make_unique<ApiClient>(*ioc_, frames_, *host_, options_.user_dir);
  api_->base_url = options_.base_url;
  api_->translate = [i18n = &services_->i18n](const std::string& s) { return i18n->t(s); };
  session_ = std::make_unique<SessionFlow>(*this);
  match_ = std::make_unique<MatchFlow>(*this);
  polls_ = std::make_unique<HomePolls>(*this);
  account_ = std::make_unique<AccountFlow>(
      *this, std::make_unique<HeroFlow>(
                 *this, std::make_unique<SkinsFlow>(*this, *api_, services_->i18n, [this] { return ui(); },
                                                     std::make_unique<ShopFlow>(*this, std::make_unique<PendingAccountHandlers>()))));
  // The room handlers answer the room calls and hand every other social call
  // on to the friends and squads handlers.
  social_ = std::make_unique<PartyFlow>(
      *this, std::make_unique<SocialFlow>(*this, std::make_unique<PendingSocialHandlers>()));
  view_ = std::make_unique<MatchViewController>(*this);
  orders_ = std::make_unique<OrderController>(*this);
  tutorial_ = std::make_unique<Tutorial>(services_->settings, services_->i18n);
  tutorial_->script_path = options_.data_dir + "/tutorial.json";
}

ClientMain::~ClientMain() {
  exiting_tree.disconnect("resize");
  if (resize_window_ && resize_connection_) resize_window_->resized.disconnect(resize_connection_);
  client_.close();
  // The audio goes with this node: nothing reaches it afterwards.
  if (audio_) {
    context().audio = nullptr;
    context().theme->click_sound() = {};
  }
  // The carriers run on our io_context: they go before it.
  api_.reset();
}

int64_t ClientMain::now_ms() const {
  return tree() ? static_cast<int64_t>(std::floor(tree()->now() * 1000.0)) : 0;
}

// --- start-up --------------------------------------------------------------------------------

void ClientMain::entered_tree() {
  if (!started_ && start_errors_.empty()) start_up();
}

void ClientMain::start_up() {
  // 1. The language, 2. the audio on this node.
  context().i18n->setup();
  tree()->notify(ui::Notice::LanguageChanged);
  GameAudioConfig audio;
  if (options_.audio_device) audio.device = options_.audio_device();
  audio.headless = options_.headless;
  audio.now_ms = [this] { return now_ms(); };
  audio.settings = context().settings;
  audio_ = GameAudio::create(std::move(audio));
  context().audio = audio_.get();
  context().theme->click_sound() = [a = audio_.get()] { a->ui_click(); };
  // 3. Fullscreen when asked (never in a browser), 4. the canvas for the window.
  ui::Window& window = tree()->window();
  const Value fullscreen = context().settings->value("fullscreen");
  if (!host_->is_browser() && fullscreen.is_boolean() && fullscreen.get<bool>()) window.set_fullscreen(true);
  ui::UiScale::apply(&window);
  // 5. The game data and the first map; the client does not start on
  // either's errors.
  data_ = SimData::load_from_dir(options_.data_dir);
  for (const std::string& e : data_.errors) start_errors_.push_back("game data: " + e);
  map_ = SimMap::load_from_file(options_.data_dir + "/maps/" + FIRST_MAP + ".json");
  for (const std::string& e : map_.errors) start_errors_.push_back(std::string("map ") + FIRST_MAP + ": " + e);
  if (!start_errors_.empty()) return;
  // 6. The backend client joins the scene (it picks its address then).
  api_->enter_scene();
  // 7. The screen host, given the data before it is added, routed to us.
  auto host = std::make_unique<GameUi>(context());
  host->setup(&data_);
  host->set_web_host(host_);
  host->action.connect([this](const std::string& kind, const Value& arg) { _on_ui_action(kind, arg); });
  ui_ = add(std::move(host))->ref<GameUi>();
  // 8. Window resizes reach the canvas, the screen host and the view.
  resize_connection_ = window.resized.connect([this] {
    if (!tree()) return;
    // A new canvas leaves the camera alone; the same canvas in a new
    // window size refits the view. The interface follows the visible size
    // either way (the panels scale to its width).
    const bool canvas_changed = ui::UiScale::apply(&tree()->window());
    if (GameUi* u = ui()) u->layout_changed();
    view_->resized(canvas_changed);
  });
  // The connection ends when this node leaves the tree.
  resize_window_ = &window;
  exiting_tree.connect("resize", [this] {
    if (resize_window_ && resize_connection_) resize_window_->resized.disconnect(resize_connection_);
    resize_window_ = nullptr;
    resize_connection_ = 0;
  });
  // 9. The view fitted to the map.
  view_->fit_view();
  started_ = true;
  // 10. A host program that embeds the client may turn the guest off.
  if (tree()->flag(NO_AUTO_GUEST_FLAG)) auto_guest_ = false;
  // 11. The stored session, answered during the frames.
  session_->resume();
  // 12. The onboarding on first launch.
  const Value onboarded = context().settings->value(GameUi::ONBOARDING_KEY);
  if (auto_guest_ && !(onboarded.is_boolean() && onboarded.get<bool>())) ui()->open_onboarding();
}

void ClientMain::settle(int max_frames) {
  for (int i = 0; i < max_frames; ++i) {
    if (frames_.waiting() == 0 && api_->in_flight() == 0) return;
    ioc_->poll();
    if (ioc_->stopped()) ioc_->restart();
    frames_.run_frame(1.0 / 60);
  }
}

void ClientMain::shut_down(int max_frames) {
  session_->close();
  match_->shut_down();
  settle(max_frames);
}

// --- frame loop ------------------------------------------------------------------------------

void ClientMain::on_frame(double dt) {
  if (!started_) return;
  ioc_->poll();
  if (ioc_->stopped()) ioc_->restart();
  frames_.run_frame(dt);
  if (audio_) audio_->frame(dt);
  GameUi* u = ui();
  // 1. Backend polling of the home screen, 2. the page retry.
  polls_->frame(dt);
  // 3. The connector, 4. the reconnection.
  client_.poll();
  match_->tick_reconnect(dt);
  // 5. The map the server names: loaded once; a map we do not have ends the
  // match with one toast.
  if (!client_.map_id.empty() && client_.map_id != map_.id && !match_->map_refused()) {
    if (!load_map(client_.map_id)) match_->refuse_map();
  }
  // 6. A new snapshot, else the status line alone.
  if (client_.snapshot_count != last_snapshot_ && client_.snapshot.is_object() && !client_.snapshot.empty()) {
    last_snapshot_ = client_.snapshot_count;
    apply_snapshot(client_.snapshot);
  } else if (u) {
    u->set_status(match_->status_text());
  }
  // 7. The screen for the connection's state.
  if (u) u->show_screen(match_->screen_for_status());
  // 8. New events, 9. results of commands, 10. the shake.
  const Value& events = client_.events;
  while (events.is_array() && event_cursor_ < events.size()) orders_->handle_event(events[event_cursor_++]);
  orders_->report_results();
  orders_->shake(dt);
}

// --- maps, status and screen -----------------------------------------------------------------

bool ClientMain::load_map(const std::string& map_id) {
  // Only plain ids become file names.
  SimMap loaded;
  if (is_plain_id(map_id)) loaded = SimMap::load_from_file(options_.data_dir + "/maps/" + map_id + ".json");
  if (!is_plain_id(map_id) || !loaded.errors.empty()) {
    toast(context().i18n->t("Carte inconnue : ") + map_id);
    return false;
  }
  map_ = std::move(loaded);
  view_->clear_view();
  view_->fit_view();
  return true;
}

void ClientMain::apply_snapshot(const Value& state) {
  records_ = MatchSnapshot::read(state);
  orders_->react_to_snapshot(records_);
  if (GameUi* u = ui()) u->update_state(records_, client_.player_id, client_.team, match_->status_text());
  view_->apply_snapshot(records_);
  orders_->snapshot_applied();
  if (tutorial_->running && tutorial_->on_snapshot(records_, client_.player_id)) {
    if (audio_) audio_->sfx("upgrade");
    match_->refresh_tutorial();
  }
}

void ClientMain::forget_snapshot() {
  records_ = MatchSnapshot();
  last_snapshot_ = client_.snapshot_count;
  event_cursor_ = client_.events.is_array() ? client_.events.size() : 0;
}

void ClientMain::rewind_snapshots() {
  last_snapshot_ = -1;
  event_cursor_ = 0;
}

}  // namespace vh::client
