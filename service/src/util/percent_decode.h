#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantoro {

// How '+' reads: as itself (a path segment) or as a space (a form or query value).
enum class PlusSign { kLiteral, kSpace };

// Decodes %XX escapes; nullopt when a '%' is not followed by two hexadecimal digits.
inline std::optional<std::string> percent_decode(std::string_view text,
                                                 PlusSign plus = PlusSign::kLiteral) {
  const auto hex = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+' && plus == PlusSign::kSpace) {
      out.push_back(' ');
    } else if (c == '%') {
      if (i + 2 >= text.size()) return std::nullopt;
      const int hi = hex(text[i + 1]);
      const int lo = hex(text[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      out.push_back(static_cast<char>(hi * 16 + lo));
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace vantoro
