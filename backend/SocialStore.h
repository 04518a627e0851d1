#pragma once
// The store's friends: friend links and requests, blocks and the direct
// messages between two accounts.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "backend/AccountStore.h"

namespace vh::backend {

/// A friend request (accepted false) or a friendship between two accounts.
struct FriendLink {
  int64_t id = 0;
  int64_t requester_id = 0;
  int64_t addressee_id = 0;
  bool accepted = false;
  bool requester_favourite = false;
  bool addressee_favourite = false;
  int64_t created_at = 0;

  /// The other side of the link as seen by `account_id`.
  int64_t other(int64_t account_id) const { return account_id == requester_id ? addressee_id : requester_id; }
  /// The favourite flag `account_id` set on it.
  bool favourite_of(int64_t account_id) const {
    return account_id == requester_id ? requester_favourite : addressee_favourite;
  }
};

/// The fields of an account a friends list shows.
struct ListedAccount {
  int64_t id = 0;
  std::string pseudo;
  int64_t xp = 0;
  std::string king;  ///< the stored packed text
};

/// One link of an account with the account on its other side and the
/// messages from that account it has not read.
struct FriendRow {
  FriendLink link;
  ListedAccount other;
  int64_t unread = 0;
};

/// A player an account blocked.
struct BlockRow {
  int64_t id = 0;
  Account blocked;
};

/// One message of a thread (direct, squad or lobby).
struct MessageRow {
  int64_t id = 0;
  int64_t from_id = 0;
  std::string from_pseudo;
  std::string body;
  int64_t sent_at = 0;
  bool seen = true;  ///< a direct message its recipient has read
};

/// Friends, blocks and direct messages.
class SocialStore {
 public:
  virtual ~SocialStore() = default;

  // Friend links.
  virtual std::optional<Account> account_by_friend_code(const std::string& code) = 0;
  virtual std::optional<FriendLink> link_between(int64_t a, int64_t b) = 0;
  virtual std::optional<FriendLink> link_by_id(int64_t id) = 0;
  virtual int64_t add_link(int64_t requester_id, int64_t addressee_id, int64_t now) = 0;  // gives the id
  virtual void accept_link(int64_t id) = 0;
  virtual void delete_link(int64_t id) = 0;
  virtual void set_favourite(int64_t link_id, int64_t account_id, bool favourite) = 0;
  /// Accepted friendships of the account.
  virtual int64_t friend_count(int64_t account_id) = 0;
  /// Requests the account received and has not answered.
  virtual int64_t incoming_requests(int64_t account_id) = 0;
  /// Requests the account sent that are not answered yet.
  virtual int64_t outgoing_requests(int64_t account_id) = 0;
  /// Every link of the account (requests both ways and friendships), with
  /// the other account and, for friendships, its unread messages: the
  /// account's favourites first, each group by pseudo without regard to case.
  virtual std::vector<FriendRow> links_of(int64_t account_id) = 0;
  /// A number that stays the same while `links_of(account_id)` gives the
  /// same rows, and is never given for other rows: what is made from the
  /// rows may be kept with it. 0 when the store cannot tell (ask `links_of`,
  /// after which it can).
  virtual uint64_t links_stamp(int64_t account_id) = 0;

  // Blocks.
  virtual std::optional<int64_t> block_id(int64_t blocker_id, int64_t blocked_id) = 0;
  virtual int64_t add_block(int64_t blocker_id, int64_t blocked_id, int64_t now) = 0;
  /// Deletes the block when `blocker_id` made it; false when there is none.
  virtual bool delete_block(int64_t id, int64_t blocker_id) = 0;
  virtual std::vector<BlockRow> blocks_of(int64_t blocker_id) = 0;
  /// Whether either account blocked the other.
  virtual bool blocked_either(int64_t a, int64_t b) = 0;

  // Direct messages.
  virtual int64_t add_message(int64_t from_id, int64_t to_id, const std::string& body, int64_t now) = 0;
  /// The latest `limit` messages of the thread between two accounts,
  /// oldest first.
  virtual std::vector<MessageRow> thread(int64_t a, int64_t b, int64_t limit) = 0;
  /// Marks the messages from `other_id` to `reader_id` as read.
  virtual void mark_seen(int64_t reader_id, int64_t other_id) = 0;
  /// Unread messages sent to the account by its friends.
  virtual int64_t unread_from_friends(int64_t account_id) = 0;
};

}  // namespace vh::backend
