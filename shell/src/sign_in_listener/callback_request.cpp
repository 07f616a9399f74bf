/*
 * Handles the browser's request to the local sign-in callback: it finds the query in the request
 * line and builds the fixed HTTP replies. The received bytes are first made into valid UTF-8. The
 * first line is then split on Unicode white space, and only a GET whose target starts with
 * "/callback?" yields a query. The query chooses between a success page and a failure page. Each
 * reply is built once into a function-local static and reused afterwards.
 */
#include "callback_request.hpp"

#include <cstddef>
#include <cstdint>

namespace vantoro::sign_in_listener {
namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

constexpr std::string_view kPageStyle =
    "body{margin:0;min-height:100vh;display:grid;place-items:center;background:#0b0b0b;color:"
    "#f5f2ea;font:16px/1.6 system-ui,sans-serif}main{max-width:420px;padding:32px "
    "24px;text-align:center}h1{margin:0 0 8px;font-size:1.4rem}p{margin:0;color:#b8b2a7}";

// Unicode White_Space, given the code point that starts at `text[i]` (valid UTF-8); returns
// the length in bytes of the white space there, or 0.
std::size_t white_space_length(std::string_view text, std::size_t i) {
  // There is no bounds check here; the reads below are guarded by `left`.
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
  const std::size_t left = text.size() - i;
  const unsigned char b0 = byte(0);
  // ASCII tab through carriage return, and space.
  if ((b0 >= 0x09 && b0 <= 0x0D) || b0 == 0x20) return 1;
  // The two-byte forms of U+0085 and U+00A0.
  if (b0 == 0xC2 && left >= 2 && (byte(1) == 0x85 || byte(1) == 0xA0)) return 2;
  if (left < 3) return 0;
  // This is computed before the lead byte is known to start a three-byte sequence, but it is only
  // used after the check below. `left >= 3` keeps the reads in range.
  const std::uint32_t cp = (static_cast<std::uint32_t>(b0 & 0x0F) << 12) |
                           (static_cast<std::uint32_t>(byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
  if ((b0 & 0xF0) != 0xE0) return 0;
  const bool space = cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 ||
                     cp == 0x2029 || cp == 0x202F || cp == 0x205F || cp == 0x3000;
  return space ? 3 : 0;
}

}  // namespace

// The length is the body's byte count. Connection: close means the listener needs no keep-alive
// handling, and no-store keeps the browser from caching the reply.
std::string http_answer(std::string_view status, std::string_view body) {
  std::string answer;
  answer.reserve(160 + body.size());
  answer += "HTTP/1.1 ";
  answer += status;
  answer += "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: ";
  answer += std::to_string(body.size());
  answer += "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n";
  answer += body;
  return answer;
}

// Applies the well-formed UTF-8 ranges. After E0 the next byte must be at least A0 (no overlongs),
// after ED at most 9F (no surrogates), after F0 at least 90, and after F4 at most 8F (nothing
// above U+10FFFF). Only the first continuation byte has a narrowed range.
std::string decode_utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  const std::size_t n = bytes.size();
  auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  while (i < n) {
    const unsigned char lead = at(i);
    if (lead < 0x80) {
      out += static_cast<char>(lead);
      ++i;
      continue;
    }
    std::size_t needed = 0;
    unsigned char lower = 0x80;
    unsigned char upper = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      needed = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      needed = 2;
      if (lead == 0xE0) lower = 0xA0;
      if (lead == 0xED) upper = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      needed = 3;
      if (lead == 0xF0) lower = 0x90;
      if (lead == 0xF4) upper = 0x8F;
    } else {
      // C0, C1, F5–FF and stray continuation bytes each become one replacement character.
      out += kReplacementCharacter;
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    bool complete = true;
    for (std::size_t k = 0; k < needed; ++k, ++j) {
      // For example, E2 82 followed by 41 fails at 41. The E2 82 pair becomes one replacement, and
      // 41 is decoded on the next pass as 'A'.
      if (j >= n || at(j) < lower || at(j) > upper) {
        complete = false;
        break;
      }
      lower = 0x80;
      upper = 0xBF;
    }
    if (complete) {
      out.append(bytes.substr(i, j - i));
    } else {
      // The maximal invalid prefix becomes one replacement; the offending byte starts anew.
      out += kReplacementCharacter;
    }
    // On failure `j` points at the offending byte, which has not been consumed.
    i = j;
  }
  return out;
}

std::optional<std::string> callback_query(std::string_view received) {
  // Decoding first guarantees the returned query is valid UTF-8.
  const std::string text = decode_utf8_lossy(received);
  std::string_view line = text;
  // Only the first line counts, without its carriage return. Text with no newline is treated as a
  // single line.
  if (const std::size_t newline = line.find('\n'); newline != std::string_view::npos) {
    line = line.substr(0, newline);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  }

  // The first two white-space separated fields.
  std::string_view fields[2];
  std::size_t found = 0;
  std::size_t i = 0;
  // Leading white space is skipped, and everything after the second field, such as the HTTP
  // version, is ignored.
  while (i < line.size() && found < 2) {
    if (const std::size_t space = white_space_length(line, i); space > 0) {
      i += space;
      continue;
    }
    const std::size_t start = i;
    while (i < line.size() && white_space_length(line, i) == 0) ++i;
    fields[found++] = line.substr(start, i - start);
  }
  constexpr std::string_view kPrefix = "/callback?";
  // Both the method and the prefix are case-sensitive. "GET /callback?code=abc HTTP/1.1" gives
  // "code=abc", while "GET /callback HTTP/1.1" gives nothing.
  if (found < 2 || fields[0] != "GET" || !fields[1].starts_with(kPrefix)) return std::nullopt;
  return std::string(fields[1].substr(kPrefix.size()));
}

// True when any &-separated parameter begins with "error=". For example, "code=1&error=x" is true,
// "state=error=x" is false, and an empty query is false.
bool is_failure_query(std::string_view query) {
  while (true) {
    const std::size_t amp = query.find('&');
    if (query.substr(0, amp).starts_with("error=")) return true;
    if (amp == std::string_view::npos) return false;
    query.remove_prefix(amp + 1);
  }
}

// The heading and message are inserted as they are; the callers in this file pass only fixed text.
std::string result_page(std::string_view heading, std::string_view message) {
  std::string page;
  page +=
      "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
      "content=\"width=device-width, initial-scale=1\"><title>Vantoro</title><style>";
  page += kPageStyle;
  page += "</style></head><body><main><h1>";
  page += heading;
  page += "</h1><p>";
  page += message;
  page += "</p></main></body></html>";
  return page;
}

// The static is built on the first call, and C++ makes that initialisation happen once even with
// concurrent callers.
const std::string& success_answer() {
  static const std::string answer = http_answer(
      "200 OK",
      result_page("You're signed in", "Return to the Vantoro app. You can close this tab."));
  return answer;
}

const std::string& failure_answer() {
  static const std::string answer = http_answer(
      "200 OK", result_page("Sign-in didn't finish",
                            "Return to the Vantoro app to try again. You can close this tab."));
  return answer;
}

const std::string& not_found_answer() {
  static const std::string answer = http_answer("404 Not Found", "Not found");
  return answer;
}

// Any query without an error parameter gets the success page, even one that carries no code.
const std::string& answer_for(std::string_view query) {
  return is_failure_query(query) ? failure_answer() : success_answer();
}

}  // namespace vantoro::sign_in_listener
