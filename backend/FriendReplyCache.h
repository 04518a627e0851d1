#pragma once
// The friends list replies written, kept per account with the stamp of the
// store's list they were written from (see `SocialStore::links_stamp`), so
// that a list polled again while it has not changed is not written again.
// What changes without the list changing is left out of the kept text: the
// presence of each row, put in at each call where the text marks its
// place, and the blocked players, written at each call after it.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace vh::backend {

class FriendReplyCache {
 public:
  struct Reply {
    uint64_t stamp = 0;           ///< the list's stamp when it was written
    std::string text;             ///< the reply up to the blocked players, without the rows' presence
    std::vector<uint32_t> holes;  ///< where each row's presence goes, in order
    std::vector<int64_t> shown;   ///< the account of each row, in the same order
    std::vector<uint32_t> seen;   ///< the place of each row's account among the presence times
    int64_t unread_total = 0;

    size_t bytes() const {
      return text.size() + (holes.size() + seen.size()) * sizeof(uint32_t) + shown.size() * sizeof(int64_t) + 96;
    }
  };

  /// Past this the kept replies are dropped whole: some 100 bytes a row,
  /// more than the rows of every list the store keeps at most.
  static constexpr size_t MAX_BYTES = size_t{384} << 20;

  /// The owner's reply written from the list of that stamp; null when there
  /// is none, or when the store could not tell (stamp 0).
  const Reply* find(int64_t owner, uint64_t stamp) const {
    if (stamp == 0) return nullptr;
    const auto it = replies_.find(owner);
    return it == replies_.end() || it->second.stamp != stamp ? nullptr : &it->second;
  }
  /// Keeps `r` in place of the owner's kept reply; the reference holds until
  /// the next `keep` or `clear`.
  const Reply& keep(int64_t owner, Reply r) {
    const auto old = replies_.find(owner);
    if (old != replies_.end()) {
      bytes_ -= old->second.bytes();
      replies_.erase(old);
    }
    if (bytes_ + r.bytes() > MAX_BYTES) clear();
    bytes_ += r.bytes();
    return replies_.insert_or_assign(owner, std::move(r)).first->second;
  }
  void clear() {
    replies_.clear();
    bytes_ = 0;
  }
  size_t size() const { return replies_.size(); }

 private:
  std::unordered_map<int64_t, Reply> replies_;
  size_t bytes_ = 0;
};

}  // namespace vh::backend
