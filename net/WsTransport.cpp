#include "net/WsTransport.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <optional>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

namespace vh {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

// What the WebSocket layer reads from and writes to: the plain TCP socket
// with a read buffer in front of it. The WebSocket stream reads frames
// through a 1536-byte buffer of its own, so a snapshot of a few kilobytes
// took two or three receive calls; one large read takes all that has
// arrived. The timeouts are the WebSocket stream's own, so the socket needs
// none (Beast's timed TCP stream did per-operation timer bookkeeping for
// timeouts that were never set).
using Socket = beast::buffered_read_stream<tcp::socket, beast::flat_buffer>;
constexpr size_t READ_CHUNK = 1 << 16;

}  // namespace vh

namespace boost::beast {

// The WebSocket closing handshake ends with the TCP socket's own teardown.
inline void teardown(role_type role, vh::Socket& s, error_code& ec) {
  websocket::teardown(role, s.next_layer(), ec);
}

template <class TeardownHandler>
void async_teardown(role_type role, vh::Socket& s, TeardownHandler&& handler) {
  websocket::async_teardown(role, s.next_layer(), std::forward<TeardownHandler>(handler));
}

}  // namespace boost::beast

namespace vh {

namespace {

// The WebSocket stream times the opening and closing handshakes; the idle
// timeout is the connection's own (see Connection::keep_alive).
websocket::stream_base::timeout timeouts(double handshake_s) {
  websocket::stream_base::timeout t{};
  t.handshake_timeout = std::chrono::milliseconds(static_cast<int64_t>(handshake_s * 1000));
  t.idle_timeout = websocket::stream_base::none();
  t.keep_alive_pings = false;
  return t;
}

using Clock = std::chrono::steady_clock;

// One WebSocket connection with its write queue. Shared by the handlers in
// flight, so it lives until the last of them has run.
class Connection : public std::enable_shared_from_this<Connection> {
 public:
  using Stream = websocket::stream<Socket>;
  Connection(tcp::socket socket, const TransportLimits& limits)
      : ws_(std::move(socket)), limits_(limits), keep_alive_timer_(ws_.get_executor()) {
    ws_.next_layer().capacity(READ_CHUNK);
    ws_.next_layer().buffer().reserve(READ_CHUNK);
    ws_.set_option(timeouts(limits.handshake_timeout_s > 0 ? limits.handshake_timeout_s : 30.0));
    ws_.read_message_max(limits.inbound_max);
    ws_.binary(true);
    ws_.auto_fragment(false);
  }
  explicit Connection(asio::io_context& ioc, const TransportLimits& limits) : Connection(tcp::socket(ioc), limits) {}

  Stream& ws() { return ws_; }
  bool open() const { return open_ && !gone_; }
  bool gone() const { return gone_; }
  /// Whether a message has come from the peer.
  bool heard() const { return heard_any_; }
  /// Whether any byte has come from the peer (its WebSocket handshake is
  /// under way, or done).
  bool spoke() const { return spoke_; }
  void mark_spoke() { spoke_ = true; }
  Clock::time_point accepted_at = Clock::now();
  std::string close_reason;  ///< set by the server before it drops the connection

  std::function<void(std::string)> on_message;
  std::function<void()> on_close;

  void start_reading() {
    open_ = true;
    if (limits_.idle_timeout_s > 0) {
      ping_after_ = std::chrono::duration_cast<Clock::duration>(std::chrono::milliseconds(
                        static_cast<int64_t>(limits_.idle_timeout_s * 1000))) / 2;
      heard_at_ = Clock::now();
      // Any control frame from the peer (a pong above all) shows it is there.
      ws_.control_callback([this](websocket::frame_type, beast::string_view) { pinged_ = false; });
      arm_keep_alive(heard_at_ + ping_after_);
    }
    do_read();
  }

  bool send(std::string bytes) {
    if (!open()) return false;
    if (queue_.size() >= limits_.max_queued || queued_bytes_ + bytes.size() > limits_.outbound_max) {
      drop();  // the peer does not keep up
      return false;
    }
    queued_bytes_ += bytes.size();
    queue_.push_back(std::move(bytes));
    if (!writing_) do_write();
    return true;
  }

