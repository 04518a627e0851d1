#include "backend/HttpServer.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <chrono>
#include <set>

namespace vh::backend {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

std::optional<std::string> HttpRequest::header(const std::string& lower_name) const {
  auto it = headers.find(lower_name);
  if (it == headers.end()) return std::nullopt;
  return it->second;
}

namespace {

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string error_body(const char* text) { return std::string("{\"error\":\"") + text + "\"}"; }

}  // namespace

struct HttpServer::Impl {
  struct Session;

  asio::io_context ioc;
  asio::executor_work_guard<asio::io_context::executor_type> work{ioc.get_executor()};
  std::optional<tcp::acceptor> acceptor;
  HttpLimits limits;
  Handler handler;
  std::set<std::shared_ptr<Session>> sessions;

  /// One connection: read a request, answer it, and read the next one when
  /// the client keeps the connection alive.
  struct Session : std::enable_shared_from_this<Session> {
    Impl& owner;
    beast::tcp_stream stream;
    beast::flat_buffer buffer;
    std::optional<http::request_parser<http::string_body>> parser;
    http::response<http::string_body> reply;
    bool answering = false;  // a request is with the handler
    bool closed = false;
    uint64_t request_serial = 0;

    Session(Impl& o, tcp::socket s) : owner(o), stream(std::move(s)) {}

    void read_next() {
      parser.emplace();
      parser->body_limit(owner.limits.body_max);
      parser->header_limit(static_cast<std::uint32_t>(owner.limits.header_max));
      stream.expires_after(std::chrono::milliseconds(static_cast<int64_t>(owner.limits.read_timeout_s * 1000)));
      auto self = shared_from_this();
      http::async_read(stream, buffer, *parser, [self](beast::error_code ec, size_t) { self->on_read(ec); });
    }

    void on_read(beast::error_code ec) {
      if (closed) return;
      if (ec == http::error::body_limit) return fail_and_close(413, "corps de requête trop grand");
      if (ec == http::error::header_limit) return fail_and_close(431, "en-têtes trop grands");
      if (ec == http::error::end_of_stream || ec == beast::error::timeout || ec == asio::error::eof ||
          ec == asio::error::connection_reset || ec == asio::error::operation_aborted)
        return close();
      if (ec) return fail_and_close(400, "requête HTTP invalide");

      const auto& msg = parser->get();
      HttpRequest req;
      req.method = std::string(msg.method_string());
      const std::string target(msg.target());
      const size_t q = target.find('?');
      req.path = target.substr(0, q);
      if (q != std::string::npos) req.query = target.substr(q + 1);
      for (const auto& field : msg) req.headers[lower(std::string(field.name_string()))] = std::string(field.value());
      req.body = msg.body();
      const bool keep_alive = msg.keep_alive();
      const unsigned version = msg.version();

      // No read timeout while the handler works: a reply may wait for a
      // match server to start.
      stream.expires_never();
      answering = true;
      const uint64_t serial = ++request_serial;
      std::weak_ptr<Session> weak = shared_from_this();
      auto responder = [weak, serial, keep_alive, version](HttpResponse r) {
        auto self = weak.lock();
        if (!self || self->closed || !self->answering || self->request_serial != serial) return;
        self->answering = false;
        self->write(std::move(r), keep_alive, version);
      };
      if (owner.handler) {
        owner.handler(req, responder);
      } else {
        responder(HttpResponse{503, error_body("service indisponible")});
      }
    }

    void write(HttpResponse r, bool keep_alive, unsigned version) {
      reply = {};
      reply.version(version);
      reply.result(static_cast<http::status>(r.status));
      reply.set(http::field::content_type, r.content_type);
      reply.set(http::field::cache_control, "no-store");
      reply.keep_alive(keep_alive);
      reply.body() = std::move(r.body);
      reply.prepare_payload();
      stream.expires_after(std::chrono::milliseconds(static_cast<int64_t>(owner.limits.read_timeout_s * 1000)));
      auto self = shared_from_this();
      http::async_write(stream, reply, [self, keep_alive](beast::error_code ec, size_t) {
        if (self->closed) return;
        if (ec) return self->close();
        if (!keep_alive) return self->linger();
        self->read_next();
      });
    }

    // Ends the connection after a last reply: stop sending, then read and
    // drop whatever the client still sends (a body too large, say) until it
    // closes or a short time passes. Closing with unread data would reset
    // the connection and could destroy the reply before the client reads it.
    void linger() {
      beast::error_code ec;
      stream.socket().shutdown(tcp::socket::shutdown_send, ec);
      stream.expires_after(std::chrono::seconds(2));
      discard();
    }
    void discard() {
      auto self = shared_from_this();
      stream.async_read_some(asio::buffer(scratch), [self](beast::error_code ec, size_t) {
        if (self->closed) return;
        if (ec) return self->close();
        self->discard();
      });
    }
    char scratch[4096];

    void fail_and_close(int status, const char* text) {
      HttpResponse r{status, error_body(text)};
      answering = true;
      ++request_serial;
      write(std::move(r), false, 11);
      answering = false;
    }

    void close() {
      if (closed) return;
      closed = true;
      beast::error_code ec;
      stream.socket().shutdown(tcp::socket::shutdown_both, ec);
      stream.socket().close(ec);
      owner.sessions.erase(shared_from_this());
    }
  };

  void accept() {
    if (!acceptor) return;
    acceptor->async_accept(ioc, [this](beast::error_code ec, tcp::socket socket) {
      if (!acceptor || !acceptor->is_open()) return;
      if (!ec) {
        if (sessions.size() >= limits.max_connections) {
          beast::error_code ignored;
          socket.close(ignored);
        } else {
          socket.set_option(tcp::no_delay(true), ec);
          auto s = std::make_shared<Session>(*this, std::move(socket));
          sessions.insert(s);
          s->read_next();
        }
      }
      accept();
    });
  }
};

HttpServer::HttpServer() : impl_(std::make_unique<Impl>()) {}

HttpServer::~HttpServer() { stop(); }

std::string HttpServer::listen(const std::string& address, uint16_t port, const HttpLimits& limits) {
  impl_->limits = limits;
  beast::error_code ec;
  const auto addr = asio::ip::make_address(address, ec);
  if (ec) return "bad address " + address;
  tcp::acceptor a(impl_->ioc);
  const tcp::endpoint ep(addr, port);
  a.open(ep.protocol(), ec);
  if (!ec) a.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) a.bind(ep, ec);
  if (!ec) a.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) return ec.message();
  impl_->acceptor.emplace(std::move(a));
  impl_->accept();
  return "";
}

uint16_t HttpServer::port() const {
  if (!impl_->acceptor) return 0;
  beast::error_code ec;
  return impl_->acceptor->local_endpoint(ec).port();
}

void HttpServer::set_handler(Handler h) { impl_->handler = std::move(h); }

void HttpServer::run_for(double seconds) {
  if (seconds <= 0) {
    impl_->ioc.poll();
  } else {
    impl_->ioc.run_for(std::chrono::microseconds(static_cast<int64_t>(seconds * 1e6)));
  }
  if (impl_->ioc.stopped()) impl_->ioc.restart();
}

void HttpServer::stop() {
  if (impl_->acceptor) {
    beast::error_code ec;
    impl_->acceptor->close(ec);
    impl_->acceptor.reset();
  }
  auto sessions = impl_->sessions;
  for (const auto& s : sessions) s->close();
  impl_->ioc.poll();
  if (impl_->ioc.stopped()) impl_->ioc.restart();
}

}  // namespace vh::backend
