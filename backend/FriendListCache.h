#pragma once
// The friends lists the SQLite store has read, kept per account between
// the writes that can change them, with the shown fields (pseudo,
// experience, king) of the accounts they name. A list is polled often and
// long (up to 18 friends and 100 requests each way), and changes seldom.
//
// The store forgets a list at every write of its links or of its unread
// messages, keeps the accounts' fields as it writes them, and forgets
// everything when a transaction that wrote any of these is undone (a list
// read inside it may show what it wrote) or another connection wrote the
// file. Every account a kept list names has its fields kept too.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "backend/SocialStore.h"

namespace vh::backend {

class FriendListCache {
 public:
  /// One link as its owner's list keeps it: a row of `links_of` without
  /// the other account's fields.
  struct Link {
    int64_t id = 0;
    int64_t other_id = 0;
    int64_t created_at = 0;
    int64_t unread = 0;
    bool owner_asked = false;  ///< the owner sent the request
    bool accepted = false;
    bool requester_favourite = false;
    bool addressee_favourite = false;
  };
  /// In the order `links_of` gives.
  using List = std::vector<Link>;

  /// Past these, kept lists are dropped whole: about 100 MB at most.
  static constexpr size_t MAX_LINKS = 2'500'000;
  static constexpr size_t MAX_ACCOUNTS = 1'000'000;

  const List* list(int64_t owner) const {
    const auto it = lists_.find(owner);
    return it == lists_.end() ? nullptr : &it->second;
  }
  const ListedAccount* account(int64_t id) const {
    const auto it = accounts_.find(id);
    return it == accounts_.end() ? nullptr : &it->second;
  }
  /// Before a list is read from the database: drops what is kept when it
  /// has grown past its bounds.
  void make_room() {
    if (accounts_.size() >= MAX_ACCOUNTS) forget_all();
    if (links_ >= MAX_LINKS) {
      lists_.clear();
      links_ = 0;
    }
  }
  void keep_account(ListedAccount a) {
    const int64_t id = a.id;
    accounts_.insert_or_assign(id, std::move(a));
  }
  /// Keeps `list`, whose accounts are kept already.
  void keep_list(int64_t owner, List list) {
    drop(owner);
    links_ += list.size();
    lists_.emplace(owner, std::move(list));
  }
  /// The owner's links or unread messages are written.
  void written(int64_t owner) {
    drop(owner);
    wrote = true;
  }
  void forget_all() {
    lists_.clear();
    accounts_.clear();
    links_ = 0;
  }
  /// An account row was written with these fields. A new pseudo can
  /// change the order of every list naming it: they all go.
  void account_written(const ListedAccount& a) {
    wrote = true;
    const auto it = accounts_.find(a.id);
    if (it == accounts_.end()) return;  // in no kept list
    if (it->second.pseudo != a.pseudo) {
      lists_.clear();
      links_ = 0;
    }
    it->second = a;
  }
  size_t lists() const { return lists_.size(); }

  /// The database's data version when the lists were read (see
  /// `PRAGMA data_version`): another connection's commit changes it.
  int64_t data_version = -1;
  /// Something kept here was written since the outermost transaction
  /// began.
  bool wrote = false;

 private:
  void drop(int64_t owner) {
    const auto it = lists_.find(owner);
    if (it == lists_.end()) return;
    links_ -= it->second.size();
    lists_.erase(it);
  }

  std::unordered_map<int64_t, List> lists_;
  std::unordered_map<int64_t, ListedAccount> accounts_;
  size_t links_ = 0;
};

}  // namespace vh::backend
