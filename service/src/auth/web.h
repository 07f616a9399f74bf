#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "http/message.h"

namespace vantoro::auth {

using Json = nlohmann::json;

// Path of a request target, without its query.
std::string_view target_path(std::string_view target);
// Parameters of a query string or of an application/x-www-form-urlencoded body ("+" is a
// space); the first value of a repeated name wins. Nothing when an escape is malformed.
std::optional<std::map<std::string, std::string>> parse_params(std::string_view text);
// Parameters of a request target's query (none when it has no query).
std::optional<std::map<std::string, std::string>> query_params(std::string_view target);
// Percent-encodes a query value (unreserved characters stay as they are).
std::string url_encode(std::string_view text);

// The origin of an absolute http(s) or vantoro address: scheme://host[:port] in lower case,
// without a default port; nothing for other addresses.
std::optional<std::string> origin_of(std::string_view url);

// Escapes text for HTML content and attribute values.
std::string html_escape(std::string_view text);

// JSON answers of the authentication endpoints.
http::Response json_response(int status, const Json& body);
// An error answer {code, message}.
http::Response json_error(int status, std::string_view code, std::string_view message);
// An HTML page answer (never cached).
http::Response html_response(int status, std::string body);
// A redirect (303 See Other: the browser follows it with GET).
http::Response redirect_response(std::string location);

// An answer that waits for slow work (see http::Deferred).
http::Response deferred_response(std::function<void()> work,
                                 std::function<http::Response()> finish);

// A Set-Cookie value: HttpOnly, SameSite=Lax, Path=/; a max age of 0 deletes the cookie.
std::string cookie_header(std::string_view name, std::string_view value, long max_age_seconds);

}  // namespace vantoro::auth
