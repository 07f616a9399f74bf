// The SQLite layer: statements reset on scope exit, transactions, WAL, and migrations of new
// and existing databases.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <array>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "db/connection.h"
#include "db/migrations.h"
#include "db/pool.h"
#include "test_support.h"

namespace vantoro::db {
namespace {

using vantoro::testing::TempDir;

// Opens a connection and reports the open error through EXPECT_TRUE before value() is taken from
// the result.
std::unique_ptr<Connection> open_db(const std::string& path) {
  auto db = Connection::open(path);
  EXPECT_TRUE(db.has_value()) << (db ? "" : db.error().message);
  return std::move(db).value();
}

std::int64_t count(Connection& db, const std::string& sql) {
  auto q = db.query(sql);
  q.step();
  return q.int64(0);
}

TEST(Connection, FileDatabasesUseWalAndForeignKeys) {
  TempDir dir;
  auto db = open_db((dir.path() / "a.db").string());
  auto mode = db->query("PRAGMA journal_mode");
  ASSERT_TRUE(mode.step());
  EXPECT_EQ(mode.text(0), "wal");
  EXPECT_EQ(count(*db, "PRAGMA foreign_keys"), 1);
}

// A query object destroyed partway through its rows must reset its statement. Otherwise the reader
// keeps its read snapshot, and the writer's TRUNCATE checkpoint below cannot empty the log.
TEST(Connection, AStatementLeftMidwayIsResetSoTheWalCanBeCheckpointed) {
  TempDir dir;
  const auto path = (dir.path() / "wal.db").string();
  auto reader = open_db(path);
  auto writer = open_db(path);
  ASSERT_TRUE(
      reader->exec_script("CREATE TABLE t (v INTEGER);"
                          "INSERT INTO t VALUES (1), (2), (3);"));
  // The raw handle is kept past the query's scope so sqlite3_stmt_busy can be asked after the
  // wrapper is gone. This relies on the statement itself outliving the wrapper, as the cached
  // statement does.
  sqlite3_stmt* raw = nullptr;
  {
    auto q = reader->query("SELECT v FROM t ORDER BY v");
    raw = q.raw();
    ASSERT_TRUE(q.step());  // one row read, two left: the read transaction is open
    EXPECT_NE(sqlite3_stmt_busy(raw), 0);
  }
  // Zero means destroying the query object reset the statement.
  EXPECT_EQ(sqlite3_stmt_busy(raw), 0);

  ASSERT_TRUE(writer->exec_script("INSERT INTO t VALUES (4);"));
  int log_frames = -1;
  int checkpointed = -1;
  // A TRUNCATE checkpoint copies all WAL frames into the database and empties the log. It returns
  // SQLITE_OK with log_frames 0 only when no reader still holds an older snapshot.
  ASSERT_EQ(sqlite3_wal_checkpoint_v2(writer->raw(), nullptr, SQLITE_CHECKPOINT_TRUNCATE,
                                      &log_frames, &checkpointed),
            SQLITE_OK)
      << "a reader still holds a snapshot: " << writer->last_error();
  EXPECT_EQ(log_frames, 0);

  // The cached statement is reused afterwards and sees the new row.
  EXPECT_EQ(count(*reader, "SELECT COUNT(*) FROM t"), 4);
}

// Asking for the same SQL while that statement is still stepping must give an independent
// statement. The nested loop then yields the full 2×2 cross product, and the inner query does not
// disturb the outer one.
TEST(Connection, TheSameStatementCanBeUsedWhileItIsAlreadyRunning) {
  auto db = open_db(":memory:");
  ASSERT_TRUE(db->exec_script("CREATE TABLE t (v INTEGER); INSERT INTO t VALUES (1), (2);"));
  const std::string sql = "SELECT v FROM t ORDER BY v";
  std::vector<std::pair<std::int64_t, std::int64_t>> pairs;
  auto outer = db->query(sql);
  while (outer.step()) {
    auto inner = db->query(sql);
    while (inner.step()) pairs.emplace_back(outer.int64(0), inner.int64(0));
  }
  const std::vector<std::pair<std::int64_t, std::int64_t>> expected{{1, 1}, {1, 2}, {2, 1}, {2, 2}};
  EXPECT_EQ(pairs, expected);
}

// A foreign key violation during run() throws DbException, and so does preparing SQL against a
// missing table. exec_script instead reports a syntax error through its result.
TEST(Connection, FailuresAtRunTimeAreReportedNotIgnored) {
  auto db = open_db(":memory:");
  ASSERT_TRUE(
      db->exec_script("CREATE TABLE parent (id TEXT PRIMARY KEY);"
                      "CREATE TABLE child (parent_id TEXT NOT NULL REFERENCES parent(id));"));
  EXPECT_THROW(db->query("INSERT INTO child (parent_id) VALUES (?)").bind(1, "nobody").run(),
               DbException);
  EXPECT_THROW(db->query("SELECT * FROM no_such_table"), DbException);
  EXPECT_FALSE(db->exec_script("CREATE TABLE broken (").has_value());
}

// A Transaction destroyed without commit() rolls its writes back; after commit() the writes stay.
TEST(Transaction, RollsBackUnlessCommitted) {
  auto db = open_db(":memory:");
  ASSERT_TRUE(db->exec_script("CREATE TABLE t (v INTEGER);"));
  {
    Transaction transaction(*db);
    db->query("INSERT INTO t VALUES (1)").run();
  }
  EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM t"), 0);
  {
    Transaction transaction(*db);
    db->query("INSERT INTO t VALUES (2)").run();
    transaction.commit();
  }
  EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM t"), 1);
}

// Separate statements inside a ReadTransaction see one snapshot. A row committed by another
// connection in between stays invisible until the transaction ends with its scope.
TEST(ReadTransaction, ItsStatementsShareOneSnapshotAndItEndsWithTheScope) {
  TempDir dir;
  const auto path = (dir.path() / "read.db").string();
  auto reader = open_db(path);
  auto writer = open_db(path);
  ASSERT_TRUE(writer->exec_script("CREATE TABLE t (v INTEGER); INSERT INTO t VALUES (1);"));
  {
    ReadTransaction reading(*reader);
    EXPECT_EQ(count(*reader, "SELECT COUNT(*) FROM t"), 1);
    writer->query("INSERT INTO t VALUES (2)").run();  // committed meanwhile
    EXPECT_EQ(count(*reader, "SELECT COUNT(*) FROM t"), 1) << "the second read saw a new row";
    // Autocommit reads 0 while an explicit transaction is open on the connection.
    EXPECT_EQ(sqlite3_get_autocommit(reader->raw()), 0);
  }
  // A non-zero value means the destructor ended the transaction, so the next count sees the
  // writer's row: 1 + 1 = 2.
  EXPECT_NE(sqlite3_get_autocommit(reader->raw()), 0) << "the read transaction outlived its scope";
  EXPECT_EQ(count(*reader, "SELECT COUNT(*) FROM t"), 2);
}

// When a statement inside throws, unwinding still ends the read transaction, so the connection is
// not left inside one.
TEST(ReadTransaction, AFailedReadInsideStillEndsIt) {
  auto db = open_db(":memory:");
  ASSERT_TRUE(db->exec_script("CREATE TABLE t (v INTEGER);"));
  EXPECT_THROW(
      {
        ReadTransaction reading(*db);
        db->query("SELECT * FROM missing");
      },
      DbException);
  EXPECT_NE(sqlite3_get_autocommit(db->raw()), 0);
  // The connection starts the next one without complaint.
  ReadTransaction again(*db);
  EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM t"), 0);
}

// A pool built on a path opens another connection only when all its existing ones are leased. Each
// lease hands its connection back when destroyed.
TEST(Pool, LeasesOneConnectionPerConcurrentUserAndReusesReturnedOnes) {
  TempDir dir;
  const auto path = (dir.path() / "pool.db").string();
  ASSERT_TRUE(open_db(path)->exec_script("CREATE TABLE t (v INTEGER);"));
  Pool pool(path);
  Connection* first = nullptr;
  {
    auto lease = pool.lease();
    first = &*lease;
    auto second = pool.lease();
    EXPECT_NE(&*second, first) << "two holders at once share a connection";
    // size() counts the connections the pool has opened, whether leased or not.
    EXPECT_EQ(pool.size(), 2u);
  }
  // Each temporary lease ends with its statement, so these three writes reuse the two connections
  // already open.
  for (int i = 0; i < 3; ++i) pool.lease()->query("INSERT INTO t VALUES (1)").run();
  EXPECT_EQ(pool.size(), 2u) << "returned connections are not reused";

  // Threads each writing through their own lease; every row arrives.
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&pool] {
      for (int i = 0; i < 25; ++i) pool.lease()->query("INSERT INTO t VALUES (2)").run();
    });
  }
  for (auto& thread : threads) thread.join();
  // 3 rows from the earlier loop plus 4 threads × 25 rows gives 103.
  EXPECT_EQ(count(*pool.lease(), "SELECT COUNT(*) FROM t"), 103);
  EXPECT_LE(pool.size(), 5u);
}

