// The service over real HTTP on a loopback port: round trips, limits and shutdown.
#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "http/server.h"
#include "http/service_handler.h"
#include "http_client.h"
#include "procedures/procedures.h"
#include "rpc/envelope.h"
#include "test_support.h"

namespace vantoro::http {
namespace {

using rpc::Json;
using vantoro::testing::HttpClient;
using vantoro::testing::HttpReply;

// Runs the real server against a seeded database for each test: the handler reads through a pool,
// listen() picks the loopback port, and run() blocks on its own thread until stop() is called.
class LiveService : public ::testing::Test {
 protected:
  void SetUp() override {
    // A file in the per-test folder rather than seeded_db's in-memory default, so that the pool
    // opened on the same path reaches the seeded rows.
    const auto path = (dir_.path() / "vantoro.db").string();
    db_ = vantoro::testing::seeded_db(path);
    ASSERT_TRUE(db_);
    pool_ = std::make_unique<db::Pool>(path);
    procedures::register_all(registry_);
    // Which network thread answered, to see connections dealt to all of them.
    registry_.add("test", "thread", [](rpc::RequestContext&, const rpc::Value&) {
      std::ostringstream id;
      id << std::this_thread::get_id();
      return rpc::ProcedureResult(rpc::Value(id.str()));
    });
    handler_ = std::make_unique<ServiceHandler>(*pool_, registry_, CorsPolicy());
    ServerOptions options;
    // Port 0 leaves the choice of port to listen(), which returns the one it got; the clients need
    // that number, not 0.
    options.port = 0;
    options.network_threads = kNetworkThreads;
    // Both limits are set low so the oversized test can cross them cheaply: a declared
    // 10,000,000-byte body is over 64 KiB, and an 8 KiB header is over 4 KiB.
    options.body_limit = 64 * 1024;
    options.header_limit = 4 * 1024;
    // The stopping test demands a return in under 1500 ms, so an idle connection that held the
    // server for this full 2000 ms grace would fail it.
    options.shutdown_grace = std::chrono::milliseconds(2000);
    server_ = std::make_unique<Server>(*handler_, options);
    auto port = server_->listen();
    ASSERT_TRUE(port.has_value()) << port.error();
    port_ = *port;
    ASSERT_NE(port_, 0);
    thread_ = std::thread([this] { server_->run(); });
  }

  void TearDown() override { stop(); }

  void stop() {
    if (!thread_.joinable()) return;
    server_->stop();
    thread_.join();
  }

