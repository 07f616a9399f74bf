#pragma once

#include <string>
#include <string_view>

namespace vantoro::auth {

// A whole HTML page of the service. `title` is escaped here; `content_html` is markup the
// caller built with every interpolated value escaped.
std::string page(std::string_view title, std::string_view content_html);

// A page with a heading and one paragraph of text (both escaped here).
std::string message_page(std::string_view heading, std::string_view text);

}  // namespace vantoro::auth
