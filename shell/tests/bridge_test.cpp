#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "bridge/dispatcher.hpp"
#include "bridge/events.hpp"
#include "bridge/permissions.hpp"
#include "bridge/worker_pool.hpp"
#include "fake_page.hpp"

namespace vantoro::bridge {
namespace {

using testing::FakePage;
using testing::Outcomes;

struct Harness {
  std::shared_ptr<FakePage> page = std::make_shared<FakePage>();
  Outcomes outcomes;
  Dispatcher dispatcher;

  const Outcome& call(std::string op, Json args = Json::object()) {
    dispatcher.dispatch(
        Call{std::move(op), std::move(args), outcomes.reply(page), page, page->generation});
    page->run_posted();
    EXPECT_FALSE(outcomes.list.empty());
    return outcomes.list.back();
  }
};

TEST(Permissions, AllowsTheListedOperationsOnly) {
  struct Case {
    const char* op;
    bool allowed;
  };
  const Case cases[] = {
      {"probe_reachable", true},
      {"start_sign_in_listener", true},
      {"store.get", true},
      {"store.set", true},
      {"store.load", true},
      {"window.is_maximized", true},
      {"window.start_dragging", true},
      {"window.toggle_maximize", true},
      {"webview.size", true},
      {"opener.open_url", true},
      {"opener.reveal_item_in_dir", true},
      {"os.platform", true},
      {"event.emit_to", true},
      {"path.resolve_directory", true},
      {"app.version", true},
      // Operations that change the window beyond the title bar's needs, or reach files.
      {"window.set_title", false},
      {"window.set_size", false},
      {"window.destroy", false},
      {"webview.navigate", false},
      {"opener.open_path", false},
      {"fs.read_file", false},
      {"shell.execute", false},
      // Names are exact: no case folding, prefixes, padding or unknown services.
      {"Store.get", false},
      {"store.get ", false},
      {"store", false},
      {"store.", false},
      {"", false},
      {"probe_reachable.x", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_permitted(c.op), c.allowed) << c.op;
}

TEST(Dispatcher, RefusesOperationsOutsideThePermissionSetBeforeAnyHandlerRuns) {
  Harness h;
  bool ran = false;
  h.dispatcher.add("window.set_title", [&](Call& call) {
    ran = true;
    call.reply.resolve(nullptr);
  });
  const auto& outcome = h.call("window.set_title", {{"title", "x"}});
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.error, "operation \"window.set_title\" is not allowed");
  EXPECT_FALSE(ran);
}

TEST(Dispatcher, RefusesPermittedOperationsWithoutHandler) {
  Harness h;
  const auto& outcome = h.call("probe_reachable", {{"url", "http://x"}, {"timeoutMs", 1}});
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.error, "operation \"probe_reachable\" is not available");
}

TEST(Dispatcher, RunsTheHandlerWithNamedArgumentsAndPassesItsAnswer) {
  Harness h;
  h.dispatcher.add("store.get", [](Call& call) { call.reply.resolve(call.string("key") + "!"); });
  const auto& outcome = h.call("store.get", {{"key", "a"}});
  ASSERT_TRUE(outcome.ok);
  EXPECT_EQ(outcome.value, "a!");
}

TEST(Dispatcher, RejectsArgumentsThatAreNotAnObject) {
  Harness h;
  h.dispatcher.add("store.get", [](Call& call) { call.reply.resolve(nullptr); });
  EXPECT_EQ(h.call("store.get", Json::array({1})).error,
            "invalid arguments for \"store.get\": expected an object");
  EXPECT_TRUE(h.call("store.get", nullptr).ok) << "absent arguments count as none";
}

TEST(Dispatcher, TurnsHandlerFailuresIntoRejections) {
  Harness h;
  h.dispatcher.add("store.save", [](Call&) { throw std::runtime_error("disk full"); });
  EXPECT_EQ(h.call("store.save").error, "operation \"store.save\" failed: disk full");
}

// Argument checking, as used by every handler: the text names the argument and the operation.
TEST(Arguments, NonNegativeIntegers) {
  struct Case {
    Json args;
    std::optional<std::uint64_t> value;
    std::string error;
  };
  const std::string invalid =
      "invalid argument \"timeoutMs\" for \"probe_reachable\": expected a non-negative integer";
  const Case cases[] = {
      {{{"timeoutMs", 2500}}, 2500, ""},
      {{{"timeoutMs", 0}}, 0, ""},
      {{{"timeoutMs", 3.0}}, 3, ""},
      {{{"timeoutMs", 18446744073709551615ull}}, 18446744073709551615ull, ""},
      {Json::object(), std::nullopt,
       "missing argument \"timeoutMs\" for \"probe_reachable\": expected a non-negative integer"},
      {{{"timeoutMs", nullptr}},
       std::nullopt,
       "missing argument \"timeoutMs\" for \"probe_reachable\": expected a non-negative integer"},
      {{{"timeoutMs", -1}}, std::nullopt, invalid},
      {{{"timeoutMs", 2.5}}, std::nullopt, invalid},
      {{{"timeoutMs", -0.5}}, std::nullopt, invalid},
      {{{"timeoutMs", 1e30}}, std::nullopt, invalid},
      {{{"timeoutMs", "2500"}}, std::nullopt, invalid},
      {{{"timeoutMs", true}}, std::nullopt, invalid},
      {{{"timeoutMs", Json::array()}}, std::nullopt, invalid},
  };
  for (const auto& c : cases) {
    Harness h;
    h.dispatcher.add("probe_reachable", [](Call& call) {
      call.reply.resolve(call.non_negative_integer("timeoutMs"));
    });
    const auto& outcome = h.call("probe_reachable", c.args);
    if (c.value) {
      ASSERT_TRUE(outcome.ok) << c.args.dump() << ": " << outcome.error;
      EXPECT_EQ(outcome.value.get<std::uint64_t>(), *c.value);
    } else {
      EXPECT_FALSE(outcome.ok) << c.args.dump();
      EXPECT_EQ(outcome.error, c.error) << c.args.dump();
    }
  }
}

TEST(Arguments, StringsAndChannels) {
  struct Case {
    const char* op;
    Json args;
    std::string error;  // empty: accepted
  };
  const Case cases[] = {
      {"opener.open_url", {{"url", "https://x"}}, ""},
      {"opener.open_url", {{"url", ""}}, ""},
      {"opener.open_url", Json::object(),
       "missing argument \"url\" for \"opener.open_url\": expected a string"},
      {"opener.open_url",
       {{"url", 5}},
       "invalid argument \"url\" for \"opener.open_url\": expected a string"},
      {"start_sign_in_listener", {{"onCallback", {{"__channel__", 4}}}}, ""},
      {"start_sign_in_listener", Json::object(),
       "missing argument \"onCallback\" for \"start_sign_in_listener\": expected a channel"},
      {"start_sign_in_listener",
       {{"onCallback", 4}},
       "invalid argument \"onCallback\" for \"start_sign_in_listener\": expected a channel"},
      {"start_sign_in_listener",
       {{"onCallback", {{"__channel__", "4"}}}},
       "invalid argument \"onCallback\" for \"start_sign_in_listener\": expected a channel"},
      {"start_sign_in_listener",
       {{"onCallback", {{"__channel__", 0}}}},
       "invalid argument \"onCallback\" for \"start_sign_in_listener\": expected a channel"},
      {"start_sign_in_listener",
       {{"onCallback", {{"__channel__", -2}}}},
       "invalid argument \"onCallback\" for \"start_sign_in_listener\": expected a channel"},
      {"start_sign_in_listener",
       {{"onCallback", {{"__channel__", 4}, {"x", 1}}}},
       "invalid argument \"onCallback\" for \"start_sign_in_listener\": expected a channel"},
  };
  for (const auto& c : cases) {
    Harness h;
    h.dispatcher.add("opener.open_url", [](Call& call) { call.reply.resolve(call.string("url")); });
    h.dispatcher.add("start_sign_in_listener",
                     [](Call& call) { call.reply.resolve(call.channel("onCallback").id()); });
    const auto& outcome = h.call(c.op, c.args);
    EXPECT_EQ(outcome.ok, c.error.empty()) << c.args.dump();
    if (!c.error.empty()) EXPECT_EQ(outcome.error, c.error) << c.args.dump();
  }
}

TEST(Reply, CompletesOnceOnTheMainLoopFromAnyThread) {
  auto page = std::make_shared<FakePage>();
  Outcomes outcomes;
  {
    auto reply = outcomes.reply(page);
    WorkerPool pool(2);
    std::atomic<int> done{0};
    for (int i = 0; i < 8; ++i) {
      pool.submit([reply, i, &done] {
        reply.resolve(i);
        ++done;
      });
    }
    while (done < 8) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(outcomes.list.empty()) << "answers wait for the main loop";
  }
  page->run_posted();
  ASSERT_EQ(outcomes.list.size(), 1u);
  EXPECT_TRUE(outcomes.list[0].ok);
}

TEST(Reply, RejectsACallWhoseHandlerDroppedIt) {
  Harness h;
  h.dispatcher.add("store.save", [](Call&) {});
  const auto& outcome = h.call("store.save");
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.error, "the operation ended without an answer");
}

