#pragma once
// The backend calls of ApiClient come from the backend's route table
// (core/ApiRoutes.h): a call names its row, and the row gives the method,
// the path (each "*" takes the next path argument, a query parameter the
// argument after those) and whether the call carries the session.

#include <string_view>

#include "core/ApiRoutes.h"

namespace vh::client {

/// The route of a call, by its name in the table; throws for an unknown name.
const api::Route& endpoint(std::string_view name);

}  // namespace vh::client
