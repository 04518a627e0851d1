/*
 * Turns social presses and polls into coroutines that call the backend, wait, check that the root
 * still lives and hand the reply to the page host found at that moment. A successful change to a
 * friend or a block is followed by run_refresh, which fetches both lists again, while squad calls
 * other than play draw the squads carried by their own reply and end in run_notifications. A sent
 * message is shown by fetching its thread again, not by drawing it locally. Nothing is cached
 * here: the counts belong to the polls object and the open conversation to the page host, so both
 * are asked when needed.
 */
#include "client/flows/SocialFlow.h"

#include "client/audio/GameAudio.h"
#include "client/flows/ClientRoot.h"
#include "client/flows/HomePolls.h"
#include "client/flows/MatchFlow.h"
#include "client/flows/NotificationCounts.h"
#include "client/pages/SocialPage.h"
#include "client/screens/GameUi.h"
#include "client/screens/MenuScreens.h"
#include "client/services/ApiClient.h"
#include "client/services/ClientContext.h"
#include "client/services/I18n.h"
#include "core/TextFormat.h"
#include "net/NetClient.h"
#include "platform/Node.h"

namespace vh::client {

namespace {

// Null while the root has no UI or the UI has no menus. Callers test the result and ask again
// after a wait instead of keeping the pointer across it.
MenuScreens* menus_of(ClientRoot& root) {
  GameUi* u = root.ui();
  return u ? u->menus() : nullptr;
}

SocialPage* page_of(ClientRoot& root) {
  MenuScreens* m = menus_of(root);
  return m ? m->social_page : nullptr;
}


}  // namespace

SocialFlow::SocialFlow(ClientRoot& root, std::unique_ptr<SocialHandlers> rest)
    : ForwardingSocialHandlers(std::move(rest)), root_(root) {}

// The badge counts are updated even when there is no page host to draw the list. The new friends
// are merged into the current counts, so what the last notifications reply brought is the starting
// point and not discarded here.
void SocialFlow::take_friends(const Value& friends) {
  if (MenuScreens* m = menus_of(root_)) m->show_social(friends);
  root_.polls().set_counts(NotificationCounts::with_friends(root_.polls().counts(), friends));
}

// --- polls -----------------------------------------------------------------------------------

Task<bool> SocialFlow::run_notifications() {
  auto self = root_.node().ref();
  // Postponed before the login test and the call, so logged-out and failed attempts also push the
  // next poll back.
  root_.polls().notify_later();
  if (!root_.api().logged_in()) {
    // An empty object clears the counts left by a session that has ended. A failed call below
    // leaves them as they were.
    root_.polls().set_counts(Value::object());
    co_return false;
  }
  ApiResult r = co_await root_.api().notifications();
  if (!self || !r.ok) co_return false;
  root_.polls().set_counts(NotificationCounts::from_reply(r.json));
  co_return true;
}

// Friends and squads are fetched one after the other, and a failed friends call does not stop the
// squads call. If friends fail and squads succeed, the squads are drawn, the old friends stay, and
// the result is false.
Task<bool> SocialFlow::run_refresh() {
  auto self = root_.node().ref();
  if (!root_.api().logged_in()) {
    if (MenuScreens* m = menus_of(root_)) {
      m->show_social(Value::object());
      m->show_squads(Value::object());
    }
    co_return false;
  }
  // A failure pushes nothing and never reads as logged out; the next try is
  // the social page's own poll, a full period after this fetch.
  root_.polls().meta_later();
  ApiResult f = co_await root_.api().friends();
  if (!self) co_return false;
  if (f.ok) take_friends(f.json);
  ApiResult s = co_await root_.api().squads();
  if (!self) co_return false;
  if (s.ok)
    if (MenuScreens* m = menus_of(root_)) m->show_squads(s.json);
  co_return f.ok && s.ok;
}

Task<bool> SocialFlow::run_poll() {
  auto self = root_.node().ref();
  if (!root_.api().logged_in()) co_return false;
  MenuScreens* m = menus_of(root_);
  if (!m) co_return false;
  // Copied out before the wait, because the host may be replaced or the conversation changed while
  // the reply is on its way. An open friend conversation takes precedence over a squad thread, so
  // at most one thread is fetched per poll.
  const std::string pseudo = m->chat_with();
  const int64_t squad = m->squad_open();
  if (!pseudo.empty()) {
    ApiResult r = co_await root_.api().messages(pseudo);
    if (!self) co_return false;
    if (r.ok)
      if (MenuScreens* mm = menus_of(root_)) mm->show_thread(r.json);
  } else if (squad != 0) {
    ApiResult r = co_await root_.api().squad_messages(squad);
    if (!self) co_return false;
    if (r.ok)
      if (MenuScreens* mm = menus_of(root_)) mm->show_squad_thread(r.json);
  }
  // A failed thread fetch is silent and does not stop the lists from being refreshed. The result
  // tells only how the lists went.
  co_return co_await run_refresh();
}

// --- friends and messages --------------------------------------------------------------------

Task<bool> SocialFlow::run_friend_request(std::string text) {
  auto self = root_.node().ref();
  ApiResult r = co_await root_.api().friend_request(text);
  if (!self) co_return false;
  if (r.ok) {
    if (MenuScreens* m = menus_of(root_)) m->clear_social_input();
    // A request can come back already accepted, in which case the toast announces the friendship
    // instead of a request sent.
    const bool accepted = read_text(r.json, "status") == "accepted";
    root_.toast(format_text(root_.context().i18n->t(accepted ? "Vous êtes amis avec %s !" : "Demande envoyée à %s"), {text}), true);
  } else {
    root_.toast(root_.context().i18n->t("Demande impossible : ") + r.error);
  }
  // Run after a refusal too, so the page falls back on what the backend holds. The root may die
  // during this wait, but only the local result is read afterwards, so no further check is needed.
  co_await run_refresh();
  co_return r.ok;
}

Task<bool> SocialFlow::run_friend_link(int64_t link_id, bool accept) {
  auto self = root_.node().ref();
  ApiResult r;
  if (accept) {
    r = co_await root_.api().friend_accept(link_id);
  } else {
    r = co_await root_.api().friend_remove(link_id);
  }
  if (!self) co_return false;
  if (!r.ok) root_.toast(root_.context().i18n->t("Action impossible : ") + r.error);
  co_await run_refresh();
  co_return r.ok;
}

Task<bool> SocialFlow::run_block(std::string pseudo) {
  auto self = root_.node().ref();
  if (pseudo.empty()) co_return false;
  ApiResult r = co_await root_.api().block(pseudo);
  if (!self) co_return false;
  if (r.ok) {
    root_.toast(format_text(root_.context().i18n->t("%s est bloqué"), {pseudo}), true);
    if (MenuScreens* m = menus_of(root_)) {
      if (m->profile_modal) m->profile_modal->hide();
      // Only the blocked player's conversation closes; one open with somebody else stays.
      if (m->chat_with() == pseudo) m->close_thread();
    }
  } else {
    root_.toast(root_.context().i18n->t("Blocage impossible : ") + r.error);
  }
  co_await run_refresh();
  co_return r.ok;
}

Task<bool> SocialFlow::run_unblock(int64_t block_id) {
  auto self = root_.node().ref();
  ApiResult r = co_await root_.api().unblock(block_id);
  if (!self) co_return false;
  if (r.ok) {
    root_.toast(root_.context().i18n->t("Joueur débloqué"), true);
    if (MenuScreens* m = menus_of(root_))
      if (m->profile_modal) m->profile_modal->hide();
  } else {
    root_.toast(root_.context().i18n->t("Déblocage impossible : ") + r.error);
  }
  co_await run_refresh();
  co_return r.ok;
}

Task<bool> SocialFlow::run_favourite(std::string pseudo) {
  auto self = root_.node().ref();
  if (pseudo.empty()) co_return false;
  SocialPage* page = page_of(root_);
  // The press toggles the state known to the page: a current favourite sends false, any other
  // player sends true. Without a page the player counts as not yet a favourite, so true is sent.
  const bool favourite = !(page && page->favourite_of(pseudo));
  ApiResult r = co_await root_.api().friend_favourite(pseudo, favourite);
  if (!self) co_return false;
  if (!r.ok) {
    root_.toast(root_.context().i18n->t("Favori impossible : ") + r.error);
    co_return false;
  }
  co_await run_refresh();
  // Checked a second time because the refresh above waits again and root_ is used below.
  if (!self) co_return false;
  // Opened again, the conversation's star follows the new list.
  if (MenuScreens* m = menus_of(root_)) m->open_thread(pseudo);
  co_return true;
}

Task<bool> SocialFlow::run_open_thread(std::string pseudo) {
  auto self = root_.node().ref();
  if (!root_.api().logged_in() || pseudo.empty()) co_return false;
  ApiResult r = co_await root_.api().messages(pseudo);
  if (!self) co_return false;
  MenuScreens* m = menus_of(root_);
  if (!r.ok) {
    root_.toast(root_.context().i18n->t("Conversation indisponible : ") + r.error);
    // Only the conversation this fetch was for closes.
    if (r.status >= 400 && m && m->chat_with() == pseudo) m->close_thread();
    co_return false;
  }
  if (m) m->show_thread(r.json);
  co_await run_refresh();
  co_return true;
}

Task<bool> SocialFlow::run_send_message(std::string pseudo, std::string body) {
  auto self = root_.node().ref();
  if (pseudo.empty() || body.empty()) co_return false;
  ApiResult r = co_await root_.api().send_message(pseudo, body);
  if (!self) co_return false;
  if (!r.ok) {
    root_.toast(root_.context().i18n->t("Message non envoyé : ") + r.error);
    co_return false;
  }
  if (GameAudio* audio = root_.context().audio) audio->sfx("click");
  // The result is that of the thread fetch: false here can also mean that the message was sent but
  // the thread could not be read again.
  co_return co_await run_open_thread(pseudo);
}

// --- squads ----------------------------------------------------------------------------------

Task<bool> SocialFlow::run_open_squad(int64_t squad_id) {
  auto self = root_.node().ref();
  if (!root_.api().logged_in() || squad_id == 0) co_return false;
  ApiResult r = co_await root_.api().squad_messages(squad_id);
  if (!self) co_return false;
  MenuScreens* m = menus_of(root_);
  if (!r.ok) {
    root_.toast(root_.context().i18n->t("Fil indisponible : ") + r.error);
    if (r.status >= 400 && m && m->squad_open() == squad_id) m->close_thread();
    co_return false;
  }
  if (m) m->show_squad_thread(r.json);
  co_await run_refresh();
  co_return true;
}

Task<bool> SocialFlow::run_send_squad_message(int64_t squad_id, std::string body) {
  auto self = root_.node().ref();
  if (squad_id == 0 || body.empty()) co_return false;
  ApiResult r = co_await root_.api().squad_send(squad_id, body);
  if (!self) co_return false;
  if (!r.ok) {
    root_.toast(root_.context().i18n->t("Message non envoyé : ") + r.error);
    co_return false;
  }
  if (GameAudio* audio = root_.context().audio) audio->sfx("click");
  co_return co_await run_open_squad(squad_id);
}

// Takes the backend call as a task, so each squad operation only chooses its call, its hint and
// whether a thread closes. The reply must carry the squads, since it is drawn directly without
// another fetch.
Task<bool> SocialFlow::run_squad_call(Task<ApiResult> call, std::string hint, int64_t closes) {
  auto self = root_.node().ref();
  ApiResult r = co_await call;
  if (!self) co_return false;
  if (!r.ok) {
    root_.toast(root_.context().i18n->t("Action impossible : ") + r.error);
  } else {
    MenuScreens* m = menus_of(root_);
    // Leaving or deleting a squad closes its own thread only.
    if (closes != 0 && m && m->squad_open() == closes) m->close_thread();
    if (!hint.empty()) root_.toast(hint, true);
    if (m) m->show_squads(r.json);
  }
  // The counts are fetched after a failure as well. The return value still reports the squad call,
  // not this one.
  co_await run_notifications();
  co_return r.ok;
}

void SocialFlow::squad_create(int64_t size) {
  if (!root_.api().logged_in()) {
    root_.toast(root_.context().i18n->t("Connecte-toi pour créer une équipe"));
    return;
  }
  // Size 2 names the squad DUO and any other size TRIO. The name is translated before it is sent,
  // so the backend receives it in the creator's language.
  run_squad_call(root_.api().squad_create(size, root_.context().i18n->t(size == 2 ? "DUO" : "TRIO")),
                 root_.context().i18n->t("Équipe créée : invite tes amis avec le +"));
}

void SocialFlow::squad_add(int64_t squad_id, const std::string& pseudo) {
  if (squad_id == 0 || pseudo.empty()) return;
  run_squad_call(root_.api().squad_add(squad_id, pseudo), format_text(root_.context().i18n->t("%s rejoint l'équipe"), {pseudo}));
}

void SocialFlow::squad_rename(int64_t squad_id, const std::string& name) {
  // An empty hint means success shows no toast; the redrawn squads are the only sign of the new
  // name.
  run_squad_call(root_.api().squad_rename(squad_id, name), "");
}

void SocialFlow::squad_kick(int64_t squad_id, const std::string& pseudo) {
  // No squad is given to close: after a kick the player still belongs to the squad and its thread
  // stays open.
  run_squad_call(root_.api().squad_kick(squad_id, pseudo), format_text(root_.context().i18n->t("%s quitte l'équipe"), {pseudo}));
}

void SocialFlow::squad_leave(int64_t squad_id) {
  run_squad_call(root_.api().squad_leave(squad_id), root_.context().i18n->t("Tu as quitté l'équipe"), squad_id);
}

void SocialFlow::squad_disband(int64_t squad_id) {
  run_squad_call(root_.api().squad_disband(squad_id), root_.context().i18n->t("Équipe supprimée"), squad_id);
}

Task<bool> SocialFlow::run_squad_play(int64_t squad_id) {
  auto self = root_.node().ref();
  MatchFlow& match = root_.match();
  // Refused without a toast while a queue or any connection is under way, before the backend is
  // asked to launch anything.
  if (match.in_queue() || root_.connector().status != NetClient::Status::DISCONNECTED) co_return false;
  ApiResult r = co_await root_.api().squad_play(squad_id);
  if (!self) co_return false;
  if (!r.ok) {
    root_.toast(root_.context().i18n->t("Lancement impossible : ") + r.error);
    co_return false;
  }
  // Used when there is no page to ask. The reply's squads are pushed before squad_mode is read, so
  // the page has been handed the new list by then.
  std::string mode = "2v2";
  if (MenuScreens* m = menus_of(root_)) {
    m->show_squads(r.json);
    if (m->social_page) mode = m->social_page->squad_mode(squad_id);
  }
  // The queue is taken up only when no match was entered meanwhile.
  co_return co_await match.follow_squad_queue(mode);
}

}  // namespace vh::client
