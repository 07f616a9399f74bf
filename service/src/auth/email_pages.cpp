// The pages the e-mailed links open (e-mail verified, set a new password) and the outbox that
// stands in for sending mail.
#include <algorithm>
#include <cctype>
#include <memory>

#include "auth/auth_service.h"
#include "auth/pages.h"
#include "rpc/date_time.h"

namespace vantoro::auth {

namespace {

// Every unusable link ends on this plain 400 message page.
http::Response expired_link(std::string_view heading, std::string_view text) {
  return html_response(400, message_page(heading, text));
}

}  // namespace

http::Response AuthService::verified_page(const http::Request& request) {
  auto params = query_params(request.target);
  // A missing query string or token parameter gives an empty token. That skips the lookup and
  // lands on the expired page.
  const auto token = params ? (*params)["token"] : std::string();
  auto link =
      token.empty() ? std::nullopt : take_link_token(db(), LinkPurpose::kVerifyEmail, token, now());
  if (!link) {
    return expired_link("This link has expired",
                        "It may have been used already. Sign in to the Vantoro app and ask for "
                        "a new link.");
  }
  // The address recorded in the link is the one marked verified, even if the account's address
  // changed since it was sent.
  mark_email_verified(db(), link->user_id, link->email);
  // Verified from the web app: the link signs the person in there too.
  if (link->callback_url && is_allowed_return(*link->callback_url, false)) {
    auto created = create_session(db(), link->user_id, now(), options_.session_lifetime_ms,
                                  request.remote_address, request.header("user-agent"));
    auto response = redirect_response(*link->callback_url);
    response.add_header("set-cookie", cookie_header(kSessionCookie, created.token,
                                                    options_.session_lifetime_ms / 1000));
    return response;
  }
  return html_response(200, message_page("Your email is verified",
                                         "You can return to the Vantoro app and sign in. You "
                                         "can close this tab."));
}

http::Response AuthService::confirm_email_page(const http::Request& request) {
  auto params = query_params(request.target);
  const auto token = params ? (*params)["token"] : std::string();
  auto link =
      token.empty() ? std::nullopt : take_link_token(db(), LinkPurpose::kChangeEmail, token, now());
  // This also refuses links whose account was deleted after the mail went out.
  if (!link || !find_user(db(), link->user_id)) {
    return expired_link("This link has expired",
                        "It may have been used already. Ask for the change again in your "
                        "Vantoro account settings.");
  }
  // Someone may have taken the address since the link was sent.
  if (auto holder = find_user_by_email(db(), link->email); holder && holder->id != link->user_id) {
    // The link was already taken above, so this refusal uses it up and the person has to ask for
    // the change again. A holder with the same id passes, which re-confirms the account's own
    // address.
    return html_response(409, message_page("That address is taken",
                                           "It now belongs to another Vantoro account, so your "
                                           "email stays as it was. Try another address."));
  }
  set_verified_email(db(), link->user_id, link->email);
  // Unlike verified_page, no session is created here; the browser is only sent back.
  if (link->callback_url && is_allowed_return(*link->callback_url, false)) {
    return redirect_response(*link->callback_url);
  }
  return html_response(
      200, message_page("Your email is changed", "Vantoro now uses " + link->email +
                                                     " for your account. You can close this tab."));
}

http::Response AuthService::render_reset_form(const std::string& csrf,
                                              std::optional<std::string> set_cookie,
                                              std::string_view error, int status) {
  // The texts and the minlength and maxlength attributes repeat kMinPasswordLength and
  // kMaxPasswordLength. They only guide the browser, and reset_submit checks again.
  std::string html = "<h1>Set a new password</h1><p>Use at least 8 characters.</p>";
  if (!error.empty()) html += "<p class=\"error\" role=\"alert\">" + html_escape(error) + "</p>";
  html +=
      "<form method=\"post\" action=\"/reset-password\"><input type=\"hidden\" name=\"csrf\" "
      "value=\"" +
      html_escape(csrf) +
      "\"><label for=\"newPassword\">New password</label><input id=\"newPassword\" "
      "name=\"newPassword\" type=\"password\" minlength=\"8\" maxlength=\"128\" required "
      "autocomplete=\"new-password\"><label for=\"confirmPassword\">Confirm new "
      "password</label><input id=\"confirmPassword\" name=\"confirmPassword\" type=\"password\" "
      "required autocomplete=\"new-password\"><button type=\"submit\">Set password</button>"
      "</form>";
  auto response = html_response(status, page("Set a new password", html));
  // A cookie is set only when open_flow issued one. Re-renders after a bad submission pass
  // nullopt.
  if (set_cookie) response.add_header("set-cookie", std::move(*set_cookie));
  return response;
}

http::Response AuthService::reset_page(const http::Request& request) {
  auto params = query_params(request.target);
  const auto token = params ? (*params)["token"] : std::string();
  // The token is only checked here. It is taken once the new hash is ready, so opening the page
  // does not use it up.
  if (token.empty() || !peek_link_token(db(), LinkPurpose::kResetPassword, token, now())) {
    return expired_link("This reset link has expired",
                        "It may have been used already. Ask for a new one with \"Forgot "
                        "password?\" in the Vantoro app.");
  }
  // Fields follow PageFlow's declaration order. Only kind and reset_token are filled.
  PageFlow flow{PageFlow::Kind::kReset, {}, 0, {}, {}, token, {}, 0, {}, {}};
  auto opened = open_flow(request, std::move(flow));
  return render_reset_form(opened.csrf, opened.set_cookie, {}, 200);
}

http::Response AuthService::reset_submit(const http::Request& request) {
  auto form = parse_params(request.body);
  std::string key;
  // posted_flow checks the CSRF token and browser cookie and writes the flow's map key into key
  // for later erasing.
  PageFlow* found = form ? posted_flow(request, *form, &key) : nullptr;
  // A provider flow posted to this form is refused like a missing one.
  if (found == nullptr || found->kind != PageFlow::Kind::kReset) {
    return html_response(403, message_page("This page has expired",
                                           "Open the link in the e-mail again, or ask for a new "
                                           "one in the Vantoro app."));
  }
  // Validation errors re-render with the same CSRF token and keep the flow, so the page can be
  // submitted again.
  const auto csrf = (*form)["csrf"];
  const auto password = (*form)["newPassword"];
  const auto confirm = (*form)["confirmPassword"];
  // Length counts code points: "pässwort" is 9 bytes but 8 characters, so it passes the minimum.
  const auto length = utf8_length(password);
  if (length < kMinPasswordLength) {
    return render_reset_form(csrf, std::nullopt, "Use at least 8 characters.", 400);
  }
  if (length > kMaxPasswordLength) {
    return render_reset_form(csrf, std::nullopt, "Use at most 128 characters.", 400);
  }
  if (password != confirm)
    return render_reset_form(csrf, std::nullopt, "Passwords don't match.", 400);
  const auto token = found->reset_token;
  // The link may have expired or been used since the page opened. The flow is dropped so this page
  // cannot be submitted again.
  if (!peek_link_token(db(), LinkPurpose::kResetPassword, token, now())) {
    flows_.erase(key);
    return expired_link("This reset link has expired",
                        "Ask for a new one with \"Forgot password?\" in the Vantoro app.");
  }

  struct Hashing {
    std::string password;
    std::optional<std::string> hash;
  };
  // The shared state keeps the password and result alive across both callbacks, which run at
  // different times.
  auto hashing = std::make_shared<Hashing>();
  hashing->password = password;
  const auto cost = options_.password_cost;
  return deferred_response(
      [hashing, cost] {
        auto hash = hash_password(hashing->password, cost);
        if (hash) hashing->hash = std::move(hash).value();
        std::fill(hashing->password.begin(), hashing->password.end(), '\0');
      },
      [this, hashing, token, key]() {
        // On a hash failure neither the flow nor the link is used up, so the same page can be
        // submitted again.
        if (!hashing->hash) {
          return html_response(500, message_page("Something went wrong",
                                                 "Your password wasn't changed. Try again in a "
                                                 "moment."));
        }
        // The flow is erased before the link is taken, so even an expired link ends this page.
        flows_.erase(key);
        // The link is used up here, so two submissions cannot both set a password.
        auto link = take_link_token(db(), LinkPurpose::kResetPassword, token, now());
        if (!link) {
          return expired_link("This reset link has expired",
                              "Ask for a new one with \"Forgot password?\" in the Vantoro app.");
        }
        {
          // Setting the hash and deleting the sessions commit together.
          db::Transaction transaction(db());
          set_password_hash(db(), link->user_id, *hashing->hash, now());
          // Whoever knew the old password is signed out everywhere.
          delete_sessions_of(db(), link->user_id);
          transaction.commit();
        }
        // A new password lifts the lock that failed sign-ins put on the account.
        std::string account_key = link->email;
        for (auto& c : account_key)
          c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        account_limiter_.clear(account_key);
        return html_response(200, message_page("Your password is set",
                                               "Return to the Vantoro app and sign in with your "
                                               "new password. You can close this tab."));
      });
}

http::Response AuthService::outbox(const http::Request& request) {
  const auto messages = list_mail(db());
  // JSON is chosen when the accept header contains application/json anywhere, so "text/html,
  // application/json;q=0.9" still gets JSON.
  if (request.header("accept").find("application/json") != std::string_view::npos) {
    Json list = Json::array();
    for (const auto& mail : messages) {
      list.push_back(Json{{"id", mail.id},
                          {"to", mail.recipient},
                          {"kind", mail.kind},
                          {"subject", mail.subject},
                          {"text", mail.text},
                          {"link", mail.link},
                          {"createdAt", rpc::format_iso8601(mail.created_at)}});
    }
    return json_response(200, Json{{"messages", list}});
  }
  std::string html =
      "<h1>Outbox</h1><p>The e-mails this development service would have sent, newest "
      "first.</p>";
  if (messages.empty()) html += "<p>Nothing has been sent yet.</p>";
  for (const auto& mail : messages) {
    // Each mail field, the link inside href included, is HTML-escaped before it goes into the
    // page.
    html += "<h2>" + html_escape(mail.subject) + "</h2><p>To " + html_escape(mail.recipient) +
            " · " + html_escape(rpc::format_iso8601(mail.created_at)) + "</p><p><a href=\"" +
            html_escape(mail.link) + "\">" + html_escape(mail.link) + "</a></p>";
  }
  return html_response(200, page("Outbox", html));
}

}  // namespace vantoro::auth
