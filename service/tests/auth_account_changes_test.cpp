// Account changes of a signed-in person: a new e-mail address confirmed by a link sent to it,
// and connecting a provider through the stand-in provider page.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "auth_fixture.h"

namespace vantoro::auth::testing {
namespace {

const std::string kHome = std::string(kAppOrigin) + "/account";

class AccountChanges : public AuthLive {
 protected:
  void SetUp() override {
    AuthLive::SetUp();
    token_ = sign_up("Amara Reader", "amara@example.org", "correct horse");
  }
  HttpReply change_email(const Json& body, const Headers& headers) {
    return post_json("/api/auth/change-email", body, headers);
  }
  // Asks for the change and yields the link mailed to the new address.
  std::string ask_change(const std::string& next, const Json& extra = Json::object()) {
    Json body{{"newEmail", next}};
    body.update(extra);
    const auto reply = change_email(body, bearer(token_));
    EXPECT_EQ(reply.status, 200) << reply.body;
    return newest_mail(next, "change_email").value("link", "");
  }
  std::string email_now() { return session_of(token_)["user"].value("email", ""); }
  std::vector<std::string> providers() {
    const auto reply = send("GET", "/api/auth/list-accounts", {}, bearer(token_));
    EXPECT_EQ(reply.status, 200) << reply.body;
    std::vector<std::string> out;
    for (const auto& account : Json::parse(reply.body)) out.push_back(account["providerId"]);
    std::sort(out.begin(), out.end());
    return out;
  }

  struct Page {
    std::string csrf;
    std::string browser;
    std::string html;
  };
  // Asks to connect a provider and opens the page the answer points at.
  Page open_link_page(const std::string& provider = "google") {
    const auto reply = post_json(
        "/api/auth/link-social",
        Json{{"provider", provider}, {"callbackURL", kHome}, {"errorCallbackURL", kHome + "?x=1"}},
        bearer(token_));
    EXPECT_EQ(reply.status, 200) << reply.body;
    const auto answer = Json::parse(reply.body);
    EXPECT_EQ(answer.value("redirect", false), true);
    const auto page = send("GET", local_target(answer.value("url", "")));
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("Connect "), std::string::npos);
    return {csrf_of(page.body), set_cookie_value(page, AuthService::kBrowserCookie), page.body};
  }
  HttpReply choose(const Page& page, std::map<std::string, std::string> form) {
    form["csrf"] = page.csrf;
    return post_form("/provider-sign-in", form, cookie(AuthService::kBrowserCookie, page.browser));
  }

  std::string token_;
};

TEST_F(AccountChanges, NewEmailTakesEffectOnceItsLinkIsFollowed) {
  const auto link = ask_change("amara.new@example.org");
  EXPECT_EQ(email_now(), "amara@example.org") << "nothing changes before the link is followed";
  for (const auto& mail : outbox()) {
    if (mail["kind"] == "change_email") EXPECT_EQ(mail["to"], "amara.new@example.org");
  }

  const auto page = send("GET", local_target(link));
  EXPECT_EQ(page.status, 200) << page.body;
  const auto user = session_of(token_)["user"];
  EXPECT_EQ(user["email"], "amara.new@example.org");
  EXPECT_EQ(user["emailVerified"], true);
  EXPECT_EQ(sign_in("amara.new@example.org", "correct horse").status, 200);
  EXPECT_EQ(sign_in("amara@example.org", "correct horse").status, 401);

  EXPECT_EQ(send("GET", local_target(link)).status, 400) << "the link works once";
}

TEST_F(AccountChanges, EmailLinkReturnsToTheAppWhenAskedFromIt) {
  const auto link = ask_change("amara.web@example.org", Json{{"callbackURL", kHome}});
  const auto reply = send("GET", local_target(link));
  ASSERT_EQ(reply.status, 303) << reply.body;
  EXPECT_EQ(reply.headers.at("location"), kHome);
  EXPECT_EQ(email_now(), "amara.web@example.org");
}

TEST_F(AccountChanges, EmailChangeRefusals) {
  sign_up("Other Reader", "other@example.org", "another horse");
  struct Case {
    const char* name;
    Json body;
    bool signed_in;
    int status;
    std::string code;
  };
  const Case cases[] = {
      {"signed out", {{"newEmail", "free@example.org"}}, false, 401, "UNAUTHORIZED"},
      {"not an address", {{"newEmail", "not-an-address"}}, true, 400, "INVALID_EMAIL"},
      {"missing address", Json::object(), true, 400, "INVALID_EMAIL"},
      {"taken, other letter case",
       {{"newEmail", "Other@Example.org"}},
       true,
       409,
       "EMAIL_ALREADY_IN_USE"},
      {"own address", {{"newEmail", "amara@example.org"}}, true, 400, "EMAIL_IS_THE_SAME"},
      {"foreign return address",
       {{"newEmail", "free@example.org"}, {"callbackURL", "https://elsewhere.example/account"}},
       true,
       400,
       "INVALID_CALLBACK_URL"},
  };
  const auto mails = outbox().size();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto reply = change_email(c.body, c.signed_in ? bearer(token_) : Headers{});
    EXPECT_EQ(reply.status, c.status) << reply.body;
    const auto error = Json::parse(reply.body);
    EXPECT_EQ(error.value("code", ""), c.code);
    EXPECT_FALSE(error.value("message", "").empty());
  }
  EXPECT_EQ(outbox().size(), mails) << "a refused change sends nothing";
  EXPECT_EQ(email_now(), "amara@example.org");
}

