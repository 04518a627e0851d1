#pragma once
// One reusable HTTP/1.1 request object of the backend client, on the
// program's io_context: it makes one request at a time, over plain HTTP,
// asking for an uncompressed reply, and is advanced only when the frame loop
// polls that io_context. Boost.Beast stays inside HttpCarrier.cpp.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace boost::asio {
class io_context;
}

namespace vh::client {

/// A request carrier.
class HttpCarrier {
 public:
  /// Why a transfer ended without an answer (the numbers shown to players
  /// in "serveur injoignable (%d)").
  enum Failure : int {
    NONE = 0,
    CANNOT_RESOLVE = 6,
    CANNOT_CONNECT = 7,
    TIMED_OUT = 28,
    SEND_FAILED = 55,
    RECEIVE_FAILED = 56,
  };
  /// Why a request could not start ("connexion impossible (%d)").
  enum StartError : int {
    STARTED = 0,
    BAD_URL = 3,
    UNSUPPORTED_SCHEME = 1,
    BUSY = 2,
  };

  explicit HttpCarrier(boost::asio::io_context& ioc);
  ~HttpCarrier();
  HttpCarrier(const HttpCarrier&) = delete;
  HttpCarrier& operator=(const HttpCarrier&) = delete;

  /// Starts a request on an "http://host[:port]/path" URL.
  StartError start(const std::string& method, const std::string& url,
                   const std::vector<std::pair<std::string, std::string>>& headers, const std::string& body);
  /// Gives up the transfer under way; it ends with TIMED_OUT once the
  /// io_context has run the aborted operation's handler.
  void cancel();
  /// Whether the last request has ended (answered or failed).
  bool finished() const;
  /// After the end: the failure (NONE when an answer came), its status and body.
  Failure failure() const;
  int status() const;
  const std::string& body() const;

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace vh::client
