// The headless programs run as child processes from the binary folder: the
// match server process (seats file, listening line, the four ways a match
// ends, the result report), the bot runner (exit codes, kicks, dropping and
// dialling back in) and the balance runner (presets, output file).
//
// Every child writes its standard output and error to files of its own and
// is killed when it outlives its deadline, so a hang fails its test instead
// of blocking the run. Reports go to a small HTTP/1.1 receiver on a free
// loopback port in this process. Servers always listen on port 0.
//
// Runs that play a whole match in real time are started together before the
// first test (only those whose tests are selected) and run side by side;
// each of their tests waits for its own.
#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "net/NetClient.h"
#include "core/Value.h"
#include "tests/ChildProcess.h"
#include "tests/TestSupport.h"

// Judges the three programs from outside, by exit codes, printed lines, files and posted reports.
// A typical test starts a Child, learns the port from its listening line, connects NetClient
// objects or bot runners to it, and compares what was printed once the process has ended.
// ReportReceiver records posts on a thread of its own behind a mutex, and tests read them after
// server.wait(). LongRuns owns the slow runs: its SetUp starts them, and the HeadlessLongRuns
// tests fetch the same objects through LongRuns::instance, or start them there if that has not
// happened yet.
extern char** environ;

namespace vh {
namespace {

namespace fs = std::filesystem;
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using Status = NetClient::Status;
using testing_support::ScratchDir;
using namespace testing_support;  // child processes and their output

// Environment variable that hands the report secret to the server. The case
// "secret_option_before_the_environment" expects --report-secret to win when both are given.
const char* const SECRET_VAR = "MATCH_REPORT_SECRET";
/// Match seconds per real second for whole matches: fast, yet well within
/// what a sanitizer build computes in real time.
const char* const FAST = "10";

// Lists the keys in the order the value iterates them, so comparing with a vector checks their
// order too. Anything but an object gives an empty list, which shows as a plain mismatch in the
// caller.
std::vector<std::string> keys_of(const Value& v) {
  std::vector<std::string> out;
  if (v.is_object())
    for (auto it = v.begin(); it != v.end(); ++it) out.push_back(it.key());
  return out;
}

/// A loopback port that nothing listens on.
int closed_port() {
  // Binding to port 0 makes the system pick a free port, and closing the acceptor frees it again.
  // Nothing reserves the number afterwards, so callers ask for it just before they start the child
  // that will dial it.
  asio::io_context ioc;
  tcp::acceptor a(ioc, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
  const int port = a.local_endpoint().port();
  a.close();
  return port;
}

std::string ws_url(int port) { return "ws://127.0.0.1:" + std::to_string(port) + "/"; }

// --- the report receiver ---------------------------------------------------------------

/// An HTTP/1.1 receiver on a free loopback port: reads each request whole,
/// answers 200 (503 to the first `refusals`) and keeps what it got.
class ReportReceiver {
 public:
  // An owned copy of one request, independent of the session that read it, so tests can keep it
  // after the connection is gone.
  struct Request {
    std::string method, target, body;
    std::vector<std::pair<std::string, std::string>> headers;
    // Header names are compared without regard to case, as HTTP requires, and the first match
    // wins. nullopt tells an absent header from one with an empty value.
    std::optional<std::string> header(const std::string& name) const {
      for (const auto& [k, v] : headers)
        if (beast::iequals(k, name)) return v;
      return std::nullopt;
    }
  };

  // The acceptor is bound and listening in the initialiser list, so port() and url() are valid as
  // soon as the object exists. The first `refusals` requests are recorded like the others but
  // answered with 503.
  explicit ReportReceiver(int refusals = 0)
      : acceptor_(ioc_, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)), refusals_(refusals) {
    // The first accept must be queued before the thread starts: io_context::run() returns as soon
    // as it has no work, and the receiver would then answer nobody.
    accept_next();
    // This one thread runs the handlers of all sessions, so they need no locking among themselves.
    // What the test thread reads meanwhile is requests_, which has its mutex.
    thread_ = std::thread([this] { ioc_.run(); });
  }
  // stop() makes run() return even though an accept is still pending. The join has to follow
  // before the members go away, because the thread uses them and destroying a joinable std::thread
  // ends the process.
  ~ReportReceiver() {
    ioc_.stop();
    thread_.join();
  }
  int port() const { return acceptor_.local_endpoint().port(); }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port()) + path; }
  // Returns a copy made under the lock, so the caller can go through it while the receiver keeps
  // accepting.
  std::vector<Request> requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }

 private:
  // One connection, serving one request. It is owned by the shared pointers its pending handlers
  // hold and goes away when the last of them has run. The buffer, request and response are members
  // because asynchronous operations use them after start() has returned.
  struct Session : std::enable_shared_from_this<Session> {
    explicit Session(tcp::socket s, ReportReceiver& r) : socket(std::move(s)), owner(r) {}
    tcp::socket socket;
    ReportReceiver& owner;
    beast::flat_buffer buffer;
    http::request<http::string_body> req;
    http::response<http::string_body> res;
    void start() {
      // The captured pointer keeps the session alive until the read completes. accept_next() holds
      // no other reference, so without it the socket would be destroyed at once.
      auto self = shared_from_this();
      http::async_read(socket, buffer, req, [self](beast::error_code ec, size_t) {
        // A connection that breaks off or sends no valid request is dropped unrecorded, so
        // requests() holds complete requests and its size can be used to count posts.
        if (ec) return;
        Request r;
        r.method = std::string(self->req.method_string());
        r.target = std::string(self->req.target());
        r.body = self->req.body();
        for (const auto& f : self->req) r.headers.emplace_back(std::string(f.name_string()), std::string(f.value()));
        bool refused = false;
        {
          std::lock_guard<std::mutex> lock(self->owner.mutex_);
          self->owner.requests_.push_back(std::move(r));
          // Counted after the push and under the same lock: with refusals_ = 2 the sizes 1 and 2
          // are refused, and the third request gets 200. With 0 nothing is refused.
          refused = static_cast<int>(self->owner.requests_.size()) <= self->owner.refusals_;
        }
        // 11 is how Beast writes HTTP/1.1. The response is stored in the session because
        // async_write refers to it until the write is done.
        self->res = http::response<http::string_body>(refused ? http::status::service_unavailable : http::status::ok, 11);
        self->res.set(http::field::content_type, "text/plain");
        // Without keep-alive each report needs a connection of its own, which suits a session that
        // reads a single request.
        self->res.keep_alive(false);
        self->res.body() = "ok";
        // Must come after the body is set, since it derives Content-Length from it.
        self->res.prepare_payload();
        http::async_write(self->socket, self->res, [self](beast::error_code, size_t) {
          beast::error_code ignored;
          // Closes the sending side to tell the client that the answer is complete. An error here
          // is ignored, because the client may have hung up already.
          self->socket.shutdown(tcp::socket::shutdown_send, ignored);
        });
      });
    }
  };

  // Queues one accept, and its handler queues the next, after an error too. So there is a pending
  // operation at every moment, which keeps run() from returning before the destructor stops it.
  void accept_next() {
    acceptor_.async_accept([this](beast::error_code ec, tcp::socket s) {
      if (!ec) std::make_shared<Session>(std::move(s), *this)->start();
      accept_next();
    });
  }

  // Declared before the acceptor, which is built from it. Members are destroyed in reverse order,
  // so the context also outlives the acceptor.
  asio::io_context ioc_;
  tcp::acceptor acceptor_;
  std::thread thread_;
  // Guards requests_, which the receiver's thread fills and the test thread reads. It is mutable
  // so that the const requests() can lock it.
  mutable std::mutex mutex_;
  std::vector<Request> requests_;
  int refusals_;
};

