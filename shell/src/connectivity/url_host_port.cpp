/*
 * Extracts the host and port an absolute URL names, following the WHATWG URL parsing steps only as
 * far as scheme, authority, host and port go. extract_host_port strips the input, reads and
 * lower-cases the scheme, hands file URLs to file_url_host, and otherwise cuts out the authority,
 * drops the userinfo before the last '@' and splits host from port at the first colon outside
 * brackets. parse_host then chooses the host form: a bracketed IPv6 address through parse_ipv6 and
 * serialize_ipv6, an opaque host for non-special schemes, or a percent-decoded, lower-cased ASCII
 * domain that becomes dotted-decimal IPv4 when its last label is numeric. Any failure along the
 * way yields nothing, never a partial result.
 */
#include "url_host_port.hpp"

#include <array>
#include <cstddef>
#include <utility>
#include <vector>

namespace vantoro::connectivity {
namespace {

bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ascii_hex(char c) {
  return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
int hex_value(char c) {
  if (is_ascii_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}
char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool is_special_scheme(std::string_view scheme) {
  return scheme == "ftp" || scheme == "file" || scheme == "http" || scheme == "https" ||
         scheme == "ws" || scheme == "wss";
}

// Leading and trailing C0 controls and spaces are dropped; tabs and newlines anywhere are removed.
std::string strip_input(std::string_view url) {
  // The cast makes bytes of 0x80 and above compare as large values rather than negative ones, so
  // they are kept and not stripped as controls.
  auto is_c0_or_space = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!url.empty() && is_c0_or_space(url.front())) url.remove_prefix(1);
  while (!url.empty() && is_c0_or_space(url.back())) url.remove_suffix(1);
  std::string out;
  out.reserve(url.size());
  for (char c : url) {
    if (c != '\t' && c != '\n' && c != '\r') out.push_back(c);
  }
  return out;
}

bool is_forbidden_host_code_point(char c) {
  switch (c) {
    case '\0':
    case '\t':
    case '\n':
    case '\r':
    case ' ':
    case '#':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|':
      return true;
    default:
      return false;
  }
}

// Domains also refuse every other C0 control, DEL and '%', which is present here only as an
// undecodable escape or as the result of decoding "%25".
bool is_forbidden_domain_code_point(char c) {
  const auto u = static_cast<unsigned char>(c);
  return is_forbidden_host_code_point(c) || u <= 0x1F || c == '%' || u == 0x7F;
}

// ---- IPv4 -------------------------------------------------------------------------------

// Parses one part of an IPv4 host: decimal, 0x-prefixed hexadecimal or 0-prefixed octal.
// Values are saturated well above 2^32 so that overflow still reads as "too large".
std::optional<std::uint64_t> parse_ipv4_number(std::string_view part) {
  // An empty part, as in "1..2", is never a number.
  if (part.empty()) return std::nullopt;
  int radix = 10;
  if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
    part.remove_prefix(2);
    radix = 16;
  } else if (part.size() >= 2 && part[0] == '0') {
    part.remove_prefix(1);
    radix = 8;
  }
  // A bare "0x" prefix reads as 0, the same as "0" or "00".
  if (part.empty()) return 0;
  // Past 2^40 the value stops growing, so one more digit (at most ×16 + 15) cannot overflow 64
  // bits, and 2^40 exceeds every limit parse_ipv4 checks.
  constexpr std::uint64_t kSaturated = std::uint64_t{1} << 40;
  std::uint64_t value = 0;
  for (char c : part) {
    int digit = -1;
    if (radix == 16 && is_ascii_hex(c)) digit = hex_value(c);
    if (radix == 10 && is_ascii_digit(c)) digit = c - '0';
    if (radix == 8 && c >= '0' && c <= '7') digit = c - '0';
    if (digit < 0) return std::nullopt;
    value = value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(digit);
    if (value > kSaturated) value = kSaturated;
  }
  return value;
}

// Always returns at least one part: "" gives {""} and "a." gives {"a", ""}.
std::vector<std::string_view> split_on_dots(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = text.find('.', start);
    if (dot == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, dot - start));
    start = dot + 1;
  }
}

