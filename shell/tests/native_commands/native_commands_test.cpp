// The two native commands as the page reaches them: through the dispatcher, with the bridge's
// argument checking, the blocking pool and a message channel.
#include "lib/native_commands.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "fake_page.hpp"

namespace vantoro {
namespace {

using bridge::Json;
using bridge::Outcome;

// Wires the native commands into a real dispatcher with a two-thread worker pool; replies are
// posted to the fake page and collected in outcomes.
struct Harness {
  std::shared_ptr<testing::FakePage> page = std::make_shared<testing::FakePage>();
  testing::Outcomes outcomes;
  bridge::WorkerPool pool{2};
  bridge::Dispatcher dispatcher;

  Harness() {
    // Commands get the pool through the context, so blocking work runs on its workers rather than
    // on the test's loop.
    CommandContext context{pool};
    register_native_commands(dispatcher, context);
  }

  // Dispatches a call and runs the main loop until it is answered (at most 5 s).
  Outcome call(std::string op, Json args) {
    // One Harness serves many calls, so the count taken here tells the new answer apart from
    // earlier ones.
    const std::size_t before = outcomes.list.size();
    // The call names page->generation as its page, so scripts sent to it are recorded by FakePage.
    dispatcher.dispatch(
        bridge::Call{std::move(op), std::move(args), outcomes.reply(page), page, page->generation});
    run_until([&] { return outcomes.list.size() > before; });
    EXPECT_GT(outcomes.list.size(), before);
    // When no answer arrives within 5 s, the EXPECT above fails and an empty Outcome is returned
    // instead of reading past the list.
    return outcomes.list.size() > before ? outcomes.list.back() : Outcome{};
  }

  template <typename Done>
  void run_until(Done done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The comma operator runs posted tasks before every check, including the first, so an answer
    // already posted is picked up without sleeping.
    while (page->run_posted(), !done() && std::chrono::steady_clock::now() < limit) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
};

sockaddr_in loopback(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  return address;
}

// Each malformed argument fails with text naming the argument and the command; a null url counts
// as missing, not invalid.
TEST(NativeCommands, RejectArgumentsNamingTheArgumentAndTheCommand) {
  const std::string url_expected = "\"url\" for \"probe_reachable\": expected a string";
  const std::string timeout_expected =
      "\"timeoutMs\" for \"probe_reachable\": expected a non-negative integer";
  const std::string channel_expected =
      "\"onCallback\" for \"start_sign_in_listener\": expected "
      "a channel";
  struct Case {
    const char* op;
    Json args;
    std::string error;
  };
  // A float, string or bool timeout is invalid, and a channel is accepted only as an object
  // holding just "__channel__" with a number; "1" as a string, 0, or an extra key make it invalid.
  const Case cases[] = {
      {"probe_reachable", {{"timeoutMs", 100}}, "missing argument " + url_expected},
      {"probe_reachable", {{"url", 5}, {"timeoutMs", 100}}, "invalid argument " + url_expected},
      {"probe_reachable", {{"url", nullptr}, {"timeoutMs", 1}}, "missing argument " + url_expected},
      {"probe_reachable", {{"url", "http://127.0.0.1/"}}, "missing argument " + timeout_expected},
      {"probe_reachable",
       {{"url", "http://127.0.0.1/"}, {"timeoutMs", -1}},
       "invalid argument " + timeout_expected},
      {"probe_reachable",
       {{"url", "http://127.0.0.1/"}, {"timeoutMs", 2.5}},
       "invalid argument " + timeout_expected},
      {"probe_reachable",
       {{"url", "http://127.0.0.1/"}, {"timeoutMs", "2500"}},
       "invalid argument " + timeout_expected},
      {"probe_reachable",
       {{"url", "http://127.0.0.1/"}, {"timeoutMs", true}},
       "invalid argument " + timeout_expected},
      {"start_sign_in_listener", Json::object(), "missing argument " + channel_expected},
      {"start_sign_in_listener", {{"onCallback", "x"}}, "invalid argument " + channel_expected},
      {"start_sign_in_listener",
       {{"onCallback", {{"__channel__", "1"}}}},
       "invalid argument " + channel_expected},
      {"start_sign_in_listener",
       {{"onCallback", {{"__channel__", 0}}}},
       "invalid argument " + channel_expected},
      {"start_sign_in_listener",
       {{"onCallback", {{"__channel__", 1}, {"extra", 2}}}},
       "invalid argument " + channel_expected},
  };
  // One Harness runs all cases in turn on the same dispatcher.
  Harness h;
  for (const Case& c : cases) {
    const Outcome outcome = h.call(c.op, c.args);
    EXPECT_FALSE(outcome.ok) << c.op << " " << c.args.dump();
    EXPECT_EQ(outcome.error, c.error) << c.op << " " << c.args.dump();
  }
}

// A well-formed probe always answers ok with a boolean; an unreachable or unparsable address gives
// false, not an error.
TEST(NativeCommands, ProbeAnswersABooleanForEveryWellFormedCall) {
  const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = loopback(0);
  // Binding to port 0 and then reading getsockname gives a live listener on whatever port the
  // kernel chose.
  ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // The kernel completes connections into the backlog, so the probe sees the port as reachable
  // though accept is never called.
  ASSERT_EQ(::listen(server, 16), 0);
  socklen_t length = sizeof address;
  ::getsockname(server, reinterpret_cast<sockaddr*>(&address), &length);
  const std::string listening = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));