/// Checks one report: a POST of JSON to `target` carrying `secret`, whose
/// body has the five keys in order with these values (kinds included).
void expect_report(const ReportReceiver::Request& r, const std::string& target, const std::string& secret,
                   const Value& body) {
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.target, target);
  EXPECT_EQ(r.header("Content-Type").value_or("<none>"), "application/json");
  EXPECT_EQ(r.header("X-Report-Secret").value_or("<none>"), secret);
  const Value got = parse_json(r.body);
  // The key order is checked apart from the values. The body is streamed on a mismatch, so the
  // failure shows what the server really sent.
  EXPECT_EQ(keys_of(got), (std::vector<std::string>{"match_id", "winner_team", "duration_s", "reason", "teams"}))
      << r.body;
  EXPECT_TRUE(same_value(got, body)) << "got " << r.body << "\nwant " << body.dump();
}

// --- connectors from the test --------------------------------------------------------------

/// Polls the connectors until `done`, for at most `seconds` of real time.
bool poll_until(const std::vector<NetClient*>& clients, const std::function<bool()>& done, double seconds = 15.0) {
  // Combines the test's condition with a step that polls each client and then pauses for 2 ms, so
  // the wait does not keep a core busy. The list holds plain pointers, so the clients must stay
  // alive until this returns.
  return wait_until(done, [&] {
    for (NetClient* c : clients) c->poll();
    sleep_ms(2);
  }, seconds);
}

// Starts a connection and returns before the join is settled. Callers go on with poll_until() and
// look at the status, which is also where a refused token shows. The name and token are set before
// connect_to(), so that they are in place when the client introduces itself.
std::unique_ptr<NetClient> dial(int port, const std::string& token, const std::string& name = "tester") {
  auto c = std::make_unique<NetClient>();
  c->name = name;
  c->join_token = token;
  EXPECT_EQ(c->connect_to(ws_url(port)), "");
  return c;
}

// --- runs that play whole matches ----------------------------------------------------

/// A match server whose seats file makes it play an attacker bot against an
/// idle bot, reporting to a receiver.
struct VictoryRun {
  // A distinctive text, so that the test can search the server's output for it and a hit can only
  // mean that the secret was printed.
  static constexpr const char* SECRET = "victory-secret-9f2c";
  ReportReceiver receiver;
  ScratchDir dir;
  std::string seats;
  // Declared last and therefore destroyed first, before the receiver it reports to and the folder
  // its seats file lies in.
  std::unique_ptr<Child> server;
  VictoryRun() : seats(dir.file("seats.json")) {
    // Red has no "warmup" and Blue has 3, which the test finds again as "head start 0 s" and "head
    // start 3 s". The file has to be written before the server starts, since the server reads it
    // at start-up and then removes it.
    write_all(seats, R"([{"token": "t-red", "slot": 0, "bot": "attacker", "name": "Red"},
                         {"token": "t-blue", "slot": 1, "bot": "idle", "name": "Blue", "warmup": 3}])");
    server = std::make_unique<Child>(
        "match_server",
        std::vector<std::string>{"--port", "0", "--seats-file", seats, "--time-scale", FAST, "--linger", "0.1",
                                 "--match-id", "42", "--report-url", receiver.url("/matches/42/result")},
        ChildOptions{{{SECRET_VAR, SECRET}}, "", 120.0});
  }
};

/// An attacker bot runner against an idle one with the defaults, on an
/// open-seating server.
struct RunnersRun {
  std::unique_ptr<Child> server, attacker, idle;
  // The server's port, or 0 when no listening line came. In that case both runners are null, so a
  // test must check the port before it touches them.
  int port = 0;
  RunnersRun() {
    server = std::make_unique<Child>(
        "match_server", std::vector<std::string>{"--port", "0", "--time-scale", FAST, "--linger", "1"},
        ChildOptions{{}, "", 120.0});
    // The runners need the real port in their URL, so the constructor waits here for the listening
    // line. This is the part of the run that cannot overlap with the others.
    port = server->listening_port();
    if (port == 0) return;
    attacker = std::make_unique<Child>(
        "bot_runner", std::vector<std::string>{"--url", ws_url(port), "--role", "attacker", "--name", "red"},
        ChildOptions{{}, "", 120.0});
    // Started without --role and --name on purpose: the test expects the defaults, the role "idle"
    // and the prefix "[bot]".
    idle = std::make_unique<Child>("bot_runner", std::vector<std::string>{"--url", ws_url(port)},
                                   ChildOptions{{}, "", 120.0});
  }
};

/// Two bot runners seated by token; the attacker drops its connection once,
/// dials back in and gives up a few seconds later, before the idle one (so
/// that the server never finds itself without a connection meanwhile).
struct RedialRun {
  ScratchDir dir;
  std::unique_ptr<Child> server, red, blue;
  int port = 0;
  RedialRun() {
    const std::string seats = dir.file("seats.json");
    // The tokens fix the seats whatever the order of arrival: red is player 0 and blue player 1.
    // The same token also lets red get its own seat back after the drop.
    write_all(seats, R"([{"token": "tok-red", "slot": 0}, {"token": "tok-blue", "slot": 1}])");
    server = std::make_unique<Child>(
        "match_server", std::vector<std::string>{"--port", "0", "--seats-file", seats, "--time-scale", FAST},
        ChildOptions{{}, "", 60.0});
    port = server->listening_port();
    if (port == 0) return;
    // Red drops after 1 s and gives up after 4 s, which leaves about 3 s to dial back in. Blue
    // stays until 8 s, so it is connected during the gap and still there when red leaves for good.
    red = std::make_unique<Child>("bot_runner",
                                  std::vector<std::string>{"--url", ws_url(port), "--role", "attacker", "--name",
                                                           "red", "--token", "tok-red", "--drop-after", "1",
                                                           "--timeout", "4"},
                                  ChildOptions{{}, "", 60.0});
    blue = std::make_unique<Child>(
        "bot_runner",
        std::vector<std::string>{"--url", ws_url(port), "--name", "blue", "--token", "tok-blue", "--timeout", "8"},
        ChildOptions{{}, "", 60.0});
  }
};

/// The same short batch twice, from two working folders and base ports.
struct BalanceRuns {
  // Returned by value, so the second run can append its port without changing the options of the
  // first. Two matches of one simulated minute are too short for a victory, and the test expects
  // both to end by timeout.
  static std::vector<std::string> args() {
    return {"--comps", "mixed,idle", "--runs", "2", "--max-sim-minutes", "1"};
  }
  ScratchDir first_dir, second_dir;
  std::unique_ptr<Child> first, second;
  BalanceRuns() {
    // The result path is relative to the working folder and the same for both runs, so each needs
    // a folder of its own to keep its file from being overwritten.
    first = std::make_unique<Child>("balance_runner", args(), ChildOptions{{}, first_dir.str(), 120.0});
    std::vector<std::string> other = args();
    // Below the kernel's ephemeral range, so the other tests' client sockets
    // are unlikely to hold it.
    other.insert(other.end(), {"--port", "21230"});
    second = std::make_unique<Child>("balance_runner", other, ChildOptions{{}, second_dir.str(), 120.0});
  }
};

/// Starts the runs whose tests are selected before the first test.
class LongRuns : public ::testing::Environment {
 public:
  // Set by the constructor so that tests can reach the environment object, which GoogleTest owns
  // and deletes.
  static LongRuns* instance;
  LongRuns() { instance = this; }

  // Each line pairs the start of a test name with the run that test uses. A renamed test that no
  // longer fits still passes through get(), but its run then starts inside the test and gains
  // nothing from the time the others take.
  void SetUp() override {
    if (selected("HeadlessLongRuns", "Victory")) victory();
    if (selected("HeadlessLongRuns", "BotRunnersPlayToTheEnd")) runners();
    if (selected("HeadlessLongRuns", "BotRunnerDropsAndDialsBackIn")) redial();
    if (selected("HeadlessLongRuns", "BalanceRunner")) balance();
  }
  // Ends the runs here, while the test program is still fully alive. Resetting a run that was not
  // started does nothing.
  void TearDown() override {
    victory_.reset();
    runners_.reset();
    redial_.reset();
    balance_.reset();
  }
  VictoryRun& victory() { return get(victory_); }
  RunnersRun& runners() { return get(runners_); }
  RedialRun& redial() { return get(redial_); }
  BalanceRuns& balance() { return get(balance_); }

