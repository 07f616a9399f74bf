#include "probe_reachable.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace vantoro::connectivity {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

SocketAddress loopback(std::uint16_t port, const char* ip = "127.0.0.1") {
  return *SocketAddress::from_ip_literal(ip, port);
}

// A TCP socket listening on `ip` with the given backlog.
struct Listener {
  Fd fd;
  std::uint16_t port = 0;

  static Listener open(int backlog, const char* ip = "127.0.0.1") {
    Listener listener;
    const SocketAddress any = loopback(0, ip);
    listener.fd = Fd(::socket(any.family(), SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (listener.fd.get() < 0 ||
        ::bind(listener.fd.get(), reinterpret_cast<const sockaddr*>(&any.storage), any.length) !=
            0 ||
        ::listen(listener.fd.get(), backlog) != 0) {
      listener.fd = Fd();
      return listener;
    }
    SocketAddress bound;
    bound.length = sizeof bound.storage;
    ::getsockname(listener.fd.get(), reinterpret_cast<sockaddr*>(&bound.storage), &bound.length);
    listener.port = bound.port();
    return listener;
  }
  bool ok() const { return fd.get() >= 0; }
};

// A loopback port with nothing listening: connections to it are refused.
std::uint16_t closed_port() {
  Fd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  const SocketAddress any = loopback(0);
  ::bind(fd.get(), reinterpret_cast<const sockaddr*>(&any.storage), any.length);
  SocketAddress bound;
  bound.length = sizeof bound.storage;
  ::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&bound.storage), &bound.length);
  return bound.port();  // the socket is closed on return without ever listening
}

// A loopback address that ignores connection attempts, as a host that drops packets does: a
// listener with backlog 0 whose accept queue is already full drops further SYNs.
struct DroppingAddress {
  Listener listener = Listener::open(0);
  std::vector<Fd> queued;

  DroppingAddress() {
    for (int i = 0; i < 8; ++i) {
      Fd client(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
      const SocketAddress target = loopback(listener.port);
      ::connect(client.get(), reinterpret_cast<const sockaddr*>(&target.storage), target.length);
      pollfd entry{client.get(), POLLOUT, 0};
      const bool connected = ::poll(&entry, 1, 200) == 1;
      queued.push_back(std::move(client));
      if (!connected) return;  // this one was ignored: the queue is full
    }
  }
  SocketAddress address() const { return loopback(listener.port); }
};

long elapsed_ms(Clock::time_point since) {
  return static_cast<long>(std::chrono::duration_cast<milliseconds>(Clock::now() - since).count());
}

std::size_t open_descriptor_count() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

// A resolver seam that records its calls and answers with fixed addresses.
struct FakeResolver {
  std::vector<SocketAddress> answer;
  std::vector<std::pair<std::string, std::uint16_t>> calls;

