// Backend service costs, in this process: the service on a loopback port
// with its own loop thread (as in backend_server), clients on other threads.
//
//   BM_ReadsAlone                  one ladder read (a new connection each),
//                                  nothing else going on
//   BM_ReadsDuringLoginFlood       the same while four connections log in
//                                  with the right password without pause
//   BM_LoginsOnPool/<threads>      four clients logging in at once, with that
//                                  many hashing workers: logins per second
//   BM_LoginLatency/<unknown>      one log-in alone, for a known account (0)
//                                  or an address nobody has (1): both cost
//                                  one Argon2id check
//   BM_KeepAlive/<call>            50 keep-alive connections (from ten
//                                  loopback addresses) sending one call
//                                  after another for 3 s, on a database of
//                                  10,000 accounts (seed_accounts), each
//                                  with about 10 friends and a thread of
//                                  three messages with each: 0 GET /me,
//                                  1 GET /shop, 2 a purchase (POST
//                                  /king/buy of a piece not owned yet, so
//                                  gold moves every time), 3 GET /friends,
//                                  4 a message (POST /messages to a
//                                  friend); counters: calls per second and
//                                  the p50 / p99 latency
//   BM_BesideAbuse/<call>          the same load for 3 s alone, then 3 s
//                                  beside one account sending messages
//                                  without pause and one reading a thread
//                                  of 40,000 long messages without pause,
//                                  on 10,000 accounts with 18 friends each
//                                  and full request lists (100 sent and
//                                  100 received each, seed_full_lists):
//                                  0 GET /me, 1 GET /shop, 2 GET /friends,
//                                  3 GET /notifications; counters: both
//                                  rates, their ratio, both p99s and what
//                                  the two heavy clients got through
//   BM_FriendsLists/<polled>/<threads>
//                                  GET /friends on the same 50 connections
//                                  for 3 s on the full lists of
//                                  BM_BesideAbuse: polled 0 each account's
//                                  first read (a service of its own,
//                                  fresh), 1 after one read of every
//                                  account (the lists kept, as when their
//                                  clients poll them); threads 0 a client
//                                  thread a connection, as BM_KeepAlive,
//                                  5 five client threads each waiting on
//                                  ten of the connections at once (fewer
//                                  wake-ups of sleeping clients, for the
//                                  loop and the clients); counters: calls
//                                  per second, p50, p99, the loop's CPU
//                                  time per call and the share of a core
//                                  it used
#include <benchmark/benchmark.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <tuple>
#include <vector>

#include "backend/BackendService.h"
#include "backend/Crypto.h"
#include "backend/HttpServer.h"
#include "backend/MatchLauncher.h"
#include "backend/SqliteStore.h"
#include "core/KingModel.h"
#include "core/ProgramPaths.h"
#include "tests/HttpTestClient.h"

using namespace vh;
using namespace vh::backend;
using vh::testing_support::http_call;

