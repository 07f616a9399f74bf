#include "auth/auth_service.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <regex>

#include "auth/pages.h"
#include "http/service_handler.h"
#include "rpc/date_time.h"

namespace vantoro::auth {

namespace {

constexpr std::string_view kApiPrefix = "/api/auth/";
constexpr std::int64_t kSessionRefreshAfterMs = 24LL * 3600 * 1000;
constexpr std::int64_t kFreshSessionMs = 10 * 60 * 1000;
constexpr std::int64_t kRateWindowMs = 15 * 60 * 1000;
constexpr std::size_t kAccountAttempts = 5;
constexpr std::size_t kAddressAttempts = 30;

std::string lower(std::string_view text) {
  std::string out(text);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(first, last - first + 1));
}

std::optional<std::string> text_member(const Json& body, const char* name) {
  auto it = body.find(name);
  if (it == body.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

http::Response page_not_allowed() {
  return html_response(405,
                       message_page("Not available", "This page doesn't answer that request."));
}

http::Response unauthorized() { return json_error(401, "UNAUTHORIZED", "Sign in to continue."); }

std::optional<std::string> password_problem(std::string_view password, std::string* code) {
  const auto length = utf8_length(password);
  if (length < AuthService::kMinPasswordLength) {
    *code = "PASSWORD_TOO_SHORT";
    return "Use at least 8 characters for your password.";
  }
  if (length > AuthService::kMaxPasswordLength) {
    *code = "PASSWORD_TOO_LONG";
    return "Use at most 128 characters for your password.";
  }
  return std::nullopt;
}

}  // namespace

bool is_valid_email(std::string_view email) {
  static const std::regex kRule(
      R"(^[A-Za-z0-9_'+\-]+(\.[A-Za-z0-9_'+\-]+)*@([A-Za-z0-9][A-Za-z0-9\-]*\.)+[A-Za-z]{2,}$)");
  if (email.size() > 254) return false;
  const auto at = email.find('@');
  if (at == std::string_view::npos || at == 0 || email[at - 1] == '\'') return false;
  return std::regex_match(email.begin(), email.end(), kRule);
}

std::size_t utf8_length(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

AuthService::AuthService(db::Pool& pool, AuthOptions options)
    : pool_(pool),
      options_(std::move(options)),
      account_limiter_(kAccountAttempts, kRateWindowMs),
      address_limiter_(kAddressAttempts, kRateWindowMs) {
  if (!options_.now) options_.now = rpc::now_epoch_ms;
  auto dummy = hash_password(random_token(16), options_.password_cost);
  if (dummy) dummy_hash_ = std::move(dummy).value();
  set_public_base(options_.public_base);
}

void AuthService::set_public_base(std::string base) {
  while (!base.empty() && base.back() == '/') base.pop_back();
  options_.public_base = std::move(base);
}

std::vector<std::string> AuthService::own_origins() const {
  std::vector<std::string> out;
  if (auto origin = origin_of(options_.public_base)) {
    out.push_back(*origin);
    // The same service reached by name.
    constexpr std::string_view kLoopback = "://127.0.0.1";
    if (auto at = origin->find(kLoopback); at != std::string::npos) {
      out.push_back(origin->substr(0, at) + "://localhost" + origin->substr(at + kLoopback.size()));
    }
  }
  return out;
}

bool AuthService::is_app_origin(std::string_view origin) const {
  return std::find(options_.app_origins.begin(), options_.app_origins.end(), origin) !=
         options_.app_origins.end();
}

bool AuthService::is_allowed_return(std::string_view url, bool allow_own) const {
  const auto origin = origin_of(url);
  if (!origin) return false;
  if (is_app_origin(*origin)) return true;
  if (!allow_own) return false;
  const auto own = own_origins();
  return std::find(own.begin(), own.end(), *origin) != own.end();
}

AuthService::Signed AuthService::signed_in(const http::Request& request) {
  Signed result;
  if (request.has_header("authorization")) {
    result.token = rpc::parse_bearer(request.header("authorization"));
  }
  if (!result.token && request.has_header("cookie")) {
    result.token = http::cookie_value(request.header("cookie"), kSessionCookie);
    result.from_cookie = result.token.has_value();
  }
  if (result.token && !result.token->empty()) {
    result.session = find_session(db(), *result.token, now());
  }
  return result;
}

std::optional<rpc::Caller> AuthService::resolve(db::Connection& db, std::string_view token) const {
  auto session = find_session(db, token, now());
  if (!session) return std::nullopt;
  return rpc::Caller{session->user_id};
}

class AuthService::Turn {
 public:
  explicit Turn(AuthService& auth) : auth_(auth), lock_(auth.mutex_), lease_(auth.pool_.lease()) {
    auth_.db_ = &*lease_;
  }
  Turn(const Turn&) = delete;
  Turn& operator=(const Turn&) = delete;
  ~Turn() { auth_.db_ = nullptr; }

 private:
  AuthService& auth_;
  std::lock_guard<std::mutex> lock_;
  db::Pool::Lease lease_;
};

std::optional<http::Response> AuthService::route(const http::Request& request) {
  Turn turn(*this);
  auto response = route_request(request);
  if (response) guard_deferred(*response);
  return response;
}

void AuthService::guard_deferred(http::Response& response) {
  if (!response.deferred) return;
  auto finish = std::move(response.deferred->finish);
  response.deferred->finish = [this, finish = std::move(finish)] {
    Turn turn(*this);
    auto later = finish();
    guard_deferred(later);
    return later;
  };
}

std::optional<http::Response> AuthService::route_request(const http::Request& request) {
  const auto path = target_path(request.target);
  const bool get = request.method == "GET";
  const bool post = request.method == "POST";

  if (path.substr(0, kApiPrefix.size()) == kApiPrefix) {
    const auto name = path.substr(kApiPrefix.size());
    Json body = Json::object();
    if (post) {
      // Cookies ride along with cross-site form posts; only the app and the service's own
      // pages may call.
      const auto origin = request.header("origin");
      if (!origin.empty()) {
        const auto own = own_origins();
        if (!is_app_origin(origin) && std::find(own.begin(), own.end(), origin) == own.end()) {
          return json_error(403, "FORBIDDEN", "Requests from this origin are not allowed.");
        }
      }
      if (request.body.find_first_not_of(" \t\r\n") != std::string::npos) {
        if (http::json_nesting_depth(request.body, http::kMaxBodyNesting) > http::kMaxBodyNesting) {
          return json_error(400, "BAD_REQUEST", "The request body is nested too deeply.");
        }
        body = Json::parse(request.body, nullptr, false);
        if (body.is_discarded() || !body.is_object()) {
          return json_error(400, "BAD_REQUEST", "The request body must be a JSON object.");
        }
      }
    }
    struct Endpoint {
      std::string_view name;
      bool get;
      bool post;
    };
    static constexpr Endpoint kEndpoints[] = {
        {"get-session", true, true},
        {"sign-in/email", false, true},
        {"sign-up/email", false, true},
        {"sign-in/social", false, true},
        {"sign-out", false, true},
        {"send-verification-email", false, true},
        {"request-password-reset", false, true},
        {"change-password", false, true},
        {"delete-user", false, true},
        {"list-accounts", true, false},
        {"unlink-account", false, true},
        {"change-email", false, true},
        {"link-social", false, true},
    };
    const auto* endpoint = std::find_if(std::begin(kEndpoints), std::end(kEndpoints),
                                        [&](const Endpoint& e) { return e.name == name; });
    if (endpoint == std::end(kEndpoints)) {
      return json_error(404, "NOT_FOUND", "There is no sign-in endpoint at this address.");
    }
    if (!((get && endpoint->get) || (post && endpoint->post))) {
      auto response = json_error(405, "METHOD_NOT_ALLOWED",
                                 "This endpoint doesn't answer " + request.method + ".");
      response.set_header("allow", endpoint->get && endpoint->post ? "GET, POST, OPTIONS"
                                   : endpoint->get                 ? "GET, OPTIONS"
                                                                   : "POST, OPTIONS");
      return response;
    }
    if (name == "get-session") return get_session(request);
    if (name == "sign-in/email") return sign_in_email(request, body);
    if (name == "sign-up/email") return sign_up_email(request, body);
    if (name == "sign-in/social") return sign_in_social(body);
    if (name == "sign-out") return sign_out(request);
    if (name == "send-verification-email") return send_verification_email(body);
    if (name == "request-password-reset") return request_password_reset(body);
    if (name == "change-password") return change_password(request, body);
    if (name == "delete-user") return delete_user(request, body);
    if (name == "list-accounts") return list_accounts(request);
    if (name == "change-email") return change_email(request, body);
    if (name == "link-social") return link_social(request, body);
    return unlink_account(request, body);
  }

  if (path == "/desktop-auth/start") {
    if (!get) return page_not_allowed();
    return desktop_start(request);
  }
  if (path == "/desktop-auth/exchange") {
    if (!post) return json_error(405, "METHOD_NOT_ALLOWED", "Use POST.");
    return exchange(request);
  }
  if (path == "/provider-sign-in") {
    if (get) return provider_page(request);
    if (post) return provider_continue(request);
    return page_not_allowed();
  }
  if (path == "/verified") {
    if (!get) return page_not_allowed();
    return verified_page(request);
  }
  if (path == "/reset-password") {
    if (get) return reset_page(request);
    if (post) return reset_submit(request);
    return page_not_allowed();
  }
  if (path == "/confirm-email") {
    if (!get) return page_not_allowed();
    return confirm_email_page(request);
  }
  if (path == "/dev/outbox" && options_.dev) {
    if (!get) return page_not_allowed();
    return outbox(request);
  }
  return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// Sessions

http::Response AuthService::signed_in_answer(const User& user, const http::Request& request) {
  auto created = create_session(db(), user.id, now(), options_.session_lifetime_ms,
                                request.remote_address, request.header("user-agent"));
  auto response = json_response(200, Json{{"token", created.token}, {"user", user_json(user)}});
  response.set_header("set-auth-token", created.token);
  response.add_header("set-cookie", cookie_header(kSessionCookie, created.token,
                                                  options_.session_lifetime_ms / 1000));
  return response;
}

http::Response AuthService::get_session(const http::Request& request) {
  auto signed_in_now = signed_in(request);
  if (!signed_in_now.session) return json_response(200, nullptr);
  auto& session = *signed_in_now.session;
  auto user = find_user(db(), session.user_id);
  if (!user) return json_response(200, nullptr);
  const bool extend = now() - session.updated_at >= kSessionRefreshAfterMs;
  if (extend) extend_session(db(), session, now(), options_.session_lifetime_ms);
  auto response =
      json_response(200, Json{{"session", session_json(session)}, {"user", user_json(*user)}});
  if (extend && signed_in_now.from_cookie) {
    response.add_header("set-cookie", cookie_header(kSessionCookie, *signed_in_now.token,
                                                    options_.session_lifetime_ms / 1000));
  }
  return response;
}

http::Response AuthService::sign_in_email(const http::Request& request, const Json& body) {
  const auto email = trim(text_member(body, "email").value_or(""));
  const auto password = text_member(body, "password");
  if (email.empty() || !password || password->empty()) {
    return json_error(400, "INVALID_REQUEST", "Enter your email and password.");
  }
  const auto account_key = lower(email);
  const auto address_key = request.remote_address;
  const auto wait = std::max(account_limiter_.wait_ms(account_key, now()),
                             address_limiter_.wait_ms(address_key, now()));
  if (wait > 0) {
    const auto seconds = (wait + 999) / 1000;
    const auto minutes = (seconds + 59) / 60;
    auto response =
        json_error(429, "TOO_MANY_REQUESTS",
                   "Too many sign-in attempts. Try again in " + std::to_string(minutes) +
                       (minutes == 1 ? " minute." : " minutes."));
    response.set_header("retry-after", std::to_string(seconds));
    return response;
  }
  account_limiter_.record(account_key, now());
  address_limiter_.record(address_key, now());

  struct Attempt {
    std::string hash;
    std::string password;
    bool matches = false;
  };
  auto attempt = std::make_shared<Attempt>();
  attempt->password = *password;
  std::optional<std::string> user_id;
  if (auto user = find_user_by_email(db(), email)) {
    if (auto hash = password_hash_of(db(), user->id)) {
      attempt->hash = *hash;
      user_id = user->id;
    }
  }
  const bool has_password = user_id.has_value();
  // Without an account the dummy hash is checked anyway, so both cases take as long.
  if (!has_password) attempt->hash = dummy_hash_;

  http::Request origin;  // what the answer needs of the request once the hash is checked
  origin.remote_address = request.remote_address;
  origin.headers.push_back({"user-agent", std::string(request.header("user-agent"))});
  return deferred_response(
      [attempt] {
        attempt->matches = verify_password(attempt->hash, attempt->password);
        std::fill(attempt->password.begin(), attempt->password.end(), '\0');
      },
      [this, attempt, has_password, user_id, account_key, address_key, origin]() {
        if (!has_password || !attempt->matches) {
          return json_error(401, "INVALID_EMAIL_OR_PASSWORD",
                            "Wrong email or password. Check them and try again.");
        }
        auto user = find_user(db(), *user_id);
        if (!user) {
          return json_error(401, "INVALID_EMAIL_OR_PASSWORD",
                            "Wrong email or password. Check them and try again.");
        }
        // Successful sign-ins never count against the account or the address.
        account_limiter_.clear(account_key);
        address_limiter_.forget_last(address_key);
        return signed_in_answer(*user, origin);
      });
}

http::Response AuthService::sign_up_email(const http::Request& request, const Json& body) {
  const auto name = trim(text_member(body, "name").value_or(""));
  const auto email = trim(text_member(body, "email").value_or(""));
  const auto password = text_member(body, "password");
  const auto callback = text_member(body, "callbackURL");
  if (name.empty()) return json_error(400, "INVALID_NAME", "Enter your name.");
  if (utf8_length(name) > 100) {
    return json_error(400, "INVALID_NAME", "Use at most 100 characters for your name.");
  }
  if (!is_valid_email(email)) {
    return json_error(400, "INVALID_EMAIL", "Enter a valid email address.");
  }
  if (!password) return json_error(400, "PASSWORD_TOO_SHORT", "Enter a password.");
  std::string code;
  if (auto problem = password_problem(*password, &code)) return json_error(400, code, *problem);
  if (callback && !is_allowed_return(*callback, true)) {
    return json_error(400, "INVALID_CALLBACK_URL", "That return address isn't one of the app's.");
  }
  if (find_user_by_email(db(), email)) {
    return json_error(422, "USER_ALREADY_EXISTS",
                      "An account with this email already exists. Sign in instead.");
  }

  struct Hashing {
    std::string password;
    std::optional<std::string> hash;
  };
  auto hashing = std::make_shared<Hashing>();
  hashing->password = *password;
  const auto cost = options_.password_cost;
  http::Request origin;
  origin.remote_address = request.remote_address;
  origin.headers.push_back({"user-agent", std::string(request.header("user-agent"))});
  return deferred_response(
      [hashing, cost] {
        auto hash = hash_password(hashing->password, cost);
        if (hash) hashing->hash = std::move(hash).value();
        std::fill(hashing->password.begin(), hashing->password.end(), '\0');
      },
      [this, hashing, name, email, callback, origin]() {
        if (!hashing->hash) {
          return json_error(500, "INTERNAL_SERVER_ERROR",
                            "The account couldn't be created. Try again in a moment.");
        }
        // Another sign-up may have taken the address while the password was hashed.
        if (find_user_by_email(db(), email)) {
          return json_error(422, "USER_ALREADY_EXISTS",
                            "An account with this email already exists. Sign in instead.");
        }
        std::string user_id;
        {
          db::Transaction transaction(db());
          user_id = create_user(db(), name, email, false, now());
          add_account(db(), user_id, "credential", user_id, hashing->hash, now());
          transaction.commit();
        }
        auto user = find_user(db(), user_id);
        send_verification(*user, callback);
        return signed_in_answer(*user, origin);
      });
}

http::Response AuthService::sign_out(const http::Request& request) {
  auto current = signed_in(request);
  if (current.token && !current.token->empty()) delete_session(db(), *current.token);
  auto response = json_response(200, Json{{"success", true}});
  response.add_header("set-cookie", cookie_header(kSessionCookie, "", 0));
  return response;
}

// ---------------------------------------------------------------------------------------------
// E-mails

void AuthService::send_verification(const User& user, const std::optional<std::string>& callback) {
  const auto token = issue_link_token(db(), LinkPurpose::kVerifyEmail, user.id, user.email,
                                      callback, now(), kVerifyLifetimeMs);
  Mail mail;
  mail.recipient = user.email;
  mail.kind = "verify_email";
  mail.subject = "Verify your email for Vantoro";
  mail.link = options_.public_base + "/verified?token=" + token;
  mail.text = "Hello " + user.name +
              ",\n\nOpen this link to verify your email address for Vantoro:\n" + mail.link +
              "\n\nThe link works once, for 24 hours. If you didn't create a Vantoro account, "
              "you can ignore this message.";
  mail.created_at = now();
  add_mail(db(), mail);
}

http::Response AuthService::send_verification_email(const Json& body) {
  const auto email = trim(text_member(body, "email").value_or(""));
  const auto callback = text_member(body, "callbackURL");
  if (!is_valid_email(email)) {
    return json_error(400, "INVALID_EMAIL", "Enter a valid email address.");
  }
  if (callback && !is_allowed_return(*callback, true)) {
    return json_error(400, "INVALID_CALLBACK_URL", "That return address isn't one of the app's.");
  }
  // The answer is the same whether or not the address has an account.
  if (auto user = find_user_by_email(db(), email); user && !user->email_verified) {
    send_verification(*user, callback);
  }
  return json_response(200, Json{{"status", true}});
}

http::Response AuthService::request_password_reset(const Json& body) {
  const auto email = trim(text_member(body, "email").value_or(""));
  auto redirect_to = text_member(body, "redirectTo");
  if (!is_valid_email(email)) {
    return json_error(400, "INVALID_EMAIL", "Enter a valid email address.");
  }
  if (redirect_to && !is_allowed_return(*redirect_to, true)) {
    return json_error(400, "INVALID_REDIRECT_URL", "That return address isn't one of the app's.");
  }
  if (auto user = find_user_by_email(db(), email)) {
    const auto token = issue_link_token(db(), LinkPurpose::kResetPassword, user->id, user->email,
                                        std::nullopt, now(), kResetLifetimeMs);
    const auto base = redirect_to.value_or(options_.public_base + "/reset-password");
    Mail mail;
    mail.recipient = user->email;
    mail.kind = "reset_password";
    mail.subject = "Set a new Vantoro password";
    mail.link = base + (base.find('?') == std::string::npos ? "?" : "&") + "token=" + token;
    mail.text = "Hello " + user->name +
                ",\n\nOpen this link to set a new password for your Vantoro account:\n" +
                mail.link +
                "\n\nThe link works once and expires in 1 hour. If you didn't ask for it, you "
                "can ignore this message: your password stays as it is.";
    mail.created_at = now();
    add_mail(db(), mail);
  }
  return json_response(200, Json{{"status", true}});
}

// ---------------------------------------------------------------------------------------------
// Account

http::Response AuthService::change_password(const http::Request& request, const Json& body) {
  auto current = signed_in(request);
  if (!current.session) return unauthorized();
  const auto current_password = text_member(body, "currentPassword").value_or("");
  const auto new_password = text_member(body, "newPassword").value_or("");
  const bool revoke_others = body.value("revokeOtherSessions", false) == true;
  std::string code;
  if (auto problem = password_problem(new_password, &code)) return json_error(400, code, *problem);
  auto hash = password_hash_of(db(), current.session->user_id);
  if (!hash) {
    return json_error(400, "CREDENTIAL_ACCOUNT_NOT_FOUND",
                      "This account signs in with Google or Apple and has no password.");
  }
  struct Change {
    std::string hash;
    std::string current;
    std::string next;
    bool matches = false;
    std::optional<std::string> new_hash;
  };
  auto change = std::make_shared<Change>(Change{*hash, current_password, new_password, false, {}});
  const auto cost = options_.password_cost;
  const auto user_id = current.session->user_id;
  const auto session_id = current.session->id;
  return deferred_response(
      [change, cost] {
        change->matches = verify_password(change->hash, change->current);
        if (change->matches) {
          auto hashed = hash_password(change->next, cost);
          if (hashed) change->new_hash = std::move(hashed).value();
        }
      },
      [this, change, user_id, session_id, revoke_others]() {
        if (!change->matches) {
          return json_error(400, "INVALID_PASSWORD", "That password isn't right.");
        }
        if (!change->new_hash) {
          return json_error(500, "INTERNAL_SERVER_ERROR", "The password couldn't be changed.");
        }
        db::Transaction transaction(db());
        set_password_hash(db(), user_id, *change->new_hash, now());
        if (revoke_others) delete_sessions_of(db(), user_id, session_id);
        transaction.commit();
        return json_response(200, Json{{"status", true}});
      });
}

http::Response AuthService::delete_user(const http::Request& request, const Json& body) {
  auto current = signed_in(request);
  if (!current.session) return unauthorized();
  const auto user_id = current.session->user_id;
  auto finish = [this, user_id]() {
    auth::delete_user(db(), user_id);
    auto response = json_response(200, Json{{"success", true}, {"message", "User deleted"}});
    response.add_header("set-cookie", cookie_header(kSessionCookie, "", 0));
    return response;
  };
  const auto password = text_member(body, "password");
  if (!password) {
    // Without a password the sign-in itself must be recent: the person has just proved who
    // they are.
    if (now() - current.session->created_at >= kFreshSessionMs) {
      return json_error(400, "SESSION_EXPIRED",
                        "Sign in again to confirm it's you, then delete your account.");
    }
    return finish();
  }
  auto hash = password_hash_of(db(), user_id);
  if (!hash) return json_error(400, "INVALID_PASSWORD", "That password isn't right.");
  struct Check {
    std::string hash;
    std::string password;
    bool matches = false;
  };
  auto check = std::make_shared<Check>(Check{*hash, *password, false});
  return deferred_response(
      [check] { check->matches = verify_password(check->hash, check->password); },
      [check, finish]() {
        if (!check->matches) {
          return json_error(400, "INVALID_PASSWORD", "That password isn't right.");
        }
        return finish();
      });
}

http::Response AuthService::list_accounts(const http::Request& request) {
  auto current = signed_in(request);
  if (!current.session) return unauthorized();
  Json list = Json::array();
  for (const auto& account : accounts_of(db(), current.session->user_id)) {
    list.push_back(Json{{"id", account.id},
                        {"providerId", account.provider_id},
                        {"accountId", account.account_id},
                        {"userId", account.user_id},
                        {"createdAt", rpc::format_iso8601(account.created_at)},
                        {"updatedAt", rpc::format_iso8601(account.updated_at)}});
  }
  return json_response(200, list);
}

http::Response AuthService::unlink_account(const http::Request& request, const Json& body) {
  auto current = signed_in(request);
  if (!current.session) return unauthorized();
  const auto provider = text_member(body, "providerId").value_or("");
  const auto accounts = accounts_of(db(), current.session->user_id);
  const bool linked = std::any_of(accounts.begin(), accounts.end(), [&](const LinkedAccount& a) {
    return a.provider_id == provider;
  });
  if (!linked) {
    return json_error(400, "ACCOUNT_NOT_FOUND", "That sign-in account isn't connected.");
  }
  if (accounts.size() == 1) {
    return json_error(400, "FAILED_TO_UNLINK_LAST_ACCOUNT",
                      "It's your only way to sign in, so it can't be disconnected.");
  }
  auth::delete_account(db(), current.session->user_id, provider);
  return json_response(200, Json{{"status", true}});
}

http::Response AuthService::change_email(const http::Request& request, const Json& body) {
  auto current = signed_in(request);
  if (!current.session) return unauthorized();
  auto user = find_user(db(), current.session->user_id);
  if (!user) return unauthorized();
  const auto new_email = trim(text_member(body, "newEmail").value_or(""));
  const auto callback = text_member(body, "callbackURL");
  if (!is_valid_email(new_email)) {
    return json_error(400, "INVALID_EMAIL", "Enter a valid email address.");
  }
  if (callback && !is_allowed_return(*callback, true)) {
    return json_error(400, "INVALID_CALLBACK_URL", "That return address isn't one of the app's.");
  }
  if (auto holder = find_user_by_email(db(), new_email)) {
    if (holder->id == user->id) {
      return json_error(400, "EMAIL_IS_THE_SAME", "That's already your email address.");
    }
    return json_error(409, "EMAIL_ALREADY_IN_USE",
                      "That email address already belongs to another Vantoro account. Use "
                      "another one.");
  }
  // The change waits for the new address to prove it receives mail.
  const auto token = issue_link_token(db(), LinkPurpose::kChangeEmail, user->id, new_email,
                                      callback, now(), kEmailChangeLifetimeMs);
  Mail mail;
  mail.recipient = new_email;
  mail.kind = "change_email";
  mail.subject = "Confirm your new email for Vantoro";
  mail.link = options_.public_base + "/confirm-email?token=" + token;
  mail.text = "Hello " + user->name +
              ",\n\nOpen this link to make this address the email of your Vantoro account:\n" +
              mail.link +
              "\n\nThe link works once, for 24 hours. Until then your account keeps its current "
              "address. If you didn't ask for this, you can ignore this message.";
  mail.created_at = now();
  add_mail(db(), mail);
  return json_response(200, Json{{"status", true}});
}

}  // namespace vantoro::auth