  static constexpr std::size_t kNetworkThreads = 3;
  vantoro::testing::TempDir dir_;
  std::unique_ptr<db::Connection> db_;
  std::unique_ptr<db::Pool> pool_;
  rpc::Registry registry_;
  std::unique_ptr<ServiceHandler> handler_;
  std::unique_ptr<Server> server_;
  std::uint16_t port_ = 0;
  std::thread thread_;
};

const std::vector<std::pair<std::string, std::string>> kJson{{"content-type", "application/json"}};

TEST_F(LiveService, ProceduresRoundTripOnOneKeptAliveConnection) {
  HttpClient client(port_);
  const auto work = client.send("POST", "/rpc/catalog/getWork",
                                R"({"json":{"id":"w-keeper-of-ras-kamba"}})", kJson);
  ASSERT_EQ(work.status, 200) << work.body;
  EXPECT_TRUE(work.keep_alive);
  EXPECT_EQ(work.headers.at("content-type"), "application/json");
  auto decoded = rpc::decode_envelope(Json::parse(work.body));
  ASSERT_TRUE(decoded.has_value()) << decoded.error().message;
  EXPECT_EQ(*decoded->find("title"), rpc::Value("The Keeper of Ras Kamba Light"));
  // The date member comes back as a DateTime, not a string, so the envelope's meta was applied in
  // decoding.
  EXPECT_TRUE(decoded->find("createdAt")->is<rpc::DateTime>());

  const auto chapter = client.send("POST", "/rpc/catalog/getChapter",
                                   R"({"json":{"id":"c-keeper-of-ras-kamba-2"}})", kJson);
  ASSERT_EQ(chapter.status, 200);
  // More than 100,000 bytes, so a reply that is cut short shows up here.
  EXPECT_GT(chapter.body.size(), 100'000u) << "the long chapter arrives whole";

  const auto genres = client.send("POST", "/rpc/catalog/genres", "{}", kJson);
  ASSERT_EQ(genres.status, 200);
  EXPECT_TRUE(Json::parse(genres.body)["json"].is_array());
}

// Connections are dealt to the network threads in turn, and many at once get the same answers
// one alone gets.
TEST_F(LiveService, ConnectionsAtOnceAreServedOnEveryNetworkThreadWithTheSameAnswers) {
  ASSERT_EQ(server_->network_threads(), kNetworkThreads);
  const std::vector<std::pair<std::string, std::string>> calls{
      {"/rpc/catalog/getWork", R"({"json":{"id":"w-salt-road-letters"}})"},
      {"/rpc/catalog/getChapter", R"({"json":{"id":"c-salt-road-letters-2"}})"},
      {"/rpc/catalog/genres", "{}"},
      {"/rpc/catalog/getWork", R"({"json":{"id":"w-nope"}})"},
  };
  std::vector<HttpReply> expected;
  {
    HttpClient alone(port_);
    // The reference answers come from one client calling in sequence, sent without the JSON header
    // just as the concurrent calls are, so bodies compare byte for byte.
    for (const auto& [target, body] : calls) expected.push_back(alone.send("POST", target, body));
  }
  ASSERT_EQ(expected[0].status, 200);
  ASSERT_EQ(expected[3].status, 404);

  constexpr int kClients = 2 * kNetworkThreads;
  constexpr int kRounds = 30;
  std::vector<std::unique_ptr<HttpClient>> owned;
  // Clients are made before either phase and reused by both, so the threads counted in the first
  // phase belong to the clients that run the rounds.
  for (int c = 0; c < kClients; ++c) owned.push_back(std::make_unique<HttpClient>(port_));
  std::mutex mutex;
  std::set<std::string> threads_seen;
  std::vector<std::string> mismatches;
  std::vector<std::thread> running;
  for (int c = 0; c < kClients; ++c) {
    running.emplace_back([&, client = owned[c].get()] {
      const auto who = client->send("POST", "/rpc/test/thread", "{}");
      std::lock_guard<std::mutex> lock(mutex);
      // Each body carries one thread's id, so the set's size counts the distinct network threads
      // that answered.
      threads_seen.insert(who.body);
    });
  }
  for (auto& thread : running) thread.join();
  running.clear();
  for (int c = 0; c < kClients; ++c) {
    running.emplace_back([&, client = owned[c].get(), c] {
      for (int round = 0; round < kRounds; ++round) {
        // Offsetting by the client number spreads the calls: in round 0 client 0 asks for the
        // work, client 3 for the missing work, and client 5 wraps round to call 1.
        const auto i = static_cast<std::size_t>((c + round) % calls.size());
        const auto reply = client->send("POST", calls[i].first, calls[i].second);
        // Any difference in status or in one byte of the body is a mismatch; only 200 characters
        // are kept for the message.
        if (reply.status != expected[i].status || reply.body != expected[i].body) {
          std::lock_guard<std::mutex> lock(mutex);
          mismatches.push_back(calls[i].first + " answered " + std::to_string(reply.status) + ": " +
                               reply.body.substr(0, 200));
        }
      }
    });
  }
  for (auto& thread : running) thread.join();
  EXPECT_EQ(threads_seen.size(), kNetworkThreads) << "connections were not dealt to every thread";
  EXPECT_TRUE(mismatches.empty()) << mismatches.size() << " differing answers, first: "
                                  << (mismatches.empty() ? "" : mismatches.front());
}

TEST_F(LiveService, ErrorsArriveAsRecordsWithTheirStatus) {
  HttpClient client(port_);
  const auto missing = client.send("POST", "/rpc/catalog/getWork", R"({"json":{"id":"w-x"}})");
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(Json::parse(missing.body)["json"]["code"], "NOT_FOUND");
  const auto malformed = client.send("POST", "/rpc/catalog/getWork", "{\"json\":");
  EXPECT_EQ(malformed.status, 400);
  // A preflight with a known origin and a requested method gets an empty 204 that echoes the
  // origin.
  const auto preflight =
      client.send("OPTIONS", "/rpc/catalog/getWork", "",
                  {{"origin", "vantoro://app"}, {"access-control-request-method", "POST"}});
  EXPECT_EQ(preflight.status, 204);
  EXPECT_EQ(preflight.headers.at("access-control-allow-origin"), "vantoro://app");
}

// HTTP/1.0 callers get answers of their version; their connection ends after the answer
// unless they asked to keep it.
TEST_F(LiveService, Http10CallersKeepTheConnectionOnlyWhenTheyAsk) {
  // Content-Length 2 covers the two-byte body; with no Connection header the server is expected to
  // close after answering.
  const std::string request = "POST /rpc/catalog/genres HTTP/1.0\r\nContent-Length: 2\r\n\r\n{}";
  const std::string kept_request =
      "POST /rpc/catalog/genres HTTP/1.0\r\nConnection: keep-alive\r\nContent-Length: 2\r\n\r\n{}";
  HttpClient once(port_);
  const auto reply = once.send_raw(request);
  EXPECT_EQ(reply.status, 200);
  EXPECT_FALSE(reply.keep_alive);
  EXPECT_TRUE(Json::parse(reply.body)["json"].is_array());
  EXPECT_TRUE(once.wait_closed(2000));

  HttpClient kept(port_);
  const auto first = kept.send_raw(kept_request);
  EXPECT_EQ(first.status, 200);
  EXPECT_TRUE(first.keep_alive);
  // A second request on the same client only gets the same answer if the server left the
  // connection open.
  EXPECT_EQ(kept.send_raw(kept_request).body, first.body) << "the kept connection was closed";
}

TEST_F(LiveService, OversizedRequestsAreRefusedWithARecord) {
  {
    HttpClient client(port_);
    // The body is declared but never sent, so the 413 is decided from the headers alone; it still
    // carries CORS headers so a page can read it, and the connection then closes.
    const auto reply = client.send_raw(
        "POST /rpc/catalog/genres HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: vantoro://app\r\n"
        "Content-Type: application/json\r\nContent-Length: 10000000\r\n\r\n");
    EXPECT_EQ(reply.status, 413);
    EXPECT_EQ(Json::parse(reply.body)["json"]["code"], "PAYLOAD_TOO_LARGE");
    EXPECT_EQ(reply.headers.at("access-control-allow-origin"), "vantoro://app");
    EXPECT_TRUE(client.wait_closed(2000));
  }
  {
    HttpClient client(port_);
    // One 8 KiB header pushes the head past the 4 KiB limit, which answers 431 and closes.
    const auto reply = client.send_raw("POST /rpc/catalog/genres HTTP/1.1\r\nHost: x\r\nX-Big: " +
                                       std::string(8 * 1024, 'a') + "\r\n\r\n");
    EXPECT_EQ(reply.status, 431);
    EXPECT_TRUE(client.wait_closed(2000));
  }
  {
    HttpClient client(port_);
    const auto reply = client.send_raw("NOT HTTP AT ALL\r\n\r\n");
    EXPECT_EQ(reply.status, 400);
  }
  // The service still answers afterwards.
  HttpClient client(port_);
  EXPECT_EQ(client.send("POST", "/rpc/catalog/genres", "{}").status, 200);
}

TEST_F(LiveService, StoppingClosesIdleConnectionsAndReturns) {
  HttpClient idle(port_);
  // One answered request leaves this client's connection idle and open while the server stops.
  ASSERT_EQ(idle.send("POST", "/rpc/catalog/genres", "{}").status, 200);
  const auto started = std::chrono::steady_clock::now();
  stop();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1500))
      << "an idle connection must not hold the shutdown for the whole grace period";
  EXPECT_TRUE(idle.wait_closed(1000));
}

}  // namespace
}  // namespace vantoro::http
