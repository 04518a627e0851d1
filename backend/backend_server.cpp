// The backend service: accounts, heroes, the matchmaking queue, training
// matches and the ladder, over HTTP/1.1 with JSON bodies on the loopback
// interface, paths under /api. It starts one match server per match from its
// own bin/ folder and records the results they post back.
//
// Its options are the table OPTIONS below (`--help` prints it). Unlike the
// match programs it refuses a bad command line: an unknown option, a value
// that is not wholly a number of the option's kind, or one out of its range
// stops it with a message naming the option, before anything is opened.
// Exit codes: 0 after SIGINT or SIGTERM (or after --help), 1 when it cannot
// start, 2 for a bad command line.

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
#include "core/ProgramPaths.h"
#include "core/CliArgs.h"

using namespace vh;
using namespace vh::backend;

namespace {

// The hardest proof of work the service may ask. A client tries 2^bits
// nonces on average; the client's solver does about 9 million a second on
// one core, so 26 bits is some 7 s there and well under a minute on a machine
// several times slower, while each bit more doubles it. (The solver itself
// gives up only above 256 bits, the whole digest.)
constexpr int64_t MAX_POW_BITS = 26;

const CliTable OPTIONS{
    {"port", int64_t{8000}, "port of the service (0 picks a free one)"},
    {"db", "", "database file (empty: backend.sqlite3 in the per-user data folder)"},
    {"pow-bits", int64_t{18}, "leading zero bits a proof of work must reach (0 to 26)"},
    {"pow-ttl", 120.0, "seconds a challenge stays valid (above 0)"},
    {"auto-verify", int64_t{0}, "1: new accounts count as verified at once; 0: by mail"},
    {"outbox", "", "folder for the mails (empty: outbox/ beside the database)"},
    {"run-dir", "", "private folder for seats files (empty: run/ beside the database)"},
    {"match-server", "", "match server program (empty: match_server beside this one)"},
    {"match-port", int64_t{8910}, "first port handed to match servers"},
    {"match-ports", int64_t{200}, "how many ports from there"},
    {"match-time-scale", 1.0, "match seconds per real second, for every match server"},
    {"match-wait-timeout", 120.0, "seconds a match server waits for its players (0: the default)"},
    {"match-abandon-timeout", 60.0, "seconds a team may stay away before it forfeits (0: the default)"},
    {"match-linger", 5.0, "seconds a match server stays up after the end"},
    {"match-report-retry", 600.0,
     "seconds a match server keeps sending a result the backend did not take (down or restarting)"},
    {"bot-warmup", 120.0, "head start of training bots, in seconds"},
    {"starting-gold", int64_t{200}, "gold of a new account"},
    {"placement-games", int64_t{5}, "ranked games before a player is placed on the ladder"},
    {"season-name", "Saison 1", "name of the current season"},
    {"season-end", "", "end of the season, YYYY-MM-DD (UTC; empty: the end of the current quarter)"},
    // Limits and restarts.
    {"report-port", int64_t{8001},
     "loopback port where match servers post their results (0 picks a free one, which a restarted "
     "backend does not get back)"},
    {"session-days", 30.0, "a session unused this many days ends (above 0)"},
    {"hash-threads", int64_t{2}, "password hashing workers (1 to 64)"},
    {"matches-per-address", int64_t{8}, "live matches and queue places of one client address (at least 1)"},
    {"training-wait-timeout", 20.0, "seconds a training's match server waits for its player (above 0)"},
    {"message-burst", int64_t{10}, "messages one account may send at once (at least 1)"},
    {"message-every", 2.0, "seconds per message after that burst (above 0)"},
    {"lobby-idle", 900.0, "seconds after which a private lobby none of whose members called ends (above 0)"},
};

/// The first option out of its range, as a message naming it; empty when all
/// are in range.
std::string out_of_range(const Value& opt) {
  struct Range {
    const char* name;
    double low, high;
    const char* says;
  };
  const Range ranges[] = {
      {"port", 0, 65535, "lie between 0 and 65535"},
      {"pow-bits", 0, MAX_POW_BITS, "lie between 0 and 26 (a client must solve it in seconds)"},
      {"pow-ttl", 1e-3, 1e9, "be above 0"},
      {"auto-verify", 0, 1, "be 0 or 1"},
      {"match-port", 1, 65535, "lie between 1 and 65535"},
      {"match-ports", 1, 65535, "lie between 1 and 65535"},
      {"match-time-scale", 0.01, 1000, "lie between 0.01 and 1000"},
      {"match-wait-timeout", 0, 1e9, "be 0 or more"},
      {"match-abandon-timeout", 0, 1e9, "be 0 or more"},
      {"match-linger", 0, 1e9, "be 0 or more"},
      {"match-report-retry", 0, 1e9, "be 0 or more"},
      {"bot-warmup", 0, 1e9, "be 0 or more"},
      {"starting-gold", 0, 1e15, "be 0 or more"},
      {"placement-games", 0, 1e9, "be 0 or more"},
      {"report-port", 0, 65535, "lie between 0 and 65535"},
      {"session-days", 1e-6, 1e6, "be above 0"},
      {"hash-threads", 1, 64, "lie between 1 and 64"},
      {"matches-per-address", 1, 1e9, "be at least 1"},
      {"training-wait-timeout", 1e-3, 1e9, "be above 0"},
      {"message-burst", 1, 1e9, "be at least 1"},
      {"message-every", 1e-3, 1e9, "be above 0"},
      {"lobby-idle", 1e-3, 1e9, "be above 0"},
  };
  for (const Range& r : ranges) {
    const double v = read_num(opt, r.name, 0.0);
    if (!(v >= r.low && v <= r.high))
      return std::string("--") + r.name + " must " + r.says + " (got " + member(opt, r.name).dump() + ")";
  }
  if (read_whole(opt, "match-port", 0) + read_whole(opt, "match-ports", 0) - 1 > 65535)
    return "--match-port and --match-ports reach past port 65535";
  return "";
}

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
  namespace fs = std::filesystem;
  const std::vector<std::string> args = CliArgs::args_of(argc, argv);
  if (CliArgs::answer_help(OPTIONS, args, "backend_server [--option value]...",
                           "The backend service: accounts, heroes, matchmaking, training matches and the "
                           "ladder, over HTTP on 127.0.0.1, paths under /api."))
    return 0;
  std::string error;
  const Value opt = CliArgs::parse_strict(OPTIONS, args, error);
  if (error.empty()) error = out_of_range(opt);
  std::string db = read_text(opt, "db");
  std::error_code ec;
  if (error.empty() && !db.empty() && fs::is_directory(db, ec))
    error = "--db must name a database file, not the folder " + db;
  const std::string season_end = read_text(opt, "season-end");
  if (error.empty() && !season_end.empty() && parse_day(season_end) < 0)
    error = "--season-end must be a date written YYYY-MM-DD (got " + season_end + ")";
  if (!error.empty()) {
    std::cerr << "[backend] " << error << "\n";
    return 2;
  }

