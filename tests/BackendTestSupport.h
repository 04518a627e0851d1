#pragma once
// The backend service as a child process for the tests: its own database
// and folders on a free loopback port, with calls that solve the proof of
// work and make guest accounts.

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "backend/Crypto.h"
#include "core/Bits.h"
#include "core/Value.h"
#include "tests/ChildProcess.h"
#include "tests/HttpTestClient.h"
#include "tests/TestSupport.h"

namespace vh::testing_support {

using namespace vh::backend;

/// The first nonce from 0 that meets the challenge, as the client finds it.
inline std::string solve(const std::string& challenge, int64_t bits) {
  if (bits <= 0) return "0";
  for (uint64_t n = 0;; ++n)
    if (leading_zero_bits(sha256_raw(challenge + ":" + std::to_string(n))) >= bits) return std::to_string(n);
}
/// A nonce that does not meet it.
inline std::string miss(const std::string& challenge, int64_t bits) {
  for (uint64_t n = 0;; ++n)
    if (leading_zero_bits(sha256_raw(challenge + ":" + std::to_string(n))) < bits) return std::to_string(n);
}

/// The first of 40 match ports for this test process's backends: tests run
/// side by side as separate processes, and backends that shared one pool
/// raced each other's match servers for the same ports.
inline int match_port_base() { return 10000 + static_cast<int>(::getpid() % 250) * 40; }

/// One backend process with its own database and folders.
class Backend {
 public:
  explicit Backend(std::vector<std::string> extra = {}, const std::string& db = "",
                   std::vector<std::pair<std::string, std::string>> env = {}) {
    std::vector<std::string> args{"--port", "0", "--db", db.empty() ? dir_.file("db.sqlite3") : db,
                                  "--pow-bits", "8", "--auto-verify", "1", "--outbox", dir_.file("outbox"),
                                  "--run-dir", dir_.file("run"), "--match-time-scale", "40",
                                  "--match-linger", "0.2", "--bot-warmup", "0", "--match-port",
                                  std::to_string(match_port_base()), "--match-ports", "40", "--report-port", "0",
                                  // A match server left behind by a killed backend gives up its report soon.
                                  "--match-report-retry", "20"};
    args.insert(args.end(), extra.begin(), extra.end());
    child_ = std::make_unique<Child>("backend_server", args, ChildOptions{std::move(env), "", 170.0});
    if (child_->wait_for_output("[backend] listening on http://127.0.0.1:")) {
      std::vector<std::string> lines;
      const std::smatch m = find_line(child_->out(), R"(\[backend\] listening on http://127\.0\.0\.1:(\d+)/api .*)", &lines);
      if (!m.empty()) port_ = std::stoi(m[1]);
    }
  }
  int port() const { return port_; }
  Child& child() { return *child_; }
  const ScratchDir& dir() const { return dir_; }

  HttpReply call(const std::string& method, const std::string& path, const Value& body = Value(),
                 const std::string& token = "", const std::string& from = "") {
    std::vector<std::pair<std::string, std::string>> headers;
    if (!token.empty()) headers.emplace_back("Authorization", "Bearer " + token);
    return http_call(port_, method, "/api" + path, body.is_null() ? "" : body.dump(), headers, from);
  }
  /// A solved proof of work for one creation call.
  Value pow() {
    const HttpReply ch = call("GET", "/pow/challenge");
    return Value{{"token", read_text(ch.json, "token")},
                 {"nonce", solve(read_text(ch.json, "challenge"), read_whole(ch.json, "bits", 0))}};
  }
  /// A new guest account: its token and user record.
  std::pair<std::string, Value> guest(const std::string& from = "") {
    const HttpReply r = call("POST", "/guest", Value{{"pow", pow()}}, "", from);
    EXPECT_EQ(r.status, 200) << r.body;
    return {read_text(r.json, "token"), object_at(r.json, "user")};
  }

 private:
  ScratchDir dir_;
  std::unique_ptr<Child> child_;
  int port_ = 0;
};

}  // namespace vh::testing_support
