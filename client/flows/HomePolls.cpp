/*
 * Counts down per-frame timers and starts at most one home poll at a time, with `meta_polling_` as
 * the lock. Each poll sets the lock before its first wait and clears it after its last. The page
 * retry has its own timer and runs whatever the polls do.
 */
#include "client/flows/HomePolls.h"

#include "client/flows/ClientRoot.h"
#include "client/flows/MatchFlow.h"
#include "client/flows/SessionFlow.h"
#include "client/screens/GameUi.h"
#include "client/screens/MenuScreens.h"
#include "client/services/ApiClient.h"
#include "platform/Node.h"

namespace vh::client {

HomePolls::HomePolls(ClientRoot& root) : root_(root) {}

void HomePolls::frame(double dt) {
  meta_tick(dt);
  page_retry(dt);
}

void HomePolls::meta_tick(double dt) {
  GameUi* u = root_.ui();
  // Returning here also freezes both countdowns, so the 3 s between lobby or social polls run from
  // the end of one poll to the start of the next.
  if (!u || meta_polling_ || root_.match().in_queue() || u->screen() != "home") return;
  if (!root_.api().logged_in()) {
    // A stored session that could not be checked is tried again at the pace
    // of the notification poll.
    if (!root_.session().resume_pending()) return;
    // Shares the notification timer: one resume try per 20 s while logged out.
    notify_poll_in_ -= dt;
    if (notify_poll_in_ > 0) return;
    notify_poll_in_ = NOTIFY_POLL_S;
    root_.session().resume();
    return;
  }
  MenuScreens* menus = u->menus();
  const bool lobby = menus && menus->party_active();
  const bool social = menus && menus->current_page == "social";
  // Runs down behind a lobby or social page as well: after 25 s there from a full period it stands
  // at -5, and the notifications are polled on the first frame after leaving.
  notify_poll_in_ -= dt;
  if (!lobby && !social) {
    if (notify_poll_in_ > 0) return;
    notify_poll();
    return;
  }
  meta_poll_in_ -= dt;
  if (meta_poll_in_ > 0) return;
  meta_poll_in_ = META_POLL_S;
  meta_poll(lobby, social);
}

Task<bool> HomePolls::notify_poll() {
  auto self = root_.node().ref();
  meta_polling_ = true;
  notify_poll_in_ = NOTIFY_POLL_S;
  co_await root_.social().poll_notifications();
  if (!self) co_return false;
  // May last as long as an adopted queue, since it waits for the seat; the lock stays held until
  // then.
  co_await root_.match().adopt_remote_queue();
  if (!self) co_return false;
  meta_polling_ = false;
  co_return true;
}

Task<bool> HomePolls::meta_poll(bool lobby, bool social) {
  auto self = root_.node().ref();
  meta_polling_ = true;
  // The lobby wins when the social page is open at the same time.
  if (lobby) {
    co_await root_.social().poll_party();
    if (!self) co_return false;
    co_await root_.social().poll_party_chat();
  } else if (social) {
    co_await root_.social().poll_social();
  }
  if (!self) co_return false;
  meta_polling_ = false;
  co_return true;
}

void HomePolls::arm_page_retry(const std::string& page) {
  // One slot: a later failure replaces the page waiting before it.
  retry_what_ = page;
  retry_in_ = PAGE_RETRY_S;
}

void HomePolls::page_retry(double dt) {
  if (retry_what_.empty()) return;
  retry_in_ -= dt;
  if (retry_in_ > 0) return;
  const std::string page = retry_what_;
  // Emptied before the refresh, so that a new failure can arm the slot again.
  retry_what_.clear();
  GameUi* u = root_.ui();
  MenuScreens* menus = u ? u->menus() : nullptr;
  // The player has moved to another page or screen: the retry is dropped, not postponed.
  if (!menus || u->screen() != "home" || menus->current_page != page) return;
  if (page == "shop") root_.account().refresh_shop();
  if (page == "hero") root_.account().refresh_heroes();
}

}  // namespace vh::client
