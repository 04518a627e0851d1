// The match server and the match connector, end to end over loopback
// WebSocket connections: seating, kicks and their timing, the command paths,
// snapshot cadence and event delivery, taking a seat back, abandonment and
// forfeit, start failures, loadouts; and the connector's status machine,
// stored results, redialling and snapshot queries.
//
// Everything runs in this process and is driven by polling: the server with
// dt = 0 (no tick) or dt = DT (one tick per poll), then every peer. Loopback
// I/O needs a few polls to complete, so waits loop until a condition holds,
// with a cap; no test sleeps or reads a clock. Servers always listen on port
// 0, so parallel test processes never share a port.
//
// The fixture map "duel" (shipped rules data):
//
//   far0 --r0f-- c0 --r0m-- mid --rm1-- c1 --r1f-- far1      (roads of 100)
//
// c0 is start slot 0 on team 1, c1 start slot 1 on team 0, so seat and team
// differ. Team of seat 0 sees c0, far0, mid; team of seat 1 sees c1, far1,
// mid. The camps have no garrison.
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include <boost/asio.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "net/MatchServer.h"
#include "net/NetClient.h"
#include "net/NetProtocol.h"
#include "net/NetSnapshot.h"
#include "net/WsTransport.h"
#include "tests/ChildProcess.h"
#include "tests/SimFixtures.h"
#include "tests/TestSupport.h"

namespace vh {
namespace {

using Status = NetClient::Status;
using testing_support::ScratchDir;

constexpr double TICK = Simulation::DT;
constexpr int64_t TEAM_OF_SEAT0 = 1;
constexpr int64_t TEAM_OF_SEAT1 = 0;

std::string shipped(const std::string& name) { return std::string(VH_SOURCE_DATA_DIR) + "/" + name; }

Value duel_map() {
  return test::MapBuilder("duel")
      .castle("c0", 0, 0, 0, TEAM_OF_SEAT0)
      .camp("mid", 500, 0)
      .castle("c1", 1, 1000, 0, TEAM_OF_SEAT1)
      .camp("far0", -500, 0)
      .camp("far1", 1500, 0)
      .road("r0m", "c0", "mid", 100)
      .road("rm1", "mid", "c1", 100)
      .road("r0f", "c0", "far0", 100)
      .road("r1f", "c1", "far1", 100)
      .dict();
}

/// A data folder: the four shipped rules files and the fixture maps.
class DataDir {
 public:
  DataDir() {
    for (const char* f : {"units.json", "buildings.json", "heroes.json", "game.json"})
      std::filesystem::copy_file(shipped(f), dir_.file(f));
    std::filesystem::create_directories(dir_.file("maps"));
    add_map("duel", duel_map());
  }
  void add_map(const std::string& id, const Value& map) {
    testing_support::write_json_file(dir_.file("maps/" + id + ".json"), map);
  }
  std::string path() const { return dir_.str(); }

 private:
  ScratchDir dir_;
};

std::string url_of(const MatchServer& s) { return "ws://127.0.0.1:" + std::to_string(s.port()) + "/"; }

Value hello_msg(int64_t version = NetProtocol::VERSION, const std::string& token = "") {
  return {{"t", "hello"}, {"version", version}, {"name", "raw"}, {"token", token}};
}

Value cmd_msg(const Value& seq, const std::string& name, const Value& args) {
  return {{"t", "cmd"}, {"seq", seq}, {"name", name}, {"args", args}};
}

Value error_msg(const std::string& text) { return {{"t", "error"}, {"error", text}}; }

/// A WebSocket peer that speaks raw packets and records every message.
struct RawPeer {
  WsClient ws;
  std::vector<std::string> packets;  ///< every packet received, in order
  void connect(const std::string& url) { ASSERT_EQ(ws.connect(url, TransportLimits{}), ""); }
  void pump() { ws.pump(packets); }
  void send_bytes(std::string bytes) { ws.send(std::move(bytes)); }
  void send(const Value& msg) { send_bytes(NetProtocol::encode(msg)); }
  std::vector<Value> messages() const {
    std::vector<Value> out;
    for (const std::string& p : packets) out.push_back(NetProtocol::decode(p));
    return out;
  }
  std::vector<Value> of_kind(const std::string& t) const {
    std::vector<Value> out;
    for (const Value& m : messages())
      if (read_text(m, "t") == t) out.push_back(m);
    return out;
  }
};

/// A plain TCP peer that performs the WebSocket upgrade by hand and reads
/// the server's frames, so that a test sees exactly when a close frame
/// arrives, or can leave in the middle of a frame.
class TcpPeer {
 public:
  struct Frame {
    int opcode;
    std::string payload;
  };

  explicit TcpPeer(int port) : sock_(ioc_) {
    sock_.connect({boost::asio::ip::make_address("127.0.0.1"), static_cast<uint16_t>(port)});
    sock_.non_blocking(true);
  }

  void write(const std::string& bytes) {
    boost::system::error_code ec;
    boost::asio::write(sock_, boost::asio::buffer(bytes), ec);
    ASSERT_FALSE(ec) << ec.message();
  }
  void send_upgrade(int port) {
    write("GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
          "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
          "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
  }
  /// A masked client frame; `declared` overrides the announced payload length.
  static std::string frame(int opcode, const std::string& payload, std::optional<size_t> declared = {}) {
    const size_t n = declared.value_or(payload.size());
    std::string f;
    f.push_back(static_cast<char>(0x80 | opcode));
    if (n < 126) {
      f.push_back(static_cast<char>(0x80 | n));
    } else {
      f.push_back(static_cast<char>(0x80 | 126));
      f.push_back(static_cast<char>((n >> 8) & 0xff));
      f.push_back(static_cast<char>(n & 0xff));
    }
    const char mask[4] = {0x11, 0x22, 0x33, 0x44};
    f.append(mask, 4);
    for (size_t i = 0; i < payload.size(); ++i) f.push_back(static_cast<char>(payload[i] ^ mask[i % 4]));
    return f;
  }

  /// Reads what is there; parses the upgrade answer, then whole frames.
  void drain() {
    char buf[4096];
    for (;;) {
      boost::system::error_code ec;
      size_t n = sock_.read_some(boost::asio::buffer(buf), ec);
      if (ec == boost::asio::error::would_block) break;
      if (ec) {
        eof_ = true;
        break;
      }
      in_.append(buf, n);
    }
    if (!upgraded_) {
      auto end = in_.find("\r\n\r\n");
      if (end == std::string::npos) return;
      status_line_ = in_.substr(0, in_.find("\r\n"));
      in_.erase(0, end + 4);
      upgraded_ = true;
    }
    while (in_.size() >= 2) {
      const auto b = [&](size_t i) { return static_cast<unsigned char>(in_[i]); };
      size_t len = b(1) & 0x7f, head = 2;
      if (len == 126) {
        if (in_.size() < 4) return;
        len = (size_t{b(2)} << 8) | b(3);
        head = 4;
      } else if (len == 127) {
        if (in_.size() < 10) return;
        len = 0;
        for (size_t i = 2; i < 10; ++i) len = (len << 8) | b(i);
        head = 10;
      }
      if (in_.size() < head + len) return;
      frames.push_back({b(0) & 0x0f, in_.substr(head, len)});
      in_.erase(0, head + len);
    }
  }
  bool upgraded() const { return upgraded_; }
  /// Whether the server has closed the socket (end of stream seen).
  bool ended() const { return eof_; }
  const std::string& status_line() const { return status_line_; }
  bool got_close_frame() const {
    for (const Frame& f : frames)
      if (f.opcode == 0x8) return true;
    return false;
  }
  void vanish() {
    boost::system::error_code ec;
    sock_.close(ec);
  }

  std::vector<Frame> frames;

 private:
  boost::asio::io_context ioc_;
  boost::asio::ip::tcp::socket sock_;
  std::string in_;
  std::string status_line_;
  bool upgraded_ = false;
  bool eof_ = false;
};

/// One server with its connectors and raw peers, all polled together.
class NetServerTest : public ::testing::Test {
 protected:
  DataDir data;
  MatchServer server;
  std::vector<std::unique_ptr<NetClient>> clients;
  std::vector<std::unique_ptr<RawPeer>> raws;

