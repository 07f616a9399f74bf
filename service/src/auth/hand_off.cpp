// Provider sign-in: the desktop hand-off (start page, exchange), the browser sign-in, and the
// stand-in provider page both use. The real providers are out of reach of a local service; the
// stand-in page lets the person pick or create an account "at" the provider instead.
#include <algorithm>
#include <charconv>
#include <memory>

#include "auth/auth_service.h"
#include "auth/pages.h"
#include "http/service_handler.h"

namespace vantoro::auth {

namespace {

// One path serves both the GET provider page (reached with `?state=`) and the POST target of every
// form on it.
constexpr std::string_view kProviderPath = "/provider-sign-in";

// Doubles as the list of supported providers. Nullopt means unsupported, and every entry point
// rejects such a provider.
std::optional<std::string_view> provider_title(std::string_view provider) {
  if (provider == "google") return "Google";
  if (provider == "apple") return "Apple";
  return std::nullopt;
}

// A port as the sign-in listener reports it: 1 to 65535 in plain decimal digits.
std::optional<int> parse_port(std::string_view text) {
  // Five digits at most keeps the value inside `int` before the range check. "080" gives 80, while
  // "0" and "65536" fail the range check.
  if (text.empty() || text.size() > 5) return std::nullopt;
  if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  int port = 0;
  // The result is not checked, because the length and digit checks above leave nothing that can
  // fail to parse.
  std::from_chars(text.data(), text.data() + text.size(), port);
  if (port < 1 || port > 65535) return std::nullopt;
  return port;
}

// The sign-in listener's address: always the IPv4 loopback, whatever was asked for.
std::string loopback_callback(int port, std::string_view query) {
  // The query is appended as given. Callers pass either "code=…" or "error=access_denied".
  return "http://127.0.0.1:" + std::to_string(port) + "/callback?" + std::string(query);
}

bool is_verifier(std::string_view text) {
  // This is the PKCE verifier shape: 43 to 128 unreserved characters. Anything else is refused
  // before the code is looked up.
  if (text.size() < 43 || text.size() > 128) return false;
  return std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == '~';
  });
}

std::string trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  // Whitespace-only input gives an empty string, which callers reject as a missing name.
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(first, last - first + 1));
}

std::string hidden(std::string_view name, std::string_view value) {
  // Both name and value are escaped, so a quote in a value can't end the attribute early.
  return "<input type=\"hidden\" name=\"" + html_escape(name) + "\" value=\"" + html_escape(value) +
         "\">";
}

// A return address with an `error` query parameter added.
std::string with_error(const std::string& url, std::string_view error) {
  // For example, "/done" becomes "/done?error=x" and "/done?a=1" becomes "/done?a=1&error=x". The
  // error value is appended unescaped.
  return url + (url.find('?') == std::string::npos ? "?" : "&") + "error=" + std::string(error);
}

