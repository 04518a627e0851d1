#pragma once
// The store's owned items: what an account bought or was given, by kind
// ("hero", and the shop's and the cosmetics' kinds).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vh::backend {

/// Owned items by kind, in the order they were got.
class ItemStore {
 public:
  virtual ~ItemStore() = default;

  virtual std::vector<std::string> items_of(int64_t account_id, const std::string& kind) = 0;
  virtual void add_item(int64_t account_id, const std::string& kind, const std::string& item) = 0;
  /// Every item of the account, of every kind, as (kind, item) in the
  /// order they were got.
  virtual std::vector<std::pair<std::string, std::string>> all_items_of(int64_t account_id) = 0;
};

}  // namespace vh::backend
