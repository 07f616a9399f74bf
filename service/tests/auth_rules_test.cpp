// The small rules sign-in relies on: the e-mail address rule, origins of return addresses,
// and the attempt counter.
#include <gtest/gtest.h>

#include "auth/auth_service.h"
#include "auth/rate_limiter.h"
#include "auth/web.h"

namespace vantoro::auth {
namespace {

TEST(EmailRule, MatchesTheSignUpForm) {
  struct Case {
    const char* email;
    bool valid;
  };
  const Case cases[] = {
      {"reader@example.org", true},     {"first.last+tag@mail.example.co", true},
      {"o'neil@example.org", true},     {"a-b_c@sub-1.example.ng", true},
      {"two..dots@example.org", false}, {".lead@example.org", false},
      {"trail.@example.org", false},    {"apostrophe'@example.org", false},
      {"nodot@example", false},         {"x@-example.org", false},
      {"x@example.o", false},           {"spaces in@example.org", false},
      {"@example.org", false},          {"x@", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_valid_email(c.email), c.valid) << c.email;
}

TEST(Origins, OnlyPlainAddressesHaveOne) {
  struct Case {
    const char* url;
    std::optional<std::string> origin;
  };
  const Case cases[] = {
      {"http://127.0.0.1:4173/home", "http://127.0.0.1:4173"},
      {"HTTP://LocalHost:5173", "http://localhost:5173"},
      {"https://example.org:443/x", "https://example.org"},
      {"vantoro://app/home", "vantoro://app"},
      {"http://127.0.0.1:4173@evil.example/", std::nullopt},
      {"http://evil.example\\@127.0.0.1:4173/", std::nullopt},
      {"javascript:alert(1)", std::nullopt},
      {"//evil.example/home", std::nullopt},
      {"/home", std::nullopt},
      {"ftp://example.org/", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(origin_of(c.url), c.origin) << c.url;
}

TEST(RateLimiter, SlidesItsWindowAndForgives) {
  RateLimiter limiter(3, 1000);
  for (int t : {0, 100, 200}) {
    EXPECT_EQ(limiter.wait_ms("k", t), 0);
    limiter.record("k", t);
  }
  EXPECT_EQ(limiter.wait_ms("k", 300), 700);
  EXPECT_EQ(limiter.wait_ms("other", 300), 0);
  EXPECT_EQ(limiter.wait_ms("k", 1000), 0) << "the first attempt left the window";
  limiter.record("k", 1000);
  EXPECT_GT(limiter.wait_ms("k", 1000), 0);
  limiter.forget_last("k");
  EXPECT_EQ(limiter.wait_ms("k", 1000), 0);
  limiter.record("k", 1000);
  limiter.clear("k");
  EXPECT_EQ(limiter.wait_ms("k", 1000), 0);
}

}  // namespace
}  // namespace vantoro::auth