// A pool wrapping an existing connection hands out only that connection. A second lease waits
// until the first one ends.
TEST(Pool, ASharedConnectionIsLeasedToOneThreadAtATime) {
  auto db = open_db(":memory:");
  Pool pool(*db);
  std::atomic<bool> second_has_it{false};
  std::thread other;
  {
    auto lease = pool.lease();
    EXPECT_EQ(&*lease, db.get());
    other = std::thread([&] {
      auto later = pool.lease();
      second_has_it = true;
    });
    // The pause gives the other thread time to reach lease(); if lease() did not wait, the flag
    // would be set within it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(second_has_it) << "a second thread got the shared connection while it was leased";
  }
  // The join after the first lease ends shows that the waiting thread does get the connection
  // eventually.
  other.join();
  EXPECT_TRUE(second_has_it);
}

// Building the pool does not open anything. The failure for a file in a missing directory appears
// at lease time as DbException.
TEST(Pool, AConnectionThatCannotBeOpenedIsAnError) {
  TempDir dir;
  Pool pool((dir.path() / "no-such-folder" / "x.db").string());
  EXPECT_THROW(pool.lease(), DbException);
}

// Two schema steps; the second adds a column with a default, so rows written under version 1 stay
// valid.
constexpr std::array kTwoMigrations{
    Migration{1, "notes", "CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT NOT NULL);"},
    Migration{2, "note titles", "ALTER TABLE notes ADD COLUMN title TEXT NOT NULL DEFAULT '';"},
};

