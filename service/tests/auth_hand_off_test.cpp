// Provider sign-in: the desktop hand-off (start page, stand-in provider, loopback redirect,
// proof-key exchange) and the browser sign-in that shares the stand-in page.
#include <gtest/gtest.h>

#include "auth_fixture.h"

namespace vantoro::auth::testing {
namespace {

// A proof key pair as the app makes it.
struct ProofKey {
  std::string verifier = random_token(32);
  std::string challenge = sha256_base64url(verifier);
};

class HandOff : public AuthLive {
 protected:
  struct Page {
    HttpReply reply;
    std::string csrf;
    std::string browser;
  };
  Page start(const std::string& query) {
    Page page;
    page.reply = send("GET", "/desktop-auth/start?" + query);
    page.csrf = csrf_of(page.reply.body);
    page.browser = set_cookie_value(page.reply, AuthService::kBrowserCookie);
    return page;
  }
  Page start_desktop(const ProofKey& key, int port = 45123,
                     const std::string& provider = "google") {
    return start("provider=" + provider + "&port=" + std::to_string(port) +
                 "&challenge=" + key.challenge);
  }
  HttpReply choose(const Page& page, std::map<std::string, std::string> form) {
    form["csrf"] = page.csrf;
    return post_form("/provider-sign-in", form, cookie(AuthService::kBrowserCookie, page.browser));
  }
  // Creates a provider account on the page; yields the code the browser is sent back with.
  std::string create_and_get_code(const ProofKey& key, const std::string& name,
                                  const std::string& email) {
    const auto page = start_desktop(key);
    EXPECT_EQ(page.reply.status, 200);
    const auto reply = choose(page, {{"action", "create"}, {"name", name}, {"email", email}});
    EXPECT_EQ(reply.status, 303) << reply.body;
    const auto location = reply.headers.count("location") ? reply.headers.at("location") : "";
    EXPECT_EQ(location.rfind("http://127.0.0.1:45123/callback?code=", 0), 0u) << location;
    return query_value(location, "code").value_or("");
  }
  HttpReply exchange(const Json& body) {
    return post_json("/desktop-auth/exchange", body, {{"origin", "vantoro://app"}});
  }
};

TEST_F(HandOff, CreatingAProviderAccountSignsInTheApp) {
  ProofKey key;
  const auto code = create_and_get_code(key, "Ngozi Provider", "ngozi.p@example.org");
  ASSERT_EQ(code.size(), 43u);
  const auto reply = exchange(Json{{"code", code}, {"verifier", key.verifier}});
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.headers.at("access-control-allow-origin"), "vantoro://app");
  const auto token = Json::parse(reply.body)["token"].get<std::string>();
  const auto record = session_of(token);
  EXPECT_EQ(record["user"]["email"], "ngozi.p@example.org");
  EXPECT_EQ(record["user"]["emailVerified"], true) << "a provider account is verified";

  // Next time the account is on the page to be picked.
  ProofKey next;
  const auto page = start_desktop(next);
  ASSERT_NE(page.reply.body.find("ngozi.p@example.org"), std::string::npos);
  const auto accounts = send("GET", "/api/auth/list-accounts", {}, bearer(token));
  const auto account_id = Json::parse(accounts.body)[0]["id"].get<std::string>();
  EXPECT_EQ(Json::parse(accounts.body)[0]["providerId"], "google");
  const auto picked = choose(page, {{"action", "pick"}, {"account", account_id}});
  ASSERT_EQ(picked.status, 303);
  const auto code2 = query_value(picked.headers.at("location"), "code").value_or("");
  const auto second = exchange(Json{{"code", code2}, {"verifier", next.verifier}});
  ASSERT_EQ(second.status, 200);
  EXPECT_EQ(session_of(Json::parse(second.body)["token"])["user"]["id"], record["user"]["id"]);

