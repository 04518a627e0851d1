// The backend service: accounts, heroes, the matchmaking queue, training
// matches and the ladder, over HTTP/1.1 with JSON bodies on the loopback
// interface, paths under /api. It starts one match server per match from its
// own bin/ folder and records the results they post back.
//
// Options (two dashes, name, value), each with a default for local play:
//   --port 8000            port of the service (0 picks a free one)
//   --db ""                database file (default: backend.sqlite3 in the per-user data folder)
//   --pow-bits 18          leading zero bits a proof of work must reach
//   --pow-ttl 120.0        seconds a challenge stays valid
//   --auto-verify 0        1: new accounts count as verified at once
//   --outbox ""            folder for the mails (default: outbox/ beside the database)
//   --run-dir ""           private folder for seats files (default: run/ beside the database)
//   --match-server ""      match server program (default: match_server beside this one)
//   --match-port 8910      first port handed to match servers
//   --match-ports 200      how many ports from there
//   --match-time-scale 1.0 --match-wait-timeout 120.0 --match-abandon-timeout 60.0
//   --match-linger 5.0     passed to every match server
//   --bot-warmup 30.0      head start of training bots, in seconds
//   --starting-gold 200    gold of a new account
//   --placement-games 5    ranked games before a player is placed on the ladder
//   --season-name "Saison 1"
//   --season-end ""        YYYY-MM-DD (UTC); default: the end of the current quarter
// Limits and restarts:
//   --report-port 8001     loopback port of the report listener, where match servers post their
//                          results (0 picks a free one, which a restarted backend does not get back)
//   --session-days 30.0    a session unused this long ends
//   --hash-threads 2       password hashing workers
//   --matches-per-address 8  live matches and queue places of one client address
//   --training-wait-timeout 20.0  seconds a training's server waits for its player
// Exit codes: 0 after SIGINT or SIGTERM, 1 when it cannot start.

#include <sys/resource.h>

#include <csignal>
#include <ctime>
#include <filesystem>
#include <iostream>

#include "backend/BackendService.h"
#include "backend/Crypto.h"
#include "backend/HttpServer.h"
#include "backend/MatchLauncher.h"
#include "backend/SqliteStore.h"
#include "net/ProgramPaths.h"
#include "server/CliArgs.h"

using namespace vh;
using namespace vh::backend;

namespace {

volatile std::sig_atomic_t g_stop = 0;
void on_signal(int) { g_stop = 1; }

double unix_now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

/// Midnight UTC at the start of the given day, or -1 when the text is not
/// a date written YYYY-MM-DD.
int64_t parse_day(const std::string& text) {
  int y = 0, m = 0, d = 0;
  char tail = 0;
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3) return -1;
  if (m < 1 || m > 12 || d < 1 || d > 31) return -1;
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = m - 1;
  tm.tm_mday = d;
  return static_cast<int64_t>(timegm(&tm));
}

/// The first instant of the next calendar quarter, UTC.
int64_t quarter_end(double now) {
  const std::time_t t = static_cast<std::time_t>(now);
  std::tm tm{};
  gmtime_r(&t, &tm);
  std::tm next{};
  next.tm_year = tm.tm_year;
  next.tm_mon = (tm.tm_mon / 3 + 1) * 3;  // timegm carries month 12 into the next year
  next.tm_mday = 1;
  return static_cast<int64_t>(timegm(&next));
}

}  // namespace

