// E-mail and password sign-in over real HTTP: sign-up, sign-in, the session record, sign-out,
// refusals, rate limits, the account endpoints, and what is stored.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "auth/sample_login.h"
#include "auth_fixture.h"

namespace vantoro::auth::testing {
namespace {

TEST_F(AuthLive, SignUpSignInSessionAndSignOut) {
  const auto reply = post_json("/api/auth/sign-up/email",
                               Json{{"name", "  Amara Obi "},
                                    {"email", " amara@example.org "},
                                    {"password", "correct horse"},
                                    {"callbackURL", base() + "/verified"}},
                               {{"origin", "vantoro://app"}});
  ASSERT_EQ(reply.status, 200) << reply.body;
  const auto token = reply.headers.at("set-auth-token");
  EXPECT_EQ(token.size(), 43u);
  EXPECT_EQ(reply.headers.at("access-control-expose-headers"), "set-auth-token");
  const auto cookie_line = reply.headers.at("set-cookie");
  EXPECT_EQ(set_cookie_value(reply, AuthService::kSessionCookie), token);
  EXPECT_NE(cookie_line.find("HttpOnly"), std::string::npos);
  EXPECT_NE(cookie_line.find("SameSite=Lax"), std::string::npos);

  const auto record = session_of(token);
  ASSERT_TRUE(record.is_object()) << record;
  EXPECT_EQ(record["user"]["name"], "Amara Obi");
  EXPECT_EQ(record["user"]["email"], "amara@example.org");
  EXPECT_EQ(record["user"]["emailVerified"], false);
  EXPECT_TRUE(record["user"]["username"].is_null());
  EXPECT_TRUE(record["user"]["image"].is_null());
  EXPECT_EQ(record["user"]["accountType"], "reader");
  EXPECT_EQ(record["user"]["privateProfile"], false);
  EXPECT_EQ(record["session"]["createdAt"], "2027-01-15T08:00:00.000Z");
  EXPECT_EQ(record["session"]["expiresAt"], "2027-02-14T08:00:00.000Z");

  // The cookie stands for the same session, for the session endpoint and for procedures.
  const auto by_cookie =
      send("POST", "/api/auth/get-session", "{}", cookie(AuthService::kSessionCookie, token));
  EXPECT_EQ(Json::parse(by_cookie.body)["user"]["id"], record["user"]["id"]);
  for (const auto& who : {bearer(token), cookie(AuthService::kSessionCookie, token)}) {
    const auto call = send("POST", "/rpc/test/whoami", "{}", who);
    EXPECT_EQ(call.status, 200);
    EXPECT_EQ(Json::parse(call.body)["json"], record["user"]["id"]);
  }

  // A second sign-in is a second session; signing one out leaves the other.
  const auto second = sign_in("AMARA@example.org ", "correct horse");
  ASSERT_EQ(second.status, 200) << second.body;
  const auto second_token = second.headers.at("set-auth-token");
  EXPECT_NE(second_token, token);
  const auto out = send("POST", "/api/auth/sign-out", "{}", bearer(token));
  EXPECT_EQ(out.status, 200);
  EXPECT_EQ(set_cookie_value(out, AuthService::kSessionCookie), "");
  EXPECT_TRUE(session_of(token).is_null());
  EXPECT_EQ(send("POST", "/rpc/test/whoami", "{}", bearer(token)).status, 401);
  EXPECT_EQ(session_of(second_token)["user"]["email"], "amara@example.org");
}

TEST_F(AuthLive, NoOrUnknownTokenHasNoSession) {
  EXPECT_TRUE(
      Json::parse(send("GET", "/api/auth/get-session?disableCookieCache=true").body).is_null());
  EXPECT_TRUE(session_of("not-a-token").is_null());
  const auto call = send("POST", "/rpc/test/whoami", "{}", bearer("not-a-token"));
  EXPECT_EQ(call.status, 401);
  EXPECT_EQ(Json::parse(call.body)["json"]["code"], "UNAUTHORIZED");
}

TEST_F(AuthLive, SessionsExpire) {
  const auto token = sign_up("Bola", "bola@example.org", "password1");
  advance_ms(30LL * 24 * 3600 * 1000);
  EXPECT_TRUE(session_of(token).is_null());
}

TEST_F(AuthLive, RefusalsCarryCodeMessageAndStatus) {
  sign_up("Taken", "taken@example.org", "password1");
  struct Case {
    const char* what;
    const char* path;
    Json body;
    int status;
    const char* code;
  };
  const Case cases[] = {
      {"wrong password", "/api/auth/sign-in/email",
       Json{{"email", "taken@example.org"}, {"password", "password2"}}, 401,
       "INVALID_EMAIL_OR_PASSWORD"},
      {"unknown e-mail", "/api/auth/sign-in/email",
       Json{{"email", "nobody@example.org"}, {"password", "password1"}}, 401,
       "INVALID_EMAIL_OR_PASSWORD"},
      {"e-mail taken, other letter case", "/api/auth/sign-up/email",
       Json{{"name", "X"}, {"email", "Taken@Example.org"}, {"password", "password1"}}, 422,
       "USER_ALREADY_EXISTS"},
      {"seven characters", "/api/auth/sign-up/email",
       Json{{"name", "X"}, {"email", "x@example.org"}, {"password", "abcdefg"}}, 400,
       "PASSWORD_TOO_SHORT"},
      // 14 bytes, 7 characters: lengths are counted in characters.
      {"seven accented characters", "/api/auth/sign-up/email",
       Json{{"name", "X"}, {"email", "x@example.org"}, {"password", "ééééééé"}}, 400,
       "PASSWORD_TOO_SHORT"},
      {"invalid e-mail", "/api/auth/sign-up/email",
       Json{{"name", "X"}, {"email", "x..y@example.org"}, {"password", "password1"}}, 400,
       "INVALID_EMAIL"},
      {"blank name", "/api/auth/sign-up/email",
       Json{{"name", "   "}, {"email", "x@example.org"}, {"password", "password1"}}, 400,
       "INVALID_NAME"},
      {"foreign verification return", "/api/auth/sign-up/email",
       Json{{"name", "X"},
            {"email", "x@example.org"},
            {"password", "password1"},
            {"callbackURL", "https://elsewhere.example/verified"}},
       400, "INVALID_CALLBACK_URL"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto reply = post_json(c.path, c.body);
    EXPECT_EQ(reply.status, c.status) << reply.body;
    const auto body = Json::parse(reply.body, nullptr, false);
    ASSERT_TRUE(body.is_object()) << reply.body;
    EXPECT_EQ(body["code"], c.code);
    EXPECT_FALSE(body.value("message", "").empty());
    EXPECT_EQ(reply.headers.count("set-auth-token"), 0u);
  }
  // Eight accented characters are enough.
  EXPECT_FALSE(sign_up("Accents", "accents@example.org", "éééééééé").empty());

  const auto not_json =
      send("POST", "/api/auth/sign-in/email", "{email", {{"content-type", "application/json"}});
  EXPECT_EQ(not_json.status, 400);
  const auto cross_site =
      post_json("/api/auth/sign-out", Json::object(), {{"origin", "https://elsewhere.example"}});
  EXPECT_EQ(cross_site.status, 403);
  EXPECT_EQ(send("GET", "/api/auth/sign-out").status, 405);
  EXPECT_EQ(send("GET", "/api/auth/no-such-thing").status, 404);
}

TEST_F(AuthLive, PasswordSignInIsRateLimitedPerAccount) {
  sign_up("Chidi", "chidi@example.org", "password1");
  // Successful sign-ins never count: four failures, a success, four more failures pass.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(sign_in("chidi@example.org", "wrong-one").status, 401);
  EXPECT_EQ(sign_in("chidi@example.org", "password1").status, 200);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(sign_in("chidi@example.org", "wrong-one").status, 401);
  EXPECT_EQ(sign_in("chidi@example.org", "wrong-one").status, 401);

  // Five failures in a row: even the right password waits, for this account only.
  const auto locked = sign_in("CHIDI@example.org", "password1");
  EXPECT_EQ(locked.status, 429);
  EXPECT_EQ(Json::parse(locked.body)["code"], "TOO_MANY_REQUESTS");
  EXPECT_EQ(locked.headers.at("retry-after"), "900");
  EXPECT_EQ(sign_in("kofi@example.org", "whatever-it-is").status, 401);

  advance_ms(15 * 60 * 1000);
  EXPECT_EQ(sign_in("chidi@example.org", "password1").status, 200);
}

TEST_F(AuthLive, PasswordSignInIsRateLimitedPerAddress) {
  sign_up("Dayo", "dayo@example.org", "password1");
  // Failures spread over many accounts still add up for the one address.
  for (int i = 0; i < 30; ++i) {
    EXPECT_EQ(sign_in("guess" + std::to_string(i) + "@example.org", "password1").status, 401);
  }
  EXPECT_EQ(sign_in("dayo@example.org", "password1").status, 429);
  advance_ms(15 * 60 * 1000);
  EXPECT_EQ(sign_in("dayo@example.org", "password1").status, 200);
}

TEST_F(AuthLive, ChangePasswordChecksTheCurrentOneAndSignsOutOtherDevices) {
  const auto token = sign_up("Efe", "efe@example.org", "password1");
  const auto other = sign_in("efe@example.org", "password1").headers.at("set-auth-token");
  const Json change{{"currentPassword", "password9"},
                    {"newPassword", "password2"},
                    {"revokeOtherSessions", true}};
  EXPECT_EQ(post_json("/api/auth/change-password", change).status, 401);
  const auto wrong = post_json("/api/auth/change-password", change, bearer(token));
  EXPECT_EQ(wrong.status, 400);
  EXPECT_EQ(Json::parse(wrong.body)["code"], "INVALID_PASSWORD");

  auto right = change;
  right["currentPassword"] = "password1";
  EXPECT_EQ(post_json("/api/auth/change-password", right, bearer(token)).status, 200);
  EXPECT_FALSE(session_of(token).is_null());
  EXPECT_TRUE(session_of(other).is_null());
  EXPECT_EQ(sign_in("efe@example.org", "password1").status, 401);
  EXPECT_EQ(sign_in("efe@example.org", "password2").status, 200);
}

TEST_F(AuthLive, DeleteUserNeedsThePasswordOrAFreshSignIn) {
  const auto token = sign_up("Femi", "femi@example.org", "password1");
  const auto wrong =
      post_json("/api/auth/delete-user", Json{{"password", "password2"}}, bearer(token));
  EXPECT_EQ(Json::parse(wrong.body)["code"], "INVALID_PASSWORD");
  advance_ms(11 * 60 * 1000);
  const auto stale = post_json("/api/auth/delete-user", Json::object(), bearer(token));
  EXPECT_EQ(stale.status, 400);
  EXPECT_FALSE(session_of(token).is_null());

  EXPECT_EQ(
      post_json("/api/auth/delete-user", Json{{"password", "password1"}}, bearer(token)).status,
      200);
  EXPECT_TRUE(session_of(token).is_null());
  EXPECT_EQ(sign_in("femi@example.org", "password1").status, 401);
  EXPECT_FALSE(sign_up("Femi again", "femi@example.org", "password1").empty());
}

TEST_F(AuthLive, LinkedAccountsAndTheLastOneStays) {
  const auto token = sign_up("Gugu", "gugu@example.org", "password1");
  const auto list = send("GET", "/api/auth/list-accounts", {}, bearer(token));
  ASSERT_EQ(list.status, 200);
  const auto accounts = Json::parse(list.body);
  ASSERT_EQ(accounts.size(), 1u);
  EXPECT_EQ(accounts[0]["providerId"], "credential");
  EXPECT_FALSE(accounts[0].contains("password_hash"));
  const auto unlink =
      post_json("/api/auth/unlink-account", Json{{"providerId", "credential"}}, bearer(token));
  EXPECT_EQ(unlink.status, 400);
  EXPECT_EQ(Json::parse(unlink.body)["code"], "FAILED_TO_UNLINK_LAST_ACCOUNT");
}

TEST_F(AuthLive, SecretsAreStoredOnlyHashed) {
  const auto token = sign_up("Hadiza", "hadiza@example.org", "plain-password");
  auto q = db_->query(
      "SELECT a.password_hash, s.token_hash FROM accounts a JOIN sessions s ON s.user_id = "
      "a.user_id JOIN users u ON u.id = a.user_id WHERE u.email = ?");
  q.bind(1, "hadiza@example.org");
  ASSERT_TRUE(q.step());
  EXPECT_EQ(q.text(0).rfind("$argon2id$", 0), 0u);
  EXPECT_EQ(q.text(0).find("plain-password"), std::string::npos);
  EXPECT_EQ(q.text(1), sha256_hex(token));
}

TEST(SampleLogin, GivesTheSampleReaderAPasswordOnce) {
  ASSERT_TRUE(init_crypto());
  auto db = vantoro::testing::seeded_db();
  auto first = seed_sample_login(*db, kSampleLoginUserId, std::string("sample-pass"),
                                 PasswordCost::minimum(), 1);
  ASSERT_TRUE(first.has_value()) << first.error();
  ASSERT_TRUE(first->has_value());
  EXPECT_EQ((*first)->email, "kofi@example.org");
  EXPECT_FALSE((*first)->generated);
  auto hash = password_hash_of(*db, kSampleLoginUserId);
  ASSERT_TRUE(hash);
  EXPECT_TRUE(verify_password(*hash, "sample-pass"));
  auto again = seed_sample_login(*db, kSampleLoginUserId, std::string("other-pass"),
                                 PasswordCost::minimum(), 2);
  ASSERT_TRUE(again.has_value());
  EXPECT_FALSE(again->has_value());

  auto fresh = vantoro::testing::seeded_db();
  auto generated =
      seed_sample_login(*fresh, kSampleLoginUserId, std::nullopt, PasswordCost::minimum(), 1);
  ASSERT_TRUE(generated.has_value() && generated->has_value());
  EXPECT_TRUE((*generated)->generated);
  EXPECT_GE((*generated)->password.size(), 16u);
  EXPECT_TRUE(
      verify_password(*password_hash_of(*fresh, kSampleLoginUserId), (*generated)->password));
}

TEST(SampleLogin, EachSampleReaderGetsTheirOwnPassword) {
  ASSERT_TRUE(init_crypto());
  auto db = vantoro::testing::seeded_db();
  std::vector<std::string> emails;
  for (const auto& reader : kSampleReaders) {
    auto login = seed_sample_login(*db, reader.user_id, std::string(reader.password_setting),
                                   PasswordCost::minimum(), 1);
    ASSERT_TRUE(login.has_value() && login->has_value()) << reader.user_id;
    emails.push_back((*login)->email);
    EXPECT_TRUE(verify_password(*password_hash_of(*db, reader.user_id),
                                std::string(reader.password_setting)));
  }
  EXPECT_EQ(emails, (std::vector<std::string>{"kofi@example.org", "halima@example.org"}));
  // The second reader is a reader of their own: another language, other interests.
  auto q = db->query(
      "SELECT COUNT(*) FROM user_interests a JOIN user_interests b ON a.genre = b.genre"
      " WHERE a.user_id = ? AND b.user_id = ?");
  q.bind(1, kSampleLoginUserId).bind(2, kSecondSampleLoginUserId);
  q.step();
  EXPECT_EQ(q.int64(0), 0);

  auto missing = seed_sample_login(*db, "u-nobody", std::string("x"), PasswordCost::minimum(), 1);
  ASSERT_TRUE(missing.has_value());
  EXPECT_FALSE(missing->has_value());
}

}  // namespace
}  // namespace vantoro::auth::testing