  void close() {
    if (!open() || closing_) return;
    closing_ = true;
    if (!writing_) do_close();
  }

  // Closes the socket at once.
  void drop() {
    error_code ec;
    beast::get_lowest_layer(ws_).close(ec);
    finish();
  }

 private:
  Stream ws_;
  TransportLimits limits_;
  beast::flat_buffer buffer_;
  std::deque<std::string> queue_;
  size_t queued_bytes_ = 0;
  bool open_ = false, writing_ = false, closing_ = false, gone_ = false;
  // Keep-alive: half the idle timeout after the last message heard, a ping;
  // the same again without a message or a control frame, the peer is
  // dropped. The timer is set again only when it expires, not at every
  // message: the stream's own idle timer was set again at every read, and
  // each time the cancelled wait went through the event loop.
  asio::steady_timer keep_alive_timer_;
  Clock::duration ping_after_{};
  Clock::time_point heard_at_{};
  bool pinged_ = false;
  bool heard_any_ = false;
  bool spoke_ = false;

  void arm_keep_alive(Clock::time_point at) {
    keep_alive_timer_.expires_at(at);
    keep_alive_timer_.async_wait([weak = weak_from_this()](error_code ec) {
      auto self = weak.lock();
      if (!ec && self) self->keep_alive();
    });
  }

  void keep_alive() {
    // The closing handshake, ours or the peer's, has its own timeout.
    if (gone_ || closing_ || !ws_.is_open()) return;
    const Clock::time_point now = Clock::now();
    if (now < heard_at_ + ping_after_) {
      arm_keep_alive(heard_at_ + ping_after_);
    } else if (!pinged_) {
      pinged_ = true;
      ws_.async_ping({}, [self = shared_from_this()](error_code) {});
      arm_keep_alive(now + ping_after_);
    } else {
      drop();  // silent for the whole idle timeout
    }
  }

  void finish() {
    if (gone_) return;
    gone_ = true;
    keep_alive_timer_.cancel();
    bool was_open = open_;
    open_ = false;
    if (was_open && on_close) on_close();
  }

  void do_read() {
    ws_.async_read(buffer_, [self = shared_from_this()](error_code ec, size_t) {
      if (ec) {
        self->finish();
        return;
      }
      self->heard_at_ = Clock::now();
      self->pinged_ = false;
      self->heard_any_ = true;
      std::string data = beast::buffers_to_string(self->buffer_.data());
      self->buffer_.consume(self->buffer_.size());
      if (!self->gone_ && self->on_message) self->on_message(std::move(data));
      if (!self->gone_) self->do_read();
    });
  }

  void do_write() {
    writing_ = true;
    ws_.async_write(asio::buffer(queue_.front()), [self = shared_from_this()](error_code ec, size_t) {
      self->queued_bytes_ -= self->queue_.front().size();
      self->queue_.pop_front();
      if (ec) {
        self->writing_ = false;
        self->finish();
        return;
      }
      if (!self->queue_.empty() && !self->gone_) {
        self->do_write();
        return;
      }
      self->writing_ = false;
      if (self->closing_ && !self->gone_) self->do_close();
    });
  }

  void do_close() {
    ws_.async_close(websocket::close_code::normal, [self = shared_from_this()](error_code) {
      // The pending read ends with the close and reports it.
    });
  }
};

void set_no_delay(tcp::socket& s) {
  error_code ec;
  s.set_option(tcp::no_delay(true), ec);
}

}  // namespace

// --- server --------------------------------------------------------------------

struct WsServer::Impl {
  // Everything runs on the owner's thread.
  asio::io_context ioc{BOOST_ASIO_CONCURRENCY_HINT_UNSAFE_IO};
  asio::executor_work_guard<asio::io_context::executor_type> work{ioc.get_executor()};
  tcp::acceptor acceptor{ioc};
  TransportLimits limits;
  std::map<int64_t, std::shared_ptr<Connection>> conns;
  std::vector<std::shared_ptr<Connection>> handshaking;  // accepted, WebSocket handshake not done
  std::vector<WsServerEvent> events;
  int64_t next_id = 1;
  int64_t sent = 0, received = 0;
  bool listening = false;
  std::optional<asio::steady_timer> accept_pause;
  int64_t accept_errors = 0, evicted = 0, turned_away = 0;
  std::string last_accept_error;

