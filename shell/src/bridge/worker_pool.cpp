/*
 * Worker threads block on ready_ until a task is queued or stopping_ is set. Shutdown empties the
 * queue under the lock, so workers finish only their current task and then exit.
 */
#include "bridge/worker_pool.hpp"

namespace vantoro::bridge {

WorkerPool::WorkerPool(std::size_t threads) {
  // A request for zero threads still gets one, so submitted tasks always have a thread to run
  // them.
  if (threads == 0) threads = 1;
  threads_.reserve(threads);
  for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { run(); });
}

WorkerPool::~WorkerPool() {
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    dropped.swap(queue_);
  }
  ready_.notify_all();
  dropped.clear();  // outside the lock: destroying a task may complete its call
  for (auto& thread : threads_) thread.join();
}

bool WorkerPool::submit(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return false;
    queue_.push_back(std::move(task));
  }
  ready_.notify_one();
  return true;
}

void WorkerPool::run() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      // The queue is empty here only when stopping, because otherwise the wait returns only once a
      // task is queued.
      if (queue_.empty()) return;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    try {
      task();
    } catch (...) {
    }
  }
}

}  // namespace vantoro::bridge
