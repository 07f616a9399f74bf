/*
 * Table tests for the request helpers. callback_query picks the query out of the first line of one
 * received chunk, is_failure_query and answer_for choose between two shared answer strings,
 * decode_utf8_lossy turns any bytes into text, and http_answer frames a status and a body. Each
 * row pins behaviour byte for byte, so every table is a contract a change to these helpers must
 * keep.
 */
#include "callback_request.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vantoro::sign_in_listener {
namespace {

using namespace std::string_literals;

// The query is everything after "/callback?" up to the next white space on the decoded first line.
// The method must be exactly GET and the path exactly /callback in origin form, so a trailing
// slash, an absolute URL or lower-case get all give nullopt.
TEST(CallbackQuery, TakesTheQueryOfAGetForCallbackFromTheFirstLine) {
  struct Case {
    std::string received;
    std::optional<std::string> query;
  };
  // Rows hold std::string so that embedded NUL and invalid bytes survive. The NUL row needs the s
  // suffix, because a plain literal converted through const char* would stop at the NUL.
  const Case cases[] = {
      {"GET /callback?code=abc HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", "code=abc"},
      {"GET /callback?error=access_denied HTTP/1.1\r\n\r\n", "error=access_denied"},
      {"GET /callback?code=1&error=x HTTP/1.1\r\n", "code=1&error=x"},
      {"GET /callback? HTTP/1.1\r\n", ""},
      // the query is taken byte for byte, not decoded
      {"GET /callback?code=%41+b&state=x%2Fy#frag HTTP/1.1\r\n", "code=%41+b&state=x%2Fy#frag"},
      // the HTTP version is ignored, and may be missing
      {"GET /callback?code=1 HTTP/9.9\r\n", "code=1"},
      {"GET /callback?code=1", "code=1"},
      {"GET /callback?code=1\n", "code=1"},
      {"GET /callback?code=1\r", "code=1"},
      // any Unicode white space separates the fields
      {"  GET\t/callback?code=1\x0B\x0CHTTP/1.1\r\n", "code=1"},
      {"GET\xC2\xA0/callback?code=1", "code=1"},
      {"GET\xE3\x80\x80/callback?code=1\xE2\x80\xA8rest", "code=1"},
      // invalid UTF-8 is replaced, not rejected
      {"GET /callback?code=\xFF\xC3(x HTTP/1.1\r\n", "code=\xEF\xBF\xBD\xEF\xBF\xBD(x"},
      // unusable: other paths, methods, letter case, shapes
      {"GET /callback HTTP/1.1\r\n", std::nullopt},
      {"GET /callback/?code=1 HTTP/1.1\r\n", std::nullopt},
      {"GET /favicon.ico HTTP/1.1\r\n", std::nullopt},
      {"GET http://127.0.0.1/callback?code=1 HTTP/1.1\r\n", std::nullopt},
      {"POST /callback?code=1 HTTP/1.1\r\n", std::nullopt},
      {"get /callback?code=1 HTTP/1.1\r\n", std::nullopt},
      {"GET\n/callback?code=1", std::nullopt},
      {"\0GET /callback?code=1"s, std::nullopt},
      {"GET", std::nullopt},
      {"", std::nullopt},
      {"\r\n\r\n", std::nullopt},
      {"\xFF\xFE\xFD", std::nullopt},
      // only the first line counts
      {"POST /x HTTP/1.1\r\n\r\nGET /callback?code=1 HTTP/1.1\r\n", std::nullopt},
  };
  // PrintToString escapes the bytes, so a failing row with control or invalid bytes stays readable
  // in the output.
  for (const Case& c : cases) {
    EXPECT_EQ(callback_query(c.received), c.query) << testing::PrintToString(c.received);
  }
}

// A query is a failure when any piece split on '&' begins with "error=". The match is case
// sensitive and needs the equals sign, and ';' does not split pieces, as the last rows show.
TEST(CallbackQuery, FailureWhenAnyPieceStartsWithError) {
  struct Case {
    const char* query;
    bool failure;
  };
  const Case cases[] = {
      {"error=access_denied", true},
      {"code=1&error=x", true},
      {"code=1&&error=", true},
      {"code=abc", false},
      {"", false},
      {"xerror=1", false},
      {"code=error=1", false},
      {"error", false},
      {"ERROR=x", false},
      {"code=1;error=x", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_failure_query(c.query), c.failure) << c.query;
    // answer_for returns a reference to one of two shared strings, so the row compares addresses
    // rather than contents, like the fuzzer does.
    EXPECT_EQ(&answer_for(c.query), c.failure ? &failure_answer() : &success_answer()) << c.query;
  }
}

// The rows fix how many copies of r each invalid stretch becomes: one for a lone continuation
// byte, two for an overlong two-byte form, three for a surrogate, and one for a truncated
// sequence. Decoding resumes at the next byte that can start a sequence, so a valid sequence after
// a truncated one is kept.
TEST(DecodeUtf8Lossy, ReplacesEachMaximalInvalidSubsequence) {
  const std::string r = "\xEF\xBF\xBD";
  struct Case {
    std::string bytes;
    std::string text;
  };
  const Case cases[] = {
      {"plain ascii", "plain ascii"},
      {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x93\x96", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x93\x96"},
      {"\x80", r},
      {"\xC0\xAF", r + r},                  // overlong
      {"\xE0\x80\xAF", r + r + r},          // overlong three-byte form
      {"\xED\xA0\x80", r + r + r},          // surrogate
      {"\xF4\x90\x80\x80", r + r + r + r},  // beyond U+10FFFF
      {"\xE2\x82", r},                      // truncated at the end
      {"\xF0\x9F\x93"
       "A",
       r + "A"},                                     // truncated before ASCII
      {"\xE2\x82\xE2\x82\xAC", r + "\xE2\x82\xAC"},  // truncated before a valid sequence
      {"a\xFF"
       "b",
       "a" + r + "b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decode_utf8_lossy(c.bytes), c.text) << testing::PrintToString(c.bytes);
  }
}

// Splits an answer into head and body and checks the framing every answer shares.
std::string body_of(const std::string& answer, const std::string& status) {
  // The expected Content-Length is computed from the body actually found after the blank line, so
  // a miscounted length in http_answer shows up as a head mismatch.
  const auto blank = answer.find("\r\n\r\n");
  EXPECT_NE(blank, std::string::npos);
  const std::string head = answer.substr(0, blank);
  const std::string body = answer.substr(blank + 4);
  EXPECT_EQ(head, "HTTP/1.1 " + status +
                      "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                      std::to_string(body.size()) +
                      "\r\nCache-Control: no-store\r\nConnection: close");
  return body;
}

// Both HTML pages share every byte up to the heading, and only the heading and paragraph differ.
// Not-found has a plain text body under the same header lines.
TEST(Answers, AreByteExactWithContentLengthInBytes) {
  const std::string head =
      "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
      "content=\"width=device-width, initial-scale=1\"><title>Vantoro</title><style>"
      "body{margin:0;min-height:100vh;display:grid;place-items:center;background:#0b0b0b;"
      "color:#f5f2ea;font:16px/1.6 system-ui,sans-serif}main{max-width:420px;padding:32px 24px;"
      "text-align:center}h1{margin:0 0 8px;font-size:1.4rem}p{margin:0;color:#b8b2a7}"
      "</style></head><body><main><h1>";
  EXPECT_EQ(body_of(success_answer(), "200 OK"),
            head +
                "You're signed in</h1><p>Return to the Vantoro app. You can close this "
                "tab.</p></main></body></html>");
  EXPECT_EQ(body_of(failure_answer(), "200 OK"),
            head +
                "Sign-in didn't finish</h1><p>Return to the Vantoro app to try again. You "
                "can close this tab.</p></main></body></html>");
  EXPECT_EQ(body_of(not_found_answer(), "404 Not Found"), "Not found");

  // Content-Length counts bytes, not characters.
  EXPECT_EQ(body_of(http_answer("200 OK", "\xC3\xA9t\xC3\xA9"), "200 OK").size(), 5u);
  EXPECT_NE(http_answer("200 OK", "\xC3\xA9t\xC3\xA9").find("Content-Length: 5\r\n"),
            std::string::npos);
}

}  // namespace
}  // namespace vantoro::sign_in_listener
