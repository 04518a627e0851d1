#pragma once
// The real backend service as a child process for the client's live tests,
// with its own database and folders, and frames of a client run until a
// condition holds.

#include <chrono>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "tests/ChildProcess.h"
#include "tests/ClientShellSupport.h"
#include "tests/HttpTestClient.h"

namespace vh::testing_support {

/// One backend for the cases of a suite, with its own database and folders.
class LiveBackend {
 public:
  /// Matches run `time_scale` times faster than real time; `extra` options
  /// follow the usual ones.
  explicit LiveBackend(int match_port, const std::string& time_scale = "12", std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"--port", "0", "--db", dir_.file("db.sqlite3"), "--pow-bits", "8", "--auto-verify",
                                  "1", "--outbox", dir_.file("outbox"), "--run-dir", dir_.file("run"),
                                  "--match-time-scale", time_scale, "--match-linger", "2", "--bot-warmup", "0",
                                  "--match-port", std::to_string(match_port), "--match-wait-timeout", "20",
                                  "--report-port", "0", "--match-report-retry", "20"};
    args.insert(args.end(), extra.begin(), extra.end());
    child_ = std::make_unique<Child>("backend_server", std::move(args), ChildOptions{{}, "", 400.0});
    if (child_->wait_for_output("[backend] listening on http://127.0.0.1:")) {
      std::vector<std::string> lines;
      const std::smatch m =
          find_line(child_->out(), R"(\[backend\] listening on http://127\.0\.0\.1:(\d+)/api .*)", &lines);
      if (!m.empty()) port_ = std::stoi(m[1]);
    }
  }
  int port() const { return port_; }
  /// The service's database file.
  std::string db_path() const { return dir_.file("db.sqlite3"); }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/api"; }
  std::string describe() { return child_->describe(); }
  /// The JSON of a GET with the session's token.
  Value get(const std::string& path, const std::string& token) { return parse_json(call("GET", path, token).body); }
  HttpReply call(const std::string& method, const std::string& path, const std::string& token) {
    std::vector<std::pair<std::string, std::string>> headers;
    if (!token.empty()) headers.emplace_back("Authorization", "Bearer " + token);
    return http_call(port_, method, "/api" + path, "", headers);
  }

 private:
  ScratchDir dir_;
  std::unique_ptr<Child> child_;
  int port_ = 0;
};

/// Frames on the real clock until `done` holds or `seconds` pass.
template <class F>
bool run_until(ShellHarness& h, double seconds, F done, bool manual_step = false) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000));
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    if (manual_step) {
      h.frame(1.0 / 60);
    } else {
      h.tree.frame();
    }
    sleep_ms(2);
  }
  return done();
}

}  // namespace vh::testing_support
