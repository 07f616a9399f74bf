#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.h"
#include "db/pool.h"
#include "http/cors.h"
#include "http/message.h"
#include "rpc/context.h"
#include "rpc/registry.h"

namespace vantoro::http {

// Deepest nesting of arrays and records a request body may have.
inline constexpr std::size_t kMaxBodyNesting = 64;

// Answers the requests of one area of the service (the sign-in endpoints and pages, …);
// nothing for requests that are not its own.
using Routes = std::function<std::optional<Response>(const Request&)>;

// Routes requests: POST /rpc/<namespace>/<procedure> to the registry, OPTIONS to the CORS
// preflight, other paths to the mounted routes in mounting order, anything else to a
// NOT_FOUND error record. Every answer carries the CORS headers for an allowed origin.
// Thread-safe once set up: a procedure call leases a database connection of its own from the
// pool (the resolver gets the same one); mounted routes guard their own state.
class ServiceHandler : public Handler {
 public:
  ServiceHandler(db::Pool& pool, const rpc::Registry& registry, CorsPolicy cors,
                 rpc::IdentityResolver resolver = {});
  // Every procedure call uses this one connection in turn.
  ServiceHandler(db::Connection& db, const rpc::Registry& registry, CorsPolicy cors,
                 rpc::IdentityResolver resolver = {});

  // Adds routes for paths outside /rpc/ (before the server starts).
  void mount(Routes routes);
  // A request without a bearer token is identified by the session token in this cookie.
  void read_session_cookie(std::string name);

  Response handle(const Request& request) override;
  Response reject(Rejection why, const Request& request) override;

 private:
  Response handle_rpc(const Request& request, std::string_view path);
  void apply_cors(const Request& request, Response& response) const;

  std::unique_ptr<db::Pool> own_pool_;  // when made with one connection
  db::Pool& pool_;
  const rpc::Registry& registry_;
  CorsPolicy cors_;
  rpc::IdentityResolver resolver_;
  std::vector<Routes> routes_;
  std::string session_cookie_;
};

// The value of a cookie of a Cookie header, or nothing.
std::optional<std::string> cookie_value(std::string_view cookie_header, std::string_view name);

// Depth of the deepest array/record nesting in JSON text (strings skipped); stops counting
// once `limit` is exceeded.
std::size_t json_nesting_depth(std::string_view text, std::size_t limit);

}  // namespace vantoro::http
