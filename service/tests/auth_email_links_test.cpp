// E-mail verification and password reset: the links come from the outbox and are followed
// like a browser would.
#include <gtest/gtest.h>

#include "auth_fixture.h"

namespace vantoro::auth::testing {
namespace {

TEST_F(AuthLive, VerificationLinkVerifiesOnceFromTheDesktop) {
  const auto token =
      sign_up("Ife", "ife@example.org", "password1", Json{{"callbackURL", base() + "/verified"}});
  const auto mail = newest_mail("ife@example.org", "verify_email");
  EXPECT_NE(mail["text"].get<std::string>().find(mail["link"].get<std::string>()),
            std::string::npos);
  const auto link = local_target(mail["link"]);

  const auto page = send("GET", link);
  EXPECT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("Your email is verified"), std::string::npos);
  EXPECT_EQ(page.headers.count("location"), 0u) << "the desktop's own page, no redirect";
  EXPECT_EQ(session_of(token)["user"]["emailVerified"], true);

  const auto again = send("GET", link);
  EXPECT_EQ(again.status, 400);
  EXPECT_NE(again.body.find("expired"), std::string::npos);
  EXPECT_EQ(send("GET", "/verified").status, 400);
  EXPECT_EQ(send("GET", "/verified?token=made-up").status, 400);
}

TEST_F(AuthLive, VerificationLinkFromTheWebAppSignsInThere) {
  const std::string home = std::string(kAppOrigin) + "/home";
  sign_up("Jide", "jide@example.org", "password1", Json{{"callbackURL", home}});
  const auto reply =
      send("GET", local_target(newest_mail("jide@example.org", "verify_email")["link"]));
  EXPECT_EQ(reply.status, 303);
  EXPECT_EQ(reply.headers.at("location"), home);
  const auto session_cookie = set_cookie_value(reply, AuthService::kSessionCookie);
  ASSERT_FALSE(session_cookie.empty());
  const auto record = Json::parse(
      send("GET", "/api/auth/get-session", {}, cookie(AuthService::kSessionCookie, session_cookie))
          .body);
  EXPECT_EQ(record["user"]["email"], "jide@example.org");
  EXPECT_EQ(record["user"]["emailVerified"], true);
}

TEST_F(AuthLive, ResendingReplacesTheEarlierLinkAndSaysNothingAboutStrangers) {
  sign_up("Kemi", "kemi@example.org", "password1");
  const auto first = local_target(newest_mail("kemi@example.org", "verify_email")["link"]);
  const Json resend{{"email", "kemi@example.org"}, {"callbackURL", base() + "/verified"}};
  EXPECT_EQ(post_json("/api/auth/send-verification-email", resend).status, 200);
  const auto second = local_target(newest_mail("kemi@example.org", "verify_email")["link"]);
  EXPECT_NE(first, second);
  EXPECT_EQ(send("GET", first).status, 400);
  EXPECT_EQ(send("GET", second).status, 200);

  const auto before = outbox().size();
  const auto stranger =
      post_json("/api/auth/send-verification-email", Json{{"email", "stranger@example.org"}});
  EXPECT_EQ(stranger.status, 200);
  // Already verified: nothing more is sent either.
  EXPECT_EQ(post_json("/api/auth/send-verification-email", resend).status, 200);
  EXPECT_EQ(outbox().size(), before);
}

class PasswordReset : public AuthLive {
 protected:
  // Asks for a reset and opens the link: the page, and the browser cookie it set.
  struct Opened {
    HttpReply page;
    std::string browser;
    std::string link;
  };
  Opened open_reset(const std::string& email) {
    const auto asked =
        post_json("/api/auth/request-password-reset",
                  Json{{"email", email}, {"redirectTo", base() + "/reset-password"}});
    EXPECT_EQ(asked.status, 200);
    Opened opened;
    opened.link = local_target(newest_mail(email, "reset_password")["link"]);
    opened.page = send("GET", opened.link);
    opened.browser = set_cookie_value(opened.page, AuthService::kBrowserCookie);
    return opened;
  }
  HttpReply submit(const Opened& opened, const std::string& password, const std::string& confirm) {
    return post_form("/reset-password",
                     {{"csrf", csrf_of(opened.page.body)},
                      {"newPassword", password},
                      {"confirmPassword", confirm}},
                     cookie(AuthService::kBrowserCookie, opened.browser));
  }
};

TEST_F(PasswordReset, TheLinkSetsANewPasswordOnceAndSignsOutEverywhere) {
  const auto token = sign_up("Lola", "lola@example.org", "password1");
  const auto opened = open_reset("lola@example.org");
  ASSERT_EQ(opened.page.status, 200);
  ASSERT_FALSE(csrf_of(opened.page.body).empty());
  ASSERT_FALSE(opened.browser.empty());

  const auto mismatch = submit(opened, "password2", "password3");
  EXPECT_EQ(mismatch.status, 400);
  EXPECT_NE(mismatch.body.find("Passwords don&#39;t match."), std::string::npos);
  EXPECT_EQ(submit(opened, "short", "short").status, 400);
  EXPECT_FALSE(session_of(token).is_null()) << "nothing changed yet";

  const auto done = submit(opened, "password2", "password2");
  EXPECT_EQ(done.status, 200);
  EXPECT_NE(done.body.find("Your password is set"), std::string::npos);
  EXPECT_TRUE(session_of(token).is_null());
  EXPECT_EQ(sign_in("lola@example.org", "password1").status, 401);
  EXPECT_EQ(sign_in("lola@example.org", "password2").status, 200);

  EXPECT_EQ(send("GET", opened.link).status, 400) << "the link is used up";
  EXPECT_EQ(submit(opened, "password3", "password3").status, 403) << "and so is its page";
}

TEST_F(PasswordReset, TheFormOnlyCountsFromTheBrowserThatOpenedIt) {
  sign_up("Musa", "musa@example.org", "password1");
  const auto opened = open_reset("musa@example.org");
  const auto csrf = csrf_of(opened.page.body);
  const std::map<std::string, std::string> form{
      {"csrf", csrf}, {"newPassword", "password2"}, {"confirmPassword", "password2"}};
  EXPECT_EQ(post_form("/reset-password", form).status, 403);
  EXPECT_EQ(
      post_form("/reset-password", form, cookie(AuthService::kBrowserCookie, std::string(43, 'A')))
          .status,
      403);
  auto no_csrf = form;
  no_csrf.erase("csrf");
  EXPECT_EQ(
      post_form("/reset-password", no_csrf, cookie(AuthService::kBrowserCookie, opened.browser))
          .status,
      403);
  EXPECT_EQ(sign_in("musa@example.org", "password1").status, 200);
}

TEST_F(PasswordReset, LinksExpireAfterAnHour) {
  sign_up("Nia", "nia@example.org", "password1");
  post_json("/api/auth/request-password-reset", Json{{"email", "nia@example.org"}});
  const auto link = local_target(newest_mail("nia@example.org", "reset_password")["link"]);
  advance_ms(60 * 60 * 1000);
  EXPECT_EQ(send("GET", link).status, 400);
}

TEST_F(PasswordReset, UnknownAddressesAndForeignReturnsSendNothing) {
  const auto before = outbox().size();
  EXPECT_EQ(
      post_json("/api/auth/request-password-reset", Json{{"email", "nobody@example.org"}}).status,
      200);
  EXPECT_EQ(post_json("/api/auth/request-password-reset",
                      Json{{"email", "kofi@example.org"},
                           {"redirectTo", "https://elsewhere.example/reset-password"}})
                .status,
            400);
  EXPECT_EQ(outbox().size(), before);
}

TEST_F(AuthLive, OutboxListsMessagesAsAPageWithEscapedValues) {
  sign_up("Ola", "o'la@example.org", "password1");
  const auto page = send("GET", "/dev/outbox");
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.headers.at("content-type"), "text/html; charset=utf-8");
  EXPECT_NE(page.body.find("o&#39;la@example.org"), std::string::npos);
  EXPECT_EQ(page.body.find("o'la@"), std::string::npos);
  EXPECT_NE(page.body.find("/verified?token="), std::string::npos);
}

TEST(Outbox, OnlyADevelopmentRunHasIt) {
  ASSERT_TRUE(init_crypto());
  auto db = vantoro::testing::seeded_db();
  db::Pool pool(*db);
  AuthOptions options;
  options.password_cost = PasswordCost::minimum();
  AuthService auth(pool, options);
  http::Request request;
  request.method = "GET";
  request.target = "/dev/outbox";
  EXPECT_FALSE(auth.route(request).has_value());
}

}  // namespace
}  // namespace vantoro::auth::testing