TEST_F(AccountChanges, EmailLinkFailsWhenExpiredReplacedOrTakenMeanwhile) {
  const auto expired = ask_change("late@example.org");
  advance_ms(AuthService::kEmailChangeLifetimeMs);
  EXPECT_EQ(send("GET", local_target(expired)).status, 400);

  const auto replaced = ask_change("first@example.org");
  const auto newest = ask_change("second@example.org");
  EXPECT_EQ(send("GET", local_target(replaced)).status, 400) << "a newer request replaces it";

  sign_up("Quick Reader", "second@example.org", "quick horse");
  const auto taken = send("GET", local_target(newest));
  EXPECT_EQ(taken.status, 409);
  EXPECT_EQ(email_now(), "amara@example.org");
  EXPECT_EQ(send("GET", "/confirm-email?token=" + random_token(32)).status, 400);
}

TEST_F(AccountChanges, ConnectingAProviderLinksItToTheSignedInAccount) {
  ASSERT_EQ(providers(), std::vector<std::string>{"credential"});
  const auto page = open_link_page();
  const auto done =
      choose(page, {{"action", "create"}, {"name", "Amara G"}, {"email", "amara.g@example.org"}});
  ASSERT_EQ(done.status, 303) << done.body;
  EXPECT_EQ(done.headers.at("location"), kHome);
  EXPECT_EQ(done.headers.count("set-cookie"), 0u) << "connecting starts no session";
  EXPECT_EQ(providers(), (std::vector<std::string>{"credential", "google"}));
  EXPECT_EQ(email_now(), "amara@example.org") << "no new person was made";

  const auto again =
      post_json("/api/auth/link-social", Json{{"provider", "google"}, {"callbackURL", kHome}},
                bearer(token_));
  EXPECT_EQ(again.status, 400);
  const auto unlink =
      post_json("/api/auth/unlink-account", Json{{"providerId", "google"}}, bearer(token_));
  EXPECT_EQ(unlink.status, 200) << unlink.body;
  EXPECT_EQ(providers(), std::vector<std::string>{"credential"});
}

TEST_F(AccountChanges, ConnectingReturnsToTheErrorAddressOnCancelOrSomeoneElsesAccount) {
  // Another person signs in with an Apple account through the stand-in page.
  const auto other =
      post_json("/api/auth/sign-in/social", Json{{"provider", "apple"}, {"callbackURL", kHome}});
  ASSERT_EQ(other.status, 200);
  const auto other_page = send("GET", local_target(Json::parse(other.body)["url"]));
  const Page other_form{
      csrf_of(other_page.body), set_cookie_value(other_page, AuthService::kBrowserCookie), {}};
  ASSERT_EQ(choose(other_form, {{"action", "create"},
                                {"name", "Apple Person"},
                                {"email", "apple.person@example.org"}})
                .status,
            303);

  const auto cancel = choose(open_link_page("apple"), {{"action", "cancel"}});
  ASSERT_EQ(cancel.status, 303);
  EXPECT_EQ(cancel.headers.at("location"), kHome + "?x=1&error=access_denied");

  // The page lists the other person's Apple account; picking it can't move it over.
  const auto page = open_link_page("apple");
  std::smatch listed;
  ASSERT_TRUE(
      std::regex_search(page.html, listed, std::regex(R"re(name="account" value="([^"]+)")re")));
  const auto taken = choose(page, {{"action", "pick"}, {"account", listed[1]}});
  ASSERT_EQ(taken.status, 303);
  EXPECT_EQ(query_value(taken.headers.at("location"), "error"), "account_already_linked");
  EXPECT_EQ(providers(), std::vector<std::string>{"credential"});
}

TEST_F(AccountChanges, ConnectingRefusals) {
  struct Case {
    const char* name;
    Json body;
    bool signed_in;
    int status;
  };
  const Case cases[] = {
      {"signed out", {{"provider", "google"}, {"callbackURL", kHome}}, false, 401},
      {"unknown provider", {{"provider", "elsewhere"}, {"callbackURL", kHome}}, true, 400},
      {"no return address", {{"provider", "google"}}, true, 400},
      {"foreign return address",
       {{"provider", "google"}, {"callbackURL", "https://elsewhere.example/account"}},
       true,
       400},
      {"return address with user information",
       {{"provider", "google"}, {"callbackURL", "http://127.0.0.1:4173@elsewhere.example/"}},
       true,
       400},
      {"foreign error address",
       {{"provider", "google"},
        {"callbackURL", kHome},
        {"errorCallbackURL", "https://elsewhere.example/account"}},
       true,
       400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto reply =
        post_json("/api/auth/link-social", c.body, c.signed_in ? bearer(token_) : Headers{});
    EXPECT_EQ(reply.status, c.status) << reply.body;
    EXPECT_EQ(Json::parse(reply.body).count("url"), 0u);
  }
}

}  // namespace
}  // namespace vantoro::auth::testing
