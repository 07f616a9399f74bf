#pragma once

#include <optional>
#include <string>
#include <string_view>

// What the sign-in listener makes of the bytes a browser sends, and what it answers. Pure
// functions: no sockets here.
namespace vantoro::sign_in_listener {

// Decodes `bytes` as UTF-8, replacing each maximal invalid subsequence with U+FFFD.
std::string decode_utf8_lossy(std::string_view bytes);

// The callback query of a usable request: the received bytes, decoded as lossy UTF-8, whose
// first line (up to the first line feed, without a carriage return before it) splits at white
// space into "GET" and a target beginning with "/callback?". The query is the rest of the
// target, not decoded, possibly empty. Nothing for any other request.
std::optional<std::string> callback_query(std::string_view received);

// Whether the callback reports a failure: one of its "&"-separated pieces begins with "error=".
bool is_failure_query(std::string_view query);

// A complete HTTP/1.1 answer: status line, the four fixed headers, CR LF line ends, the body.
std::string http_answer(std::string_view status, std::string_view body);

// The result pages (status 200) and the not-found answer (status 404), complete with headers.
const std::string& success_answer();
const std::string& failure_answer();
const std::string& not_found_answer();

// The answer the browser gets for a callback query.
const std::string& answer_for(std::string_view query);

// The HTML of a result page with the given heading and message.
std::string result_page(std::string_view heading, std::string_view message);

}  // namespace vantoro::sign_in_listener
