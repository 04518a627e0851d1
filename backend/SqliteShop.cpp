// The SQLite store: packs bought per offer.

#include "backend/Sqlite.h"
#include "backend/SqliteStore.h"

namespace vh::backend {

using sqlite::Query;

int64_t SqliteStore::packs_bought(int64_t account_id, const std::string& offer) {
  Query q = db_->query("SELECT bought FROM pack_purchases WHERE account_id = ? AND offer = ?", account_id, offer);
  // An offer that was never bought has no row, which counts as 0.
  return q.step() ? q.int64(0) : 0;
}

// Holds just the offers that have a row; a missing key means none bought.
std::map<std::string, int64_t> SqliteStore::packs_bought_by(int64_t account_id) {
  Query q = db_->query("SELECT offer, bought FROM pack_purchases WHERE account_id = ?", account_id);
  std::map<std::string, int64_t> out;
  while (q.step()) out[q.text(0)] = q.int64(1);
  return out;
}

// The first purchase inserts a row with 1, and later ones raise it to 2, 3 and so on. They leave
// the stored rotation as the first purchase set it, and delete_packs_bought_before goes by that
// value.
void SqliteStore::add_pack_bought(int64_t account_id, const std::string& offer, int64_t rotation) {
  db_->query("INSERT INTO pack_purchases (account_id, offer, rotation, bought) VALUES (?, ?, ?, 1) "
             "ON CONFLICT (account_id, offer) DO UPDATE SET bought = bought + 1",
             account_id, offer, rotation)
      .run();
}

// Rows of the given rotation itself stay: with 12, those of 11 and below go.
int64_t SqliteStore::delete_packs_bought_before(int64_t rotation) {
  db_->query("DELETE FROM pack_purchases WHERE rotation < ?", rotation).run();
  return sqlite3_changes(db_->handle());
}

}  // namespace vh::backend
