// The king and the banner: stored configurations and their pieces.

#include "backend/ServiceSupport.h"

namespace vh::backend {

const std::vector<BackendService::Route>& BackendService::cosmetic_routes() {
  static const std::vector<Route> routes{};
  return routes;
}

}  // namespace vh::backend
