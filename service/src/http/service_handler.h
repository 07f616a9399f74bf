#pragma once

#include <cstddef>
#include <string_view>

#include "db/connection.h"
#include "http/cors.h"
#include "http/message.h"
#include "rpc/context.h"
#include "rpc/registry.h"

namespace vantoro::http {

// Deepest nesting of arrays and records a request body may have.
inline constexpr std::size_t kMaxBodyNesting = 64;

// Routes requests: POST /rpc/<namespace>/<procedure> to the registry, OPTIONS to the CORS
// preflight, anything else to a NOT_FOUND error record. Every answer carries the CORS headers
// for an allowed origin.
class ServiceHandler : public Handler {
 public:
  ServiceHandler(db::Connection& db, const rpc::Registry& registry, CorsPolicy cors,
                 rpc::IdentityResolver resolver = {});

  Response handle(const Request& request) override;
  Response reject(Rejection why, const Request& request) override;

 private:
  Response handle_rpc(const Request& request, std::string_view path);

  db::Connection& db_;
  const rpc::Registry& registry_;
  CorsPolicy cors_;
  rpc::IdentityResolver resolver_;
};

// Depth of the deepest array/record nesting in JSON text (strings skipped); stops counting
// once `limit` is exceeded.
std::size_t json_nesting_depth(std::string_view text, std::size_t limit);

}  // namespace vantoro::http
