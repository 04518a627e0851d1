// Private lobbies joined by a code.

#include "backend/ServiceSupport.h"

namespace vh::backend {

const std::vector<BackendService::Route>& BackendService::lobby_routes() {
  static const std::vector<Route> routes{};
  return routes;
}

}  // namespace vh::backend
