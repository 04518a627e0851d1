#pragma once
// The table of the backend calls: name -> HTTP method, path and whether the
// call carries the session. In a path, each "{}" takes the next path
// argument; the ladder's mode is a query parameter.

#include <map>
#include <string_view>

namespace vh::client {

/// One backend call.
struct Endpoint {
  const char* method;
  const char* path;
  bool auth;
};

/// Every call of ApiClient, by name.
const std::map<std::string_view, Endpoint>& endpoints();

}  // namespace vh::client
