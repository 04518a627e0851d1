#include "backend/SqliteStore.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "backend/Migrations.h"
#include "backend/Sqlite.h"

namespace vh::backend {

using sqlite::Connection;
using sqlite::Query;

namespace {

// Column lists shared by the queries that read whole rows; the readers
// below take the columns in this order.
#define VH_ACCOUNT_COLUMNS                                                                      \
  "id, pseudo, email, password_hash, verified, express, gold, gems, trophy, xp, hero, bio, " \
  "friend_code, season_recap, created_at, pseudo_skeleton"
#define VH_MATCH_COLUMNS                                                                            \
  "id, mode, map, ranked, training, status, port, secret_hash, created_at, ended_at, winner_team, " \
  "duration_s, reason, pid"
#define VH_SEAT_COLUMNS                                                                             \
  "match_id, slot, team, account_id, bot, pseudo, hero, join_token, result, rating_before, rating_after, " \
  "xp_gained, gold_gained"
#define VH_RATING_COLUMNS "account_id, mode, rating, games_played, wins, losses, placement_left"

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
  return a;
}

MatchRow read_match(const Query& q) {
  MatchRow m;
  m.id = q.int64(0);
  m.mode = q.text(1);
  m.map = q.text(2);
  m.ranked = q.boolean(3);
  m.training = q.boolean(4);
  m.status = q.text(5);
  m.port = q.int64(6);
  m.secret_hash = q.text(7);
  m.created_at = q.int64(8);
  m.ended_at = q.int64(9);
  m.winner_team = q.int64(10);
  m.duration_s = q.real(11);
  m.reason = q.text(12);
  m.pid = q.int64(13);
  return m;
}

MatchSeatRow read_seat(const Query& q) {
  MatchSeatRow s;
  s.match_id = q.int64(0);
  s.slot = q.int64(1);
  s.team = q.int64(2);
  s.account_id = q.int64(3);  // NULL (a bot) reads as 0
  s.bot = q.text(4);
  s.pseudo = q.text(5);
  s.hero = q.text(6);
  s.join_token = q.text(7);
  s.result = q.text(8);
  s.rating_before = q.int64(9);
  s.rating_after = q.int64(10);
  s.xp_gained = q.int64(11);
  s.gold_gained = q.int64(12);
  return s;
}

Rating read_rating(const Query& q) {
  Rating r;
  r.account_id = q.int64(0);
  r.mode = q.text(1);
  r.rating = q.int64(2);
  r.games_played = q.int64(3);
  r.wins = q.int64(4);
  r.losses = q.int64(5);
  r.placement_left = q.int64(6);
  return r;
}

// An empty recap is stored as NULL; a bot seat has a NULL account.
std::optional<std::string_view> text_or_null(const std::string& s) {
  if (s.empty()) return std::nullopt;
  return s;
}
std::optional<int64_t> account_or_null(int64_t id) {
  if (id == 0) return std::nullopt;
  return id;
}

std::optional<Account> one_account(Query q) {
  if (!q.step()) return std::nullopt;
  return read_account(q);
}

std::vector<MatchRow> all_matches(Query q) {
  std::vector<MatchRow> out;
  while (q.step()) out.push_back(read_match(q));
  return out;
}

int64_t user_version(Connection& db) {
  Query q = db.query("PRAGMA user_version");
  return q.step() ? q.int64(0) : 0;
}

// Brings the schema to the newest level, one migration per transaction.
// The level is read again inside each transaction, so two programs opening
// the same new file at once apply each migration only once.
void migrate(Connection& db) {
  const auto all = migrations();
  const int64_t newest = all.empty() ? 0 : all.back().level;
  auto check_not_newer = [&](int64_t level) {
    if (level > newest)
      throw StoreError("the database has schema version " + std::to_string(level) +
                       ", newer than this program knows (" + std::to_string(newest) + ")");
  };
  int64_t level = user_version(db);
  check_not_newer(level);
  for (const Migration& m : all) {
    if (m.level <= level) continue;
    db.exec("BEGIN IMMEDIATE");
    try {
      level = user_version(db);
      check_not_newer(level);
      if (m.level > level) {
        try {
          db.exec(std::string(m.sql).c_str());
        } catch (const StoreError& e) {
          throw StoreError("migration " + std::string(m.name) + " failed: " + e.what());
        }
        // PRAGMA takes no parameters; the number is the migration's own.
        db.exec(("PRAGMA user_version = " + std::to_string(m.level)).c_str());
        level = m.level;
      }
      db.exec("COMMIT");
    } catch (...) {
      db.try_exec("ROLLBACK");
      throw;
    }
  }
}

}  // namespace

