/*
 * Drives a real SignInListener over loopback sockets. Each test starts a listener, talks to its
 * port through blocking Client sockets and watches what it reports through an Inbox sink. Together
 * the tests fix the contract: one connection is served at a time with a single receive of at most
 * 8192 bytes; a usable callback gets the success or failure page and ends the listener; anything
 * else gets not-found while it keeps listening; and the deadline ends it with kTimeoutMessage.
 * Timing checks are loose lower bounds.
 */
#include "sign_in_listener.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "callback_request.hpp"

namespace vantoro::sign_in_listener {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Collects the messages a listener sends, from any thread.
class Inbox {
 public:
  // The closure copies the shared_ptr, so State lives as long as the listener keeps any copy of
  // the sink, even after the Inbox itself is gone.
  MessageSink sink() {
    return [state = state_](std::string message) {
      const std::lock_guard lock(state->mutex);
      state->messages.push_back(std::move(message));
      state->arrived.notify_all();
    };
  }
  // Returns the first message without removing it, so repeated calls see the same one and count()
  // is what reveals a second message. It waits five seconds by default; nullopt means nothing
  // arrived in that time.
  std::optional<std::string> wait_for_message(milliseconds limit = milliseconds(5000)) {
    std::unique_lock lock(state_->mutex);
    if (!state_->arrived.wait_for(lock, limit, [&] { return !state_->messages.empty(); })) {
      return std::nullopt;
    }
    return state_->messages.front();
  }
  std::size_t count() const {
    const std::lock_guard lock(state_->mutex);
    return state_->messages.size();
  }