  ~Impl() { shutdown(); }

  void shutdown() {
    error_code ec;
    acceptor.close(ec);
    listening = false;
    accept_pause.reset();
    auto all = std::move(conns);
    conns.clear();
    for (auto& [id, c] : all) {
      c->on_close = nullptr;
      c->on_message = nullptr;
      c->drop();
    }
    auto pending = std::move(handshaking);
    handshaking.clear();
    for (auto& c : pending) c->drop();
  }

  size_t held() const { return conns.size() + handshaking.size(); }

  void forget_handshake(const std::shared_ptr<Connection>& c) { std::erase(handshaking, c); }

  // Drops a connection that has not spoken, with the reason its CLOSED
  // event carries.
  void drop_silent(const std::shared_ptr<Connection>& c, const std::string& reason) {
    ++evicted;
    c->close_reason = reason;
    forget_handshake(c);
    c->drop();
  }

  // At the cap: the oldest connection that has sent nothing at all makes
  // room, else the oldest open WebSocket that has sent no message. A
  // connection in its opening handshake (it has sent bytes) and one that
  // has spoken (a player in his seat) are never closed for a newcomer: a
  // flood of bare connects cannot push a player out while he joins.
  bool make_room() {
    std::shared_ptr<Connection> oldest;
    for (const auto& c : handshaking)
      if (!c->spoke() && (!oldest || c->accepted_at < oldest->accepted_at)) oldest = c;
    if (!oldest)
      for (const auto& [id, c] : conns)
        if (!c->heard() && (!oldest || c->accepted_at < oldest->accepted_at)) oldest = c;
    if (!oldest) return false;
    drop_silent(oldest, "closed to make room for a newcomer (it had sent nothing)");
    return true;
  }

  // Connections that have sent nothing within the time allowed are dropped;
  // one that has not begun its handshake within the handshake time-out too
  // (that time-out runs inside the handshake only once bytes came).
  void sweep_silent() {
    const Clock::time_point now = Clock::now();
    auto after = [](double s) { return std::chrono::milliseconds(static_cast<int64_t>(s * 1000)); };
    const double handshake_s = limits.handshake_timeout_s > 0 ? limits.handshake_timeout_s : 30.0;
    std::vector<std::shared_ptr<Connection>> mute;
    for (const auto& c : handshaking)
      if (!c->spoke() && now - c->accepted_at > after(handshake_s)) mute.push_back(c);
    for (const auto& c : mute)
      drop_silent(c, "began no handshake within " + std::to_string(static_cast<int64_t>(handshake_s)) + " s");
    if (!(limits.first_message_timeout_s > 0)) return;
    const auto limit = after(limits.first_message_timeout_s);
    std::vector<std::shared_ptr<Connection>> late;
    for (const auto& c : handshaking)
      if (now - c->accepted_at > limit) late.push_back(c);
    for (const auto& [id, c] : conns)
      if (!c->heard() && now - c->accepted_at > limit) late.push_back(c);
    const std::string reason = "sent nothing within " +
                               std::to_string(static_cast<int64_t>(limits.first_message_timeout_s)) + " s";
    for (const auto& c : late) drop_silent(c, reason);
  }