  if (!crypto_init()) {
    std::cerr << "[backend] the random source cannot be used\n";
    return 1;
  }
  if (db.empty()) db = user_data_dir() + "/backend.sqlite3";
  const fs::path db_dir = fs::absolute(fs::path(db)).parent_path();

  BackendConfig cfg;
  cfg.pow_bits = read_whole(opt, "pow-bits", 18);
  cfg.pow_ttl_s = read_num(opt, "pow-ttl", 120.0);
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
  cfg.match_report_retry_s = read_num(opt, "match-report-retry", 600.0);
  cfg.bot_warmup_s = std::max(0.0, read_num(opt, "bot-warmup", 120.0));
  cfg.starting_gold = std::max<int64_t>(0, read_whole(opt, "starting-gold", 200));
  cfg.placement_games = std::max<int64_t>(0, read_whole(opt, "placement-games", 5));
  cfg.season_name = read_text(opt, "season-name", "Saison 1");
  cfg.season_end = season_end.empty() ? quarter_end(unix_now()) : parse_day(season_end);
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
  cfg.message_burst = read_whole(opt, "message-burst", 10);
  cfg.message_every_s = read_num(opt, "message-every", 2.0);
  cfg.lobby_idle_s = read_num(opt, "lobby-idle", 900.0);
  // Every connection and match server pipe is a file descriptor: take all
  // the system allows.
  rlimit files{};
  if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
  }
  std::string program = read_text(opt, "match-server");
  if (program.empty()) program = program_dir() + "/match_server";

  auto store = SqliteStore::open(db, error);
  if (!store) {
    std::cerr << "[backend] cannot open the database " << db << ": " << error << "\n";
    return 1;
  }

  HttpServer http;
  const int64_t port = read_whole(opt, "port", 8000);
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