 private:
  struct State {
    mutable std::mutex mutex;
    std::condition_variable arrived;
    std::vector<std::string> messages;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// A blocking TCP client to 127.0.0.1. The constructor records whether connect succeeded instead of
// failing, which lets refuses_connections probe a closed port.
class Client {
 public:
  explicit Client(std::uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    // A listener that never answers fails the test instead of hanging it.
    const timeval limit{10, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;
  ~Client() { ::close(fd_); }

  bool connected() const { return connected_; }
  void send(const std::string& bytes) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of SIGPIPE, which
    // would end the whole test process.
    ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
  }
  // Half-closes only the write side, so the listener's receive sees end of stream while the answer
  // can still be read.
  void finish_sending() { ::shutdown(fd_, SHUT_WR); }
  // Everything the listener writes until it closes the connection.
  std::string read_all() {
    std::string answer;
    char chunk[4096];
    // The loop stops on end of stream, or when recv returns -1 after the ten-second receive
    // timeout. A hung listener therefore yields whatever arrived before it.
    ssize_t n = 0;
    while ((n = ::recv(fd_, chunk, sizeof chunk, 0)) > 0) answer.append(chunk, n);
    return answer;
  }

 private:
  int fd_;
  bool connected_ = false;
};

// Each call opens a new connection. The listener closes every connection after its one answer,
// which is what ends read_all.
std::string answer_to(std::uint16_t port, const std::string& request) {
  Client client(port);
  EXPECT_TRUE(client.connected());
  client.send(request);
  return client.read_all();
}

// Whether the port refuses connections, allowing a moment for the socket to be released.
bool refuses_connections(std::uint16_t port) {
  // Up to 50 tries, 20 ms apart, give the listener about a second to close its socket.
  for (int i = 0; i < 50; ++i) {
    if (!Client(port).connected()) return true;
    std::this_thread::sleep_for(milliseconds(20));
  }
  return false;
}

// Starts one listener with the inbox's sink and prints the start error if the start fails.
std::uint16_t start_listener(const SignInListener& listener, Inbox& inbox) {
  const ListenerStart started = listener.start(inbox.sink());
  EXPECT_TRUE(started.ok()) << started.error;
  return started.port;
}

TEST(SignInListener, ServesTheFirstCallbackThenSendsItsQueryAndCloses) {
  struct Case {
    const char* target;
    // Binds to the shared answer objects, whose addresses answer_for returns, so no copy is made
    // per case.
    const std::string& answer;
    const char* message;
  };
  const Case cases[] = {
      {"/callback?code=abc", success_answer(), "code=abc"},
      {"/callback?error=access_denied", failure_answer(), "error=access_denied"},
      {"/callback?code=1&error=x", failure_answer(), "code=1&error=x"},
      {"/callback?", success_answer(), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    Inbox inbox;
    // Each case needs its own listener because serving a callback ends it. The temporary
    // SignInListener is destroyed at the end of this statement, so the listener it started must
    // keep running without that object.
    const std::uint16_t port = start_listener(SignInListener(), inbox);
    ASSERT_GT(port, 0);
    EXPECT_EQ(answer_to(port, "GET " + std::string(c.target) +
                                  " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: text/html\r\n\r\n"),
              c.answer);
    EXPECT_EQ(inbox.wait_for_message(), c.message);
    // After the callback the port closes. The count check then shows that no second message, such
    // as a timeout, followed.
    EXPECT_TRUE(refuses_connections(port));
    EXPECT_EQ(inbox.count(), 1u);
  }
}

TEST(SignInListener, AnswersOtherRequestsNotFoundAndKeepsListening) {
  Inbox inbox;
  const std::uint16_t port = start_listener(SignInListener(), inbox);
  // Each request is one that callback_query rejects: no query, another path, another method, or
  // invalid bytes.
  for (const std::string request :
       {"GET /callback HTTP/1.1\r\n\r\n", "GET /favicon.ico HTTP/1.1\r\n\r\n",
        "POST /callback?code=1 HTTP/1.1\r\nContent-Length: 0\r\n\r\n", "\xFF\xFE garbage\r\n"}) {
    EXPECT_EQ(answer_to(port, request), not_found_answer()) << request;
  }
  // A connection closed without a byte is an empty request.
  Client empty(port);
  empty.finish_sending();
  EXPECT_EQ(empty.read_all(), not_found_answer());

  // The not-found requests produced no message, and a real callback afterwards still succeeds on
  // the same port.
  EXPECT_EQ(inbox.count(), 0u);
  EXPECT_EQ(answer_to(port, "GET /callback?code=late HTTP/1.1\r\n\r\n"), success_answer());
  EXPECT_EQ(inbox.wait_for_message(), "code=late");
}

TEST(SignInListener, SilentClientGetsNotFoundAfterTheReceiveTimeout) {
  Inbox inbox;
  // One minute keeps the deadline out of the way. The 300 ms second argument is the receive
  // timeout the silent client waits out, checked with 50 ms of slack.
  const std::uint16_t port =
      start_listener(SignInListener(std::chrono::minutes(1), milliseconds(300)), inbox);
  Client silent(port);
  ASSERT_TRUE(silent.connected());
  const auto began = Clock::now();
  EXPECT_EQ(silent.read_all(), not_found_answer());
  EXPECT_GE(Clock::now() - began, milliseconds(250));

  EXPECT_EQ(answer_to(port, "GET /callback?code=2 HTTP/1.1\r\n\r\n"), success_answer());
  EXPECT_EQ(inbox.wait_for_message(), "code=2");
}

TEST(SignInListener, HandlesOneConnectionAtATime) {
  Inbox inbox;
  const std::uint16_t port =
      start_listener(SignInListener(std::chrono::minutes(1), milliseconds(400)), inbox);
  Client silent(port);  // accepted first, holds the loop until its receive times out
  std::this_thread::sleep_for(milliseconds(50));
  // Timing starts after the silent client is accepted. With the 400 ms receive timeout less the 50
  // ms sleep, the browser waits about 350 ms, which is checked loosely against 250.
  const auto began = Clock::now();
  Client browser(port);  // waits in the backlog
  ASSERT_TRUE(browser.connected());
  browser.send("GET /callback?code=3 HTTP/1.1\r\n\r\n");
  EXPECT_EQ(browser.read_all(), success_answer());
  EXPECT_GE(Clock::now() - began, milliseconds(250));
  // The silent client received not-found when its receive timed out, before the browser in the
  // backlog was served.
  EXPECT_EQ(silent.read_all(), not_found_answer());
  EXPECT_EQ(inbox.wait_for_message(), "code=3");
}

TEST(SignInListener, ReceivesOnceAndAtMost8192Bytes) {
  Inbox inbox;
  const std::uint16_t port = start_listener(SignInListener(), inbox);
  // A request line longer than one receive: the query is whatever the one receive held.
  const std::string query = "code=" + std::string(10000, 'a');
  Client client(port);
  client.send("GET /callback?" + query + " HTTP/1.1\r\n\r\n");
  const auto message = inbox.wait_for_message();
  ASSERT_TRUE(message);
  EXPECT_LE(message->size(), 8192u - std::string("GET /callback?").size());
  EXPECT_EQ(query.substr(0, message->size()), *message);
}

TEST(SignInListener, SendsTimeoutAtTheDeadlineAndReleasesThePort) {
  Inbox inbox;
  const auto began = Clock::now();
  // Nobody connects, so only the 300 ms deadline can end this listener.
  const std::uint16_t port = start_listener(SignInListener(milliseconds(300)), inbox);
  EXPECT_EQ(inbox.wait_for_message(), kTimeoutMessage);
  EXPECT_GE(Clock::now() - began, milliseconds(300));
  EXPECT_TRUE(refuses_connections(port));
  // Waiting a little longer shows that the timeout is reported once and not repeated.
  std::this_thread::sleep_for(milliseconds(200));
  EXPECT_EQ(inbox.count(), 1u);
}

TEST(SignInListener, EveryStartIsAnIndependentListener) {
  Inbox first;
  Inbox second;
  const SignInListener listener;
  const std::uint16_t a = start_listener(listener, first);
  const std::uint16_t b = start_listener(listener, second);
  // Two starts from one const object bind two different ports, each reporting to its own sink.
  // Serving b first shows that neither listener depends on the other's order.
  ASSERT_NE(a, b);
  EXPECT_EQ(answer_to(b, "GET /callback?code=b HTTP/1.1\r\n\r\n"), success_answer());
  EXPECT_EQ(second.wait_for_message(), "code=b");
  EXPECT_EQ(answer_to(a, "GET /callback?code=a HTTP/1.1\r\n\r\n"), success_answer());
  EXPECT_EQ(first.wait_for_message(), "code=a");
}

TEST(SignInListener, StartFailureReportsTheSystemErrorAndStartsNothing) {
  Inbox inbox;
  // Everything polymorphic the failing call touches is used once beforehand: the first check of
  // a type by the undefined-behaviour sanitizer needs a descriptor of its own.
  const std::string expected_error = std::system_category().message(EMFILE);
  { const MessageSink warm_up = inbox.sink(); }

  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit none = saved;
  // With a soft limit of zero open descriptors, the listener cannot open its socket and fails with
  // EMFILE. The limit is restored immediately after so the rest of the process keeps working.
  none.rlim_cur = 0;  // no socket can be opened
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
  const ListenerStart started = SignInListener(milliseconds(50)).start(inbox.sink());
  ::setrlimit(RLIMIT_NOFILE, &saved);

  EXPECT_FALSE(started.ok());
  // The error is the system message for EMFILE, and no message follows, since no listener was
  // started.
  EXPECT_EQ(started.error, expected_error);
  EXPECT_FALSE(inbox.wait_for_message(milliseconds(300)));
}

}  // namespace
}  // namespace vantoro::sign_in_listener
