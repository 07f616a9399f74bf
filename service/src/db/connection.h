#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

#include "util/expected.h"

struct sqlite3;
struct sqlite3_stmt;

namespace vantoro::db {

struct DbError {
  std::string message;
};

// Thrown by statement steps that fail at run time (disk full, constraint violation, …); the
// procedure dispatcher turns it into an internal error.
class DbException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Connection;

// A prepared statement in use. Binding is by 1-based index; columns by 0-based index.
// Leaving scope resets the statement and clears its bindings, so no read transaction stays
// open behind a cached statement.
class Query {
 public:
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;
  Query(Query&& other) noexcept;
  Query& operator=(Query&&) = delete;
  ~Query();

  Query& bind(int index, std::string_view text);
  Query& bind(int index, const char* text) { return bind(index, std::string_view(text)); }
  Query& bind(int index, const std::string& text) { return bind(index, std::string_view(text)); }
  Query& bind(int index, std::int64_t number);
  Query& bind(int index, int number) { return bind(index, static_cast<std::int64_t>(number)); }
  Query& bind(int index, double number);
  Query& bind(int index, bool flag) { return bind(index, static_cast<std::int64_t>(flag ? 1 : 0)); }
  Query& bind(int index, std::nullptr_t);
  Query& bind(int index, const std::optional<std::string>& text);

  // Advances to the next row: true when a row is available, false when done.
  bool step();
  // Runs a statement that returns no rows.
  void run();

  bool is_null(int column) const;
  std::int64_t int64(int column) const;
  double real(int column) const;
  bool flag(int column) const { return int64(column) != 0; }
  std::string text(int column) const;
  std::optional<std::string> optional_text(int column) const;
  std::optional<std::int64_t> optional_int64(int column) const;
  std::optional<double> optional_real(int column) const;

  // The statement underneath, for checks that it was reset.
  sqlite3_stmt* raw() const { return stmt_; }

 private:
  friend class Connection;
  Query(Connection& connection, sqlite3_stmt* stmt, bool owned, bool* in_use);

  Connection* connection_;
  sqlite3_stmt* stmt_;
  bool owned_;    // finalized on scope exit (a second use of a busy cached statement)
  bool* in_use_;  // the cache's flag for this statement
};

// Commits on commit(); rolls back if it leaves scope without.
class Transaction {
 public:
  explicit Transaction(Connection& connection);
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  ~Transaction();
  void commit();

 private:
  Connection& connection_;
  bool done_ = false;
};

// Reads that belong together: every statement until the end of scope sees the same snapshot
// of the database, and the file locks are taken once for all of them instead of once per
// statement. Only for reads; writes go through Transaction.
class ReadTransaction {
 public:
  explicit ReadTransaction(Connection& connection);
  ReadTransaction(const ReadTransaction&) = delete;
  ReadTransaction& operator=(const ReadTransaction&) = delete;
  ~ReadTransaction();

 private:
  Connection& connection_;
};

// One SQLite connection: WAL journal (for files), foreign keys on, a busy timeout, and a cache
// of prepared statements keyed by their SQL text.
class Connection {
 public:
  static Expected<std::unique_ptr<Connection>, DbError> open(const std::string& path);
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  // A prepared statement for fixed SQL text; values go in through bind().
  Query query(std::string_view sql);
  // Runs fixed SQL text that may hold several statements (schema changes, pragmas).
  Expected<Ok, DbError> exec_script(std::string_view sql);

  std::int64_t changes() const;
  std::string last_error() const;
  sqlite3* raw() const { return db_; }

 private:
  explicit Connection(sqlite3* db) : db_(db) {}

  struct CachedStatement {
    sqlite3_stmt* stmt = nullptr;
    bool in_use = false;
  };

  // Looked up by the SQL text as it is, without copying it into a key first.
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>{}(text);
    }
  };

  sqlite3* db_;
  std::unordered_map<std::string, std::unique_ptr<CachedStatement>, TextHash, std::equal_to<>>
      cache_;
};

}  // namespace vantoro::db