// A single 403 page answers every form that can't be tied to a live flow: an unparsable body, an
// unknown or expired csrf, a wrong browser cookie, or a flow of another kind.
http::Response expired_page() {
  return html_response(
      403, message_page("This page has expired", "Go back to Vantoro and start signing in again."));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Page flows

AuthService::FlowPage AuthService::open_flow(const http::Request& request, PageFlow flow) {
  // Pruning on each open keeps abandoned flows from piling up in memory.
  prune_flows();
  FlowPage page;
  std::optional<std::string> browser;
  if (request.has_header("cookie")) {
    browser = http::cookie_value(request.header("cookie"), kBrowserCookie);
    // An existing browser cookie is reused only if it is 43 base64url characters. Any other value
    // is replaced by a fresh token.
    if (browser && (browser->size() != 43 || !is_base64url(*browser))) browser.reset();
  }
  if (!browser) browser = random_token(32);
  // The cookie is set again on every open, so it lives exactly as long as the page flow.
  page.set_cookie = cookie_header(kBrowserCookie, *browser, kPageLifetimeMs / 1000);
  // Only the hash of the browser token is kept. `posted_flow` later requires the same cookie to
  // come back.
  flow.browser_hash = sha256_hex(*browser);
  flow.expires_at = now() + kPageLifetimeMs;
  page.csrf = random_token(32);
  // Flows are keyed by the hash of the csrf token, and the raw token exists only in the page's
  // hidden fields.
  flows_[sha256_hex(page.csrf)] = std::move(flow);
  return page;
}

AuthService::PageFlow* AuthService::posted_flow(const http::Request& request,
                                                const std::map<std::string, std::string>& form,
                                                std::string* key_out) {
  const auto csrf = form.find("csrf");
  // A missing or empty csrf never matches a flow.
  if (csrf == form.end() || csrf->second.empty()) return nullptr;
  const auto key = sha256_hex(csrf->second);
  auto it = flows_.find(key);
  if (it == flows_.end()) return nullptr;
  // A flow that has expired is erased as soon as it is touched, not only at the next prune.
  if (it->second.expires_at <= now()) {
    flows_.erase(it);
    return nullptr;
  }
  // The form must come back from the browser the page was shown to.
  std::optional<std::string> browser;
  if (request.has_header("cookie")) {
    browser = http::cookie_value(request.header("cookie"), kBrowserCookie);
  }
  // On a cookie mismatch the flow is kept, so the browser it belongs to can still post.
  if (!browser || !constant_time_equal(sha256_hex(*browser), it->second.browser_hash)) {
    return nullptr;
  }
  *key_out = key;
  return &it->second;
}

void AuthService::prune_flows() {
  const auto t = now();
  std::erase_if(flows_, [t](const auto& entry) { return entry.second.expires_at <= t; });
  // Both in-memory maps expire by `expires_at`.
  std::erase_if(browser_requests_, [t](const auto& entry) { return entry.second.expires_at <= t; });
}

// ---------------------------------------------------------------------------------------------
// Pages

http::Response AuthService::render_provider_page(const PageFlow& flow, const std::string& csrf,
                                                 std::optional<std::string> set_cookie,
                                                 std::string_view error, int status) {
  // Falls back to a generic title for an unknown provider. The entry points reject those
  // providers, though.
  const auto title = std::string(provider_title(flow.provider).value_or("a provider"));
  // Every form carries the same csrf, so pick, create and cancel all resolve to this one flow.
  const std::string form_open =
      "<form method=\"post\" action=\"" + std::string(kProviderPath) + "\">" + hidden("csrf", csrf);
  const bool linking = flow.kind == PageFlow::Kind::kLink;
  const auto heading = (linking ? "Connect " : "Sign in with ") + title;
  std::string html = "<h1>" + html_escape(heading) + "</h1>";
  html += "<p>This is the Vantoro service's stand-in for " + html_escape(title) +
          ": choose the account to continue with, or add one.</p>";
  if (!error.empty()) html += "<p class=\"error\" role=\"alert\">" + html_escape(error) + "</p>";
  html += "<h2>Choose an account</h2>";
  const auto accounts = provider_accounts(db(), flow.provider);
  if (accounts.empty()) html += "<p>No " + html_escape(title) + " accounts yet.</p>";
  for (const auto& account : accounts) {
    // Only the account row id is posted. `provider_continue` and `link_provider` check again that
    // it belongs to this provider.
    html += form_open + hidden("action", "pick") + hidden("account", account.account_row_id) +
            "<button type=\"submit\">" + html_escape(account.name) + "<small>" +
            html_escape(account.email) + "</small></button></form>";
  }
  html += "<h2>Add an account</h2>" + form_open + hidden("action", "create") +
          "<label for=\"name\">Name</label><input id=\"name\" name=\"name\" required "
          "autocomplete=\"name\"><label for=\"email\">Email</label><input id=\"email\" "
          "name=\"email\" type=\"email\" required autocomplete=\"email\"><button "
          "type=\"submit\">Continue</button></form>";
  html += form_open + hidden("action", "cancel") +
          "<button class=\"quiet\" type=\"submit\">Cancel</button></form>";
  auto response = html_response(status, page(heading, html));
  // The cookie is sent only on the first render. Re-renders after a form error pass nullopt.
  if (set_cookie) response.add_header("set-cookie", std::move(*set_cookie));
  return response;
}

http::Response AuthService::desktop_start(const http::Request& request) {
  auto params = query_params(request.target);
  auto bad = [](std::string_view why) {
    return html_response(400, message_page("Sign-in can't start", why));
  };
  // Nullopt from `query_params` means the query could not be parsed at all.
  if (!params) return bad("The sign-in address is malformed. Start again from the Vantoro app.");
  const auto provider = (*params)["provider"];
  const auto port = parse_port((*params)["port"]);
  const auto challenge = (*params)["challenge"];
  if (!provider_title(provider)) return bad("Vantoro can't sign in with that provider.");
  if (!port)
    return bad(
        "The app's return address is missing or malformed. Start again from the Vantoro app.");
  // 43 base64url characters is the length of an unpadded SHA-256, which `exchange` later compares
  // against the hash of the verifier.
  if (challenge.size() != 43 || !is_base64url(challenge)) {
    return bad("The sign-in request is missing its proof key. Start again from the Vantoro app.");
  }
  // A desktop flow keeps the port and challenge and has no callback URL, because the result goes
  // back to the loopback listener.
  PageFlow flow{PageFlow::Kind::kDesktop, provider, *port, challenge, {}, {}, {}, 0, {}, {}};
  auto opened = open_flow(request, std::move(flow));
  // `open_flow` returns only the csrf, so the stored flow is found again by hashing it.
  return render_provider_page(flows_[sha256_hex(opened.csrf)], opened.csrf, opened.set_cookie, {},
                              200);
}

http::Response AuthService::sign_in_social(const Json& body) {
  auto member = [&](const char* name) -> std::string {
    auto it = body.find(name);
    // A missing member or a non-string member reads as an empty string, which the checks below
    // reject.
    return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  const auto provider = member("provider");
  const auto callback = member("callbackURL");
  if (!provider_title(provider)) {
    return json_error(400, "PROVIDER_NOT_FOUND", "Sign-in with that provider isn't available.");
  }
  if (callback.empty() || !is_allowed_return(callback, false)) {
    return json_error(400, "INVALID_CALLBACK_URL", "That return address isn't one of the app's.");
  }
  prune_flows();
  const auto state = random_token(32);
  // An empty `link_user_id` marks this as a plain browser sign-in when `provider_page` opens it.
  browser_requests_[sha256_hex(state)] =
      BrowserRequest{provider, callback, now() + kPageLifetimeMs, {}, {}};
  // Only the hash of `state` is stored, and the raw value travels in the URL the client is told to
  // redirect to.
  return json_response(
      200, Json{{"url", options_.public_base + std::string(kProviderPath) + "?state=" + state},
                {"redirect", true}});
}

http::Response AuthService::link_social(const http::Request& request, const Json& body) {
  auto current = signed_in(request);
  // Linking is only for a signed-in user. The user id is stored with the request and used later.
  if (!current.session) return json_error(401, "UNAUTHORIZED", "Sign in to continue.");
  auto member = [&](const char* name) -> std::string {
    auto it = body.find(name);
    return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  const auto provider = member("provider");
  const auto callback = member("callbackURL");
  auto error_callback = member("errorCallbackURL");
  // Without its own error address, a failure goes back to the success callback with an `error`
  // parameter.
  if (error_callback.empty()) error_callback = callback;
  if (!provider_title(provider)) {
    return json_error(400, "PROVIDER_NOT_FOUND", "Connecting that provider isn't available.");
  }
  if (callback.empty() || !is_allowed_return(callback, false) ||
      !is_allowed_return(error_callback, false)) {
    return json_error(400, "INVALID_CALLBACK_URL", "That return address isn't one of the app's.");
  }
  const auto accounts = accounts_of(db(), current.session->user_id);
  // Refuses early if this provider is already linked. `link_provider` checks again at the end,
  // because the page may stay open for a while.
  if (std::any_of(accounts.begin(), accounts.end(),
                  [&](const LinkedAccount& a) { return a.provider_id == provider; })) {
    return json_error(400, "ACCOUNT_ALREADY_LINKED", "That provider is already connected.");
  }
  prune_flows();
  const auto state = random_token(32);
  browser_requests_[sha256_hex(state)] = BrowserRequest{provider, callback, now() + kPageLifetimeMs,
                                                        current.session->user_id, error_callback};
  return json_response(
      200, Json{{"url", options_.public_base + std::string(kProviderPath) + "?state=" + state},
                {"redirect", true}});
}

http::Response AuthService::provider_page(const http::Request& request) {
  auto params = query_params(request.target);
  // Unparsable params leave `state` empty, and that is treated like an expired link.
  const auto state = params ? (*params)["state"] : std::string();
  auto it = state.empty() ? browser_requests_.end() : browser_requests_.find(sha256_hex(state));
  // An expired entry is refused here but left for `prune_flows` to remove.
  if (it == browser_requests_.end() || it->second.expires_at <= now()) {
    return html_response(400, message_page("This sign-in link has expired",
                                           "Go back to Vantoro and start signing in again."));
  }
  // A stored user id turns the browser request into a link flow.
  const bool linking = !it->second.link_user_id.empty();
  PageFlow flow{linking ? PageFlow::Kind::kLink : PageFlow::Kind::kBrowser,
                it->second.provider,
                0,
                {},
                it->second.callback_url,
                {},
                {},
                0,
                it->second.link_user_id,
                it->second.error_callback_url};
  // The state is single-use. Once the page has opened the flow, reloading the same link shows the
  // expired page, and the flow continues under its csrf.
  browser_requests_.erase(it);
  auto opened = open_flow(request, std::move(flow));
  return render_provider_page(flows_[sha256_hex(opened.csrf)], opened.csrf, opened.set_cookie, {},
                              200);
}

http::Response AuthService::provider_continue(const http::Request& request) {
  auto form = parse_params(request.body);
  if (!form) return expired_page();
  std::string key;
  PageFlow* found = posted_flow(request, *form, &key);
  // Reset flows live in the same map but are not handled by this form.
  if (found == nullptr || found->kind == PageFlow::Kind::kReset) return expired_page();
  const auto csrf = (*form)["csrf"];
  const auto action = (*form)["action"];
  // Re-renders with the same csrf and keeps the flow, so the person can correct the entry and post
  // again.
  auto again = [&](std::string_view error, int status) {
    return render_provider_page(*found, csrf, std::nullopt, error, status);
  };

  if (action == "cancel") {
    // The flow is copied before it is erased, because `found` points into the map.
    const PageFlow flow = *found;
    flows_.erase(key);
    return cancel_provider(flow);
  }
  if (found->kind == PageFlow::Kind::kLink && (action == "pick" || action == "create")) {
    // For linking, name and email are checked before the flow is used up, so a bad entry shows the
    // form again instead of ending the flow.
    if (action == "create") {
      const auto name = trim((*form)["name"]);
      if (name.empty() || utf8_length(name) > 100) {
        return again("Enter a name of 1 to 100 characters.", 400);
      }
      if (!is_valid_email(trim((*form)["email"]))) {
        return again("Enter a valid email address.", 400);
      }
    }
    const PageFlow flow = *found;
    flows_.erase(key);
    return link_provider(flow, *form);
  }
  std::optional<User> user;
  if (action == "pick") {
    auto account = find_account(db(), (*form)["account"]);
    // The account must exist and must belong to this flow's provider. A row id from another
    // provider is refused.
    if (!account || account->provider_id != found->provider) {
      return again("That account isn't available. Choose another one.", 400);
    }
    user = find_user(db(), account->user_id);
    // Covers an account row whose user no longer exists.
    if (!user) return again("That account isn't available. Choose another one.", 400);
  } else if (action == "create") {
    const auto name = trim((*form)["name"]);
    const auto email = trim((*form)["email"]);
    if (name.empty() || utf8_length(name) > 100) {
      return again("Enter a name of 1 to 100 characters.", 400);
    }
    if (!is_valid_email(email)) return again("Enter a valid email address.", 400);
    if (find_user_by_email(db(), email)) {
      return again(
          "That email already belongs to a Vantoro account. Sign in to it with its password in "
          "the app instead.",
          409);
    }
    std::string user_id;
    {
      // The user and their provider account are written in one transaction, which is committed
      // only after both inserts.
      db::Transaction transaction(db());
      user_id = create_user(db(), name, email, true, now());
      add_account(db(), user_id, found->provider, "stand-in-" + random_token(12), std::nullopt,
                  now());
      transaction.commit();
    }
    user = find_user(db(), user_id);
  } else {
    // Any other or missing action re-renders the page with a 400.
    return again("Choose an account, add one, or cancel.", 400);
  }
  // Erasing the flow before finishing makes each flow single-use. A second post of the same form
  // gets the expired page.
  const PageFlow flow = *found;
  flows_.erase(key);
  return finish_provider(flow, *user, request);
}

http::Response AuthService::finish_provider(const PageFlow& flow, const User& user,
                                            const http::Request& request) {
  // Only desktop and browser flows reach this function, because link flows end earlier in
  // `provider_continue`.
  if (flow.kind == PageFlow::Kind::kDesktop) {
    // The desktop app receives only a short-lived code bound to its challenge. It gets a session
    // by presenting the code with the matching verifier to `exchange`.
    const auto code = issue_hand_off_code(db(), user.id, flow.challenge, now(), kHandOffLifetimeMs);
    return redirect_response(loopback_callback(flow.port, "code=" + code));
  }
  auto created = create_session(db(), user.id, now(), options_.session_lifetime_ms,
                                request.remote_address, request.header("user-agent"));
  // A browser sign-in gets its session as a cookie on the redirect back to the callback.
  auto response = redirect_response(flow.callback_url);
  response.add_header("set-cookie", cookie_header(kSessionCookie, created.token,
                                                  options_.session_lifetime_ms / 1000));
  return response;
}

http::Response AuthService::cancel_provider(const PageFlow& flow) {
  // The desktop app learns of the cancel through its loopback listener, in the same place where a
  // code would arrive.
  if (flow.kind == PageFlow::Kind::kDesktop) {
    return redirect_response(loopback_callback(flow.port, "error=access_denied"));
  }
  const auto& url =
      flow.kind == PageFlow::Kind::kLink ? flow.error_callback_url : flow.callback_url;
  return redirect_response(with_error(url, "access_denied"));
}

http::Response AuthService::link_provider(const PageFlow& flow,
                                          const std::map<std::string, std::string>& form) {
  auto failed = [&](std::string_view error) {
    return redirect_response(with_error(flow.error_callback_url, error));
  };
  // Checked again here, because the user or the links may have changed since `link_social`
  // accepted the request.
  if (!find_user(db(), flow.link_user_id)) return failed("user_not_found");
  const auto accounts = accounts_of(db(), flow.link_user_id);
  if (std::any_of(accounts.begin(), accounts.end(),
                  [&](const LinkedAccount& a) { return a.provider_id == flow.provider; })) {
    return failed("account_already_linked");
  }
  // `at` can't throw here: `provider_continue` calls this function only once it has found the
  // action to be "pick" or "create".
  if (form.at("action") == "pick") {
    // A provider account already signs in to a Vantoro user, and can't belong to two.
    const auto it = form.find("account");
    auto account = find_account(db(), it == form.end() ? std::string() : it->second);
    if (!account || account->provider_id != flow.provider) return failed("account_not_found");
    // A provider account that already signs in another user is refused rather than moved.
    if (account->user_id != flow.link_user_id) return failed("account_already_linked");
    return redirect_response(flow.callback_url);
  }
  add_account(db(), flow.link_user_id, flow.provider, "stand-in-" + random_token(12), std::nullopt,
              now());
  return redirect_response(flow.callback_url);
}

// ---------------------------------------------------------------------------------------------
// Exchange

http::Response AuthService::exchange(const http::Request& request) {
  // The nesting is measured before parsing, so deeply nested bodies are refused without being
  // built.
  if (http::json_nesting_depth(request.body, http::kMaxBodyNesting) > http::kMaxBodyNesting) {
    return json_error(400, "BAD_REQUEST", "The request body is nested too deeply.");
  }
  // Parsing without exceptions marks invalid JSON as discarded instead of throwing.
  const auto body = Json::parse(request.body, nullptr, false);
  if (body.is_discarded() || !body.is_object()) {
    return json_error(400, "BAD_REQUEST", "The request body must be a JSON object.");
  }
  const auto code = body.find("code");
  const auto verifier = body.find("verifier");
  if (code == body.end() || !code->is_string() || code->get_ref<const std::string&>().empty()) {
    return json_error(400, "INVALID_REQUEST", "The sign-in code is missing.");
  }
  if (verifier == body.end() || !verifier->is_string() ||
      !is_verifier(verifier->get_ref<const std::string&>())) {
    return json_error(400, "INVALID_REQUEST", "The proof key is missing or malformed.");
  }
  // A code is used up by its first presentation, whatever comes of it.
  const auto hand_off = take_hand_off_code(db(), code->get_ref<const std::string&>());
  if (!hand_off) {
    return json_error(401, "INVALID_CODE",
                      "This sign-in code is unknown or was already used. Please sign in again.");
  }
  // The code has already been consumed above, so an expired code can't be tried again.
  if (hand_off->expires_at <= now()) {
    return json_error(401, "CODE_EXPIRED", "This sign-in code has expired. Please sign in again.");
  }
  // The SHA-256 of the verifier, in base64url, must equal the challenge stored by `desktop_start`.
  // Only the app that made the challenge can therefore redeem the code.
  const auto challenge = sha256_base64url(verifier->get_ref<const std::string&>());
  if (!constant_time_equal(challenge, hand_off->challenge)) {
    return json_error(401, "INVALID_VERIFIER",
                      "The proof key doesn't match this sign-in. Please sign in again.");
  }
  // The user may have been deleted between the issue of the code and its exchange.
  if (!find_user(db(), hand_off->user_id)) {
    return json_error(401, "INVALID_CODE", "This account no longer exists.");
  }
  // The desktop app gets its session token in the JSON body, not as a cookie.
  auto created = create_session(db(), hand_off->user_id, now(), options_.session_lifetime_ms,
                                request.remote_address, request.header("user-agent"));
  return json_response(200, Json{{"token", created.token}});
}

}  // namespace vantoro::auth
