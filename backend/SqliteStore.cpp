// The SQLite store: opening a database, its schema migrations and
// transactions. Each domain's records are read and written in its own
// file (SqliteAccounts.cpp, SqliteItems.cpp, ...).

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
    // Write-ahead log, synced at checkpoints rather than at every commit: a
    // commit is one append to the log, and a crash of the program loses
    // nothing; a power cut may undo the last commits, each one whole (a
    // purchase is undone with its payment), never leave half of one.
    if (!in_memory) db->exec("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL");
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
  // Prepared once like every other statement: they run at every request.
  db_->query(outermost ? "BEGIN IMMEDIATE" : "SAVEPOINT nested").run();
  if (outermost) friends_.wrote = false;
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
    db_->query(outermost ? "COMMIT" : "RELEASE nested").run();
  } catch (...) {
    undo(outermost);
    throw;
  }
  return true;
}

void SqliteStore::batch(const std::function<void()>& body) {
  if (depth_ > 0) {
    body();
    return;
  }
  db_->query("BEGIN IMMEDIATE").run();
  friends_.wrote = false;
  ++depth_;
  auto commit = [this] {
    --depth_;
    // A failure SQLite answered by rolling everything back by itself
    // leaves no transaction to commit, and lists read inside it may show
    // what it undid.
    if (sqlite3_get_autocommit(db_->handle())) {
      if (friends_.wrote) friends_.forget_all();
      return;
    }
    try {
      db_->query("COMMIT").run();
    } catch (const StoreError&) {
      if (friends_.wrote) friends_.forget_all();
      db_->try_exec("ROLLBACK");
      throw;
    }
  };
  try {
    body();
  } catch (...) {
    try {
      commit();
    } catch (const StoreError&) {
      // The body's own exception is the one passed on.
    }
    throw;
  }
  commit();
}

void SqliteStore::undo(bool outermost) noexcept {
  // Friends lists read inside the transaction may show what it wrote.
  if (friends_.wrote) friends_.forget_all();
  // Some failures (a full disk, for one) make SQLite roll the whole
  // transaction back by itself; there is nothing left to undo then.
  if (sqlite3_get_autocommit(db_->handle())) return;
  if (outermost)
    db_->try_exec("ROLLBACK");
  else
    db_->try_exec("ROLLBACK TO nested; RELEASE nested");
}


}  // namespace vh::backend
