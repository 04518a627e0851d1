#include "backend/HttpServer.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <chrono>
#include <iostream>
#include <map>
#include <set>

#include "core/LogGate.h"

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

double steady_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Connections answered 503 and closed, at most this many at once; past it a
// connection that finds no slot is closed without a reply.
constexpr size_t MAX_REFUSING = 1024;

}  // namespace

struct HttpServer::Impl {
  struct Session;

  asio::io_context ioc;
  asio::executor_work_guard<asio::io_context::executor_type> work{ioc.get_executor()};
  std::optional<tcp::acceptor> acceptor;
  HttpLimits limits;
  Handler handler;
  std::set<std::shared_ptr<Session>> sessions;
  std::map<std::string, size_t> per_address;  // slots held by each client address
  size_t held = 0;                            // sessions holding a slot
  size_t refusing = 0;                        // sessions being answered 503
  // Sessions waiting for a request head (its first bytes or the rest of
  // it, or the next one on a kept-alive connection), oldest first: when
  // every slot is taken, the oldest makes room for a newcomer.
  std::map<uint64_t, std::weak_ptr<Session>> heads;
  uint64_t head_serial = 0;
  int64_t made_room = 0;
  std::optional<asio::steady_timer> accept_pause;
  LogGate log_gate;

  bool log_allowed(const std::string& kind) {
    return log_gate.allow(limits.name + " " + kind, steady_seconds(), std::cerr, "[backend] ");
  }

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
    bool holds_slot = false;  // counted in `held` and `per_address`
    bool refused = false;     // counted in `refusing`
    std::string address;
    uint64_t request_serial = 0;
    uint64_t head_key = 0;  // its key in `heads` while it waits for a head, else 0

    Session(Impl& o, tcp::socket s, std::string addr) : owner(o), stream(std::move(s)), address(std::move(addr)) {}

    static std::chrono::milliseconds ms(double seconds) {
      return std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000));
    }

    // The head first, under its short deadline (which also ends a kept-alive
    // connection left idle), then the body under the longer one.
    void read_next() {
      parser.emplace();
      parser->body_limit(owner.limits.body_max);
      parser->header_limit(static_cast<std::uint32_t>(owner.limits.header_max));
      stream.expires_after(ms(owner.limits.head_timeout_s));
      auto self = shared_from_this();
      if (holds_slot) {
        head_key = ++owner.head_serial;
        owner.heads.emplace(head_key, self);
      }
      http::async_read_header(stream, buffer, *parser, [self](beast::error_code ec, size_t) {
        if (self->closed) return;
        self->head_done();
        if (ec) return self->on_read(ec);
        if (self->parser->is_done()) return self->on_read(ec);
        self->stream.expires_after(ms(self->owner.limits.read_timeout_s));
        http::async_read(self->stream, self->buffer, *self->parser,
                         [self](beast::error_code ec2, size_t) { self->on_read(ec2); });
      });
    }

    void head_done() {
      if (head_key == 0) return;
      owner.heads.erase(head_key);
      head_key = 0;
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
      req.remote_address = address;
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
      for (const auto& [name, value] : r.headers) reply.set(name, value);
      reply.keep_alive(keep_alive);
      reply.body() = std::move(r.body);
      reply.prepare_payload();
      stream.expires_after(ms(owner.limits.read_timeout_s));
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
      // A refused connection holds no slot: it is let go sooner.
      stream.expires_after(std::chrono::milliseconds(refused ? 1000 : 2000));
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

    void fail_and_close(int status, const char* text, HttpResponse::Headers headers = {}) {
      HttpResponse r{status, error_body(text)};
      r.headers = std::move(headers);
      answering = true;
      ++request_serial;
      write(std::move(r), false, 11);
      answering = false;
    }

    void close() {
      if (closed) return;
      closed = true;
      head_done();
      beast::error_code ec;
      stream.socket().shutdown(tcp::socket::shutdown_both, ec);
      stream.socket().close(ec);
      if (holds_slot) {
        holds_slot = false;
        --owner.held;
        auto it = owner.per_address.find(address);
        if (it != owner.per_address.end() && --it->second == 0) owner.per_address.erase(it);
      }
      if (refused) {
        refused = false;
        --owner.refusing;
      }
      owner.sessions.erase(shared_from_this());
    }
  };

  void make_room() {
    while (!heads.empty()) {
      const auto oldest = heads.begin();
      const std::shared_ptr<Session> s = oldest->second.lock();
      heads.erase(oldest);
      if (!s || s->closed) continue;
      s->head_key = 0;
      ++made_room;
      if (log_allowed("room"))
        std::cerr << "[backend] " << limits.name << ": every connection slot is taken: the connection from "
                  << s->address << " that waited longest for its request is closed for a newcomer (" << made_room
                  << " so far)\n";
      s->close();
      return;
    }
  }

  void accept() {
    if (!acceptor) return;
    acceptor->async_accept(ioc, [this](beast::error_code ec, tcp::socket socket) {
      if (!acceptor || !acceptor->is_open()) return;
      if (ec) {
        // Out of file descriptors (or another failure the next try would
        // meet at once): wait a little instead of spinning on it.
        if (log_allowed("accept"))
          std::cerr << "[backend] " << limits.name << ": cannot accept a connection: " << ec.message() << "\n";
        accept_pause.emplace(ioc);
        accept_pause->expires_after(std::chrono::milliseconds(100));
        accept_pause->async_wait([this](beast::error_code wec) {
          if (!wec) accept();
        });
        return;
      }
      on_accepted(std::move(socket));
      accept();
    });
  }

  void on_accepted(tcp::socket socket) {
    beast::error_code ec;
    const auto remote = socket.remote_endpoint(ec);
    if (ec) return;  // already gone
    const std::string address = remote.address().to_string();
    socket.set_option(tcp::no_delay(true), ec);
    const auto share = per_address.find(address);
    const bool greedy = share != per_address.end() && share->second >= limits.max_per_address;
    // Every slot taken: the connection that has waited longest for its
    // request head is closed for the newcomer. Slow or idle clients, from
    // however many addresses, cannot keep everyone else out; a connection
    // whose request is being answered is never the one closed.
    if (!greedy && held >= limits.max_connections) make_room();
    size_t& mine = per_address[address];
    const bool full = held >= limits.max_connections;
    if (!full && !greedy) {
      ++mine;
      ++held;
      auto s = std::make_shared<Session>(*this, std::move(socket), address);
      s->holds_slot = true;
      sessions.insert(s);
      s->read_next();
      return;
    }
    if (mine == 0) per_address.erase(address);
    if (log_allowed("full"))
      std::cerr << "[backend] " << limits.name << ": connection from " << address << " refused ("
                << (full ? "every connection slot is taken" : "this address holds all the slots it may") << ", "
                << held << " held)\n";
    if (refusing >= MAX_REFUSING) {
      socket.close(ec);
      return;
    }
    ++refusing;
    auto s = std::make_shared<Session>(*this, std::move(socket), address);
    s->refused = true;
    sessions.insert(s);
    s->fail_and_close(503, "service surchargé, réessaie", {{"Retry-After", std::to_string(limits.retry_after_s)}});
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

void HttpServer::wake() { impl_->ioc.stop(); }

void HttpServer::stop() {
  impl_->accept_pause.reset();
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