// Decides whether a domain must be read as IPv4: "foo.0x1f" and "foo.09" end in a number, so their
// hosts fail in parse_ipv4 instead of passing as domains, while "example.com" does not.
bool ends_in_a_number(std::string_view domain) {
  auto parts = split_on_dots(domain);
  // One trailing dot is ignored, so "1.2.3." is judged by "3".
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  const std::string_view last = parts.back();
  if (last.empty()) return false;
  bool all_digits = true;
  for (char c : last) all_digits = all_digits && is_ascii_digit(c);
  if (all_digits) return true;
  // "0x" alone counts as a number, since the loop over its empty tail finds no non-hex digit.
  if (last.size() >= 2 && last[0] == '0' && (last[1] == 'x' || last[1] == 'X')) {
    for (char c : last.substr(2)) {
      if (!is_ascii_hex(c)) return false;
    }
    return true;
  }
  return false;
}

std::optional<std::string> parse_ipv4(std::string_view domain) {
  auto parts = split_on_dots(domain);
  // A single trailing empty part is allowed; "1..2" or "1.2.." keep an empty part and fail.
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return std::nullopt;
  std::vector<std::uint64_t> numbers;
  for (std::string_view part : parts) {
    auto number = parse_ipv4_number(part);
    if (!number) return std::nullopt;
    numbers.push_back(*number);
  }
  // Every part but the last must fit in one byte.
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return std::nullopt;
  }
  const std::uint64_t limit = std::uint64_t{1} << (8 * (5 - numbers.size()));
  if (numbers.back() >= limit) return std::nullopt;
  std::uint64_t address = numbers.back();
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    address += numbers[i] << (8 * (3 - i));
  }
  return std::to_string((address >> 24) & 0xFF) + "." + std::to_string((address >> 16) & 0xFF) +
         "." + std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

// ---- IPv6 -------------------------------------------------------------------------------

std::optional<std::array<std::uint16_t, 8>> parse_ipv6(std::string_view input) {
  // Pieces are filled from the left; `compress` holds the piece index just after a "::", and the
  // pieces parsed after it are moved to the end once parsing is done.
  std::array<std::uint16_t, 8> address{};
  std::size_t piece = 0;
  std::optional<std::size_t> compress;
  std::size_t p = 0;
  const std::size_t n = input.size();
  auto at = [&](std::size_t i) -> char { return i < n ? input[i] : '\0'; };
  auto at_end = [&](std::size_t i) { return i >= n; };

  // A leading colon is only valid as the start of "::".
  if (at(p) == ':') {
    if (at(p + 1) != ':') return std::nullopt;
    p += 2;
    ++piece;
    compress = piece;
  }
  while (!at_end(p)) {
    if (piece == 8) return std::nullopt;
    // A colon where a piece should start is the second colon of "::", since the first one was
    // consumed after the previous piece; a second "::" fails.
    if (at(p) == ':') {
      if (compress) return std::nullopt;
      ++p;
      ++piece;
      compress = piece;
      continue;
    }
    unsigned value = 0;
    std::size_t length = 0;
    // At most four hex digits per piece; a fifth digit then fails below as neither ':' nor the
    // end.
    while (length < 4 && !at_end(p) && is_ascii_hex(at(p))) {
      value = value * 16 + static_cast<unsigned>(hex_value(at(p)));
      ++p;
      ++length;
    }
    // A dot means an embedded IPv4 tail: rewind over the digits just read as hex, reparse them as
    // decimal, and require room for two pieces (index 6 at most).
    if (at(p) == '.') {
      if (length == 0) return std::nullopt;
      p -= length;
      if (piece > 6) return std::nullopt;
      int numbers_seen = 0;
      while (!at_end(p)) {
        std::optional<unsigned> ipv4_piece;
        if (numbers_seen > 0) {
          if (at(p) == '.' && numbers_seen < 4) {
            ++p;
          } else {
            return std::nullopt;
          }
        }
        if (at_end(p) || !is_ascii_digit(at(p))) return std::nullopt;
        while (!at_end(p) && is_ascii_digit(at(p))) {
          const unsigned number = static_cast<unsigned>(at(p) - '0');
          // A number may not continue after a leading zero, so "01" fails while "0" is fine.
          if (!ipv4_piece) {
            ipv4_piece = number;
          } else if (*ipv4_piece == 0) {
            return std::nullopt;
          } else {
            *ipv4_piece = *ipv4_piece * 10 + number;
          }
          if (*ipv4_piece > 255) return std::nullopt;
          ++p;
        }
        // Each decimal number is shifted into the current piece; after the second and fourth
        // numbers the piece index advances.
        address[piece] = static_cast<std::uint16_t>(address[piece] * 0x100 + *ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece;
      }
      if (numbers_seen != 4) return std::nullopt;
      break;
    }
    // A colon after a piece must be followed by more text, so "1:" fails.
    if (!at_end(p) && at(p) == ':') {
      ++p;
      if (at_end(p)) return std::nullopt;
    } else if (!at_end(p)) {
      return std::nullopt;
    }
    address[piece] = static_cast<std::uint16_t>(value);
    ++piece;
  }
  // Trace "::1": compress 1, piece 2 after parsing, one swap moves address[1] to address[7],
  // giving seven zeros then 1.
  if (compress) {
    std::size_t swaps = piece - *compress;
    piece = 7;
    while (piece != 0 && swaps > 0) {
      std::swap(address[piece], address[*compress + swaps - 1]);
      --piece;
      --swaps;
    }
  } else if (piece != 8) {
    return std::nullopt;
  }
  return address;
}

std::string serialize_ipv6(const std::array<std::uint16_t, 8>& address) {
  // The first longest run of two or more zero pieces is compressed to "::".
  std::optional<std::size_t> compress;
  // Starting at 1 means only runs of two or more zeros compress, and the strict comparison keeps
  // the first of equal runs.
  std::size_t best_length = 1;
  for (std::size_t i = 0; i < 8;) {
    if (address[i] != 0) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < 8 && address[j] == 0) ++j;
    if (j - i > best_length) {
      best_length = j - i;
      compress = i;
    }
    i = j;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "[";
  bool ignore_zero = false;
  for (std::size_t i = 0; i < 8; ++i) {
    if (ignore_zero && address[i] == 0) continue;
    ignore_zero = false;
    // At index 0 the run prints "::"; elsewhere only ":", since the previous piece already wrote
    // its trailing colon. Example: {1,0,0,2,0,0,0,3} compresses the run at 4 and prints
    // "[1:0:0:2::3]".
    if (compress == i) {
      out += (i == 0) ? "::" : ":";
      ignore_zero = true;
      continue;
    }
    std::string piece;
    unsigned value = address[i];
    // Lower-case hex without leading zeros; the do-while still prints "0" for a zero piece.
    do {
      piece.insert(piece.begin(), kHex[value % 16]);
      value /= 16;
    } while (value != 0);
    out += piece;
    if (i != 7) out += ':';
  }
  out += ']';
  return out;
}

// ---- Hosts ------------------------------------------------------------------------------

std::optional<std::string> parse_opaque_host(std::string_view input) {
  for (char c : input) {
    if (is_forbidden_host_code_point(c)) return std::nullopt;
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : input) {
    const auto u = static_cast<unsigned char>(c);
    // Remaining C0 controls, DEL and non-ASCII bytes are percent-encoded with upper-case hex; an
    // existing '%' passes through as it is.
    if (u < 0x20 || u > 0x7E) {
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 0x0F];
    } else {
      out += c;
    }
  }
  return out;
}

