#pragma once
// The timed polls of the home screen: the notifications every
// `NOTIFY_POLL_S` (then a squad's queue the player's mates started), the
// private lobby and its chat, or the social page, every `META_POLL_S` while
// one shows, a stored session that could not be checked tried again at the
// notifications' pace, and a page whose fetch failed fetched once more after
// `PAGE_RETRY_S`. One poll at a time; none while queued or away from home.

#include <string>

#include "client/services/Task.h"
#include "core/Value.h"

namespace vh::client {

class ClientRoot;

class HomePolls {
 public:
  static constexpr double META_POLL_S = 3.0;
  static constexpr double NOTIFY_POLL_S = 20.0;
  static constexpr double PAGE_RETRY_S = 4.0;

  explicit HomePolls(ClientRoot& root);

  /// One frame: the polls due, then the page retry.
  void frame(double dt);
  /// Arms a page fetch to be tried again after `PAGE_RETRY_S`.
  void arm_page_retry(const std::string& page);
  const std::string& retry_what() const { return retry_what_; }
  /// The notifications are polled at the next frame / after a full period.
  void notify_now() { notify_poll_in_ = 0.0; }
  void notify_later() { notify_poll_in_ = NOTIFY_POLL_S; }

 private:
  void meta_tick(double dt);
  Task<bool> meta_poll(bool lobby, bool social);
  Task<bool> notify_poll();
  void page_retry(double dt);

  ClientRoot& root_;
  double meta_poll_in_ = 0.0;
  bool meta_polling_ = false;
  double notify_poll_in_ = 0.0;
  std::string retry_what_;
  double retry_in_ = 0.0;
};

}  // namespace vh::client
