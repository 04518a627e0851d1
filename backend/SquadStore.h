#pragma once
// The store's squads and their members.

namespace vh::backend {

class SquadStore {
 public:
  virtual ~SquadStore() = default;
};

}  // namespace vh::backend
