#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http/message.h"

namespace vantoro::http {

// Origins allowed to call the service from a browser or webview, with credentials.
class CorsPolicy {
 public:
  // The desktop app and the interface's dev server, plus `extra_origins`.
  explicit CorsPolicy(std::vector<std::string> extra_origins = {});

  bool allows(std::string_view origin) const;
  const std::vector<std::string>& origins() const { return origins_; }

  // Adds the CORS headers an answer to an allowed origin carries.
  void apply(const Request& request, Response& response) const;
  // The answer to a preflight (OPTIONS) request.
  Response preflight(const Request& request) const;

 private:
  std::vector<std::string> origins_;
};

// An origin as browsers send it: no trailing slash.
std::string normalize_origin(std::string_view origin);

}  // namespace vantoro::http
