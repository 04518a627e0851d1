#pragma once
// The store's friends, blocks and message threads.

namespace vh::backend {

class SocialStore {
 public:
  virtual ~SocialStore() = default;
};

}  // namespace vh::backend
