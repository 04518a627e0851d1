#pragma once
// Programs of the binary folder run as child processes by the tests, and
// helpers to read what they printed.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/TestSupport.h"

extern char** environ;

namespace vh::testing_support {

inline void write_all(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

inline bool has_line(const std::string& text, const std::string& line) {
  for (const std::string& l : lines_of(text))
    if (l == line) return true;
  return false;
}

inline int count_lines_containing(const std::string& text, const std::string& part) {
  int n = 0;
  for (const std::string& l : lines_of(text))
    if (l.find(part) != std::string::npos) ++n;
  return n;
}

/// The first line matching `pattern` whole, with its groups; empty when none.
inline std::smatch find_line(const std::string& text, const std::string& pattern, std::vector<std::string>* storage) {
  const std::regex re(pattern);
  storage->clear();
  for (const std::string& l : lines_of(text)) storage->push_back(l);
  std::smatch m;
  for (const std::string& l : *storage)
    if (std::regex_match(l, m, re)) return m;
  return std::smatch();
}

inline void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// --- child processes ------------------------------------------------------------------

struct ChildOptions {
  std::vector<std::pair<std::string, std::string>> env;  ///< added to a copy of ours
  std::string cwd;                                       ///< working folder; ours when empty
  double timeout_s = 30.0;                               ///< killed past this
};

/// One program from the binary folder run as a child process. The report
/// secret variable of this process is never passed on unless given.
class Child {
  using Clock = std::chrono::steady_clock;

 public:
  Child(const std::string& program, const std::vector<std::string>& args, const ChildOptions& o = {})
      : out_path_(dir_.file("stdout")), err_path_(dir_.file("stderr")),
        deadline_(Clock::now() + std::chrono::milliseconds(static_cast<int64_t>(o.timeout_s * 1000))) {
    const std::string path = std::string(VH_BIN_DIR) + "/" + program;
    std::vector<std::string> argv_s{path};
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    std::vector<std::string> env_s;
    // A variable given in the options replaces ours of the same name.
    auto overridden = [&](const std::string& entry) {
      for (const auto& [k, v] : o.env)
        if (entry.rfind(k + "=", 0) == 0) return true;
      return false;
    };
    for (char** e = environ; *e; ++e)
      if (std::string(*e).rfind("MATCH_REPORT_SECRET=", 0) != 0 && !overridden(*e)) env_s.emplace_back(*e);
    for (const auto& [k, v] : o.env) env_s.push_back(k + "=" + v);
    for (const std::string& a : argv_s) command_ += (command_.empty() ? "" : " ") + a;

    std::vector<char*> argv, envp;
    for (std::string& s : argv_s) argv.push_back(s.data());
    argv.push_back(nullptr);
    for (std::string& s : env_s) envp.push_back(s.data());
    envp.push_back(nullptr);
    const char* cwd = o.cwd.empty() ? nullptr : o.cwd.c_str();

    pid_ = ::fork();
    if (pid_ == 0) {
      // Only async-signal-safe calls between fork and exec.
      if (cwd && ::chdir(cwd) != 0) ::_exit(126);
      const int in = ::open("/dev/null", O_RDONLY);
      const int out = ::open(out_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int err = ::open(err_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (in < 0 || out < 0 || err < 0) ::_exit(126);
      ::dup2(in, 0);
      ::dup2(out, 1);
      ::dup2(err, 2);
      // Nothing else of the test (its sockets above all) stays open in the
      // child: a connection the test closes must close.
      ::close_range(3, ~0U, 0);
      ::execve(path.c_str(), argv.data(), envp.data());
      ::_exit(127);
    }
  }
  ~Child() {
    if (pid_ > 0 && !done_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status_, 0);
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool spawned() const { return pid_ > 0; }
  int pid() const { return pid_; }
  /// Whether the child has ended (killing it when past its deadline).
  bool ended() {
    if (done_ || pid_ <= 0) return true;
    if (::waitpid(pid_, &status_, WNOHANG) == pid_) {
      done_ = true;
      ended_at_ = Clock::now();
    } else if (Clock::now() >= deadline_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status_, 0);
      done_ = killed_ = true;
      ended_at_ = Clock::now();
    }
    return done_;
  }
  /// Waits for the end; the exit code, or -1 when killed at the deadline.
  int wait(const std::function<void()>& meanwhile = {}) {
    while (!ended()) {
      if (meanwhile) meanwhile();
      sleep_ms(5);
    }
    if (killed_ || pid_ <= 0) return -1;
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
  }
  /// Polls the standard output until `text` shows up; false when the child
  /// ended (or its deadline passed) first.
  bool wait_for_output(const std::string& text, const std::function<void()>& meanwhile = {}) {
    for (;;) {
      if (out().find(text) != std::string::npos) return true;
      if (ended()) return out().find(text) != std::string::npos;
      if (meanwhile) meanwhile();
      sleep_ms(5);
    }
  }
  /// The port named by the server's listening line, 0 when it never came.
  int listening_port() {
    if (!wait_for_output("[server] listening on ")) return 0;
    std::vector<std::string> lines;
    std::smatch m = find_line(out(), R"(\[server\] listening on ws://127\.0\.0\.1:(\d+) .*)", &lines);
    return m.empty() ? 0 : std::stoi(m[1]);
  }
  std::string out() const { return read_text_file(out_path_); }
  std::string err() const { return read_text_file(err_path_); }
  bool killed() const { return killed_; }
  Clock::time_point ended_at() const { return ended_at_; }
  /// For failure messages: the command line and both outputs.
  std::string describe() const {
    return "$ " + command_ + "\n--- stdout\n" + out() + "--- stderr\n" + err() +
           (killed_ ? "--- killed at its deadline\n" : "");
  }

 private:
  ScratchDir dir_;
  std::string out_path_, err_path_;
  Clock::time_point deadline_, ended_at_;
  std::string command_;
  pid_t pid_ = -1;
  int status_ = 0;
  bool done_ = false, killed_ = false;
};

}  // namespace vh::testing_support
