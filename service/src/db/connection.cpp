/*
 * Wraps one SQLite connection: open applies the connection settings, query hands out prepared
 * statements from a cache keyed by SQL text, and Query binds values, steps rows and reads columns.
 * A cached statement is lent to one Query at a time through its in_use flag; asking for the same
 * SQL while it is lent yields a private statement that is finalized afterwards. Transaction and
 * ReadTransaction send BEGIN, COMMIT and ROLLBACK through that same query path. Failures while
 * binding, preparing or stepping throw DbException; open and exec_script return errors as values.
 */
#include "db/connection.h"

#include <sqlite3.h>

#include <mutex>

namespace vantoro::db {

Query::Query(Connection& connection, sqlite3_stmt* stmt, bool owned, bool* in_use)
    : connection_(&connection), stmt_(stmt), owned_(owned), in_use_(in_use) {
  // Marks the cached statement as lent, so query will not hand it out again until this Query is
  // destroyed.
  if (in_use_ != nullptr) *in_use_ = true;
}

Query::Query(Query&& other) noexcept
    : connection_(other.connection_),
      stmt_(other.stmt_),
      owned_(other.owned_),
      in_use_(other.in_use_) {
  // A null stmt_ makes the moved-from Query's destructor do nothing, so the statement is reset and
  // the flag released once.
  other.stmt_ = nullptr;
  other.in_use_ = nullptr;
}

Query::~Query() {
  if (stmt_ == nullptr) return;
  if (owned_) {
    sqlite3_finalize(stmt_);
    return;
  }
  // Resetting ends any read the statement still holds open, and clearing keeps one use's values
  // out of the next; only then is the flag released.
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
  if (in_use_ != nullptr) *in_use_ = false;
}

namespace {
void check_bind(int rc, Connection& connection) {
  if (rc != SQLITE_OK)
    throw DbException("binding a statement value failed: " + connection.last_error());
}
}  // namespace

Query& Query::bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view may point at a temporary that is
  // gone before step().
  check_bind(
      sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT),
      *connection_);
  return *this;
}

Query& Query::bind(int index, std::int64_t number) {
  check_bind(sqlite3_bind_int64(stmt_, index, number), *connection_);
  return *this;
}

Query& Query::bind(int index, double number) {
  check_bind(sqlite3_bind_double(stmt_, index, number), *connection_);
  return *this;
}

Query& Query::bind(int index, std::nullptr_t) {
  check_bind(sqlite3_bind_null(stmt_, index), *connection_);
  return *this;
}

Query& Query::bind(int index, const std::optional<std::string>& text) {
  if (text) return bind(index, std::string_view(*text));
  return bind(index, nullptr);
}

bool Query::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // Any other code, such as SQLITE_BUSY after the busy timeout or a constraint violation, throws
  // with the message and the statement's SQL text.
  throw DbException(std::string("statement failed: ") + sqlite3_errmsg(connection_->raw()) + " [" +
                    (sqlite3_sql(stmt_) != nullptr ? sqlite3_sql(stmt_) : "") + "]");
}

void Query::run() {
  while (step()) {
  }
}

