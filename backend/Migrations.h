#pragma once
// The schema migrations of the store, compiled in from backend/migrations:
// migration n brings a database from PRAGMA user_version n - 1 to n.

#include <span>
#include <string_view>

namespace vh::backend {

struct Migration {
  int level;              // the user_version the database has once applied
  std::string_view name;  // the file it came from
  std::string_view sql;   // one or more statements, run in one transaction
};

/// Every migration, by level from 1 without gaps.
std::span<const Migration> migrations();

}  // namespace vh::backend