  void start(const std::string& map = "duel", int64_t players = 0) {
    server.data_dir = data.path();
    ASSERT_EQ(server.start(0, players, map), StartResult::OK) << server.last_error;
    ASSERT_NE(server.port(), 0);
  }
  NetClient& dial(const std::string& token = "") {
    clients.push_back(std::make_unique<NetClient>());
    NetClient& c = *clients.back();
    c.join_token = token;
    EXPECT_EQ(c.connect_to(url_of(server)), "");
    return c;
  }
  /// Dials and waits until the connector is seated (or turned away).
  NetClient& join(const std::string& token = "") {
    NetClient& c = dial(token);
    EXPECT_TRUE(pump_until([&] { return c.status >= Status::WAITING || c.status == Status::DISCONNECTED; }));
    return c;
  }
  RawPeer& raw() {
    raws.push_back(std::make_unique<RawPeer>());
    raws.back()->connect(url_of(server));
    RawPeer& r = *raws.back();
    EXPECT_TRUE(pump_until([&] { return r.ws.is_open(); }));
    return r;
  }
  void poll(double dt = 0.0) {
    server.poll(dt);
    for (auto& c : clients) c->poll();
    for (auto& r : raws) r->pump();
    std::this_thread::yield();
  }
  /// Polls without ticks until `pred` holds (false past the deadline).
  bool pump_until(const std::function<bool()>& pred) {
    return testing_support::wait_until(pred, [&] { poll(0.0); });
  }
  /// Polls with one tick each until `pred` holds; false after `max_ticks`.
  bool tick_until(const std::function<bool()>& pred, int max_ticks) {
    for (int i = 0; i < max_ticks; ++i) {
      if (pred()) return true;
      poll(TICK);
    }
    return pred();
  }
  /// Polls without ticks until in-flight messages have surely been handled.
  void settle(int polls = 30) {
    for (int i = 0; i < polls; ++i) poll(0.0);
  }
  /// Waits for the result of a command.
  Value result(NetClient& c, int64_t seq) {
    EXPECT_GT(seq, 0);
    EXPECT_TRUE(pump_until([&] { return !c.result_of(seq).empty(); }));
    return c.result_of(seq);
  }
  void leave(NetClient& c, int64_t connections_after) {
    c.close();
    ASSERT_TRUE(pump_until([&] { return server.connected_count() == connections_after; }));
  }
  /// Closes the leaver (when given), then polls with one tick each; gives
  /// the number of ticking polls from the one that notices the departure
  /// (inclusive) to the one in which the match is abandoned, or -1 when it
  /// is not abandoned within `cap` polls.
  int ticking_polls_until_abandoned(NetClient* leaver, int64_t connections_after, int cap = 200) {
    if (leaver) leaver->close();
    int counted = 0;
    for (int i = 0; i < cap; ++i) {
      const bool departed = server.connected_count() == connections_after;
      poll(TICK);
      if (departed || server.connected_count() == connections_after) ++counted;
      if (server.match_abandoned) return counted;
    }
    return -1;
  }
};

// --- seating -----------------------------------------------------------------

TEST_F(NetServerTest, OpenSeatingFillsTheLowestFreeSeatThenTurnsAwayWithMatchIsFull) {
  start();
  RawPeer& first = raw();
  first.send(hello_msg());
  ASSERT_TRUE(pump_until([&] { return !first.packets.empty(); }));
  EXPECT_TRUE(same_value(first.messages()[0], Value{{"t", "welcome"},
                                                    {"version", 2},
                                                    {"player_id", 0},
                                                    {"team", TEAM_OF_SEAT0},
                                                    {"map", "duel"},
                                                    {"players_expected", 2}}))
      << first.messages()[0].dump();
  EXPECT_EQ(server.phase, Phase::WAITING);

  NetClient& second = join();
  EXPECT_EQ(second.player_id, 1);
  EXPECT_EQ(second.team, TEAM_OF_SEAT1);
  EXPECT_EQ(second.map_id, "duel");
  ASSERT_TRUE(pump_until([&] { return second.status == Status::PLAYING && second.snapshot_count == 1; }));
  EXPECT_EQ(server.phase, Phase::RUNNING);
  // The first seat hears the start and the opening snapshot too.
  ASSERT_TRUE(pump_until([&] { return first.packets.size() >= 3; }));
  EXPECT_TRUE(same_value(first.messages()[1], Value{{"t", "start"}, {"tick", 0}}));
  EXPECT_EQ(read_text(first.messages()[2], "t"), "snapshot");

  NetClient& third = join();
  ASSERT_TRUE(pump_until([&] { return third.status == Status::DISCONNECTED; }));
  EXPECT_EQ(third.error_message, "match is full");
  EXPECT_EQ(third.player_id, -1);
  EXPECT_EQ(server.connected_count(), 2);
}

TEST_F(NetServerTest, TokenSeatingSeatsByTokenAndRefusesUnknownOrHeldTokens) {
  server.seats = {{"tok-a", 0}, {"tok-b", 1}};
  start();
  NetClient& b = join("tok-b");  // arrives first, still gets seat 1
  EXPECT_EQ(b.status, Status::WAITING);
  EXPECT_EQ(b.player_id, 1);
  EXPECT_EQ(b.team, TEAM_OF_SEAT1);

  NetClient& stranger = join("tok-zzz");
  ASSERT_TRUE(pump_until([&] { return stranger.status == Status::DISCONNECTED; }));
  EXPECT_EQ(stranger.error_message, "invalid join token");

  NetClient& twin = join("tok-b");
  ASSERT_TRUE(pump_until([&] { return twin.status == Status::DISCONNECTED; }));
  EXPECT_EQ(twin.error_message, "seat already taken");
  EXPECT_EQ(b.status, Status::WAITING);  // the holder keeps the seat

  NetClient& a = join("tok-a");
  EXPECT_EQ(a.player_id, 0);
  EXPECT_EQ(a.team, TEAM_OF_SEAT0);
  ASSERT_TRUE(pump_until([&] { return a.status == Status::PLAYING && b.status == Status::PLAYING; }));
  EXPECT_EQ(server.phase, Phase::RUNNING);
}

TEST_F(NetServerTest, TokenSeatLeftInWaitingIsFreeForTheTokenAgain) {
  server.seats = {{"tok-a", 0}, {"tok-b", 1}};
  start();
  NetClient& a = join("tok-a");
  leave(a, 0);
  NetClient& again = join("tok-a");
  EXPECT_EQ(again.status, Status::WAITING);
  EXPECT_EQ(again.player_id, 0);
  EXPECT_EQ(server.phase, Phase::WAITING);
  EXPECT_EQ(server.reconnections, 0);  // the match had not started
}

// --- kicks -------------------------------------------------------------------

std::string nested_arrays(int depth) {
  Value v = "leaf";
  for (int i = 0; i < depth; ++i) v = Value::array({v});
  return NetProtocol::encode({{"t", "hello"}, {"version", 2}, {"name", v}, {"token", ""}});
}

struct KickCase {
  const char* label;
  bool hello_first;        ///< say a valid hello before the offending packet
  std::string packet;
  const char* expected;
};

std::vector<KickCase> kick_cases() {
  // CBOR by hand: {"t": "hell\xff"} (invalid UTF-8) and {"t": "hello",
  // "version": 2^64 - 1} (above the signed range).
  const std::string bad_utf8 = std::string("\xa1\x61t\x65hell\xff", 9);
  const std::string huge_uint = std::string("\xa2\x61t\x65hello\x67version\x1b", 18) + std::string(8, '\xff');
  std::string oversized = NetProtocol::encode(
      {{"t", "hello"}, {"version", 2}, {"name", std::string(NetProtocol::MAX_PACKET_SIZE, 'x')}, {"token", ""}});
  return {
      {"three stray bytes", false, std::string("\x01\x02\x03", 3), "malformed packet"},
      {"empty packet", false, "", "malformed packet"},
      {"a bare whole number", false, NetProtocol::encode(42), "malformed packet"},
      {"\"t\" not a text", false, NetProtocol::encode({{"t", 3}}), "malformed packet"},
      {"invalid UTF-8", false, bad_utf8, "malformed packet"},
      {"integer above the signed range", false, huge_uint, "malformed packet"},
      {"nested 100 deep", false, nested_arrays(100), "malformed packet"},
      {"larger than the largest packet", false, oversized, "malformed packet"},
      {"server-side kind", false, NetProtocol::encode({{"t", "welcome"}}), "unexpected message type"},
      {"version one below", false, NetProtocol::encode(hello_msg(NetProtocol::VERSION - 1)),
       "protocol version mismatch (server speaks 2)"},
      {"no version", false, NetProtocol::encode({{"t", "hello"}, {"name", "x"}, {"token", ""}}),
       "protocol version mismatch (server speaks 2)"},
      {"cmd before hello", false, NetProtocol::encode(cmd_msg(1, "create_units", {"fighter", 1})),
       "cmd before hello"},
      {"bad shape before hello", false, NetProtocol::encode(cmd_msg(1, "create_units", Value::array())),
       "cmd before hello"},
      {"second hello", true, NetProtocol::encode(hello_msg()), "duplicate hello"},
      {"too few args", true, NetProtocol::encode(cmd_msg(1, "create_units", Value::array())),
       "cmd create_units: expected 2 args, got 0"},
      {"wrong arg kind", true, NetProtocol::encode(cmd_msg(1, "create_units", {"fighter", "ten"})),
       "cmd create_units: arg #1 has the wrong type"},
      {"real seq", true, NetProtocol::encode(cmd_msg(1.0, "cast_hero", Value::array())),
       "cmd: missing or invalid seq"},
      {"engine operation", true, NetProtocol::encode(cmd_msg(1, "eliminate_player", {1, 0})),
       "cmd: unknown command"},
  };
}

TEST_F(NetServerTest, EachKickSendsItsTextThenClosesAndTheServerServesOthers) {
  for (const KickCase& c : kick_cases()) {
    SCOPED_TRACE(c.label);
    DataDir case_data;
    MatchServer s;
    s.data_dir = case_data.path();
    ASSERT_EQ(s.start(0, 0, "duel"), StartResult::OK);
    RawPeer peer;
    peer.connect(url_of(s));
    auto poll_both = [&] {
      s.poll(0.0);
      peer.pump();
      std::this_thread::yield();
    };
    testing_support::wait_until([&] { return peer.ws.is_open(); }, poll_both);
    ASSERT_TRUE(peer.ws.is_open());
    size_t before = 0;
    if (c.hello_first) {
      peer.send(hello_msg());
      testing_support::wait_until([&] { return !peer.packets.empty(); }, poll_both);
      ASSERT_EQ(peer.packets.size(), 1u);
      before = 1;
    }
    peer.send_bytes(c.packet);
    peer.send(hello_msg());  // after the kick: ignored
    testing_support::wait_until([&] { return peer.ws.is_closed(); }, poll_both);
    ASSERT_TRUE(peer.ws.is_closed());
    std::vector<Value> got = peer.messages();
    ASSERT_EQ(got.size(), before + 1);
    EXPECT_TRUE(same_value(got.back(), error_msg(c.expected))) << got.back().dump();

    // The kicked connection held no seat or gave it back: a newcomer gets seat 0.
    NetClient next;
    ASSERT_EQ(next.connect_to(url_of(s)), "");
    testing_support::wait_until([&] { return next.status == Status::WAITING; }, [&] {
      s.poll(0.0);
      next.poll();
    });
    EXPECT_EQ(next.status, Status::WAITING);
    EXPECT_EQ(next.player_id, 0);
  }
}

TEST_F(NetServerTest, HelloVersionGivenAsWholeValuedRealIsReadAsWholeNumber) {
  start();
  RawPeer& peer = raw();
  peer.send({{"t", "hello"}, {"version", 2.0}, {"name", "x"}, {"token", ""}});
  ASSERT_TRUE(pump_until([&] { return !peer.packets.empty(); }));
  EXPECT_EQ(read_text(peer.messages()[0], "t"), "welcome") << peer.messages()[0].dump();
}

TEST_F(NetServerTest, KickedConnectionClosesExactlyOnTheThirdPollAfterTheError) {
  start();
  TcpPeer peer(server.port());
  peer.send_upgrade(server.port());
  ASSERT_TRUE(pump_until([&] {
    peer.drain();
    return peer.upgraded() && server.connected_count() == 1;
  }));
  EXPECT_EQ(peer.status_line().rfind("HTTP/1.1 101", 0), 0u) << peer.status_line();

  peer.write(TcpPeer::frame(0x2, std::string("\x01\x02\x03", 3)));
  // The poll that handles the packet kicks: the record goes at once.
  ASSERT_TRUE(pump_until([&] { return server.connected_count() == 0; }));
  auto drain_a_while = [&] {
    for (int i = 0; i < 50; ++i) {
      peer.drain();
      std::this_thread::yield();
    }
  };
  drain_a_while();
  ASSERT_EQ(peer.frames.size(), 1u);
  EXPECT_EQ(peer.frames[0].opcode, 0x2);
  EXPECT_TRUE(same_value(NetProtocol::decode(peer.frames[0].payload), error_msg("malformed packet")));

  server.poll(0.0);  // first poll after the kick
  drain_a_while();
  EXPECT_FALSE(peer.got_close_frame());
  server.poll(0.0);  // second
  drain_a_while();
  EXPECT_FALSE(peer.got_close_frame());
  server.poll(0.0);  // third: closed now
  drain_a_while();
  EXPECT_TRUE(peer.got_close_frame());
  EXPECT_EQ(peer.frames.front().opcode, 0x2);  // the error came first
}

TEST_F(NetServerTest, PeerVanishingMidFrameOrMidHandshakeLeavesTheOthersServed) {
  start();
  NetClient& a = join();
  NetClient& b = join();
  ASSERT_TRUE(pump_until([&] { return a.status == Status::PLAYING && b.status == Status::PLAYING; }));

  TcpPeer half_frame(server.port());
  half_frame.send_upgrade(server.port());
  ASSERT_TRUE(pump_until([&] {
    half_frame.drain();
    return half_frame.upgraded() && server.connected_count() == 3;
  }));
  half_frame.write(TcpPeer::frame(0x2, std::string(10, 'x'), 60));  // announces 60 bytes, sends 10
  poll();
  half_frame.vanish();

  TcpPeer half_handshake(server.port());
  half_handshake.write("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpg");
  poll();
  half_handshake.vanish();

  ASSERT_TRUE(pump_until([&] { return server.connected_count() == 2; }));
  const int64_t seen = a.snapshot_count;
  for (int i = 0; i < 10; ++i) poll(TICK);
  ASSERT_TRUE(pump_until([&] { return a.snapshot_count >= seen + 5; }));
  const int64_t seq = b.send_cmd("create_units", {"fighter", 1});
  EXPECT_EQ(read_bool(result(b, seq), "ok", false), true);
  EXPECT_EQ(server.connected_count(), 2);
}

// --- commands ------------------------------------------------------------------

TEST_F(NetServerTest, CommandInWaitingIsRefusedWithoutClosingTheConnection) {
  start();
  RawPeer& peer = raw();
  peer.send(hello_msg());
  peer.send(cmd_msg(7, "create_units", {"fighter", 1}));
  ASSERT_TRUE(pump_until([&] { return peer.packets.size() >= 2; }));
  EXPECT_TRUE(same_value(peer.messages()[1], Value{{"t", "cmd_result"},
                                                   {"seq", 7},
                                                   {"ok", false},
                                                   {"error", "match has not started"}}))
      << peer.messages()[1].dump();
  NetClient& other = join();
  ASSERT_TRUE(pump_until([&] { return other.status == Status::PLAYING && !peer.of_kind("start").empty(); }));
  EXPECT_FALSE(peer.ws.is_closed());
  EXPECT_EQ(server.sim->groups.size(), 0u);  // nothing was created
}

TEST_F(NetServerTest, CommandsAreAnsweredWithTheEngineResultAndRefusalsKeepTheConnection) {
  start();
  RawPeer& a = raw();  // seat 0
  a.send(hello_msg());
  NetClient& b = join();  // seat 1
  ASSERT_TRUE(pump_until([&] { return b.status == Status::PLAYING; }));

  // Success: every key of the engine's result, in order, after seq/ok/error;
  // a whole-valued real count is taken as the whole number.
  a.send(cmd_msg(1, "create_units", {"fighter", 2.0}));
  ASSERT_TRUE(pump_until([&] { return !a.of_kind("cmd_result").empty(); }));
  const Value created = a.of_kind("cmd_result")[0];
  ASSERT_TRUE(created.contains("group_id")) << created.dump();
  const int64_t group = created["group_id"].get<int64_t>();
  EXPECT_TRUE(same_value(created, Value{{"t", "cmd_result"}, {"seq", 1}, {"ok", true}, {"error", ""},
                                        {"group_id", group}}))
      << created.dump();
  ASSERT_NE(server.sim->get_group(group), nullptr);
  EXPECT_EQ(server.sim->get_group(group)->owner_id, 0);
  EXPECT_EQ(server.sim->get_group(group)->unit_count(), 2);

  struct Refusal {
    Value msg;
    std::string error;
  };
  const int64_t b_group = read_whole(result(b, b.send_cmd("create_units", {"fighter", 1})), "group_id", -1);
  const std::vector<Refusal> refusals = {
      {cmd_msg(2, "send_group", {group, "rm1"}), "edge 'rm1' is not adjacent to the group's node 'c0'"},
      {cmd_msg(3, "send_group", {b_group, "rm1"}), "group " + std::to_string(b_group) + " is not owned by player 0"},
      {cmd_msg(4, "create_units", {"dragonling", 1}), "unknown unit type: dragonling"},
  };
  for (const Refusal& r : refusals) a.send(r.msg);
  ASSERT_TRUE(pump_until([&] { return a.of_kind("cmd_result").size() == 1 + refusals.size(); }));
  for (size_t i = 0; i < refusals.size(); ++i)
    EXPECT_TRUE(same_value(a.of_kind("cmd_result")[1 + i],
                           Value{{"t", "cmd_result"}, {"seq", static_cast<int64_t>(2 + i)}, {"ok", false},
                                 {"error", refusals[i].error}}))
        << a.of_kind("cmd_result")[1 + i].dump();

  // Still connected, still commanding; the effect shows in the next snapshot.
  a.send(cmd_msg(5, "send_group", {group, "r0m"}));
  ASSERT_TRUE(pump_until([&] { return a.of_kind("cmd_result").size() == 5; }));
  EXPECT_EQ(read_bool(a.of_kind("cmd_result")[4], "ok", false), true) << a.of_kind("cmd_result")[4].dump();
  EXPECT_FALSE(a.ws.is_closed());
  const size_t snapshots = a.of_kind("snapshot").size();
  poll(TICK);
  poll(TICK);
  ASSERT_TRUE(pump_until([&] { return a.of_kind("snapshot").size() > snapshots; }));
  bool on_road = false;
  const Value latest = a.of_kind("snapshot").back();
  for (const Value& g : latest["state"]["groups"])
    if (read_whole(g, "id", -1) == group) on_road = read_text(g, "edge") == "r0m";
  EXPECT_TRUE(on_road);
}

// --- snapshots and events ------------------------------------------------------

TEST_F(NetServerTest, SnapshotsGoOutEverySecondTickCountedAcrossPolls) {
  start();
  RawPeer& a = raw();
  a.send(hello_msg());
  NetClient& b = join();
  ASSERT_TRUE(pump_until([&] { return b.snapshot_count == 1 && a.of_kind("snapshot").size() == 1; }));

  auto ticks_seen = [&] {
    std::vector<int64_t> t;
    for (const Value& s : a.of_kind("snapshot")) t.push_back(read_whole(s["state"], "tick", -1));
    return t;
  };
  auto even_ticks_up_to = [](int64_t last) {
    std::vector<int64_t> t;
    for (int64_t i = 0; i <= last; i += 2) t.push_back(i);
    return t;
  };

  // One tick per poll: a snapshot every second poll.
  for (int i = 0; i < 20; ++i) poll(TICK);
  settle();
  EXPECT_EQ(server.sim->tick, 20);
  EXPECT_EQ(ticks_seen(), even_ticks_up_to(20));
  EXPECT_EQ(b.snapshot_count, 11);

  // A slow frame runs several ticks at once; each counts for the cadence,
  // and the count carries over into the next poll.
  server.poll(7 * TICK + TICK / 2);
  const int64_t after_slow = server.sim->tick;
  EXPECT_GE(after_slow, 26);
  poll(TICK);
  poll(TICK);
  poll(TICK);
  settle();
  EXPECT_EQ(ticks_seen(), even_ticks_up_to(server.sim->tick - (server.sim->tick % 2)));
  EXPECT_EQ(b.snapshot_count, static_cast<int64_t>(ticks_seen().size()));

  // Polls without time advance nothing and send nothing.
  const size_t count = ticks_seen().size();
  settle();
  EXPECT_EQ(ticks_seen().size(), count);
}

TEST_F(NetServerTest, EachConnectionGetsEveryEventItsTeamSeesExactlyOnce) {
  start();
  NetClient& a = join();  // seat 0: c0 side
  NetClient& b = join();  // seat 1: c1 side
  ASSERT_TRUE(pump_until([&] { return a.status == Status::PLAYING && b.status == Status::PLAYING; }));

  // Both camps are one blow from falling, so the captures come quickly.
  for (const char* camp : {"far0", "mid"}) server.sim->set_node_damage(camp, server.sim->node_max_hp(camp) - 1.0);
  const int64_t ga = read_whole(result(a, a.send_cmd("create_units", {"fighter", 1})), "group_id", -1);
  const int64_t gb = read_whole(result(b, b.send_cmd("create_units", {"fighter", 1})), "group_id", -1);
  ASSERT_TRUE(read_bool(result(a, a.send_cmd("send_group", {ga, "r0f"})), "ok", false));  // far0: seen by a only
  ASSERT_TRUE(read_bool(result(b, b.send_cmd("send_group", {gb, "rm1"})), "ok", false));  // mid: seen by both
  ASSERT_TRUE(tick_until([&] { return server.sim->node_owner("far0") == 0 && server.sim->node_owner("mid") == 1; },
                         400));
  for (int i = 0; i < 4; ++i) poll(TICK);
  settle();

  auto captures = [](const Value& events) {
    std::vector<std::string> nodes;
    for (const Value& e : events)
      if (read_text(e, "type") == "node_captured") nodes.push_back(read_text(e, "node"));
    return nodes;
  };
  EXPECT_EQ(captures(a.events), (std::vector<std::string>{"far0", "mid"}));
  EXPECT_EQ(captures(b.events), (std::vector<std::string>{"mid"}));
  EXPECT_TRUE(same_value(a.events, NetSnapshot::visible_events(*server.sim, TEAM_OF_SEAT0, 0))) << a.events.dump();
  EXPECT_TRUE(same_value(b.events, NetSnapshot::visible_events(*server.sim, TEAM_OF_SEAT1, 0))) << b.events.dump();
}

TEST_F(NetServerTest, TokenRejoinGetsItsSeatTheCurrentSnapshotAndNoMissedEvents) {
  server.seats = {{"tok-a", 0}, {"tok-b", 1}};
  server.abandon_timeout = 1.0;
  start();
  NetClient& a = join("tok-a");
  RawPeer& b = raw();
  b.send(hello_msg(NetProtocol::VERSION, "tok-b"));
  ASSERT_TRUE(pump_until([&] { return a.status == Status::PLAYING && a.snapshot_count == 1; }));

  leave(a, 1);
  EXPECT_EQ(server.connected_count(), 1);
  const int64_t left_at = server.sim->tick;
  for (int i = 0; i < 15; ++i) poll(TICK);  // 0.75 s away: the match goes on
  EXPECT_EQ(server.sim->tick, left_at + 15);
  server.sim->apply_node_capture("mid", 1);  // while away, in his sight
  poll(TICK);
  settle();
  const size_t b_packets = b.packets.size();

  ASSERT_EQ(a.connect_to(url_of(server)), "");
  ASSERT_TRUE(pump_until([&] { return a.snapshot_count == 1; }));
  settle();
  EXPECT_EQ(a.status, Status::PLAYING);
  EXPECT_EQ(a.player_id, 0);
  EXPECT_EQ(a.team, TEAM_OF_SEAT0);
  EXPECT_EQ(server.reconnections, 1);
  EXPECT_EQ(a.snapshot_count, 1);
  EXPECT_EQ(read_whole(a.snapshot, "tick", -1), server.sim->tick);
  EXPECT_TRUE(same_value(a.snapshot, NetSnapshot::build(*server.sim, TEAM_OF_SEAT0)));
  EXPECT_EQ(a.events.size(), 0u);
  EXPECT_EQ(b.packets.size(), b_packets);  // the other seat got no "start" and no snapshot

  // New things in sight arrive; commands work again.
  server.sim->apply_node_capture("far0", 0);
  poll(TICK);
  poll(TICK);
  ASSERT_TRUE(pump_until([&] { return a.events.size() == 1; }));
  EXPECT_EQ(read_text(a.events[0], "node"), "far0");
  EXPECT_TRUE(read_bool(result(a, a.send_cmd("create_units", {"fighter", 1})), "ok", false));

  // His absence clock restarted: another 0.75 s away does not forfeit.
  leave(a, 1);
  for (int i = 0; i < 15; ++i) poll(TICK);
  EXPECT_FALSE(server.match_abandoned);
}

TEST_F(NetServerTest, OpenSeatLeftInARunningMatchStaysBoundUntilAbandoned) {
  server.abandon_timeout = 1.0;
  start();
  NetClient& a = join();
  NetClient& b = join();
  ASSERT_TRUE(pump_until([&] { return a.status == Status::PLAYING && b.status == Status::PLAYING; }));

  leave(b, 1);
  NetClient& newcomer = join();
  ASSERT_TRUE(pump_until([&] { return newcomer.status == Status::DISCONNECTED; }));
  EXPECT_EQ(newcomer.error_message, "match is full");

  EXPECT_EQ(ticking_polls_until_abandoned(nullptr, 1), 20);  // 20 polls of 1/20 s
  EXPECT_EQ(server.abandoned_slot, 1);
  EXPECT_EQ(server.abandoned_team, TEAM_OF_SEAT1);
  EXPECT_EQ(server.forfeit_winner_team, TEAM_OF_SEAT0);
  EXPECT_EQ(server.phase, Phase::OVER);
  ASSERT_TRUE(pump_until([&] { return a.status == Status::OVER; }));
  EXPECT_TRUE(a.match_over());
  EXPECT_EQ(read_whole(a.snapshot, "winner_team", -2), TEAM_OF_SEAT0);
}

TEST_F(NetServerTest, OneVersusOneLeaverForfeitsAfterTheTimeout) {
  server.seats = {{"tok-a", 0}, {"tok-b", 1}};
  server.abandon_timeout = 1.0;
  start();
  NetClient& a = join("tok-a");
  NetClient& b = join("tok-b");
  ASSERT_TRUE(pump_until([&] { return a.status == Status::PLAYING && b.status == Status::PLAYING; }));

  // 20 ticking polls of 1/20 s make 1 s of absence.
  EXPECT_EQ(ticking_polls_until_abandoned(&a, 1), 20);
  EXPECT_EQ(server.abandoned_team, TEAM_OF_SEAT0);
  EXPECT_EQ(server.abandoned_slot, 0);
  EXPECT_EQ(server.forfeit_winner_team, TEAM_OF_SEAT1);
  EXPECT_TRUE(server.sim->match_over);
  EXPECT_EQ(server.sim->winner_team, TEAM_OF_SEAT1);
  EXPECT_TRUE(server.is_over());
  const Value& last_event = server.sim->events.back();
  EXPECT_EQ(read_text(last_event, "type"), "match_over");
  EXPECT_EQ(read_text(last_event, "reason"), "forfeit");

  ASSERT_TRUE(pump_until([&] { return b.status == Status::OVER; }));
  EXPECT_EQ(read_whole(b.snapshot, "winner_team", -2), TEAM_OF_SEAT1);
  EXPECT_EQ(read_bool(b.snapshot, "match_over", false), true);

  // Over: no more ticks; commands get the engine's refusal.
  const int64_t tick = server.sim->tick;
  for (int i = 0; i < 5; ++i) poll(TICK);
  EXPECT_EQ(server.sim->tick, tick);
  const Value r = result(b, b.send_cmd("create_units", {"fighter", 1}));
  EXPECT_EQ(read_bool(r, "ok", true), false);
  EXPECT_EQ(read_text(r, "error"), "match is over");

  // The leaver may still take his seat back and see the end.
  ASSERT_EQ(a.connect_to(url_of(server)), "");
  ASSERT_TRUE(pump_until([&] { return a.status == Status::OVER; }));
  settle();
  EXPECT_EQ(a.player_id, 0);
  EXPECT_EQ(server.reconnections, 1);
  EXPECT_EQ(a.snapshot_count, 1);
  EXPECT_TRUE(same_value(a.snapshot, NetSnapshot::build(*server.sim, TEAM_OF_SEAT0)));
  EXPECT_EQ(a.events.size(), 0u);
}

TEST_F(NetServerTest, TwoVersusTwoTeamForfeitsOnlyOnceItsLastPlayerIsAwayLongEnough) {
  server.data_dir = VH_SOURCE_DATA_DIR;
  server.abandon_timeout = 1.0;
  ASSERT_EQ(server.start(0, 0, "map_2v2"), StartResult::OK) << server.last_error;
  std::vector<NetClient*> seat;
  for (int i = 0; i < 4; ++i) seat.push_back(&join());
  for (int i = 0; i < 4; ++i) ASSERT_EQ(seat[i]->player_id, i);
  ASSERT_TRUE(pump_until([&] { return seat[3]->status == Status::PLAYING; }));
  ASSERT_EQ(seat[0]->team, seat[1]->team);
  const int64_t leaving_team = seat[0]->team;
  const int64_t staying_team = seat[2]->team;

  leave(*seat[0], 3);
  for (int i = 0; i < 60; ++i) poll(TICK);  // 3 s: the ally is still there
  EXPECT_FALSE(server.match_abandoned);

  EXPECT_EQ(ticking_polls_until_abandoned(seat[1], 2), 20);  // counted from the ally's departure
  EXPECT_EQ(server.abandoned_team, leaving_team);
  EXPECT_EQ(server.abandoned_slot, 0);
  EXPECT_EQ(server.forfeit_winner_team, staying_team);
  ASSERT_TRUE(pump_until([&] { return seat[2]->status == Status::OVER && seat[3]->status == Status::OVER; }));
  EXPECT_EQ(read_whole(seat[3]->snapshot, "winner_team", -2), staying_team);
}

struct EveryoneLeavesCase {
  const char* label;
  int first_leaver;       ///< seat that leaves first
  int ticks_between;      ///< ticking polls before the other seat leaves
  int64_t forfeiting_slot;
};

TEST_F(NetServerTest, WhenEveryoneLeavesTheFirstTeamToReachTheTimeoutForfeitsForNobody) {
  const std::vector<EveryoneLeavesCase> cases = {
      {"both at once: the first team met", 0, 0, 0},
      {"seat 1 long gone: its team", 1, 10, 1},
  };
  for (const EveryoneLeavesCase& c : cases) {
    SCOPED_TRACE(c.label);
    DataDir case_data;
    MatchServer s;
    s.data_dir = case_data.path();
    s.abandon_timeout = 1.0;
    ASSERT_EQ(s.start(0, 0, "duel"), StartResult::OK);
    NetClient seats[2];
    auto poll_all = [&](double dt) {
      s.poll(dt);
      for (NetClient& n : seats) n.poll();
      std::this_thread::yield();
    };
    for (NetClient& n : seats) ASSERT_EQ(n.connect_to(url_of(s)), "");
    auto playing = [&] { return seats[0].status == Status::PLAYING && seats[1].status == Status::PLAYING; };
    testing_support::wait_until(playing, [&] { poll_all(0.0); });
    ASSERT_TRUE(playing());
    NetClient* by_seat[2] = {&seats[0], &seats[1]};
    if (seats[0].player_id == 1) std::swap(by_seat[0], by_seat[1]);  // hellos may arrive in either order

    by_seat[c.first_leaver]->close();
    testing_support::wait_until([&] { return s.connected_count() == 1; }, [&] { poll_all(0.0); });
    for (int i = 0; i < c.ticks_between; ++i) poll_all(TICK);
    by_seat[1 - c.first_leaver]->close();
    testing_support::wait_until([&] { return s.connected_count() == 0; }, [&] { poll_all(0.0); });
    ASSERT_EQ(s.connected_count(), 0);
    ASSERT_FALSE(s.match_abandoned);

    for (int i = 0; i < 100 && !s.match_abandoned; ++i) poll_all(TICK);
    ASSERT_TRUE(s.match_abandoned);
    EXPECT_EQ(s.abandoned_slot, c.forfeiting_slot);
    EXPECT_EQ(s.abandoned_team, c.forfeiting_slot == 0 ? TEAM_OF_SEAT0 : TEAM_OF_SEAT1);
    EXPECT_EQ(s.forfeit_winner_team, -1);
    EXPECT_EQ(s.sim->winner_team, -1);
    EXPECT_TRUE(s.sim->match_over);
    EXPECT_EQ(s.phase, Phase::OVER);
    if (c.ticks_between == 0) {
      EXPECT_GE(s.empty_seconds, s.abandon_timeout);
    } else {
      EXPECT_LT(s.empty_seconds, s.abandon_timeout);  // the empty time is shorter than seat 1's absence
    }
  }
}

TEST_F(NetServerTest, AfterAVictoryEveryConnectorHoldsItsTeamsFinalSnapshot) {
  start();
  NetClient& a = join();
  NetClient& b = join();
  ASSERT_TRUE(pump_until([&] { return a.status == Status::PLAYING && b.status == Status::PLAYING; }));

  // Seat 1's king is one hit from death with a strong enemy force on him.
  Simulation& sim = *server.sim;
  sim.spawn_group(0, "c1", "fighter", 40);
  sim.king_of(1).hp_lost = read_num(sim.data().game, "king_hp", 0.0) - 1.0;
  ASSERT_TRUE(tick_until([&] { return server.is_over(); }, 400));
  const int64_t end_tick = sim.tick;
  ASSERT_EQ(end_tick % 2, 1) << end_tick;  // off the cadence, so the end itself sends
  EXPECT_TRUE(sim.match_over);
  EXPECT_EQ(sim.winner_team, TEAM_OF_SEAT0);
  for (int i = 0; i < 5; ++i) poll(TICK);
  settle();
  EXPECT_EQ(sim.tick, end_tick);  // nothing advances once over

  for (NetClient* c : {&a, &b}) {
    EXPECT_EQ(c->status, Status::OVER);
    EXPECT_EQ(read_whole(c->snapshot, "tick", -1), end_tick);
    EXPECT_TRUE(same_value(c->snapshot, NetSnapshot::build(sim, c->team)));
    ASSERT_FALSE(c->events.empty());
    EXPECT_TRUE(same_value(c->events.back(), sim.events.back()));
  }
}

// --- start ---------------------------------------------------------------------

TEST(NetServerStart, PlayerCountMustMatchTheMapsStartSlots) {
  struct Case {
    int64_t count;
    StartResult result;
    int64_t expected_players;
    const char* logged;
  };
  const std::vector<Case> cases = {
      {0, StartResult::OK, 2, ""},
      {-1, StartResult::OK, 2, ""},
      {2, StartResult::OK, 2, ""},
      {3, StartResult::INVALID_PARAMETER, 0, "match server: map 'duel' seats 2 players, not 3\n"},
      {1, StartResult::INVALID_PARAMETER, 0, "match server: map 'duel' seats 2 players, not 1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    DataDir data;
    MatchServer s;
    s.data_dir = data.path();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(s.start(0, c.count, "duel"), c.result);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.logged);
    if (c.result == StartResult::OK) {
      EXPECT_EQ(s.expected_players, c.expected_players);
    }
  }
}

TEST(NetServerStart, UnusableMapIdsAreInvalidData) {
  for (const char* id : {"../x", "./duel", "", "no_such_map"}) {
    SCOPED_TRACE(id);
    DataDir data;
    testing_support::write_json_file(data.path() + "/x.json", duel_map());  // what "../x" would reach
    MatchServer s;
    s.data_dir = data.path();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(s.start(0, 0, id), StartResult::INVALID_DATA);
    EXPECT_EQ(::testing::internal::GetCapturedStderr().rfind("match server: invalid game data: ", 0), 0u);
  }
}

TEST(NetServerStart, PortZeroBindsAFreePortForEachServer) {
  DataDir data;
  MatchServer first, second;
  first.data_dir = second.data_dir = data.path();
  ASSERT_EQ(first.start(0, 0, "duel"), StartResult::OK);
  ASSERT_EQ(second.start(0, 0, "duel"), StartResult::OK);
  EXPECT_NE(first.port(), 0);
  EXPECT_NE(second.port(), 0);
  EXPECT_NE(first.port(), second.port());
}

TEST_F(NetServerTest, LoadoutsReachTheSimulationAndTheSnapshots) {
  SeatLoadout tank;
  tank.hero = "tank";
  tank.king = "crown:gold;cape:red";
  tank.standard = "lion";
  tank.name = "Ann";
  tank.level = 7;
  server.loadouts = {{0, tank}};  // seat 1 has none
  start();
  ASSERT_EQ(server.sim->heroes.size(), 2u);
  EXPECT_EQ(server.sim->hero_of(0).archetype, "tank");
  EXPECT_EQ(server.sim->hero_of(1).archetype, "melee");  // the data's default hero
  EXPECT_EQ(server.sim->players[0].king, "crown:gold;cape:red");
  EXPECT_EQ(server.sim->players[1].king, "");

  NetClient& a = join();
  NetClient& b = join();
  ASSERT_TRUE(pump_until([&] { return a.snapshot_count == 1 && b.snapshot_count == 1; }));
  const Value me = a.my_player();
  EXPECT_EQ(read_text(me, "king"), "crown:gold;cape:red");
  EXPECT_EQ(read_text(me, "standard"), "lion");
  EXPECT_EQ(read_text(me, "pseudo"), "Ann");
  EXPECT_EQ(read_text(me, "hero"), "tank");
  EXPECT_EQ(read_whole(me, "level", -1), 7);
  std::string archetype;
  for (const Value& h : a.snapshot["heroes"])
    if (read_whole(h, "player", -1) == 0) archetype = read_text(h, "archetype");
  EXPECT_EQ(archetype, "tank");
  // The enemy sees who he faces.
  EXPECT_EQ(read_text(b.snapshot["players"][0], "king"), "crown:gold;cape:red");
}

// --- connector -----------------------------------------------------------------

TEST_F(NetServerTest, ConnectorSendsCommandsOnlyWhilePlayingOrOverAndOnlyTableNames) {
  start();
  NetClient& a = dial();
  EXPECT_EQ(a.status, Status::CONNECTING);
  EXPECT_EQ(a.send_cmd("create_units", {"fighter", 1}), -1);
  EXPECT_EQ(a.send_cmd("eliminate_player", {1, 0}), -1);
  ASSERT_TRUE(pump_until([&] { return a.status == Status::WAITING; }));
  EXPECT_EQ(a.send_cmd("create_units", {"fighter", 1}), -1);
  EXPECT_EQ(a.send_cmd("eliminate_player", {1, 0}), -1);
  NetClient& b = join();
  ASSERT_TRUE(pump_until([&] { return a.status == Status::PLAYING && b.status == Status::PLAYING; }));
  EXPECT_EQ(a.send_cmd("eliminate_player", {1, 0}), -1);
  EXPECT_EQ(a.send_cmd("forfeit", {0}), -1);
  // Nothing was sent and no number was used: the first real command is 1.
  const int64_t seq = a.send_cmd("create_units", {"fighter", 1});
  EXPECT_EQ(seq, 1);
  EXPECT_TRUE(read_bool(result(a, seq), "ok", false));
  EXPECT_EQ(server.sim->groups.size(), 1u);
  EXPECT_EQ(a.status, Status::PLAYING);
}

TEST_F(NetServerTest, ConnectorKeepsItsDataAfterCloseAndClearsItOnTheNextDial) {
  server.seats = {{"tok-a", 0}, {"tok-b", 1}};
  start();
  NetClient& a = join("tok-a");
  NetClient& b = join("tok-b");
  ASSERT_TRUE(pump_until([&] { return a.status == Status::PLAYING && b.status == Status::PLAYING; }));
  const int64_t s1 = a.send_cmd("create_units", {"fighter", 1});
  const int64_t s2 = a.send_cmd("create_units", {"dragonling", 1});
  ASSERT_FALSE(result(a, s2).empty());
  server.sim->apply_node_capture("far0", 0);
  poll(TICK);
  poll(TICK);
  ASSERT_TRUE(pump_until([&] { return a.events.size() == 1; }));

  a.close();
  EXPECT_EQ(a.status, Status::DISCONNECTED);
  const Value kept_snapshot = a.snapshot;
  for (int i = 0; i < 5; ++i) poll(TICK);
  EXPECT_EQ(a.status, Status::DISCONNECTED);
  EXPECT_TRUE(same_value(a.snapshot, kept_snapshot));
  EXPECT_FALSE(a.snapshot.empty());
  EXPECT_EQ(a.events.size(), 1u);
  EXPECT_TRUE(read_bool(a.result_of(s1), "ok", false));
  EXPECT_EQ(read_text(a.result_of(s2), "error"), "unknown unit type: dragonling");
  EXPECT_EQ(a.player_id, 0);

  // A malformed URL fails at once and changes nothing.
  for (const char* url : {"http://127.0.0.1:1/", "ws://127.0.0.1:port/", "ws://:80/", "nonsense"}) {
    SCOPED_TRACE(url);
    EXPECT_NE(a.connect_to(url), "");
    EXPECT_EQ(a.status, Status::DISCONNECTED);
    EXPECT_EQ(a.events.size(), 1u);
    EXPECT_FALSE(a.result_of(s1).empty());
  }

  ASSERT_EQ(a.connect_to(url_of(server)), "");
  EXPECT_EQ(a.status, Status::CONNECTING);
  EXPECT_TRUE(same_value(a.snapshot, Value::object()));
  EXPECT_EQ(a.snapshot_count, 0);
  EXPECT_EQ(a.events.size(), 0u);
  EXPECT_TRUE(a.result_of(s1).empty());
  EXPECT_TRUE(a.result_of(s2).empty());
  EXPECT_EQ(a.player_id, 0);  // until the new welcome
  EXPECT_EQ(a.team, TEAM_OF_SEAT0);
  EXPECT_EQ(a.map_id, "duel");
  ASSERT_TRUE(pump_until([&] { return a.status == Status::PLAYING && a.snapshot_count == 1; }));
  EXPECT_EQ(a.send_cmd("create_units", {"fighter", 1}), s2 + 1);
}

TEST_F(NetServerTest, ConnectorNodeOwnerTellsHiddenFromNeutral) {
  start();
  NetClient& a = join();
  NetClient& b = join();
  ASSERT_TRUE(pump_until([&] { return a.snapshot_count >= 1 && b.snapshot_count >= 1; }));
  EXPECT_EQ(a.node_owner("far1"), std::nullopt);  // beyond the enemy castle
  EXPECT_EQ(a.node_owner("no_such_node"), std::nullopt);
  EXPECT_EQ(a.node_owner("mid"), std::optional<int64_t>(-1));
  EXPECT_EQ(a.node_owner("c0"), std::optional<int64_t>(0));
  EXPECT_EQ(a.node_owner("c1"), std::nullopt);
  EXPECT_EQ(b.node_owner("c1"), std::optional<int64_t>(1));
  EXPECT_EQ(read_whole(a.my_player(), "id", -1), 0);
  EXPECT_FALSE(a.match_over());
}

TEST(NetClientTest, DialToAPortNobodyListensOnEndsDisconnected) {
  // A port held by a socket that never listens: dialling it is refused.
  boost::asio::io_context ioc;
  boost::asio::ip::tcp::socket holder(ioc);
  holder.open(boost::asio::ip::tcp::v4());
  holder.bind({boost::asio::ip::make_address("127.0.0.1"), 0});
  const uint16_t port = holder.local_endpoint().port();
  NetClient c;
  ASSERT_EQ(c.connect_to("ws://127.0.0.1:" + std::to_string(port) + "/"), "");
  EXPECT_EQ(c.status, Status::CONNECTING);
  testing_support::wait_until([&] { return c.status == Status::DISCONNECTED; }, [&] {
    c.poll();
    std::this_thread::yield();
  });
  EXPECT_EQ(c.status, Status::DISCONNECTED);
  EXPECT_EQ(c.player_id, -1);
}

// The keep-alive, on the bare transport with a short idle timeout: a peer
// that answers pings stays through several idle timeouts; one that answers
// nothing gets a ping after half the timeout and is dropped after the whole.
// The one test here that waits for the clock, since the keep-alive runs on it.
TEST(WsTransportTest, IdlePeersArePingedAndThoseThatNeverAnswerAreDropped) {
  TransportLimits limits;
  limits.idle_timeout_s = 0.2;
  WsServer server;
  ASSERT_EQ(server.listen("127.0.0.1", 0, limits), "");
  WsClient answering;  // its own idle timeout is the default 30 s: only the server pings
  ASSERT_EQ(answering.connect("ws://127.0.0.1:" + std::to_string(server.port()) + "/", TransportLimits{}), "");
  TcpPeer silent(server.port());
  silent.send_upgrade(server.port());

  int opened = 0, closed = 0;
  std::vector<std::string> ignored;
  auto poll = [&] {
    for (WsServerEvent& e : server.pump()) {
      if (e.kind == WsServerEvent::Kind::OPENED) ++opened;
      if (e.kind == WsServerEvent::Kind::CLOSED) ++closed;
    }
    answering.pump(ignored);
    silent.drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  auto until = [&](const std::function<bool()>& pred) { return testing_support::wait_until(pred, poll); };
  ASSERT_TRUE(until([&] { return opened == 2 && answering.is_open() && silent.upgraded(); }));
  EXPECT_TRUE(silent.frames.empty());

  ASSERT_TRUE(until([&] { return silent.ended(); }));
  ASSERT_EQ(silent.frames.size(), 1u);
  EXPECT_EQ(silent.frames[0].opcode, 0x9);  // a ping, then the socket closed without a close frame
  EXPECT_TRUE(silent.frames[0].payload.empty());
  EXPECT_TRUE(until([&] { return closed == 1; }));

  // Two more idle timeouts: the answering peer is pinged and stays.
  for (int i = 0; i < 400; ++i) poll();
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(answering.is_open());
  EXPECT_FALSE(answering.is_closed());
}

// A scripted server built on the bare transport, to feed the connector
// exact messages.
TEST(NetClientTest, ConnectorFollowsTheServersMessages) {
  WsServer fake;
  ASSERT_EQ(fake.listen("127.0.0.1", 0, TransportLimits{}), "");
  NetClient c;
  c.name = "Zed";
  c.join_token = "tk";
  ASSERT_EQ(c.connect_to("ws://127.0.0.1:" + std::to_string(fake.port()) + "/"), "");

  int64_t conn = -1;
  std::vector<Value> received;
  bool closed = false;
  auto poll = [&] {
    for (WsServerEvent& e : fake.pump()) {
      if (e.kind == WsServerEvent::Kind::OPENED) conn = e.conn;
      if (e.kind == WsServerEvent::Kind::MESSAGE) received.push_back(NetProtocol::decode(e.data));
      if (e.kind == WsServerEvent::Kind::CLOSED) closed = true;
    }
    c.poll();
    std::this_thread::yield();
  };
  auto until = [&](const std::function<bool()>& pred) { return testing_support::wait_until(pred, poll); };
  auto deliver = [&](const std::string& bytes) {
    fake.send(conn, bytes);
    for (int i = 0; i < 30; ++i) poll();
  };
  auto say = [&](const Value& msg) { deliver(NetProtocol::encode(msg)); };

  ASSERT_TRUE(until([&] { return received.size() == 1; }));
  EXPECT_TRUE(same_value(received[0], Value{{"t", "hello"}, {"version", 2}, {"name", "Zed"}, {"token", "tk"}}))
      << received[0].dump();
  EXPECT_EQ(c.status, Status::CONNECTING);

  deliver(std::string("\xff\xfe", 2));  // dropped silently
  deliver("");
  EXPECT_EQ(c.status, Status::CONNECTING);

  say({{"t", "welcome"}, {"version", 2}, {"player_id", 3}, {"team", 1}, {"map", "m"}, {"players_expected", 4}});
  EXPECT_EQ(c.status, Status::WAITING);
  EXPECT_EQ(c.player_id, 3);
  EXPECT_EQ(c.team, 1);
  EXPECT_EQ(c.map_id, "m");
  say({{"t", "welcome"}});
  EXPECT_EQ(c.player_id, -1);
  EXPECT_EQ(c.team, -1);
  EXPECT_EQ(c.map_id, "");
  say({{"t", "welcome"}, {"player_id", 2}, {"team", 0}, {"map", "m"}});

  say({{"t", "start"}, {"tick", 0}});
  EXPECT_EQ(c.status, Status::PLAYING);

  say({{"t", "snapshot"}});
  EXPECT_EQ(c.snapshot_count, 1);
  EXPECT_TRUE(same_value(c.snapshot, Value::object()));
  EXPECT_EQ(c.status, Status::PLAYING);
  EXPECT_FALSE(c.match_over());
  EXPECT_TRUE(c.my_player().empty());

  const Value e1 = {{"type", "node_captured"}, {"node", "a"}, {"by", 2}, {"from", -1}, {"tick", 4}};
  const Value e2 = {{"type", "hero_killed"}, {"player", 1}, {"tick", 5}};
  const Value state = {
      {"tick", 6},
      {"match_over", false},
      {"winner_team", -1},
      {"players", {{{"id", 1}, {"team", 1}}, {{"id", 2}, {"team", 0}, {"gold", 5.5}}}},
      {"nodes", {{"a", {{"owner", -1}, {"hp", 1.0}, {"hp_max", 1.0}}}, {"b", {{"owner", 2}}}}},
      {"groups", {{{"id", 1}, {"owner", 2}}, {{"id", 2}, {"owner", -1}}, {{"id", 3}, {"owner", 2}}}},
  };
  say({{"t", "snapshot"}, {"state", state}, {"events", Value::array({e1})}});
  say({{"t", "snapshot"}, {"state", state}, {"events", Value::array({e2})}});
  EXPECT_EQ(c.snapshot_count, 3);
  EXPECT_TRUE(same_value(c.snapshot, state));
  EXPECT_TRUE(same_value(c.events, Value::array({e1, e2})));
  EXPECT_TRUE(same_value(c.my_player(), state["players"][1]));
  EXPECT_EQ(c.node_owner("a"), std::optional<int64_t>(-1));
  EXPECT_EQ(c.node_owner("b"), std::optional<int64_t>(2));
  EXPECT_EQ(c.node_owner("c"), std::nullopt);
  EXPECT_TRUE(same_value(c.groups_of(2), Value::array({state["groups"][0], state["groups"][2]})));
  EXPECT_TRUE(same_value(c.groups_of(-1), Value::array({state["groups"][1]})));
  EXPECT_TRUE(same_value(c.groups_of(7), Value::array()));

  const int64_t seq = c.send_cmd("cast_hero", Value::array());
  ASSERT_EQ(seq, 1);
  ASSERT_TRUE(until([&] { return received.size() == 2; }));
  EXPECT_TRUE(same_value(received[1], Value{{"t", "cmd"}, {"seq", 1}, {"name", "cast_hero"}, {"args", Value::array()}}));
  say({{"t", "cmd_result"}, {"seq", 1}, {"ok", false}, {"error", "first"}});
  const Value second = {{"t", "cmd_result"}, {"seq", 1}, {"ok", true}, {"error", ""}, {"hits", 2}};
  say(second);
  EXPECT_TRUE(same_value(c.result_of(1), second));
  EXPECT_TRUE(c.result_of(2).empty());
  say({{"t", "cmd_result"}, {"ok", true}});
  EXPECT_EQ(read_bool(c.result_of(-1), "ok", false), true);

  Value over = state;
  over["match_over"] = true;
  over["winner_team"] = 0;
  say({{"t", "snapshot"}, {"state", over}, {"events", Value::array()}});
  EXPECT_EQ(c.status, Status::OVER);
  EXPECT_TRUE(c.match_over());
  EXPECT_EQ(c.send_cmd("cast_hero", Value::array()), 2);  // allowed once over
  say({{"t", "start"}, {"tick", 9}});                       // a seat taken back after the end
  EXPECT_EQ(c.status, Status::PLAYING);
  say({{"t", "snapshot"}, {"state", over}, {"events", Value::array()}});
  EXPECT_EQ(c.status, Status::OVER);

  say({{"t", "mystery"}, {"x", 1}});
  say({{"t", "error"}, {"error", "go away"}});
  EXPECT_EQ(c.error_message, "go away");
  EXPECT_EQ(c.status, Status::OVER);  // until the connection actually closes
  fake.close(conn);
  ASSERT_TRUE(until([&] { return c.status == Status::DISCONNECTED; }));
  EXPECT_EQ(c.error_message, "go away");
  EXPECT_EQ(c.events.size(), 2u);
}

// A snapshot that would not fit in one packet is not sent; the server says
// so once for that connection and kind, and goes on serving the others.
TEST_F(NetServerTest, OversizeSnapshotIsNotSentAndIsLoggedOncePerConnection) {
  // Seat 0's castle touches 2000 camps: its team's snapshot lists them all (about 78 kB).
  test::MapBuilder sprawl("sprawl");
  sprawl.castle("c0", 0, 0, 0).castle("c1", 1, -1000, 0).road("r01", "c0", "c1", 100);
  for (int i = 0; i < 2000; ++i) {
    const std::string camp = "camp_" + std::to_string(i);
    sprawl.camp(camp, static_cast<float>(100 + i), 500).road("r_" + std::to_string(i), "c0", camp, 100);
  }
  data.add_map("sprawl", sprawl.dict());
  start("sprawl");
  std::stringstream log;
  std::streambuf* old = std::cerr.rdbuf(log.rdbuf());
  NetClient& first = join();
  NetClient& second = join();
  for (int i = 0; i < 10; ++i) poll(TICK);
  settle();
  std::cerr.rdbuf(old);

  NetClient& big = first.player_id == 0 ? first : second;
  NetClient& small = first.player_id == 0 ? second : first;
  EXPECT_EQ(big.snapshot_count, 0);
  EXPECT_GE(small.snapshot_count, 3);
  EXPECT_EQ(big.status, Status::PLAYING) << "the connection itself stays";
  const std::string text = log.str();
  size_t lines = 0;
  for (size_t at = text.find("'snapshot' message"); at != std::string::npos; at = text.find("'snapshot' message", at + 1))
    ++lines;
  EXPECT_EQ(lines, 1u) << text;
}

}  // namespace
}  // namespace vh

namespace vh {
namespace {

/// A match server process seating the tokens "tok-a" and "tok-b", its
/// seats file in `dir`.
std::unique_ptr<testing_support::Child> two_seat_server(const ScratchDir& dir) {
  const std::string seats = dir.file("seats.json");
  testing_support::write_all(seats, R"([{"token": "tok-a", "slot": 0}, {"token": "tok-b", "slot": 1}])");
  return std::make_unique<testing_support::Child>(
      "match_server", std::vector<std::string>{"--port", "0", "--seats-file", seats, "--wait-timeout", "60"},
      testing_support::ChildOptions{{}, "", 60.0});
}

// The match server process at its connection cap: sockets that never open
// a WebSocket, and WebSockets that never say hello, fill every slot; a
// player who arrives is still seated (the oldest silent connection makes
// room), the silent ones are closed within a few seconds, and the drops
// and kicks are logged per connection.
TEST(MatchServerProcess, AtItsConnectionCapStillSeatsANewPlayer) {
  ScratchDir dir;
  const std::unique_ptr<testing_support::Child> child = two_seat_server(dir);
  testing_support::Child& server = *child;
  const int port = server.listening_port();
  ASSERT_GT(port, 0) << server.describe();
  const int64_t cap = MatchServer::connection_cap(2);

  std::vector<std::unique_ptr<TcpPeer>> silent;
  for (int64_t i = 0; i < cap; ++i) silent.push_back(std::make_unique<TcpPeer>(port));
  for (int i = 0; i < 8; ++i) {
    silent.push_back(std::make_unique<TcpPeer>(port));
    silent.back()->send_upgrade(port);
  }
  auto drain_all = [&] {
    for (auto& p : silent) p->drain();
  };
  NetClient a;
  a.join_token = "tok-a";
  ASSERT_EQ(a.connect_to("ws://127.0.0.1:" + std::to_string(port) + "/"), "");
  const auto until = [&](const std::function<bool()>& done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000));
    while (!done() && std::chrono::steady_clock::now() < end) {
      a.poll();
      drain_all();
      testing_support::sleep_ms(5);
    }
    return done();
  };
  ASSERT_TRUE(until([&] { return a.status == Status::WAITING; }, 10)) << server.describe();
  EXPECT_EQ(a.player_id, 0);