  // Accounts of another provider are not offered or accepted.
  const auto apple = start_desktop(ProofKey{}, 45123, "apple");
  EXPECT_EQ(apple.reply.body.find("ngozi.p@example.org"), std::string::npos);
  EXPECT_EQ(choose(apple, {{"action", "pick"}, {"account", account_id}}).status, 400);
}

TEST_F(HandOff, ExchangeRefusesWrongVerifierReusedAndExpiredCodes) {
  ProofKey key;
  {
    SCOPED_TRACE("wrong verifier, then the right one: the code is already spent");
    const auto code = create_and_get_code(key, "Obi", "obi@example.org");
    const auto wrong = exchange(Json{{"code", code}, {"verifier", ProofKey{}.verifier}});
    EXPECT_EQ(wrong.status, 401);
    EXPECT_FALSE(Json::parse(wrong.body).contains("token"));
    EXPECT_EQ(exchange(Json{{"code", code}, {"verifier", key.verifier}}).status, 401);
  }
  {
    SCOPED_TRACE("reused code");
    ProofKey again;
    const auto page = start_desktop(again);
    const auto picked =
        choose(page, {{"action", "create"}, {"name", "Obi Two"}, {"email", "obi2@example.org"}});
    const auto code = query_value(picked.headers.at("location"), "code").value_or("");
    EXPECT_EQ(exchange(Json{{"code", code}, {"verifier", again.verifier}}).status, 200);
    const auto reused = exchange(Json{{"code", code}, {"verifier", again.verifier}});
    EXPECT_EQ(reused.status, 401);
    EXPECT_EQ(Json::parse(reused.body)["code"], "INVALID_CODE");
  }
  {
    SCOPED_TRACE("expired code");
    ProofKey late;
    const auto page = start_desktop(late);
    const auto picked =
        choose(page, {{"action", "create"}, {"name", "Obi Three"}, {"email", "obi3@example.org"}});
    const auto code = query_value(picked.headers.at("location"), "code").value_or("");
    advance_ms(5 * 60 * 1000);
    const auto expired = exchange(Json{{"code", code}, {"verifier", late.verifier}});
    EXPECT_EQ(expired.status, 401);
    EXPECT_EQ(Json::parse(expired.body)["code"], "CODE_EXPIRED");
  }
  struct Case {
    const char* what;
    std::string body;
  };
  const Case malformed[] = {
      {"not JSON", "{code"},
      {"code null", Json{{"code", nullptr}, {"verifier", key.verifier}}.dump()},
      {"no verifier", Json{{"code", "abc"}}.dump()},
      {"short verifier", Json{{"code", "abc"}, {"verifier", std::string(42, 'a')}}.dump()},
  };
  for (const auto& c : malformed) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(send("POST", "/desktop-auth/exchange", c.body, {{"content-type", "application/json"}})
                  .status,
              400);
  }
  EXPECT_EQ(exchange(Json{{"code", "never-issued"}, {"verifier", key.verifier}}).status, 401);
}

TEST_F(HandOff, StartRefusesAnythingButAProviderALoopbackPortAndAChallenge) {
  const std::string challenge = ProofKey{}.challenge;
  const std::string cases[] = {
      "provider=facebook&port=45123&challenge=" + challenge,
      "provider=google&port=0&challenge=" + challenge,
      "provider=google&port=65536&challenge=" + challenge,
      "provider=google&port=-1&challenge=" + challenge,
      "provider=google&port=%2B80&challenge=" + challenge,
      "provider=google&port=80%40evil.example&challenge=" + challenge,
      "provider=google&port=8080%2Fx&challenge=" + challenge,
      "provider=google&port=&challenge=" + challenge,
      "provider=google&challenge=" + challenge,
      "provider=google&port=45123&challenge=" + challenge.substr(1),
      "provider=google&port=45123&challenge=" + challenge.substr(1) + "=",
      "provider=google&port=45123",
  };
  for (const auto& query : cases) {
    SCOPED_TRACE(query);
    const auto page = start(query);
    EXPECT_EQ(page.reply.status, 400);
    EXPECT_TRUE(page.csrf.empty());
  }
  EXPECT_EQ(start("provider=apple&port=65535&challenge=" + challenge).reply.status, 200);
}

TEST_F(HandOff, CancellingSendsAccessDeniedToTheLoopbackListener) {
  ProofKey key;
  const auto page = start_desktop(key, 5173);
  const auto reply = choose(page, {{"action", "cancel"}});
  EXPECT_EQ(reply.status, 303);
  EXPECT_EQ(reply.headers.at("location"), "http://127.0.0.1:5173/callback?error=access_denied");
}

