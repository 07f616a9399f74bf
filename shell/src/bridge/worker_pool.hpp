// A fixed pool of threads for blocking work (name resolution, connects, file and credential
// calls), so that the main loop never waits on them.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vantoro::bridge {

class WorkerPool {
 public:
  explicit WorkerPool(std::size_t threads);
  ~WorkerPool();  // drops queued tasks, waits for running ones
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Thread-safe. Queues `task`; an exception escaping it is swallowed (its Reply, if dropped
  // unanswered, rejects the call). Returns false once the pool is shutting down.
  bool submit(std::function<void()> task);

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace vantoro::bridge
