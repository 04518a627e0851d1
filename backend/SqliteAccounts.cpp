// The SQLite store: accounts, sessions, mail links and proof-of-work
// challenges.

#include "backend/Sqlite.h"
#include "backend/SqliteStore.h"

namespace vh::backend {

using sqlite::Query;

namespace {

// The columns of a whole account row, in the order read_account takes them.
#define VH_ACCOUNT_COLUMNS                                                                      \
  "id, pseudo, email, password_hash, verified, express, gold, gems, trophy, xp, hero, bio, " \
  "friend_code, season_recap, created_at, pseudo_skeleton, king, standard, equipped_skin"

// Fields are taken by position: index 0 is id and index 18 is equipped_skin, as VH_ACCOUNT_COLUMNS
// lists them. A column put in the middle of that list shifts every index after it, so the two have
// to change together.
Account read_account(const Query& q) {
  Account a;
  a.id = q.int64(0);
  a.pseudo = q.text(1);
  a.email = q.text(2);
  a.password_hash = q.text(3);
  a.verified = q.boolean(4);
  a.express = q.boolean(5);
  a.gold = q.int64(6);
  a.gems = q.int64(7);
  a.trophy = q.int64(8);
  a.xp = q.int64(9);
  a.hero = q.text(10);
  a.bio = q.text(11);
  a.friend_code = q.text(12);
  a.season_recap = q.text(13);
  a.created_at = q.int64(14);
  a.pseudo_skeleton = q.text(15);
  a.king = q.text(16);
  a.standard = q.text(17);
  a.equipped_skin = q.text(18);
  return a;
}

// An empty recap is stored as NULL.
std::optional<std::string_view> text_or_null(const std::string& s) {
  if (s.empty()) return std::nullopt;
  // The view borrows the characters of s, so s has to outlive the statement it is bound to. Both
  // callers pass a field of the Account they were given, which does.
  return s;
}

// Takes the query by value, so the statement ends with this call, and reads the first row at most.
// The account lookups below all go through it.
std::optional<Account> one_account(Query q) {
  if (!q.step()) return std::nullopt;
  return read_account(q);
}

}  // namespace

// ---------------------------------------------------------------------------
// Accounts

int64_t SqliteStore::create_account(const Account& a) {
  // The id of the given account is not written: SQLite assigns one, and the caller learns it from
  // the return value.
  db_->query("INSERT INTO accounts (pseudo, email, password_hash, verified, express, gold, gems, trophy, xp, hero, "
             "bio, friend_code, season_recap, created_at, pseudo_skeleton, king, standard, equipped_skin) "
             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
             a.pseudo, a.email, a.password_hash, a.verified, a.express, a.gold, a.gems, a.trophy, a.xp, a.hero,
             a.bio, a.friend_code, text_or_null(a.season_recap), a.created_at, a.pseudo_skeleton, a.king, a.standard,
             a.equipped_skin)
      .run();
  // The connection remembers just its latest insert, so this has to be read before anything else
  // is inserted on it.
  return db_->last_insert_id();
}

std::optional<Account> SqliteStore::account_by_id(int64_t id) {
  return one_account(db_->query("SELECT " VH_ACCOUNT_COLUMNS " FROM accounts WHERE id = ?", id));
}

std::optional<Account> SqliteStore::account_by_email(const std::string& email) {
  // Guest accounts share the empty e-mail: it finds nobody.
  if (email.empty()) return std::nullopt;
  return one_account(
      db_->query("SELECT " VH_ACCOUNT_COLUMNS " FROM accounts WHERE email = ? AND email <> ''", email));
}

// NOCASE folds ASCII letters and no others: "Ana" finds "ANA", while "É" and "é" stay different
// names.
std::optional<Account> SqliteStore::account_by_pseudo(const std::string& pseudo) {
  return one_account(
      db_->query("SELECT " VH_ACCOUNT_COLUMNS " FROM accounts WHERE pseudo = ? COLLATE NOCASE", pseudo));
}

// Writes the whole row except created_at, so the account passed in should have been read just
// before: an older copy would put back old gold, gems or xp. An unknown id changes no row and is
// not reported.
void SqliteStore::update_account(const Account& a) {
  db_->query("UPDATE accounts SET pseudo = ?, email = ?, password_hash = ?, verified = ?, express = ?, gold = ?, "
             "gems = ?, trophy = ?, xp = ?, hero = ?, bio = ?, friend_code = ?, season_recap = ?, pseudo_skeleton = ?, "
             "king = ?, standard = ?, equipped_skin = ? WHERE id = ?",
             a.pseudo, a.email, a.password_hash, a.verified, a.express, a.gold, a.gems, a.trophy, a.xp, a.hero,
             a.bio, a.friend_code, text_or_null(a.season_recap), a.pseudo_skeleton, a.king, a.standard,
             a.equipped_skin, a.id)
      .run();
  // Friend lists show these fields from memory, and the data_version test in check_outside_writes
  // does not notice writes of this same connection. Without this call links_of could go on showing
  // the old pseudo, xp or king.
  friends_.account_written(ListedAccount{a.id, a.pseudo, a.xp, a.king});
}

// Leaving out except_id keeps an account from finding itself when its own row has the skeleton
// looked for. If several others share it, which one comes back is not fixed.
std::optional<Account> SqliteStore::account_by_skeleton(const std::string& skeleton, int64_t except_id) {
  // Rows that have no skeleton yet hold the empty string, so an empty search would match any of
  // them.
  if (skeleton.empty()) return std::nullopt;
  return one_account(db_->query("SELECT " VH_ACCOUNT_COLUMNS " FROM accounts WHERE pseudo_skeleton = ? AND id <> ? LIMIT 1",
                                skeleton, except_id));
}

// Gives one batch, lowest ids first. The same ids come back on the next call until their rows have
// been given a skeleton, so a caller that loops has to fill them in between.
std::vector<int64_t> SqliteStore::accounts_without_skeleton(int64_t limit) {
  std::vector<int64_t> out;
  // A limit of -1 would reach SQLite as no limit at all and return every such id.
  if (limit <= 0) return out;
  Query q = db_->query("SELECT id FROM accounts WHERE pseudo_skeleton = '' ORDER BY id LIMIT ?", limit);
  while (q.step()) out.push_back(q.int64(0));
  return out;
}

// ---------------------------------------------------------------------------
// Sessions

void SqliteStore::add_session(const std::string& token_hash, int64_t account_id, int64_t now) {
  // now is bound twice: a new session counts as used at its creation, so its idle time starts
  // there.
  db_->query("INSERT INTO sessions (token_hash, account_id, created_at, last_used_at) VALUES (?, ?, ?, ?)",
             token_hash, account_id, now, now)
      .run();
}

// A plain lookup: unlike use_session it neither tests how long the session was idle nor renews it.
std::optional<int64_t> SqliteStore::session_account(const std::string& token_hash) {
  Query q = db_->query("SELECT account_id FROM sessions WHERE token_hash = ?", token_hash);
  if (!q.step()) return std::nullopt;
  return q.int64(0);
}

void SqliteStore::delete_sessions_of(int64_t account_id) {
  db_->query("DELETE FROM sessions WHERE account_id = ?", account_id).run();
}

// Finds the session, drops it if it was idle too long, and otherwise renews it. With used_since
// 1000 and now 1600, a session last used at 999 is deleted and gives nullopt, while one last used
// at 1000 is moved on to 1600. A now that lies behind last_used_at writes nothing, so the stored
// time does not go backwards.
std::optional<int64_t> SqliteStore::use_session(const std::string& token_hash, int64_t used_since, int64_t now) {
  int64_t account = 0, last_used = 0;
  {
    // The inner block ends the SELECT before the same row is deleted or updated below.
    Query q = db_->query("SELECT account_id, last_used_at FROM sessions WHERE token_hash = ?", token_hash);
    if (!q.step()) return std::nullopt;
    account = q.int64(0);
    last_used = q.int64(1);
  }
  if (last_used < used_since) {
    db_->query("DELETE FROM sessions WHERE token_hash = ?", token_hash).run();
    return std::nullopt;
  }
  // At most one write a second per session.
  if (last_used < now) db_->query("UPDATE sessions SET last_used_at = ? WHERE token_hash = ?", now, token_hash).run();
  return account;
}

// Uses the same strict comparison as use_session, so a session last used exactly at used_since
// outlives both.
int64_t SqliteStore::delete_idle_sessions(int64_t used_since) {
  db_->query("DELETE FROM sessions WHERE last_used_at < ?", used_since).run();
  // sqlite3_changes counts the rows of the connection's latest write, so it is read straight after
  // the DELETE.
  return sqlite3_changes(db_->handle());
}

// ---------------------------------------------------------------------------
// Mail links and proof-of-work challenges. A link or challenge is valid
// while now is before its expiry time.

void SqliteStore::add_mail_token(const std::string& token_hash, int64_t account_id, const std::string& kind,
                                 int64_t expires_at) {
  db_->query("INSERT INTO mail_tokens (token_hash, account_id, kind, expires_at) VALUES (?, ?, ?, ?)", token_hash,
             account_id, kind, expires_at)
      .run();
}

// Finding and deleting are one statement, so a link can be taken once: a second call with the same
// token matches no row.
std::optional<int64_t> SqliteStore::take_mail_token(const std::string& token_hash, const std::string& kind,
                                                    int64_t now) {
  // A link of that kind is used up whether or not it is still valid (an
  // expired one is worthless); a link of another kind is left alone.
  Query q = db_->query("DELETE FROM mail_tokens WHERE token_hash = ? AND kind = ? RETURNING account_id, expires_at",
                       token_hash, kind);
  if (!q.step()) return std::nullopt;
  const int64_t account = q.int64(0);
  const int64_t expires_at = q.int64(1);
  // The row's values are copied out first, then the statement is run on to its end. Outside a
  // transaction SQLite commits a write when its statement finishes, not when it returns a row.
  q.run();
  // A link with expires_at 500 works at 499 and fails at 500, the first second at which
  // delete_expired_mail_tokens would remove it.
  if (now >= expires_at) return std::nullopt;
  return account;
}

int64_t SqliteStore::delete_expired_mail_tokens(int64_t now) {
  db_->query("DELETE FROM mail_tokens WHERE expires_at <= ?", now).run();
  return sqlite3_changes(db_->handle());
}

void SqliteStore::add_challenge(const PowChallengeRow& c) {
  db_->query("INSERT INTO pow_challenges (token, challenge, bits, expires_at) VALUES (?, ?, ?, ?)", c.token,
             c.challenge, c.bits, c.expires_at)
      .run();
}

// Deletes the challenge as it reads it, so a token can be answered once. Expiry is not tested
// here, unlike in take_mail_token: the row carries expires_at and the caller has to compare it.
std::optional<PowChallengeRow> SqliteStore::take_challenge(const std::string& token) {
  Query q = db_->query("DELETE FROM pow_challenges WHERE token = ? RETURNING token, challenge, bits, expires_at",
                       token);
  if (!q.step()) return std::nullopt;
  // Filled by position, so the RETURNING list has to keep the order of the fields of
  // PowChallengeRow.
  PowChallengeRow c{q.text(0), q.text(1), q.int64(2), q.int64(3)};
  q.run();
  return c;
}

void SqliteStore::delete_expired_challenges(int64_t now) {
  db_->query("DELETE FROM pow_challenges WHERE expires_at <= ?", now).run();
}

}  // namespace vh::backend
