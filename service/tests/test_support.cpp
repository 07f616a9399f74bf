/*
 * Helpers for the service tests: rpc values print as their envelope in failure messages, TempDir
 * owns a randomly named folder that it deletes on destruction, and seeded_db opens, migrates and
 * seeds a database.
 */
#include "test_support.h"

#include <gtest/gtest.h>

#include <random>

#include "db/migrations.h"
#include "rpc/envelope.h"
#include "seed/seed.h"

namespace vantoro::rpc {
void PrintTo(const Value& value, std::ostream* out) { *out << encode_envelope(value).dump(); }
}  // namespace vantoro::rpc

namespace vantoro::testing {

TempDir::TempDir() {
  std::random_device random;
  path_ = std::filesystem::temp_directory_path() /
          ("vantoro-service-test-" + std::to_string(random()) + std::to_string(random()));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::unique_ptr<db::Connection> seeded_db(const std::string& path) {
  auto db = db::Connection::open(path);
  if (!db) {
    ADD_FAILURE() << db.error().message;
    return nullptr;
  }
  auto migrated = db::migrate(**db, db::service_migrations());
  // A failed migration or seed is recorded as a test failure but the connection is still returned.
  if (!migrated) ADD_FAILURE() << migrated.error().message;
  auto seeded = seed::seed_if_empty(**db);
  if (!seeded) ADD_FAILURE() << seeded.error().message;
  return std::move(db).value();
}

}  // namespace vantoro::testing
