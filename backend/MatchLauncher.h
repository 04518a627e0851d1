#pragma once
// Starts match server processes and watches them: each child is started
// with an argument vector (no shell), its report secret in the environment
// only, and its output read through a pipe. `poll` forwards the children's
// lines to the backend's log, notices the line that names the listening port,
// and reaps children that exited.

#include <cstdint>
#include <string>
#include <vector>

namespace vh::backend {

/// What `poll` noticed about one child.
struct LaunchEvent {
  enum class Kind { LISTENING, EXITED };
  Kind kind;
  int64_t match_id;
  int port = 0;        ///< the port named by the listening line
  int exit_code = 0;   ///< for EXITED: the exit code, or 128 + the signal
};

/// The children of the backend.
class MatchLauncher {
 public:
  /// `program`: the match server executable.
  explicit MatchLauncher(std::string program);
  ~MatchLauncher();
  MatchLauncher(const MatchLauncher&) = delete;
  MatchLauncher& operator=(const MatchLauncher&) = delete;

  /// Starts one child for the match with these arguments (after the program
  /// name) and `MATCH_REPORT_SECRET` set to `secret`; "" on success, else why
  /// it could not be started.
  std::string start(int64_t match_id, const std::vector<std::string>& args, const std::string& secret);
  /// Reads what the children wrote and reaps those that ended.
  std::vector<LaunchEvent> poll();
  /// Whether a child of the match is still running.
  bool running(int64_t match_id) const;
  /// The process id of the match's child, 0 when there is none.
  int pid_of(int64_t match_id) const;
  /// Kills the child of the match at once (a server that never came up).
  void terminate(int64_t match_id);
  /// Asks every child to end (SIGTERM), waits up to `grace_s` seconds, then
  /// kills what is left; gives the match ids that were still running.
  std::vector<int64_t> stop_all(double grace_s);

 private:
  struct Child {
    int64_t match_id;
    int pid;
    int fd;            // read end of the child's output, -1 once closed
    std::string partial;
    bool listening = false;
  };
  void drain(Child& c, std::vector<LaunchEvent>& out);

  std::string program_;
  std::vector<Child> children_;
};

}  // namespace vh::backend
