/*
 * Helpers for the authentication endpoints' HTTP handling: splitting request targets, decoding
 * query and form parameters, percent-encoding, reducing an address to its origin, HTML escaping,
 * and building JSON, HTML, redirect, deferred and cookie answers. The functions keep no state, and
 * query_params hands its query text to parse_params for decoding.
 */
#include "auth/web.h"

#include <cctype>

#include "util/percent_decode.h"

namespace vantoro::auth {

namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  // The cast to unsigned char keeps bytes above 127 from reaching std::tolower as negative values,
  // which it does not accept.
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::string_view target_path(std::string_view target) {
  // With neither '?' nor '#' present, find_first_of yields npos and the whole target is the path;
  // "/a?b#c" gives "/a".
  return target.substr(0, target.find_first_of("?#"));
}

std::optional<std::map<std::string, std::string>> parse_params(std::string_view text) {
  std::map<std::string, std::string> params;
  while (!text.empty()) {
    const auto amp = text.find('&');
    const auto piece = text.substr(0, amp);
    // The last piece has no '&', so text becomes empty and the loop ends; in "a=1&&b" the empty
    // middle piece is skipped.
    text = amp == std::string_view::npos ? std::string_view() : text.substr(amp + 1);
    if (piece.empty()) continue;
    const auto eq = piece.find('=');
    // A piece without '=' is all name, with an empty value: "b" gives b="".
    auto name = percent_decode(piece.substr(0, eq), PlusSign::kSpace);
    auto value = percent_decode(
        eq == std::string_view::npos ? std::string_view() : piece.substr(eq + 1), PlusSign::kSpace);
    // One undecodable name or value rejects the whole string rather than dropping that pair.
    if (!name || !value) return std::nullopt;
    // emplace leaves an existing key untouched, so for "x=1&x=2" x stays "1".
    params.emplace(std::move(*name), std::move(*value));
  }
  return params;
}

std::optional<std::map<std::string, std::string>> query_params(std::string_view target) {
  const auto q = target.find('?');
  // A target without a query gives an empty map, not a failure; a fragment is cut off before
  // decoding.
  if (q == std::string_view::npos) return std::map<std::string, std::string>{};
  auto query = target.substr(q + 1);
  query = query.substr(0, query.find('#'));
  return parse_params(query);
}

std::string url_encode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      // High nibble, then low nibble: a space (0x20) becomes "%20". Each byte of a multi-byte
      // UTF-8 character is escaped on its own.
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

std::optional<std::string> origin_of(std::string_view url) {
  const auto scheme_end = url.find("://");
  if (scheme_end == std::string_view::npos) return std::nullopt;
  const auto scheme = lower(url.substr(0, scheme_end));
  if (scheme != "http" && scheme != "https" && scheme != "vantoro") return std::nullopt;
  auto rest = url.substr(scheme_end + 3);
  auto authority = rest.substr(0, rest.find_first_of("/?#"));
  // User information ("user@host") and back-slashes make an address mean different hosts to
  // different readers: such addresses are never anybody's origin.
  if (authority.empty() || authority.find('@') != std::string_view::npos ||
      authority.find('\\') != std::string_view::npos ||
      url.find_first_of(" \t\r\n\\") != std::string_view::npos) {
    return std::nullopt;
  }
  auto host = lower(authority);
  if ((scheme == "http" && host.ends_with(":80")) ||
      (scheme == "https" && host.ends_with(":443"))) {
    host.resize(host.rfind(':'));
  }
  return scheme + "://" + host;
}

std::string html_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

http::Response json_response(int status, const Json& body) {
  http::Response response;
  response.status = status;
  response.set_header("content-type", "application/json");
  response.set_header("cache-control", "no-store");
  // Compact output (indent -1); invalid UTF-8 in strings is replaced with U+FFFD instead of making
  // dump throw.
  response.body = body.dump(-1, ' ', false, Json::error_handler_t::replace);
  return response;
}

http::Response json_error(int status, std::string_view code, std::string_view message) {
  return json_response(status, Json{{"code", code}, {"message", message}});
}

http::Response html_response(int status, std::string body) {
  http::Response response;
  response.status = status;
  response.set_header("content-type", "text/html; charset=utf-8");
  response.set_header("cache-control", "no-store");
  response.set_header("x-frame-options", "DENY");
  // Forms may post only to this service or to a loopback address on any port; pages load nothing
  // but inline styles and cannot be framed.
  response.set_header("content-security-policy",
                      "default-src 'none'; style-src 'unsafe-inline'; form-action 'self' "
                      "http://127.0.0.1:*; frame-ancestors 'none'; base-uri 'none'");
  response.set_header("referrer-policy", "no-referrer");
  response.body = std::move(body);
  return response;
}

http::Response redirect_response(std::string location) {
  http::Response response;
  response.status = 303;
  response.set_header("location", std::move(location));
  response.set_header("cache-control", "no-store");
  response.set_header("referrer-policy", "no-referrer");
  return response;
}

http::Response deferred_response(std::function<void()> work,
                                 std::function<http::Response()> finish) {
  http::Response response;
  // Only the shared Deferred holding both callbacks is set; status, headers and body keep their
  // defaults.
  response.deferred =
      std::make_shared<http::Deferred>(http::Deferred{std::move(work), std::move(finish)});
  return response;
}

std::string cookie_header(std::string_view name, std::string_view value, long max_age_seconds) {
  std::string out(name);
  out += "=";
  out += value;
  // The value is written verbatim, without encoding; Max-Age counts seconds.
  out += "; Path=/; HttpOnly; SameSite=Lax; Max-Age=" + std::to_string(max_age_seconds);
  return out;
}

}  // namespace vantoro::auth
