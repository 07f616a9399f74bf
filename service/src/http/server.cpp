// The only translation unit of the service that uses the network library.
#include "http/server.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <list>
#include <thread>
#include <vector>

#include <boost/asio.hpp>
#include <boost/asio/as_tuple.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

namespace vantoro::http {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = asio::ip::tcp;
// Makes awaited operations complete with an (error_code, result) tuple instead of throwing, so
// each failure is handled with an if inside the coroutine.
constexpr auto use_tuple = asio::as_tuple(asio::use_awaitable);

namespace {

// A lane's record of one open connection. The stream lives in serve_connection's frame, which
// erases this entry before the stream goes out of scope.
struct Connection {
  beast::tcp_stream* stream = nullptr;
  // True only while a read for the next request is pending. begin_stop cancels just those
  // connections, so connections that are mid-request can finish their answer.
  bool waiting_for_request = true;
};

std::string lower(std::string_view text) {
  std::string out(text);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Copies the method, target and header fields, with names lower-cased to match Request::header
// lookups. The caller fills in the body and remote address.
Request to_request(const bhttp::request<bhttp::string_body>& message) {
  Request request;
  request.method = std::string(message.method_string());
  request.target = std::string(message.target());
  request.headers.reserve(16);
  for (const auto& field : message) {
    request.headers.push_back({lower(field.name_string()), std::string(field.value())});
  }
  return request;
}

// These headers are skipped in a handler's answer because response_head writes Content-Length and
// Connection itself, from the body size and keep_alive.
bool is_framing_header(std::string_view name) {
  return name == "content-length" || name == "transfer-encoding" || name == "connection";
}

// The status line and header fields of an answer, written by hand: the body's length is
// known, so this is all the framing there is.
std::string response_head(const Response& response, unsigned version, bool keep_alive) {
  std::string head;
  head.reserve(320);
  head += version == 10 ? "HTTP/1.0 " : "HTTP/1.1 ";
  head += std::to_string(response.status);
  head.push_back(' ');
  head += bhttp::obsolete_reason(static_cast<bhttp::status>(response.status));
  head += "\r\n";
  for (const auto& header : response.headers) {
    if (is_framing_header(header.name)) continue;
    head += header.name;
    head += ": ";
    head += header.value;
    head += "\r\n";
  }
  // HTTP/1.0 closes by default and 1.1 keeps the connection alive by default, so a Connection
  // header is written only when the wanted behaviour differs from the version's default.
  if (version == 10 && keep_alive) head += "Connection: keep-alive\r\n";
  if (version != 10 && !keep_alive) head += "Connection: close\r\n";
  head += "Content-Length: ";
  head += std::to_string(response.body.size());
  head += "\r\n\r\n";
  return head;
}

// Answers that never carry a body, whatever the handler put in it.
bool without_body(int status) { return status / 100 == 1 || status == 204 || status == 304; }

// One network thread with the connections it serves. A connection stays on the lane that
// accepted it, so nothing of a connection is ever touched by two threads.
struct Lane {
  asio::io_context io{1};
  // Keeps run() going while the lane has no connection yet.
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> keep_running{
      io.get_executor()};
  // A std::list keeps the iterator that serve_connection holds for its own entry valid while other
  // entries are added and erased.
  std::list<Connection> connections;
  bool stopping = false;
  std::optional<asio::steady_timer> grace_timer;

  // Runs on the lane's own thread. Idle connections are cancelled at once, while busy ones get up
  // to `grace` to finish before io.stop() abandons them.
  void begin_stop(std::chrono::milliseconds grace) {
    if (stopping) return;
    stopping = true;
    for (auto& connection : connections) {
      if (connection.waiting_for_request) connection.stream->cancel();
    }
    grace_timer.emplace(io, grace);
    // The timer stops the context only when it expires. A cancel completes with an error, and
    // run() then ends on its own once no work is left.
    grace_timer->async_wait([this](beast::error_code ec) {
      if (!ec) io.stop();
    });
    // With no connections, nothing would cancel the timer later, so it is cancelled now and
    // shutdown does not wait out the grace period.
    if (connections.empty()) grace_timer->cancel();
    // Dropping the work guard lets run() return once the remaining work is done.
    keep_running.reset();
  }

  void connection_closed(std::list<Connection>::iterator it) {
    connections.erase(it);
    // The last connection of a stopping lane cancels the grace timer, so the lane stops as soon as
    // every answer is written.
    if (stopping && connections.empty() && grace_timer) grace_timer->cancel();
  }
};

std::vector<std::unique_ptr<Lane>> make_lanes(std::size_t count) {
  // A count of 0 means one lane per hardware thread. hardware_concurrency may itself report 0,
  // hence the max with 1.
  if (count == 0) count = std::max(1U, std::thread::hardware_concurrency());
  std::vector<std::unique_ptr<Lane>> lanes;
  lanes.reserve(count);
  for (std::size_t i = 0; i < count; ++i) lanes.push_back(std::make_unique<Lane>());
  return lanes;
}

}  // namespace

struct Server::Impl {
  Impl(Handler& h, ServerOptions o)
      : handler(h),
        options(std::move(o)),
        lanes(make_lanes(options.network_threads)),
        acceptor(lanes.front()->io),
        workers(options.worker_threads) {}

