#pragma once
// The store on SQLite 3: one connection to one database file (or to a
// database in memory, for tests). The schema is brought up to date when the
// store opens. One thread at a time may use a store.

#include <memory>
#include <stdexcept>
#include <string>

#include "backend/FriendListCache.h"
#include "backend/Store.h"

namespace vh::backend {

namespace sqlite {
class Connection;
}

/// A database failure inside a store method, with SQLite's message.
class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SqliteStore final : public Store {
 public:
  /// Opens (or creates) the database at `path`, creating missing parent
  /// folders, and applies the migrations it lacks. ":memory:" gives a fresh
  /// database in memory. Null with `error` filled when the file cannot be
  /// opened, is no database, fails a migration or was written by a newer
  /// version of the program.
  static std::unique_ptr<SqliteStore> open(const std::string& path, std::string& error);
  ~SqliteStore() override;

  /// BEGIN IMMEDIATE ... COMMIT; a call inside a running transaction uses a
  /// savepoint, so only its own changes are undone when it fails.
  bool transaction(const std::function<bool()>& body) override;
  /// BEGIN IMMEDIATE ... COMMIT around `body`; inside a running
  /// transaction, `body` simply runs.
  void batch(const std::function<void()>& body) override;

  // Accounts, sessions, mail links, challenges (SqliteAccounts.cpp).
  int64_t create_account(const Account& a) override;
  std::optional<Account> account_by_id(int64_t id) override;
  std::optional<Account> account_by_email(const std::string& email) override;
  std::optional<Account> account_by_pseudo(const std::string& pseudo) override;
  void update_account(const Account& a) override;
  std::optional<Account> account_by_skeleton(const std::string& skeleton, int64_t except_id) override;
  std::vector<int64_t> accounts_without_skeleton(int64_t limit) override;

  void add_session(const std::string& token_hash, int64_t account_id, int64_t now) override;
  std::optional<int64_t> session_account(const std::string& token_hash) override;
  void delete_sessions_of(int64_t account_id) override;
  std::optional<int64_t> use_session(const std::string& token_hash, int64_t used_since, int64_t now) override;
  int64_t delete_idle_sessions(int64_t used_since) override;

  void add_mail_token(const std::string& token_hash, int64_t account_id, const std::string& kind,
                      int64_t expires_at) override;
  std::optional<int64_t> take_mail_token(const std::string& token_hash, const std::string& kind,
                                         int64_t now) override;
  int64_t delete_expired_mail_tokens(int64_t now) override;

  void add_challenge(const PowChallengeRow& c) override;
  std::optional<PowChallengeRow> take_challenge(const std::string& token) override;
  void delete_expired_challenges(int64_t now) override;

  // Owned items (SqliteItems.cpp).
  std::vector<std::string> items_of(int64_t account_id, const std::string& kind) override;
  void add_item(int64_t account_id, const std::string& kind, const std::string& item) override;
  std::vector<std::pair<std::string, std::string>> all_items_of(int64_t account_id) override;

  // Ratings and the ladder (SqliteLadder.cpp).
  std::optional<Rating> rating_of(int64_t account_id, const std::string& mode) override;
  void put_rating(const Rating& r) override;
  std::vector<Rating> ratings_of_account(int64_t account_id) override;
  std::vector<LadderRow> ladder(const std::string& mode, int64_t limit) override;

  // Matches and seats (SqliteMatches.cpp).
  int64_t create_match(const MatchRow& m) override;
  std::optional<MatchRow> match_by_id(int64_t id) override;
  void update_match(const MatchRow& m) override;
  std::vector<MatchRow> matches_with_status(const std::string& status) override;
  void add_seat(const MatchSeatRow& s) override;
  std::vector<MatchSeatRow> seats_of(int64_t match_id) override;
  void update_seat(const MatchSeatRow& s) override;
  std::vector<MatchRow> matches_of(int64_t account_id, int64_t limit) override;
  std::vector<std::pair<std::string, int64_t>> heroes_played(int64_t account_id) override;

  // The shop (SqliteShop.cpp).
  int64_t packs_bought(int64_t account_id, const std::string& offer) override;
  std::map<std::string, int64_t> packs_bought_by(int64_t account_id) override;
  void add_pack_bought(int64_t account_id, const std::string& offer, int64_t rotation) override;
  int64_t delete_packs_bought_before(int64_t rotation) override;

  // Friends, blocks and messages (SqliteSocial.cpp).

  // Squads (SqliteSquads.cpp).

  // Private lobbies (SqliteLobbies.cpp).

  std::optional<Account> account_by_friend_code(const std::string& code) override;
  std::optional<FriendLink> link_between(int64_t a, int64_t b) override;
  std::optional<FriendLink> link_by_id(int64_t id) override;
  int64_t add_link(int64_t requester_id, int64_t addressee_id, int64_t now) override;
  void accept_link(int64_t id) override;
  void delete_link(int64_t id) override;
  void set_favourite(int64_t link_id, int64_t account_id, bool favourite) override;
  int64_t friend_count(int64_t account_id) override;
  int64_t incoming_requests(int64_t account_id) override;
  int64_t outgoing_requests(int64_t account_id) override;
  std::vector<FriendRow> links_of(int64_t account_id) override;
  uint64_t links_stamp(int64_t account_id) override;
  std::optional<int64_t> block_id(int64_t blocker_id, int64_t blocked_id) override;
  int64_t add_block(int64_t blocker_id, int64_t blocked_id, int64_t now) override;
  bool delete_block(int64_t id, int64_t blocker_id) override;
  std::vector<BlockRow> blocks_of(int64_t blocker_id) override;
  bool blocked_either(int64_t a, int64_t b) override;
  int64_t add_message(int64_t from_id, int64_t to_id, const std::string& body, int64_t now) override;
  std::vector<MessageRow> thread(int64_t a, int64_t b, int64_t limit) override;
  void mark_seen(int64_t reader_id, int64_t other_id) override;
  int64_t unread_from_friends(int64_t account_id) override;

  int64_t create_squad(const SquadRow& s) override;
  std::optional<SquadRow> squad_by_id(int64_t id) override;
  void update_squad(const SquadRow& s) override;
  void delete_squad(int64_t id) override;
  void add_squad_member(int64_t squad_id, int64_t account_id, int64_t now) override;
  void remove_squad_member(int64_t squad_id, int64_t account_id) override;
  std::vector<SquadMemberRow> squad_members(int64_t squad_id) override;
  std::vector<SquadRow> squads_of(int64_t account_id) override;
  int64_t add_squad_message(int64_t squad_id, int64_t from_id, const std::string& body, int64_t now) override;
  std::vector<MessageRow> squad_thread(int64_t squad_id, int64_t limit) override;
  int64_t squad_unread(int64_t squad_id, int64_t account_id) override;
  void mark_squad_read(int64_t squad_id, int64_t account_id) override;

  /// How many accounts' friends lists are kept between their changes.
  size_t friend_lists_kept() const { return friends_.lists(); }

 private:
  explicit SqliteStore(std::unique_ptr<sqlite::Connection> db);
  void undo(bool outermost) noexcept;
  /// Forgets the kept friends lists when another connection has written
  /// the file since they were read.
  void check_outside_writes();
  /// Forgets the kept lists of both accounts of link `id`.
  void forget_lists_of_link(int64_t id);

  std::unique_ptr<sqlite::Connection> db_;
  int depth_ = 0;  // transactions running on this connection
  FriendListCache friends_;
};

}  // namespace vh::backend
