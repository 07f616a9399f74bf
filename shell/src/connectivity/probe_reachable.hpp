#pragma once

#include <sys/socket.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantoro::connectivity {

// One resolved TCP endpoint (IPv4 or IPv6).
struct SocketAddress {
  sockaddr_storage storage{};
  socklen_t length = 0;

  int family() const { return storage.ss_family; }
  std::uint16_t port() const;
  // "127.0.0.1:80" or "[::1]:80".
  std::string to_string() const;

  // The address for an IPv4 literal in dotted-decimal form, or an IPv6 literal without
  // brackets; nothing for any other text.
  static std::optional<SocketAddress> from_ip_literal(std::string_view literal, std::uint16_t port);
};

// Turns a host name and port into addresses, in the order they should be tried. An empty
// list means the name did not resolve.
using Resolver =
    std::function<std::vector<SocketAddress>(const std::string& host, std::uint16_t port)>;

// The operating system's name resolver (getaddrinfo), in the resolver's order.
std::vector<SocketAddress> system_resolve(const std::string& host, std::uint16_t port);

// The addresses to try for a host as `extract_host_port` gives it: an IPv4 literal or a
// bracketed IPv6 literal is that one address; any other host goes to `resolver`.
std::vector<SocketAddress> resolve_host(const std::string& host, std::uint16_t port,
                                        const Resolver& resolver);

// One TCP connection attempt, bounded by `timeout_ms`; the socket is closed before returning
// and nothing is sent on it. With a time-out of 0 only a connection that completes at once
// counts.
bool try_connect(const SocketAddress& address, std::uint64_t timeout_ms);

// Whether a TCP connection to the host and port of `url` can be opened within `timeout_ms`
// per address. Every failure (unusable URL, no host, unresolved name, refused or timed-out
// connections) is `false`. Blocks the calling thread: run it on a worker.
bool probe_reachable(std::string_view url, std::uint64_t timeout_ms,
                     const Resolver& resolver = system_resolve);

}  // namespace vantoro::connectivity
