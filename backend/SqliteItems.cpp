// The SQLite store: owned items.

#include "backend/Sqlite.h"
#include "backend/SqliteStore.h"

namespace vh::backend {

using sqlite::Query;

// ---------------------------------------------------------------------------
// Owned items

std::vector<std::string> SqliteStore::items_of(int64_t account_id, const std::string& kind) {
  // Ordering by the row's id keeps the list the same from call to call; without it SQLite may
  // return the rows in any order.
  Query q = db_->query("SELECT item FROM owned_items WHERE account_id = ? AND kind = ? ORDER BY id", account_id, kind);
  std::vector<std::string> out;
  while (q.step()) out.push_back(q.text(0));
  return out;
}

// Each pair is the kind, then the item, with the kinds mixed in the order of their rows.
std::vector<std::pair<std::string, std::string>> SqliteStore::all_items_of(int64_t account_id) {
  Query q = db_->query("SELECT kind, item FROM owned_items WHERE account_id = ? ORDER BY id", account_id);
  std::vector<std::pair<std::string, std::string>> out;
  while (q.step()) out.emplace_back(q.text(0), q.text(1));
  return out;
}

// Adding an item that is already owned does nothing: the first row keeps its id and so its place
// in the lists above. The caller is not told which case it was. The conflict clause needs a unique
// index on these three columns.
void SqliteStore::add_item(int64_t account_id, const std::string& kind, const std::string& item) {
  db_->query("INSERT INTO owned_items (account_id, kind, item) VALUES (?, ?, ?) "
             "ON CONFLICT (account_id, kind, item) DO NOTHING",
             account_id, kind, item)
      .run();
}

}  // namespace vh::backend
