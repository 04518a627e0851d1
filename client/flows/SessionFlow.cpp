#include "client/flows/SessionFlow.h"

#include "client/flows/ClientRoot.h"
#include "client/flows/HomePolls.h"
#include "client/flows/MatchFlow.h"
#include "client/screens/GameUi.h"
#include "client/services/ApiClient.h"
#include "client/services/FrameScheduler.h"
#include "client/services/I18n.h"
#include "core/TextFormat.h"
#include "platform/Node.h"

namespace vh::client {

SessionFlow::SessionFlow(ClientRoot& root) : root_(root) {}

std::string SessionFlow::account_error(const ApiResult& r) const {
  return r.error.empty() ? format_text(I18n::t("code %d"), {r.status}) : r.error;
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
  root_.toast(I18n::t("Connexion impossible : ") + account_error(r));
  co_return false;
}

void SessionFlow::maybe_season_recap() {
  if (season_recap_shown_ || !root_.api().logged_in()) return;
  const Value& recap = member(root_.api().user_data, "season_recap");
  if (!recap.is_object() || recap.empty()) return;
  season_recap_shown_ = true;
  if (GameUi* u = root_.ui()) u->show_season_recap(recap);
}

Task<bool> SessionFlow::ack_season() {
  if (!root_.api().logged_in()) co_return false;
  ApiResult r = co_await root_.api().season_ack();
  co_return r.ok;
}

void SessionFlow::logout() {
  root_.api().logout();
  if (GameUi* u = root_.ui()) {
    u->set_account_state("anon", "");
    u->clear_account();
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
