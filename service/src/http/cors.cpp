/*
 * Keeps a list of exact origin strings that may make credentialed calls, seeded with built-in
 * origins and extended from configuration. apply always sets Vary. It adds the allow headers only
 * when the request's Origin equals an entry byte for byte. preflight reuses apply and adds the
 * method, header and max-age entries only if apply allowed the origin.
 */
#include "http/cors.h"

#include <algorithm>

namespace vantoro::http {

namespace {
constexpr std::string_view kDefaultOrigins[] = {
    "vantoro://app",
    "http://localhost:5173",
    "http://127.0.0.1:5173",
};
}  // namespace

std::string normalize_origin(std::string_view origin) {
  while (!origin.empty() && origin.back() == '/') origin.remove_suffix(1);
  return std::string(origin);
}

CorsPolicy::CorsPolicy(std::vector<std::string> extra_origins) {
  for (auto origin : kDefaultOrigins) origins_.emplace_back(origin);
  for (auto& origin : extra_origins) {
    auto normalized = normalize_origin(origin);
    if (!normalized.empty() && !allows(normalized)) origins_.push_back(std::move(normalized));
  }
}

bool CorsPolicy::allows(std::string_view origin) const {
  return std::find(origins_.begin(), origins_.end(), origin) != origins_.end();
}

void CorsPolicy::apply(const Request& request, Response& response) const {
  // Vary is set even for refused origins, so a cache does not serve one origin's answer to
  // another.
  response.set_header("vary", "Origin");
  const auto origin = request.header("origin");
  if (origin.empty() || !allows(origin)) return;
  response.set_header("access-control-allow-origin", std::string(origin));
  response.set_header("access-control-allow-credentials", "true");
  response.set_header("access-control-expose-headers", "set-auth-token");
}

Response CorsPolicy::preflight(const Request& request) const {
  Response response;
  response.status = 204;
  apply(request, response);
  if (!response.header("access-control-allow-origin").empty()) {
    response.set_header("access-control-allow-methods", "GET, POST, OPTIONS");
    response.set_header("access-control-allow-headers", "authorization, content-type");
    response.set_header("access-control-max-age", "600");
  }
  return response;
}

}  // namespace vantoro::http
