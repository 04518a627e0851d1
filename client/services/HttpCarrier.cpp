/*
 * Carries one HTTP/1.1 request at a time over plain TCP without blocking. start() checks and
 * builds the request, then a chain of handlers on the io_context resolves, connects, writes and
 * reads. Each handler either starts the next step or calls end(), which records the outcome. The
 * caller keeps the io_context running and polls finished() before reading failure(), status() and
 * body().
 */
#include "client/services/HttpCarrier.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "core/Url.h"

namespace vh::client {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {
// 16 MiB, or 16,777,216 bytes; a longer reply body makes the read fail, and the transfer ends as
// RECEIVE_FAILED.
constexpr size_t REPLY_BODY_MAX = 16 * 1024 * 1024;
}

/// The transfer's state; shared with the completion handlers, so a carrier
/// that is destroyed mid-transfer leaves them nothing dangling.
struct HttpCarrier::Impl : std::enable_shared_from_this<Impl> {
  asio::io_context& ioc;
  tcp::resolver resolver;
  beast::tcp_stream stream;
  beast::flat_buffer buffer;
  // The pending write reads from this object, so it must stay in place and unchanged until the
  // write's handler has run.
  http::request<http::string_body> req;
  std::optional<http::response_parser<http::string_body>> parser;
  std::string host, port;
  bool busy = false, finished = true, cancelled = false;
  Failure failure = NONE;
  int status = 0;
  std::string body;
  uint64_t serial = 0;

  explicit Impl(asio::io_context& c) : ioc(c), resolver(c), stream(c) {}

  void end(Failure f, uint64_t s) {
    // Lets a transfer end once: a handler from an earlier start carries an older serial and is
    // ignored.
    if (s != serial || finished) return;
    // A cancelled transfer reports TIMED_OUT whatever its last step gave, even success.
    failure = cancelled ? TIMED_OUT : f;
    finished = true;
    busy = false;
    beast::error_code ec;
    stream.socket().shutdown(tcp::socket::shutdown_both, ec);
    stream.close();
  }
};

HttpCarrier::HttpCarrier(asio::io_context& ioc) : impl_(std::make_shared<Impl>(ioc)) {}

HttpCarrier::~HttpCarrier() {
  if (impl_->busy) cancel();  // the handlers hold the state until they run
}

HttpCarrier::StartError HttpCarrier::start(const std::string& method, const std::string& url,
                                           const std::vector<std::pair<std::string, std::string>>& headers,
                                           const std::string& body) {
  Impl& s = *impl_;
  // The checks come before the reset below, so a refused start leaves the last transfer's outcome,
  // status and body readable.
  if (s.busy) return BUSY;
  UrlError error = UrlError::NONE;
  const std::optional<HttpUrl> parsed = parse_http_url(url, &error);
  if (!parsed) return error == UrlError::UNSUPPORTED_SCHEME ? UNSUPPORTED_SCHEME : BAD_URL;
  s.host = parsed->host;
  s.port = parsed->port;
  const std::string& authority = parsed->authority;
  const std::string& target = parsed->target;
  const http::verb verb = http::string_to_verb(method);
  if (verb == http::verb::unknown) return BAD_URL;

  s.req = {};
  s.req.method(verb);
  s.req.target(target);
  s.req.version(11);
  s.req.set(http::field::host, authority);
  s.req.set(http::field::accept_encoding, "identity");
  s.req.keep_alive(false);
  // set() replaces a field of the same name, so a caller's header overrides the ones above, and
  // the last of two equal names wins.
  for (const auto& [k, v] : headers) s.req.set(k, v);
  if (!body.empty()) s.req.body() = body;
  // Must follow the body, since it derives the Content-Length from it.
  s.req.prepare_payload();
  // A parser serves a single message, so each transfer gets a new one.
  s.parser.emplace();
  s.parser->body_limit(REPLY_BODY_MAX);
  s.buffer.clear();
  s.busy = true;
  s.finished = false;
  s.cancelled = false;
  s.failure = NONE;
  s.status = 0;
  s.body.clear();
  const uint64_t serial = ++s.serial;

  auto self = impl_;
  auto exchange = [self, serial]() {
    http::async_write(self->stream, self->req, [self, serial](beast::error_code ec, size_t) {
      if (ec) return self->end(SEND_FAILED, serial);
      if (serial != self->serial || self->finished) return;
      http::async_read(self->stream, self->buffer, *self->parser, [self, serial](beast::error_code ec, size_t) {
        if (ec) return self->end(RECEIVE_FAILED, serial);
        if (serial != self->serial || self->finished) return;
        // Any complete reply counts as a success of the carrier: a 404 ends with NONE and status
        // 404.
        self->status = static_cast<int>(self->parser->get().result_int());
        self->body = self->parser->get().body();
        self->end(NONE, serial);
      });
    });
  };
  // A numeric address needs no resolver (whose lookups run on a thread of
  // their own).
  beast::error_code addr_ec;
  const auto addr = asio::ip::make_address(s.host, addr_ec);
  if (!addr_ec) {
    const tcp::endpoint ep(addr, static_cast<uint16_t>(std::stoul(s.port)));
    s.stream.async_connect(ep, [self, serial, exchange](beast::error_code ec) {
      if (ec) return self->end(CANNOT_CONNECT, serial);
      if (serial != self->serial || self->finished) return;
      exchange();
    });
    return STARTED;
  }
  s.resolver.async_resolve(s.host, s.port,
                           [self, serial, exchange](beast::error_code ec, tcp::resolver::results_type results) {
                             if (ec) return self->end(CANNOT_RESOLVE, serial);
                             if (serial != self->serial || self->finished) return;
                             // Tries the resolved addresses in turn until one connects.
                             self->stream.async_connect(results, [self, serial, exchange](beast::error_code ec,
                                                                                          const tcp::endpoint&) {
                               if (ec) return self->end(CANNOT_CONNECT, serial);
                               if (serial != self->serial || self->finished) return;
                               exchange();
                             });
                           });
  return STARTED;
}

// Asks for the end without waiting for it: finished() stays false until a handler has run on the
// io_context, and start() answers BUSY until then.
void HttpCarrier::cancel() {
  Impl& s = *impl_;
  if (!s.busy) return;
  // The operation under way ends with an error, and its handler ends the
  // transfer: the stream is never reused while an operation is pending.
  s.cancelled = true;
  s.resolver.cancel();
  beast::error_code ec;
  s.stream.socket().cancel(ec);
  s.stream.socket().close(ec);
}

// Also true before the first start, when no transfer is under way.
bool HttpCarrier::finished() const { return impl_->finished; }
HttpCarrier::Failure HttpCarrier::failure() const { return impl_->failure; }
int HttpCarrier::status() const { return impl_->status; }
const std::string& HttpCarrier::body() const { return impl_->body; }

}  // namespace vh::client