  Handler& handler;
  ServerOptions options;
  std::vector<std::unique_ptr<Lane>> lanes;  // the first one also accepts and watches signals
  tcp::acceptor acceptor;
  asio::thread_pool workers;  // declared after the lanes: joined before they go away
  std::optional<asio::signal_set> signals;
  // Round-robin index into lanes, touched only by accept_connections on the first lane.
  std::size_t next_lane = 0;
  bool stopping = false;  // on the first lane

  asio::io_context& accepting_io() { return lanes.front()->io; }

  // On the first lane: no new connections, then every lane winds down.
  void begin_stop() {
    // Both the signal handler and stop() run this on the first lane, so the flag needs no lock.
    if (stopping) return;
    stopping = true;
    beast::error_code ignored;
    acceptor.close(ignored);
    if (signals) signals->cancel();
    for (auto& lane : lanes) {
      // Each lane's state belongs to its own thread, so the stop is posted there instead of being
      // called from here.
      asio::post(lane->io,
                 [lane = lane.get(), grace = options.shutdown_grace] { lane->begin_stop(grace); });
    }
  }
};

namespace {

asio::awaitable<void> write_answer(beast::tcp_stream& stream, Response response, unsigned version,
                                   bool keep_alive, std::chrono::milliseconds timeout,
                                   beast::error_code& ec) {
  // 1xx, 204 and 304 answers must not carry a body, so Content-Length is then written as 0.
  if (without_body(response.status)) response.body.clear();
  const std::string head = response_head(response, version, keep_alive);
  // The head and the body go out in one gathered write, without copying the body into the head.
  const std::array<asio::const_buffer, 2> buffers{asio::buffer(head), asio::buffer(response.body)};
  // The write has its own deadline, so a peer that stops reading ends the write with a timeout
  // error.
  stream.expires_after(timeout);
  auto [write_ec, written] = co_await asio::async_write(stream, buffers, use_tuple);
  (void)written;
  ec = write_ec;
}

// The body has the JSON error shape the RPC clients read. e.what() goes only to stderr, never to
// the peer.
Response internal_error(const std::exception& e) {
  std::fprintf(stderr, "vantoro-service: request failed: %s\n", e.what());
  Response response;
  response.status = 500;
  response.set_header("content-type", "application/json");
  response.body =
      R"({"json":{"defined":false,"code":"INTERNAL_SERVER_ERROR","status":500,"message":"Internal Server Error"}})";
  return response;
}

// Runs the slow part of a deferred answer on a worker, resuming on the network thread.
asio::awaitable<void> run_on_worker(Server::Impl* impl, std::function<void()> work) {
  // Suspends until the worker is done. The completion handler is moved into the posted job and
  // dispatched back to its associated executor, the lane's context. work is captured by reference
  // because the initiating lambda runs while the frame still holds it.
  co_await asio::async_initiate<decltype(asio::use_awaitable), void()>(
      [impl, &work](auto handler) {
        asio::post(impl->workers, [work = std::move(work), handler = std::move(handler)]() mutable {
          // A throwing work() is only logged. The handler still runs, so the coroutine resumes
          // either way and finish() decides the answer.
          try {
            work();
          } catch (const std::exception& e) {
            std::fprintf(stderr, "vantoro-service: background work failed: %s\n", e.what());
          }
          auto executor = asio::get_associated_executor(handler);
          asio::dispatch(executor, std::move(handler));
        });
      },
      asio::use_awaitable);
}

// One coroutine per connection, running on the lane that accepted it. It reads requests in a loop,
// answers each one in order, and exits on an error, a close or a stop.
asio::awaitable<void> serve_connection(Server::Impl* impl, Lane* lane, tcp::socket socket) {
  beast::error_code endpoint_ec;
  const auto peer = socket.remote_endpoint(endpoint_ec);
  const std::string remote_address = endpoint_ec ? std::string() : peer.address().to_string();
  beast::tcp_stream stream(std::move(socket));
  lane->connections.push_back(Connection{&stream, true});
  auto self = std::prev(lane->connections.end());
  beast::flat_buffer buffer;
  bool first = true;

  while (!lane->stopping) {
    // A fresh parser is made per request because a Beast parser handles one message. The buffer
    // outlives it and keeps any bytes of a pipelined next request.
    bhttp::request_parser<bhttp::string_body> parser;
    parser.body_limit(impl->options.body_limit);
    parser.header_limit(static_cast<std::uint32_t>(impl->options.header_limit));
    self->waiting_for_request = true;
    // The first request is limited by request_timeout; later waits between requests are limited by
    // idle_timeout.
    stream.expires_after(first ? impl->options.request_timeout : impl->options.idle_timeout);
    first = false;
    auto [read_ec, read] = co_await bhttp::async_read(stream, buffer, parser, use_tuple);
    (void)read;
    self->waiting_for_request = false;

    if (read_ec) {
      std::optional<Rejection> why;
      // Only size-limit and syntax errors get an answer. Errors in Beast's http category other
      // than a clean end of stream or a cut-off message count as malformed. Socket errors,
      // timeouts and cancellation just close the connection.
      if (read_ec == bhttp::error::body_limit) {
        why = Rejection::kBodyTooLarge;
      } else if (read_ec == bhttp::error::header_limit) {
        why = Rejection::kHeaderTooLarge;
      } else if (&read_ec.category() ==
                     &bhttp::make_error_code(bhttp::error::bad_method).category() &&
                 read_ec != bhttp::error::end_of_stream &&
                 read_ec != bhttp::error::partial_message) {
        why = Rejection::kMalformed;
      }
      if (why && !lane->stopping) {
        // Whatever fields were read (all of them when only the body was refused) still tell
        // whose request it was, so the refusal can carry the CORS headers.
        Request partial = to_request(parser.get());
        beast::error_code ignored;
        // The refusal goes out as HTTP/1.1 with keep-alive off, and the loop then ends, because
        // the rest of the refused message was never read from the stream.
        co_await write_answer(stream, impl->handler.reject(*why, partial), 11, false,
                              impl->options.request_timeout, ignored);
      }
      break;
    }

    auto message = parser.release();
    const bool keep_alive = message.keep_alive();
    Response response;
    try {
      auto request = to_request(message);
      request.body = std::move(message.body());
      request.remote_address = remote_address;
      response = impl->handler.handle(request);
    } catch (const std::exception& e) {
      response = internal_error(e);
    }
    // finish() may defer again, so this loops until an answer without deferred work comes back,
    // each round running its work on a worker.
    while (response.deferred) {
      auto deferred = std::move(response.deferred);
      co_await run_on_worker(impl, std::move(deferred->work));
      try {
        response = deferred->finish();
      } catch (const std::exception& e) {
        response = internal_error(e);
      }
    }
    beast::error_code write_ec;
    co_await write_answer(stream, std::move(response), message.version(),
                          keep_alive && !lane->stopping, impl->options.request_timeout, write_ec);
    if (write_ec || !keep_alive) break;
  }

  beast::error_code ignored;
  // The send side is shut down before the close, so the peer reads a clean end of stream after the
  // last answer.
  stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
  stream.socket().close(ignored);
  // The entry is erased last, while the stream it points at still exists.
  lane->connection_closed(self);
}

asio::awaitable<void> accept_connections(Server::Impl* impl) {
  while (impl->acceptor.is_open()) {
    // Connections are dealt to the lanes in turn.
    Lane& lane = *impl->lanes[impl->next_lane];
    // The lane is chosen before the accept, so the new socket belongs to that lane's context from
    // the start.
    impl->next_lane = (impl->next_lane + 1) % impl->lanes.size();
    auto [ec, socket] = co_await impl->acceptor.async_accept(lane.io, use_tuple);
    if (ec) {
      // Closing the acceptor in begin_stop aborts the pending accept and ends this loop. Any other
      // error is treated as passing.
      if (impl->stopping || ec == asio::error::operation_aborted) co_return;
      // Out of descriptors or a similar passing trouble: breathe, then go on accepting.
      asio::steady_timer pause(impl->accepting_io(), std::chrono::milliseconds(50));
      co_await pause.async_wait(use_tuple);
      continue;
    }
    beast::error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    // Detached, because the connection coroutine reports nothing and removes its own entry.
    asio::co_spawn(lane.io, serve_connection(impl, &lane, std::move(socket)), asio::detached);
  }
}

}  // namespace

Server::Server(Handler& handler, ServerOptions options)
    : impl_(std::make_unique<Impl>(handler, std::move(options))) {}

Server::~Server() = default;

Expected<std::uint16_t, std::string> Server::listen() {
  beast::error_code ec;
  const auto address = asio::ip::make_address(impl_->options.address, ec);
  if (ec) return unexpected("invalid listen address " + impl_->options.address);
  const tcp::endpoint endpoint(address, impl_->options.port);
  auto& acceptor = impl_->acceptor;
  acceptor.open(endpoint.protocol(), ec);
  // Each step runs only if the one before succeeded, so ec holds the first failure.
  if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    return unexpected("cannot listen on " + impl_->options.address + ":" +
                      std::to_string(impl_->options.port) + ": " + ec.message());
  }
  // Reading the bound port back gives the real one when options.port is 0.
  return acceptor.local_endpoint().port();
}

void Server::stop_on_signals() {
  // The signal wait lives on the first lane, where begin_stop expects to run. It is not renewed,
  // so only the first signal acts.
  impl_->signals.emplace(impl_->accepting_io(), SIGINT, SIGTERM);
  impl_->signals->async_wait([impl = impl_.get()](beast::error_code ec, int) {
    if (!ec) impl->begin_stop();
  });
}

void Server::run() {
  // Accepting starts on the first lane, whose thread is the caller's. Every other lane gets a
  // thread of its own.
  asio::co_spawn(impl_->accepting_io(), accept_connections(impl_.get()), asio::detached);
  std::vector<std::thread> others;
  others.reserve(impl_->lanes.size() - 1);
  for (std::size_t i = 1; i < impl_->lanes.size(); ++i) {
    others.emplace_back([lane = impl_->lanes[i].get()] { lane->io.run(); });
  }
  // Blocks until the first lane's context runs out of work or is stopped, then joins the other
  // lanes.
  impl_->accepting_io().run();
  for (auto& thread : others) thread.join();
}

void Server::stop() {
  // Callable from any thread: the stop is posted to the first lane rather than run here.
  asio::post(impl_->accepting_io(), [impl = impl_.get()] { impl->begin_stop(); });
}

std::size_t Server::network_threads() const { return impl_->lanes.size(); }

}  // namespace vantoro::http
