/*
 * Turns the player's private-lobby actions into backend calls and brings the room state that comes
 * back to the screen. Polls, creations, joins and settings all end in apply_state, which refreshes
 * the invitation count, then shows the room or moves on to its match. Creating and joining first
 * pass through begin_entry, which claims the shared busy_ flag and makes sure there is a session.
 * The routines are coroutines: each takes a weak handle to the root's node before waiting and
 * stops, touching no member, if that node has gone when it wakes.
 */
#include "client/flows/PartyFlow.h"

#include "client/flows/ClientRoot.h"
#include "client/flows/HomePolls.h"
#include "client/flows/MatchFlow.h"
#include "client/flows/NotificationCounts.h"
#include "client/flows/SessionFlow.h"
#include "client/screens/GameUi.h"
#include "client/screens/MenuScreens.h"
#include "client/services/ApiClient.h"
#include "client/services/ClientContext.h"
#include "net/NetClient.h"
#include "platform/Node.h"
#include "client/audio/GameAudio.h"
#include "client/services/I18n.h"
#include "core/Credentials.h"
#include "core/TextFormat.h"

namespace vh::client {

namespace {

MenuScreens* menus_of(ClientRoot& root) {
  GameUi* u = root.ui();
  return u ? u->menus() : nullptr;
}


// An unknown mode falls back to a duel, so "4v4" or an empty string is sent as "1v1".
std::string valid_mode(const std::string& mode) {
  return mode == "1v1" || mode == "2v2" || mode == "3v3" ? mode : "1v1";
}

/// The hero of the room's member that is the player ("" when none).
std::string my_hero(const Value& state) {
  const Value& members = member(member(state, "lobby"), "members");
  // A state without a room has no member array, and the empty result makes run_poll skip the hero
  // update.
  if (!members.is_array()) return "";
  for (const Value& m : members)
    if (read_bool(m, "me", false)) return read_text(m, "hero");
  return "";
}

Value idle_state() { return Value{{"status", "idle"}, {"invites", Value::array()}}; }

}  // namespace

PartyFlow::PartyFlow(ClientRoot& root, std::unique_ptr<SocialHandlers> rest)
    : ForwardingSocialHandlers(std::move(rest)), root_(root) {}

void PartyFlow::apply_state(const Value& state) {
  const Value& invites = member(state, "invites");
  // Counted before the page host is looked up, so the badge is right even when there is no page to
  // show. A state without an invitation array counts as 0.
  invites_ = invites.is_array() ? static_cast<int64_t>(invites.size()) : 0;
  // Every room state carries the player's invitations: the badge counts
  // them at once rather than at the next notification poll.
  root_.polls().set_counts(NotificationCounts::with_invites(root_.polls().counts(), invites_));
  MenuScreens* menus = menus_of(root_);
  if (read_text(state, "status") == "matched") {
    // The room is over for the play page: a finished match must never be
    // entered again from the room it came from.
    if (menus) {
      menus->close_party();
      // The page gets an idle state that still carries the invitations, so leaving the room view
      // does not drop them from the list.
      menus->show_party(Value{{"status", "idle"}, {"invites", invites.is_array() ? invites : Value::array()}});
    }
    MatchFlow& match = root_.match();
    // A poll can report "matched" again while the player is already queued, connecting or playing.
    // Entering only when all three signs are absent keeps a repeated state from starting a second
    // entry.
    if (root_.connector().status == NetClient::Status::DISCONNECTED && !match.in_queue() && match.match_url().empty())
      match.enter_match(member(state, "match"));
    return;
  }
  if (menus) menus->show_party(state);
}

Task<bool> PartyFlow::run_poll(bool opening) {
  auto self = root_.node().ref();
  if (!root_.api().logged_in()) {
    if (MenuScreens* m = menus_of(root_)) m->show_party(idle_state());
    co_return false;
  }
  ApiResult r = co_await root_.api().party_state();
  if (!self || !r.ok) co_return false;
  Value state = r.json;
  const std::string hero = my_hero(state);
  // The room may hold a hero chosen before the player changed it elsewhere. Only an opening poll
  // sends the current choice; if that call fails, the state already fetched is applied instead.
  if (opening && read_text(state, "status") == "lobby" && !hero.empty() && hero != root_.session().hero_choice()) {
    ApiResult h = co_await root_.api().party_hero(root_.session().hero_choice());
    if (!self) co_return false;
    if (h.ok) state = h.json;
  }
  apply_state(state);
  co_return true;
}

Task<bool> PartyFlow::run_result(Task<ApiResult> call, std::string ok_text, bool setting) {
  auto self = root_.node().ref();
  ApiResult r = co_await call;
  if (!self) co_return false;
  if (r.ok) {
    GameAudio* audio = root_.context().audio;
    if (setting && audio) audio->sfx("click");
    // A room action's text comes first: a started match then takes the screen.
    if (!setting) root_.toast(ok_text, true);
    apply_state(r.json);
    if (setting && !ok_text.empty()) root_.toast(ok_text, true);
    co_return true;
  }
  root_.toast(root_.context().i18n->t("Salon : ") + r.error);
  // The fresh poll puts the page back to what the backend holds, since the refused change was
  // never applied there.
  co_await run_poll(false);
  co_return false;
}

namespace {

/// The result of an awaited call handed on as a finished routine.
Task<ApiResult> ready(ApiResult r) { co_return r; }

}  // namespace

// On true, busy_ stays set and the caller must clear it once its own reply is in. On false the
// caller must leave it alone, because it may belong to an entry already under way.
Task<bool> PartyFlow::begin_entry() {
  // Set before the first wait: a second press meanwhile does nothing.
  if (busy_) co_return false;
  busy_ = true;
  if (root_.api().logged_in()) co_return true;
  auto self = root_.node().ref();
  const bool signed_in = co_await root_.session().ensure_guest();
  if (!self) co_return false;
  if (!signed_in) busy_ = false;
  co_return signed_in;
}

Task<bool> PartyFlow::run_create(std::string mode, std::string opponent) {
  auto self = root_.node().ref();
  const bool entered = co_await begin_entry();
  if (!entered || !self) co_return false;
  ApiResult r = co_await root_.api().party_create(valid_mode(mode), root_.session().hero_choice());
  if (!self) co_return false;
  if (r.ok && (opponent.empty() ? "friend" : opponent) == "ia") {
    // A room against bots whose opponent could not be set is told as the
    // failure it is, never as a room made as asked.
    r = co_await root_.api().party_opponent("ia");
    // The reply to the opponent call replaces the creation's, so run_result sees a single outcome
    // for both steps.
    if (!self) co_return false;
  }
  busy_ = false;
  co_return co_await run_result(ready(std::move(r)), root_.context().i18n->t("Salon créé : partage le code"));
}

Task<bool> PartyFlow::run_join(std::string code) {
  auto self = root_.node().ref();
  code = trim_spaces(code);
  // Checked before begin_entry, so a code of only spaces neither sets busy_ nor creates a guest
  // account.
  if (code.empty()) {
    root_.toast(root_.context().i18n->t("Entre le code du salon"));
    co_return false;
  }
  const bool entered = co_await begin_entry();
  if (!entered || !self) co_return false;
  ApiResult r = co_await root_.api().party_join(code, root_.session().hero_choice());
  if (!self) co_return false;
  busy_ = false;
  co_return co_await run_result(ready(std::move(r)), root_.context().i18n->t("Salon rejoint"));
}

// The reply is not treated as a room state: only a toast follows, with no apply_state and no new
// poll.
Task<bool> PartyFlow::run_invite(std::string pseudo) {
  auto self = root_.node().ref();
  ApiResult r = co_await root_.api().party_invite(pseudo);
  if (!self) co_return false;
  if (r.ok) {
    root_.toast(format_text(root_.context().i18n->t("Invitation envoyée à %s"), {pseudo}), true);
  } else {
    root_.toast(root_.context().i18n->t("Invitation impossible : ") + r.error);
  }
  co_return r.ok;
}

void PartyFlow::party_start() { run_result(root_.api().party_start(), root_.context().i18n->t("La partie se lance…")); }

void PartyFlow::party_leave() { run_result(root_.api().party_leave(), root_.context().i18n->t("Salon quitté")); }

void PartyFlow::party_mode(const std::string& mode) {
  run_setting(root_.api().party_mode(mode), root_.context().i18n->t("Mode changé"));
}

// The empty text means success gives a click and the new state, without a toast.
void PartyFlow::party_ready(bool ready_flag) { run_setting(root_.api().party_ready(ready_flag), ""); }

void PartyFlow::party_kick(const std::string& pseudo) {
  run_setting(root_.api().party_kick(pseudo), format_text(root_.context().i18n->t("%s a été exclu"), {pseudo}));
}

void PartyFlow::party_opponent(const std::string& opponent) { run_setting(root_.api().party_opponent(opponent), ""); }

void PartyFlow::party_team(const std::string& pseudo, int64_t team) {
  run_setting(root_.api().party_team(pseudo, team), root_.context().i18n->t("Équipes mises à jour"));
}

Task<bool> PartyFlow::run_chat() {
  auto self = root_.node().ref();
  MenuScreens* menus = menus_of(root_);
  // Nothing is fetched while the chat is closed, which lets the regular chat poll call this
  // freely.
  if (!root_.api().logged_in() || !menus || !menus->lobby_chat_open()) co_return false;
  ApiResult r = co_await root_.api().party_messages();
  if (!self || !r.ok) co_return false;
  if (MenuScreens* m = menus_of(root_)) m->show_lobby_thread(r.json);
  co_return true;
}

Task<bool> PartyFlow::run_send(std::string text) {
  auto self = root_.node().ref();
  if (trim_spaces(text).empty()) co_return false;
  ApiResult r = co_await root_.api().party_send(text);
  if (!self) co_return false;
  if (!r.ok) {
    root_.toast(root_.context().i18n->t("Message impossible : ") + r.error);
    co_return false;
  }
  // The thread is fetched again to show the new message. Its result is ignored: the message has
  // been sent even if this refresh fails.
  co_await run_chat();
  co_return true;
}

}  // namespace vh::client
