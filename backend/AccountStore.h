#pragma once
// The store's accounts and what is attached to signing in: sessions,
// one-time mail links and proof-of-work challenges.
#include <cstdint>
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
  std::string king;           // packed king text; empty for the default king
  std::string standard;       // packed banner text; empty for the default banner
  std::string equipped_skin;  // the ready-made king worn; empty for none
};

/// A proof-of-work challenge handed out and not yet answered.
struct PowChallengeRow {
  std::string token;
  std::string challenge;
  int64_t bits = 0;
  int64_t expires_at = 0;
};

/// Accounts, sessions, mail links and challenges.
class AccountStore {
 public:
  virtual ~AccountStore() = default;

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
};

}  // namespace vh::backend
