// Test doubles for the platform's timer and the credential storage.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "services/credentials.hpp"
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

}  // namespace vantoro::testing