  Resolver seam() {
    return [this](const std::string& host, std::uint16_t port) {
      calls.emplace_back(host, port);
      return answer;
    };
  }
};

std::string url_for(std::uint16_t port, const char* host = "127.0.0.1") {
  return "http://" + std::string(host) + ":" + std::to_string(port) + "/health";
}

TEST(ProbeReachable, ConnectsToAListeningPortAndSendsNothing) {
  Listener listener = Listener::open(16);
  ASSERT_TRUE(listener.ok());
  EXPECT_TRUE(probe_reachable(url_for(listener.port), 1000));

  // The probe's connection is in the queue, already closed by the probe without a byte sent.
  const Fd accepted(::accept4(listener.fd.get(), nullptr, nullptr, SOCK_CLOEXEC));
  ASSERT_GE(accepted.get(), 0);
  char byte = 0;
  EXPECT_EQ(::recv(accepted.get(), &byte, 1, 0), 0);
}

TEST(ProbeReachable, ClosedPortIsFalseWithoutWaiting) {
  const auto start = Clock::now();
  EXPECT_FALSE(probe_reachable(url_for(closed_port()), 5000));
  EXPECT_LT(elapsed_ms(start), 1000);
}

TEST(ProbeReachable, LocalhostThroughTheSystemResolver) {
  // localhost may give ::1 before 127.0.0.1; the IPv4 listener must still be found.
  Listener listener = Listener::open(16);
  ASSERT_TRUE(listener.ok());
  EXPECT_TRUE(probe_reachable(url_for(listener.port, "localhost"), 1000));
}

TEST(ProbeReachable, BracketedIpv6LiteralConnects) {
  Listener listener = Listener::open(16, "::1");
  if (!listener.ok()) GTEST_SKIP() << "no IPv6 loopback on this machine";
  FakeResolver resolver;
  EXPECT_TRUE(probe_reachable("http://[::1]:" + std::to_string(listener.port) + "/", 1000,
                              resolver.seam()));
  EXPECT_TRUE(resolver.calls.empty());
}

TEST(ProbeReachable, TriesEveryResolvedAddressInOrder) {
  Listener listener = Listener::open(16);
  ASSERT_TRUE(listener.ok());
  // 127.0.0.2 is loopback too, but nothing listens there: it refuses.
  FakeResolver resolver{{loopback(listener.port, "127.0.0.2"), loopback(listener.port)}, {}};
  EXPECT_TRUE(probe_reachable("https://service.test:" + std::to_string(listener.port) + "/", 1000,
                              resolver.seam()));
  ASSERT_EQ(resolver.calls.size(), 1u);
  EXPECT_EQ(resolver.calls[0].first, "service.test");

  FakeResolver all_refuse{{loopback(listener.port, "127.0.0.2"), loopback(closed_port())}, {}};
  EXPECT_FALSE(probe_reachable("https://service.test/", 1000, all_refuse.seam()));
}

TEST(ProbeReachable, HandsTheResolverTheUrlsHostAndPort) {
  struct Case {
    const char* url;
    const char* host;
    std::uint16_t port;
  };
  const Case cases[] = {
      {"https://service.test/rpc", "service.test", 443},
      {"http://service.test", "service.test", 80},
      {"wss://Service.Test:8443/x", "service.test", 8443},
      {"ftp://files.test/", "files.test", 21},
      {"vantoro://service.test/", "service.test", 443},
      {"https://user:secret@service.test:0/", "service.test", 0},
  };
  for (const Case& c : cases) {
    FakeResolver resolver;  // answers nothing: the name does not resolve
    EXPECT_FALSE(probe_reachable(c.url, 100, resolver.seam())) << c.url;
    ASSERT_EQ(resolver.calls.size(), 1u) << c.url;
    EXPECT_EQ(resolver.calls[0].first, c.host) << c.url;
    EXPECT_EQ(resolver.calls[0].second, c.port) << c.url;
  }
}

TEST(ProbeReachable, UnusableUrlsAreFalseWithoutResolving) {
  for (const char* url : {"", "not a url", "/relative", "mailto:reader@example.com", "http://[::1",
                          "https://:443/", "file:///etc/hosts"}) {
    FakeResolver resolver{{loopback(1)}, {}};
    const auto start = Clock::now();
    EXPECT_FALSE(probe_reachable(url, 5000, resolver.seam())) << url;
    EXPECT_TRUE(resolver.calls.empty()) << url;
    EXPECT_LT(elapsed_ms(start), 100) << url;
  }
}

TEST(ProbeReachable, DroppedPacketsTimeOutAfterAboutTimeoutMs) {
  DroppingAddress dropping;
  ASSERT_TRUE(dropping.listener.ok());
  FakeResolver resolver{{dropping.address()}, {}};
  const auto start = Clock::now();
  EXPECT_FALSE(probe_reachable("https://service.test/", 400, resolver.seam()));
  const long took = elapsed_ms(start);
  EXPECT_GE(took, 380);
  EXPECT_LT(took, 1500);

  // Each address gets its own allowance: two dropping addresses take about twice as long.
  FakeResolver twice{{dropping.address(), dropping.address()}, {}};
  const auto again = Clock::now();
  EXPECT_FALSE(probe_reachable("https://service.test/", 300, twice.seam()));
  EXPECT_GE(elapsed_ms(again), 580);
}

TEST(ProbeReachable, ZeroTimeoutFailsEveryAttemptThatDoesNotCompleteAtOnce) {
  DroppingAddress dropping;
  ASSERT_TRUE(dropping.listener.ok());
  FakeResolver resolver{{dropping.address(), dropping.address(), loopback(closed_port())}, {}};
  const auto start = Clock::now();
  EXPECT_FALSE(probe_reachable("https://service.test/", 0, resolver.seam()));
  EXPECT_LT(elapsed_ms(start), 100);
}

TEST(ProbeReachable, ClosesEverySocket) {
  Listener listener = Listener::open(128);
  ASSERT_TRUE(listener.ok());
  DroppingAddress dropping;
  const std::size_t before = open_descriptor_count();
  for (int i = 0; i < 20; ++i) {
    probe_reachable(url_for(listener.port), 500);
    probe_reachable(url_for(closed_port()), 500);
    FakeResolver resolver{{dropping.address()}, {}};
    probe_reachable("https://service.test/", 0, resolver.seam());
  }
  EXPECT_EQ(open_descriptor_count(), before);
}

}  // namespace
}  // namespace vantoro::connectivity
