#pragma once
// The one table of the backend's HTTP routes, read by the service (which
// binds a handler to each row by its name) and by the client (which makes
// its calls from the rows). A row gives the method, the path under "/api/"
// ("*" stands for one path segment, an id or a pseudo), whether the call
// carries the player's session, and the query parameter the call takes, if
// any.

#include <string>
#include <string_view>
#include <vector>

namespace vh::api {

struct Route {
  std::string_view name;
  std::string_view method;
  std::string_view pattern;  ///< under "/api/", segments between slashes, "*" for one segment
  bool session;              ///< answered only with a valid session token
  std::string_view query{};  ///< the one query parameter the call takes ("" for none)
};

/// Every route, in the order the service tries them.
const std::vector<Route>& routes();
/// The row of that name; throws std::out_of_range for a name no row has.
const Route& route_named(std::string_view name);

/// The path of a call under the API's base: "/" and the pattern with each
/// "*" replaced by the next argument; with a query parameter, the argument
/// after those as its value.
std::string call_path(const Route& route, const std::vector<std::string>& args);
/// The same for the row of that name.
std::string path_of(std::string_view name, const std::vector<std::string>& args = {});

}  // namespace vh::api
