/*
 * Keeps the service's schema history as an ordered table of numbered SQL scripts and brings a
 * database up to the newest of them. migrate first makes sure the schema_migrations bookkeeping
 * table exists and reads the highest recorded version through schema_version. It then refuses a
 * database that is ahead of the newest known migration. Each newer script runs inside its own
 * Transaction, together with the insert of its bookkeeping row, so a later run picks up after the
 * last version that was recorded.
 */
#include "db/migrations.h"

#include <array>
#include <string>

#include "db/migration_0002_sign_in.h"
#include "db/migration_0003_policies_interests.h"
#include "db/migration_0004_email_change.h"
#include "rpc/date_time.h"

namespace vantoro::db {

namespace {

// Migration 1 creates the tables that later scripts reference, users and genres above all. Because
// it is first in kMigrations, it runs before them on an empty database.
constexpr std::string_view kCatalogSchema = R"sql(
CREATE TABLE users (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  email TEXT NOT NULL UNIQUE COLLATE NOCASE,
  email_verified INTEGER NOT NULL DEFAULT 0,
  username TEXT UNIQUE COLLATE NOCASE,
  image TEXT,
  bio TEXT,
  account_type TEXT NOT NULL DEFAULT 'reader' CHECK (account_type IN ('reader', 'writer')),
  is_verified_publisher INTEGER NOT NULL DEFAULT 0,
  private_profile INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL
);

CREATE TABLE genres (
  name TEXT PRIMARY KEY
);

CREATE TABLE works (
  id TEXT PRIMARY KEY,
  title TEXT NOT NULL,
  author_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  description TEXT,
  cover_url TEXT,
  language TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'published' CHECK (status IN ('draft', 'published')),
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE INDEX works_author ON works(author_id);

CREATE TABLE work_genres (
  work_id TEXT NOT NULL REFERENCES works(id) ON DELETE CASCADE,
  genre TEXT NOT NULL REFERENCES genres(name) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  PRIMARY KEY (work_id, genre)
);
CREATE INDEX work_genres_genre ON work_genres(genre);

CREATE TABLE chapters (
  id TEXT PRIMARY KEY,
  work_id TEXT NOT NULL REFERENCES works(id) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  title TEXT NOT NULL,
  kind TEXT NOT NULL DEFAULT 'text' CHECK (kind IN ('text', 'audio')),
  content TEXT,
  word_count INTEGER NOT NULL DEFAULT 0,
  is_front_matter INTEGER NOT NULL DEFAULT 0,
  audio_url TEXT,
  duration_seconds INTEGER,
  published_at INTEGER NOT NULL,
  UNIQUE (work_id, position)
);

CREATE TABLE library_entries (
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  work_id TEXT NOT NULL REFERENCES works(id) ON DELETE CASCADE,
  status TEXT NOT NULL CHECK (status IN ('want_to_read', 'reading', 'finished')),
  chapter_id TEXT REFERENCES chapters(id) ON DELETE SET NULL,
  updated_at INTEGER NOT NULL,
  PRIMARY KEY (user_id, work_id)
);

CREATE TABLE chapter_progress (
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  chapter_id TEXT NOT NULL REFERENCES chapters(id) ON DELETE CASCADE,
  position REAL NOT NULL CHECK (position >= 0 AND position <= 1),
  updated_at INTEGER NOT NULL,
  PRIMARY KEY (user_id, chapter_id)
);

CREATE TABLE reviews (
  id TEXT PRIMARY KEY,
  work_id TEXT NOT NULL REFERENCES works(id) ON DELETE CASCADE,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  rating INTEGER NOT NULL CHECK (rating BETWEEN 1 AND 5),
  text TEXT,
  created_at INTEGER NOT NULL,
  UNIQUE (work_id, user_id)
);
CREATE INDEX reviews_work ON reviews(work_id);
)sql";

// migrate applies these in this order and takes the last entry's version as the newest known one,
// so a new migration goes at the end with the next number.
constexpr std::array kMigrations{
    Migration{1, "catalog core: users, genres, works, chapters, library, reviews", kCatalogSchema},
    Migration{2, "sign-in: accounts, sessions, link tokens, hand-off codes, outbox", kSignInSchema},
    Migration{3, "policy versions and acceptances, followed genres", kPoliciesInterestsSchema},
    Migration{4, "link tokens that confirm a change of e-mail address", kEmailChangeSchema},
};

// IF NOT EXISTS lets migrate run this on every start. On a fresh database it creates an empty
// table, which then reads as version 0.
constexpr std::string_view kBookkeeping =
    "CREATE TABLE IF NOT EXISTS schema_migrations ("
    " version INTEGER PRIMARY KEY, name TEXT NOT NULL, applied_at INTEGER NOT NULL)";

}  // namespace

std::span<const Migration> service_migrations() { return kMigrations; }

int schema_version(Connection& connection) {
  auto exists = connection.query(
      "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'schema_migrations'");
  // A database without the bookkeeping table has never been migrated, so this returns 0 rather
  // than letting the next query fail on a missing table.
  if (!exists.step()) return 0;
  // COALESCE turns the NULL that MAX gives over an empty table into 0, so a table that exists but
  // has no rows also reads as version 0.
  auto q = connection.query("SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
  q.step();
  return static_cast<int>(q.int64(0));
}

Expected<MigrationReport, DbError> migrate(Connection& connection,
                                           std::span<const Migration> migrations) {
  MigrationReport report;
  try {
    if (auto r = connection.exec_script(kBookkeeping); !r) return unexpected(std::move(r).error());
    report.from_version = schema_version(connection);
    report.to_version = report.from_version;
    // An empty list counts as newest 0. Example: from_version 5 with migrations up to 4 takes the
    // error branch below.
    const int newest = migrations.empty() ? 0 : migrations.back().version;
    if (report.from_version > newest) {
      return unexpected(DbError{"the database has schema version " +
                                std::to_string(report.from_version) +
                                ", newer than this service knows (" + std::to_string(newest) +
                                "); use a newer service or another data folder"});
    }
    for (const auto& migration : migrations) {
      // Skips what is already recorded. With from_version 2 and migrations 1 to 4, only 3 and 4
      // run.
      if (migration.version <= report.from_version) continue;
      Transaction transaction(connection);
      // Returning here skips commit(), so neither the script nor its bookkeeping row is committed,
      // and to_version stays at the last migration that did commit.
      if (auto r = connection.exec_script(migration.sql); !r) {
        return unexpected(DbError{"migration " + std::to_string(migration.version) + " (" +
                                  std::string(migration.name) + ") failed: " + r.error().message});
      }
      connection.query("INSERT INTO schema_migrations (version, name, applied_at) VALUES (?, ?, ?)")
          .bind(1, migration.version)
          .bind(2, migration.name)
          .bind(3, rpc::now_epoch_ms())
          .run();
      // The commit comes after the bookkeeping row is written, so the version number and the
      // script's tables land together.
      transaction.commit();
      report.to_version = migration.version;
    }
  } catch (const DbException& e) {
    // Failures in steps that return no Expected, such as the query calls above, arrive as
    // DbException and become an ordinary DbError result here.
    return unexpected(DbError{e.what()});
  }
  return report;
}

}  // namespace vantoro::db
