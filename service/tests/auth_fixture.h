#pragma once

// A live service with sign-in mounted, a clock the tests move, and small HTTP helpers.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "auth/auth_service.h"
#include "http/server.h"
#include "http/service_handler.h"
#include "http_client.h"
#include "rpc/registry.h"
#include "test_support.h"

namespace vantoro::auth::testing {

using Headers = std::vector<std::pair<std::string, std::string>>;
using vantoro::testing::HttpReply;

inline constexpr std::string_view kAppOrigin = "http://127.0.0.1:4173";

class AuthLive : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Moves the service's clock.
  void advance_ms(std::int64_t ms) { clock_ms_ += ms; }

  HttpReply send(const std::string& method, const std::string& target, const std::string& body = {},
                 const Headers& headers = {});
  HttpReply post_json(const std::string& target, const Json& body, const Headers& headers = {});
  HttpReply post_form(const std::string& target, const std::map<std::string, std::string>& form,
                      const Headers& headers = {});

  // Signs up and yields the session token of the answer.
  std::string sign_up(const std::string& name, const std::string& email,
                      const std::string& password, const Json& extra = Json::object());
  HttpReply sign_in(const std::string& email, const std::string& password);
  // The session record (or null) for a token.
  Json session_of(const std::string& token);
  // The outbox, newest first.
  std::vector<Json> outbox();
  // The newest outbox message to an address of a kind.
  Json newest_mail(const std::string& to, const std::string& kind);
  // The path and query of a link to this service.
  std::string local_target(const std::string& link) const;

  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

  vantoro::testing::TempDir dir_;
  std::unique_ptr<db::Connection> db_;  // the test's own connection
  std::unique_ptr<db::Pool> pool_;      // the service's connections to the same file
  std::atomic<std::int64_t> clock_ms_{1'800'000'000'000};
  rpc::Registry registry_;
  std::unique_ptr<AuthService> auth_;
  std::unique_ptr<http::ServiceHandler> handler_;
  std::unique_ptr<http::Server> server_;
  std::uint16_t port_ = 0;
  std::thread thread_;
};

// The value of a cookie set by an answer ("" when the answer sets none).
std::string set_cookie_value(const HttpReply& reply, std::string_view name);
// The CSRF token of a page's forms.
std::string csrf_of(const std::string& html);
// The value of a query parameter of an address.
std::optional<std::string> query_value(const std::string& url, const std::string& name);
Headers bearer(const std::string& token);
Headers cookie(std::string_view name, const std::string& value);

}  // namespace vantoro::auth::testing
