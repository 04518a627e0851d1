#pragma once
// A few worker threads for password hashing (Argon2id takes tens of
// milliseconds and 64 MiB each time): the service's loop hands work over and
// goes on answering other requests; the result comes back to the loop
// thread, in `poll`, where the continuation touches the database. Workers
// never see the store, the sockets or the service.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vh::backend {

class HashPool {
 public:
  using Work = std::function<std::string()>;
  using Done = std::function<void(std::string)>;

  /// `threads` workers (at least 1); at most `max_waiting` jobs not yet
  /// started. `wake`, when set, is called from a worker after each job so
  /// the loop can stop waiting for network events and call `poll`.
  HashPool(int threads, size_t max_waiting, std::function<void()> wake = {});
  ~HashPool();
  HashPool(const HashPool&) = delete;
  HashPool& operator=(const HashPool&) = delete;

  /// Queues `work` for a worker; `done` later runs on the thread that calls
  /// `poll`, with the work's result. False (nothing queued) when full.
  bool submit(Work work, Done done);
  /// Runs the continuations of the jobs finished so far, in the order they
  /// finished. Only the loop thread calls it.
  void poll();
  /// Jobs queued or running.
  size_t busy() const;
  int threads() const { return static_cast<int>(workers_.size()); }

 private:
  struct Job {
    Work work;
    Done done;
    std::string result;
  };
  void run();

  mutable std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Job> waiting_;
  std::vector<Job> finished_;
  size_t running_ = 0;
  size_t max_waiting_;
  bool stopping_ = false;
  std::function<void()> wake_;
  std::vector<std::thread> workers_;
};

}  // namespace vh::backend
