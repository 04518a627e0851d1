/*
 * Runs one child process per match, with its output and errors on a non-blocking pipe, and keeps a
 * record of it until it is reaped. `start` adds the record; repeated calls to `poll` drain the
 * pipes, turn the listening line and the exits into events, and drop the records of children that
 * ended. There is no thread behind this, so an ended child stays a zombie until `poll` or
 * `stop_all` waits for it. Destruction goes through `stop_all`, so no recorded child outlives the
 * launcher.
 */
#include "backend/MatchLauncher.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <iostream>
#include <thread>

extern char** environ;

namespace vh::backend {

namespace {
const char* SECRET_VARIABLE = "MATCH_REPORT_SECRET";

/// The port in "... listening on ws://host:PORT/ ...", or 0.
int listening_port(const std::string& line) {
  const std::string marker = "listening on ws://";
  const size_t at = line.find(marker);
  if (at == std::string::npos) return 0;
  const size_t colon = line.find(':', at + marker.size());
  if (colon == std::string::npos) return 0;
  int port = 0;
  for (size_t i = colon + 1; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
    port = port * 10 + (line[i] - '0');
    // Tested at each digit, so a long run of digits cannot overflow the int; a number too large
    // for a port counts as no port.
    if (port > 65535) return 0;
  }
  return port;
}
}  // namespace

MatchLauncher::MatchLauncher(std::string program) : program_(std::move(program)) {}

MatchLauncher::~MatchLauncher() { stop_all(2.0); }

std::string MatchLauncher::start(int64_t match_id, const std::vector<std::string>& args, const std::string& secret) {
  int pipe_fds[2];
  // Both ends close on exec, which keeps them out of other children; the copies made by dup2 below
  // lose that flag and stay open in this one.
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return std::string("pipe: ") + std::strerror(errno);

  std::vector<std::string> argv_text{program_};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers lead into `argv_text`, which must not grow any more: a reallocation would leave
  // them dangling.
  for (auto& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);

  // The environment of the backend, with the secret in place of any value
  // it already had.
  std::vector<std::string> env_text;
  const std::string prefix = std::string(SECRET_VARIABLE) + "=";
  // An inherited value is skipped rather than followed by a second one, since a lookup could then
  // find the old entry first.
  for (char** e = environ; e && *e; ++e)
    if (std::strncmp(*e, prefix.c_str(), prefix.size()) != 0) env_text.emplace_back(*e);
  env_text.push_back(prefix + secret);
  std::vector<char*> envp;
  for (auto& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 2);
  // Nothing else of the backend (its listening socket, its database) leaks
  // into the child.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program_.c_str(), &actions, nullptr, argv.data(), envp.data());
  // The parent's write end is closed next, whether or not the spawn worked: while it stayed open,
  // reading the pipe would not reach end of output.
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  if (rc != 0) {
    ::close(pipe_fds[0]);
    // `posix_spawn` returns its error number instead of setting `errno`.
    return program_ + ": " + std::strerror(rc);
  }
  ::fcntl(pipe_fds[0], F_SETFL, ::fcntl(pipe_fds[0], F_GETFL) | O_NONBLOCK);
  children_.push_back(Child{match_id, pid, pipe_fds[0], "", false});
  return "";
}

// Moves what the pipe holds into `partial`, then logs the complete lines and keeps the rest for
// the next call: "ab\ncd" logs "ab" and leaves "cd".
void MatchLauncher::drain(Child& c, std::vector<LaunchEvent>& out) {
  if (c.fd < 0) return;
  char buf[4096];
  // A bounded amount per poll: a child that writes without pause cannot
  // hold the service's loop.
  for (size_t taken = 0; taken < (size_t{1} << 20);) {
    const ssize_t n = ::read(c.fd, buf, sizeof buf);
    if (n > 0) {
      c.partial.append(buf, static_cast<size_t>(n));
      taken += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (n < 0 && errno == EINTR) continue;
    ::close(c.fd);  // end of output, or an error reading it
    c.fd = -1;
    // Ends a last line that came without a newline, so that the loop below still logs it.
    if (!c.partial.empty()) c.partial.push_back('\n');
    break;
  }
  size_t start = 0;
  for (size_t nl; (nl = c.partial.find('\n', start)) != std::string::npos; start = nl + 1) {
    const std::string line = c.partial.substr(start, nl - start);
    std::cout << "[match " << c.match_id << "] " << line << "\n";
    if (!c.listening) {
      const int port = listening_port(line);
      if (port > 0) {
        c.listening = true;
        out.push_back(LaunchEvent{LaunchEvent::Kind::LISTENING, c.match_id, port, 0});
      }
    }
  }
  c.partial.erase(0, start);
  // A line that never ends is not kept for ever.
  if (c.partial.size() > 65536) c.partial.clear();
  std::cout.flush();
}

std::vector<LaunchEvent> MatchLauncher::poll() {
  std::vector<LaunchEvent> out;
  for (size_t i = 0; i < children_.size();) {
    Child& c = children_[i];
    drain(c, out);
    int status = 0;
    const pid_t r = ::waitpid(c.pid, &status, WNOHANG);
    if (r == c.pid) {
      // The child may have written between the first drain and its end; this picks up its last
      // lines before the record goes.
      drain(c, out);
      if (c.fd >= 0) ::close(c.fd);
      // An exit with 3 gives 3, a death by SIGKILL (signal 9) gives 137.
      const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
      out.push_back(LaunchEvent{LaunchEvent::Kind::EXITED, c.match_id, 0, code});
      // The next child moves into place `i`, so the index stays where it is; `c` must not be used
      // after this.
      children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    ++i;
  }
  return out;
}

bool MatchLauncher::running(int64_t match_id) const {
  for (const Child& c : children_)
    if (c.match_id == match_id) return true;
  return false;
}

int MatchLauncher::pid_of(int64_t match_id) const {
  for (const Child& c : children_)
    if (c.match_id == match_id) return c.pid;
  return 0;
}

// The record stays in place, so the kill still comes out of `poll` as an EXITED event.
void MatchLauncher::terminate(int64_t match_id) {
  for (const Child& c : children_)
    if (c.match_id == match_id) ::kill(c.pid, SIGKILL);  // reaped by the next poll
}

// Polls every 10 ms for children that ended, without reading their pipes or making events. The ids
// include a child that had already ended but was not reaped yet.
std::vector<int64_t> MatchLauncher::stop_all(double grace_s) {
  std::vector<int64_t> ids;
  for (const Child& c : children_) {
    ids.push_back(c.match_id);
    ::kill(c.pid, SIGTERM);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int64_t>(grace_s * 1000));
  while (!children_.empty()) {
    for (size_t i = 0; i < children_.size();) {
      int status = 0;
      if (::waitpid(children_[i].pid, &status, WNOHANG) == children_[i].pid) {
        if (children_[i].fd >= 0) ::close(children_[i].fd);
        children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        ++i;
      }
    }
    if (children_.empty()) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      for (Child& c : children_) {
        ::kill(c.pid, SIGKILL);
        ::waitpid(c.pid, nullptr, 0);
        if (c.fd >= 0) ::close(c.fd);
      }
      children_.clear();
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return ids;
}

}  // namespace vh::backend