int main(int argc, char** argv) {
  const Value defaults{{"port", int64_t{8000}},
                       {"db", ""},
                       {"pow-bits", int64_t{18}},
                       {"pow-ttl", 120.0},
                       {"auto-verify", int64_t{0}},
                       {"outbox", ""},
                       {"run-dir", ""},
                       {"match-server", ""},
                       {"match-port", int64_t{8910}},
                       {"match-ports", int64_t{200}},
                       {"match-time-scale", 1.0},
                       {"match-wait-timeout", 120.0},
                       {"match-abandon-timeout", 60.0},
                       {"match-linger", 5.0},
                       {"bot-warmup", 30.0},
                       {"starting-gold", int64_t{200}},
                       {"placement-games", int64_t{5}},
                       {"season-name", "Saison 1"},
                       {"season-end", ""}};
  Value all_defaults = defaults;
  // Limits and restarts (see the head of this file).
  const Value limit_defaults{{"report-port", int64_t{8001}},
                             {"session-days", 30.0},
                             {"hash-threads", int64_t{2}},
                             {"matches-per-address", int64_t{8}},
                             {"training-wait-timeout", 20.0}};
  for (const auto& [k, v] : limit_defaults.items()) all_defaults[k] = v;
  const Value opt = CliArgs::parse(all_defaults, argc, argv);
  namespace fs = std::filesystem;

  if (!crypto_init()) {
    std::cerr << "[backend] the random source cannot be used\n";
    return 1;
  }
  std::string db = read_text(opt, "db");
  if (db.empty()) db = user_data_dir() + "/backend.sqlite3";
  const fs::path db_dir = fs::absolute(fs::path(db)).parent_path();

  BackendConfig cfg;
  cfg.pow_bits = read_whole(opt, "pow-bits", 18);
  cfg.pow_ttl_s = std::max(1.0, read_num(opt, "pow-ttl", 120.0));
  cfg.auto_verify = read_whole(opt, "auto-verify", 0) == 1;
  cfg.data_dir = packaged_data_dir();
  cfg.outbox_dir = read_text(opt, "outbox");
  if (cfg.outbox_dir.empty()) cfg.outbox_dir = (db_dir / "outbox").string();
  cfg.run_dir = read_text(opt, "run-dir");
  if (cfg.run_dir.empty()) cfg.run_dir = (db_dir / "run").string();
  cfg.match_port_first = read_whole(opt, "match-port", 8910);
  cfg.match_port_count = std::max<int64_t>(1, read_whole(opt, "match-ports", 200));
  cfg.match_time_scale = read_num(opt, "match-time-scale", 1.0);
  cfg.match_wait_timeout_s = read_num(opt, "match-wait-timeout", 120.0);
  cfg.match_abandon_timeout_s = read_num(opt, "match-abandon-timeout", 60.0);
  cfg.match_linger_s = read_num(opt, "match-linger", 5.0);
  cfg.bot_warmup_s = std::max(0.0, read_num(opt, "bot-warmup", 30.0));
  cfg.starting_gold = std::max<int64_t>(0, read_whole(opt, "starting-gold", 200));
  cfg.placement_games = std::max<int64_t>(0, read_whole(opt, "placement-games", 5));
  cfg.season_name = read_text(opt, "season-name", "Saison 1");
  const std::string season_end = read_text(opt, "season-end");
  if (season_end.empty()) {
    cfg.season_end = quarter_end(unix_now());
  } else {
    cfg.season_end = parse_day(season_end);
    if (cfg.season_end < 0) {
      std::cerr << "[backend] --season-end must be a date written YYYY-MM-DD (got " << season_end << ")\n";
      return 1;
    }
  }
  // The match servers must be told to keep waiting and to give up on
  // absent teams, whatever the options say.
  if (cfg.match_wait_timeout_s <= 0) cfg.match_wait_timeout_s = 120.0;
  if (cfg.match_abandon_timeout_s <= 0) cfg.match_abandon_timeout_s = 60.0;
  // Limits and restarts.
  const int64_t report_port = read_whole(opt, "report-port", 8001);
  cfg.session_idle_s = read_num(opt, "session-days", 30.0) * 86400.0;
  cfg.hash_threads = read_whole(opt, "hash-threads", 2);
  cfg.matches_per_address = read_whole(opt, "matches-per-address", 8);
  cfg.training_wait_timeout_s = read_num(opt, "training-wait-timeout", 20.0);
  if (report_port < 0 || report_port > 65535 || !(cfg.session_idle_s > 0) || cfg.hash_threads < 1 ||
      cfg.hash_threads > 64 || cfg.matches_per_address < 1 || !(cfg.training_wait_timeout_s > 0)) {
    std::cerr << "[backend] --report-port must lie between 0 and 65535, --session-days and "
                 "--training-wait-timeout must be above 0, --hash-threads between 1 and 64 and "
                 "--matches-per-address at least 1\n";
    return 1;
  }
  // Every connection and match server pipe is a file descriptor: take all
  // the system allows.
  rlimit files{};
  if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
  }
  std::string program = read_text(opt, "match-server");
  if (program.empty()) program = program_dir() + "/match_server";

  std::string error;
  auto store = SqliteStore::open(db, error);
  if (!store) {
    std::cerr << "[backend] cannot open the database " << db << ": " << error << "\n";
    return 1;
  }

  HttpServer http;
  const int64_t port = read_whole(opt, "port", 8000);
  if (port < 0 || port > 65535) {
    std::cerr << "[backend] --port must lie between 0 and 65535\n";
    return 1;
  }
  error = http.listen("127.0.0.1", static_cast<uint16_t>(port), HttpLimits{});
  if (!error.empty()) {
    std::cerr << "[backend] cannot listen on 127.0.0.1:" << port << ": " << error << "\n";
    return 1;
  }
  cfg.report_base = "http://127.0.0.1:" + std::to_string(http.port()) + "/api";
  // The match servers post their results to a listener of their own, so
  // that no load on the public port keeps a result out. They all come from
  // the loopback address: no per-address share there.
  HttpServer reports;
  HttpLimits report_limits;
  report_limits.max_connections = 256;
  report_limits.max_per_address = 256;
  report_limits.name = "reports";
  error = reports.listen("127.0.0.1", static_cast<uint16_t>(report_port), report_limits);
  if (!error.empty()) {
    std::cerr << "[backend] cannot listen for reports on 127.0.0.1:" << report_port << ": " << error << "\n";
    return 1;
  }
  cfg.result_base = "http://127.0.0.1:" + std::to_string(reports.port()) + "/api";

  MatchLauncher launcher(program);
  BackendService service(*store, launcher, cfg, unix_now, [&http] { http.wake(); });
  error = service.load_data();
  if (!error.empty()) {
    std::cerr << "[backend] " << error << "\n";
    return 1;
  }
  service.fill_pseudo_skeletons();
  service.close_stale_matches();
  http.set_handler([&](const HttpRequest& req, Responder r) { service.handle(req, std::move(r)); });
  reports.set_handler([&](const HttpRequest& req, Responder r) { service.handle_report(req, std::move(r)); });

  std::signal(SIGINT, on_signal);
  std::signal(SIGTERM, on_signal);
  std::signal(SIGPIPE, SIG_IGN);
  std::cout << "[backend] listening on " << cfg.report_base << " (database " << db << ", proof of work "
            << cfg.pow_bits << " bits" << (cfg.auto_verify ? ", accounts verified at once" : "") << ")"
            << std::endl;
  std::cout << "[backend] reports from match servers on " << cfg.result_base << std::endl;

  while (!g_stop) {
    http.run_for(0.02);
    reports.run_for(0);
    service.tick();
    std::cout.flush();
  }
  std::cout << "[backend] stopping" << std::endl;
  service.shutdown();
  http.stop();
  reports.stop();
  return 0;
}
