// How native code reaches the main loop and the page. The platform implements these.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace vantoro::bridge {

class MainLoop {
 public:
  virtual ~MainLoop() = default;
  // Thread-safe. Runs `task` on the main loop later; tasks posted after shutdown are dropped.
  virtual void post(std::function<void()> task) = 0;
};

class PageLink : public MainLoop {
 public:
  // Main thread only. Counts page loads, so that messages meant for a page that has since been
  // replaced (reload, navigation) are not delivered to its successor.
  virtual std::uint64_t page_generation() const = 0;
  // Main thread only. Evaluates `script` in the page if it is still generation `page`.
  virtual void evaluate(std::uint64_t page, const std::string& script) = 0;
};

}  // namespace vantoro::bridge