std::unique_ptr<SqliteStore> SqliteStore::open(const std::string& path, std::string& error) {
  error.clear();
  if (path.empty()) {
    error = "no database path given";
    return nullptr;
  }
  const bool in_memory = path == ":memory:";
  if (!in_memory) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code ec;
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    if (ec) {
      error = "cannot create the folder " + folder.string() + ": " + ec.message();
      return nullptr;
    }
  }
  try {
    auto db = std::make_unique<Connection>(path);
    sqlite3_busy_timeout(db->handle(), 5000);
    db->exec("PRAGMA foreign_keys = ON");
    if (!in_memory) db->exec("PRAGMA journal_mode = WAL");
    migrate(*db);
    return std::unique_ptr<SqliteStore>(new SqliteStore(std::move(db)));
  } catch (const StoreError& e) {
    error = "cannot open the database " + path + ": " + e.what();
    return nullptr;
  }
}

SqliteStore::SqliteStore(std::unique_ptr<Connection> db) : db_(std::move(db)) {}

SqliteStore::~SqliteStore() = default;

// ---------------------------------------------------------------------------
// Transactions

bool SqliteStore::transaction(const std::function<bool()>& body) {
  const bool outermost = depth_ == 0;
  // Savepoints of the same name nest: RELEASE and ROLLBACK TO address the
  // innermost one.
  db_->exec(outermost ? "BEGIN IMMEDIATE" : "SAVEPOINT nested");
  ++depth_;
  bool keep = false;
  try {
    keep = body();
  } catch (...) {
    --depth_;
    undo(outermost);
    throw;
  }
  --depth_;
  if (!keep) {
    undo(outermost);
    return false;
  }
  try {
    db_->exec(outermost ? "COMMIT" : "RELEASE nested");
  } catch (...) {
    undo(outermost);
    throw;
  }
  return true;
}

void SqliteStore::undo(bool outermost) noexcept {
  // Some failures (a full disk, for one) make SQLite roll the whole
  // transaction back by itself; there is nothing left to undo then.
  if (sqlite3_get_autocommit(db_->handle())) return;
  if (outermost)
    db_->try_exec("ROLLBACK");
  else
    db_->try_exec("ROLLBACK TO nested; RELEASE nested");
}

// ---------------------------------------------------------------------------
// Accounts

