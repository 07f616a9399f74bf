#pragma once

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "db/connection.h"
#include "rpc/value.h"

namespace vantoro::rpc {
// Shows values in test failures as their envelope.
void PrintTo(const Value& value, std::ostream* out);
}  // namespace vantoro::rpc

namespace vantoro::testing {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Opens a database (":memory:" by default), applies the service's migrations and seeds it.
std::unique_ptr<db::Connection> seeded_db(const std::string& path = ":memory:");

}  // namespace vantoro::testing