  struct Case {
    Json args;
    bool reachable;
  };
  // 2500.0 is accepted because it is a whole number, unlike the 2.5 rejected above; a timeout of 0
  // is a valid value.
  const Case cases[] = {
      {{{"url", listening}, {"timeoutMs", 2500}}, true},
      {{{"url", listening}, {"timeoutMs", 2500.0}}, true},  // a whole number sent as a float
      {{{"url", "mailto:reader@example.com"}, {"timeoutMs", 2500}}, false},
      {{{"url", "not a url"}, {"timeoutMs", 0}}, false},
  };
  Harness h;
  for (const Case& c : cases) {
    const Outcome outcome = h.call("probe_reachable", c.args);
    EXPECT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(outcome.value, Json(c.reachable)) << c.args.dump();
  }
  ::close(server);
}

// Starting the listener answers with its port; a browser-like request to it gets "200 OK" and its
// query string is sent to the page on channel 7.
TEST(NativeCommands, SignInListenerAnswersAPortAndSendsTheCallbackOnTheChannel) {
  Harness h;
  const Outcome outcome = h.call("start_sign_in_listener", {{"onCallback", {{"__channel__", 7}}}});
  ASSERT_TRUE(outcome.ok) << outcome.error;
  // The port comes back as an unsigned JSON number within 1 to 65535.
  ASSERT_TRUE(outcome.value.is_number_unsigned());
  const auto port = outcome.value.get<std::uint32_t>();
  ASSERT_GE(port, 1u);
  ASSERT_LE(port, 65535u);

  const int browser = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_in address = loopback(static_cast<std::uint16_t>(port));
  ASSERT_EQ(::connect(browser, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  // A minimal HTTP request whose query keeps its percent-encoding, as the expected script shows.
  const std::string request = "GET /callback?code=abc&state=%2F HTTP/1.1\r\n\r\n";
  // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would end the
  // test process.
  ASSERT_EQ(::send(browser, request.data(), request.size(), MSG_NOSIGNAL),
            static_cast<ssize_t>(request.size()));
  char status[16] = {};
  // MSG_WAITALL waits for the 15 bytes of "HTTP/1.1 200 OK" or for the connection to end; the
  // buffer keeps one byte for the terminating zero.
  EXPECT_GT(::recv(browser, status, sizeof status - 1, MSG_WAITALL), 0);
  EXPECT_EQ(std::string(status).substr(0, 15), "HTTP/1.1 200 OK");
  ::close(browser);

  // The script reaches the page only once posted tasks run, so the loop runs until one is
  // recorded.
  h.run_until([&] { return !h.page->scripts.empty(); });
  ASSERT_EQ(h.page->scripts.size(), 1u);
  // The query string is passed to __deliver as a JSON string, together with the channel number 7
  // sent earlier.
  EXPECT_EQ(h.page->scripts[0], "window.__VANTORO_BRIDGE__.__deliver(7,\"code=abc&state=%2F\");");
}

}  // namespace
}  // namespace vantoro
