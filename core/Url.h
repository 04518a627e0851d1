#pragma once
// The "http://host[:port][/path]" addresses the programs speak to each other
// on: the client to the backend, a match server to the backend's report route.

#include <optional>
#include <string>
#include <string_view>

namespace vh {

/// An http:// address taken apart.
struct HttpUrl {
  std::string host;       ///< not empty
  std::string port;       ///< decimal, 1 to 65535 ("80" when the address names none)
  std::string authority;  ///< host[:port] as written, for the Host header
  std::string target;     ///< the path and query, "/" at least
};

enum class UrlError { NONE, NOT_A_URL, UNSUPPORTED_SCHEME, BAD_AUTHORITY };

/// The parts of an http:// address; `error` (when given) tells why there are none:
/// no "://" at all, another scheme, or an empty host or a port that is not a
/// number from 1 to 65535.
std::optional<HttpUrl> parse_http_url(std::string_view url, UrlError* error = nullptr);

}  // namespace vh
