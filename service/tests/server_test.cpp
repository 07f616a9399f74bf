// The service over real HTTP on a loopback port: round trips, limits and shutdown.
#include <gtest/gtest.h>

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

class LiveService : public ::testing::Test {
 protected:
  void SetUp() override {
    db_ = vantoro::testing::seeded_db((dir_.path() / "vantoro.db").string());
    ASSERT_TRUE(db_);
    procedures::register_all(registry_);
    handler_ = std::make_unique<ServiceHandler>(*db_, registry_, CorsPolicy());
    ServerOptions options;
    options.port = 0;
    options.body_limit = 64 * 1024;
    options.header_limit = 4 * 1024;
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

  vantoro::testing::TempDir dir_;
  std::unique_ptr<db::Connection> db_;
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
  EXPECT_TRUE(decoded->find("createdAt")->is<rpc::DateTime>());

  const auto chapter = client.send("POST", "/rpc/catalog/getChapter",
                                   R"({"json":{"id":"c-keeper-of-ras-kamba-2"}})", kJson);
  ASSERT_EQ(chapter.status, 200);
  EXPECT_GT(chapter.body.size(), 100'000u) << "the long chapter arrives whole";

  const auto genres = client.send("POST", "/rpc/catalog/genres", "{}", kJson);
  ASSERT_EQ(genres.status, 200);
  EXPECT_TRUE(Json::parse(genres.body)["json"].is_array());
}

TEST_F(LiveService, ErrorsArriveAsRecordsWithTheirStatus) {
  HttpClient client(port_);
  const auto missing = client.send("POST", "/rpc/catalog/getWork", R"({"json":{"id":"w-x"}})");
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(Json::parse(missing.body)["json"]["code"], "NOT_FOUND");
  const auto malformed = client.send("POST", "/rpc/catalog/getWork", "{\"json\":");
  EXPECT_EQ(malformed.status, 400);
  const auto preflight =
      client.send("OPTIONS", "/rpc/catalog/getWork", "",
                  {{"origin", "vantoro://app"}, {"access-control-request-method", "POST"}});
  EXPECT_EQ(preflight.status, 204);
  EXPECT_EQ(preflight.headers.at("access-control-allow-origin"), "vantoro://app");
}

TEST_F(LiveService, OversizedRequestsAreRefusedWithARecord) {
  {
    HttpClient client(port_);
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
  ASSERT_EQ(idle.send("POST", "/rpc/catalog/genres", "{}").status, 200);
  const auto started = std::chrono::steady_clock::now();
  stop();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1500))
      << "an idle connection must not hold the shutdown for the whole grace period";
  EXPECT_TRUE(idle.wait_closed(1000));
}

}  // namespace
}  // namespace vantoro::http