TEST_F(HandOff, TheProviderPageFormNeedsItsTokenAndItsBrowser) {
  ProofKey key;
  const auto page = start_desktop(key);
  const auto other = start_desktop(ProofKey{});
  const std::map<std::string, std::string> create{
      {"action", "create"}, {"name", "Pat"}, {"email", "pat@example.org"}};
  struct Case {
    const char* what;
    std::optional<std::string> csrf;
    std::optional<std::string> browser;
  };
  const Case refused[] = {
      {"no token", std::nullopt, page.browser},
      {"made-up token", random_token(32), page.browser},
      {"no browser cookie", page.csrf, std::nullopt},
      {"another browser's cookie", page.csrf, other.browser},
  };
  ASSERT_NE(page.browser, other.browser);
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    auto form = create;
    if (c.csrf) form["csrf"] = *c.csrf;
    const auto reply =
        post_form("/provider-sign-in", form,
                  c.browser ? cookie(AuthService::kBrowserCookie, *c.browser) : Headers{});
    EXPECT_EQ(reply.status, 403);
    EXPECT_EQ(reply.headers.count("location"), 0u);
  }
  EXPECT_FALSE(find_user_by_email(*db_, "pat@example.org"));
  // The page's own form still works, once.
  EXPECT_EQ(choose(page, create).status, 303);
  EXPECT_EQ(choose(page, {{"action", "cancel"}}).status, 403);
}

TEST_F(HandOff, ThePageEscapesWhatPeopleTyped) {
  const auto page = start_desktop(ProofKey{});
  choose(page, {{"action", "create"},
                {"name", "<script>alert(\"x\")</script> & Co"},
                {"email", "o'neil@example.org"}});
  const auto next = start_desktop(ProofKey{});
  EXPECT_EQ(next.reply.body.find("<script>"), std::string::npos);
  EXPECT_NE(next.reply.body.find("&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; Co"),
            std::string::npos);
  EXPECT_NE(next.reply.body.find("o&#39;neil@example.org"), std::string::npos);
  EXPECT_EQ(next.reply.headers.at("x-frame-options"), "DENY");
}

TEST_F(HandOff, AProviderAccountCannotTakeAnExistingAddress) {
  const auto page = start_desktop(ProofKey{});
  const auto reply =
      choose(page, {{"action", "create"}, {"name", "Not Kofi"}, {"email", "KOFI@example.org"}});
  EXPECT_EQ(reply.status, 409);
  EXPECT_EQ(reply.headers.count("location"), 0u);
}

TEST_F(HandOff, BrowserSignInReturnsOnlyToTheAppsOrigins) {
  const std::string refused[] = {
      "https://elsewhere.example/home",
      "http://127.0.0.1:4173@elsewhere.example/home",
      "http://127.0.0.1:4174/home",
      "javascript:alert(1)",
      "/home",
      base() + "/verified",
  };
  for (const auto& callback : refused) {
    SCOPED_TRACE(callback);
    const auto reply = post_json("/api/auth/sign-in/social",
                                 Json{{"provider", "google"}, {"callbackURL", callback}});
    EXPECT_EQ(reply.status, 400);
  }
  const std::string home = std::string(kAppOrigin) + "/home";
  const auto reply =
      post_json("/api/auth/sign-in/social", Json{{"provider", "google"}, {"callbackURL", home}},
                {{"origin", std::string(kAppOrigin)}});
  ASSERT_EQ(reply.status, 200) << reply.body;
  const auto answer = Json::parse(reply.body);
  EXPECT_EQ(answer["redirect"], true);
  const auto page_reply = send("GET", local_target(answer["url"]));
  ASSERT_EQ(page_reply.status, 200);
  Page page{page_reply, csrf_of(page_reply.body),
            set_cookie_value(page_reply, AuthService::kBrowserCookie)};
  EXPECT_EQ(send("GET", local_target(answer["url"])).status, 400) << "the address works once";

  const auto done =
      choose(page, {{"action", "create"}, {"name", "Web Reader"}, {"email", "web@example.org"}});
  ASSERT_EQ(done.status, 303);
  EXPECT_EQ(done.headers.at("location"), home);
  const auto session = set_cookie_value(done, AuthService::kSessionCookie);
  const auto record = Json::parse(
      send("GET", "/api/auth/get-session", {}, cookie(AuthService::kSessionCookie, session)).body);
  EXPECT_EQ(record["user"]["email"], "web@example.org");
}

}  // namespace
}  // namespace vantoro::auth::testing
