/*
 * Decides whether a URL's host and port accept a TCP connection. The URL yields host and port,
 * resolve_host turns them into addresses, and try_connect attempts each address in order until one
 * succeeds. Each attempt gets the full timeout on its own, so two addresses that both time out
 * take about twice timeout_ms. SocketAddress keeps a sockaddr_storage with its used length and is
 * read by family.
 */
#include "probe_reachable.hpp"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>

#include "unique_fd.hpp"
#include "url_host_port.hpp"

namespace vantoro::connectivity {
namespace {

using vantoro::UniqueFd;

// Waits longer than this are treated as this long (about 30 years), so that deadlines never
// overflow the clock.
constexpr std::uint64_t kLongestWaitMs = std::uint64_t{1000} * 60 * 60 * 24 * 365 * 30;

}  // namespace

std::uint16_t SocketAddress::port() const {
  if (family() == AF_INET) {
    return ntohs(reinterpret_cast<const sockaddr_in*>(&storage)->sin_port);
  }
  if (family() == AF_INET6) {
    return ntohs(reinterpret_cast<const sockaddr_in6*>(&storage)->sin6_port);
  }
  // Addresses of any other family have no port and report 0.
  return 0;
}

std::string SocketAddress::to_string() const {
  char text[INET6_ADDRSTRLEN] = {};
  if (family() == AF_INET) {
    ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(&storage)->sin_addr, text,
                sizeof text);
    return std::string(text) + ":" + std::to_string(port());
  }
  if (family() == AF_INET6) {
    ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(&storage)->sin6_addr, text,
                sizeof text);
    // IPv6 text is bracketed, e.g. "[::1]:443", so the port colon stays apart from the address
    // colons.
    return "[" + std::string(text) + "]:" + std::to_string(port());
  }
  return "?";
}

std::optional<SocketAddress> SocketAddress::from_ip_literal(std::string_view literal,
                                                            std::uint16_t port) {
  const std::string text(literal);
  SocketAddress address;
  auto* v4 = reinterpret_cast<sockaddr_in*>(&address.storage);
  if (::inet_pton(AF_INET, text.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(port);
    address.length = sizeof(sockaddr_in);
    return address;
  }
  // The IPv6 attempt starts from a zeroed address, so nothing from the failed IPv4 parse remains.
  address = SocketAddress{};
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&address.storage);
  if (::inet_pton(AF_INET6, text.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(port);
    address.length = sizeof(sockaddr_in6);
    return address;
  }
  return std::nullopt;
}

std::vector<SocketAddress> system_resolve(const std::string& host, std::uint16_t port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* raw = nullptr;
  const std::string service = std::to_string(port);
  // Any lookup failure gives an empty list, which probe_reachable reads as unreachable.
  if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &raw) != 0) return {};
  const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> list(raw, &::freeaddrinfo);
  std::vector<SocketAddress> addresses;
  for (const addrinfo* entry = list.get(); entry != nullptr; entry = entry->ai_next) {
    if (entry->ai_family != AF_INET && entry->ai_family != AF_INET6) continue;
    // Entries that would not fit the storage are skipped instead of copied.
    if (entry->ai_addrlen > sizeof(sockaddr_storage)) continue;
    SocketAddress address;
    std::memcpy(&address.storage, entry->ai_addr, entry->ai_addrlen);
    address.length = entry->ai_addrlen;
    addresses.push_back(address);
  }
  return addresses;
}

std::vector<SocketAddress> resolve_host(const std::string& host, std::uint16_t port,
                                        const Resolver& resolver) {
  std::string_view literal = host;
  // A bracketed host such as "[::1]" must be an IP literal. It never goes to the resolver, and a
  // bad one gives no addresses.
  if (literal.size() >= 2 && literal.front() == '[' && literal.back() == ']') {
    literal = literal.substr(1, literal.size() - 2);
    if (auto address = SocketAddress::from_ip_literal(literal, port)) return {*address};
    return {};
  }
  if (auto address = SocketAddress::from_ip_literal(literal, port)) return {*address};
  return resolver(host, port);
}

bool try_connect(const SocketAddress& address, std::uint64_t timeout_ms) {
  const UniqueFd socket(
      ::socket(address.family(), SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP));
  if (!socket.valid()) return false;

  if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address.storage),
                address.length) == 0) {
    return true;
  }
  // EINTR leaves the connection being established in the background, like EINPROGRESS.
  if (errno != EINPROGRESS && errno != EINTR) return false;
  // A zero timeout reports only connections that completed immediately.
  if (timeout_ms == 0) return false;

  using Clock = std::chrono::steady_clock;
  const auto deadline =
      Clock::now() + std::chrono::milliseconds(std::min(timeout_ms, kLongestWaitMs));
  while (true) {
    const auto remaining =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // duration_cast truncates, so less than a millisecond left counts as none.
    if (remaining.count() <= 0) return false;
    // Whole seconds plus the remaining milliseconds.
    const auto ms = static_cast<std::uint64_t>(remaining.count());
    // For example, 1500 ms left gives {1 s, 500000000 ns}.
    const timespec wait{static_cast<time_t>(ms / 1000), static_cast<long>((ms % 1000) * 1000000)};
    pollfd entry{socket.get(), POLLOUT, 0};
    const int ready = ::ppoll(&entry, 1, &wait, nullptr);
    if (ready < 0) {
      // A signal restarts the wait with the time remaining, not the full timeout.
      if (errno == EINTR) continue;
      return false;
    }
    if (ready == 0) return false;  // no event in time

    int pending_error = 0;
    socklen_t length = sizeof pending_error;
    if (::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &pending_error, &length) != 0) {
      return false;
    }
    // Writability alone does not mean success, because SO_ERROR holds the outcome of the connect,
    // such as a refused connection.
    if (pending_error != 0) return false;
    return (entry.revents & POLLOUT) != 0 && (entry.revents & (POLLERR | POLLNVAL)) == 0;
  }
}

bool probe_reachable(std::string_view url, std::uint64_t timeout_ms, const Resolver& resolver) {
  const auto target = extract_host_port(url);
  // A URL without a usable host and port counts as unreachable.
  if (!target) return false;
  for (const SocketAddress& address : resolve_host(target->host, target->port, resolver)) {
    if (try_connect(address, timeout_ms)) return true;
  }
  return false;
}

}  // namespace vantoro::connectivity
