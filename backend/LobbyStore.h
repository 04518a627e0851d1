#pragma once
// The store's private lobbies and their members.

namespace vh::backend {

class LobbyStore {
 public:
  virtual ~LobbyStore() = default;
};

}  // namespace vh::backend
