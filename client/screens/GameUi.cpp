/*
 * Builds the client's screens once, on first entering the tree, and then switches between them.
 * Parts are created in stacking order and their signals feed the host's own action signal, the
 * menus' by way of relay(), which filters them. Each snapshot enters through update_state(), which
 * stores it, passes it to the HUD and, when the match is over, leads to show_end(). Screens and
 * podium are reached through weak handles that are tested for null, so calls made before the build
 * or after a part is freed skip that part.
 */
#include "client/screens/GameUi.h"

#include <algorithm>

#include "client/audio/GameAudio.h"
#include "client/kit/UiTheme.h"
#include "platform/SceneTree.h"
#include "platform/TooltipView.h"

namespace vh::client {

using namespace vh::ui;

// The list works as a filter: a menu kind that is neither here nor handled by name in relay() is
// dropped, so a new page intent needs an entry.
const std::vector<std::string>& GameUi::RELAYED_KINDS() {
  static const std::vector<std::string> kinds{
      "play_training", "open_ladder", "open_profile", "open_player", "hero_choice", "page_shown", "buy_skin",
      "equip_skin", "king_save", "king_buy", "standard_save", "standard_buy", "buy_pack", "open_shop",
      "hero_buy", "friend_request", "friend_accept", "friend_remove", "open_thread", "send_message", "block",
      "unblock", "friend_favourite", "open_squad", "send_squad_message", "squad_create", "squad_add",
      "squad_rename", "squad_kick", "squad_play", "squad_leave", "squad_disband", "party_poll", "party_create",
      "party_join", "party_invite", "party_start", "party_leave", "party_ready", "party_team", "party_mode",
      "party_kick", "party_opponent", "lobby_chat", "send_lobby_message", "season_ack", "save_bio",
      "save_pseudo", "edit_king"};
  return kinds;
}

// Creates no parts yet; that waits for entered_tree(), which leaves time for setup() and
// set_web_host().
GameUi::GameUi(ClientContext& ctx) : Control("GameUi"), ctx_(ctx) {
  set_anchors_preset(Preset::FullRect);
  set_mouse_filter(MouseFilter::Ignore);
}

// Keeps only the pointer, so the data must outlive the host. build() hands it to the HUD and takes
// the hero roster from it, so a later call reaches neither.
void GameUi::setup(const SimData* p_data) { data = p_data; }

void GameUi::entered_tree() {
  // The tree can be entered more than once; the parts are made only the first time.
  if (!built_) build();
}

// Outside a tree there is no clock and the time reads 0.
double GameUi::now() const { return tree() ? tree()->now() : 0.0; }

void GameUi::build() {
  built_ = true;
  // 1. The root lets presses through wherever it holds no control.
  root_ = make_child<Control>("Root");
  root_->set_anchors_preset(Preset::FullRect);
  root_->set_mouse_filter(MouseFilter::Ignore);
  // 2. The HUD (camp panel, build bar and info window come with it).
  hud_ = root_->make_child<MatchHud>(ctx_)->ref<MatchHud>();
  hud_->set_data(data);
  hud_->action.connect([this](const std::string& kind, const Value& arg) { action.emit(kind, arg); });
  build_match_layers();
  // 3. The home page, built on the root, then 4. moved into the page host.
  make_web_auth();
  // The page takes the sign-in overlay as a bare pointer, which is why the overlay is made just
  // before. Null stands for no web host or an overlay that is not available.
  auto* home = root_->make_child<HomePage>(ctx_, web_auth_ && web_auth_->available() ? web_auth_.get() : nullptr);
  auto* menus = root_->make_child<MenuScreens>(ctx_);
  menus_ = menus->ref<MenuScreens>();
  if (data) {
    std::vector<std::string> roster;
    for (auto it = data->heroes.begin(); it != data->heroes.end(); ++it) roster.push_back(it.key());
    menus->set_hero_roster(std::move(roster));
  }
  home->action.connect([this](const std::string& kind, const Value& arg) { action.emit(kind, arg); });
  home->reparent(menus);
  // As first child, home lies beneath the menu's other pages.
  menus->move_child(home, 0);
  menus->build(home);
  build_home_dialogs(home);
  // Unlike the home page's actions, which are emitted directly, these pass through the filter in
  // relay().
  menus->action.connect([this](const std::string& kind, const Value& arg) { relay(kind, arg); });
  // 5. The podium leaves the page host so it shows during a match.
  if (menus->podium) {
    menus->podium->reparent(root_);
    podium_ = menus->podium->ref<EndPage>();
  }
  // 6. The wait screen.
  wait_ = root_->make_child<WaitScreen>(ctx_)->ref<WaitScreen>();
  wait_->action.connect([this](const std::string& kind, const Value& arg) { action.emit(kind, arg); });
  // 7. The hint line and the toast.
  hint_ = root_->add(ctx_.theme->label("", 20, "lilita_one", HINT_COLOR));
  hint_->set_name("Hint");
  hint_->set_anchors_preset(Preset::CenterTop);
  hint_->set_offsets(0, HINT_FROM_TOP, 0, HINT_FROM_TOP);
  hint_->set_grow(Grow::Both, Grow::End);
  hint_->set_align(HAlign::Center, VAlign::Top);
  hint_->hide();
  toast_ = root_->add(ctx_.theme->label("", 19, "lilita_one", TOAST_BAD));
  toast_->set_name("Toast");
  toast_->set_anchors_preset(Preset::CenterBottom);
  toast_->set_offsets(0, -TOAST_FROM_BOTTOM, 0, -TOAST_FROM_BOTTOM);
  toast_->set_grow(Grow::Both, Grow::End);
  toast_->set_align(HAlign::Center, VAlign::Top);
  toast_->hide();
  // 8. The onboarding slides, above everything else.
  build_onboarding();
  // The tooltip of the hovered control, above everything.
  root_->add(std::make_unique<TooltipView>());
  layout_changed();
  // screen_ is still empty here, so the call is not taken for a repeat and sets every screen's
  // visibility.
  show_screen("home");
}

void GameUi::show_screen(const std::string& which) {
  // Without this, a repeated call would start the music and the match sound again.
  if (which == screen_) return;
  const std::string previous = screen_;
  screen_ = which;
  if (MenuScreens* m = menus()) m->set_visible(which == "home");
  if (WaitScreen* w = wait_screen()) w->set_visible(which == "wait");
  if (MatchHud* h = hud()) h->set_visible(which == "game");
  if (which == "game") {
    if (GameAudio* a = ctx_.audio) {
      a->music("battle");
      a->sfx("match_start");
    }
  } else if (GameAudio* a = ctx_.audio) {
    a->music("menu");
  }
  // Only a return from waiting or playing resets the page. The first call from build() has an
  // empty previous screen and leaves the page alone.
  if (which == "home" && (previous == "wait" || previous == "game")) {
    if (MenuScreens* m = menus()) m->show_page("home");
  }
  // Leaving "home" closes the account dialog, the sign-in overlay and the
  // onboarding slides, and leaving "game" the in-match options (the camp
  // panel, info window and build mode come with the HUD). The podium hides.
  leave_screen_parts(which);
  if (which != "game") {
    if (MatchHud* h = hud()) {
      h->hide_camp_panel();
      h->hide_window();
      if (h->build_mode()) h->set_build_mode(false);
    }
    // The podium hangs on root_, so it can outlive the menus; hiding it through its own handle
    // covers that case.
    if (MenuScreens* m = menus()) m->hide_podium();
    if (EndPage* p = podium()) p->hide();
  }
}

// Inside a tree the viewport's width counts; outside, the host's own width, or 1920 while that is
// still zero.
void GameUi::layout_changed() {
  // The visible width (the canvas may not be laid out yet at the build).
  const float width = tree() ? tree()->viewport_size().x : (size().x > 0 ? size().x : 1920.0f);
  if (MatchHud* h = hud()) h->fit_panels(width);
  if (MenuScreens* m = menus()) {
    if (m->home_page()) m->home_page()->layout_changed();
    m->layout_changed();
  }
}

// An empty text hides the line.
void GameUi::set_hint(const std::string& text) {
  if (!hint_) return;
  hint_->set_text(text);
  hint_->set_visible(!text.empty());
}

void GameUi::toast(const std::string& text, bool ok) {
  if (!toast_) return;
  toast_->set_text(text);
  toast_->set_color(ok ? TOAST_OK : TOAST_BAD);
  toast_->show();
  // A new toast replaces the current one and restarts the time: shown at 10.0, it goes on the
  // first frame after 13.5.
  toast_deadline_ = now() + TOAST_SECONDS;
}

void GameUi::on_frame(double) {
  if (toast_ && toast_->visible() && now() > toast_deadline_) toast_->hide();
}

void GameUi::set_status(const std::string& text) {
  if (WaitScreen* w = wait_screen()) w->set_status(text);
}

void GameUi::show_end(bool won) {
  EndPage* p = podium();
  // Each snapshot of a finished match leads here again; a podium already on show must not replay
  // the sound or be filled anew.
  if (!p || p->visible()) return;
  if (GameAudio* a = ctx_.audio) {
    a->sfx(won ? "victory" : "defeat");
    a->music("menu");
  }
  std::vector<PodiumPlayer> players;
  // Reads the stored snapshot, not an argument, so state and my_id must be current before the
  // call.
  for (const SnapshotPlayer& sp : state.players) players.push_back(PodiumPlayer::from_snapshot(sp));
  if (MenuScreens* m = menus()) {
    m->show_podium(won, my_id, players, state.winner_team);
  } else {
    // Without the menus the podium is filled directly, since it lives outside them.
    p->show_podium(won, my_id, players, state.winner_team);
  }
}

void GameUi::show_ladder(const std::string& mode, const Value& rows, const std::string& my_pseudo,
                         const Value& season, int64_t placement_left) {
  if (MenuScreens* m = menus()) m->show_ladder(mode, rows, my_pseudo, season, placement_left);
}

void GameUi::show_season_recap(const Value& recap) {
  if (MenuScreens* m = menus()) m->show_season_recap(recap);
}

void GameUi::show_profile(const Value& user) {
  if (MenuScreens* m = menus()) m->show_profile(user);
}


void GameUi::update_state(const MatchSnapshot& snapshot, int64_t player_id, int64_t team, const std::string& status) {
  // Stored before anything else because show_end() below reads state and my_id.
  state = snapshot;
  my_id = player_id;
  my_team = team;
  if (MatchHud* h = hud()) {
    h->set_status(status);
    h->update_state(snapshot, player_id, team);
  }
  // The wait screen gets the same status line as the HUD, whichever of the two is visible.
  set_status(status);
  // The end shows only from a snapshot that carries my own entry in full.
  const SnapshotPlayer* me = snapshot.player(player_id);
  // The test for 0 or more keeps a match without a winner from counting as a win when the player's
  // team is also -1.
  if (snapshot.match_over && me && me->own) show_end(snapshot.winner_team >= 0 && snapshot.winner_team == team);
}

// Turns menu intents into host actions: some are handled or reshaped here, listed ones pass
// unchanged, and the rest end here.
void GameUi::relay(const std::string& kind, const Value& arg) {
  if (kind == "toast") {
    // A page's hint is green, a refusal red.
    const std::string text = arg.is_string() ? arg.get<std::string>() : (arg.is_null() ? std::string() : arg.dump());
    toast(text, !LobbyPage::refusal(*ctx_.i18n, text));
  } else if (kind == "home") {
    action.emit("home", Value());
  } else if (kind == "lobby_ready") {
    // An object goes out as it is. Anything else is taken as the mode and ranked is assumed: "duo"
    // becomes mode "duo" with ranked true.
    action.emit("play", arg.is_object() ? arg
                                        : Value{{"mode", arg.is_string() ? arg.get<std::string>() : arg.dump()},
                                                {"ranked", true}});
  } else if (kind == "open_party") {
    // Answered by the menus themselves, so no action leaves the host.
    if (MenuScreens* m = menus()) m->open_party();
  } else if (std::find(RELAYED_KINDS().begin(), RELAYED_KINDS().end(), kind) != RELAYED_KINDS().end()) {
    action.emit(kind, arg);
  }
}

}  // namespace vh::client
