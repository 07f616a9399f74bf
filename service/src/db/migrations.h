#pragma once

#include <span>
#include <string_view>

#include "db/connection.h"

namespace vantoro::db {

// One numbered schema change. Versions start at 1 and rise by one; a migration, once shipped,
// is never edited: later changes are new migrations.
struct Migration {
  int version;
  std::string_view name;
  std::string_view sql;
};

// The service's migrations, oldest first.
std::span<const Migration> service_migrations();

// Version recorded in schema_migrations (0 for a database that has none).
int schema_version(Connection& connection);

struct MigrationReport {
  int from_version = 0;
  int to_version = 0;
};

// Applies every migration newer than the database's version, each in its own transaction
// together with its schema_migrations row. Refuses a database whose version is newer than the
// newest known migration. A failing migration leaves the database at the version before it.
Expected<MigrationReport, DbError> migrate(Connection& connection,
                                           std::span<const Migration> migrations);

}  // namespace vantoro::db
