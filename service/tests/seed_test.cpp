// The sample catalogue a fresh database starts with.
#include <gtest/gtest.h>

#include <array>
#include <set>

#include "seed/document.h"
#include "seed/seed.h"
#include "test_support.h"

namespace vantoro::seed {
namespace {

TEST(Seed, FillsAFreshDatabaseWithWorksInSeveralLanguages) {
  auto db = vantoro::testing::seeded_db();
  ASSERT_TRUE(db);
  std::set<std::string> languages;
  int published = 0;
  auto q = db->query(
      "SELECT w.language, COUNT(c.id) FROM works w JOIN chapters c ON c.work_id = w.id"
      " WHERE w.status = 'published' GROUP BY w.id");
  while (q.step()) {
    languages.insert(q.text(0));
    EXPECT_GE(q.int64(1), 2) << "every published work has several chapters";
    ++published;
  }
  EXPECT_GE(published, 12);
  for (const char* language : {"en", "ha", "sw", "yo"}) {
    EXPECT_TRUE(languages.count(language)) << language;
  }
  auto fk = db->query("SELECT COUNT(*) FROM pragma_foreign_key_check");
  fk.step();
  EXPECT_EQ(fk.int64(0), 0);
}

TEST(Seed, EveryChapterIsADocumentWithItsWordCount) {
  auto db = vantoro::testing::seeded_db();
  ASSERT_TRUE(db);
  std::int64_t longest = 0;
  int front_matter = 0;
  auto q = db->query("SELECT id, content, word_count, is_front_matter FROM chapters");
  while (q.step()) {
    const auto document = rpc::Json::parse(q.text(1), nullptr, false);
    ASSERT_TRUE(document.is_object()) << q.text(0);
    EXPECT_EQ(document.value("type", ""), "doc") << q.text(0);
    EXPECT_GT(q.int64(2), 0) << q.text(0);
    EXPECT_EQ(q.int64(2), count_words(document)) << q.text(0);
    longest = std::max(longest, q.int64(2));
    front_matter += q.flag(3) ? 1 : 0;
  }
  EXPECT_GE(longest, 20000) << "one chapter is long enough to stress a reader";
  EXPECT_GE(front_matter, 1);
}

TEST(Seed, LeavesADatabaseWithUsersAlone) {
  auto db = vantoro::testing::seeded_db();
  ASSERT_TRUE(db);
  const auto totals = [&] {
    auto q = db->query(
        "SELECT (SELECT COUNT(*) FROM works), (SELECT COUNT(*) FROM chapters),"
        " (SELECT COUNT(*) FROM users)");
    q.step();
    return std::array{q.int64(0), q.int64(1), q.int64(2)};
  };
  const auto before = totals();
  auto again = seed_if_empty(*db);
  ASSERT_TRUE(again.has_value()) << again.error().message;
  EXPECT_FALSE(again->seeded);
  EXPECT_EQ(totals(), before);
}

}  // namespace
}  // namespace vantoro::seed
