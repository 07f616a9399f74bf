#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "auth/crypto.h"
#include "auth/rate_limiter.h"
#include "auth/store.h"
#include "db/connection.h"
#include "db/pool.h"
#include "http/message.h"
#include "rpc/context.h"

namespace vantoro::auth {

struct AuthOptions {
  // Pages only a development run has (the outbox).
  bool dev = false;
  // The service's own address as the client knows it (links in e-mails point here).
  std::string public_base = "http://127.0.0.1:8787";
  // Origins of the application (the CORS allow-list): where browser sign-ins may return to.
  std::vector<std::string> app_origins;
  PasswordCost password_cost = PasswordCost::interactive();
  // Milliseconds since the epoch.
  std::function<std::int64_t()> now;
  std::int64_t session_lifetime_ms = 30LL * 24 * 3600 * 1000;
};

// Sign-in of the service: accounts, sessions, the endpoints under /api/auth, the e-mail
// verification and password reset pages, the outbox, and the desktop hand-off with its
// stand-in provider page. Its requests are served one at a time whatever network thread they
// arrive on (the pages and rate limits live in memory); password hashing runs meanwhile on a
// worker, through deferred responses. Resolving a caller takes no turn.
class AuthService {
 public:
  static constexpr std::string_view kSessionCookie = "vantoro_session";
  static constexpr std::string_view kBrowserCookie = "vantoro_browser";
  static constexpr std::int64_t kHandOffLifetimeMs = 5 * 60 * 1000;
  static constexpr std::int64_t kVerifyLifetimeMs = 24LL * 3600 * 1000;
  static constexpr std::int64_t kResetLifetimeMs = 3600 * 1000;
  static constexpr std::int64_t kEmailChangeLifetimeMs = 24LL * 3600 * 1000;
  static constexpr std::int64_t kPageLifetimeMs = 30 * 60 * 1000;
  static constexpr std::size_t kMinPasswordLength = 8;
  static constexpr std::size_t kMaxPasswordLength = 128;

  AuthService(db::Pool& pool, AuthOptions options);

  // Changes the service's own address (once the listening port is known).
  void set_public_base(std::string base);

  // Answers the requests of the sign-in area; nothing for other paths.
  std::optional<http::Response> route(const http::Request& request);
  // The signed-in caller a session token stands for, read through the caller's connection.
  std::optional<rpc::Caller> resolve(db::Connection& db, std::string_view token) const;

 private:
  // A stand-in provider page or reset page in a browser: found by the page's CSRF token and
  // bound to the browser that opened it by a cookie.
  struct PageFlow {
    // kLink: connecting a provider to the signed-in account of link_user_id.
    enum class Kind { kDesktop, kBrowser, kReset, kLink } kind;
    std::string provider;
    int port = 0;
    std::string challenge;
    std::string callback_url;  // browser sign-in: where to return
    std::string reset_token;   // reset page: the link's token
    std::string browser_hash;  // SHA-256 of the browser cookie's value
    std::int64_t expires_at = 0;
    std::string link_user_id;        // connecting: whose account gets the provider
    std::string error_callback_url;  // connecting: where cancel and failure return
  };
  // A browser sign-in asked for by /sign-in/social (or a provider to connect, asked for by
  // /link-social), waiting for its page to be opened.
  struct BrowserRequest {
    std::string provider;
    std::string callback_url;
    std::int64_t expires_at = 0;
    std::string link_user_id;  // set when connecting a provider
    std::string error_callback_url;
  };
  struct Signed {
    std::optional<Session> session;
    std::optional<std::string> token;
    bool from_cookie = false;
  };

  std::int64_t now() const { return options_.now(); }
  // The connection of the request being served (under mutex_).
  db::Connection& db() const { return *db_; }
  // route() once it has the turn and a connection.
  std::optional<http::Response> route_request(const http::Request& request);
  // Makes the later part of a deferred answer take the turn and a connection too.
  void guard_deferred(http::Response& response);
  // Takes the turn, then leases the connection the request works with.
  class Turn;
  std::vector<std::string> own_origins() const;
  bool is_app_origin(std::string_view origin) const;
  bool is_allowed_return(std::string_view url, bool allow_own) const;
  Signed signed_in(const http::Request& request);

  // /api/auth endpoints.
  http::Response get_session(const http::Request& request);
  http::Response sign_in_email(const http::Request& request, const Json& body);
  http::Response sign_up_email(const http::Request& request, const Json& body);
  http::Response sign_in_social(const Json& body);
  http::Response sign_out(const http::Request& request);
  http::Response send_verification_email(const Json& body);
  http::Response request_password_reset(const Json& body);
  http::Response change_password(const http::Request& request, const Json& body);
  http::Response delete_user(const http::Request& request, const Json& body);
  http::Response list_accounts(const http::Request& request);
  http::Response unlink_account(const http::Request& request, const Json& body);
  http::Response change_email(const http::Request& request, const Json& body);
  http::Response link_social(const http::Request& request, const Json& body);

  // Pages and the hand-off.
  http::Response desktop_start(const http::Request& request);
  http::Response provider_page(const http::Request& request);
  http::Response provider_continue(const http::Request& request);
  http::Response exchange(const http::Request& request);
  http::Response verified_page(const http::Request& request);
  http::Response reset_page(const http::Request& request);
  http::Response reset_submit(const http::Request& request);
  http::Response confirm_email_page(const http::Request& request);
  http::Response outbox(const http::Request& request);

  // Answers carrying a new session: the token header, the cookie and the user.
  http::Response signed_in_answer(const User& user, const http::Request& request);
  void send_verification(const User& user, const std::optional<std::string>& callback);

  // Page flows.
  struct FlowPage {
    std::string csrf;
    std::optional<std::string> set_cookie;
  };
  FlowPage open_flow(const http::Request& request, PageFlow flow);
  // The flow a posted form belongs to, checking its CSRF token and browser cookie.
  PageFlow* posted_flow(const http::Request& request,
                        const std::map<std::string, std::string>& form, std::string* csrf_out);
  void prune_flows();
  http::Response render_provider_page(const PageFlow& flow, const std::string& csrf,
                                      std::optional<std::string> set_cookie, std::string_view error,
                                      int status);
  http::Response render_reset_form(const std::string& csrf, std::optional<std::string> set_cookie,
                                   std::string_view error, int status);
  // Where a finished provider page sends the browser.
  http::Response finish_provider(const PageFlow& flow, const User& user,
                                 const http::Request& request);
  http::Response cancel_provider(const PageFlow& flow);
  // The connecting page's pick or create: links the provider or returns with an error.
  http::Response link_provider(const PageFlow& flow,
                               const std::map<std::string, std::string>& form);

  db::Pool& pool_;
  std::mutex mutex_;              // one request at a time
  db::Connection* db_ = nullptr;  // the connection of the request holding mutex_
  AuthOptions options_;
  std::string dummy_hash_;  // verified against when an account has no password, for timing
  RateLimiter account_limiter_;
  RateLimiter address_limiter_;
  std::map<std::string, PageFlow> flows_;                   // by SHA-256 of the CSRF token
  std::map<std::string, BrowserRequest> browser_requests_;  // by SHA-256 of the state
};

// The e-mail address rule of the sign-in forms.
bool is_valid_email(std::string_view email);
// Number of characters (code points) of UTF-8 text.
std::size_t utf8_length(std::string_view text);

}  // namespace vantoro::auth
