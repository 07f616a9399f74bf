#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "http/message.h"
#include "util/expected.h"

namespace vantoro::http {

struct ServerOptions {
  std::string address = "127.0.0.1";
  std::uint16_t port = 8787;  // 0 picks a free port
  std::size_t body_limit = 1024 * 1024;
  std::size_t header_limit = 16 * 1024;
  // Time allowed to read one request once it has started, and to write one answer.
  std::chrono::milliseconds request_timeout = std::chrono::seconds(30);
  // Time a kept-alive connection may wait for its next request.
  std::chrono::milliseconds idle_timeout = std::chrono::seconds(60);
  // Time in-flight answers get to finish after stop() before connections are dropped.
  std::chrono::milliseconds shutdown_grace = std::chrono::seconds(5);
  // Threads that run the slow work of deferred answers (http::Deferred).
  std::size_t worker_threads = 2;
  // Network threads; 0 means one per processor core.
  std::size_t network_threads = 0;
};

// HTTP/1.1 server on a few network threads, each with its own event loop: a connection is
// served from start to end by the thread it was dealt to (in turn, as they arrive). The handler
// is called from every network thread at once, so it must be thread-safe; one connection's
// requests reach it one at a time.
class Server {
 public:
  Server(Handler& handler, ServerOptions options);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds and listens; yields the port actually bound.
  Expected<std::uint16_t, std::string> listen();
  // Makes SIGINT and SIGTERM stop the server gracefully (call before run()).
  void stop_on_signals();
  // Serves until stopped and every connection is closed; the calling thread is the first
  // network thread, the others are started and joined here.
  void run();
  // Stops accepting, closes idle connections and lets answers in flight finish. Safe to call
  // from any thread.
  void stop();
  // How many network threads run() uses.
  std::size_t network_threads() const;

  struct Impl;  // the network side; defined in server.cpp only

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace vantoro::http