 private:
  template <typename T>
  static T& get(std::unique_ptr<T>& run) {
    // Creates the run on first use and hands out the same one afterwards. SetUp() and the tests
    // share it, so whichever comes first starts the processes, and they are started once.
    if (!run) run = std::make_unique<T>();
    return *run;
  }
  static bool selected(const std::string& suite, const std::string& name_prefix) {
    const ::testing::UnitTest& u = *::testing::UnitTest::GetInstance();
    for (int i = 0; i < u.total_test_suite_count(); ++i) {
      const ::testing::TestSuite& s = *u.GetTestSuite(i);
      // The suite is searched for as a part of the name, because an instantiated suite carries its
      // prefix: "WholeMatches/HeadlessLongRuns".
      if (std::string(s.name()).find(suite) == std::string::npos) continue;
      for (int j = 0; j < s.total_test_count(); ++j) {
        const ::testing::TestInfo& t = *s.GetTestInfo(j);
        // should_run() reflects the filter, which has been applied by the time environments are
        // set up. Matching just the start of the name skips the parameter suffix, as in
        // "Victory.../real_time".
        if (t.should_run() && std::string(t.name()).rfind(name_prefix, 0) == 0) return true;
      }
    }
    return false;
  }
  // The four pointers stay null until get() fills them, so a run that no selected test needs
  // starts no process.
  std::unique_ptr<VictoryRun> victory_;
  std::unique_ptr<RunnersRun> runners_;
  std::unique_ptr<RedialRun> redial_;
  std::unique_ptr<BalanceRuns> balance_;
};
LongRuns* LongRuns::instance = nullptr;
// Registered during static initialisation, before main() runs the tests. GoogleTest takes
// ownership of the object, so it must not be deleted here. The processes themselves start later,
// in SetUp().
[[maybe_unused]] ::testing::Environment* const long_runs = ::testing::AddGlobalTestEnvironment(new LongRuns);

// --- match server: the seats file ------------------------------------------------------------

struct SeatsRefusal {
  // One seats file the server must refuse. An absent content means that no file is written, which
  // is not the same case as an empty file.
  const char* name;
  std::optional<std::string> content;  ///< no file at all when absent
  const char* error;                   ///< the error line, "%s" standing for the path
};
void PrintTo(const SeatsRefusal& c, std::ostream* os) { *os << c.name; }

class MatchServerSeatsRefused : public ::testing::TestWithParam<SeatsRefusal> {};

TEST_P(MatchServerSeatsRefused, ExitsWithoutListeningAndKeepsTheFile) {
  const SeatsRefusal& c = GetParam();
  ScratchDir dir;
  const std::string path = dir.file("seats.json");
  if (c.content) write_all(path, *c.content);
  Child server("match_server", {"--port", "0", "--seats-file", path}, ChildOptions{{}, "", 10.0});
  EXPECT_EQ(server.wait(), 1) << server.describe();
  std::string line = c.error;
  // Every row must contain "%s": without it find() returns npos and replace() throws
  // std::out_of_range.
  line.replace(line.find("%s"), 2, path);
  EXPECT_TRUE(has_line(server.err(), line)) << "want: " << line << "\n" << server.describe();
  // The server has to refuse before it listens, otherwise a client could join a match whose seats
  // were never settled.
  EXPECT_EQ(server.out().find("listening"), std::string::npos) << server.describe();
  // A refused file must stay as it was, so that it can be inspected or corrected. After a good
  // start the file is gone, as the next test shows.
  if (c.content) {
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(read_text_file(path), *c.content);
  }
}

// The default map has two seats, so slot 2 is the first one beyond them and -1 lies just below the
// range. Most of the malformed files also hold a valid row, which shows that one bad row refuses
// the whole file instead of being skipped.
INSTANTIATE_TEST_SUITE_P(
    Table, MatchServerSeatsRefused,
    ::testing::Values(
        SeatsRefusal{"missing_file", std::nullopt, "[server] seats file unreadable or empty: %s"},
        SeatsRefusal{"empty_file", "", "[server] seats file unreadable or empty: %s"},
        SeatsRefusal{"not_json", "seat 0: alice", "[server] seats file must be a JSON array: %s"},
        SeatsRefusal{"object_instead_of_array", R"({"token": "a", "slot": 0})",
                     "[server] seats file must be a JSON array: %s"},
        SeatsRefusal{"row_not_an_object", R"([{"token": "a", "slot": 0}, "b"])",
                     "[server] seats file has a malformed row: %s"},
        SeatsRefusal{"row_without_token", R"([{"token": "a", "slot": 0}, {"slot": 1}])",
                     "[server] seats file has a malformed row: %s"},
        SeatsRefusal{"row_without_slot", R"([{"token": "a", "slot": 0}, {"token": "b"}])",
                     "[server] seats file has a malformed row: %s"},
        SeatsRefusal{"no_rows", "[]", "[server] seats file lists no seats: %s"},
        SeatsRefusal{"slot_beyond_the_seats", R"([{"token": "a", "slot": 0}, {"token": "b", "slot": 2}])",
                     "[server] seats file has a malformed row: %s"},
        SeatsRefusal{"negative_slot", R"([{"token": "a", "slot": -1}, {"token": "b", "slot": 1}])",
                     "[server] seats file has a malformed row: %s"}),
    [](const ::testing::TestParamInfo<SeatsRefusal>& info) { return std::string(info.param.name); });

TEST(MatchServerSeats, SeatsByTokenWithTheLoadoutsOfTheFile) {
  ScratchDir dir;
  const std::string path = dir.file("seats.json");
  // A later row replaces an earlier one with the same token, and a later row
  // for the same slot replaces its loadout.
  write_all(path, R"([
    {"token": "tok-a", "slot": 1, "name": "Ghost", "hero": "melee"},
    {"token": "tok-b", "slot": 1, "name": "Bea", "hero": "tank", "king": "k1", "standard": "s1"},
    {"token": "tok-a", "slot": 0, "name": "Al", "hero": "ranged", "king": "k0", "standard": "s0"}
  ])");
  Child server("match_server", {"--port", "0", "--seats-file", path, "--linger", "0.1"}, ChildOptions{{}, "", 20.0});
  const int port = server.listening_port();
  ASSERT_NE(port, 0) << server.describe();
  EXPECT_TRUE(has_line(server.out(), "[server] listening on ws://127.0.0.1:" + std::to_string(port) +
                                         " — map_1v1, waiting for 2 players (time scale x1, authenticated)"))
      << server.describe();
  // The listening line has been seen at this point, so the file with its tokens must be gone
  // before clients can connect.
  EXPECT_FALSE(fs::exists(path)) << "the seats file outlived the start";

  // The stranger tries while both seats are still free, so the refusal can only come from the
  // token and not from a full match.
  auto intruder = dial(port, "tok-zzz");
  ASSERT_TRUE(poll_until({intruder.get()}, [&] { return intruder->status == Status::DISCONNECTED; }));
  EXPECT_EQ(intruder->error_message, "invalid join token");

  // The client for seat 1 comes first. Seating by order of arrival would make it player 0, so the
  // checks on player_id below prove that the token decides.
  auto b = dial(port, "tok-b", "someone");
  // The comparison relies on the order of the Status values: a client that has already gone past
  // WAITING counts too.
  ASSERT_TRUE(poll_until({b.get()}, [&] { return b->status >= Status::WAITING; })) << server.describe();
  auto a = dial(port, "tok-a", "someone else");
  // PLAYING alone is not enough. The seat checks below read the snapshot, so both clients must
  // have received at least one.
  ASSERT_TRUE(poll_until({a.get(), b.get()}, [&] {
    return a->status == Status::PLAYING && b->status == Status::PLAYING && a->snapshot_count > 0 &&
           b->snapshot_count > 0;
  })) << server.describe();
  EXPECT_EQ(a->player_id, 0);
  EXPECT_EQ(b->player_id, 1);

  struct Expect {
    const char* pseudo;
    const char* hero;
    const char* king;
    const char* standard;
  };
  // Indexed by seat. The last tok-a row moves that token to slot 0 with Al's loadout, and the
  // tok-b row replaces Ghost's in slot 1, so nothing of the first row may remain. The names the
  // clients gave, "someone" and "someone else", must not show either.
  const Expect want[2] = {{"Al", "ranged", "k0", "s0"}, {"Bea", "tank", "k1", "s1"}};
  const Value& players = member(a->snapshot, "players");
  // An ASSERT, since the loop indexes two entries and needs them to exist.
  ASSERT_TRUE(players.is_array() && players.size() == 2) << a->snapshot.dump();
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE("seat " + std::to_string(i));
    EXPECT_EQ(read_text(players[i], "pseudo"), want[i].pseudo);
    EXPECT_EQ(read_text(players[i], "hero"), want[i].hero);
    EXPECT_EQ(read_text(players[i], "king"), want[i].king);
    EXPECT_EQ(read_text(players[i], "standard"), want[i].standard);
    EXPECT_TRUE(same_value(member(players[i], "level"), 0)) << players[i].dump();
  }
  a->close();
  b->close();
  // A match that both clients left before its end makes the server exit with 1, not with the 0 of
  // a finished match.
  EXPECT_EQ(server.wait(), 1) << server.describe();
}