namespace {

const char* LOGIN = R"({"email": "bench@example.org", "password": "correct horse"})";
const char* UNKNOWN = R"({"email": "nobody@example.org", "password": "correct horse"})";

constexpr int64_t SEEDED_ACCOUNTS = 10000;
constexpr int CONNECTIONS = 50;
constexpr int64_t FRIENDS_EACH = 10;

/// The session token of seeded account `i` (1-based, also its id).
std::string seeded_token(int64_t i) { return "bench-session-" + std::to_string(i); }

/// Accounts with sessions, a second hero, a few king pieces, ratings in
/// every mode, and finished matches between them (the history and the most
/// played hero that /me reads); inside the caller's transaction.
void seed_account_records(Store& store, int64_t n, int64_t now) {
    for (int64_t i = 1; i <= n; ++i) {
      Account a;
      a.pseudo = "Bench" + std::to_string(i);
      a.express = true;
      a.gold = int64_t{1} << 40;  // enough for every purchase of the benchmark
      a.gems = 50;
      a.trophy = 20;
      a.xp = 1000 * (i % 40);
      a.hero = "melee";
      a.friend_code = "b" + std::to_string(i);
      a.created_at = now;
      a.pseudo_skeleton = "bench" + std::to_string(i);
      a.equipped_skin = "king_base";
      const int64_t id = store.create_account(a);
      store.add_session(sha256_hex(seeded_token(i)), id, now);
      store.add_item(id, "hero", "melee");
      if (i % 3 == 0) store.add_item(id, "hero", "tank");
      store.add_item(id, "king_piece", "hair:hair_1");
      store.add_item(id, "standard_piece", "flag:flag_2");
      for (const char* mode : {"1v1", "2v2", "3v3"})
        store.put_rating(Rating{id, mode, 900 + (i * 37) % 400, 12, 7, 5, 0});
    }
    // Half the accounts played one finished 1v1 against their neighbour.
    for (int64_t i = 1; i + 1 <= n; i += 4) {
      MatchRow m;
      m.mode = "1v1";
      m.map = "map_1v1";
      m.ranked = true;
      m.status = "finished";
      m.created_at = m.ended_at = now;
      m.winner_team = 0;
      m.reason = "victory";
      m.id = store.create_match(m);
      for (int64_t s = 0; s < 2; ++s) {
        MatchSeatRow seat;
        seat.match_id = m.id;
        seat.slot = s;
        seat.team = s;
        seat.account_id = i + s;
        seat.pseudo = "Bench" + std::to_string(i + s);
        seat.hero = "melee";
        seat.result = s == 0 ? "win" : "loss";
        store.add_seat(seat);
      }
    }
}

/// Fills the database: the accounts, each with about 10 friends.
void seed_accounts(Store& store, int64_t n, int64_t now) {
  store.transaction([&] {
    seed_account_records(store, n, now);
    // Friends: each account with the five that follow it and the five
    // before it (about 10 friends each), a thread of three messages with
    // each, the last one unread.
    for (int64_t i = 1; i <= n; ++i)
      for (int64_t d = 1; d <= FRIENDS_EACH / 2 && i + d <= n; ++d) {
        store.accept_link(store.add_link(i, i + d, now));
        store.add_message(i, i + d, "Salut !", now);
        store.add_message(i + d, i, "On joue ?", now);
        store.add_message(i, i + d, ":gg:", now);
        store.mark_seen(i, i + d);
      }
    return true;
  });
}

constexpr int64_t FULL_FRIENDS = 18;
constexpr int64_t FULL_REQUESTS = 100;  // sent, and as many received
constexpr int64_t LONG_THREAD = 40000;

/// Fills the database: the accounts, each with 18 friends (the nine that
/// follow it and the nine before it, round the ring of accounts) and one
/// unread message from each, 100 requests sent (to the accounts 10 to 109
/// places on) and so 100 received; accounts 1 and 2 share a thread of
/// 40,000 messages of 500 characters.
void seed_full_lists(Store& store, int64_t n, int64_t now) {
  auto ring = [n](int64_t i) { return (i - 1) % n + 1; };
  store.transaction([&] {
    seed_account_records(store, n, now);
    for (int64_t i = 1; i <= n; ++i) {
      for (int64_t d = 1; d <= FULL_FRIENDS / 2; ++d) {
        store.accept_link(store.add_link(i, ring(i + d), now));
        store.add_message(ring(i + d), i, "On joue ?", now);
      }
      for (int64_t d = FULL_FRIENDS / 2 + 1; d <= FULL_FRIENDS / 2 + FULL_REQUESTS; ++d)
        store.add_link(i, ring(i + d), now);
    }
    const std::string body(500, 'x');
    for (int64_t k = 0; k < LONG_THREAD; ++k) store.add_message(1 + k % 2, 2 - k % 2, body, now);
    return true;
  });
}

enum class Seed { TEN_FRIENDS, FULL_LISTS };

/// One service with its own database, loop thread and port; `accounts`
/// seeded accounts in its database.
class Service {
 public:
  explicit Service(int hash_threads, int64_t accounts = 0, Seed seed = Seed::TEN_FRIENDS) {
    crypto_init();
    dir_ = std::filesystem::temp_directory_path() / ("vh_backend_bench_" + std::to_string(::getpid()) + "_" +
                                                      std::to_string(hash_threads) + "_" + std::to_string(accounts) + "_" +
                                                      std::to_string(static_cast<int>(seed)));
    std::filesystem::remove_all(dir_);
    std::string error;
    store_ = SqliteStore::open((dir_ / "db.sqlite3").string(), error);
    if (!store_) throw std::runtime_error(error);
    if (accounts > 0 && seed == Seed::TEN_FRIENDS) seed_accounts(*store_, accounts, static_cast<int64_t>(std::time(nullptr)));
    if (accounts > 0 && seed == Seed::FULL_LISTS) seed_full_lists(*store_, accounts, static_cast<int64_t>(std::time(nullptr)));
    if (!(error = http_.listen("127.0.0.1", 0, HttpLimits{})).empty()) throw std::runtime_error(error);
    BackendConfig cfg;
    cfg.pow_bits = 0;
    cfg.auto_verify = true;
    cfg.data_dir = packaged_data_dir();
    cfg.outbox_dir = (dir_ / "outbox").string();
    cfg.run_dir = (dir_ / "run").string();
    cfg.report_base = cfg.result_base = "http://127.0.0.1:" + std::to_string(http_.port()) + "/api";
    cfg.hash_threads = hash_threads;
    // Measured here: the hashing, not the throttles.
    cfg.login_tries_per_pair = cfg.login_tries_per_account = cfg.login_tries_per_address = int64_t{1} << 40;
    service_ = std::make_unique<BackendService>(*store_, launcher_, cfg, [] {
      timespec ts{};
      clock_gettime(CLOCK_REALTIME, &ts);
      return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
    }, [this] { http_.wake(); });
    if (!(error = service_->load_data()).empty()) throw std::runtime_error(error);
    http_.set_handler([this](const HttpRequest& req, Responder r) { service_->handle(req, std::move(r)); });
    loop_ = std::thread([this] {
      // Named, so that a profile can tell the service's thread from the clients'.
      pthread_setname_np(pthread_self(), "backend_loop");
      while (!stop_) {
        http_.run_for(0.02);
        service_->tick();
      }
    });
    const std::string pow = R"({"token": ")" + read_text(call("GET", "/api/pow/challenge").json, "token") +
                            R"(", "nonce": "0"})";
    call("POST", "/api/register",
         R"({"email": "bench@example.org", "pseudo": "Bench", "password": "correct horse", "pow": )" + pow + "}");
  }
  ~Service() {
    stop_ = true;
    loop_.join();
    service_.reset();
    http_.stop();
    store_.reset();
    std::filesystem::remove_all(dir_);
  }
  int port() const { return http_.port(); }
  /// CPU seconds the loop thread has used.
  double loop_cpu_s() {
    clockid_t id;
    timespec ts{};
    if (pthread_getcpuclockid(loop_.native_handle(), &id) != 0 || clock_gettime(id, &ts) != 0) return 0;
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
  }
  testing_support::HttpReply call(const std::string& method, const std::string& target, const std::string& body = "") {
    return http_call(http_.port(), method, target, body);
  }

 private:
  std::filesystem::path dir_;
  std::unique_ptr<SqliteStore> store_;
  HttpServer http_;
  MatchLauncher launcher_{"/nonexistent"};
  std::unique_ptr<BackendService> service_;
  std::atomic<bool> stop_{false};
  std::thread loop_;
};

