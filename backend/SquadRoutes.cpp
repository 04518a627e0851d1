// Squads of two or three that queue together.

#include "backend/ServiceSupport.h"

namespace vh::backend {

const std::vector<BackendService::Route>& BackendService::squad_routes() {
  static const std::vector<Route> routes{};
  return routes;
}

}  // namespace vh::backend
