#include "http/service_handler.h"

#include <cstdio>
#include <optional>
#include <string>

#include "rpc/envelope.h"
#include "rpc/error.h"
#include "util/percent_decode.h"

namespace vantoro::http {

namespace {

constexpr std::string_view kRpcPrefix = "/rpc/";

Response envelope_response(int status, const rpc::Value& value) {
  Response response;
  response.status = status;
  response.set_header("content-type", "application/json");
  response.set_header("cache-control", "no-store");
  response.body = rpc::write_envelope(value);
  return response;
}

Response error_response(const rpc::RpcError& error) {
  return envelope_response(error.status, rpc::to_record(error));
}

}  // namespace

std::size_t json_nesting_depth(std::string_view text, std::size_t limit) {
  std::size_t depth = 0;
  std::size_t deepest = 0;
  bool in_string = false;
  bool escaped = false;
  for (char c : text) {
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > deepest) {
        deepest = depth;
        if (deepest > limit) return deepest;
      }
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

ServiceHandler::ServiceHandler(db::Pool& pool, const rpc::Registry& registry, CorsPolicy cors,
                               rpc::IdentityResolver resolver)
    : pool_(pool), registry_(registry), cors_(std::move(cors)), resolver_(std::move(resolver)) {}

ServiceHandler::ServiceHandler(db::Connection& db, const rpc::Registry& registry, CorsPolicy cors,
                               rpc::IdentityResolver resolver)
    : own_pool_(std::make_unique<db::Pool>(db)),
      pool_(*own_pool_),
      registry_(registry),
      cors_(std::move(cors)),
      resolver_(std::move(resolver)) {}

std::optional<std::string> cookie_value(std::string_view header, std::string_view name) {
  while (!header.empty()) {
    auto end = header.find(';');
    auto pair = header.substr(0, end);
    header = end == std::string_view::npos ? std::string_view() : header.substr(end + 1);
    while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
    auto eq = pair.find('=');
    if (eq == std::string_view::npos || pair.substr(0, eq) != name) continue;
    auto value = pair.substr(eq + 1);
    while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    return std::string(value);
  }
  return std::nullopt;
}

void ServiceHandler::mount(Routes routes) { routes_.push_back(std::move(routes)); }

void ServiceHandler::read_session_cookie(std::string name) { session_cookie_ = std::move(name); }

void ServiceHandler::apply_cors(const Request& request, Response& response) const {
  cors_.apply(request, response);
  if (!response.deferred) return;
  // The answer made later gets the same headers; only the origin is needed for them.
  Request origin_only;
  origin_only.headers.push_back({"origin", std::string(request.header("origin"))});
  auto finish = std::move(response.deferred->finish);
  response.deferred->finish = [this, origin_only = std::move(origin_only),
                               finish = std::move(finish)]() {
    auto later = finish();
    apply_cors(origin_only, later);
    return later;
  };
}

Response ServiceHandler::handle(const Request& request) {
  if (request.method == "OPTIONS") return cors_.preflight(request);

  std::string_view path = request.target;
  if (auto q = path.find_first_of("?#"); q != std::string_view::npos) path = path.substr(0, q);

  std::optional<Response> response;
  if (path.substr(0, kRpcPrefix.size()) == kRpcPrefix) {
    response = handle_rpc(request, path.substr(kRpcPrefix.size()));
  } else {
    for (const auto& routes : routes_) {
      response = routes(request);
      if (response) break;
    }
  }
  if (!response) {
    response = error_response(rpc::RpcError::not_found("Nothing is served at this address."));
  }
  apply_cors(request, *response);
  return std::move(*response);
}

Response ServiceHandler::handle_rpc(const Request& request, std::string_view path) {
  const auto slash = path.find('/');
  std::optional<std::string> ns;
  std::optional<std::string> name;
  if (slash != std::string_view::npos && path.find('/', slash + 1) == std::string_view::npos) {
    ns = percent_decode(path.substr(0, slash));
    name = percent_decode(path.substr(slash + 1));
  }
  const rpc::Procedure* procedure =
      ns && name && !ns->empty() && !name->empty() ? registry_.find(*ns, *name) : nullptr;
  if (procedure == nullptr) {
    const std::string shown = ns && name ? *ns + "." + *name : std::string(path);
    return error_response(rpc::RpcError::not_found("No procedure named " + shown + "."));
  }
  if (request.method != "POST") {
    auto response = error_response(rpc::RpcError::of(
        "METHOD_NOT_SUPPORTED", "Procedures are called with POST, not " + request.method + "."));
    response.set_header("allow", "POST, OPTIONS");
    return response;
  }

  rpc::Value input;
  const bool empty_body = request.body.find_first_not_of(" \t\r\n") == std::string::npos;
  if (!empty_body) {
    if (json_nesting_depth(request.body, kMaxBodyNesting) > kMaxBodyNesting) {
      return error_response(
          rpc::RpcError::bad_request("Invalid value envelope: nested deeper than " +
                                     std::to_string(kMaxBodyNesting) + " levels"));
    }
    auto body = rpc::Json::parse(request.body, nullptr, false);
    if (body.is_discarded()) {
      return error_response(rpc::RpcError::bad_request("The request body is not valid JSON text."));
    }
    auto decoded = rpc::decode_envelope(body);
    if (!decoded) return error_response(rpc::RpcError::bad_request(decoded.error().message));
    input = std::move(decoded).value();
  }

  std::optional<db::Pool::Lease> lease;
  try {
    lease.emplace(pool_.lease());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vantoro-service: no database connection: %s\n", e.what());
    return error_response(rpc::RpcError::internal());
  }
  rpc::RequestContext context{**lease, std::nullopt, std::nullopt};
  if (request.has_header("authorization")) {
    context.bearer_token = rpc::parse_bearer(request.header("authorization"));
  }
  if (!context.bearer_token && !session_cookie_.empty() && request.has_header("cookie")) {
    context.bearer_token = cookie_value(request.header("cookie"), session_cookie_);
    if (context.bearer_token && context.bearer_token->empty()) context.bearer_token.reset();
  }
  if (context.bearer_token && resolver_) {
    try {
      context.caller = resolver_(**lease, *context.bearer_token);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "vantoro-service: resolving the caller failed: %s\n", e.what());
      return error_response(rpc::RpcError::internal());
    }
  }

  auto result = registry_.call(*procedure, context, input);
  lease.reset();  // the answer is written without holding a connection
  if (!result) return error_response(result.error());
  return envelope_response(200, result.value());
}

Response ServiceHandler::reject(Rejection why, const Request& request) {
  rpc::RpcError error;
  switch (why) {
    case Rejection::kBodyTooLarge:
      error = rpc::RpcError::of("PAYLOAD_TOO_LARGE", "The request body is too large.");
      break;
    case Rejection::kHeaderTooLarge:
      error = rpc::RpcError::of("REQUEST_HEADER_FIELDS_TOO_LARGE",
                                "The request headers are too large.");
      error.status = 431;
      break;
    case Rejection::kMalformed:
      error = rpc::RpcError::bad_request("The request is not valid HTTP.");
      break;
  }
  auto response = error_response(error);
  cors_.apply(request, response);
  response.set_header("connection", "close");
  return response;
}

}  // namespace vantoro::http