std::optional<std::string> parse_host(std::string_view input, bool special) {
  if (!input.empty() && input.front() == '[') {
    // "[" alone or a missing closing bracket fails.
    if (input.size() < 2 || input.back() != ']') return std::nullopt;
    auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return std::nullopt;
    return serialize_ipv6(*address);
  }
  if (!special) return parse_opaque_host(input);

  std::string domain;
  for (std::size_t i = 0; i < input.size(); ++i) {
    // Only well-formed escapes are decoded; a stray '%' stays and is refused at the
    // forbidden-character check.
    if (input[i] == '%' && i + 2 < input.size() && is_ascii_hex(input[i + 1]) &&
        is_ascii_hex(input[i + 2])) {
      domain += static_cast<char>(hex_value(input[i + 1]) * 16 + hex_value(input[i + 2]));
      i += 2;
    } else {
      domain += input[i];
    }
  }
  // Lower-casing follows decoding, so "%41" ends up as "a".
  for (char& c : domain) {
    // Anything beyond ASCII needs internationalized-domain mapping, which is not supported.
    if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
    c = ascii_lower(c);
  }
  if (domain.empty()) return std::nullopt;
  for (char c : domain) {
    if (is_forbidden_domain_code_point(c)) return std::nullopt;
  }
  // A host ending in a number must be valid IPv4, or the whole host fails.
  if (ends_in_a_number(domain)) return parse_ipv4(domain);
  return domain;
}

// Each digit is checked against 65535 at once, so no digit string can overflow; "0080" gives 80
// and "65536" fails.
std::optional<std::uint16_t> parse_port(std::string_view digits) {
  std::uint32_t value = 0;
  for (char c : digits) {
    if (!is_ascii_digit(c)) return std::nullopt;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
    if (value > 65535) return std::nullopt;
  }
  return static_cast<std::uint16_t>(value);
}

