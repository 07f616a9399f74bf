#include "sign_in_listener.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "callback_request.hpp"
#include "unique_fd.hpp"

namespace vantoro::sign_in_listener {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kBacklog = 128;
constexpr std::size_t kReceiveLimit = 8192;

using vantoro::UniqueFd;

std::string system_error_text(int error) { return std::system_category().message(error); }

// Writes all of `data`; errors (a browser that went away) are ignored.
void write_ignoring_errors(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t sent = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return;
    data.remove_prefix(static_cast<std::size_t>(sent));
  }
}

// Serves one accepted connection: one receive, then the result page or the 404 answer.
// Returns the callback query of a usable request.
std::optional<std::string> serve(const UniqueFd& connection,
                                 std::chrono::milliseconds receive_timeout) {
  // Blocking mode with a receive time-out; failures of either setting are ignored.
  if (const int flags = ::fcntl(connection.get(), F_GETFL); flags >= 0) {
    ::fcntl(connection.get(), F_SETFL, flags & ~O_NONBLOCK);
  }
  const auto timeout_us =
      std::chrono::duration_cast<std::chrono::microseconds>(receive_timeout).count();
  const timeval timeout{static_cast<time_t>(timeout_us / 1000000),
                        static_cast<suseconds_t>(timeout_us % 1000000)};
  ::setsockopt(connection.get(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);

  std::array<char, kReceiveLimit> buffer{};
  ssize_t received = 0;
  do {
    received = ::recv(connection.get(), buffer.data(), buffer.size(), 0);
  } while (received < 0 && errno == EINTR);

  std::optional<std::string> query;
  if (received > 0) {
    query = callback_query(std::string_view(buffer.data(), static_cast<std::size_t>(received)));
  }
  write_ignoring_errors(connection.get(), query ? answer_for(*query) : not_found_answer());
  return query;
}

// Waits until a connection may be waiting or the deadline has passed. False when waiting
// itself failed.
bool wait_for_connection(int listening, Clock::time_point deadline) {
  const auto remaining =
      std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  if (remaining <= 0) return true;
  pollfd entry{listening, POLLIN, 0};
  const int timeout = static_cast<int>(std::min<long long>(remaining, 60'000));
  return ::poll(&entry, 1, timeout) >= 0 || errno == EINTR;
}

void accept_loop(UniqueFd listening, MessageSink on_callback, std::chrono::milliseconds deadline,
                 std::chrono::milliseconds receive_timeout) {
  const auto end = Clock::now() + deadline;
  std::optional<std::string> query;
  while (!query && Clock::now() < end) {
    const UniqueFd connection(::accept4(listening.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (connection.valid()) {
      query = serve(connection, receive_timeout);
      continue;
    }
    // Any accept failure other than "nothing waiting" ends the listener like the deadline.
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) break;
    if (!wait_for_connection(listening.get(), end)) break;
  }
  // Both sockets are closed before the one message goes out, so whoever hears it finds the
  // port already released.
  listening = UniqueFd();
  on_callback(query ? std::move(*query) : std::string(kTimeoutMessage));
}

}  // namespace

SignInListener::SignInListener(std::chrono::milliseconds deadline,
                               std::chrono::milliseconds receive_timeout)
    : deadline_(deadline),
      // A zero receive time-out would mean "wait forever" to the socket layer.
      receive_timeout_(std::max(receive_timeout, std::chrono::milliseconds(1))) {}

ListenerStart SignInListener::start(MessageSink on_callback) const {
  UniqueFd listening(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!listening.valid()) return {0, system_error_text(errno)};

  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  if (::bind(listening.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listening.get(), kBacklog) != 0) {
    return {0, system_error_text(errno)};
  }

  sockaddr_in bound{};
  socklen_t length = sizeof bound;
  if (::getsockname(listening.get(), reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
    return {0, system_error_text(errno)};
  }
  const int flags = ::fcntl(listening.get(), F_GETFL);
  if (flags < 0 || ::fcntl(listening.get(), F_SETFL, flags | O_NONBLOCK) != 0) {
    return {0, system_error_text(errno)};
  }

  const std::uint16_t port = ntohs(bound.sin_port);
  try {
    std::thread(accept_loop, std::move(listening), std::move(on_callback), deadline_,
                receive_timeout_)
        .detach();
  } catch (const std::system_error& error) {
    return {0, error.what()};
  }
  return {port, {}};
}

}  // namespace vantoro::sign_in_listener
