#pragma once
// WebSocket transport with binary messages, single-threaded and polled.
// Each side owns an io_context that only advances inside `pump`, called from
// the owner's frame loop; completion handlers only queue what `pump` hands
// back. Boost.Beast stays inside WsTransport.cpp.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vh {

/// Buffer and queue limits of one side, and the keep-alive settings.
struct TransportLimits {
  size_t inbound_max = 1 << 18;   ///< largest message read; a larger one closes the connection
  size_t outbound_max = 1 << 20;  ///< bytes waiting to be written before the peer counts as stuck
  size_t max_queued = 4096;       ///< messages waiting to be written, likewise
  double idle_timeout_s = 30.0;   ///< a silent peer (no pong to our pings) is dropped after this
  double handshake_timeout_s = 30.0;  ///< the WebSocket opening handshake must end within this
  // Server side only:
  double first_message_timeout_s = 0.0;  ///< a connection that sends nothing this long after it was
                                         ///< accepted is dropped; 0: no limit
  size_t max_connections = 0;  ///< connections held at once (handshakes included); 0: no cap. When
                               ///< full, the oldest connection that has sent nothing yet makes room
                               ///< for the newcomer; when every one has spoken, the newcomer is closed
};

/// What the server noticed since the last pump.
struct WsServerEvent {
  enum class Kind { OPENED, MESSAGE, CLOSED };
  Kind kind;
  int64_t conn;
  std::string data;  ///< the message, for MESSAGE; for CLOSED, why the transport dropped it ("" otherwise)
};

/// A WebSocket server. Connection ids rise in the order connections open.
class WsServer {
 public:
  WsServer();
  ~WsServer();
  WsServer(const WsServer&) = delete;
  WsServer& operator=(const WsServer&) = delete;

  /// Listens on the address and port (0 picks a free port); "" on success,
  /// else the error.
  std::string listen(const std::string& address, uint16_t port, const TransportLimits& limits);
  /// The bound port.
  uint16_t port() const;
  /// Runs what is ready; gives what happened since the last pump, in order.
  std::vector<WsServerEvent> pump();
  /// Queues a binary message; false when the connection is not open (a peer
  /// that lets too much pile up is dropped).
  bool send(int64_t conn, std::string bytes);
  /// Closes one connection once what is queued for it is written.
  void close(int64_t conn);
  /// Stops listening and drops every connection.
  void stop();
  /// Messages accepted for sending and messages received, over every
  /// connection so far. A process that holds both ends can pump until the
  /// other side's counts match, so that nothing is left in flight.
  int64_t messages_sent() const;
  int64_t messages_received() const;
  /// Connections held now, handshakes included.
  size_t connection_count() const;
  /// Accept failures so far (out of file descriptors, say), and the last
  /// one's text; after each the server waits a little before accepting
  /// again, and out of descriptors it first closes the oldest connection
  /// that has sent nothing.
  int64_t accept_errors() const;
  std::string last_accept_error() const;
  /// Connections closed to make room or for not speaking in time, and
  /// newcomers turned away at the cap.
  int64_t evicted() const;
  int64_t turned_away() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

/// A WebSocket client connection that can be dialled again.
class WsClient {
 public:
  WsClient();
  ~WsClient();
  WsClient(const WsClient&) = delete;
  WsClient& operator=(const WsClient&) = delete;

  /// Starts dialling "ws://host:port/path"; "" when dialling started, else
  /// the error (a malformed URL).
  std::string connect(const std::string& url, const TransportLimits& limits);
  /// Runs what is ready and appends the messages received, in order.
  void pump(std::vector<std::string>& messages);
  bool is_open() const;
  /// True once a dialled connection failed or ended.
  bool is_closed() const;
  bool send(std::string bytes);
  void close();
  /// As for the server, over every connection this object has dialled.
  int64_t messages_sent() const;
  int64_t messages_received() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vh
