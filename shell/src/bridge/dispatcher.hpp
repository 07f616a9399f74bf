// Routes calls from the page to native handlers by exact operation name: the program's own
// commands (`probe_reachable`) and the shell services (`store.get`, `window.minimize`, …).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "bridge/call.hpp"

namespace vantoro::bridge {

// Runs on the main loop. Completes `call.reply` now or later (from any thread), or throws
// CallError to reject the call at once.
using Handler = std::function<void(Call& call)>;

class Dispatcher {
 public:
  // Registers `handler` for `op`. Registering a name twice replaces the earlier handler.
  void add(std::string op, Handler handler);
  bool has(std::string_view op) const;

  // Main loop. Refuses names outside the permission set and names without a handler, checks that
  // the arguments are an object, then runs the handler. Never throws.
  void dispatch(Call call) const;

 private:
  std::map<std::string, Handler, std::less<>> handlers_;
};

}  // namespace vantoro::bridge
