/*
 * Jobs move from `waiting_` to `finished_` through a worker's `run`, and `poll` hands their
 * results to the continuations. One mutex guards both queues, `running_` and `stopping_`, but it
 * is released while work, wake-ups and continuations run, so slow hashing does not block `submit`.
 */
#include "backend/HashPool.h"

#include <algorithm>

namespace vh::backend {

HashPool::HashPool(int threads, size_t max_waiting, std::function<void()> wake)
    : max_waiting_(max_waiting), wake_(std::move(wake)) {
  for (int i = 0; i < std::max(1, threads); ++i) workers_.emplace_back([this] { run(); });
}

// Jobs still waiting are dropped without their `done` being called; a job already running is
// finished first, since `join` waits for it.
HashPool::~HashPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    waiting_.clear();
  }
  ready_.notify_all();
  for (std::thread& t : workers_) t.join();
}

bool HashPool::submit(Work work, Done done) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_ || waiting_.size() >= max_waiting_) return false;
    waiting_.push_back(Job{std::move(work), std::move(done), {}});
  }
  ready_.notify_one();
  return true;
}

void HashPool::run() {
  for (;;) {
    Job job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      ready_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
      if (stopping_) return;
      job = std::move(waiting_.front());
      waiting_.pop_front();
      ++running_;
    }
    // The work itself is given only copies (a password, a hash); an
    // exception inside it reads as an empty result.
    try {
      job.result = job.work();
    } catch (...) {
      job.result.clear();
    }
    // Frees what the work captured before the job sits in `finished_` waiting for `poll`.
    job.work = nullptr;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      --running_;
      finished_.push_back(std::move(job));
    }
    if (wake_) wake_();
  }
}

void HashPool::poll() {
  std::vector<Job> done;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Swapping empties the shared list under the lock, so a continuation may call `submit` without
    // deadlocking.
    done.swap(finished_);
  }
  for (Job& j : done) j.done(std::move(j.result));
}

size_t HashPool::busy() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return waiting_.size() + running_ + finished_.size();
}

}  // namespace vh::backend
