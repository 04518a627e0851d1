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
//
// Each kept list has a stamp, never given twice, which changes whenever
// the rows `links_of` builds from it would change: the list read again, or
// an account it names given another experience or king. Whoever keeps
// something made from a list's rows (its reply text) keeps it with the
// stamp and may use it while the stamp stays the same.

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
    return it == lists_.end() ? nullptr : &it->second.links;
  }
  /// The stamp of the owner's kept list; 0 when none is kept.
  uint64_t stamp(int64_t owner) {
    const auto it = lists_.find(owner);
    if (it == lists_.end()) return 0;
    Kept& k = it->second;
    // Account fields were written since the list was last looked at:
    // a new stamp when one of them is in it.
    if (k.fields_seen < fields_serial_) {
      for (const Link& l : k.links) {
        const auto a = accounts_.find(l.other_id);
        if (a == accounts_.end() || a->second.changed > k.fields_seen) {
          k.stamp = ++stamps_;
          break;
        }
      }
      k.fields_seen = fields_serial_;
    }
    return k.stamp;
  }
  const ListedAccount* account(int64_t id) const {
    const auto it = accounts_.find(id);
    return it == accounts_.end() ? nullptr : &it->second.fields;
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
    accounts_.insert_or_assign(id, Shown{std::move(a), fields_serial_});
  }
  /// Keeps `list`, whose accounts are kept already, under a new stamp.
  void keep_list(int64_t owner, List list) {
    drop(owner);
    links_ += list.size();
    lists_.emplace(owner, Kept{std::move(list), ++stamps_, fields_serial_});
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
    ListedAccount& kept = it->second.fields;
    if (kept.pseudo != a.pseudo) {
      lists_.clear();
      links_ = 0;
    } else if (kept.xp == a.xp && kept.king == a.king) {
      return;  // another field of the account (its gold, say)
    }
    kept = a;
    it->second.changed = ++fields_serial_;
  }
  size_t lists() const { return lists_.size(); }

  /// The database's data version when the lists were read (see
  /// `PRAGMA data_version`): another connection's commit changes it.
  int64_t data_version = -1;
  /// Something kept here was written since the outermost transaction
  /// began.
  bool wrote = false;

 private:
  struct Kept {
    List links;
    uint64_t stamp = 0;
    uint64_t fields_seen = 0;  ///< the account fields written up to here are in `stamp`
  };
  struct Shown {
    ListedAccount fields;
    uint64_t changed = 0;  ///< when its fields were last written (`fields_serial_`)
  };

  void drop(int64_t owner) {
    const auto it = lists_.find(owner);
    if (it == lists_.end()) return;
    links_ -= it->second.links.size();
    lists_.erase(it);
  }

  std::unordered_map<int64_t, Kept> lists_;
  std::unordered_map<int64_t, Shown> accounts_;
  size_t links_ = 0;
  uint64_t stamps_ = 0;         ///< the last stamp given; never goes back, so no stamp is given twice
  uint64_t fields_serial_ = 0;  ///< counts the writes of kept account fields
};

}  // namespace vh::backend
