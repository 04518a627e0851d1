#pragma once
// The store's shop records: how many times each account bought each offer
// (a pack in one rotation of the shop).

#include <cstdint>
#include <map>
#include <string>

namespace vh::backend {

class ShopStore {
 public:
  virtual ~ShopStore() = default;

  /// Purchases of the offer by the account; 0 when none.
  virtual int64_t packs_bought(int64_t account_id, const std::string& offer) = 0;
  /// Every offer the account bought, with how many times.
  virtual std::map<std::string, int64_t> packs_bought_by(int64_t account_id) = 0;
  /// Counts one more purchase of the offer, which belongs to `rotation`.
  virtual void add_pack_bought(int64_t account_id, const std::string& offer, int64_t rotation) = 0;
  /// Forgets the purchases of rotations before `rotation`; gives how many rows.
  virtual int64_t delete_packs_bought_before(int64_t rotation) = 0;
};

}  // namespace vh::backend