Service& service(int hash_threads, int64_t accounts = 0, Seed seed = Seed::TEN_FRIENDS) {
  static std::map<std::tuple<int, int64_t, Seed>, std::unique_ptr<Service>> all;
  auto& s = all[{hash_threads, accounts, seed}];
  if (!s) s = std::make_unique<Service>(hash_threads, accounts, seed);
  return *s;
}

void read_once(Service& s, benchmark::State& state) {
  if (s.call("GET", "/api/ladder?mode=1v1").status != 200) state.SkipWithError("read failed");
}

void BM_ReadsAlone(benchmark::State& state) {
  Service& s = service(2);
  for (auto _ : state) read_once(s, state);
  state.counters["reads_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ReadsDuringLoginFlood(benchmark::State& state) {
  Service& s = service(2);
  std::atomic<bool> stop{false};
  std::atomic<int64_t> logins{0};
  std::vector<std::thread> flood;
  for (int i = 0; i < 4; ++i)
    flood.emplace_back([&] {
      while (!stop)
        if (s.call("POST", "/api/login", LOGIN).status == 200) ++logins;
    });
  while (logins < 4) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const int64_t before = logins;
  for (auto _ : state) read_once(s, state);
  const int64_t during = logins - before;
  stop = true;
  for (std::thread& t : flood) t.join();
  state.counters["reads_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["logins_per_s"] = benchmark::Counter(static_cast<double>(during), benchmark::Counter::kIsRate);
}

void BM_LoginsOnPool(benchmark::State& state) {
  Service& s = service(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::vector<std::thread> clients;
    for (int i = 0; i < 4; ++i)
      clients.emplace_back([&] {
        if (s.call("POST", "/api/login", LOGIN).status != 200) std::abort();
      });
    for (std::thread& t : clients) t.join();
  }
  state.counters["logins_per_s"] =
      benchmark::Counter(4.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_LoginLatency(benchmark::State& state) {
  Service& s = service(2);
  const bool unknown = state.range(0) == 1;
  for (auto _ : state) {
    const int status = s.call("POST", "/api/login", unknown ? UNKNOWN : LOGIN).status;
    if (status != (unknown ? 401 : 200)) state.SkipWithError("unexpected status");
  }
}

/// The priced king pieces, in catalogue order: the purchases of the write
/// benchmark.
std::vector<std::pair<std::string, std::string>> priced_king_pieces() {
  std::vector<std::pair<std::string, std::string>> out;
  const KingModel kings(packaged_data_dir() + "/" + KingModel::FILE_NAME);
  const auto& cat = kings.catalog();
  for (const std::string& key : cat.keys())
    if (const auto* pieces = cat.slot(key))
      for (const auto& p : *pieces)
        if (p.price > 0 && !(key == "hair" && p.id == "hair_1")) out.emplace_back(key, p.id);
  return out;
}

/// One keep-alive connection sending requests one after another.
class KeepAliveClient {
 public:
  KeepAliveClient(int port, const std::string& from) : stream_(ioc_) {
    namespace asio = boost::asio;
    stream_.socket().open(asio::ip::tcp::v4());
    stream_.socket().bind(asio::ip::tcp::endpoint(asio::ip::make_address(from), 0));
    stream_.connect(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), static_cast<uint16_t>(port)));
  }
  /// The reply's status; 0 when the exchange failed.
  int call(boost::beast::http::verb verb, const std::string& target, const std::string& token, const std::string& body) {
    namespace http = boost::beast::http;
    http::request<http::string_body> req(verb, target, 11);
    req.set(http::field::host, "127.0.0.1");
    req.set(http::field::authorization, "Bearer " + token);
    req.keep_alive(true);
    if (!body.empty()) {
      req.set(http::field::content_type, "application/json");
      req.body() = body;
    }
    req.prepare_payload();
    boost::beast::error_code ec;
    http::write(stream_, req, ec);
    if (ec) return 0;
    http::response<http::string_body> res;
    buffer_.clear();
    http::read(stream_, buffer_, res, ec);
    return ec ? 0 : static_cast<int>(res.result_int());
  }

 private:
  boost::asio::io_context ioc_;
  boost::beast::tcp_stream stream_;
  boost::beast::flat_buffer buffer_;
};

/// Calls on CONNECTIONS keep-alive connections (ten client addresses, five
/// connections each: the service caps the connections of one address),
/// one after another for `seconds`: `one(client, c)` makes connection c's
/// next call and gives its status. The latencies, sorted; the calls that
/// did not answer 200 are counted in `failures`.
std::vector<double> timed_calls(Service& s, double seconds, const std::function<int(KeepAliveClient&, int)>& one,
                                std::atomic<int64_t>& failures, double* loop_cpu = nullptr) {
  std::vector<std::vector<double>> latencies(CONNECTIONS);
  std::atomic<bool> go{false};
  std::vector<std::thread> clients;
  for (int c = 0; c < CONNECTIONS; ++c)
    clients.emplace_back([&, c] {
      KeepAliveClient client(s.port(), "127.0.0." + std::to_string(2 + c % 10));
      while (!go) std::this_thread::yield();
      const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
      for (;;) {
        const auto t0 = std::chrono::steady_clock::now();
        if (t0 >= end) break;
        if (one(client, c) != 200) ++failures;
        latencies[c].push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
      }
    });
  const double cpu_before = s.loop_cpu_s();
  go = true;
  for (std::thread& t : clients) t.join();
  if (loop_cpu) *loop_cpu = s.loop_cpu_s() - cpu_before;
  std::vector<double> all;
  for (const auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
  std::sort(all.begin(), all.end());
  return all;
}

/// GET `target` on CONNECTIONS keep-alive connections (from the same ten
/// client addresses), one call after another on each for `seconds`, each
/// call for the connection's next account as `timed_reads` picks them; the
/// connections are shared by `threads` client threads, each waiting on its
/// connections at once, so that a reply wakes a client thread only when all
/// of its connections wait. A call that does not answer 200 with a JSON
/// object is counted in `failures`. The latencies, sorted.
std::vector<double> shared_thread_reads(Service& s, const char* target, double seconds, int threads,
                                        std::atomic<int64_t>& failures, double* loop_cpu) {
  namespace asio = boost::asio;
  namespace beast = boost::beast;
  namespace http = beast::http;
  using Clock = std::chrono::steady_clock;
  struct Connection {
    explicit Connection(asio::io_context& ioc) : stream(ioc) {}
    beast::tcp_stream stream;
    beast::flat_buffer buffer;
    http::request<http::empty_body> req;
    http::response<http::string_body> res;
    Clock::time_point t0;
    int64_t account = 0, first = 0;
    std::vector<double> latencies;
  };
  std::vector<std::unique_ptr<asio::io_context>> loops;
  std::vector<std::unique_ptr<Connection>> conns;
  for (int t = 0; t < threads; ++t) loops.push_back(std::make_unique<asio::io_context>());
  for (int c = 0; c < CONNECTIONS; ++c) {
    auto& conn = *conns.emplace_back(std::make_unique<Connection>(*loops[static_cast<size_t>(c % threads)]));
    conn.stream.socket().open(asio::ip::tcp::v4());
    conn.stream.socket().bind(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0." + std::to_string(2 + c % 10)), 0));
    conn.stream.connect(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), static_cast<uint16_t>(s.port())));
    conn.first = conn.account = 5 + c;
    conn.req = http::request<http::empty_body>(http::verb::get, target, 11);
    conn.req.set(http::field::host, "127.0.0.1");
    conn.req.keep_alive(true);
  }
  Clock::time_point end;
  std::function<void(Connection&)> next = [&](Connection& conn) {
    conn.t0 = Clock::now();
    if (conn.t0 >= end) return;
    conn.req.set(http::field::authorization, "Bearer " + seeded_token(conn.account));
    conn.account = conn.account + CONNECTIONS > SEEDED_ACCOUNTS ? conn.first : conn.account + CONNECTIONS;
    http::async_write(conn.stream, conn.req, [&](beast::error_code ec, size_t) {
      if (ec) return void(++failures);
      conn.res = {};
      conn.buffer.clear();
      http::async_read(conn.stream, conn.buffer, conn.res, [&](beast::error_code ec2, size_t) {
        if (ec2 || conn.res.result_int() != 200 || conn.res.body().empty() || conn.res.body().front() != '{' ||
            conn.res.body().back() != '}')
          ++failures;
        conn.latencies.push_back(std::chrono::duration<double>(Clock::now() - conn.t0).count());
        if (!ec2) next(conn);
      });
    });
  };
  const double cpu_before = s.loop_cpu_s();
  end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  for (auto& conn : conns) next(*conn);
  std::vector<std::thread> clients;
  for (auto& ioc : loops) clients.emplace_back([&ioc] { ioc->run(); });
  for (std::thread& t : clients) t.join();
  if (loop_cpu) *loop_cpu = s.loop_cpu_s() - cpu_before;
  std::vector<double> all;
  for (const auto& conn : conns) all.insert(all.end(), conn->latencies.begin(), conn->latencies.end());
  std::sort(all.begin(), all.end());
  return all;
}

void BM_KeepAlive(benchmark::State& state) {
  namespace http = boost::beast::http;
  Service& s = service(2, SEEDED_ACCOUNTS);
  const int64_t kind = state.range(0);
  static const auto pieces = priced_king_pieces();
  static std::atomic<int64_t> next_account{1};  // the write benchmark's accounts, fresh at each run
  const double seconds = 3.0;
  for (auto _ : state) {
    std::atomic<int64_t> failures{0};
    // Each connection's account and count of calls.
    std::vector<int64_t> accounts(CONNECTIONS), calls(CONNECTIONS, 0);
    for (int c = 0; c < CONNECTIONS; ++c) accounts[c] = 1 + c;
    auto one = [&](KeepAliveClient& client, int c) {
      int64_t& account = accounts[c];
      int64_t& k = calls[c];
      int status = 0;
      if (kind == 0 || kind == 1 || kind == 3) {
        status = client.call(http::verb::get, kind == 0 ? "/api/me" : kind == 1 ? "/api/shop" : "/api/friends",
                             seeded_token(account), "");
        account = account + CONNECTIONS > SEEDED_ACCOUNTS ? 1 + c : account + CONNECTIONS;
      } else if (kind == 4) {
        // A message to the friend that follows.
        const std::string body =
            R"({"pseudo": "Bench)" + std::to_string(account + 1) + R"(", "body": "Bien joué, on en refait une ?"})";
        status = client.call(http::verb::post, "/api/messages", seeded_token(account), body);
        account = account + CONNECTIONS >= SEEDED_ACCOUNTS ? 1 + c : account + CONNECTIONS;
      } else {
        // Each account buys every priced piece once, then the next one.
        if (k % static_cast<int64_t>(pieces.size()) == 0) account = next_account++;
        const auto& [slot, piece] = pieces[static_cast<size_t>(k++ % static_cast<int64_t>(pieces.size()))];
        const std::string body = R"({"slot": ")" + slot + R"(", "piece": ")" + piece + R"("})";
        status = client.call(http::verb::post, "/api/king/buy", seeded_token((account - 1) % SEEDED_ACCOUNTS + 1), body);
      }
      return status;
    };
    double loop_cpu = 0;
    const std::vector<double> all = timed_calls(s, seconds, one, failures, &loop_cpu);
    if (all.empty() || failures > 0) state.SkipWithError("calls failed");
    if (all.empty()) return;
    state.counters["calls_per_s"] = static_cast<double>(all.size()) / seconds;
    state.counters["p50_ms"] = all[all.size() / 2] * 1e3;
    state.counters["p99_ms"] = all[all.size() * 99 / 100] * 1e3;
    state.counters["failures"] = static_cast<double>(failures);
    // The share of one core the service's loop thread used, and its CPU
    // time per call.
    state.counters["loop_busy"] = loop_cpu / seconds;
    state.counters["loop_us_per_call"] = loop_cpu / static_cast<double>(all.size()) * 1e6;
  }
}

/// Reads of `kind` (0 /me, 1 /shop, 2 /friends, 3 /notifications) for
/// `seconds`, each call for the next account but the four heavy clients';
/// the latencies, sorted.
std::vector<double> timed_reads(Service& s, int64_t kind, double seconds, std::atomic<int64_t>& failures,
                                double* loop_cpu = nullptr) {
  namespace http = boost::beast::http;
  static const char* const PATHS[] = {"/api/me", "/api/shop", "/api/friends", "/api/notifications"};
  std::vector<int64_t> accounts(CONNECTIONS);
  for (int c = 0; c < CONNECTIONS; ++c) accounts[c] = 5 + c;
  return timed_calls(
      s, seconds,
      [&](KeepAliveClient& client, int c) {
        int64_t& account = accounts[c];
        const int status = client.call(http::verb::get, PATHS[kind], seeded_token(account), "");
        account = account + CONNECTIONS > SEEDED_ACCOUNTS ? 5 + c : account + CONNECTIONS;
        return status;
      },
      failures, loop_cpu);
}

void BM_BesideAbuse(benchmark::State& state) {
  namespace http = boost::beast::http;
  Service& s = service(2, SEEDED_ACCOUNTS, Seed::FULL_LISTS);
  const int64_t kind = state.range(0);
  const double seconds = 3.0;
  for (auto _ : state) {
    std::atomic<int64_t> failures{0};
    const std::vector<double> alone = timed_reads(s, kind, seconds, failures);
    // Beside them: account 3 writes to its friend 4 without pause, account 1
    // reads its 40,000-message thread with 2 without pause.
    std::atomic<bool> stop{false};
    std::atomic<int64_t> sent{0}, refused{0}, reads{0};
    std::thread sender([&] {
      KeepAliveClient client(s.port(), "127.0.0.20");
      const std::string body = R"({"pseudo": "Bench4", "body": ")" + std::string(500, 'y') + R"("})";
      while (!stop) {
        const int status = client.call(http::verb::post, "/api/messages", seeded_token(3), body);
        (status == 200 ? sent : refused)++;
      }
    });
    std::thread reader([&] {
      KeepAliveClient client(s.port(), "127.0.0.21");
      while (!stop)
        if (client.call(http::verb::get, "/api/messages/Bench2", seeded_token(1), "") == 200) ++reads;
    });
    while (reads == 0) std::this_thread::yield();
    const int64_t reads_before = reads, sent_before = sent, refused_before = refused;
    const std::vector<double> beside = timed_reads(s, kind, seconds, failures);
    const int64_t reads_during = reads - reads_before, sent_during = sent - sent_before,
                  refused_during = refused - refused_before;
    stop = true;
    sender.join();
    reader.join();
    if (alone.empty() || beside.empty() || failures > 0) state.SkipWithError("calls failed");
    if (alone.empty() || beside.empty()) return;
    const double alone_rate = static_cast<double>(alone.size()) / seconds;
    const double beside_rate = static_cast<double>(beside.size()) / seconds;
    state.counters["alone_per_s"] = alone_rate;
    state.counters["beside_per_s"] = beside_rate;
    state.counters["ratio"] = beside_rate / alone_rate;
    state.counters["alone_p99_ms"] = alone[alone.size() * 99 / 100] * 1e3;
    state.counters["beside_p99_ms"] = beside[beside.size() * 99 / 100] * 1e3;
    state.counters["heavy_reads_per_s"] = static_cast<double>(reads_during) / seconds;
    state.counters["heavy_sent"] = static_cast<double>(sent_during);
    state.counters["heavy_refused_per_s"] = static_cast<double>(refused_during) / seconds;
  }
}

void BM_FriendsLists(benchmark::State& state) {
  namespace http = boost::beast::http;
  const bool polled = state.range(0) == 1;
  // The first reads need lists nobody read yet: a service of their own.
  std::unique_ptr<Service> fresh;
  if (!polled) fresh = std::make_unique<Service>(3, SEEDED_ACCOUNTS, Seed::FULL_LISTS);
  Service& s = polled ? service(2, SEEDED_ACCOUNTS, Seed::FULL_LISTS) : *fresh;
  if (polled) {
    KeepAliveClient client(s.port(), "127.0.0.30");
    for (int64_t a = 1; a <= SEEDED_ACCOUNTS; ++a)
      if (client.call(http::verb::get, "/api/friends", seeded_token(a), "") != 200) state.SkipWithError("read failed");
  }
  for (auto _ : state) {
    std::atomic<int64_t> failures{0};
    double loop_cpu = 0;
    const int threads = static_cast<int>(state.range(1));
    const std::vector<double> all = threads == 0 ? timed_reads(s, 2, 3.0, failures, &loop_cpu)
                                                 : shared_thread_reads(s, "/api/friends", 3.0, threads, failures, &loop_cpu);
    if (all.empty() || failures > 0) state.SkipWithError("calls failed");
    if (all.empty()) return;
    state.counters["calls_per_s"] = static_cast<double>(all.size()) / 3.0;
    state.counters["p50_ms"] = all[all.size() / 2] * 1e3;
    state.counters["p99_ms"] = all[all.size() * 99 / 100] * 1e3;
    state.counters["loop_us_per_call"] = loop_cpu / static_cast<double>(all.size()) * 1e6;
    // Near 1 the loop thread is the limit; well under it, the clients are.
    state.counters["loop_busy"] = loop_cpu / 3.0;
  }
}

}  // namespace

BENCHMARK(BM_ReadsAlone)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ReadsDuringLoginFlood)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_LoginsOnPool)->Arg(1)->Arg(2)->Arg(4)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_LoginLatency)->Arg(0)->Arg(1)->UseRealTime()->MinTime(2.0);

BENCHMARK(BM_KeepAlive)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_BesideAbuse)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_FriendsLists)->Args({0, 0})->Args({1, 0})->Args({1, 5})->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
