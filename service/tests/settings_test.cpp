// settings.interests and settings.setInterests over HTTP.
#include <gtest/gtest.h>

#include <algorithm>

#include "account_fixture.h"

namespace vantoro::procedures::testing {
namespace {

// Runs the settings procedures over HTTP as readers from AccountLive; interests and set take a
// reader and use its token, and add_genres writes genres straight into the database.
class Interests : public AccountLive {
 protected:
  Json interests(const Reader& reader) {
    const auto reply = call("settings.interests", std::nullopt, reader.token);
    // The status is checked inside the helper so each test can read the result directly.
    EXPECT_EQ(reply.status, 200) << reply.json.dump();
    return reply.json;
  }
  RpcReply set(const Reader& reader, const Json& genres) {
    return call("settings.setInterests", Json{{"genres", genres}}, reader.token);
  }
  // Adds genres without works to the catalogue: "Extra 01", "Extra 02", …
  Json add_genres(int count) {
    Json names = Json::array();
    for (int i = 1; i <= count; ++i) {
      // Numbers below ten get a leading zero so names sort by number: 3 gives Extra 03 and 12
      // gives Extra 12, and Extra 02 stays before Extra 10.
      const std::string name = std::string("Extra ") + (i < 10 ? "0" : "") + std::to_string(i);
      // Inserted with no works, so these genres sit among the ones without published works.
      db_->query("INSERT INTO genres (name) VALUES (?)").bind(1, name).run();
      names.push_back(name);
    }
    return names;
  }
};

TEST_F(Interests, OffersTheCatalogueGenresInItsOrder) {
  const auto extra = add_genres(2);
  const auto reader = this->reader("Efua Owusu");
  const auto result = interests(reader);
  EXPECT_EQ(result["selected"], Json::array());

  // The genres with published works as the catalogue ranks them, then the ones without.
  const auto catalogue = call("catalog.genres", std::nullopt);
  ASSERT_EQ(catalogue.status, 200);
  Json expected = Json::array();
  // The expected list is the catalogue's ranking of genres with published works, then the rest by
  // name, as the query below builds it.
  for (const auto& entry : catalogue.json) expected.push_back(entry["genre"]);
  auto q = db_->query(
      "SELECT name FROM genres WHERE name NOT IN (SELECT wg.genre FROM work_genres wg"
      " JOIN works w ON w.id = wg.work_id AND w.status = 'published') ORDER BY name");
  while (q.step()) expected.push_back(q.text(0));
  EXPECT_EQ(result["all"], expected);
  // Twelve with two added, and twenty-five with fifteen added in the next test, so the seed holds
  // ten genres.
  EXPECT_EQ(result["all"].size(), 12u);
  EXPECT_EQ(result["all"].back(), extra.back());
}

TEST_F(Interests, SavesTheChoiceInOrderOnce) {
  const auto reader = this->reader("Efua Owusu");
  const auto other = this->reader("Kwame Asante");
  // Another reader saves first, so the checks below show that one reader's choice leaves another's
  // alone.
  ASSERT_EQ(set(other, Json{"Science"}).status, 200);

  // The repeated Poetry is kept once, at its first place.
  const auto saved = set(reader, Json{"Poetry", "Mystery", "Poetry", "Folktales"});
  EXPECT_EQ(saved.status, 200) << saved.json.dump();
  EXPECT_EQ(interests(reader)["selected"], (Json{"Poetry", "Mystery", "Folktales"}));
  // A new choice replaces the old one whole.
  ASSERT_EQ(set(reader, Json{"Folktales", "Romance"}).status, 200);
  EXPECT_EQ(interests(reader)["selected"], (Json{"Folktales", "Romance"}));
  EXPECT_EQ(interests(other)["selected"], (Json{"Science"}));
}

TEST_F(Interests, FollowsOneToTwentyGenres) {
  const auto extra = add_genres(15);  // 25 genres in all
  const auto reader = this->reader("Efua Owusu");
  const auto all = interests(reader)["all"];
  ASSERT_EQ(all.size(), 25u);

  Json twenty(all.begin(), all.begin() + 20);
  ASSERT_EQ(set(reader, twenty).status, 200);
  EXPECT_EQ(interests(reader)["selected"], twenty);

  const Json one = Json::array({all[3]});
  ASSERT_EQ(set(reader, one).status, 200);
  EXPECT_EQ(interests(reader)["selected"], one);

  Json twenty_one(all.begin(), all.begin() + 21);
  // Twenty-one genres exceed the limit of twenty and are refused with a 400 whose message names
  // it.
  const auto refused = set(reader, twenty_one);
  EXPECT_EQ(refused.status, 400);
  EXPECT_NE(refused.json["message"].get<std::string>().find("at most 20"), std::string::npos)
      << refused.json.dump();
  EXPECT_EQ(interests(reader)["selected"], one) << "a refused choice changes nothing";

  // Twenty genres with one of them twice is still twenty.
  Json repeated = twenty;
  // Twenty-one entries with one repeated still pass, so repeats are dropped before the count is
  // checked.
  repeated.push_back(twenty[0]);
  EXPECT_EQ(set(reader, repeated).status, 200);
  EXPECT_EQ(interests(reader)["selected"], twenty);
}

TEST_F(Interests, RefusalsCarryTheirRecords) {
  const auto reader = this->reader("Efua Owusu");
  ASSERT_EQ(set(reader, Json{"Poetry"}).status, 200);
  // Signed-out calls get 401 even with valid input; the rest check input shape, count and names,
  // and the lower-case row shows genre names must match exactly.
  const struct {
    const char* procedure;
    std::optional<Json> input;
    bool signed_in;
    int status;
    const char* message_part;
  } cases[] = {
      {"settings.interests", std::nullopt, false, 401, ""},
      {"settings.setInterests", Json{{"genres", {"Poetry"}}}, false, 401, ""},
      {"settings.setInterests", std::nullopt, true, 400, "input"},
      {"settings.setInterests", Json::object(), true, 400, "genres is required"},
      {"settings.setInterests", Json{{"genres", "Poetry"}}, true, 400, "list"},
      {"settings.setInterests", Json{{"genres", {"Poetry", 7}}}, true, 400, "genre names"},
      {"settings.setInterests", Json{{"genres", Json::array()}}, true, 400, "at least one"},
      {"settings.setInterests", Json{{"genres", {"Poetry", "Horror"}}}, true, 400, "\"Horror\""},
      {"settings.setInterests", Json{{"genres", {"poetry"}}}, true, 400, "\"poetry\""},
  };
  for (const auto& c : cases) {
    const auto reply = call(c.procedure, c.input, c.signed_in ? reader.token : "");
    const std::string what = std::string(c.procedure) + " " + (c.input ? c.input->dump() : "none");
    EXPECT_EQ(reply.status, c.status) << what;
    EXPECT_EQ(reply.json["code"], c.status == 401 ? "UNAUTHORIZED" : "BAD_REQUEST") << what;
    const auto message = reply.json.value("message", "");
    EXPECT_NE(message.find(c.message_part), std::string::npos) << what << ": " << message;
    // The issue path is checked only for rows whose input is a non-empty object, the ones that
    // carry a genres member.
    if (c.status == 400 && c.input && c.input->is_object() && !c.input->empty()) {
      EXPECT_EQ(reply.json["data"]["issues"][0]["path"], Json::array({"genres"})) << what;
    }
  }
  // None of the refusals touched the stored choice.
  EXPECT_EQ(interests(reader)["selected"], Json::array({"Poetry"}));
}

}  // namespace
}  // namespace vantoro::procedures::testing
