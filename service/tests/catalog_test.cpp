// catalog.genres, catalog.getWork and catalog.getChapter over the sample catalogue.
#include <gtest/gtest.h>

#include "procedures/procedures.h"
#include "rpc/envelope.h"
#include "test_support.h"

namespace vantoro::procedures {
namespace {

using rpc::Array;
using rpc::DateTime;
using rpc::Value;

class Catalog : public ::testing::Test {
 protected:
  void SetUp() override {
    db_ = vantoro::testing::seeded_db();
    ASSERT_TRUE(db_);
    register_all(registry_);
  }

  rpc::ProcedureResult call(std::string_view name, const Value& input,
                            std::optional<std::string> user = std::nullopt) {
    rpc::RequestContext context{*db_, std::nullopt, std::nullopt};
    if (user) context.caller = rpc::Caller{*user};
    const auto* procedure = registry_.find("catalog", name);
    EXPECT_NE(procedure, nullptr) << name;
    return registry_.call(*procedure, context, input);
  }

  Value ok(std::string_view name, const Value& input,
           std::optional<std::string> user = std::nullopt) {
    auto result = call(name, input, user);
    EXPECT_TRUE(result.has_value()) << (result ? "" : result.error().message);
    return result ? result.value() : Value();
  }

  static Value id(std::string_view value) { return Value::record({{"id", value}}); }

  static const Value& at(const Value& record, std::string_view name) {
    static const Value missing;
    const Value* member = record.find(name);
    return member != nullptr ? *member : missing;
  }