bool Query::is_null(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

std::int64_t Query::int64(int column) const { return sqlite3_column_int64(stmt_, column); }

double Query::real(int column) const { return sqlite3_column_double(stmt_, column); }

std::string Query::text(int column) const {
  const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  // A NULL column comes back as a null pointer and reads as an empty string; optional_text tells
  // the two apart.
  if (data == nullptr) return {};
  // The length comes from sqlite3_column_bytes, called after sqlite3_column_text, so embedded NUL
  // bytes are kept.
  return std::string(data, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
}

std::optional<std::string> Query::optional_text(int column) const {
  if (is_null(column)) return std::nullopt;
  return text(column);
}

std::optional<std::int64_t> Query::optional_int64(int column) const {
  if (is_null(column)) return std::nullopt;
  return int64(column);
}

std::optional<double> Query::optional_real(int column) const {
  if (is_null(column)) return std::nullopt;
  return real(column);
}

Transaction::Transaction(Connection& connection) : connection_(connection) {
  // IMMEDIATE takes the write lock at BEGIN, so waiting for other writers happens here under the
  // busy timeout rather than at the first write.
  connection_.query("BEGIN IMMEDIATE").run();
}

Transaction::~Transaction() {
  if (done_) return;
  try {
    // A destructor must not throw, so a failed rollback is swallowed.
    connection_.query("ROLLBACK").run();
  } catch (const DbException&) {
    // The transaction may already have been rolled back by SQLite itself.
  }
}

void Transaction::commit() {
  connection_.query("COMMIT").run();
  // done_ is set only after COMMIT succeeds; if COMMIT throws, the destructor still tries a
  // ROLLBACK.
  done_ = true;
}

ReadTransaction::ReadTransaction(Connection& connection) : connection_(connection) {
  // A plain BEGIN is deferred: the snapshot starts with the first statement that reads.
  connection_.query("BEGIN").run();
}

ReadTransaction::~ReadTransaction() {
  try {
    connection_.query("COMMIT").run();
    return;
  } catch (const DbException&) {
  }
  // Nothing was written, so rolling back loses nothing; the connection must not stay inside
  // the transaction, or its next BEGIN would fail.
  try {
    connection_.query("ROLLBACK").run();
  } catch (const DbException&) {
    // Already ended by SQLite itself.
  }
}

Expected<std::unique_ptr<Connection>, DbError> Connection::open(const std::string& path) {
  // SQLite's memory statistics would take one process-wide lock on every allocation, which the
  // network threads' connections would queue on; nothing here reads them.
  static std::once_flag configured;
  // call_once configures a single time across threads; sqlite3_config only takes effect before
  // SQLite initializes, which the first open does.
  std::call_once(configured, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(
      path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    // A failed open may still return a handle holding the message, which must be closed;
    // sqlite3_close accepts null.
    std::string message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close(db);
    return unexpected(DbError{"cannot open database " + path + ": " + message});
  }
  std::unique_ptr<Connection> connection(new Connection(db));
  sqlite3_busy_timeout(db, 5000);
  sqlite3_extended_result_codes(db, 1);
  const bool in_memory = path.empty() || path == ":memory:";
  // WAL is set only for file databases; an empty path or ":memory:" gets foreign keys alone.
  const char* pragmas = in_memory ? "PRAGMA foreign_keys = ON;"
                                  : "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;"
                                    " PRAGMA foreign_keys = ON;";
  if (auto result = connection->exec_script(pragmas); !result) {
    return unexpected(std::move(result).error());
  }
  return connection;
}

Connection::~Connection() {
  // sqlite3_close fails while any statement is unfinalized, so every Query with a private
  // statement must already be destroyed.
  for (auto& [sql, cached] : cache_) sqlite3_finalize(cached->stmt);
  sqlite3_close(db_);
}

Query Connection::query(std::string_view sql) {
  auto it = cache_.find(sql);
  if (it != cache_.end() && !it->second->in_use) {
    return Query(*this, it->second->stmt, false, &it->second->in_use);
  }
  sqlite3_stmt* stmt = nullptr;
  // Only the first statement in sql is compiled, since no tail pointer is asked for.
  const int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()),
                                    SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
  if (rc != SQLITE_OK) {
    throw DbException("cannot prepare statement: " + last_error() + " [" + std::string(sql) + "]");
  }
  if (it != cache_.end()) {
    // The cached statement is busy further up the stack: use a private one this time.
    return Query(*this, stmt, true, nullptr);
  }
  // Each entry has its own allocation, so the in_use pointer given to the Query stays valid as the
  // map grows.
  auto cached = std::make_unique<CachedStatement>();
  cached->stmt = stmt;
  auto* entry = cached.get();
  cache_.emplace(std::string(sql), std::move(cached));
  return Query(*this, stmt, false, &entry->in_use);
}

Expected<Ok, DbError> Connection::exec_script(std::string_view sql) {
  char* error = nullptr;
  // sqlite3_exec needs a NUL-terminated string, which a string_view does not guarantee.
  const std::string text(sql);
  if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = error != nullptr ? error : last_error();
    // The message is allocated by SQLite and freed here; without one, the connection's last error
    // is used.
    sqlite3_free(error);
    return unexpected(DbError{message});
  }
  return Ok{};
}

std::int64_t Connection::changes() const { return sqlite3_changes64(db_); }

std::string Connection::last_error() const { return sqlite3_errmsg(db_); }

}  // namespace vantoro::db