  // Every silent connection is gone within the hello time-out and a margin.
  EXPECT_TRUE(until([&] {
    return std::all_of(silent.begin(), silent.end(), [](const auto& p) { return p->ended(); });
  }, MatchServer::HELLO_TIMEOUT_S + 5));

  // An undecodable packet is kicked, and the second player starts the match.
  TcpPeer bad(port);
  bad.send_upgrade(port);
  bad.write(TcpPeer::frame(0x2, "\xff\xff\xff"));
  NetClient b;
  b.join_token = "tok-b";
  ASSERT_EQ(b.connect_to("ws://127.0.0.1:" + std::to_string(port) + "/"), "");
  EXPECT_TRUE(until([&] {
    b.poll();
    bad.drain();
    return a.status == Status::PLAYING && b.status == Status::PLAYING && bad.ended();
  }, 10)) << server.describe();
  const std::string err = server.err();
  EXPECT_NE(err.find("kicked: malformed packet"), std::string::npos) << err;
  EXPECT_NE(err.find("dropped: sent nothing within 5 s"), std::string::npos) << err;
  EXPECT_LE(testing_support::count_lines_containing(err, "dropped:"), 20) << "rate-limited";
}

// The match server process under a flood of bare connects, several times
// its cap: a player whose WebSocket handshake is under way and a player in
// his seat are never the connections closed to make room, so both go on to
// start the match.
TEST(MatchServerProcess, AConnectFloodClosesNeitherAHandshakeUnderWayNorASeatedPlayer) {
  ScratchDir dir;
  const std::unique_ptr<testing_support::Child> child = two_seat_server(dir);
  testing_support::Child& server = *child;
  const int port = server.listening_port();
  ASSERT_GT(port, 0) << server.describe();
  const int64_t cap = MatchServer::connection_cap(2);

  NetClient a;
  a.join_token = "tok-a";
  ASSERT_EQ(a.connect_to("ws://127.0.0.1:" + std::to_string(port) + "/"), "");
  const std::string upgrade = "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                              "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                              "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
  TcpPeer joining(port);
  std::vector<std::unique_ptr<TcpPeer>> flood;
  const auto until = [&](const std::function<bool()>& done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000));
    while (!done() && std::chrono::steady_clock::now() < end) {
      a.poll();
      joining.drain();
      for (auto& p : flood) p->drain();
      testing_support::sleep_ms(5);
    }
    return done();
  };
  ASSERT_TRUE(until([&] { return a.status == Status::WAITING; }, 10)) << server.describe();
  // The second player has sent half of his handshake when the flood comes.
  joining.write(upgrade.substr(0, upgrade.size() / 2));
  until([] { return false; }, 0.3);
  for (int64_t i = 0; i < 3 * cap; ++i) {
    flood.push_back(std::make_unique<TcpPeer>(port));
    if (i % 8 == 7) until([] { return false; }, 0.02);
  }
  EXPECT_TRUE(until([&] {
    return std::count_if(flood.begin(), flood.end(), [](const auto& p) { return p->ended(); }) >= 2 * cap;
  }, 10)) << "the flood made room for itself";
  joining.write(upgrade.substr(upgrade.size() / 2));
  ASSERT_TRUE(until([&] { return joining.upgraded() || joining.ended(); }, 10)) << server.describe();
  EXPECT_EQ(joining.status_line(), "HTTP/1.1 101 Switching Protocols");
  joining.write(TcpPeer::frame(
      0x2, NetProtocol::encode({{"t", "hello"}, {"version", NetProtocol::VERSION}, {"name", "b"}, {"token", "tok-b"}})));
  EXPECT_TRUE(until([&] { return a.status == Status::PLAYING; }, 10)) << server.describe();
  EXPECT_FALSE(joining.ended()) << server.describe();
  EXPECT_EQ(a.player_id, 0);
}

