/*
 * Seeds an empty database with the sample catalogue. A probe of the users table decides whether to
 * seed. If any user exists, the report comes back with seeded false and zero counts. Otherwise one
 * transaction inserts users, genres, works with their genres and chapters, reviews, library
 * entries with any reading progress, reader interests, and the first privacy and terms policies,
 * then commits. Day offsets from the sample data become timestamps through day_ms, and chapter_id
 * builds chapter ids the same way for chapters and library entries so that both refer to the same
 * rows.
 */
#include "seed/seed.h"

#include <optional>
#include <string>
#include <vector>

#include "procedures/compliance.h"
#include "seed/document.h"
#include "seed/sample_content.h"

namespace vantoro::seed {

namespace {

constexpr std::int64_t kDayMs = 86'400'000;

// Turns a day offset into epoch milliseconds; kDayMs is 64-bit, so the product does not overflow
// int. For example, day 2 gives kCatalogueStartMs + 172,800,000.
std::int64_t day_ms(int day) { return kCatalogueStartMs + day * kDayMs; }

// Builds a one-based id from a zero-based index, dropping a leading "w-". For example, "w-river"
// with index 0 gives "c-river-1", and "tales" with index 2 gives "c-tales-3".
std::string chapter_id(std::string_view work_id, std::size_t index) {
  // Work ids start with "w-"; their chapters share the rest of the name.
  if (work_id.substr(0, 2) == "w-") work_id.remove_prefix(2);
  std::string id = "c-";
  id.append(work_id);
  id.append("-").append(std::to_string(index + 1));
  return id;
}

// The genres each sample reader follows, so that they are past the interests step.
struct SampleInterests {
  std::string_view user_id;
  std::vector<std::string_view> genres;
};

// Each user's genres are listed in order; the list index becomes the stored position.
std::vector<SampleInterests> sample_interests() {
  return {
      {"u-amina", {"Literary", "Historical", "Poetry"}},
      {"u-juma", {"Adventure", "Non-fiction"}},
      {"u-adebayo", {"Folktales", "Children", "Literary"}},
      {"u-ngozi", {"Literary", "Romance"}},
      {"u-thandi", {"Poetry", "Folktales"}},
      {"u-layla", {"Poetry", "Literary", "Historical"}},
      {"u-kofi", {"Literary", "Mystery", "Historical", "Science"}},
      {"u-zainab", {"Poetry", "Folktales", "Romance"}},
      {"u-halima", {"Romance", "Folktales", "Children"}},
  };
}

}  // namespace

Expected<SeedReport, db::DbError> seed_if_empty(db::Connection& db) {
  SeedReport report;
  try {
    {
      // The inner block ends before the transaction opens, so this query object is destroyed
      // first.
      auto q = db.query("SELECT EXISTS (SELECT 1 FROM users)");
      q.step();
      if (q.flag(0)) return report;
    }
    // Every insert below runs inside this transaction. The commit at the end is the only place it
    // is committed.
    db::Transaction transaction(db);
    for (const auto& user : sample_users()) {
      db.query(
            "INSERT INTO users (id, name, email, email_verified, username, account_type,"
            " is_verified_publisher, bio, created_at) VALUES (?, ?, ?, 1, ?, ?, ?, ?, ?)")
          .bind(1, user.id)
          .bind(2, user.name)
          .bind(3, user.email)
          .bind(4, user.username)
          .bind(5, user.account_type)
          .bind(6, user.verified_publisher)
          .bind(7, user.bio)
          .bind(8, kCatalogueStartMs)
          .run();
      ++report.users;
    }
    for (auto genre : sample_genres()) {
      db.query("INSERT INTO genres (name) VALUES (?)").bind(1, genre).run();
    }
    for (const auto& work : sample_works()) {
      const auto published = day_ms(work.published_day);
      // Chapter c is published c days after the work, so updated_at is the last chapter's day. For
      // example, published_day 3 with four chapters gives day 6.
      const auto updated = day_ms(work.published_day + static_cast<int>(work.chapters.size()) - 1);
      db.query(
            "INSERT INTO works (id, title, author_id, description, cover_url, language, status,"
            " created_at, updated_at) VALUES (?, ?, ?, ?, NULL, ?, ?, ?, ?)")
          .bind(1, work.id)
          .bind(2, work.title)
          .bind(3, work.author_id)
          .bind(4, work.description)
          .bind(5, work.language)
          .bind(6, work.draft ? "draft" : "published")
          .bind(7, published)
          .bind(8, updated)
          .run();
      for (std::size_t g = 0; g < work.genres.size(); ++g) {
        db.query("INSERT INTO work_genres (work_id, genre, position) VALUES (?, ?, ?)")
            .bind(1, work.id)
            .bind(2, work.genres[g])
            .bind(3, static_cast<std::int64_t>(g))
            .run();
      }
      for (std::size_t c = 0; c < work.chapters.size(); ++c) {
        const auto& chapter = work.chapters[c];
        // The markup is converted once; both the stored content and the word count come from the
        // same document.
        const auto document = markup_to_document(chapter.markup);
        db.query(
              "INSERT INTO chapters (id, work_id, position, title, kind, content, word_count,"
              " is_front_matter, published_at) VALUES (?, ?, ?, ?, 'text', ?, ?, ?, ?)")
            .bind(1, chapter_id(work.id, c))
            .bind(2, work.id)
            .bind(3, static_cast<std::int64_t>(c))
            .bind(4, chapter.title)
            .bind(5, document.dump())
            .bind(6, count_words(document))
            .bind(7, chapter.front_matter)
            .bind(8, published + static_cast<std::int64_t>(c) * kDayMs)
            .run();
        ++report.chapters;
      }
      ++report.works;
    }
    // Review ids follow list order: r-1, r-2 and so on.
    int review_number = 0;
    for (const auto& review : sample_reviews()) {
      db.query(
            "INSERT INTO reviews (id, work_id, user_id, rating, text, created_at)"
            " VALUES (?, ?, ?, ?, ?, ?)")
          .bind(1, "r-" + std::to_string(++review_number))
          .bind(2, review.work_id)
          .bind(3, review.user_id)
          .bind(4, review.rating)
          .bind(5, review.text)
          .bind(6, day_ms(review.day))
          .run();
    }
    for (const auto& entry : sample_library()) {
      // A chapter_index of -1 leaves this empty, so the entry is stored without a chapter.
      std::optional<std::string> chapter;
      if (entry.chapter_index >= 0) {
        chapter = chapter_id(entry.work_id, static_cast<std::size_t>(entry.chapter_index));
      }
      db.query(
            "INSERT INTO library_entries (user_id, work_id, status, chapter_id, updated_at)"
            " VALUES (?, ?, ?, ?, ?)")
          .bind(1, entry.user_id)
          .bind(2, entry.work_id)
          .bind(3, entry.status)
          .bind(4, chapter)
          .bind(5, day_ms(entry.day))
          .run();
      // A progress row is written only when the entry names a chapter and a position is recorded.
      // A negative position means none was recorded.
      if (chapter && entry.chapter_position >= 0) {
        db.query(
              "INSERT INTO chapter_progress (user_id, chapter_id, position, updated_at)"
              " VALUES (?, ?, ?, ?)")
            .bind(1, entry.user_id)
            .bind(2, *chapter)
            .bind(3, entry.chapter_position)
            .bind(4, day_ms(entry.day))
            .run();
      }
    }
    for (const auto& interests : sample_interests()) {
      for (std::size_t g = 0; g < interests.genres.size(); ++g) {
        db.query("INSERT INTO user_interests (user_id, genre, position) VALUES (?, ?, ?)")
            .bind(1, interests.user_id)
            .bind(2, interests.genres[g])
            .bind(3, static_cast<std::int64_t>(g))
            .run();
      }
    }
    // The policies in force when the sample readers signed up; later versions are published
    // with --publish-policy.
    for (const char* document : {"privacy", "terms"}) {
      // Both policies are published at the catalogue start time, matching the created_at of the
      // sample users.
      procedures::publish_policy(db, {document, "2025-01-01", false}, kCatalogueStartMs);
    }
    transaction.commit();
  } catch (const db::DbException& e) {
    // Any database exception from the steps above ends seeding without a commit, and its message
    // is returned with a prefix.
    return unexpected(db::DbError{std::string("seeding failed: ") + e.what()});
  }
  // The seeded flag is set only after the commit succeeds.
  report.seeded = true;
  return report;
}

}  // namespace vantoro::seed
