#include "core/Url.h"

namespace vh {

std::optional<HttpUrl> parse_http_url(std::string_view url, UrlError* error) {
  auto fail = [error](UrlError e) -> std::optional<HttpUrl> {
    if (error) *error = e;
    return std::nullopt;
  };
  constexpr std::string_view scheme = "http://";
  if (url.substr(0, scheme.size()) != scheme)
    return fail(url.find("://") == std::string_view::npos ? UrlError::NOT_A_URL : UrlError::UNSUPPORTED_SCHEME);
  const std::string_view rest = url.substr(scheme.size());
  const size_t slash = rest.find('/');
  HttpUrl out;
  out.authority = std::string(rest.substr(0, slash));
  out.target = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
  const size_t colon = out.authority.rfind(':');
  out.host = out.authority.substr(0, colon);
  out.port = colon == std::string::npos ? "80" : out.authority.substr(colon + 1);
  // Digits and length are checked before stoul, which throws on text without a number or on a
  // value too large. 99999 passes here and is refused by the range test below.
  if (out.host.empty() || out.port.empty() || out.port.size() > 5 ||
      out.port.find_first_not_of("0123456789") != std::string::npos)
    return fail(UrlError::BAD_AUTHORITY);
  const unsigned long port = std::stoul(out.port);
  if (port == 0 || port > 65535) return fail(UrlError::BAD_AUTHORITY);
  if (error) *error = UrlError::NONE;
  return out;
}

}  // namespace vh
