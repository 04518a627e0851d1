#include "backend/Sqlite.h"

#include <utility>

namespace vh::backend::sqlite {

void fail(sqlite3* db) { throw StoreError(sqlite3_errmsg(db)); }

Statement::Statement(sqlite3* db, std::string_view sql) {
  if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK) {
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    fail(db);
  }
  if (!stmt_) throw StoreError("empty SQL statement");
}

Query::Query(Statement* cached, std::unique_ptr<Statement> own) : stmt_(cached), own_(std::move(own)) {
  if (own_) stmt_ = own_.get();
  stmt_->in_use = true;
}

Query::Query(Query&& other) noexcept : stmt_(std::exchange(other.stmt_, nullptr)), own_(std::move(other.own_)) {}

Query::~Query() {
  if (!stmt_) return;
  // The statement's outcome was reported by step(); reset only readies it
  // for the next run.
  sqlite3_reset(stmt_->get());
  sqlite3_clear_bindings(stmt_->get());
  stmt_->in_use = false;
}

bool Query::step() {
  const int rc = sqlite3_step(stmt_->get());
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  fail(sqlite3_db_handle(stmt_->get()));
}

void Query::run() {
  while (step()) {
  }
}

std::string Query::text(int column) const {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_->get(), column));
  if (!p) return {};
  return std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_->get(), column)));
}

void Query::check(int rc) {
  if (rc != SQLITE_OK) fail(sqlite3_db_handle(stmt_->get()));
}

void Query::bind_int(int index, int64_t value) { check(sqlite3_bind_int64(stmt_->get(), index, value)); }

void Query::bind_real(int index, double value) { check(sqlite3_bind_double(stmt_->get(), index, value)); }

void Query::bind_text(int index, std::string_view value) {
  check(sqlite3_bind_text64(stmt_->get(), index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}

void Query::bind_null(int index) { check(sqlite3_bind_null(stmt_->get(), index)); }

Connection::Connection(const std::string& path) {
  // One thread at a time uses a connection (the store's rule), so SQLite's
  // own mutexes around every call are not needed.
  const int rc =
      sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    sqlite3_close(db_);
    db_ = nullptr;
    throw StoreError(message);
  }
}

Connection::~Connection() {
  cache_.clear();  // statements go before the connection they belong to
  sqlite3_close(db_);
}

void Connection::exec(const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    std::string text = message ? message : sqlite3_errmsg(db_);
    sqlite3_free(message);
    throw StoreError(text);
  }
}

bool Connection::try_exec(const char* sql) noexcept {
  return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

Query Connection::prepare(std::string_view sql) {
  auto it = cache_.find(sql);
  if (it == cache_.end()) it = cache_.emplace(std::string(sql), std::make_unique<Statement>(db_, sql)).first;
  // A statement still being read (a query run while another of the same
  // text is open) gets a fresh copy for this run.
  if (it->second->in_use) return Query(nullptr, std::make_unique<Statement>(db_, sql));
  return Query(it->second.get(), nullptr);
}

}  // namespace vh::backend::sqlite
