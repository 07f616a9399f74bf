#pragma once

#include "db/connection.h"
#include "util/expected.h"

namespace vantoro::seed {

struct SeedReport {
  bool seeded = false;  // false when the database already had content
  int users = 0;
  int works = 0;
  int chapters = 0;
};

// Fills a database that has no users yet with the sample catalogue, in one transaction.
// A database that already has users is left alone.
Expected<SeedReport, db::DbError> seed_if_empty(db::Connection& connection);

}  // namespace vantoro::seed
