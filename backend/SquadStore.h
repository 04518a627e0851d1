#pragma once
// The store's squads: their members in joining order and their threads.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "backend/AccountStore.h"
#include "backend/SocialStore.h"

namespace vh::backend {

struct SquadRow {
  int64_t id = 0;
  int64_t size = 2;
  std::string name;
  int64_t leader_id = 0;
  int64_t wins = 0;
  int64_t losses = 0;
  int64_t created_at = 0;
};

/// A member of a squad, in joining order (`seq`).
struct SquadMemberRow {
  int64_t squad_id = 0;
  Account account;
  int64_t seq = 0;
  int64_t read_up_to = 0;
};

/// Squads, their members and threads.
class SquadStore {
 public:
  virtual ~SquadStore() = default;

  virtual int64_t create_squad(const SquadRow& s) = 0;  // gives the id
  virtual std::optional<SquadRow> squad_by_id(int64_t id) = 0;
  virtual void update_squad(const SquadRow& s) = 0;      // name, leader, record
  virtual void delete_squad(int64_t id) = 0;             // with its members and thread
  virtual void add_squad_member(int64_t squad_id, int64_t account_id, int64_t now) = 0;
  virtual void remove_squad_member(int64_t squad_id, int64_t account_id) = 0;
  virtual std::vector<SquadMemberRow> squad_members(int64_t squad_id) = 0;
  /// The squads the account belongs to, oldest first.
  virtual std::vector<SquadRow> squads_of(int64_t account_id) = 0;
  virtual int64_t add_squad_message(int64_t squad_id, int64_t from_id, const std::string& body, int64_t now) = 0;
  /// The latest `limit` messages of the squad's thread, oldest first.
  virtual std::vector<MessageRow> squad_thread(int64_t squad_id, int64_t limit) = 0;
  /// Messages of the squad's thread after what the member has read,
  /// others' only.
  virtual int64_t squad_unread(int64_t squad_id, int64_t account_id) = 0;
  virtual void mark_squad_read(int64_t squad_id, int64_t account_id) = 0;
};

}  // namespace vh::backend
