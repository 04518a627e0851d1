// The shop: rotating packs, outfits and gem bundles.

#include "backend/ServiceSupport.h"

namespace vh::backend {

const std::vector<BackendService::Route>& BackendService::shop_routes() {
  static const std::vector<Route> routes{};
  return routes;
}

}  // namespace vh::backend
