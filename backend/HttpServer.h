#pragma once
// A small HTTP/1.1 server, single-threaded: it owns an io_context that only
// advances inside `run_for`, called from the service's loop. Each request is
// read whole (with a body limit) and handed to one handler together with a
// responder, which may be called at once or later (a reply that waits for a
// match server to start). Boost.Beast stays inside HttpServer.cpp.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace vh::backend {

/// One request as read from the wire.
struct HttpRequest {
  std::string method;                         ///< "GET", "POST", "DELETE", ...
  std::string path;                           ///< the target up to '?', percent-escapes kept
  std::string query;                          ///< after '?', without it
  std::map<std::string, std::string> headers;  ///< names in lower case
  std::string body;

  /// A header's value, or nothing.
  std::optional<std::string> header(const std::string& lower_name) const;
};

/// One reply.
struct HttpResponse {
  int status = 200;
  std::string body;
  std::string content_type = "application/json";
};

/// Hands the reply back to the connection; calling it more than once, or
/// after the client went away, does nothing.
using Responder = std::function<void(HttpResponse)>;

/// Limits of the server.
struct HttpLimits {
  size_t body_max = 64 * 1024;      ///< larger bodies get 413
  size_t header_max = 16 * 1024;    ///< larger headers get 431
  double read_timeout_s = 30.0;     ///< a connection silent this long is closed
  size_t max_connections = 512;     ///< further connections are closed at once
};

/// The server.
class HttpServer {
 public:
  using Handler = std::function<void(const HttpRequest&, Responder)>;

  HttpServer();
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  /// Listens on the address and port (0 picks a free port); "" on success,
  /// else the error.
  std::string listen(const std::string& address, uint16_t port, const HttpLimits& limits);
  uint16_t port() const;
  void set_handler(Handler h);
  /// Runs ready work, waiting at most `seconds` for some to arrive.
  void run_for(double seconds);
  /// Stops listening and closes every connection.
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vh::backend
