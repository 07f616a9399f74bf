/*
 * Every copy of a Reply shares one State. The atomic flag lets the first resolve or reject post
 * its outcome to the main loop, and the State's destructor, run when the last copy goes, rejects a
 * call nobody answered.
 */
#include "bridge/reply.hpp"

#include <atomic>

namespace vantoro::bridge {

struct Reply::State {
  std::shared_ptr<MainLoop> loop;
  Finish finish;
  std::atomic<bool> completed{false};

  void complete(Outcome outcome) {
    // exchange makes the test and the set one step, so two threads completing at once post only
    // one outcome.
    if (completed.exchange(true)) return;
    loop->post([finish = std::move(finish), outcome = std::move(outcome)]() mutable {
      finish(std::move(outcome));
    });
  }

  ~State() {
    if (!completed.load()) complete({false, nullptr, "the operation ended without an answer"});
  }
};

Reply::Reply(std::shared_ptr<MainLoop> loop, Finish finish) : state_(std::make_shared<State>()) {
  state_->loop = std::move(loop);
  state_->finish = std::move(finish);
}

void Reply::resolve(Json value) const { state_->complete({true, std::move(value), {}}); }

void Reply::reject(std::string message) const {
  state_->complete({false, nullptr, std::move(message)});
}

bool Reply::completed() const { return state_->completed.load(); }

}  // namespace vantoro::bridge
