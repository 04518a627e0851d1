#pragma once
// A cache of values by text key with a bound on the number of entries: a
// hit makes its entry the most recently used, and adding an entry beyond the
// bound drops the least recently used one. Within the bound a key keeps
// giving the same stored value (the same object for shared pointers).

#include <cstddef>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "core/Value.h"

namespace vh {

template <class V>
class LruCache {
 public:
  explicit LruCache(size_t bound) : bound_(bound < 1 ? 1 : bound) {}

  /// The value under `key`, made the most recently used; null when absent.
  V* find(std::string_view key) {
    auto it = index_.find(key);
    if (it == index_.end()) return nullptr;
    entries_.splice(entries_.begin(), entries_, it->second);
    return &it->second->second;
  }
  /// Stores a value under `key` as the most recently used (replacing an
  /// older one), dropping the least recently used entries beyond the bound.
  V& put(std::string key, V value) {
    if (V* old = find(key)) {
      *old = std::move(value);
      return *old;
    }
    entries_.emplace_front(std::move(key), std::move(value));
    index_.emplace(entries_.front().first, entries_.begin());
    trim();
    return entries_.front().second;
  }
  bool contains(std::string_view key) const { return index_.find(key) != index_.end(); }
  size_t size() const { return entries_.size(); }
  size_t bound() const { return bound_; }
  void set_bound(size_t bound) {
    bound_ = bound < 1 ? 1 : bound;
    trim();
  }
  void clear() {
    index_.clear();
    entries_.clear();
  }

 private:
  void trim() {
    while (entries_.size() > bound_) {
      index_.erase(std::string_view(entries_.back().first));
      entries_.pop_back();
    }
  }

  size_t bound_;
  std::list<std::pair<std::string, V>> entries_;  // most recently used first
  std::unordered_map<std::string_view, typename std::list<std::pair<std::string, V>>::iterator, IdHash> index_;
};

}  // namespace vh
