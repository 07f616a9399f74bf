// vantoro-service: the reference Vantoro service on 127.0.0.1.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/options.h"
#include "db/connection.h"
#include "db/migrations.h"
#include "http/cors.h"
#include "http/server.h"
#include "http/service_handler.h"
#include "procedures/procedures.h"
#include "rpc/registry.h"
#include "seed/seed.h"

namespace {

std::optional<std::string> getenv_value(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vantoro;
  std::vector<std::string_view> args(argv + 1, argv + argc);
  auto options = app::parse_options(args, getenv_value);
  if (!options) {
    std::fprintf(stderr, "vantoro-service: %s\n\n%s", options.error().c_str(),
                 app::usage_text().c_str());
    return 2;
  }
  if (options->help) {
    std::fputs(app::usage_text().c_str(), stdout);
    return 0;
  }

  std::error_code ec;
  std::filesystem::create_directories(options->data_dir, ec);
  if (ec) {
    std::fprintf(stderr, "vantoro-service: cannot create the data folder %s: %s\n",
                 options->data_dir.c_str(), ec.message().c_str());
    return 1;
  }
  const auto db_path = (options->data_dir / "vantoro.db").string();
  auto db = db::Connection::open(db_path);
  if (!db) {
    std::fprintf(stderr, "vantoro-service: %s\n", db.error().message.c_str());
    return 1;
  }
  auto migrated = db::migrate(**db, db::service_migrations());
  if (!migrated) {
    std::fprintf(stderr, "vantoro-service: %s\n", migrated.error().message.c_str());
    return 1;
  }
  if (migrated->to_version != migrated->from_version) {
    std::printf("vantoro-service: database schema %d -> %d\n", migrated->from_version,
                migrated->to_version);
  }
  auto seeded = seed::seed_if_empty(**db);
  if (!seeded) {
    std::fprintf(stderr, "vantoro-service: %s\n", seeded.error().message.c_str());
    return 1;
  }
  if (seeded->seeded) {
    std::printf("vantoro-service: seeded %d users, %d works, %d chapters into %s\n", seeded->users,
                seeded->works, seeded->chapters, db_path.c_str());
  }
  if (options->seed_only) return 0;

  rpc::Registry registry;
  procedures::register_all(registry);
  http::ServiceHandler handler(**db, registry, http::CorsPolicy(options->allow_origins));
  http::ServerOptions server_options;
  server_options.port = options->port;
  http::Server server(handler, server_options);
  auto port = server.listen();
  if (!port) {
    std::fprintf(stderr, "vantoro-service: %s\n", port.error().c_str());
    return 1;
  }
  server.stop_on_signals();
  std::printf("vantoro-service: listening on http://127.0.0.1:%u%s\n", static_cast<unsigned>(*port),
              options->dev ? " (development run)" : "");
  std::fflush(stdout);
  server.run();
  std::printf("vantoro-service: stopped\n");
  return 0;
}
