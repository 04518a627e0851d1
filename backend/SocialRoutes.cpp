// Friends, messages and the notification counts.

#include "backend/ServiceSupport.h"

namespace vh::backend {

// Maps GET notifications to its handler through a static table, built on the first call and shared
// by reference afterwards.
const std::vector<BackendService::Route>& BackendService::social_routes() {
  static const std::vector<Route> routes{
      {"GET", "notifications", true, &BackendService::route_notifications},
  };
  return routes;
}

// Takes nothing from the request context, so the reply is constant.
Value BackendService::route_notifications(Ctx&) {
  return Value{{"messages", 0}, {"requests", 0}, {"invites", 0}, {"total", 0}};
}

}  // namespace vh::backend
