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
#include <utility>
#include <vector>

namespace vh::backend {

/// One request as read from the wire.
struct HttpRequest {
  std::string method;                         ///< "GET", "POST", "DELETE", ...
  std::string path;                           ///< the target up to '?', percent-escapes kept
  std::string query;                          ///< after '?', without it
  std::map<std::string, std::string> headers;  ///< names in lower case
  std::string body;
  std::string remote_address;                 ///< the client's IP address, as text

  /// A header's value, or nothing.
  std::optional<std::string> header(const std::string& lower_name) const;
};

/// One reply.
struct HttpResponse {
  HttpResponse() = default;
  HttpResponse(int s, std::string b, std::string type = "application/json")
      : status(s), body(std::move(b)), content_type(std::move(type)) {}

  int status = 200;
  std::string body;
  std::string content_type = "application/json";
  using Headers = std::vector<std::pair<std::string, std::string>>;
  Headers headers;  ///< further headers (Retry-After)
};

/// Hands the reply back to the connection; calling it more than once, or
/// after the client went away, does nothing.
using Responder = std::function<void(HttpResponse)>;

/// Limits of the server. A client that trickles its request, or holds many
/// idle connections, must not keep others out: the head of each request
/// (the wait for it on a kept-alive connection included) has a short
/// deadline, one client address holds only part of the connection slots,
/// when every slot is taken the connection that has waited longest for its
/// request head is closed to make room, and a connection that still finds
/// no slot is answered 503 with Retry-After instead of being reset.
struct HttpLimits {
  size_t body_max = 64 * 1024;      ///< larger bodies get 413
  size_t header_max = 16 * 1024;    ///< larger headers get 431
  double head_timeout_s = 5.0;      ///< the request line and headers must have arrived by then
  double read_timeout_s = 15.0;     ///< the body, and writing a reply, within this
  size_t max_connections = 512;     ///< connections held at once
  size_t max_per_address = 32;      ///< of which one client address may hold this many
  int64_t retry_after_s = 2;        ///< the Retry-After of a 503 when no slot is free
  std::string name = "http";        ///< names the listener in log lines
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
  /// Makes a `run_for` in progress return early; the only method that may
  /// be called from another thread.
  void wake();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vh::backend
