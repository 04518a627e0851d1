// The SQLite store: ratings and the ladder.

#include "backend/Sqlite.h"
#include "backend/SqliteStore.h"

namespace vh::backend {

using sqlite::Query;

namespace {

// put_rating inserts through this list too, so its bound values and the indexes in read_rating
// both follow this order.
#define VH_RATING_COLUMNS "account_id, mode, rating, games_played, wins, losses, placement_left"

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

}  // namespace

// ---------------------------------------------------------------------------
// Ratings

std::optional<Rating> SqliteStore::rating_of(int64_t account_id, const std::string& mode) {
  Query q = db_->query("SELECT " VH_RATING_COLUMNS " FROM ratings WHERE account_id = ? AND mode = ?", account_id,
                       mode);
  // No row means the account has no rating in this mode yet; the starting values are left to the
  // caller.
  if (!q.step()) return std::nullopt;
  return read_rating(q);
}

std::vector<Rating> SqliteStore::ratings_of_account(int64_t account_id) {
  Query q = db_->query("SELECT " VH_RATING_COLUMNS " FROM ratings WHERE account_id = ? ORDER BY mode", account_id);
  std::vector<Rating> out;
  while (q.step()) out.push_back(read_rating(q));
  return out;
}

// Inserts the first rating of an account in a mode and overwrites it afterwards. The values are
// totals, not increments: "excluded" is the row the insert would have added, so the caller passes
// the new wins, not one more win.
void SqliteStore::put_rating(const Rating& r) {
  db_->query("INSERT INTO ratings (" VH_RATING_COLUMNS ") VALUES (?, ?, ?, ?, ?, ?, ?) "
             "ON CONFLICT (account_id, mode) DO UPDATE SET rating = excluded.rating, "
             "games_played = excluded.games_played, wins = excluded.wins, losses = excluded.losses, "
             "placement_left = excluded.placement_left",
             r.account_id, r.mode, r.rating, r.games_played, r.wins, r.losses, r.placement_left)
      .run();
}

// Ranks the accounts that have no placement games left. Equal ratings go by games played, so 1500
// after 20 games stands above 1500 after 12, then by pseudo. The id comes last, so that full ties
// keep the same order on each call.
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

}  // namespace vh::backend
