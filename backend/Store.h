#pragma once
// What the backend keeps between requests, behind one interface: accounts,
// sessions, one-time mail links, proof-of-work challenges, owned items,
// ratings and matches with their seats. The service above it holds the rules
// (prices, ratings, matchmaking); a store only reads and writes records, so
// a store for another database can replace the SQLite one without touching
// the service. Times are Unix seconds. Every change of money or state runs
// inside `transaction`.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vh::backend {

/// One account, guest ("express") or secured.
struct Account {
  int64_t id = 0;
  std::string pseudo;
  std::string email;          // lower-case; empty for a guest account
  std::string password_hash;  // Argon2id string; empty for a guest account
  bool verified = false;      // the e-mail address was confirmed
  bool express = true;        // guest account, created without e-mail or password
  int64_t gold = 0;
  int64_t gems = 0;
  int64_t trophy = 0;
  int64_t xp = 0;
  std::string hero;           // the chosen hero archetype
  std::string bio;
  std::string friend_code;
  std::string season_recap;   // JSON text of the recap to show once; empty when none
  int64_t created_at = 0;
  std::string pseudo_skeleton;  // the pseudo's confusable skeleton, set by the service
};

/// A player's standing in one mode.
struct Rating {
  int64_t account_id = 0;
  std::string mode;
  int64_t rating = 0;
  int64_t games_played = 0;
  int64_t wins = 0;
  int64_t losses = 0;
  int64_t placement_left = 0;
};

/// One row of the ladder: a placed player of the mode.
struct LadderRow {
  std::string pseudo;
  int64_t rating = 0;
  int64_t games_played = 0;
};

/// A proof-of-work challenge handed out and not yet answered.
struct PowChallengeRow {
  std::string token;
  std::string challenge;
  int64_t bits = 0;
  int64_t expires_at = 0;
};

/// One match the service started.
struct MatchRow {
  int64_t id = 0;
  std::string mode;            // "1v1", "2v2" or "3v3"
  std::string map;
  bool ranked = false;
  bool training = false;
  std::string status;          // "starting", "running", "finished", "abandoned"
  int64_t port = 0;
  std::string secret_hash;     // SHA-256 of the report secret, hex
  int64_t created_at = 0;
  int64_t ended_at = 0;
  int64_t winner_team = -1;
  double duration_s = 0.0;
  std::string reason;          // the result report's reason; empty until it came
  int64_t pid = 0;             // process id of its server; 0 before it was started
};

/// One seat of a match: a player (account_id above 0) or a bot.
struct MatchSeatRow {
  int64_t match_id = 0;
  int64_t slot = 0;
  int64_t team = 0;
  int64_t account_id = 0;      // 0 for a bot seat
  std::string bot;             // bot role, empty for a player
  std::string pseudo;          // the name shown in the match
  std::string hero;
  std::string join_token;
  std::string result;          // "", "win", "loss" or "none"
  int64_t rating_before = 0;
  int64_t rating_after = 0;
  int64_t xp_gained = 0;
  int64_t gold_gained = 0;
};

/// The persistence interface of the backend.
class Store {
 public:
  virtual ~Store() = default;

  /// Runs `body` as one transaction: committed when it returns true, rolled
  /// back when it returns false or throws (the exception is passed on).
  virtual bool transaction(const std::function<bool()>& body) = 0;

  // Accounts. Pseudos compare without regard to case; e-mails are stored
  // lower-case by the caller.
  virtual int64_t create_account(const Account& a) = 0;  // gives the new id
  virtual std::optional<Account> account_by_id(int64_t id) = 0;
  virtual std::optional<Account> account_by_email(const std::string& email) = 0;
  virtual std::optional<Account> account_by_pseudo(const std::string& pseudo) = 0;
  virtual void update_account(const Account& a) = 0;     // every field but id and created_at
  /// Another account than `except_id` whose pseudo has this skeleton.
  virtual std::optional<Account> account_by_skeleton(const std::string& skeleton, int64_t except_id) = 0;
  /// Ids of accounts whose skeleton is not filled in yet, at most `limit`.
  virtual std::vector<int64_t> accounts_without_skeleton(int64_t limit) = 0;

  // Sessions, addressed by the SHA-256 of the token (hex).
  virtual void add_session(const std::string& token_hash, int64_t account_id, int64_t now) = 0;
  virtual std::optional<int64_t> session_account(const std::string& token_hash) = 0;
  virtual void delete_sessions_of(int64_t account_id) = 0;
  /// The account of a session used at `used_since` or later; its last use
  /// becomes `now`. An older session is deleted and gives nothing.
  virtual std::optional<int64_t> use_session(const std::string& token_hash, int64_t used_since, int64_t now) = 0;
  /// Deletes every session last used before `used_since`; gives how many.
  virtual int64_t delete_idle_sessions(int64_t used_since) = 0;

  // One-time links sent by mail ("verify" or "reset"), addressed by hash.
  virtual void add_mail_token(const std::string& token_hash, int64_t account_id, const std::string& kind,
                              int64_t expires_at) = 0;
  /// The account of an unexpired link of that kind, which is used up.
  virtual std::optional<int64_t> take_mail_token(const std::string& token_hash, const std::string& kind,
                                                 int64_t now) = 0;
  /// Deletes the links that expired at `now` or before; gives how many.
  virtual int64_t delete_expired_mail_tokens(int64_t now) = 0;

  // Proof-of-work challenges: single use.
  virtual void add_challenge(const PowChallengeRow& c) = 0;
  /// The challenge, removed whether or not it has expired.
  virtual std::optional<PowChallengeRow> take_challenge(const std::string& token) = 0;
  virtual void delete_expired_challenges(int64_t now) = 0;

  // Owned items by kind ("hero"; later skins and pieces), in the order bought.
  virtual std::vector<std::string> items_of(int64_t account_id, const std::string& kind) = 0;
  virtual void add_item(int64_t account_id, const std::string& kind, const std::string& item) = 0;

  // Ratings; a mode never played reads as nothing.
  virtual std::optional<Rating> rating_of(int64_t account_id, const std::string& mode) = 0;
  virtual void put_rating(const Rating& r) = 0;
  /// Placed players (placement_left 0) of the mode: rating, then games
  /// played, best first; ties by pseudo.
  virtual std::vector<LadderRow> ladder(const std::string& mode, int64_t limit) = 0;

  // Matches and their seats.
  virtual int64_t create_match(const MatchRow& m) = 0;   // gives the new id
  virtual std::optional<MatchRow> match_by_id(int64_t id) = 0;
  virtual void update_match(const MatchRow& m) = 0;
  virtual std::vector<MatchRow> matches_with_status(const std::string& status) = 0;
  virtual void add_seat(const MatchSeatRow& s) = 0;
  virtual std::vector<MatchSeatRow> seats_of(int64_t match_id) = 0;  // by slot
  virtual void update_seat(const MatchSeatRow& s) = 0;   // addressed by match and slot
  /// The finished matches an account sat in, newest first (a match still
  /// starting or running, or closed without a result, is no history yet).
  virtual std::vector<MatchRow> matches_of(int64_t account_id, int64_t limit) = 0;
  /// How many finished matches the account played with each hero, most first.
  virtual std::vector<std::pair<std::string, int64_t>> heroes_played(int64_t account_id) = 0;
};

}  // namespace vh::backend
