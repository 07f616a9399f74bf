#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace vantoro::sign_in_listener {

// Where the listener's one message goes. Called exactly once per listener, from the
// listener's own thread.
using MessageSink = std::function<void(std::string)>;

// The message sent when no usable callback arrived in time, or accepting failed.
inline constexpr const char* kTimeoutMessage = "error=timeout";

// The outcome of starting a listener: the port, or the operating system's error text.
struct ListenerStart {
  std::uint16_t port = 0;
  std::string error;

  bool ok() const { return error.empty(); }
};

// Starts one-shot HTTP listeners on 127.0.0.1 for the browser's sign-in callback.
//
// Each `start` binds a new socket to 127.0.0.1 on a port the system picks (backlog 128,
// non-blocking) and serves it on a detached thread of its own, one connection at a time: one
// receive of at most 8192 bytes per connection (bounded by `receive_timeout`), the first
// "GET /callback?..." answered with a result page and then its query sent to the sink, every
// other request answered 404. When `deadline` passes first, or accepting fails, the sink gets
// "error=timeout". Either way the listening socket is closed afterwards.
class SignInListener {
 public:
  explicit SignInListener(std::chrono::milliseconds deadline = std::chrono::minutes(10),
                          std::chrono::milliseconds receive_timeout = std::chrono::seconds(5));

  // The sink must be safe to call from another thread. On failure nothing is left running.
  ListenerStart start(MessageSink on_callback) const;

 private:
  std::chrono::milliseconds deadline_;
  std::chrono::milliseconds receive_timeout_;
};

}  // namespace vantoro::sign_in_listener