  void do_accept() {
    acceptor.async_accept([this](error_code ec, tcp::socket socket) {
      if (ec == asio::error::operation_aborted || !listening) return;
      if (ec) {
        // Out of file descriptors, say: the connection stays in the
        // backlog and the next try fails at once, so wait a little
        // instead of spinning.
        ++accept_errors;
        last_accept_error = ec.message();
        // At the descriptor limit, the oldest connection that has not
        // spoken gives its descriptor to whoever waits in the backlog.
        if (ec.value() == EMFILE || ec.value() == ENFILE) make_room();
        accept_pause.emplace(ioc);
        accept_pause->expires_after(std::chrono::milliseconds(100));
        accept_pause->async_wait([this](error_code wec) {
          if (!wec && listening) do_accept();
        });
        return;
      }
      if (limits.max_connections > 0 && held() >= limits.max_connections && !make_room()) {
        ++turned_away;
        error_code ignored;
        socket.close(ignored);
        do_accept();
        return;
      }
      set_no_delay(socket);
      auto c = std::make_shared<Connection>(std::move(socket), limits);
      handshaking.push_back(c);
      // The handshake is read once the first bytes are there, so that a
      // connection that has begun it is told apart from one that is silent.
      beast::get_lowest_layer(c->ws()).async_wait(tcp::socket::wait_read, [this, c](error_code wec) {
        if (std::find(handshaking.begin(), handshaking.end(), c) == handshaking.end()) return;  // dropped
        if (wec) {
          forget_handshake(c);
          c->drop();
          return;
        }
        c->mark_spoke();
        accept_websocket(c);
      });
      do_accept();
    });
  }

  void accept_websocket(const std::shared_ptr<Connection>& c) {
    c->ws().async_accept([this, c](error_code hec) {
      if (std::find(handshaking.begin(), handshaking.end(), c) == handshaking.end()) return;  // dropped
      forget_handshake(c);
      if (hec || !listening) return;
      const int64_t id = next_id++;
      conns[id] = c;
      c->on_message = [this, id](std::string data) {
        ++received;
        events.push_back({WsServerEvent::Kind::MESSAGE, id, std::move(data)});
      };
      Connection* raw = c.get();
      c->on_close = [this, id, raw]() {
        events.push_back({WsServerEvent::Kind::CLOSED, id, raw->close_reason});
        conns.erase(id);
      };
      events.push_back({WsServerEvent::Kind::OPENED, id, {}});
      c->start_reading();
    });
  }
};

WsServer::WsServer() : impl_(std::make_unique<Impl>()) {}
WsServer::~WsServer() = default;

std::string WsServer::listen(const std::string& address, uint16_t port, const TransportLimits& limits) {
  Impl& m = *impl_;
  m.limits = limits;
  error_code ec;
  auto addr = asio::ip::make_address(address, ec);
  if (ec) return "invalid bind address '" + address + "'";
  tcp::endpoint ep(addr, port);
  m.acceptor.open(ep.protocol(), ec);
  if (!ec) m.acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) m.acceptor.bind(ep, ec);
  if (!ec) m.acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    error_code ignored;
    m.acceptor.close(ignored);
    return ec.message();
  }
  m.listening = true;
  m.do_accept();
  return "";
}

uint16_t WsServer::port() const {
  error_code ec;
  auto ep = impl_->acceptor.local_endpoint(ec);
  return ec ? 0 : ep.port();
}

std::vector<WsServerEvent> WsServer::pump() {
  impl_->ioc.poll();
  impl_->sweep_silent();
  return std::exchange(impl_->events, {});
}

size_t WsServer::connection_count() const { return impl_->held(); }
int64_t WsServer::accept_errors() const { return impl_->accept_errors; }
std::string WsServer::last_accept_error() const { return impl_->last_accept_error; }
int64_t WsServer::evicted() const { return impl_->evicted; }
int64_t WsServer::turned_away() const { return impl_->turned_away; }

bool WsServer::send(int64_t conn, std::string bytes) {
  auto it = impl_->conns.find(conn);
  if (it == impl_->conns.end()) return false;
  std::shared_ptr<Connection> c = it->second;  // a dropped peer leaves the map
  const bool ok = c->send(std::move(bytes));
  if (ok) ++impl_->sent;
  return ok;
}

void WsServer::close(int64_t conn) {
  auto it = impl_->conns.find(conn);
  if (it == impl_->conns.end()) return;
  std::shared_ptr<Connection> c = it->second;
  c->close();
}

int64_t WsServer::messages_sent() const { return impl_->sent; }
int64_t WsServer::messages_received() const { return impl_->received; }

void WsServer::stop() {
  impl_->shutdown();
  impl_->ioc.poll();
  impl_->events.clear();
}

// --- client --------------------------------------------------------------------

