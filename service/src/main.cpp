// vantoro-service: the reference Vantoro service on 127.0.0.1.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/options.h"
#include "auth/auth_service.h"
#include "auth/sample_login.h"
#include "db/connection.h"
#include "db/migrations.h"
#include "db/pool.h"
#include "http/cors.h"
#include "http/server.h"
#include "http/service_handler.h"
#include "procedures/compliance.h"
#include "procedures/procedures.h"
#include "rpc/date_time.h"
#include "rpc/registry.h"
#include "seed/seed.h"

namespace {

std::optional<std::string> getenv_value(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

const char* publish_outcome_text(vantoro::procedures::PublishOutcome outcome, bool blocking) {
  switch (outcome) {
    case vantoro::procedures::PublishOutcome::kPublished:
      return blocking ? "published (blocking)" : "published";
    case vantoro::procedures::PublishOutcome::kUpdated:
      return blocking ? "is now blocking" : "is no longer blocking";
    case vantoro::procedures::PublishOutcome::kUnchanged:
      break;
  }
  return "was already published";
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
  for (const auto& release : options->publish_policies) {
    try {
      const auto outcome = procedures::publish_policy(**db, release, rpc::now_epoch_ms());
      std::printf("vantoro-service: policy %s version %s %s\n", release.document.c_str(),
                  release.version.c_str(), publish_outcome_text(outcome, release.blocking));
    } catch (const db::DbException& e) {
      std::fprintf(stderr, "vantoro-service: publishing a policy failed: %s\n", e.what());
      return 1;
    }
  }
  if (!auth::init_crypto()) {
    std::fprintf(stderr, "vantoro-service: the cryptography library did not start\n");
    return 1;
  }
  // Each sample reader's password comes from its setting (VANTORO_SAMPLE_PASSWORD,
  // VANTORO_SECOND_SAMPLE_PASSWORD; make run sets the ones in docs/service.md); without it a
  // random one is made. Shown once, stored only hashed.
  for (const auto& reader : auth::kSampleReaders) {
    auto sample_login =
        auth::seed_sample_login(**db, reader.user_id, getenv_value(reader.password_setting),
                                auth::PasswordCost::interactive(), rpc::now_epoch_ms());
    if (!sample_login) {
      std::fprintf(stderr, "vantoro-service: %s\n", sample_login.error().c_str());
      return 1;
    }
    if (*sample_login) {
      std::printf("vantoro-service: sample login: %s with the password %s\n",
                  (*sample_login)->email.c_str(), (*sample_login)->password.c_str());
    }
  }
  if (options->seed_only) return 0;

  // Every network thread works with connections of its own from here on.
  db::Pool pool(db_path);
  pool.adopt(std::move(db).value());
  rpc::Registry registry;
  procedures::register_all(registry);
  http::CorsPolicy cors(options->allow_origins);
  auth::AuthOptions auth_options;
  auth_options.dev = options->dev;
  auth_options.app_origins = cors.origins();
  auth::AuthService auth(pool, auth_options);
  http::ServiceHandler handler(pool, registry, cors,
                               [&auth](db::Connection& connection, std::string_view token) {
                                 return auth.resolve(connection, token);
                               });
  handler.mount([&auth](const http::Request& request) { return auth.route(request); });
  handler.read_session_cookie(std::string(auth::AuthService::kSessionCookie));
  http::ServerOptions server_options;
  server_options.port = options->port;
  http::Server server(handler, server_options);
  auto port = server.listen();
  if (!port) {
    std::fprintf(stderr, "vantoro-service: %s\n", port.error().c_str());
    return 1;
  }
  auth.set_public_base("http://127.0.0.1:" + std::to_string(*port));
  server.stop_on_signals();
  std::printf("vantoro-service: listening on http://127.0.0.1:%u%s\n", static_cast<unsigned>(*port),
              options->dev ? " (development run)" : "");
  std::fflush(stdout);
  server.run();
  std::printf("vantoro-service: stopped\n");
  return 0;
}
