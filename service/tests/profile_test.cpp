// Usernames over HTTP: profile.suggestUsername, checkUsername, setUsername and idByUsername,
// including a name taken by somebody else while it is being set.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "account_fixture.h"
#include "procedures/profile.h"

namespace vantoro::procedures::testing {
namespace {

TEST(UsernameBase, KeepsTheLettersOfANameFolded) {
  const struct {
    std::string name;
    std::string base;
  } cases[] = {
      {"Amina Bello", "aminabello"},
      {"Adébáyọ̀ Ògúndélé", "adebayoogundele"},  // Yorùbá tone marks and dots below
      {"Ƙwazo Ɗanladi", "kwazodanladi"},        // Hausa hooked letters
      {"Ŋozi Ñandú", "nozinandu"},
      {"Zoë O'Brien-Smith 3rd", "zoeobriensmith3rd"},  // punctuation dropped, digits kept
      {"Ade\xCC\x81ola", "adeola"},                    // a combining accent after the letter
      {"ليلى حداد", ""},                               // no Latin letters
      {"Nomvula Nkosazana Dlamini-Zuma", "nomvulankosazanadlam"},  // at most 20
      {"\xFF\xFE"
       "ab\xE2\x82"
       "c",
       "abc"},  // malformed UTF-8 is skipped
  };
  for (const auto& c : cases) EXPECT_EQ(username_base(c.name), c.base) << c.name;
}

class Usernames : public AccountLive {
 protected:
  Json check(const Reader& reader, const std::string& username) {
    const auto reply = call("profile.checkUsername", Json{{"username", username}}, reader.token);
    EXPECT_EQ(reply.status, 200) << username << ": " << reply.json.dump();
    return reply.json;
  }
  RpcReply set(const Reader& reader, const std::string& username) {
    return call("profile.setUsername", Json{{"username", username}}, reader.token);
  }
  Json id_of(const Reader& reader, const std::string& username) {
    const auto reply = call("profile.idByUsername", Json{{"username", username}}, reader.token);
    EXPECT_EQ(reply.status, 200) << reply.json.dump();
    return reply.json;
  }
  std::string suggestion(const Reader& reader) {
    const auto reply = call("profile.suggestUsername", std::nullopt, reader.token);
    EXPECT_EQ(reply.status, 200) << reply.json.dump();
    return reply.json.value("username", "");
  }
};

TEST_F(Usernames, CheckAppliesTheRulesInOrder) {
  const auto reader = this->reader("Efua Owusu");
  ASSERT_EQ(set(reader, "efua_o").status, 200);
  const struct {
    std::string candidate;
    std::string normalized;
    const char* reason;  // nullptr: available
  } cases[] = {
      {"  Efua_Reads\t", "efua_reads", nullptr},
      {"abc", "abc", nullptr},
      {"___", "___", nullptr},
      {"a1234567890123456789", "a1234567890123456789", nullptr},  // 20
      {"efua_o", "efua_o", nullptr},                              // the reader's own
      {"EFUA_O", "efua_o", nullptr},
      {"", "", "too_short"},
      {"   ", "", "too_short"},
      {"ab", "ab", "too_short"},
      {"a12345678901234567890", "a12345678901234567890", "too_long"},  // 21
      {"efua.reads", "efua.reads", "invalid_characters"},
      {"efua reads", "efua reads", "invalid_characters"},
      {"éfua", "éfua", "invalid_characters"},
      {"a!", "a!", "invalid_characters"},
      {"admin", "admin", "reserved"},
      {" Vantoro ", "vantoro", "reserved"},
      {"settings", "settings", "reserved"},
      {"aminabello", "aminabello", "taken"},  // a sample writer's
      {"AminaBello", "aminabello", "taken"},
  };
  for (const auto& c : cases) {
    const auto result = check(reader, c.candidate);
    EXPECT_EQ(result["username"], c.normalized) << c.candidate;
    EXPECT_EQ(result["available"], c.reason == nullptr) << c.candidate;
    if (c.reason != nullptr) {
      EXPECT_EQ(result["reasonCode"], c.reason) << c.candidate;
      EXPECT_FALSE(result.value("reason", "").empty()) << c.candidate;
    } else {
      EXPECT_FALSE(result.contains("reason")) << c.candidate;
    }
  }
  EXPECT_EQ(check(reader, "aminabello")["reason"], "That username is already taken.");
  EXPECT_EQ(check(reader, "admin")["reason"], "That username is reserved.");
}

TEST_F(Usernames, SetTakesTheNameAndReleasesTheOldOne) {
  const auto efua = this->reader("Efua Owusu");
  const auto kwame = this->reader("Kwame Asante");
  EXPECT_EQ(set(efua, "  Efua_O ").status, 200);
  EXPECT_EQ(session_of(efua.token)["user"]["username"], "efua_o");
  EXPECT_EQ(id_of(kwame, "EFUA_O"), (Json{{"id", efua.id}}));
  EXPECT_EQ(check(kwame, "efua_o")["reasonCode"], "taken");

  const auto taken = set(kwame, "Efua_O");
  EXPECT_EQ(taken.status, 409);
  EXPECT_EQ(taken.json, (Json{{"defined", true},
                              {"code", "CONFLICT"},
                              {"status", 409},
                              {"message", "That username is already taken."},
                              {"data", {{"reason", "taken"}}}}));
  EXPECT_EQ(set(efua, "efua_o").status, 200) << "setting one's own name again is fine";

  ASSERT_EQ(set(efua, "efua_owusu").status, 200);
  EXPECT_EQ(id_of(kwame, "efua_o"), Json::object()) << "the old name is free again";
  EXPECT_EQ(set(kwame, "efua_o").status, 200);
  EXPECT_EQ(id_of(efua, "efua_o"), (Json{{"id", kwame.id}}));
  EXPECT_EQ(id_of(efua, "kofimensah"), (Json{{"id", "u-kofi"}}));
}

TEST_F(Usernames, RefusalsCarryTheirRecords) {
  const auto reader = this->reader("Efua Owusu");
  const struct {
    const char* procedure;
    std::optional<Json> input;
    bool signed_in;
    int status;
    const char* code;
    const char* reason;  // data.reason of a username refusal
  } cases[] = {
      {"profile.suggestUsername", std::nullopt, false, 401, "UNAUTHORIZED", nullptr},
      {"profile.checkUsername", Json{{"username", "efua"}}, false, 401, "UNAUTHORIZED", nullptr},
      {"profile.setUsername", Json{{"username", "efua"}}, false, 401, "UNAUTHORIZED", nullptr},
      {"profile.idByUsername", Json{{"username", "efua"}}, false, 401, "UNAUTHORIZED", nullptr},
      {"profile.checkUsername", std::nullopt, true, 400, "BAD_REQUEST", nullptr},
      {"profile.checkUsername", Json{{"name", "efua"}}, true, 400, "BAD_REQUEST", nullptr},
      {"profile.checkUsername", Json{{"username", 42}}, true, 400, "BAD_REQUEST", nullptr},
      {"profile.checkUsername", Json{{"username", std::string(257, 'a')}}, true, 400, "BAD_REQUEST",
       nullptr},
      {"profile.idByUsername", Json::object(), true, 400, "BAD_REQUEST", nullptr},
      {"profile.suggestUsername", Json("x"), true, 400, "BAD_REQUEST", nullptr},
      {"profile.setUsername", Json{{"username", "ab"}}, true, 400, "BAD_REQUEST", "too_short"},
      {"profile.setUsername", Json{{"username", std::string(21, 'a')}}, true, 400, "BAD_REQUEST",
       "too_long"},
      {"profile.setUsername", Json{{"username", "efua-o"}}, true, 400, "BAD_REQUEST",
       "invalid_characters"},
      {"profile.setUsername", Json{{"username", "Support"}}, true, 400, "BAD_REQUEST", "reserved"},
      {"profile.setUsername", Json{{"username", "kofimensah"}}, true, 409, "CONFLICT", "taken"},
  };
  for (const auto& c : cases) {
    const auto reply = call(c.procedure, c.input, c.signed_in ? reader.token : "");
    const std::string what = std::string(c.procedure) + " " + (c.input ? c.input->dump() : "none");
    EXPECT_EQ(reply.status, c.status) << what;
    EXPECT_EQ(reply.json["code"], c.code) << what;
    EXPECT_EQ(reply.json["status"], c.status) << what;
    EXPECT_FALSE(reply.json.value("message", "").empty()) << what;
    if (c.reason != nullptr) {
      EXPECT_EQ(reply.json["defined"], true) << what;
      EXPECT_EQ(reply.json["data"], (Json{{"reason", c.reason}})) << what;
    } else {
      EXPECT_EQ(reply.json["defined"], false) << what;
    }
  }
  EXPECT_TRUE(session_of(reader.token)["user"]["username"].is_null()) << "nothing was set";
}

TEST_F(Usernames, SuggestionsComeFromTheNameAndAreFree) {
  const auto first = this->reader("Nuru Bakari");
  ASSERT_EQ(set(first, "nurubakari").status, 200);
  const struct {
    std::string name;
    std::string email;
    std::string expected;
  } cases[] = {
      {"Efua Owusu", "efua@example.net", "efuaowusu"},
      {"Adébáyọ̀ Ògúndélé", "ade@example.net", "adebayoogundele"},
      {"Kofi Mensah", "kofi.m@example.net", "kofimensah2"},  // a sample reader has it
      {"Nuru Bakari", "nuru2@example.net", "nurubakari2"},   // another reader has it
      {"Admin", "boss@example.net", "admin2"},               // reserved
      {"ليلى حداد", "layla.h@example.net", "laylah"},        // from the e-mail address
      {"李明", "li@example.net", "reader"},                  // neither gives 3 letters
      {"Nomvula Nkosazana Dlamini-Zuma", "nomvula@example.net", "nomvulankosazanadlam"},
  };
  for (const auto& c : cases) {
    const auto reader = this->reader(c.name, c.email);
    const auto suggested = suggestion(reader);
    EXPECT_EQ(suggested, c.expected) << c.name;
    EXPECT_EQ(check(reader, suggested)["available"], true) << c.name;
  }
  // Numbering keeps within 20 characters.
  const auto same = this->reader("Nomvula Nkosazana Dlamini-Zuma", "nomvula2@example.net");
  EXPECT_EQ(suggestion(same), "nomvulankosazanadlam") << "nobody has taken it yet";
  ASSERT_EQ(set(same, "nomvulankosazanadlam").status, 200);
  const auto third = this->reader("Nomvula Nkosazana Dlamini-Zuma", "nomvula3@example.net");
  EXPECT_EQ(suggestion(third), "nomvulankosazanadla2");
}

// Another request takes the name between the availability check and the write (a trigger
// stands in for it; SQLite undoes the trigger's change with the failed write):
// the write loses to the unique index and is refused as taken, not failed.
TEST_F(Usernames, ANameTakenDuringTheWriteIsRefusedAsTaken) {
  const auto early = this->reader("Efua Owusu");
  const auto late = this->reader("Kwame Asante");
  ASSERT_TRUE(
      db_->exec_script("CREATE TRIGGER sneak_in BEFORE UPDATE OF username ON users"
                       " WHEN NEW.username = 'contested' AND NEW.id = '" +
                       late.id +
                       "'"
                       " BEGIN UPDATE users SET username = 'contested' WHERE id = '" +
                       early.id + "'; END;"));
  const auto refused = set(late, "contested");
  EXPECT_EQ(refused.status, 409) << refused.json.dump();
  EXPECT_EQ(refused.json["data"], (Json{{"reason", "taken"}}));
  EXPECT_TRUE(session_of(late.token)["user"]["username"].is_null());
}

// Readers writing at the same moment on different network threads and connections: each
// one's interests (a transaction) are saved whole, and one name claimed by all of them goes to
// exactly one; the others are refused as taken, none fails.
TEST_F(Usernames, WritesAtTheSameMomentAreAllAnsweredAndTheNameGoesToOne) {
  std::vector<Reader> readers;
  for (int i = 0; i < 6; ++i) readers.push_back(this->reader("Reader " + std::to_string(i)));
  const std::vector<Json> choices{Json{"Poetry", "Mystery"}, Json{"Science"},
                                  Json{"Folktales", "Poetry", "Science"}};
  std::vector<RpcReply> interests(readers.size());
  std::vector<RpcReply> claims(readers.size());
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < readers.size(); ++i) {
    threads.emplace_back([&, i] {
      interests[i] = call("settings.setInterests", Json{{"genres", choices[i % choices.size()]}},
                          readers[i].token);
      claims[i] = set(readers[i], "contested");
    });
  }
  for (auto& thread : threads) thread.join();

  int taken_by = -1;
  for (std::size_t i = 0; i < readers.size(); ++i) {
    EXPECT_EQ(interests[i].status, 200) << interests[i].json.dump();
    const auto saved = call("settings.interests", std::nullopt, readers[i].token);
    EXPECT_EQ(saved.json["selected"], choices[i % choices.size()]);
    if (claims[i].status == 200) {
      EXPECT_EQ(taken_by, -1) << "the name went to two readers";
      taken_by = static_cast<int>(i);
    } else {
      EXPECT_EQ(claims[i].status, 409) << claims[i].json.dump();
      EXPECT_EQ(claims[i].json["data"], (Json{{"reason", "taken"}}));
    }
  }
  ASSERT_NE(taken_by, -1) << "nobody got the name";
  EXPECT_EQ(id_of(readers[0], "contested"), (Json{{"id", readers[taken_by].id}}));
}

}  // namespace
}  // namespace vantoro::procedures::testing
