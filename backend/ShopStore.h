#pragma once
// The store's shop records: packs bought per rotation.

namespace vh::backend {

class ShopStore {
 public:
  virtual ~ShopStore() = default;
};

}  // namespace vh::backend
