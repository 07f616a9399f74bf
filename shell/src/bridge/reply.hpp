// The answer to one bridge call: completed exactly once, from any thread.
#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "bridge/main_loop.hpp"

namespace vantoro::bridge {

using Json = nlohmann::json;

struct Outcome {
  bool ok = false;
  Json value;         // when ok
  std::string error;  // when not ok
};

// Delivers an outcome to the page. Always invoked on the main loop, exactly once.
using Finish = std::function<void(Outcome)>;

class Reply {
 public:
  Reply(std::shared_ptr<MainLoop> loop, Finish finish);

  // Thread-safe. The first completion wins; later ones are ignored. The outcome reaches the page
  // through the main loop. A call whose every Reply copy is dropped without an answer is
  // rejected, so a page promise never waits forever.
  void resolve(Json value) const;
  void reject(std::string message) const;
  bool completed() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace vantoro::bridge
