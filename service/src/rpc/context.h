#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "db/connection.h"
#include "rpc/error.h"
#include "util/expected.h"

namespace vantoro::rpc {

// Who is calling: the signed-in user a bearer token stands for.
struct Caller {
  std::string user_id;
};

// Turns a bearer token into the caller it belongs to, or nothing when the token names no
// live session. The accounts module supplies it; without one every caller is anonymous.
using IdentityResolver =
    std::function<std::optional<Caller>(db::Connection&, std::string_view token)>;

// What a procedure knows about the request it serves.
struct RequestContext {
  db::Connection& db;
  // The token of an "Authorization: Bearer <token>" header, when one was sent.
  std::optional<std::string> bearer_token;
  // The caller the token resolved to; absent for anonymous calls and unknown tokens.
  std::optional<Caller> caller;

  // The caller, or UNAUTHORIZED for procedures that need a signed-in user.
  Expected<const Caller*, RpcError> require_user() const {
    if (!caller) return unexpected(RpcError::unauthorized("Sign in to continue."));
    return &*caller;
  }
  // The caller's id or nothing.
  std::optional<std::string_view> user_id() const {
    if (!caller) return std::nullopt;
    return std::string_view(caller->user_id);
  }
};

// Extracts the token of an Authorization header value of the form "Bearer <token>" (scheme
// name in any letter case); nothing for other schemes or an empty token.
std::optional<std::string> parse_bearer(std::string_view header_value);

}  // namespace vantoro::rpc
