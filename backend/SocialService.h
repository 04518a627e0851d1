#pragma once
// Friends (requests, accepting, removing, favourites, blocks), the direct
// messages between friends, the notification counts, and the presence and
// player cards the social lists show.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "backend/FriendReplyCache.h"
#include "backend/Pace.h"
#include "backend/ServiceContext.h"

namespace vh::backend {

class SocialService : public DomainService {
 public:
  explicit SocialService(ServiceContext& ctx);
  void bind(Router& router) override;

  /// A message body from a request: trimmed, 1 to 500 characters.
  std::string checked_message(const Value& body);
  /// Refuses with 429 and the wait when the account writes faster than a
  /// person does; counts the message otherwise.
  void pace_message(int64_t account_id);
  /// One message as the threads send it, marked with its emote when the
  /// body is a catalogue emote's token.
  Value message_value(const std::string& from, const std::string& body, int64_t sent_at, bool mine);
  /// The account was heard from now (its presence).
  void seen_now(int64_t account_id);
  /// What the social lists show of a player's presence.
  enum class Presence : uint8_t { OFFLINE, ONLINE, QUEUED, RANKED, FRIENDLY, TRAINING };
  /// The account's presence at `now`.
  Presence presence_of(int64_t account_id, double now);
  /// "offline", "online", "queued", "ranked", "friendly" or "training".
  std::string status_of(int64_t account_id);
  /// A player as the social lists show him: pseudo, king, level, presence.
  Value player_card(const Account& a);
  /// The king and the banner lists and lobbies show for an account.
  Value king_of(const Account& a);
  Value standard_of(const Account& a);
  /// The account with that pseudo; refuses with 404.
  Account player_named(const std::string& typed);
  /// What a profile shows of the viewer's relation with its player: the
  /// relation ("self", "friend", "incoming", "outgoing", "blocked" or
  /// "none"), the link and block ids, presence and friend code.
  void add_relation(Value& profile, int64_t viewer_id, const Account& player);
  /// Forgets the message counts past their window.
  void purge(double now);

 private:
  Value route_notifications(Ctx& c);
  Value route_friends(Ctx& c);
  Value route_friend_request(Ctx& c);
  Value route_friend_accept(Ctx& c);
  Value route_friend_remove(Ctx& c);
  Value route_friend_favourite(Ctx& c);
  Value route_block(Ctx& c);
  Value route_unblock(Ctx& c);
  Value route_messages(Ctx& c);
  Value route_send_message(Ctx& c);
  /// The friend of `me` a thread is with; refuses when there is none.
  Account thread_partner(int64_t me, const std::string& pseudo);
  /// The kept reply of `me`'s friends list, written again first when its
  /// list changed since.
  const FriendReplyCache::Reply& friends_reply(int64_t me);

  /// The presence of those of `shown` who are queued or in a match, sorted
  /// by account: what `presence_of` finds for each, from one pass over the
  /// running matches and the queue instead of one for each account.
  std::vector<std::pair<int64_t, Presence>> busy_among(const std::vector<int64_t>& shown);
  /// Training, ranked or friendly: the kind of the match a player is in.
  Presence match_presence(int64_t match_id);
  /// The place of the account in `seen_at_`, made for it when it has none.
  uint32_t seen_place(int64_t account_id);
  /// Online or offline by the time of the last request at that place.
  Presence seen_presence(uint32_t place, double now) const;

  // When each account was last heard from (its presence), -infinity for
  // never: the accounts' places, and their times. Places are never taken
  // back, so that a kept reply holds its rows' places.
  std::unordered_map<int64_t, uint32_t> seen_places_;
  std::vector<double> seen_at_;
  Pace message_pace_;
  FriendReplyCache friend_replies_;
};

}  // namespace vh::backend
