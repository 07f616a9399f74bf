/*
 * Builds every HTML page the service serves. `page` wraps caller-built markup in one document
 * shell with the shared style sheet, and `message_page` is the short form used for error and
 * notice pages. Callers must escape each value they put into `content_html`, because it is
 * inserted as is.
 */
#include "auth/pages.h"

#include "auth/web.h"

namespace vantoro::auth {

namespace {
// Inlined into the style element of every page, so each page carries its own styling and needs no
// second request.
constexpr std::string_view kStyle =
    "body{margin:0;min-height:100vh;display:grid;place-items:center;background:#0b0b0b;"
    "color:#f5f2ea;font:16px/1.6 system-ui,sans-serif}"
    "main{width:min(440px,100%);box-sizing:border-box;padding:32px 24px}"
    "h1{margin:0 0 8px;font-size:1.4rem}h2{font-size:1rem;margin:24px 0 8px}"
    "p{margin:0 0 12px;color:#b8b2a7}"
    "form{margin:0 0 8px}label{display:block;margin:8px 0 4px;font-size:.9rem}"
    "input{width:100%;box-sizing:border-box;padding:10px;border-radius:8px;border:1px solid #444;"
    "background:#141414;color:inherit;font:inherit}"
    "button{width:100%;margin-top:8px;padding:10px 12px;border-radius:8px;border:1px solid #d4a84b;"
    "background:#d4a84b;color:#1a1440;font:inherit;font-weight:600;cursor:pointer;text-align:left}"
    "button.quiet{background:transparent;color:#f5f2ea;border-color:#555}"
    "button small{display:block;font-weight:400}"
    ".error{color:#ff8a80}table{border-collapse:collapse;width:100%}"
    "td,th{border-bottom:1px solid #333;padding:6px;text-align:left;vertical-align:top}"
    "a{color:#d4a84b;word-break:break-all}";
}  // namespace

// Only `title` is escaped here. The shell puts it into the title element with the service suffix,
// and `content_html` goes into the main element unchanged.
std::string page(std::string_view title, std::string_view content_html) {
  std::string out =
      "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
      "content=\"width=device-width, initial-scale=1\"><title>";
  out += html_escape(title);
  out += " · Vantoro</title><style>";
  out += kStyle;
  out += "</style></head><body><main>";
  out += content_html;
  out += "</main></body></html>";
  return out;
}

std::string message_page(std::string_view heading, std::string_view text) {
  // The heading is escaped twice over, once for the title and once for the h1, because each use
  // goes through its own escape.
  return page(heading, "<h1>" + html_escape(heading) + "</h1><p>" + html_escape(text) + "</p>");
}

}  // namespace vantoro::auth