// --- match server: start-up --------------------------------------------------------------

struct StartCase {
  // One start of the server. With an empty line the whole standard output must stay empty,
  // otherwise the server must listen and then give up because nobody joins.
  const char* name;
  std::vector<std::string> args;  ///< "{taken}" stands for a port another socket listens on
  const char* line;  ///< the listening line after the address; empty when the server refuses to start
  std::string err;   ///< the whole error output, "{taken}" standing for that port
};
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class MatchServerStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(MatchServerStart, PrintsTheStartUpTextsAndListensOrRefuses) {
  const StartCase& c = GetParam();
  // A port held by a listening socket of this process.
  asio::io_context ioc;
  // Stays open until the test ends. The case "port_taken" needs the port to be busy for as long as
  // the server tries to bind it.
  tcp::acceptor holder(ioc, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
  const std::string taken = std::to_string(holder.local_endpoint().port());
  auto fill = [&](std::string text) {
    // Replaces every occurrence, since the message of "port_taken" names the port twice. The 7 is
    // the length of "{taken}", and the loop ends because a port number cannot contain the
    // placeholder.
    for (size_t p; (p = text.find("{taken}")) != std::string::npos;) text.replace(p, 7, taken);
    return text;
  };
  // The case's own arguments last, so that one may lack its value.
  std::vector<std::string> args{"--wait-timeout", "0.2"};
  for (const std::string& a : c.args) args.push_back(fill(a));
  Child server("match_server", args, ChildOptions{{}, "", 10.0});
  // Both outcomes exit with 1, refusing to start and giving up for lack of players. The printed
  // lines below tell them apart.
  EXPECT_EQ(server.wait(), 1) << server.describe();
  EXPECT_EQ(server.err(), fill(c.err)) << server.describe();
  if (*c.line == 0) {
    EXPECT_EQ(server.out(), "") << server.describe();
    return;
  }
  std::vector<std::string> lines;
  // Group 1 is the port and group 2 the rest of the line. A std::smatch points into the text it
  // matched, so `lines` must stay alive and unchanged while m is in use.
  std::smatch m = find_line(server.out(), R"(\[server\] listening on ws://127\.0\.0\.1:(\d+) (.*))", &lines);
  ASSERT_FALSE(m.empty()) << server.describe();
  // The line must show the port the system chose, not the 0 that was asked for.
  EXPECT_GT(std::stoi(m[1]), 0);
  EXPECT_EQ(m[2].str(), c.line);
  // The wait of 0.2 s is printed without decimals, hence "0 s".
  EXPECT_TRUE(has_line(server.out(), "[server] nobody came within 0 s — giving up")) << server.describe();
}

// The end of the unknown-map message, shared by two rows. It lists the packaged maps, so adding
// one means changing it here.
const char* const PACKAGED = "(packaged maps: map_1v1, map_2v2, map_3v3)";

// The refusals show three error codes: 1 for bad game data, 2 for a wrong player count and 3 for a
// port that cannot be bound. Unknown arguments are skipped one at a time, so "--colour red" gives
// two warnings, the second for "red", and the --port after them still counts.
INSTANTIATE_TEST_SUITE_P(
    Table, MatchServerStart,
    ::testing::Values(
        StartCase{"port_0_binds_a_free_port", {"--port", "0"}, "— map_1v1, waiting for 2 players (time scale x1)", ""},
        StartCase{"port_abc_reads_as_0", {"--port", "abc"}, "— map_1v1, waiting for 2 players (time scale x1)", ""},
        StartCase{"time_scale_0_counts_as_a_hundredth",
                  {"--port", "0", "--time-scale", "0"},
                  "— map_1v1, waiting for 2 players (time scale x0.01)",
                  ""},
        StartCase{"fractional_time_scale",
                  {"--port", "0", "--time-scale", "2.5"},
                  "— map_1v1, waiting for 2 players (time scale x2.5)",
                  ""},
        StartCase{"seats_of_the_map", {"--port", "0", "--map", "map_2v2"},
                  "— map_2v2, waiting for 4 players (time scale x1)", ""},
        StartCase{"unknown_option_and_its_value_are_skipped",
                  {"--colour", "red", "--port", "0"},
                  "— map_1v1, waiting for 2 players (time scale x1)",
                  "unknown option or missing value: --colour\nunknown option or missing value: red\n"},
        StartCase{"option_without_its_value",
                  {"--port", "0", "--linger"},
                  "— map_1v1, waiting for 2 players (time scale x1)",
                  "unknown option or missing value: --linger\n"},
        StartCase{"player_count_not_the_maps",
                  {"--port", "0", "--map", "map_2v2", "--players", "2"},
                  "",
                  "match server: map 'map_2v2' seats 4 players, not 2\n"
                  "[server] cannot start on 127.0.0.1:0 (error 2)\n"},
        StartCase{"unknown_map", {"--port", "0", "--map", "map_9v9"}, "",
                  std::string("match server: invalid game data: unknown map 'map_9v9' ") + PACKAGED +
                      "\n[server] cannot start on 127.0.0.1:0 (error 1)\n"},
        StartCase{"map_given_as_a_path", {"--port", "0", "--map", "../data/maps/map_1v1"}, "",
                  std::string("match server: invalid game data: unknown map '../data/maps/map_1v1' ") + PACKAGED +
                      "\n[server] cannot start on 127.0.0.1:0 (error 1)\n"},
        StartCase{"port_taken", {"--port", "{taken}"}, "",
                  "match server: cannot listen on 127.0.0.1:{taken}: Address already in use\n"
                  "[server] cannot start on 127.0.0.1:{taken} (error 3)\n"}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

// --- match server: the result report ----------------------------------------------------------

struct ReportCase {
  // One server that nobody joins, with a report address and perhaps a secret. An absent target
  // means the receiver must get nothing, either because no address is usable or because the report
  // goes to a dead port.
  const char* name;
  std::string url;  ///< "{port}" stands for the receiver's port, "{closed}" for one nothing listens on
  std::vector<std::string> args;
  std::optional<std::string> env_secret;
  std::optional<std::string> target;  ///< the path posted to; nothing posted when absent
  std::string header_secret;
  std::string error_prefix;  ///< the start of an error line; none expected when empty
};
void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }

class MatchServerReport : public ::testing::TestWithParam<ReportCase> {};

TEST_P(MatchServerReport, PostsOnceWhenTheUrlAllowsIt) {
  const ReportCase& c = GetParam();
  ReportReceiver receiver;
  std::string url = c.url;
  // The placeholders are replaced by length, 6 characters for "{port}" and 8 for "{closed}". The
  // receiver must already exist here, since its port is known only once it is bound.
  if (auto p = url.find("{port}"); p != std::string::npos) url.replace(p, 6, std::to_string(receiver.port()));
  if (auto p = url.find("{closed}"); p != std::string::npos) url.replace(p, 8, std::to_string(closed_port()));
  std::vector<std::string> args{"--port", "0", "--wait-timeout", "0.2", "--match-id", "77"};
  // The option is left out altogether when the row has no address, instead of being passed with an
  // empty value.
  if (!url.empty()) args.insert(args.end(), {"--report-url", url});
  args.insert(args.end(), c.args.begin(), c.args.end());
  ChildOptions o{{}, "", 15.0};
  // Added to the child's environment, not to the command line, because the point of these rows is
  // which of the two sources is used.
  if (c.env_secret) o.env.emplace_back(SECRET_VAR, *c.env_secret);

  Child server("match_server", args, o);
  // The same code in every row: whether the report was delivered, refused or not wanted does not
  // change how the match itself ended.
  EXPECT_EQ(server.wait(), 1) << server.describe();
  EXPECT_TRUE(has_line(server.out(), "[server] nobody came within 0 s — giving up")) << server.describe();

  // Read after the server has exited, so a late second post cannot be missed by the count below.
  const auto requests = receiver.requests();
  if (c.target) {
    ASSERT_EQ(requests.size(), 1u) << server.describe();
    // A match that never started has no winner, written as -1, and a duration of 0.0. Both teams
    // are listed all the same.
    expect_report(requests[0], *c.target, c.header_secret,
                  {{"match_id", 77}, {"winner_team", -1}, {"duration_s", 0.0}, {"reason", "never_started"},
                   {"teams", {0, 1}}});
    EXPECT_TRUE(has_line(server.out(), "[server] result reported (never_started, winner -1) -> HTTP 200"))
        << server.describe();
  } else {
    EXPECT_TRUE(requests.empty());
    EXPECT_EQ(server.out().find("result reported"), std::string::npos) << server.describe();
  }
  if (c.error_prefix.empty()) {
    EXPECT_EQ(server.err(), "") << server.describe();
  } else {
    const std::string e = server.err();
    // One problem must give one line. The prefix check alone would let further errors pass
    // unnoticed.
    EXPECT_EQ(lines_of(e).size(), 1u) << server.describe();
    EXPECT_EQ(e.rfind(c.error_prefix, 0), 0u) << "want a line starting with: " << c.error_prefix << "\n"
                                              << server.describe();
  }
  // Looks for both secrets, so the one from the environment must stay out of the output even when
  // the option replaced it. Empty ones are skipped, because find() reports an empty text at
  // position 0 and the check would fail.
  for (const std::string& secret : {c.env_secret.value_or(""), c.header_secret})
    if (!secret.empty()) {
      EXPECT_EQ(server.out().find(secret), std::string::npos) << "secret printed";
      EXPECT_EQ(server.err().find(secret), std::string::npos) << "secret printed";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, MatchServerReport,
    ::testing::Values(
        ReportCase{"no_url_posts_nothing", "", {}, "env-secret-1", std::nullopt, "", ""},
        ReportCase{"encrypted_scheme_is_refused",
                   "https://127.0.0.1:{port}/result",
                   {},
                   std::nullopt,
                   std::nullopt,
                   "",
                   "[server] --report-url must be http:// (got https://127.0.0.1:"},
        ReportCase{"url_without_path_posts_to_the_root", "http://127.0.0.1:{port}", {}, std::nullopt, "/", "", ""},
        ReportCase{"path_and_query_are_kept",
                   "http://127.0.0.1:{port}/api/matches/77/result?v=1",
                   {},
                   std::nullopt,
                   "/api/matches/77/result?v=1",
                   "",
                   ""},
        ReportCase{"secret_from_the_environment",
                   "http://127.0.0.1:{port}/r",
                   {},
                   "env-secret-5c1d",
                   "/r",
                   "env-secret-5c1d",
                   ""},
        ReportCase{"secret_option_before_the_environment",
                   "http://127.0.0.1:{port}/r",
                   {"--report-secret", "opt-secret-77aa"},
                   "env-secret-5c1d",
                   "/r",
                   "opt-secret-77aa",
                   ""},
        ReportCase{"receiver_not_listening",
                   "http://127.0.0.1:{closed}/r",
                   {"--report-retry-for", "0"},
                   std::nullopt,
                   std::nullopt,
                   "",
                   "[server] result report: "}),
    [](const ::testing::TestParamInfo<ReportCase>& info) { return std::string(info.param.name); });

// A report the receiver did not take is sent again, with growing pauses,
// until it is taken or the retry time is spent; the match's end is not
// held up meanwhile.
TEST(MatchServerReportRetry, ARefusedReportIsSentAgainUntilTaken) {
  // Refuses two posts and takes the third: 503, 503, 200. The retry time of 60 s is far longer
  // than the two pauses of 0.5 s and 1.0 s, so it cannot be what ends the tries.
  ReportReceiver receiver(2);
  Child server("match_server",
               {"--port", "0", "--wait-timeout", "0.2", "--match-id", "77", "--report-url", receiver.url("/r"),
                "--report-retry-for", "60"},
               ChildOptions{{}, "", 30.0});
  EXPECT_EQ(server.wait(), 1) << server.describe();
  const auto requests = receiver.requests();
  ASSERT_EQ(requests.size(), 3u) << server.describe();
  // The receiver must be able to recognise a repeated report, so the body may not change between
  // tries.
  for (const auto& r : requests) EXPECT_EQ(r.body, requests[0].body) << "the same report each time";
  const std::string out = server.out(), err = server.err();
  EXPECT_EQ(count_lines_containing(out, "[server] result reported (never_started, winner -1) -> HTTP 503"), 2) << out;
  EXPECT_TRUE(has_line(out, "[server] result reported (never_started, winner -1) -> HTTP 200")) << out;
  EXPECT_TRUE(has_line(err, "[server] result report not delivered; trying again in 0.5 s")) << err;
  EXPECT_TRUE(has_line(err, "[server] result report not delivered; trying again in 1.0 s")) << err;
  EXPECT_EQ(err.find("given up"), std::string::npos) << err;
}

TEST(MatchServerReportRetry, AReceiverThatStaysDownIsGivenUpAfterTheRetryTime) {
  // With the pauses seen in the test above, the tries fall at about 0 s and 0.5 s. The next pause
  // of 1.0 s would end near 1.5 s, past the 1.2 s allowed, so two failures are expected.
  Child server("match_server",
               {"--port", "0", "--wait-timeout", "0.2", "--match-id", "77", "--report-url",
                "http://127.0.0.1:" + std::to_string(closed_port()) + "/r", "--report-retry-for", "1.2"},
               ChildOptions{{}, "", 30.0});
  EXPECT_EQ(server.wait(), 1) << server.describe();
  const std::string err = server.err();
  EXPECT_EQ(count_lines_containing(err, "[server] result report: connection failed"), 2) << err;
  EXPECT_TRUE(has_line(err, "[server] result report given up after 2 tries in 1 s")) << err;
}

// --- match server: abandoned and deserted matches ---------------------------------------------

struct EndCase {
  // One way for a running match to end without a victory. The log line is a regular expression, so
  // its brackets and parentheses have to be escaped.
  const char* name;
  const char* abandon_timeout;
  bool both_leave;         ///< else only seat 1 leaves
  const char* log_line;    ///< a regular expression for the line that tells the end
  const char* reason;
  // The team the report must name, or -1 when nobody was left to win.
  int64_t winner;
  bool lingers;            ///< stays up for the linger time after the line, else ends at once
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class MatchServerEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(MatchServerEnd, ReportsOnceAndExitsWith1) {
  const EndCase& c = GetParam();
  ReportReceiver receiver;
  // The lingering is measured in real seconds below. It must not shrink with the time scale: at a
  // scale of 10 the server still has to stay about 1.5 s, not 0.15 s.
  Child server("match_server",
               {"--port", "0", "--time-scale", FAST, "--linger", "1.5", "--abandon-timeout", c.abandon_timeout,
                "--report-url", receiver.url("/result")},
               ChildOptions{{}, "", 20.0});
  const int port = server.listening_port();
  ASSERT_NE(port, 0) << server.describe();
  // The case "a_team_stays_away" expects team 1 to forfeit once the second client leaves, so the
  // second must sit in seat 1. Keep the order of these two calls.
  auto first = dial(port, "");
  auto second = dial(port, "");
  ASSERT_TRUE(poll_until({first.get(), second.get()},
                         [&] { return first->status == Status::PLAYING && second->status == Status::PLAYING; }))
      << server.describe();
  // The clients' own status is not enough: a client leaving before the server has logged the start
  // would test another ending.
  ASSERT_TRUE(server.wait_for_output("[server] all players joined — match started")) << server.describe();
  second->close();
  if (c.both_leave) first->close();

  std::vector<std::string> lines;
  // The zero time point stands for "not seen yet". The callback below and the check after it both
  // rely on that.
  Clock::time_point line_seen{};
  // The callback runs again and again while the server is alive. It keeps polling the client that
  // may have stayed, and it notes the moment the closing line first appears.
  const int code = server.wait([&] {
    first->poll();
    if (line_seen == Clock::time_point{} && !find_line(server.out(), c.log_line, &lines).empty())
      line_seen = Clock::now();
  });
  EXPECT_EQ(code, 1) << server.describe();
  EXPECT_FALSE(find_line(server.out(), c.log_line, &lines).empty()) << "want: " << c.log_line << "\n"
                                                                    << server.describe();
  // Skipped when the line was not seen in time, since a duration counted from the zero time point
  // would mean nothing.
  if (line_seen != Clock::time_point{}) {
    // The line is noticed a little after it was printed, which makes this shorter than the real
    // stay. That is why 1.3 s is accepted for a linger of 1.5 s, while a server that ends at once
    // must stay below 1.0 s.
    const double stayed = std::chrono::duration<double>(server.ended_at() - line_seen).count();
    if (c.lingers) {
      EXPECT_GE(stayed, 1.3) << server.describe();
    } else {
      EXPECT_LT(stayed, 1.0) << server.describe();
    }
  }
  const auto requests = receiver.requests();
  ASSERT_EQ(requests.size(), 1u) << server.describe();
  const Value body = parse_json(requests[0].body);
  EXPECT_EQ(read_text(body, "reason"), c.reason) << requests[0].body;
  EXPECT_TRUE(same_value(member(body, "winner_team"), c.winner)) << requests[0].body;
  // Only the kind is checked, because the length of the match depends on real time. It must be
  // written as a decimal number even when it is whole.
  EXPECT_TRUE(member(body, "duration_s").is_number_float()) << requests[0].body;
  EXPECT_TRUE(has_line(server.out(), std::string("[server] result reported (") + c.reason + ", winner " +
                                         std::to_string(c.winner) + ") -> HTTP 200"))
      << server.describe();
}

// When both clients leave, either team may be the first whose absence is noticed, so the pattern
// takes team 0 or 1. An abandon timeout of 0 or below turns forfeits off; the match then ends as
// "deserted", without lingering.
INSTANTIATE_TEST_SUITE_P(
    Table, MatchServerEnd,
    ::testing::Values(
        EndCase{"a_team_stays_away", "1", false,
                R"(\[server\] team 1 forfeits — nobody came back within 1 s \(winner team 0\))", "abandoned", 0,
                true},
        EndCase{"everybody_stays_away_with_abandonment_on", "1", true,
                R"(\[server\] team [01] forfeits — nobody came back within 1 s \(winner team -1\))", "abandoned", -1,
                true},
        EndCase{"everybody_leaves_with_abandonment_off", "0", true,
                R"(\[server\] every client left before the end — aborting)", "deserted", -1, false},
        EndCase{"negative_abandon_timeout_turns_it_off", "-3", true,
                R"(\[server\] every client left before the end — aborting)", "deserted", -1, false}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

// --- bot runner: failures -----------------------------------------------------------------

struct RunnerFailure {
  // One way for the bot runner to fail, with the single line it must print about it.
  const char* name;
  std::vector<std::string> args;  ///< "{closed}" stands for a port nothing listens on
  std::string error_line;         ///< the whole error line, or its start when it ends with "…"
  bool needs_server;              ///< "{server}" stands for a seated server's URL
};
void PrintTo(const RunnerFailure& c, std::ostream* os) { *os << c.name; }

class BotRunnerFails : public ::testing::TestWithParam<RunnerFailure> {};

TEST_P(BotRunnerFails, ExitsWith1) {
  const RunnerFailure& c = GetParam();
  ScratchDir dir;
  std::unique_ptr<Child> server;
  std::string server_url;
  // Only the rows that use "{server}" pay for a server. Its seats file names two tokens, so one
  // runner alone cannot get the match going.
  if (c.needs_server) {
    const std::string seats = dir.file("seats.json");
    write_all(seats, R"([{"token": "good-1", "slot": 0}, {"token": "good-2", "slot": 1}])");
    server = std::make_unique<Child>("match_server", std::vector<std::string>{"--port", "0", "--seats-file", seats},
                                     ChildOptions{{}, "", 20.0});
    const int port = server->listening_port();
    ASSERT_NE(port, 0) << server->describe();
    server_url = ws_url(port);
  }
  std::vector<std::string> args = c.args;
  for (std::string& a : args) {
    // Copies are edited because the row itself is const. "{closed}" may stand inside an address,
    // while "{server}" has to be the whole argument.
    if (auto p = a.find("{closed}"); p != std::string::npos) a.replace(p, 8, std::to_string(closed_port()));
    if (a == "{server}") a = server_url;
  }
  Child runner("bot_runner", args, ChildOptions{{}, "", 15.0});
  EXPECT_EQ(runner.wait(), 1) << runner.describe();
  const std::vector<std::string> errors = lines_of(runner.err());
  // An ASSERT, since errors[0] is read below and a runner that printed nothing would leave the
  // list empty.
  ASSERT_EQ(errors.size(), 1u) << runner.describe();
  // The ellipsis takes several bytes in UTF-8, so its length is taken from the string instead of
  // being counted as one character.
  const std::string ellipsis = "…";
  // The size comparison must come first: the sizes are unsigned, and for a shorter line the
  // subtraction would wrap around to a huge position.
  if (c.error_line.size() > ellipsis.size() &&
      c.error_line.compare(c.error_line.size() - ellipsis.size(), ellipsis.size(), ellipsis) == 0) {
    const std::string prefix = c.error_line.substr(0, c.error_line.size() - ellipsis.size());
    EXPECT_EQ(errors[0].rfind(prefix, 0), 0u) << runner.describe();
  } else {
    EXPECT_EQ(errors[0], c.error_line) << runner.describe();
  }
}

// "gives_up_at_its_timeout" uses a good token but no second player comes, so the match does not
// start and the runner's own 1 s limit ends it. The bad token is refused by the server, whose
// reason must reach the runner's message.
INSTANTIATE_TEST_SUITE_P(
    Table, BotRunnerFails,
    ::testing::Values(
        RunnerFailure{"malformed_url", {"--url", "nowhere"}, "[bot] cannot open nowhere (error …", false},
        RunnerFailure{"nothing_listening", {"--url", "ws://127.0.0.1:{closed}/"}, "[bot] connection lost", false},
        RunnerFailure{"kicked_for_a_bad_token",
                      {"--url", "{server}", "--name", "intruder", "--token", "bad"},
                      "[intruder] connection lost — kicked: invalid join token",
                      true},
        RunnerFailure{"gives_up_at_its_timeout",
                      {"--url", "{server}", "--name", "early", "--token", "good-1", "--timeout", "1"},
                      "[early] timeout after 1 s",
                      true}),
    [](const ::testing::TestParamInfo<RunnerFailure>& info) { return std::string(info.param.name); });

// --- balance runner: presets ---------------------------------------------------------------

TEST(BalanceRunnerPresets, UnknownPresetStopsBeforeAnyMatch) {
  ScratchDir cwd;
  // The empty item between the two commas is not what the error names; it names "foo". The valid
  // preset in front must not lead to a match being played first.
  Child runner("balance_runner", {"--comps", "mixed,,foo", "--runs", "1"}, ChildOptions{{}, cwd.str(), 10.0});
  EXPECT_EQ(runner.wait(), 1) << runner.describe();
  EXPECT_EQ(runner.err(),
            "[balance] unknown comp preset 'foo' (have: fighter, shooter, rider, ram, mixed, siege, army, idle)\n")
      << runner.describe();
  EXPECT_EQ(runner.out(), "");
  // The output folder is relative to the working folder, and a refused batch must not leave even
  // an empty one behind.
  EXPECT_FALSE(fs::exists(cwd.file("balance_out")));
}

// --- whole matches -----------------------------------------------------------------------------

// Parameterised only so that these tests come after every other one and
// their runs have the most time to finish while the others run.
class HeadlessLongRuns : public ::testing::TestWithParam<int> {};

TEST_P(HeadlessLongRuns, VictoryReportsTheWinnerAndExitsWith0) {
  // Usually started long ago by SetUp(), so much of the match may be over already. wait() then
  // covers just the remainder.
  VictoryRun& run = LongRuns::instance->victory();
  Child& server = *run.server;
  // 0 is the exit code of a match played to its end. The aborted and abandoned ones in this file
  // exit with 1.
  EXPECT_EQ(server.wait(), 0) << server.describe();
  const std::string out = server.out();
  EXPECT_FALSE(fs::exists(run.seats));
  for (const char* line : {"[server] slot 0 played by a attacker bot (head start 0 s)",
                           "[server] slot 1 played by a idle bot (head start 3 s)",
                           "[server] all players joined — match started"})
    EXPECT_TRUE(has_line(out, line)) << "want: " << line << "\n" << server.describe();
  std::vector<std::string> lines;
  std::smatch listening = find_line(
      out,
      R"(\[server\] listening on ws://127\.0\.0\.1:\d+ — map_1v1, )"
      R"(waiting for 2 players \(time scale x10, authenticated\))",
      &lines);
  EXPECT_FALSE(listening.empty()) << server.describe();
  // The tick of the last step is captured, so that the reported duration can be checked against
  // what the server itself logged.
  std::smatch over = find_line(out, R"(\[server\] match over — winner team 0 \(tick (\d+)\))", &lines);
  ASSERT_FALSE(over.empty()) << server.describe();
  const int64_t tick = std::stoll(over[1]);
  EXPECT_TRUE(has_line(out, "[server] result reported (victory, winner 0) -> HTTP 200")) << server.describe();
  EXPECT_EQ(out.find(VictoryRun::SECRET), std::string::npos);
  EXPECT_EQ(server.err().find(VictoryRun::SECRET), std::string::npos);

  const auto requests = run.receiver.requests();
  ASSERT_EQ(requests.size(), 1u);
  // The duration follows from the tick at 20 ticks per match second, rounded to one decimal. Tick
  // 2405 gives 120.25 s; times 10 is 1202.5, which rounds to 1203, so 120.3 is expected. The time
  // scale does not enter, because the report counts match time.
  expect_report(requests[0], "/matches/42/result", VictoryRun::SECRET,
                {{"match_id", 42},
                 {"winner_team", 0},
                 {"duration_s", std::round(static_cast<double>(tick) / 20.0 * 10.0) / 10.0},
                 {"reason", "victory"},
                 {"teams", {0, 1}}});
}

TEST_P(HeadlessLongRuns, BotRunnersPlayToTheEndAndExitWithTheOutcome) {
  RunnersRun& run = LongRuns::instance->runners();
  // Must come first: with port 0 the constructor returned before creating the runners, and the
  // references below would be taken from null pointers.
  ASSERT_NE(run.port, 0) << run.server->describe();
  Child& red = *run.attacker;
  Child& idle = *run.idle;
  // A runner exits with 0 when its team wins and with 2 when it loses, which leaves 1 for failures
  // such as a timeout.
  EXPECT_EQ(red.wait(), 0) << red.describe();
  EXPECT_EQ(idle.wait(), 2) << idle.describe();
  EXPECT_EQ(run.server->wait(), 0) << run.server->describe();

  const std::string url = ws_url(run.port);
  std::vector<std::string> lines;
  EXPECT_EQ(lines_of(red.out()).at(0), "[red] connecting to " + url + " as attacker") << red.describe();
  std::smatch red_seat =
      find_line(red.out(), R"(\[red\] match started — I am player ([01]) \(team ([01])\))", &lines);
  ASSERT_FALSE(red_seat.empty()) << red.describe();
  // With open seating either runner may get seat 0. The team is therefore read from red's own line
  // and used in the checks below instead of being fixed.
  const std::string red_team = red_seat[2];
  EXPECT_EQ(count_lines_containing(red.out(), "[red] phase WAVE_1"), 1) << red.describe();
  // Both searches must stop at the same place, so no other phase was printed before WAVE_1. The
  // count on the line before rules out that both simply found nothing.
  EXPECT_EQ(red.out().find("[red] phase "), red.out().find("[red] phase WAVE_1")) << "the first phase printed";
  EXPECT_TRUE(has_line(red.out(), "[red] phase AWAIT_VICTORY")) << red.describe();
  EXPECT_TRUE(has_line(red.out(), "[red] match over — VICTORY (winner team " + red_team + ")")) << red.describe();

  EXPECT_EQ(lines_of(idle.out()).at(0), "[bot] connecting to " + url + " as idle") << idle.describe();
  EXPECT_FALSE(find_line(idle.out(), R"(\[bot\] match started — I am player [01] \(team [01]\))", &lines).empty())
      << idle.describe();
  EXPECT_EQ(idle.out().find("phase"), std::string::npos) << "an idle runner prints no phases";
  // The loser must name the other side's team as the winner, so both runners agree on the result.
  EXPECT_TRUE(has_line(idle.out(), "[bot] match over — defeat (winner team " + red_team + ")")) << idle.describe();
  EXPECT_EQ(red.err(), "");
  EXPECT_EQ(idle.err(), "");
}

TEST_P(HeadlessLongRuns, BotRunnerDropsAndDialsBackInOnce) {
  RedialRun& run = LongRuns::instance->redial();
  ASSERT_NE(run.port, 0) << run.server->describe();
  Child& red = *run.red;
  Child& blue = *run.blue;
  // Both runners end by their own timeout, which counts as a failure, and the server exits with 1
  // because the match was not finished.
  EXPECT_EQ(red.wait(), 1) << red.describe();
  EXPECT_EQ(blue.wait(), 1) << blue.describe();
  EXPECT_EQ(run.server->wait(), 1) << run.server->describe();

  const std::vector<std::string> out = lines_of(red.out());
  // Gives the index of the first line that matches the pattern as a whole, or -1. As the indexes
  // must rise strictly from 0 or more, a missing step fails by itself.
  auto index_of = [&](const std::string& pattern) {
    const std::regex re(pattern);
    for (size_t i = 0; i < out.size(); ++i)
      if (std::regex_match(out[i], re)) return static_cast<int>(i);
    return -1;
  };
  const int started = index_of(R"(\[red\] match started — I am player 0 \(team 0\))");
  const int dropping = index_of(R"(\[red\] dropping the connection on purpose)");
  const int dialling = index_of(R"(\[red\] dialling back in with the same token)");
  // The tick must not be 0: red has to come back into the match that went on without it, not into
  // a new one.
  const int back = index_of(R"(\[red\] back in the match \(player 0, tick [1-9]\d*\))");
  EXPECT_GE(started, 0) << red.describe();
  EXPECT_GT(dropping, started) << red.describe();
  EXPECT_GT(dialling, dropping) << red.describe();
  EXPECT_GT(back, dialling) << red.describe();
  // The reconnected runner must not start its drop timer again, or it would leave and return until
  // its timeout.
  EXPECT_EQ(count_lines_containing(red.out(), "dropping"), 1) << red.describe();
  EXPECT_EQ(count_lines_containing(red.out(), "dialling back"), 1) << red.describe();
  EXPECT_EQ(red.err(), "[red] timeout after 4 s\n") << red.describe();

  EXPECT_EQ(count_lines_containing(blue.out(), "dropping"), 0) << blue.describe();
  EXPECT_TRUE(has_line(blue.out(), "[blue] match started — I am player 1 (team 1)")) << blue.describe();
  EXPECT_EQ(blue.err(), "[blue] timeout after 8 s\n") << blue.describe();
}

TEST_P(HeadlessLongRuns, BalanceRunnerWritesTheSameFileForTheSameOptions) {
  BalanceRuns& run = LongRuns::instance->balance();
  // The name is made of the map, the two presets and the seed. Map and seed were not given, so it
  // also fixes their defaults, map_1v1 and 1.
  const std::string name = "balance_out/map_1v1_mixed-idle_seed1.json";
  std::string texts[2];
  // Pointers to the two folders and children, in the same order, so that one loop can check both
  // batches.
  ScratchDir* dirs[2] = {&run.first_dir, &run.second_dir};
  Child* children[2] = {run.first.get(), run.second.get()};
  for (int k = 0; k < 2; ++k) {
    Child& c = *children[k];
    SCOPED_TRACE(k == 0 ? "first batch" : "second batch");
    ASSERT_EQ(c.wait(), 0) << c.describe();
    // A port taken by another program is logged and the next one is tried;
    // nothing else may reach the error stream.
    static const std::regex retry(R"(match server: cannot listen on 127\.0\.0\.1:\d+: Address already in use)");
    // Every line is matched as a whole, so a different error cannot hide behind the beginning of a
    // permitted one.
    for (const std::string& line : lines_of(c.err()))
      EXPECT_TRUE(std::regex_match(line, retry)) << line << "\n" << c.describe();
    EXPECT_TRUE(has_line(c.out(), "[balance] wrote " + name + " (2 matches)")) << c.describe();
    std::vector<std::string> in_folder;
    for (const auto& e : fs::directory_iterator(dirs[k]->file("balance_out")))
      in_folder.push_back(e.path().filename().string());
    // Lists the whole folder, so a temporary or second file left beside the result fails the test.
    EXPECT_EQ(in_folder, std::vector<std::string>{"map_1v1_mixed-idle_seed1.json"});
    texts[k] = read_text_file(dirs[k]->file(name));
  }
  EXPECT_FALSE(texts[0].empty());
  // The batches differed in working folder and base port, so neither of these may find its way
  // into the file, nor may a clock time or other chance value.
  EXPECT_EQ(texts[0], texts[1]) << "two batches with the same options differ";

  // Indented with tabs, one per level.
  const Value out = parse_json(texts[0]);
  ASSERT_TRUE(out.is_object()) << texts[0];
  // dump() writes no newline at its end, so those that close the file are taken off before the
  // comparison.
  std::string body = texts[0];
  while (!body.empty() && body.back() == '\n') body.pop_back();
  EXPECT_EQ(body, out.dump(1, '\t'));

  EXPECT_EQ(keys_of(out), (std::vector<std::string>{"map", "comps", "seed", "runs", "matches"}));
  EXPECT_TRUE(same_value(member(out, "map"), "map_1v1"));
  EXPECT_TRUE(same_value(member(out, "comps"), Value{"mixed", "idle"}));
  EXPECT_TRUE(same_value(member(out, "seed"), 1));
  EXPECT_TRUE(same_value(member(out, "runs"), 2));
  const Value& matches = member(out, "matches");
  // An ASSERT, because the loop below indexes both matches.
  ASSERT_TRUE(matches.is_array() && matches.size() == 2);

  // Taken from the first batch alone; the files were just found equal. Line i must belong to run
  // i, so nothing may be printed before the run lines.
  const std::vector<std::string> summary = lines_of(run.first->out());
  const std::vector<std::string> player_keys{"slot", "team", "comp", "alive", "gold_left", "stats", "unit_grades",
                                             "building_grades", "hero_level", "hero_xp", "dragon_charges_left",
                                             "bot_rebuilds", "bot_casts", "bot_dragon_strikes", "bot_phase"};
  // The counters each player must have, in the order they are written. The idle player has them as
  // well, with empty or zero values.
  const std::vector<std::string> stats_keys{"gold_earned",  "gold_spent",   "bravery_spent", "units_created",
                                            "units_lost",   "units_killed", "camps_captured"};
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE("run " + std::to_string(i));
    const Value& m = matches[i];
    EXPECT_EQ(keys_of(m), (std::vector<std::string>{"run", "winner_team", "duration_s", "reason", "players"}));
    // Runs count from 0 in the file but from 1 in the printed line, which is why i + 1 is used
    // further down.
    EXPECT_TRUE(same_value(member(m, "run"), static_cast<int64_t>(i)));
    // No team wins a match that is stopped by the limit, although one of them played and the other
    // stood still.
    EXPECT_TRUE(same_value(member(m, "winner_team"), -1));
    // A match stopped at the limit does not run on.
    EXPECT_TRUE(same_value(member(m, "duration_s"), 60.0)) << member(m, "duration_s").dump();
    EXPECT_EQ(read_text(m, "reason"), "timeout");
    const Value& players = member(m, "players");
    ASSERT_TRUE(players.is_array() && players.size() == 2);
    for (size_t s = 0; s < 2; ++s) {
      EXPECT_EQ(keys_of(players[s]), player_keys);
      EXPECT_EQ(keys_of(member(players[s], "stats")), stats_keys);
      EXPECT_TRUE(same_value(member(players[s], "slot"), static_cast<int64_t>(s)));
      EXPECT_TRUE(same_value(member(players[s], "alive"), true));
    }
    // Seat 0 plays the mixed preset, seat 1 stays idle.
    EXPECT_EQ(read_text(players[0], "comp"), "mixed");
    // units_created maps each kind of unit to a number, so size() counts kinds, not units. The
    // mixed preset must have built at least two kinds.
    EXPECT_GE(object_at(object_at(players[0], "stats"), "units_created").size(), 2u) << players[0].dump();
    const Value& created = object_at(object_at(players[0], "stats"), "units_created");
    for (auto it = created.begin(); it != created.end(); ++it)
      EXPECT_TRUE(it.key() == "fighter" || it.key() == "shooter" || it.key() == "rider") << it.key();
    EXPECT_EQ(read_text(players[1], "comp"), "idle");
    // An idle player does not move on from its first phase, and the summary line below relies on
    // that for its last word.
    EXPECT_EQ(read_text(players[1], "bot_phase"), "WAVE_1");
    EXPECT_TRUE(object_at(object_at(players[1], "stats"), "units_created").empty());
    EXPECT_TRUE(same_value(member(object_at(players[1], "stats"), "bravery_spent"), 0.0));

    // The phase of seat 0 is read from the file and looked for in the printed line, so the two
    // must agree without the test fixing which phase it is.
    const std::string line = "[balance] run " + std::to_string(i + 1) + "/2 — TIMEOUT after 60 s (phases: " +
                             read_text(players[0], "bot_phase") + ", WAVE_1)";
    // The index is checked first, so a missing line becomes a failed expectation instead of a read
    // past the end.
    EXPECT_TRUE(i < summary.size() && summary[i] == line) << "want: " << line << "\n" << run.first->describe();
  }
}

// A single value that no test reads, so each test runs once. The prefix becomes part of the
// suite's name, which is why LongRuns::selected() searches for the suite inside a longer name.
INSTANTIATE_TEST_SUITE_P(WholeMatches, HeadlessLongRuns, ::testing::Values(0),
                         [](const ::testing::TestParamInfo<int>&) { return std::string("real_time"); });

}  // namespace
}  // namespace vh
