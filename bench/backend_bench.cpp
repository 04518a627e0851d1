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
#include <benchmark/benchmark.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <thread>

#include "backend/BackendService.h"
#include "backend/Crypto.h"
#include "backend/HttpServer.h"
#include "backend/MatchLauncher.h"
#include "backend/SqliteStore.h"
#include "core/ProgramPaths.h"
#include "tests/HttpTestClient.h"

using namespace vh;
using namespace vh::backend;
using vh::testing_support::http_call;

namespace {

const char* LOGIN = R"({"email": "bench@example.org", "password": "correct horse"})";
const char* UNKNOWN = R"({"email": "nobody@example.org", "password": "correct horse"})";

/// One service with its own database, loop thread and port.
class Service {
 public:
  explicit Service(int hash_threads) {
    crypto_init();
    dir_ = std::filesystem::temp_directory_path() / ("vh_backend_bench_" + std::to_string(::getpid()) + "_" +
                                                      std::to_string(hash_threads));
    std::filesystem::remove_all(dir_);
    std::string error;
    store_ = SqliteStore::open((dir_ / "db.sqlite3").string(), error);
    if (!store_) throw std::runtime_error(error);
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
    cfg.login_fails_per_account = cfg.login_fails_per_address = int64_t{1} << 40;
    service_ = std::make_unique<BackendService>(*store_, launcher_, cfg, [] {
      timespec ts{};
      clock_gettime(CLOCK_REALTIME, &ts);
      return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
    }, [this] { http_.wake(); });
    if (!(error = service_->load_data()).empty()) throw std::runtime_error(error);
    http_.set_handler([this](const HttpRequest& req, Responder r) { service_->handle(req, std::move(r)); });
    loop_ = std::thread([this] {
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

Service& service(int hash_threads) {
  static std::map<int, std::unique_ptr<Service>> all;
  auto& s = all[hash_threads];
  if (!s) s = std::make_unique<Service>(hash_threads);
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

}  // namespace

BENCHMARK(BM_ReadsAlone)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ReadsDuringLoginFlood)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_LoginsOnPool)->Arg(1)->Arg(2)->Arg(4)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_LoginLatency)->Arg(0)->Arg(1)->UseRealTime()->MinTime(2.0);

BENCHMARK_MAIN();