int64_t SqliteStore::create_account(const Account& a) {
  db_->query("INSERT INTO accounts (pseudo, email, password_hash, verified, express, gold, gems, trophy, xp, hero, "
             "bio, friend_code, season_recap, created_at, pseudo_skeleton) "
             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
             a.pseudo, a.email, a.password_hash, a.verified, a.express, a.gold, a.gems, a.trophy, a.xp, a.hero,
             a.bio, a.friend_code, text_or_null(a.season_recap), a.created_at, a.pseudo_skeleton)
      .run();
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

std::optional<Account> SqliteStore::account_by_pseudo(const std::string& pseudo) {
  return one_account(
      db_->query("SELECT " VH_ACCOUNT_COLUMNS " FROM accounts WHERE pseudo = ? COLLATE NOCASE", pseudo));
}

void SqliteStore::update_account(const Account& a) {
  db_->query("UPDATE accounts SET pseudo = ?, email = ?, password_hash = ?, verified = ?, express = ?, gold = ?, "
             "gems = ?, trophy = ?, xp = ?, hero = ?, bio = ?, friend_code = ?, season_recap = ?, pseudo_skeleton = ? "
             "WHERE id = ?",
             a.pseudo, a.email, a.password_hash, a.verified, a.express, a.gold, a.gems, a.trophy, a.xp, a.hero,
             a.bio, a.friend_code, text_or_null(a.season_recap), a.pseudo_skeleton, a.id)
      .run();
}

std::optional<Account> SqliteStore::account_by_skeleton(const std::string& skeleton, int64_t except_id) {
  if (skeleton.empty()) return std::nullopt;
  return one_account(db_->query("SELECT " VH_ACCOUNT_COLUMNS " FROM accounts WHERE pseudo_skeleton = ? AND id <> ? LIMIT 1",
                                skeleton, except_id));
}

std::vector<int64_t> SqliteStore::accounts_without_skeleton(int64_t limit) {
  std::vector<int64_t> out;
  if (limit <= 0) return out;
  Query q = db_->query("SELECT id FROM accounts WHERE pseudo_skeleton = '' ORDER BY id LIMIT ?", limit);
  while (q.step()) out.push_back(q.int64(0));
  return out;
}

// ---------------------------------------------------------------------------
// Sessions

void SqliteStore::add_session(const std::string& token_hash, int64_t account_id, int64_t now) {
  db_->query("INSERT INTO sessions (token_hash, account_id, created_at, last_used_at) VALUES (?, ?, ?, ?)",
             token_hash, account_id, now, now)
      .run();
}

std::optional<int64_t> SqliteStore::session_account(const std::string& token_hash) {
  Query q = db_->query("SELECT account_id FROM sessions WHERE token_hash = ?", token_hash);
  if (!q.step()) return std::nullopt;
  return q.int64(0);
}

void SqliteStore::delete_sessions_of(int64_t account_id) {
  db_->query("DELETE FROM sessions WHERE account_id = ?", account_id).run();
}

std::optional<int64_t> SqliteStore::use_session(const std::string& token_hash, int64_t used_since, int64_t now) {
  int64_t account = 0, last_used = 0;
  {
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

int64_t SqliteStore::delete_idle_sessions(int64_t used_since) {
  db_->query("DELETE FROM sessions WHERE last_used_at < ?", used_since).run();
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

std::optional<int64_t> SqliteStore::take_mail_token(const std::string& token_hash, const std::string& kind,
                                                    int64_t now) {
  // A link of that kind is used up whether or not it is still valid (an
  // expired one is worthless); a link of another kind is left alone.
  Query q = db_->query("DELETE FROM mail_tokens WHERE token_hash = ? AND kind = ? RETURNING account_id, expires_at",
                       token_hash, kind);
  if (!q.step()) return std::nullopt;
  const int64_t account = q.int64(0);
  const int64_t expires_at = q.int64(1);
  q.run();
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

std::optional<PowChallengeRow> SqliteStore::take_challenge(const std::string& token) {
  Query q = db_->query("DELETE FROM pow_challenges WHERE token = ? RETURNING token, challenge, bits, expires_at",
                       token);
  if (!q.step()) return std::nullopt;
  PowChallengeRow c{q.text(0), q.text(1), q.int64(2), q.int64(3)};
  q.run();
  return c;
}

void SqliteStore::delete_expired_challenges(int64_t now) {
  db_->query("DELETE FROM pow_challenges WHERE expires_at <= ?", now).run();
}

// ---------------------------------------------------------------------------
// Owned items

std::vector<std::string> SqliteStore::items_of(int64_t account_id, const std::string& kind) {
  Query q = db_->query("SELECT item FROM owned_items WHERE account_id = ? AND kind = ? ORDER BY id", account_id, kind);
  std::vector<std::string> out;
  while (q.step()) out.push_back(q.text(0));
  return out;
}

void SqliteStore::add_item(int64_t account_id, const std::string& kind, const std::string& item) {
  db_->query("INSERT INTO owned_items (account_id, kind, item) VALUES (?, ?, ?) "
             "ON CONFLICT (account_id, kind, item) DO NOTHING",
             account_id, kind, item)
      .run();
}

// ---------------------------------------------------------------------------
// Ratings

std::optional<Rating> SqliteStore::rating_of(int64_t account_id, const std::string& mode) {
  Query q = db_->query("SELECT " VH_RATING_COLUMNS " FROM ratings WHERE account_id = ? AND mode = ?", account_id,
                       mode);
  if (!q.step()) return std::nullopt;
  return read_rating(q);
}

void SqliteStore::put_rating(const Rating& r) {
  db_->query("INSERT INTO ratings (" VH_RATING_COLUMNS ") VALUES (?, ?, ?, ?, ?, ?, ?) "
             "ON CONFLICT (account_id, mode) DO UPDATE SET rating = excluded.rating, "
             "games_played = excluded.games_played, wins = excluded.wins, losses = excluded.losses, "
             "placement_left = excluded.placement_left",
             r.account_id, r.mode, r.rating, r.games_played, r.wins, r.losses, r.placement_left)
      .run();
}

std::vector<LadderRow> SqliteStore::ladder(const std::string& mode, int64_t limit) {
  std::vector<LadderRow> out;
  if (limit <= 0) return out;  // SQLite reads a negative LIMIT as none
  Query q = db_->query(
      "SELECT a.pseudo, r.rating, r.games_played FROM ratings r JOIN accounts a ON a.id = r.account_id "
      "WHERE r.mode = ? AND r.placement_left = 0 "
      "ORDER BY r.rating DESC, r.games_played DESC, a.pseudo COLLATE NOCASE, a.id LIMIT ?",
      mode, limit);
  while (q.step()) out.push_back({q.text(0), q.int64(1), q.int64(2)});
  return out;
}

// ---------------------------------------------------------------------------
// Matches and seats

int64_t SqliteStore::create_match(const MatchRow& m) {
  db_->query("INSERT INTO matches (mode, map, ranked, training, status, port, secret_hash, created_at, ended_at, "
             "winner_team, duration_s, reason, pid) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
             m.mode, m.map, m.ranked, m.training, m.status, m.port, m.secret_hash, m.created_at, m.ended_at,
             m.winner_team, m.duration_s, m.reason, m.pid)
      .run();
  return db_->last_insert_id();
}

std::optional<MatchRow> SqliteStore::match_by_id(int64_t id) {
  Query q = db_->query("SELECT " VH_MATCH_COLUMNS " FROM matches WHERE id = ?", id);
  if (!q.step()) return std::nullopt;
  return read_match(q);
}

void SqliteStore::update_match(const MatchRow& m) {
  db_->query("UPDATE matches SET mode = ?, map = ?, ranked = ?, training = ?, status = ?, port = ?, "
             "secret_hash = ?, created_at = ?, ended_at = ?, winner_team = ?, duration_s = ?, reason = ?, pid = ? "
             "WHERE id = ?",
             m.mode, m.map, m.ranked, m.training, m.status, m.port, m.secret_hash, m.created_at, m.ended_at,
             m.winner_team, m.duration_s, m.reason, m.pid, m.id)
      .run();
}

std::vector<MatchRow> SqliteStore::matches_with_status(const std::string& status) {
  return all_matches(db_->query("SELECT " VH_MATCH_COLUMNS " FROM matches WHERE status = ? ORDER BY id", status));
}

void SqliteStore::add_seat(const MatchSeatRow& s) {
  db_->query("INSERT INTO match_seats (" VH_SEAT_COLUMNS ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
             s.match_id, s.slot, s.team, account_or_null(s.account_id), s.bot, s.pseudo, s.hero, s.join_token,
             s.result, s.rating_before, s.rating_after, s.xp_gained, s.gold_gained)
      .run();
}

std::vector<MatchSeatRow> SqliteStore::seats_of(int64_t match_id) {
  Query q = db_->query("SELECT " VH_SEAT_COLUMNS " FROM match_seats WHERE match_id = ? ORDER BY slot", match_id);
  std::vector<MatchSeatRow> out;
  while (q.step()) out.push_back(read_seat(q));
  return out;
}

void SqliteStore::update_seat(const MatchSeatRow& s) {
  db_->query("UPDATE match_seats SET team = ?, account_id = ?, bot = ?, pseudo = ?, hero = ?, join_token = ?, "
             "result = ?, rating_before = ?, rating_after = ?, xp_gained = ?, gold_gained = ? "
             "WHERE match_id = ? AND slot = ?",
             s.team, account_or_null(s.account_id), s.bot, s.pseudo, s.hero, s.join_token, s.result,
             s.rating_before, s.rating_after, s.xp_gained, s.gold_gained, s.match_id, s.slot)
      .run();
}

std::vector<MatchRow> SqliteStore::matches_of(int64_t account_id, int64_t limit) {
  if (limit <= 0) return {};
  return all_matches(db_->query("SELECT " VH_MATCH_COLUMNS " FROM matches "
                                "WHERE status = 'finished' "
                                "AND id IN (SELECT match_id FROM match_seats WHERE account_id = ?) "
                                "ORDER BY created_at DESC, id DESC LIMIT ?",
                                account_id, limit));
}

std::vector<std::pair<std::string, int64_t>> SqliteStore::heroes_played(int64_t account_id) {
  Query q = db_->query(
      "SELECT s.hero, COUNT(*) AS games FROM match_seats s JOIN matches m ON m.id = s.match_id "
      "WHERE s.account_id = ? AND m.status = 'finished' GROUP BY s.hero ORDER BY games DESC, s.hero",
      account_id);
  std::vector<std::pair<std::string, int64_t>> out;
  while (q.step()) out.emplace_back(q.text(0), q.int64(1));
  return out;
}

}  // namespace vh::backend