struct WsClient::Impl {
  // Everything runs on the owner's thread; only the resolver posts from its
  // own, through the scheduler, which keeps its lock.
  asio::io_context ioc{BOOST_ASIO_CONCURRENCY_HINT_UNSAFE_IO};
  asio::executor_work_guard<asio::io_context::executor_type> work{ioc.get_executor()};
  tcp::resolver resolver{ioc};
  std::shared_ptr<Connection> conn;
  std::vector<std::string> inbox;
  bool dialled = false, closed = false;
  int64_t sent = 0, received = 0;

  ~Impl() { hang_up(); }

  void hang_up() {
    resolver.cancel();
    if (conn) {
      conn->on_message = nullptr;
      conn->on_close = nullptr;
      conn->drop();
      conn.reset();
    }
  }
};

WsClient::WsClient() : impl_(std::make_unique<Impl>()) {}
WsClient::~WsClient() = default;

std::string WsClient::connect(const std::string& url, const TransportLimits& limits) {
  // ws://host[:port][/path]
  const std::string scheme = "ws://";
  if (url.rfind(scheme, 0) != 0) return "unsupported URL (expected ws://host:port/path): " + url;
  std::string rest = url.substr(scheme.size());
  std::string path = "/";
  if (auto slash = rest.find('/'); slash != std::string::npos) {
    path = rest.substr(slash);
    rest = rest.substr(0, slash);
  }
  std::string host = rest, port = "80";
  if (!rest.empty() && rest[0] == '[') {  // [v6]:port
    auto close = rest.find(']');
    if (close == std::string::npos) return "malformed URL: " + url;
    host = rest.substr(1, close - 1);
    if (close + 1 < rest.size() && rest[close + 1] == ':') port = rest.substr(close + 2);
  } else if (auto colon = rest.rfind(':'); colon != std::string::npos) {
    host = rest.substr(0, colon);
    port = rest.substr(colon + 1);
  }
  if (host.empty() || port.empty() || port.find_first_not_of("0123456789") != std::string::npos)
    return "malformed URL: " + url;

  Impl& m = *impl_;
  m.hang_up();
  m.inbox.clear();
  m.dialled = true;
  m.closed = false;
  auto c = std::make_shared<Connection>(m.ioc, limits);
  m.conn = c;
  Impl* self = &m;
  std::string host_header = host + ":" + port;
  m.resolver.async_resolve(host, port, [self, c, host_header, path](error_code ec, tcp::resolver::results_type results) {
    if (self->conn != c) return;
    if (ec) {
      self->closed = true;
      return;
    }
    asio::async_connect(beast::get_lowest_layer(c->ws()), results, [self, c, host_header, path](error_code cec, tcp::endpoint) {
      if (self->conn != c) return;
      if (cec) {
        self->closed = true;
        return;
      }
      set_no_delay(beast::get_lowest_layer(c->ws()));
      c->ws().async_handshake(host_header, path, [self, c](error_code hec) {
        if (self->conn != c) return;
        if (hec) {
          self->closed = true;
          return;
        }
        c->on_message = [self](std::string data) {
          ++self->received;
          self->inbox.push_back(std::move(data));
        };
        c->on_close = [self]() { self->closed = true; };
        c->start_reading();
      });
    });
  });
  return "";
}

void WsClient::pump(std::vector<std::string>& messages) {
  impl_->ioc.poll();
  for (std::string& m : impl_->inbox) messages.push_back(std::move(m));
  impl_->inbox.clear();
}

bool WsClient::is_open() const { return impl_->conn && impl_->conn->open(); }

bool WsClient::is_closed() const { return impl_->dialled && impl_->closed; }

bool WsClient::send(std::string bytes) {
  const bool ok = impl_->conn && impl_->conn->send(std::move(bytes));
  if (ok) ++impl_->sent;
  return ok;
}

int64_t WsClient::messages_sent() const { return impl_->sent; }
int64_t WsClient::messages_received() const { return impl_->received; }

void WsClient::close() {
  impl_->hang_up();
  impl_->closed = true;
  impl_->ioc.poll();
}

}  // namespace vh
