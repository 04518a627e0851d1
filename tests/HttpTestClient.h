#pragma once
// A blocking HTTP/1.1 client for the tests: one request per connection,
// JSON bodies, the reply's status, body and parsed JSON.

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/Value.h"

namespace vh::testing_support {

/// A reply as the tests read it.
struct HttpReply {
  int status = 0;  ///< 0 when nothing answered
  std::string body;
  Value json;      ///< the body parsed (discarded when it is not JSON)
  std::map<std::string, std::string> headers;  ///< names in lower case
  std::string error() const { return read_text(json, "error"); }
};

/// Sends one request to 127.0.0.1:port; `body` is sent as it is, even empty.
/// `from`, when set, is the loopback address the request leaves from (any
/// of 127.0.0.0/8), so that a test can play several clients.
inline HttpReply http_call(int port, const std::string& method, const std::string& target, const std::string& body = "",
                           const std::vector<std::pair<std::string, std::string>>& headers = {},
                           const std::string& from = "") {
  namespace asio = boost::asio;
  namespace beast = boost::beast;
  namespace http = beast::http;
  HttpReply out;
  try {
    asio::io_context ioc;
    beast::tcp_stream stream(ioc);
    stream.expires_after(std::chrono::seconds(30));
    if (!from.empty()) {
      stream.socket().open(asio::ip::tcp::v4());
      stream.socket().bind(asio::ip::tcp::endpoint(asio::ip::make_address(from), 0));
    }
    stream.connect(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), static_cast<uint16_t>(port)));
    http::request<http::string_body> req(http::string_to_verb(method), target, 11);
    req.set(http::field::host, "127.0.0.1");
    req.set(http::field::content_type, "application/json");
    for (const auto& [k, v] : headers) req.set(k, v);
    if (!body.empty()) req.body() = body;
    req.prepare_payload();
    http::write(stream, req);
    beast::flat_buffer buffer;
    http::response<http::string_body> res;
    http::read(stream, buffer, res);
    out.status = static_cast<int>(res.result_int());
    out.body = res.body();
    out.json = parse_json(out.body);
    for (const auto& field : res) {
      std::string name(field.name_string());
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      out.headers[name] = std::string(field.value());
    }
    beast::error_code ec;
    stream.socket().shutdown(asio::ip::tcp::socket::shutdown_both, ec);
  } catch (const std::exception&) {
    out.status = 0;
  }
  return out;
}

}  // namespace vh::testing_support