// migrate applies only the steps newer than the recorded version and records each step in
// schema_migrations. It reports the range it moved across; with nothing to do, from and to are
// equal.
TEST(Migrations, BringAnExistingDatabaseUpToDateAndKeepItsRows) {
  TempDir dir;
  const auto path = (dir.path() / "notes.db").string();
  {
    auto db = open_db(path);
    // Only the first step is applied, as for a database last migrated with a one-step list.
    auto first = migrate(*db, std::span(kTwoMigrations).first(1));
    ASSERT_TRUE(first.has_value()) << first.error().message;
    EXPECT_EQ(first->from_version, 0);
    EXPECT_EQ(first->to_version, 1);
    db->query("INSERT INTO notes (body) VALUES ('kept')").run();
  }
  auto db = open_db(path);
  auto second = migrate(*db, kTwoMigrations);
  ASSERT_TRUE(second.has_value()) << second.error().message;
  EXPECT_EQ(second->from_version, 1);
  EXPECT_EQ(second->to_version, 2);
  auto q = db->query("SELECT body, title FROM notes");
  ASSERT_TRUE(q.step());
  EXPECT_EQ(q.text(0), "kept");
  // The row written under version 1 gets the new column's default, an empty string.
  EXPECT_EQ(q.text(1), "");
  EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM schema_migrations"), 2);

  auto again = migrate(*db, kTwoMigrations);
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->from_version, 2);
  EXPECT_EQ(again->to_version, 2);
}

// A step is applied as a unit. Its second statement fails because notes already exists, and the
// table made by its first statement is removed too, leaving version 1.
TEST(Migrations, AFailingMigrationLeavesTheDatabaseAtTheVersionBeforeIt) {
  auto db = open_db(":memory:");
  const std::array migrations{
      kTwoMigrations[0],
      Migration{2, "half done", "CREATE TABLE extra (id INTEGER); CREATE TABLE notes (x);"},
  };
  auto result = migrate(*db, migrations);
  ASSERT_FALSE(result.has_value());
  EXPECT_NE(result.error().message.find("migration 2 (half done) failed"), std::string::npos)
      << result.error().message;
  EXPECT_EQ(schema_version(*db), 1);
  EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'extra'"), 0);
}

// A database whose recorded version is higher than the newest known step is refused, and the
// message names that version.
TEST(Migrations, RefuseADatabaseFromANewerService) {
  auto db = open_db(":memory:");
  ASSERT_TRUE(migrate(*db, kTwoMigrations).has_value());
  auto result = migrate(*db, std::span(kTwoMigrations).first(1));
  ASSERT_FALSE(result.has_value());
  EXPECT_NE(result.error().message.find("schema version 2"), std::string::npos);
}

// The service's own steps must be numbered 1, 2, 3 and so on without gaps, apply to an empty
// database, and leave no foreign key violations.
TEST(Migrations, TheServiceSchemaAppliesToAnEmptyDatabaseWithNumberedSteps) {
  const auto migrations = service_migrations();
  for (std::size_t i = 0; i < migrations.size(); ++i) {
    EXPECT_EQ(migrations[i].version, static_cast<int>(i) + 1) << "versions rise by one";
  }
  auto db = open_db(":memory:");
  auto result = migrate(*db, migrations);
  ASSERT_TRUE(result.has_value()) << result.error().message;
  EXPECT_EQ(result->to_version, migrations.back().version);
  EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM pragma_foreign_key_check"), 0);
}

}  // namespace
}  // namespace vantoro::db