// The same process out of file descriptors: the accept loop waits between
// tries instead of spinning, a silent connection gives up its descriptor,
// and a player waiting behind the silent ones is seated.
TEST(MatchServerProcess, OutOfFileDescriptorsStillSeatsANewPlayer) {
#if defined(__SANITIZE_ADDRESS__)
  // The undefined-behaviour sanitizer's own type check of an error code
  // fails when the process has no descriptor left, and aborts it.
  GTEST_SKIP() << "meaningful only without the sanitizers";
#endif
  ScratchDir dir;
  const std::string seats = dir.file("seats.json");
  testing_support::write_all(seats, R"([{"token": "tok-a", "slot": 0}, {"token": "tok-b", "slot": 1}])");
  // The child inherits a soft limit of 24 descriptors; ours is put back.
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit low = saved;
  low.rlim_cur = 24;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  testing_support::Child server("match_server", {"--port", "0", "--seats-file", seats, "--wait-timeout", "60"},
                                {{}, "", 60.0});
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
  const int port = server.listening_port();
  ASSERT_GT(port, 0) << server.describe();

  std::vector<std::unique_ptr<TcpPeer>> silent;
  for (int i = 0; i < 30; ++i) silent.push_back(std::make_unique<TcpPeer>(port));
  NetClient a;
  a.join_token = "tok-a";
  ASSERT_EQ(a.connect_to("ws://127.0.0.1:" + std::to_string(port) + "/"), "");
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (a.status != Status::WAITING && std::chrono::steady_clock::now() < end) {
    a.poll();
    for (auto& p : silent) p->drain();
    testing_support::sleep_ms(5);
  }
  EXPECT_EQ(a.status, Status::WAITING) << server.describe();
  EXPECT_NE(server.err().find("match server: cannot accept connections (Too many open files)"), std::string::npos)
      << server.describe();
}
}  // namespace
}  // namespace vh
