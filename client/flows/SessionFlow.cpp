#include "client/flows/SessionFlow.h"

#include "client/services/ClientSettings.h"

#include "client/flows/ClientRoot.h"
#include "client/flows/HomePolls.h"
#include "client/flows/MatchFlow.h"
#include "client/screens/GameUi.h"
#include "client/screens/MenuScreens.h"
#include "client/services/ApiClient.h"
#include "client/services/FrameScheduler.h"
#include "client/services/ClientContext.h"
#include "client/services/HeroRoster.h"
#include "client/services/I18n.h"
#include "core/TextFormat.h"
#include "platform/Node.h"

namespace vh::client {

SessionFlow::SessionFlow(ClientRoot& root) : root_(root) {}

std::string SessionFlow::account_error(const ApiResult& r) const {
  return r.error.empty() ? format_text(root_.context().i18n->t("code %d"), {r.status}) : r.error;
}

Task<bool> SessionFlow::resume() {
  auto self = root_.node().ref();
  resume_pending_ = false;
  ApiResult r = co_await root_.api().try_resume();
  if (!self) co_return false;
  if (r.ok) {
    apply_session(true);
    co_await root_.match().resume_match();
    co_return true;
  }
  // A guest is made only when no token is stored or the backend refused the
  // stored one; an unreachable backend keeps it and the resume is tried again.
  const bool token_kept = !root_.api()._load_persisted_token().empty();
  if (token_kept) {
    resume_pending_ = true;
    root_.polls().notify_later();
  } else if (root_.auto_guest()) {
    const bool made = co_await ensure_guest();
    if (!self) co_return false;
    if (made) co_return true;
  }
  if (GameUi* u = root_.ui()) u->set_account_state("anon", "");
  co_return false;
}

void SessionFlow::apply_session(bool established) {
  ApiClient& api = root_.api();
  GameUi* u = root_.ui();
  if (u) u->set_account(api.user_data);
  const std::string hero = read_text(api.user_data, "hero");
  if (established && !hero.empty()) hero_choice_ = hero;
  if (u) u->set_account_state(!api.logged_in() ? "anon" : (api.express ? "guest" : "secured"), api.pseudo);
  root_.polls().notify_now();
  maybe_season_recap();
}

Task<bool> SessionFlow::ensure_guest() {
  auto self = root_.node().ref();
  if (root_.api().logged_in()) co_return true;
  // One guest at a time: a second caller waits for the first one's answer.
  if (guest_busy_) {
    while (self && guest_busy_ && !closing_) co_await root_.frames().next_frame();
    co_return self && root_.api().logged_in();
  }
  guest_busy_ = true;
  ApiResult r = co_await root_.api().guest();
  if (!self) co_return false;
  guest_busy_ = false;
  if (r.ok) {
    apply_session(true);
    co_return true;
  }
  root_.toast(root_.context().i18n->t("Connexion impossible : ") + account_error(r));
  co_return false;
}

void SessionFlow::maybe_season_recap() {
  if (season_recap_shown_ || !root_.api().logged_in()) return;
  const Value& recap = member(root_.api().user_data, "season_recap");
  const bool held = recap.is_object() && !recap.empty();
  // An acknowledgement that failed on an earlier run for this account is
  // sent again instead of announcing the recap a second time.
  const Value pending = root_.context().settings->value(SEASON_ACK_PENDING_KEY);
  if (pending.is_object() && read_text(pending, "friend_code") == read_text(root_.api().user_data, "friend_code")) {
    if (!held) {
      root_.context().settings->set_value(SEASON_ACK_PENDING_KEY, Value());
      return;
    }
    season_recap_shown_ = true;
    ack_season();
    return;
  }
  if (!held) return;
  season_recap_shown_ = true;
  if (GameUi* u = root_.ui()) u->show_season_recap(recap);
}

Task<bool> SessionFlow::ack_season() {
  if (!root_.api().logged_in()) co_return false;
  auto self = root_.node().ref();
  // Remembered before the call, so a failure or a client closed meanwhile
  // sends it again at the next start.
  Value pending = Value::object();
  pending["friend_code"] = read_text(root_.api().user_data, "friend_code");
  pending["season"] = member(member(root_.api().user_data, "season_recap"), "season");
  root_.context().settings->set_value(SEASON_ACK_PENDING_KEY, pending);
  ApiResult r = co_await root_.api().season_ack();
  if (!self) co_return false;
  if (r.ok) {
    root_.context().settings->set_value(SEASON_ACK_PENDING_KEY, Value());
    co_return true;
  }
  root_.toast(format_text(root_.context().i18n->t("Récompense de saison non confirmée (%s) : nouvel essai au prochain lancement"),
                          {account_error(r)}));
  co_return false;
}

void SessionFlow::logout() {
  root_.api().logout();
  root_.polls().set_counts(Value::object());
  if (GameUi* u = root_.ui()) {
    u->set_account_state("anon", "");
    u->clear_account();
    // Nothing of the previous account stays on the social page or on the
    // play page's own seat.
    if (MenuScreens* m = u->menus()) {
      m->clear_social();
      m->set_my_king(Value(""), Value(""));
      if (HeroRoster* heroes = root_.context().heroes) m->set_hero_choice(heroes->default_hero());
    }
  }
}

Task<bool> SessionFlow::refresh_account() {
  auto self = root_.node().ref();
  if (!root_.api().logged_in()) co_return false;
  ApiResult r = co_await root_.api().me();
  // The screen host (or its page host) may have gone meanwhile: it is
  // looked up again here, never kept across the wait.
  if (!self || !r.ok) co_return false;
  if (GameUi* u = root_.ui()) u->set_account(root_.api().user_data);
  co_return true;
}

}  // namespace vh::client
