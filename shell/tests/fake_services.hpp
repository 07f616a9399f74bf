// Test doubles for the platform's timer, the credential storage and the disk.
#pragma once

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "services/credentials.hpp"
#include "services/file_writer.hpp"
#include "services/timer.hpp"

namespace vantoro::testing {

struct TimerLog {
  int starts = 0;
  std::chrono::milliseconds last_delay{0};
  std::function<void()> pending;  // the armed callback, if any
};

class FakeTimer : public services::Timer {
 public:
  explicit FakeTimer(TimerLog& log) : log_(log) {}
  void start(std::chrono::milliseconds delay, std::function<void()> fire) override {
    ++log_.starts;
    log_.last_delay = delay;
    log_.pending = std::move(fire);
  }
  void stop() override { log_.pending = nullptr; }

 private:
  TimerLog& log_;
};

// Fires the armed timer, as the main loop would once the delay has passed.
inline void fire(TimerLog& log) {
  auto fire = std::move(log.pending);
  log.pending = nullptr;
  if (fire) fire();
}

// Credential storage in memory; `fail` makes every call report an error.
class FakeSecrets : public services::SecretStore {
 public:
  void lookup(std::function<void(Result<std::optional<std::string>>)> done) override {
    if (fail) return done(Error{"no credential service"});
    done(secret);
  }
  void store(std::string value, std::function<void(Status)> done) override {
    if (fail) return done(Error{"no credential service"});
    secret = std::move(value);
    done(Status::success());
  }
  void clear(std::function<void(Status)> done) override {
    if (fail) return done(Error{"no credential service"});
    secret.reset();
    done(Status::success());
  }

  bool fail = false;
  std::optional<std::string> secret;
};

// A disk the test controls: records every write, can hold a write until released, and can
// fail the writes whose content it is told to.
class Disk {
 public:
  services::FileWriter::WriteFile writer() {
    return [this](const std::filesystem::path&, const std::string& content) -> Status {
      std::unique_lock lock(mutex_);
      started_.push_back(content);
      changed_.notify_all();
      changed_.wait(lock, [&] { return !held_; });
      if (content == failing_) return Error{"cannot write vantoro.json: No space left on device"};
      written_.push_back(content);
      return Status::success();
    };
  }
  void hold() {
    std::lock_guard lock(mutex_);
    held_ = true;
  }
  void release() {
    {
      std::lock_guard lock(mutex_);
      held_ = false;
    }
    changed_.notify_all();
  }
  void fail(std::string content) {
    std::lock_guard lock(mutex_);
    failing_ = std::move(content);
  }
  // Waits until `count` writes have started.
  void wait_started(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return started_.size() >= count; });
  }
  std::vector<std::string> written() {
    std::lock_guard lock(mutex_);
    return written_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool held_ = false;
  std::string failing_ = "<none>";
  std::vector<std::string> started_;
  std::vector<std::string> written_;
};

}  // namespace vantoro::testing
