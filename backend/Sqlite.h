#pragma once
// A thin RAII layer over the SQLite C interface, private to the store: a
// connection that keeps its prepared statements for reuse, and a query
// handle that binds the parameters of one run and resets the statement when
// it goes away. Values reach SQL only as bound parameters.

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>

#include "backend/SqliteStore.h"

namespace vh::backend::sqlite {

/// One prepared statement, finalized when destroyed.
class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql);
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  sqlite3_stmt* get() const { return stmt_; }
  bool in_use = false;  // a Query holds it

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

/// One run of a statement: parameters bound in order from 1, rows read by
/// column from 0. A NULL column reads as 0 or as an empty text.
class Query {
 public:
  Query(Statement* cached, std::unique_ptr<Statement> own);
  Query(Query&& other) noexcept;
  Query& operator=(Query&&) = delete;
  ~Query();

  template <typename... Args>
  void bind_all(const Args&... args) {
    int index = 0;
    (bind(++index, args), ...);
  }

  /// True when a row is ready; throws StoreError on a failure.
  bool step();
  /// Steps to the end, for statements whose rows are not wanted.
  void run();

  int64_t int64(int column) const { return sqlite3_column_int64(stmt_->get(), column); }
  bool boolean(int column) const { return int64(column) != 0; }
  double real(int column) const { return sqlite3_column_double(stmt_->get(), column); }
  std::string text(int column) const;

 private:
  template <typename T>
  void bind(int index, const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
      bind_int(index, value ? 1 : 0);
    } else if constexpr (std::is_integral_v<T>) {
      bind_int(index, static_cast<int64_t>(value));
    } else if constexpr (std::is_floating_point_v<T>) {
      bind_real(index, static_cast<double>(value));
    } else if constexpr (std::is_same_v<T, std::nullopt_t>) {
      bind_null(index);
    } else if constexpr (requires { value.has_value(); *value; }) {
      if (value.has_value())
        bind(index, *value);
      else
        bind_null(index);
    } else {
      bind_text(index, std::string_view(value));
    }
  }
  void bind_int(int index, int64_t value);
  void bind_real(int index, double value);
  void bind_text(int index, std::string_view value);
  void bind_null(int index);
  void check(int rc);

  Statement* stmt_;
  std::unique_ptr<Statement> own_;  // set when the cached statement was busy
};

/// One open database connection and its statement cache.
class Connection {
 public:
  /// Opens or creates the database file; throws StoreError.
  explicit Connection(const std::string& path);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  sqlite3* handle() const { return db_; }

  /// Runs SQL text of one or more statements without parameters.
  void exec(const char* sql);
  /// The same, reporting failure instead of throwing (for rollbacks).
  bool try_exec(const char* sql) noexcept;

  /// The statement `sql`, prepared once per connection, with `args` bound.
  template <typename... Args>
  Query query(std::string_view sql, const Args&... args) {
    Query q = prepare(sql);
    q.bind_all(args...);
    return q;
  }

  int64_t last_insert_id() const { return sqlite3_last_insert_rowid(db_); }

 private:
  Query prepare(std::string_view sql);

  sqlite3* db_ = nullptr;
  // Looked up by the SQL text as given, without copying it.
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, std::unique_ptr<Statement>, TextHash, std::equal_to<>> cache_;
};

/// The connection's last error message.
[[noreturn]] void fail(sqlite3* db);

}  // namespace vh::backend::sqlite
