#include "auth_fixture.h"

#include <regex>

#include "auth/web.h"
#include "rpc/value.h"

namespace vantoro::auth::testing {

void AuthLive::SetUp() {
  ASSERT_TRUE(init_crypto());
  const auto path = (dir_.path() / "vantoro.db").string();
  db_ = vantoro::testing::seeded_db(path);
  ASSERT_TRUE(db_);
  pool_ = std::make_unique<db::Pool>(path);
  // A procedure that needs a signed-in caller, to see who the service thinks is calling.
  registry_.add("test", "whoami", [](rpc::RequestContext& context, const rpc::Value&) {
    auto caller = context.require_user();
    if (!caller) return rpc::ProcedureResult(unexpected(caller.error()));
    return rpc::ProcedureResult(rpc::Value((*caller)->user_id));
  });
  AuthOptions options;
  options.dev = true;
  options.app_origins = http::CorsPolicy({std::string(kAppOrigin)}).origins();
  options.password_cost = PasswordCost::minimum();
  options.now = [this] { return clock_ms_.load(); };
  auth_ = std::make_unique<AuthService>(*pool_, options);
  handler_ = std::make_unique<http::ServiceHandler>(
      *pool_, registry_, http::CorsPolicy({std::string(kAppOrigin)}),
      [this](db::Connection& db, std::string_view token) { return auth_->resolve(db, token); });
  handler_->mount([this](const http::Request& request) { return auth_->route(request); });
  handler_->read_session_cookie(std::string(AuthService::kSessionCookie));
  http::ServerOptions server_options;
  server_options.port = 0;
  server_options.shutdown_grace = std::chrono::milliseconds(2000);
  server_ = std::make_unique<http::Server>(*handler_, server_options);
  auto port = server_->listen();
  ASSERT_TRUE(port.has_value()) << port.error();
  port_ = *port;
  auth_->set_public_base(base());
  thread_ = std::thread([this] { server_->run(); });
}

void AuthLive::TearDown() {
  if (!thread_.joinable()) return;
  server_->stop();
  thread_.join();
}

HttpReply AuthLive::send(const std::string& method, const std::string& target,
                         const std::string& body, const Headers& headers) {
  vantoro::testing::HttpClient client(port_);
  return client.send(method, target, body, headers);
}

HttpReply AuthLive::post_json(const std::string& target, const Json& body, const Headers& headers) {
  Headers all = headers;
  all.emplace_back("content-type", "application/json");
  return send("POST", target, body.dump(), all);
}

HttpReply AuthLive::post_form(const std::string& target,
                              const std::map<std::string, std::string>& form,
                              const Headers& headers) {
  std::string body;
  for (const auto& [name, value] : form) {
    if (!body.empty()) body += "&";
    body += url_encode(name) + "=" + url_encode(value);
  }
  Headers all = headers;
  all.emplace_back("content-type", "application/x-www-form-urlencoded");
  return send("POST", target, body, all);
}

std::string AuthLive::sign_up(const std::string& name, const std::string& email,
                              const std::string& password, const Json& extra) {
  Json body{{"name", name}, {"email", email}, {"password", password}};
  body.update(extra);
  const auto reply = post_json("/api/auth/sign-up/email", body);
  EXPECT_EQ(reply.status, 200) << reply.body;
  auto it = reply.headers.find("set-auth-token");
  if (it == reply.headers.end()) {
    ADD_FAILURE() << "no set-auth-token on sign-up";
    return {};
  }
  return it->second;
}

HttpReply AuthLive::sign_in(const std::string& email, const std::string& password) {
  return post_json("/api/auth/sign-in/email", Json{{"email", email}, {"password", password}});
}

Json AuthLive::session_of(const std::string& token) {
  const auto reply = send("GET", "/api/auth/get-session", {}, bearer(token));
  EXPECT_EQ(reply.status, 200) << reply.body;
  return Json::parse(reply.body);
}

std::vector<Json> AuthLive::outbox() {
  const auto reply = send("GET", "/dev/outbox", {}, {{"accept", "application/json"}});
  EXPECT_EQ(reply.status, 200);
  return Json::parse(reply.body)["messages"].get<std::vector<Json>>();
}

Json AuthLive::newest_mail(const std::string& to, const std::string& kind) {
  for (const auto& mail : outbox()) {
    if (mail["to"] == to && mail["kind"] == kind) return mail;
  }
  ADD_FAILURE() << "no " << kind << " mail to " << to;
  return Json::object();
}

std::string AuthLive::local_target(const std::string& link) const {
  EXPECT_EQ(link.rfind(base(), 0), 0u) << link << " is not an address of this service";
  return link.substr(base().size());
}

std::string set_cookie_value(const HttpReply& reply, std::string_view name) {
  auto it = reply.headers.find("set-cookie");
  if (it == reply.headers.end()) return {};
  const std::string prefix = std::string(name) + "=";
  if (it->second.rfind(prefix, 0) != 0) return {};
  return it->second.substr(prefix.size(), it->second.find(';') - prefix.size());
}

std::string csrf_of(const std::string& html) {
  static const std::regex kCsrf(R"re(name="csrf" value="([^"]+)")re");
  std::smatch match;
  if (!std::regex_search(html, match, kCsrf)) return {};
  return match[1];
}

std::optional<std::string> query_value(const std::string& url, const std::string& name) {
  auto params = query_params(url);
  if (!params || !params->contains(name)) return std::nullopt;
  return params->at(name);
}

Headers bearer(const std::string& token) { return {{"authorization", "Bearer " + token}}; }

Headers cookie(std::string_view name, const std::string& value) {
  return {{"cookie", std::string(name) + "=" + value}};
}

}  // namespace vantoro::auth::testing
