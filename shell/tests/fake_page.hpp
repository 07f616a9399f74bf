// A main loop and page for tests: posted tasks run when the test says so, evaluated scripts are
// recorded with the page generation they were meant for.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "bridge/main_loop.hpp"
#include "bridge/reply.hpp"

namespace vantoro::testing {

class FakePage : public bridge::PageLink {
 public:
  void post(std::function<void()> task) override {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  std::uint64_t page_generation() const override { return generation; }
  void evaluate(std::uint64_t page, const std::string& script) override {
    if (page == generation) scripts.push_back(script);
  }

  // Runs posted tasks (including ones they post) until none is left; returns how many ran.
  int run_posted() {
    int ran = 0;
    for (;;) {
      std::function<void()> task;
      {
        std::lock_guard lock(mutex_);
        if (tasks_.empty()) return ran;
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
      ++ran;
    }
  }

  std::uint64_t generation = 1;
  std::vector<std::string> scripts;

 private:
  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
};

// Collects the outcomes of replies made with `reply()`.
struct Outcomes {
  std::vector<bridge::Outcome> list;
  bridge::Reply reply(const std::shared_ptr<bridge::MainLoop>& loop) {
    return bridge::Reply(loop,
                         [this](bridge::Outcome outcome) { list.push_back(std::move(outcome)); });
  }
};

}  // namespace vantoro::testing
