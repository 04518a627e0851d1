// The SQLite store: matches and their seats.

#include "backend/Sqlite.h"
#include "backend/SqliteStore.h"

namespace vh::backend {

using sqlite::Query;

namespace {

// The columns of whole match and seat rows, in the order the readers
// take them.
#define VH_MATCH_COLUMNS                                                                            \
  "id, mode, map, ranked, training, status, port, secret_hash, created_at, ended_at, winner_team, " \
  "duration_s, reason, pid"
// Used for reading and, in add_seat, for inserting, so the values bound there follow this order as
// well.
#define VH_SEAT_COLUMNS                                                                             \
  "match_id, slot, team, account_id, bot, pseudo, hero, join_token, result, rating_before, rating_after, " \
  "xp_gained, gold_gained, trophy_gained"

// Index 0 is id and index 13 is pid, as in VH_MATCH_COLUMNS. A new column is simplest to add at
// the end of both.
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
  s.trophy_gained = q.int64(13);
  return s;
}

// A bot seat has a NULL account.
std::optional<int64_t> account_or_null(int64_t id) {
  // The counterpart of read_seat, which turns the NULL back into 0. Since NULL equals nothing in
  // SQL, a search by account, as in matches_of and heroes_played, does not meet the bot seats.
  if (id == 0) return std::nullopt;
  return id;
}

// Owns the query it is given and reads it to the end; the order of the list is that of the query's
// ORDER BY.
std::vector<MatchRow> all_matches(Query q) {
  std::vector<MatchRow> out;
  while (q.step()) out.push_back(read_match(q));
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// Matches and seats

int64_t SqliteStore::create_match(const MatchRow& m) {
  // m.id is not written. The id SQLite assigns is returned, and the seats need it as their
  // match_id, so the match is created before its seats.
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

// Replaces every column but the id, created_at included, so the row passed in has to be a complete
// one: a field left at its default overwrites what was stored. An id that does not exist changes
// nothing and gives no sign of it.
void SqliteStore::update_match(const MatchRow& m) {
  db_->query("UPDATE matches SET mode = ?, map = ?, ranked = ?, training = ?, status = ?, port = ?, "
             "secret_hash = ?, created_at = ?, ended_at = ?, winner_team = ?, duration_s = ?, reason = ?, pid = ? "
             "WHERE id = ?",
             m.mode, m.map, m.ranked, m.training, m.status, m.port, m.secret_hash, m.created_at, m.ended_at,
             m.winner_team, m.duration_s, m.reason, m.pid, m.id)
      .run();
}

// The status is compared as exact text, letter case included. Matches come in the order of their
// ids.
std::vector<MatchRow> SqliteStore::matches_with_status(const std::string& status) {
  return all_matches(db_->query("SELECT " VH_MATCH_COLUMNS " FROM matches WHERE status = ? ORDER BY id", status));
}

void SqliteStore::add_seat(const MatchSeatRow& s) {
  db_->query("INSERT INTO match_seats (" VH_SEAT_COLUMNS ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
             s.match_id, s.slot, s.team, account_or_null(s.account_id), s.bot, s.pseudo, s.hero, s.join_token,
             s.result, s.rating_before, s.rating_after, s.xp_gained, s.gold_gained, s.trophy_gained)
      .run();
}

// Sorted by slot, so the list does not depend on the order in which the seats were added. A match
// without seats, or an unknown one, gives an empty list.
std::vector<MatchSeatRow> SqliteStore::seats_of(int64_t match_id) {
  Query q = db_->query("SELECT " VH_SEAT_COLUMNS " FROM match_seats WHERE match_id = ? ORDER BY slot", match_id);
  std::vector<MatchSeatRow> out;
  while (q.step()) out.push_back(read_seat(q));
  return out;
}

// match_id and slot name the seat and are not changed themselves, which is why they are bound
// last, for the WHERE. Moving a player to another slot cannot be done through here.
void SqliteStore::update_seat(const MatchSeatRow& s) {
  db_->query("UPDATE match_seats SET team = ?, account_id = ?, bot = ?, pseudo = ?, hero = ?, join_token = ?, "
             "result = ?, rating_before = ?, rating_after = ?, xp_gained = ?, gold_gained = ?, trophy_gained = ? "
             "WHERE match_id = ? AND slot = ?",
             s.team, account_or_null(s.account_id), s.bot, s.pseudo, s.hero, s.join_token, s.result,
             s.rating_before, s.rating_after, s.xp_gained, s.gold_gained, s.trophy_gained, s.match_id, s.slot)
      .run();
}

// Lists finished matches alone, newest first, with the higher id first among those created at the
// same time. The IN test yields a match once even if the account held two seats in it, where a
// join would repeat it.
std::vector<MatchRow> SqliteStore::matches_of(int64_t account_id, int64_t limit) {
  // Stops a negative limit, which SQLite would take as none and answer with the account's whole
  // history.
  if (limit <= 0) return {};
  return all_matches(db_->query("SELECT " VH_MATCH_COLUMNS " FROM matches "
                                "WHERE status = 'finished' "
                                "AND id IN (SELECT match_id FROM match_seats WHERE account_id = ?) "
                                "ORDER BY created_at DESC, id DESC LIMIT ?",
                                account_id, limit));
}

// Counts the account's seats in finished matches per hero, most played first. Equal counts go by
// the hero's name: with b at 5, a at 5 and c at 7 the list is c, a, b. A hero never played is
// absent rather than listed with 0.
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
