#include "client/app/ClientMain.h"

#include <boost/asio/io_context.hpp>
#include <cmath>

#include "client/app/AccountFlow.h"
#include "client/services/ClientSettings.h"
#include "client/services/DesktopHost.h"
#include "client/app/HeroFlow.h"
#include "client/services/I18n.h"
#include "client/app/MatchViewController.h"
#include "client/app/OrderController.h"
#include "client/app/PartyFlow.h"
#include "client/flows/PendingHandlers.h"
#include "client/kit/UiTheme.h"
#include "core/ProgramPaths.h"
#include "platform/SceneTree.h"
#include "platform/UiScale.h"
#include "core/TextFormat.h"

namespace vh::client {

namespace {

std::string valid_mode(const std::string& mode) {
  return mode == "1v1" || mode == "2v2" || mode == "3v3" ? mode : "1v1";
}

}  // namespace

ClientMain::ClientMain(ClientOptions options)
    : Node("ClientMain"), options_(std::move(options)), ioc_(std::make_unique<boost::asio::io_context>()) {
  if (options_.data_dir.empty()) options_.data_dir = packaged_data_dir();
  if (options_.user_dir.empty()) options_.user_dir = user_data_dir();
  services_ = std::make_unique<ClientServices>(options_.data_dir);
  services_->context().data = &data;
  host_ = options_.host;
  if (!host_) {
    own_host_ = std::make_unique<DesktopHost>();
    host_ = own_host_.get();
  }
  api = std::make_unique<ApiClient>(*ioc_, frames_, *host_, options_.user_dir);
  api->base_url = options_.base_url;
  api->translate = [](const std::string& s) { return I18n::t(s); };
  account_ = std::make_unique<AccountFlow>(
      *this, std::make_unique<HeroFlow>(*this, std::make_unique<PendingAccountHandlers>()));
  social_ = std::make_unique<PartyFlow>(*this, std::make_unique<PendingSocialHandlers>());
  view_ = std::make_unique<MatchViewController>(*this);
  orders_ = std::make_unique<OrderController>(*this);
  tutorial.script_path = options_.data_dir + "/tutorial.json";
}

ClientMain::~ClientMain() {
  exiting_tree.disconnect("resize");
  if (resize_window_ && resize_connection_) resize_window_->resized.disconnect(resize_connection_);
  client.close();
  // The carriers run on our io_context: they go before it.
  api.reset();
}

int64_t ClientMain::now_ms() const {
  return tree() ? static_cast<int64_t>(std::floor(tree()->now() * 1000.0)) : 0;
}

void ClientMain::toast(const std::string& text, bool ok) {
  if (GameUi* u = ui()) u->toast(text, ok);
}

// --- start-up --------------------------------------------------------------------------------

void ClientMain::entered_tree() {
  if (!started_ && start_errors_.empty()) start_up();
}

void ClientMain::start_up() {
  // 1. The language, 2. the audio on this node.
  I18n::setup();
  tree()->notify(ui::Notice::LanguageChanged);
  GameAudioConfig audio;
  if (options_.audio_device) audio.device = options_.audio_device();
  audio.headless = options_.headless;
  audio.now_ms = [this] { return now_ms(); };
  audio_ = GameAudio::attach(std::move(audio));
  // 3. Fullscreen when asked (never in a browser), 4. the canvas for the window.
  ui::Window& window = tree()->window();
  const Value fullscreen = ClientSettings::value("fullscreen");
  if (!host_->is_browser() && fullscreen.is_boolean() && fullscreen.get<bool>()) window.set_fullscreen(true);
  ui::UiScale::apply(&window);
  // 5. The game data and the first map; the client does not start on
  // either's errors.
  data = SimData::load_from_dir(options_.data_dir);
  for (const std::string& e : data.errors) start_errors_.push_back("game data: " + e);
  map = SimMap::load_from_file(options_.data_dir + "/maps/" + FIRST_MAP + ".json");
  for (const std::string& e : map.errors) start_errors_.push_back(std::string("map ") + FIRST_MAP + ": " + e);
  if (!start_errors_.empty()) return;
  // 6. The backend client joins the scene (it picks its address then).
  api->enter_scene();
  // 7. The screen host, given the data before it is added, routed to us.
  auto host = std::make_unique<GameUi>(context());
  host->setup(&data);
  host->set_web_host(host_);
  host->action.connect([this](const std::string& kind, const Value& arg) { _on_ui_action(kind, arg); });
  ui_ = add(std::move(host))->ref<GameUi>();
  // 8. Window resizes reach the canvas, the screen host and the view.
  resize_connection_ = window.resized.connect([this] {
    if (!tree()) return;
    ui::UiScale::apply(&tree()->window());
    if (GameUi* u = ui()) u->layout_changed();
    view_->resized();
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
  if (tree()->flag(NO_AUTO_GUEST_FLAG)) auto_guest = false;
  // 11. The stored session, answered during the frames.
  _resume_session();
  // 12. The onboarding on first launch.
  const Value onboarded = ClientSettings::value(GameUi::ONBOARDING_KEY);
  if (auto_guest && !(onboarded.is_boolean() && onboarded.get<bool>())) ui()->open_onboarding();
}

void ClientMain::settle(int max_frames) {
  for (int i = 0; i < max_frames; ++i) {
    if (frames_.waiting() == 0 && api->in_flight() == 0) return;
    ioc_->poll();
    if (ioc_->stopped()) ioc_->restart();
    frames_.run_frame(1.0 / 60);
  }
}

void ClientMain::shut_down(int max_frames) {
  _closing = true;
  _in_queue = false;
  ++_queue_gen;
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
  meta_tick(dt);
  page_retry(dt);
  // 3. The connector, 4. the reconnection.
  client.poll();
  _tick_reconnect(dt);
  // 5. The map the server names: loaded once; a map we do not have ends the
  // match with one toast.
  if (!client.map_id.empty() && client.map_id != map.id && !_map_refused) {
    if (!load_map(client.map_id)) {
      _map_refused = true;
      _abandon_reconnect("");
    }
  }
  // 6. A new snapshot, else the status line alone.
  if (client.snapshot_count != _last_snapshot && client.snapshot.is_object() && !client.snapshot.empty()) {
    _last_snapshot = client.snapshot_count;
    apply_snapshot(client.snapshot);
  } else if (u) {
    u->set_status(_status_text());
  }
  // 7. The screen for the connection's state.
  if (u) u->show_screen(_screen_for_status());
  // 8. New events, 9. results of commands, 10. the shake.
  const Value& events = client.events;
  while (events.is_array() && _event_cursor < events.size()) orders_->handle_event(events[_event_cursor++]);
  orders_->report_results();
  orders_->shake(dt);
}

void ClientMain::meta_tick(double dt) {
  GameUi* u = ui();
  if (!u || _meta_polling || _in_queue || u->screen() != "home") return;
  if (!api->logged_in()) {
    // A stored session that could not be checked is tried again at the pace
    // of the notification poll.
    if (!_resume_pending) return;
    _notify_poll_in -= dt;
    if (_notify_poll_in > 0) return;
    _notify_poll_in = NOTIFY_POLL_S;
    _resume_session();
    return;
  }
  MenuScreens* menus = u->menus();
  const bool lobby = menus && menus->party_active();
  const bool social = menus && menus->current_page == "social";
  _notify_poll_in -= dt;
  if (!lobby && !social) {
    if (_notify_poll_in > 0) return;
    notify_poll();
    return;
  }
  _meta_poll_in -= dt;
  if (_meta_poll_in > 0) return;
  _meta_poll_in = META_POLL_S;
  meta_poll(lobby, social);
}

Task<bool> ClientMain::notify_poll() {
  auto self = alive();
  _meta_polling = true;
  _notify_poll_in = NOTIFY_POLL_S;
  co_await social_->poll_notifications();
  if (!self) co_return false;
  co_await _adopt_remote_queue();
  if (!self) co_return false;
  _meta_polling = false;
  co_return true;
}

Task<bool> ClientMain::meta_poll(bool lobby, bool social) {
  auto self = alive();
  _meta_polling = true;
  if (lobby) {
    co_await social_->poll_party();
    if (!self) co_return false;
    co_await social_->poll_party_chat();
  } else if (social) {
    co_await social_->poll_social();
  }
  if (!self) co_return false;
  _meta_polling = false;
  co_return true;
}

void ClientMain::arm_page_retry(const std::string& page) {
  _retry_what = page;
  _retry_in = PAGE_RETRY_S;
}

void ClientMain::page_retry(double dt) {
  if (_retry_what.empty()) return;
  _retry_in -= dt;
  if (_retry_in > 0) return;
  const std::string page = _retry_what;
  _retry_what.clear();
  GameUi* u = ui();
  MenuScreens* menus = u ? u->menus() : nullptr;
  if (!menus || u->screen() != "home" || menus->current_page != page) return;
  if (page == "shop") account_->refresh_shop();
  if (page == "hero") account_->refresh_heroes();
}

// --- maps, status and screen -----------------------------------------------------------------

bool ClientMain::load_map(const std::string& map_id) {
  // Only plain ids become file names.
  SimMap loaded;
  if (is_plain_id(map_id)) loaded = SimMap::load_from_file(options_.data_dir + "/maps/" + map_id + ".json");
  if (!is_plain_id(map_id) || !loaded.errors.empty()) {
    toast(I18n::t("Carte inconnue : ") + map_id);
    return false;
  }
  map = std::move(loaded);
  view_->clear_view();
  view_->fit_view();
  return true;
}

bool ClientMain::reconnecting() const {
  return _match_joined && !_match_url.empty() &&
         (client.status == NetClient::Status::DISCONNECTED || client.status == NetClient::Status::CONNECTING);
}

std::string ClientMain::_status_text() const {
  using S = NetClient::Status;
  if (_in_queue)
    return format_text(I18n::t("%s\n%d s d'attente"), {_queue_status, (now_ms() - _queue_since_ms) / 1000});
  if (reconnecting())
    return format_text(I18n::t("Reconnexion à ta partie…\nencore %d s"),
                       {static_cast<int64_t>(std::ceil(std::max(0.0, _reconnect_left)))});
  switch (client.status) {
    case S::DISCONNECTED:
      // A finished match whose server has gone is still over; a first dial
      // that is being tried again is still a connection under way.
      if (_over) return I18n::t("Partie terminée");
      if (!_match_url.empty()) return I18n::t("Connexion…");
      return client.error_message.empty() ? I18n::t("Hors ligne") : I18n::t("Hors ligne") + " (" + client.error_message + ")";
    case S::CONNECTING:
      return I18n::t("Connexion…");
    case S::WAITING:
      return format_text(I18n::t("En attente d'un adversaire… (joueur %d)"), {client.player_id});
    case S::PLAYING:
      return format_text(I18n::t("En jeu · joueur %d, équipe %d"), {client.player_id, client.team});
    case S::OVER:
      return I18n::t("Partie terminée");
  }
  return "";
}

std::string ClientMain::_screen_for_status() const {
  using S = NetClient::Status;
  if (_in_queue) return "wait";
  // A finished match keeps its end page until the player leaves it, also
  // once the match server has closed the connection.
  if (_over) return "game";
  switch (client.status) {
    case S::PLAYING:
    case S::OVER:
      return "game";
    case S::DISCONNECTED:
      // Dropped, or a first dial being tried again: the wait screen stays.
      return !_match_url.empty() ? "wait" : "home";
    case S::CONNECTING:
    case S::WAITING:
      return "wait";
  }
  return "home";
}

void ClientMain::apply_snapshot(const Value& state) {
  _records = MatchSnapshot::read(state);
  orders_->react_to_snapshot(state);
  if (GameUi* u = ui()) u->update_state(_records, client.player_id, client.team, _status_text());
  view_->apply_snapshot(_records, state);
  orders_->snapshot_applied();
  if (tutorial.running && tutorial.on_snapshot(state, client.player_id)) {
    GameAudio::sfx("upgrade");
    _refresh_tutorial();
  }
}

// --- session ---------------------------------------------------------------------------------

std::string ClientMain::account_error(const ApiResult& r) const {
  return r.error.empty() ? format_text(I18n::t("code %d"), {r.status}) : r.error;
}

Task<bool> ClientMain::_resume_session() {
  auto self = alive();
  _resume_pending = false;
  ApiResult r = co_await api->try_resume();
  if (!self) co_return false;
  if (r.ok) {
    _apply_session(true);
    co_await _resume_match();
    co_return true;
  }
  // A guest is made only when no token is stored or the backend refused the
  // stored one; an unreachable backend keeps it and the resume is tried again.
  const bool token_kept = !api->_load_persisted_token().empty();
  if (token_kept) {
    _resume_pending = true;
    _notify_poll_in = NOTIFY_POLL_S;
  } else if (auto_guest) {
    const bool made = co_await _ensure_guest();
    if (!self) co_return false;
    if (made) co_return true;
  }
  if (GameUi* u = ui()) u->set_account_state("anon", "");
  co_return false;
}

void ClientMain::_apply_session(bool established) {
  GameUi* u = ui();
  if (u) u->set_account(api->user_data);
  const std::string hero = read_text(api->user_data, "hero");
  if (established && !hero.empty()) _hero_choice = hero;
  if (u) u->set_account_state(!api->logged_in() ? "anon" : (api->express ? "guest" : "secured"), api->pseudo);
  _notify_poll_in = 0.0;
  _maybe_season_recap();
}

Task<bool> ClientMain::_ensure_guest() {
  auto self = alive();
  if (api->logged_in()) co_return true;
  // One guest at a time: a second caller waits for the first one's answer.
  if (_guest_busy) {
    while (self && _guest_busy && !_closing) co_await frames_.next_frame();
    co_return self && api->logged_in();
  }
  _guest_busy = true;
  ApiResult r = co_await api->guest();
  if (!self) co_return false;
  _guest_busy = false;
  if (r.ok) {
    _apply_session(true);
    co_return true;
  }
  toast(I18n::t("Connexion impossible : ") + account_error(r));
  co_return false;
}

void ClientMain::_maybe_season_recap() {
  if (_season_recap_shown || !api->logged_in()) return;
  const Value& recap = member(api->user_data, "season_recap");
  if (!recap.is_object() || recap.empty()) return;
  _season_recap_shown = true;
  if (GameUi* u = ui()) u->show_season_recap(recap);
}

Task<bool> ClientMain::_ack_season() {
  if (!api->logged_in()) co_return false;
  ApiResult r = co_await api->season_ack();
  co_return r.ok;
}

void ClientMain::_logout() {
  api->logout();
  if (GameUi* u = ui()) {
    u->set_account_state("anon", "");
    u->clear_account();
  }
}

// --- queue and training ----------------------------------------------------------------------

Task<bool> ClientMain::begin_entering() {
  auto self = alive();
  // Set before the first wait: a second press meanwhile does nothing.
  if (_entering || _in_queue || client.status != NetClient::Status::DISCONNECTED || !_match_url.empty())
    co_return false;
  _entering = true;
  if (!api->logged_in()) {
    toast(I18n::t("Préparation de ton profil…"), true);
    const bool ok = co_await _ensure_guest();
    if (!self) co_return false;
    if (!ok) {
      _entering = false;
      co_return false;
    }
  }
  co_return true;
}

Task<bool> ClientMain::_play(std::string mode, bool ranked) {
  auto self = alive();
  if (!co_await begin_entering() || !self) co_return false;
  // From here `_in_queue`, set before the join's first wait, keeps a second
  // press out.
  _entering = false;
  co_return co_await _start_queue(valid_mode(mode), ranked);
}

Task<bool> ClientMain::_start_queue(std::string mode, bool ranked) {
  auto self = alive();
  _in_queue = true;
  const int64_t generation = ++_queue_gen;
  _queue_since_ms = now_ms();
  _queue_status = format_text(I18n::t(ranked ? "Mise en file (%s)…" : "Mise en file normale (%s)…"),
                              {I18n::t(UiTheme::mode_ranked(mode))});
  ApiResult r = co_await api->queue_join(mode, _hero_choice, ranked);
  if (!self) co_return false;
  if (!_in_queue || generation != _queue_gen) {
    // Cancelled while the join was out: the leave may have reached the
    // backend first, so it goes again now that the join has landed.
    if (r.ok && !_in_queue) api->queue_leave();
    co_return false;
  }
  if (!r.ok) {
    _in_queue = false;
    toast(r.status == 403 ? I18n::t("Vérifie ton e-mail pour jouer (lien envoyé à l'inscription)")
                          : I18n::t("File impossible : ") + r.error);
    co_return false;
  }
  co_return co_await _await_seat(mode, generation);
}

Task<bool> ClientMain::_await_seat(std::string mode, int64_t generation) {
  auto self = alive();
  while (self && _in_queue && generation == _queue_gen) {
    ApiResult r = co_await api->queue_poll();
    if (!self || !_in_queue || generation != _queue_gen) co_return false;
    if (!r.ok) {
      _in_queue = false;
      toast(I18n::t("File interrompue : ") + r.error);
      co_return false;
    }
    const std::string status = read_text(r.json, "status");
    if (status == "matched") {
      _in_queue = false;
      _enter_match(member(r.json, "match"));
      co_return true;
    }
    if (status == "waiting") {
      const int64_t needed = read_whole(r.json, "needed", 2);
      _queue_status = format_text(I18n::t("Recherche… (%s) · %d/%d joueur%s en file, %de"),
                                  {I18n::t(UiTheme::mode_ranked(mode)), read_whole(r.json, "waiting", 1), needed,
                                   needed > 1 ? "s" : "", read_whole(r.json, "position", 1)});
      const Value& squad = member(r.json, "squad");
      if (squad.is_string() && !squad.get<std::string>().empty())
        _queue_status += format_text(I18n::t(" · avec « %s »"), {squad.get<std::string>()});
    } else {
      _queue_status = I18n::t("En attente…");
    }
    double waited = 0.0;
    while (self && waited < QUEUE_POLL_S && _in_queue && generation == _queue_gen)
      waited += co_await frames_.next_frame();
  }
  co_return false;
}

void ClientMain::_cancel_queue() {
  if (!_in_queue) return;
  _in_queue = false;
  ++_queue_gen;
  api->queue_leave();
}

Task<bool> ClientMain::_play_training(std::string mode) {
  auto self = alive();
  if (!co_await begin_entering() || !self) co_return false;
  toast(I18n::t("Préparation de la partie d'entraînement…"), true);
  ApiResult r = co_await api->training(_hero_choice, valid_mode(mode));
  if (!self) co_return false;
  _entering = false;
  if (!r.ok) {
    toast(I18n::t("Entraînement impossible : ") + r.error);
    co_return false;
  }
  _enter_match(member(r.json, "match"));
  co_return true;
}

Task<bool> ClientMain::_adopt_remote_queue() {
  auto self = alive();
  GameUi* u = ui();
  if (!api->logged_in() || _in_queue || !u || u->screen() != "home" ||
      client.status != NetClient::Status::DISCONNECTED || reconnecting() || !_match_url.empty())
    co_return false;
  ApiResult r = co_await api->queue_poll();
  if (!self || !r.ok || _in_queue || !_match_url.empty()) co_return false;
  const Value& squad = member(r.json, "squad");
  if (read_text(r.json, "status") != "waiting" || !squad.is_string() || squad.get<std::string>().empty())
    co_return false;
  toast(format_text(I18n::t("Ton équipe « %s » entre en file"), {squad.get<std::string>()}), true);
  _in_queue = true;
  const int64_t generation = ++_queue_gen;
  _queue_since_ms = now_ms();
  co_return co_await _await_seat(read_text(r.json, "mode", "2v2"), generation);
}

Task<bool> ClientMain::_resume_match() {
  auto self = alive();
  if (!api->logged_in() || _in_queue || client.status != NetClient::Status::DISCONNECTED) co_return false;
  ApiResult r = co_await api->queue_poll();
  if (!self || !r.ok || read_text(r.json, "status") != "matched") co_return false;
  if (_in_queue || !_match_url.empty() || client.status != NetClient::Status::DISCONNECTED) co_return false;
  toast(I18n::t("Reprise de ta partie en cours…"), true);
  _enter_match(member(r.json, "match"));
  co_return true;
}

// --- the match connection --------------------------------------------------------------------

void ClientMain::_enter_match(const Value& seat) {
  if (!seat.is_object()) return;
  client.join_token = read_text(seat, "join_token");
  _match_url = read_text(seat, "ws_url");
  _match_joined = false;
  _over = false;
  _map_refused = false;
  _reconnect_left = RECONNECT_WINDOW_S;
  _reconnect_in = RECONNECT_EVERY_S;
  _training = read_bool(seat, "training", false);
  if (GameUi* u = ui()) u->set_tutorial_replayable(_training);
  if (_training && !Tutorial::was_completed()) tutorial.start();
  _refresh_tutorial();
  _connect(_match_url);
}

void ClientMain::_connect(const std::string& url) {
  if (client.status != NetClient::Status::DISCONNECTED) return;
  if (url.empty()) {
    toast(I18n::t("URL invalide"));
    return;
  }
  if (client.connect_to(url).empty()) {
    toast(I18n::t("Connexion…"), true);
    _last_snapshot = -1;
    _event_cursor = 0;
  } else {
    toast(I18n::t("URL invalide"));
  }
}

void ClientMain::_tick_reconnect(double dt) {
  using S = NetClient::Status;
  if (_match_url.empty() || _in_queue) return;
  if (client.status == S::PLAYING || client.status == S::WAITING) {
    _match_joined = true;
    _reconnect_left = RECONNECT_WINDOW_S;
    _reconnect_in = 0.0;
    return;
  }
  // Over: shown as OVER, or, when the last snapshot and the server's close
  // came in one poll, a closed connection holding a finished snapshot.
  if (client.status == S::OVER || (_match_joined && client.match_over())) {
    _match_url.clear();
    _over = true;
    forget_match();
    return;
  }
  _reconnect_left -= dt;
  if (_reconnect_left <= 0) {
    _abandon_reconnect(I18n::t("La partie n'a pas pu être rejointe"));
    return;
  }
  if (client.status == S::CONNECTING || _reconnect_busy) return;
  _reconnect_in -= dt;
  if (_reconnect_in > 0) return;
  _reconnect_in = RECONNECT_EVERY_S;
  _reconnect_attempt();
}

Task<bool> ClientMain::_reconnect_attempt() {
  auto self = alive();
  _reconnect_busy = true;
  if (api->logged_in()) {
    ApiResult r = co_await api->queue_poll();
    if (!self) co_return false;
    if (_match_url.empty()) {
      _reconnect_busy = false;
      co_return false;
    }
    if (r.ok && read_text(r.json, "status") != "matched") {
      _reconnect_busy = false;
      _abandon_reconnect(I18n::t("Partie terminée"));
      co_return false;
    }
    if (r.ok) {
      const Value& seat = member(r.json, "match");
      _match_url = read_text(seat, "ws_url", _match_url);
      client.join_token = read_text(seat, "join_token", client.join_token);
    }
  }
  _reconnect_busy = false;
  if (!_match_url.empty() && client.status == NetClient::Status::DISCONNECTED && client.connect_to(_match_url).empty()) {
    _last_snapshot = -1;
    _event_cursor = 0;
  }
  co_return true;
}

void ClientMain::_abandon_reconnect(const std::string& reason) {
  _match_url.clear();
  _leave_match();
  if (!reason.empty()) toast(reason);
}

void ClientMain::forget_match() {
  orders_->cancel_all();
  orders_->reset_match_state();
  act = Act::NONE;
  act_arg = "";
}

void ClientMain::_leave_match() {
  _cancel_queue();
  _match_url.clear();
  _match_joined = false;
  _training = false;
  _over = false;
  tutorial.stop();
  _refresh_tutorial();
  GameUi* u = ui();
  if (u) u->set_tutorial_replayable(false);
  client.close();
  // The next match names its own map; the left one's must not refuse it.
  client.map_id.clear();
  forget_match();
  _records = MatchSnapshot();
  view_->clear_view();
  _last_snapshot = client.snapshot_count;
  _event_cursor = client.events.is_array() ? client.events.size() : 0;
  view_->fit_view();
  refresh_account();
}

Task<bool> ClientMain::refresh_account() {
  auto self = alive();
  if (!api->logged_in()) co_return false;
  ApiResult r = co_await api->me();
  // The screen host (or its page host) may have gone meanwhile: it is
  // looked up again here, never kept across the wait.
  if (!self || !r.ok) co_return false;
  if (GameUi* u = ui()) u->set_account(api->user_data);
  co_return true;
}

void ClientMain::_refresh_tutorial() {
  GameUi* u = ui();
  if (!u) return;
  if (!tutorial.running || tutorial.current().empty()) {
    u->show_tutorial(Value::object());
    return;
  }
  // The tutorial's texts come translated.
  u->show_tutorial(Value{{"title", tutorial.title()},
                         {"text", tutorial.text()},
                         {"progress", tutorial.progress_text()},
                         {"clickable", tutorial.waits_for_click()}});
}

}  // namespace vh::client