  std::unique_ptr<db::Connection> db_;
  rpc::Registry registry_;
};

TEST_F(Catalog, GenresCountPublishedWorksMostFirst) {
  const Value genres = ok("genres", Value());
  const auto* list = genres.get_if<Array>();
  ASSERT_NE(list, nullptr);
  ASSERT_FALSE(list->empty());
  std::int64_t previous = INT64_MAX;
  for (const auto& entry : *list) {
    const auto count = *at(entry, "count").get_if<std::int64_t>();
    EXPECT_LE(count, previous);
    previous = count;
    const auto& name = *at(entry, "genre").get_if<std::string>();
    auto q = db_->query(
        "SELECT COUNT(*) FROM work_genres wg JOIN works w ON w.id = wg.work_id"
        " WHERE wg.genre = ? AND w.status = 'published'");
    q.bind(1, name);
    q.step();
    EXPECT_EQ(count, q.int64(0)) << name;
  }
  // The sample draft is the only work filed under Literary that is not counted.
  auto draft = db_->query("SELECT COUNT(*) FROM work_genres WHERE genre = 'Literary'");
  draft.step();
  const auto literary = std::find_if(list->begin(), list->end(), [](const Value& e) {
    return *e.find("genre") == Value("Literary");
  });
  ASSERT_NE(literary, list->end());
  EXPECT_EQ(*at(*literary, "count").get_if<std::int64_t>(), draft.int64(0) - 1);
}

TEST_F(Catalog, GetWorkReturnsTheWorkRecord) {
  const Value work = ok("getWork", id("w-salt-road-letters"));
  EXPECT_EQ(at(work, "id"), Value("w-salt-road-letters"));
  EXPECT_EQ(at(work, "title"), Value("The Salt Road Letters"));
  EXPECT_EQ(at(work, "authorName"), Value("Amina Bello"));
  EXPECT_EQ(at(work, "authorId"), Value("u-amina"));
  EXPECT_EQ(at(work, "authorIsVerifiedPublisher"), Value(true));
  EXPECT_EQ(at(work, "coverUrl"), Value(nullptr));
  EXPECT_TRUE(at(work, "description").is<std::string>());
  EXPECT_EQ(at(work, "format"), Value("ebook"));
  EXPECT_EQ(at(work, "hasText"), Value(true));
  EXPECT_EQ(at(work, "hasAudio"), Value(false));
  EXPECT_EQ(at(work, "genres"), Value(Array{"Literary", "Historical"}));
  EXPECT_EQ(at(work, "language"), Value("en"));
  EXPECT_TRUE(at(work, "createdAt").is<DateTime>());
  EXPECT_EQ(at(work, "ratingSummary"), Value::record({{"count", 3}, {"average", 4.67}}));
  EXPECT_TRUE(at(work, "myProgress").is_undefined()) << "nobody is signed in";

  const auto& chapters = *at(work, "chapters").get_if<Array>();
  ASSERT_EQ(chapters.size(), 4u);
  EXPECT_EQ(at(chapters[0], "id"), Value("c-salt-road-letters-1"));
  EXPECT_EQ(at(chapters[0], "title"), Value("A Note Before the Letters"));
  EXPECT_EQ(at(chapters[3], "id"), Value("c-salt-road-letters-4"));
  for (const auto& chapter : chapters) {
    EXPECT_EQ(at(chapter, "kind"), Value("text"));
    EXPECT_GT(*at(chapter, "wordCount").get_if<std::int64_t>(), 0);
    EXPECT_TRUE(at(chapter, "publishedAt").is<DateTime>());
  }
}

TEST_F(Catalog, GetWorkInstantsTravelAsDateTimeEntries) {
  const auto envelope = rpc::encode_envelope(ok("getWork", id("w-small-hours")));
  const auto& meta = envelope.at("meta");
  EXPECT_NE(std::find(meta.begin(), meta.end(), rpc::Json::array({1, "createdAt"})), meta.end());
  EXPECT_NE(
      std::find(meta.begin(), meta.end(), rpc::Json::array({1, "chapters", 2, "publishedAt"})),
      meta.end());
  EXPECT_EQ(envelope["json"]["createdAt"], "2025-01-20T09:00:00.000Z");
}

TEST_F(Catalog, GetWorkShowsTheCallersProgress) {
  const Value finished = ok("getWork", id("w-salt-road-letters"), "u-kofi");
  const Value& progress = at(finished, "myProgress");
  EXPECT_EQ(at(progress, "status"), Value("finished"));
  EXPECT_EQ(at(progress, "chapterId"), Value("c-salt-road-letters-4"));
  EXPECT_TRUE(at(progress, "updatedAt").is<DateTime>());

  const Value wanted = ok("getWork", id("w-safari-ya-mto-tana"), "u-kofi");
  EXPECT_EQ(at(at(wanted, "myProgress"), "status"), Value("want_to_read"));
  EXPECT_EQ(at(at(wanted, "myProgress"), "chapterId"), Value(nullptr));

  EXPECT_TRUE(at(ok("getWork", id("w-nine-doors"), "u-kofi"), "myProgress").is_undefined());
}

TEST_F(Catalog, DraftsAreVisibleOnlyToTheirAuthor) {
  for (const char* procedure : {"getWork", "getChapter"}) {
    const Value input = id(std::string_view(procedure) == "getWork" ? "w-second-novel-notes"
                                                                    : "c-second-novel-notes-1");
    auto anonymous = call(procedure, input);
    ASSERT_FALSE(anonymous.has_value()) << procedure;
    EXPECT_EQ(anonymous.error().code, "NOT_FOUND");
    EXPECT_FALSE(call(procedure, input, "u-kofi").has_value()) << procedure;
    EXPECT_TRUE(call(procedure, input, "u-ngozi").has_value()) << procedure;
  }
}

TEST_F(Catalog, InvalidOrUnknownInputsAreRefused) {
  const struct {
    const char* name;
    Value input;
    const char* code;
    int status;
    const char* message;
  } cases[] = {
      {"no input", Value(), "BAD_REQUEST", 400, "needs an input record"},
      {"not a record", Value("w-nine-doors"), "BAD_REQUEST", 400, "expected a record"},
      {"no id", Value(rpc::Object{}), "BAD_REQUEST", 400, "id is required"},
      {"id of the wrong kind", Value::record({{"id", 7}}), "BAD_REQUEST", 400, "id must be text"},
      {"empty id", id(""), "BAD_REQUEST", 400, "id must not be empty"},
      {"unknown work", id("w-nope"), "NOT_FOUND", 404, "isn't available"},
  };
  for (const char* procedure : {"getWork", "getChapter"}) {
    for (const auto& c : cases) {
      auto result = call(procedure, c.input);
      ASSERT_FALSE(result.has_value()) << procedure << ": " << c.name;
      EXPECT_EQ(result.error().code, c.code) << procedure << ": " << c.name;
      EXPECT_EQ(result.error().status, c.status) << procedure << ": " << c.name;
      EXPECT_FALSE(result.error().defined);
      EXPECT_NE(result.error().message.find(c.message), std::string::npos)
          << procedure << ": " << result.error().message;
    }
  }
  auto bad = call("getWork", Value::record({{"id", 7}}));
  EXPECT_EQ(rpc::encode_envelope(bad.error().data)["json"],
            rpc::Json::parse(R"({"issues":[{"path":["id"],"message":"must be text"}]})"));
}

TEST_F(Catalog, GetChapterPlacesTheChapterInItsWork) {
  std::vector<std::int64_t> words;
  for (int n = 1; n <= 4; ++n) {
    auto q = db_->query("SELECT word_count FROM chapters WHERE id = ?");
    q.bind(1, "c-salt-road-letters-" + std::to_string(n));
    ASSERT_TRUE(q.step());
    words.push_back(q.int64(0));
  }
  const struct {
    int n;
    Value prev;
    Value next;
    Value next_title;
    bool front_matter;
  } cases[] = {
      {1, nullptr, "c-salt-road-letters-2", "First Letter: From the Edge of the Sand", true},
      {3, "c-salt-road-letters-2", "c-salt-road-letters-4", "Third Letter: Kano", false},
      {4, "c-salt-road-letters-3", nullptr, nullptr, false},
  };
  for (const auto& c : cases) {
    const std::string chapter_id = "c-salt-road-letters-" + std::to_string(c.n);
    const Value chapter = ok("getChapter", id(chapter_id));
    SCOPED_TRACE(chapter_id);
    EXPECT_EQ(at(chapter, "id"), Value(chapter_id));
    EXPECT_EQ(at(chapter, "workId"), Value("w-salt-road-letters"));
    EXPECT_EQ(at(chapter, "workTitle"), Value("The Salt Road Letters"));
    EXPECT_EQ(at(chapter, "kind"), Value("text"));
    EXPECT_EQ(at(chapter, "position"), Value(c.n - 1));
    EXPECT_EQ(at(chapter, "totalChapters"), Value(4));
    EXPECT_EQ(at(chapter, "prevChapterId"), c.prev);
    EXPECT_EQ(at(chapter, "nextChapterId"), c.next);
    EXPECT_EQ(at(chapter, "nextChapterTitle"), c.next_title);
    EXPECT_EQ(at(chapter, "isFrontMatter"), Value(c.front_matter));
    EXPECT_EQ(at(chapter, "wordCount"), Value(words[static_cast<std::size_t>(c.n - 1)]));
    Array preceding(words.begin(), words.begin() + (c.n - 1));
    EXPECT_EQ(at(chapter, "precedingWordCounts"), Value(preceding));
    EXPECT_EQ(at(at(chapter, "content"), "type"), Value("doc"));
    EXPECT_TRUE(at(chapter, "resumePosition").is_undefined());
  }
}

TEST_F(Catalog, GetChapterResumesWhereTheCallerLeftIt) {
  const Value chapter = ok("getChapter", id("c-keeper-of-ras-kamba-2"), "u-kofi");
  EXPECT_EQ(at(chapter, "resumePosition"), Value(0.35));
  EXPECT_TRUE(at(ok("getChapter", id("c-keeper-of-ras-kamba-1"), "u-kofi"), "resumePosition")
                  .is_undefined());
}

TEST_F(Catalog, FormatFollowsTheKindsOfChapters) {
  ASSERT_TRUE(db_->exec_script(
      "INSERT INTO works (id, title, author_id, language, created_at, updated_at) VALUES"
      " ('w-mixed', 'Mixed', 'u-juma', 'sw', 0, 0), ('w-spoken', 'Spoken', 'u-juma', 'sw', 0, 0);"
      "INSERT INTO chapters (id, work_id, position, title, kind, content, word_count,"
      " audio_url, duration_seconds, published_at) VALUES"
      " ('c-m1', 'w-mixed', 0, 'Read', 'text', '{\"type\":\"doc\",\"content\":[]}', 10,"
      "  NULL, NULL, 0),"
      " ('c-m2', 'w-mixed', 1, 'Heard', 'audio', NULL, 0, 'audio/m2.opus', 95, 0),"
      " ('c-s1', 'w-spoken', 0, 'Heard', 'audio', NULL, 0, 'audio/s1.opus', 60, 0);"));
  const struct {
    const char* work;
    const char* format;
    bool text;
    bool audio;
  } cases[] = {{"w-mixed", "both", true, true}, {"w-spoken", "audiobook", false, true}};
  for (const auto& c : cases) {
    const Value work = ok("getWork", id(c.work));
    EXPECT_EQ(at(work, "format"), Value(c.format)) << c.work;
    EXPECT_EQ(at(work, "hasText"), Value(c.text)) << c.work;
    EXPECT_EQ(at(work, "hasAudio"), Value(c.audio)) << c.work;
  }
  const Value mixed = ok("getWork", id("w-mixed"));
  const auto& chapters = *at(mixed, "chapters").get_if<Array>();
  EXPECT_EQ(at(chapters[1], "kind"), Value("audio"));
  EXPECT_EQ(at(chapters[1], "durationSeconds"), Value(95));
  EXPECT_TRUE(at(chapters[1], "wordCount").is_undefined());

  const Value heard = ok("getChapter", id("c-m2"));
  EXPECT_EQ(at(heard, "kind"), Value("audio"));
  EXPECT_EQ(at(heard, "content"), Value(nullptr));
  EXPECT_EQ(at(heard, "audioUrl"), Value("audio/m2.opus"));
  EXPECT_EQ(at(heard, "precedingWordCounts"), Value(Array{10}));
}

}  // namespace
}  // namespace vantoro::procedures
