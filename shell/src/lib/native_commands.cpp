#include "lib/native_commands.hpp"

#include <cstdint>
#include <string>
#include <utility>

#include "probe_reachable.hpp"
#include "sign_in_listener.hpp"

namespace vantoro {

// Every native command the interface can call is registered here, by exact name. A handler
// checks its arguments with the Call accessors (which reject the call with a text naming the
// argument and the command) and completes `call.reply` now or later from any thread.
void register_native_commands(bridge::Dispatcher& dispatcher, CommandContext& context) {
  // probe_reachable {url, timeoutMs} -> boolean. Name resolution and connects block, so the
  // work runs on the blocking pool; every failure there, the pool's included, answers false.
  dispatcher.add("probe_reachable", [&pool = context.blocking](bridge::Call& call) {
    std::string url = call.string("url");
    const std::uint64_t timeout_ms = call.non_negative_integer("timeoutMs");
    const bridge::Reply reply = call.reply;
    const bool queued = pool.submit([reply, url = std::move(url), timeout_ms] {
      bool reachable = false;
      try {
        reachable = connectivity::probe_reachable(url, timeout_ms);
      } catch (...) {
        reachable = false;
      }
      reply.resolve(reachable);
    });
    if (!queued) reply.resolve(false);
  });

  // start_sign_in_listener {onCallback: channel} -> port. The listener runs on a thread of its
  // own and sends its one message (the callback query or "error=timeout") on the channel.
  dispatcher.add("start_sign_in_listener", [](bridge::Call& call) {
    const bridge::Channel channel = call.channel("onCallback");
    const sign_in_listener::ListenerStart started = sign_in_listener::SignInListener().start(
        [channel](std::string message) { channel.send(std::move(message)); });
    if (!started.ok()) {
      call.reply.reject(started.error);
      return;
    }
    call.reply.resolve(started.port);
  });
}

}  // namespace vantoro
