// compliance.status and compliance.acceptPolicy over HTTP, publishing policy versions, and the
// --publish-policy option.
#include <gtest/gtest.h>

#include <array>

#include "account_fixture.h"
#include "app/options.h"
#include "procedures/compliance.h"

namespace vantoro::procedures::testing {
namespace {

// Each case pairs a command-line text with the release it must give, or nullopt when parsing must
// fail. Valid texts are "document:version" with an optional third part that may only be
// "blocking". The comment on each refused case names the rule it exercises.
TEST(PolicyRelease, ReadsDocumentVersionAndBlocking) {
  const struct {
    std::string text;
    std::optional<PolicyRelease> expected;
  } cases[] = {
      {"privacy:2026-03-01", PolicyRelease{"privacy", "2026-03-01", false}},
      {"terms:v2.1:blocking", PolicyRelease{"terms", "v2.1", true}},
      {"community-rules:3", PolicyRelease{"community-rules", "3", false}},
      {"privacy", std::nullopt},                          // no version
      {"privacy:", std::nullopt},                         // empty version
      {":3", std::nullopt},                               // empty document
      {"privacy:3:urgent", std::nullopt},                 // only "blocking" may follow
      {"privacy:3:blocking:x", std::nullopt},             // one part too many
      {"Privacy:3", std::nullopt},                        // upper case document
      {"9lives:3", std::nullopt},                         // document starts with a digit
      {"../etc:3", std::nullopt},                         // not a name
      {"privacy:3 4", std::nullopt},                      // space in the version
      {"privacy:3/4", std::nullopt},                      // slash in the version
      {"privacy:" + std::string(65, '1'), std::nullopt},  // version over 64 characters
  };
  for (const auto& c : cases) {
    auto release = parse_policy_release(c.text);
    if (c.expected) {
      // ASSERT ends the test at the first valid text that fails to parse and prints the parser's
      // error. Expected refusals use EXPECT, so every refused case is still reported.
      ASSERT_TRUE(release.has_value()) << c.text << ": " << release.error();
      EXPECT_EQ(*release, *c.expected) << c.text;
    } else {
      EXPECT_FALSE(release.has_value()) << c.text;
    }
  }
}

// --publish-policy may be repeated, in both the separated form and the "--publish-policy=value"
// form. The releases are kept in command-line order.
TEST(PolicyRelease, CommandLineCollectsEveryPublishedVersion) {
  // The environment lookup answers "/tmp" for any variable name, so option parsing here does not
  // depend on the machine running the test.
  const auto env = [](std::string_view) { return std::optional<std::string>("/tmp"); };
  const std::array<std::string_view, 4> args{"--publish-policy", "terms:2:blocking",
                                             "--publish-policy=privacy:7"};
  // Only the first three arguments are passed: one separated option with its value, then one
  // joined option.
  auto options = app::parse_options(std::span(args.data(), 3), env);
  ASSERT_TRUE(options.has_value()) << options.error();
  ASSERT_EQ(options->publish_policies.size(), 2u);
  EXPECT_EQ(options->publish_policies[0], (PolicyRelease{"terms", "2", true}));
  EXPECT_EQ(options->publish_policies[1], (PolicyRelease{"privacy", "7", false}));

  // A value without a version is refused, and the error text must name the option so the operator
  // can tell which argument was wrong.
  const std::array<std::string_view, 2> bad{"--publish-policy", "terms"};
  auto refused = app::parse_options(bad, env);
  ASSERT_FALSE(refused.has_value());
  EXPECT_NE(refused.error().find("--publish-policy"), std::string::npos) << refused.error();
  // The option given last with no value after it is refused as well.
  const std::array<std::string_view, 1> missing{"--publish-policy"};
  EXPECT_FALSE(app::parse_options(missing, env).has_value());
}

// Fixture that publishes policy versions straight into the database and calls the two compliance
// procedures over HTTP with a given reader's token.
class Compliance : public AccountLive {
 protected:
  // Publishes a version `after_ms` after the service's current time.
  PublishOutcome publish(const std::string& document, const std::string& version,
                         bool blocking = false, std::int64_t after_ms = 1000) {
    // The publish time is the fixture clock plus after_ms. A second version of the same document
    // is therefore published with 2000, 3000 and so on, so that it counts as later than the one
    // before it.
    return publish_policy(*db_, {document, version, blocking}, clock_ms_.load() + after_ms);
  }
  Json status(const Reader& reader) {
    // compliance.status takes an empty object. The helper expects a 200 and returns only
    // "policies", whose "outstanding" list and "blocking" flag the tests compare.
    const auto reply = call("compliance.status", Json::object(), reader.token);
    EXPECT_EQ(reply.status, 200) << reply.json.dump();
    return reply.json["policies"];
  }
  int accept(const Reader& reader, const std::string& document, const std::string& version) {
    // Returns only the HTTP status, so tests can check success and refusals without reading the
    // body.
    return call("compliance.acceptPolicy", Json{{"document", document}, {"version", version}},
                reader.token)
        .status;
  }
  // Builds an expected "outstanding" list in the order given. Callers pass entries in the order
  // the service answers, which here puts privacy before terms even though terms was published
  // first.
  static Json outstanding(std::initializer_list<std::pair<const char*, const char*>> entries) {
    Json list = Json::array();
    for (const auto& [document, version] : entries) {
      list.push_back(Json{{"document", document}, {"version", version}});
    }
    return list;
  }
};

// A reader whose account is newer than the seeded policy versions has nothing outstanding and is
// not blocked.
TEST_F(Compliance, ANewReaderHasAgreedToThePoliciesInForce) {
  const auto reader = this->reader("Efua Owusu");
  EXPECT_EQ(status(reader), (Json{{"outstanding", Json::array()}, {"blocking", false}}))
      << "the seeded versions are older than the account";
}

// A new version is reported as kPublished. It stays outstanding for a reader until that reader
// accepts that exact document and version.
TEST_F(Compliance, NewVersionsAreOutstandingUntilAccepted) {
  const auto reader = this->reader("Efua Owusu");
  EXPECT_EQ(publish("terms", "2027-02-01"), PublishOutcome::kPublished);
  EXPECT_EQ(publish("privacy", "2027-02-01"), PublishOutcome::kPublished);
  auto policies = status(reader);
  EXPECT_EQ(policies["outstanding"],
            outstanding({{"privacy", "2027-02-01"}, {"terms", "2027-02-01"}}));
  EXPECT_EQ(policies["blocking"], false);

  EXPECT_EQ(accept(reader, "terms", "2027-02-01"), 200);
  EXPECT_EQ(status(reader)["outstanding"], outstanding({{"privacy", "2027-02-01"}}));
  EXPECT_EQ(accept(reader, "privacy", "2027-02-01"), 200);
  EXPECT_EQ(accept(reader, "privacy", "2027-02-01"), 200) << "accepting twice is harmless";
  EXPECT_EQ(status(reader)["outstanding"], Json::array());

  // Another reader's acceptance is their own.
  advance_ms(5000);
  // The clock moves forward before the second reader signs up, so that account is newer than the
  // 2027-02-01 versions. Both readers then list only 2027-03-01: the first reader's earlier
  // acceptances neither cover the new version nor count for the other reader.
  const auto other = this->reader("Kwame Asante");
  publish("terms", "2027-03-01");
  EXPECT_EQ(status(other)["outstanding"], outstanding({{"terms", "2027-03-01"}}));
  EXPECT_EQ(status(reader)["outstanding"], outstanding({{"terms", "2027-03-01"}}));
}

// With several unaccepted versions of one document, only the newest is listed. Accepting an older
// one succeeds but does not satisfy the newer one.
TEST_F(Compliance, OnlyTheLatestVersionOfADocumentIsAsked) {
  const auto reader = this->reader("Efua Owusu");
  publish("terms", "2");
  // Published 2000 ms ahead, so version 3 is later than version 2, which was published 1000 ms
  // ahead.
  publish("terms", "3", false, 2000);
  EXPECT_EQ(status(reader)["outstanding"], outstanding({{"terms", "3"}}));
  // A client that still shows version 2 accepts it; version 3 stays outstanding.
  EXPECT_EQ(accept(reader, "terms", "2"), 200);
  EXPECT_EQ(status(reader)["outstanding"], outstanding({{"terms", "3"}}));
  EXPECT_EQ(accept(reader, "terms", "3"), 200);
  EXPECT_EQ(status(reader)["outstanding"], Json::array());
}

// The blocking flag stays true while some blocking version has not been covered by accepting it or
// a later version of the same document. This holds even when the newest outstanding version is not
// blocking itself.
TEST_F(Compliance, BlockingFollowsEveryUnacceptedVersion) {
  const auto reader = this->reader("Efua Owusu");
  publish("privacy", "2", /*blocking=*/true);
  EXPECT_EQ(status(reader)["blocking"], true);
  // An ordinary version after a blocking one the reader never accepted still blocks.
  publish("privacy", "3", false, 2000);
  auto policies = status(reader);
  EXPECT_EQ(policies["outstanding"], outstanding({{"privacy", "3"}}));
  EXPECT_EQ(policies["blocking"], true);
  // Accepting version 3 also covers the blocking version 2, so the ordinary version 4 published
  // next leaves blocking false.
  EXPECT_EQ(accept(reader, "privacy", "3"), 200);
  publish("privacy", "4", false, 3000);
  EXPECT_EQ(status(reader)["blocking"], false) << "the blocking change was accepted with 3";

  // Republishing an existing version changes only its blocking flag.
  EXPECT_EQ(publish("privacy", "4", true, 4000), PublishOutcome::kUpdated);
  EXPECT_EQ(publish("privacy", "4", true, 5000), PublishOutcome::kUnchanged);
  policies = status(reader);
  EXPECT_EQ(policies["outstanding"], outstanding({{"privacy", "4"}}));
  EXPECT_EQ(policies["blocking"], true);
  // A reader who signed up after version 4 appeared agreed to it then.
  advance_ms(10'000);
  // A reader created after version 4's publish time has nothing outstanding, even though version 4
  // is blocking.
  EXPECT_EQ(status(this->reader("Kwame Asante"))["outstanding"], Json::array());
}

TEST_F(Compliance, RefusalsCarryTheirRecords) {
  const auto reader = this->reader("Efua Owusu");
  publish("terms", "2");
  // The cases cover no sign-in (401); input of the wrong shape, a missing member, or a number
  // where text is expected (400); and a document or version that was never published (404).
  const struct {
    const char* procedure;
    // nullopt sends the call with no input at all, which is different from an empty object.
    std::optional<Json> input;
    bool signed_in;
    int status;
    const char* code;
  } cases[] = {
      {"compliance.status", Json::object(), false, 401, "UNAUTHORIZED"},
      {"compliance.acceptPolicy", Json{{"document", "terms"}, {"version", "2"}}, false, 401,
       "UNAUTHORIZED"},
      {"compliance.status", Json("all"), true, 400, "BAD_REQUEST"},
      {"compliance.acceptPolicy", std::nullopt, true, 400, "BAD_REQUEST"},
      {"compliance.acceptPolicy", Json{{"version", "2"}}, true, 400, "BAD_REQUEST"},
      {"compliance.acceptPolicy", Json{{"document", "terms"}}, true, 400, "BAD_REQUEST"},
      {"compliance.acceptPolicy", Json{{"document", "terms"}, {"version", 2}}, true, 400,
       "BAD_REQUEST"},
      {"compliance.acceptPolicy", Json{{"document", "terms"}, {"version", "9"}}, true, 404,
       "NOT_FOUND"},
      {"compliance.acceptPolicy", Json{{"document", "cookies"}, {"version", "2"}}, true, 404,
       "NOT_FOUND"},
  };
  for (const auto& c : cases) {
    // An empty token stands for a caller who is not signed in.
    const auto reply = call(c.procedure, c.input, c.signed_in ? reader.token : "");
    // Labels each failure with the procedure and the input sent, or "none" when no input was sent.
    const std::string what = std::string(c.procedure) + " " + (c.input ? c.input->dump() : "none");
    EXPECT_EQ(reply.status, c.status) << what;
    EXPECT_EQ(reply.json["code"], c.code) << what;
    EXPECT_EQ(reply.json["status"], c.status) << what;
    // Every refusal record repeats the HTTP status in its body, carries a code, and has a
    // non-empty message.
    EXPECT_FALSE(reply.json.value("message", "").empty()) << what;
  }
  // The input member that failed is named.
  const auto missing = call("compliance.acceptPolicy", Json{{"document", "terms"}}, reader.token);
  EXPECT_EQ(missing.json["data"]["issues"][0]["path"], Json::array({"version"}));
  // Nothing was accepted by the refused calls.
  EXPECT_EQ(status(reader)["outstanding"], outstanding({{"terms", "2"}}));
}

}  // namespace
}  // namespace vantoro::procedures::testing