TEST(WorkerPool, RunsEveryTaskAndSurvivesThrowingOnes) {
  std::atomic<int> ran{0};
  {
    WorkerPool pool(3);
    for (int i = 0; i < 50; ++i) {
      pool.submit([&ran, i] {
        if (i % 10 == 0) throw std::runtime_error("boom");
        ++ran;
      });
    }
    while (ran < 45) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(ran, 45);
}

TEST(Channel, DeliversMessagesAsAsciiSafeScriptToTheSamePageOnly) {
  Harness h;
  std::optional<Channel> channel;
  h.dispatcher.add("start_sign_in_listener", [&](Call& call) {
    channel = call.channel("onCallback");
    call.reply.resolve(0);
  });
  h.call("start_sign_in_listener", {{"onCallback", {{"__channel__", 7}}}});
  ASSERT_TRUE(channel);

  std::thread([&] { channel->send("code=\xC3\xA9\"</script>\xE2\x80\xA8"); }).join();
  h.page->run_posted();
  ASSERT_EQ(h.page->scripts.size(), 1u);
  EXPECT_EQ(h.page->scripts[0],
            "window.__VANTORO_BRIDGE__.__deliver(7,\"code=\\u00e9\\\"</script>\\u2028\");");

  std::thread([&] { channel->send("bad \xFF byte"); }).join();
  h.page->run_posted();
  EXPECT_EQ(h.page->scripts.back(), "window.__VANTORO_BRIDGE__.__deliver(7,\"bad \\ufffd byte\");");

  h.page->generation++;  // the page reloaded: the old page's channel reaches nobody
  channel->send("late");
  h.page->run_posted();
  EXPECT_EQ(h.page->scripts.size(), 2u);
}

TEST(Events, ReachThePageOnlyWhileItListens) {
  Harness h;
  EventHub hub(h.page, "main");
  hub.register_operations(h.dispatcher);

  hub.emit("window:resized", nullptr);
  h.page->run_posted();
  EXPECT_TRUE(h.page->scripts.empty()) << "no listener, nothing evaluated";

  auto first = h.call("event.listen", {{"event", "window:resized"}}).value;
  auto second = h.call("event.listen", {{"event", "window:resized"}}).value;
  EXPECT_NE(first, second);
  hub.emit("window:resized", {{"width", 900}});
  h.page->run_posted();
  ASSERT_EQ(h.page->scripts.size(), 1u) << "one delivery per event; the page fans it out";
  EXPECT_EQ(h.page->scripts[0],
            "window.__VANTORO_BRIDGE__.__emit(\"window:resized\",{\"width\":900});");

  EXPECT_TRUE(h.call("event.emit_to", {{"target", "other"}, {"event", "window:resized"}}).ok);
  EXPECT_EQ(h.page->scripts.size(), 1u) << "another target reaches nobody";
  EXPECT_TRUE(h.call("event.emit_to", {{"target", "main"}, {"event", "window:resized"}}).ok);
  EXPECT_EQ(h.page->scripts.size(), 2u);

  h.call("event.unlisten", {{"event", "window:resized"}, {"id", first}});
  EXPECT_TRUE(hub.has_listeners("window:resized"));
  h.call("event.unlisten", {{"event", "window:resized"}, {"id", second}});
  EXPECT_FALSE(hub.has_listeners("window:resized"));

  h.call("event.listen", {{"event", "window:resized"}});
  hub.page_replaced();
  EXPECT_FALSE(hub.has_listeners("window:resized"));
  EXPECT_EQ(h.call("event.listen", {{"event", ""}}).error,
            "invalid argument \"event\" for \"event.listen\": expected a non-empty event name");
}

}  // namespace
}  // namespace vantoro::bridge