// Schemes without a default port, "file" and non-special ones, fall back to 443.
std::uint16_t port_for(std::string_view scheme, std::optional<std::uint16_t> explicit_port) {
  if (explicit_port) return *explicit_port;
  return special_scheme_default_port(scheme).value_or(443);
}

std::optional<HostPort> file_url_host(std::string_view rest) {
  auto is_slash = [](char c) { return c == '/' || c == '\\'; };
  // A host exists only after two slashes, either kind.
  if (rest.size() < 2 || !is_slash(rest[0]) || !is_slash(rest[1])) return std::nullopt;
  rest.remove_prefix(2);
  const std::string_view buffer = rest.substr(0, rest.find_first_of("/\\?#"));
  const bool drive_letter =
      buffer.size() == 2 && is_ascii_alpha(buffer[0]) && (buffer[1] == ':' || buffer[1] == '|');
  // A Windows drive letter such as "C:" or "C|" is a path, not a host.
  if (drive_letter || buffer.empty()) return std::nullopt;
  auto host = parse_host(buffer, /*special=*/true);
  // "localhost" counts as an empty host, so it gives nothing.
  if (!host || *host == "localhost") return std::nullopt;
  return HostPort{std::move(*host), port_for("file", std::nullopt)};
}

}  // namespace

std::optional<std::uint16_t> special_scheme_default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

std::optional<HostPort> extract_host_port(std::string_view url) {
  const std::string input = strip_input(url);

  // Scheme: an ASCII letter, then letters, digits, "+", "-" or ".", up to the first ":".
  if (input.empty() || !is_ascii_alpha(input[0])) return std::nullopt;
  std::size_t colon = 1;
  while (colon < input.size() &&
         (is_ascii_alpha(input[colon]) || is_ascii_digit(input[colon]) || input[colon] == '+' ||
          input[colon] == '-' || input[colon] == '.')) {
    ++colon;
  }
  // Text without a scheme colon is not an absolute URL; "example.com:80" reads its scheme as
  // "example.com" and then fails for lack of "//".
  if (colon >= input.size() || input[colon] != ':') return std::nullopt;
  std::string scheme = input.substr(0, colon);
  for (char& c : scheme) c = ascii_lower(c);
  std::string_view rest = std::string_view(input).substr(colon + 1);

  if (scheme == "file") return file_url_host(rest);
  const bool special = is_special_scheme(scheme);
  if (special) {
    // Special schemes ignore any run of slashes or backslashes before the authority.
    while (!rest.empty() && (rest.front() == '/' || rest.front() == '\\')) rest.remove_prefix(1);
  } else {
    // Other schemes have an authority only after "//"; "mailto:x@y" has none.
    if (!rest.starts_with("//")) return std::nullopt;
    rest.remove_prefix(2);
  }

  // Backslash ends the authority only for special schemes.
  const std::string_view authority = rest.substr(0, rest.find_first_of(special ? "/?#\\" : "/?#"));
  std::string_view host_and_port = authority;
  // The last '@' separates userinfo, which may itself contain '@'; "user@" with nothing after it
  // fails.
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
    host_and_port = authority.substr(at + 1);
    if (host_and_port.empty()) return std::nullopt;
  }

  // Colons inside brackets belong to an IPv6 address, not to the port.
  bool inside_brackets = false;
  std::size_t port_colon = std::string_view::npos;
  for (std::size_t i = 0; i < host_and_port.size(); ++i) {
    const char c = host_and_port[i];
    if (c == '[') inside_brackets = true;
    if (c == ']') inside_brackets = false;
    if (c == ':' && !inside_brackets) {
      port_colon = i;
      break;
    }
  }
  const std::string_view host_text = host_and_port.substr(0, port_colon);
  if (host_text.empty()) return std::nullopt;

  std::optional<std::uint16_t> explicit_port;
  if (port_colon != std::string_view::npos) {
    const std::string_view digits = host_and_port.substr(port_colon + 1);
    // "host:" with an empty port is accepted and uses the default port.
    if (!digits.empty()) {
      explicit_port = parse_port(digits);
      if (!explicit_port) return std::nullopt;
    }
  }

  auto host = parse_host(host_text, special);
  if (!host || host->empty()) return std::nullopt;
  return HostPort{std::move(*host), port_for(scheme, explicit_port)};
}

}  // namespace vantoro::connectivity
