// A one-shot timer on the main loop (the platform provides it; tests drive a fake one).
#pragma once

#include <chrono>
#include <functional>

namespace vantoro::services {

class Timer {
 public:
  virtual ~Timer() = default;
  // (Re)starts the timer: `fire` runs on the main loop once `delay` has passed since the last
  // start, unless stopped or restarted before.
  virtual void start(std::chrono::milliseconds delay, std::function<void()> fire) = 0;
  virtual void stop() = 0;
};

}  // namespace vantoro::services
