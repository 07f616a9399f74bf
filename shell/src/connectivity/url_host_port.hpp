#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantoro::connectivity {

// The host and port a reachability probe connects to.
struct HostPort {
  // The host as the serialized URL spells it: a lower-cased domain, a dotted-decimal IPv4
  // address, an IPv6 address in square brackets, or the opaque host of a non-special scheme.
  std::string host;
  std::uint16_t port = 0;

  bool operator==(const HostPort&) const = default;
};

// Parses `url` as an absolute URL the way the WHATWG URL Standard does, as far as scheme,
// authority, host and port are concerned, and returns the host with the port to use: the
// explicit port, else the default port of a special scheme (http/ws 80, https/wss 443, ftp 21),
// else 443. Returns nothing for a string that is not an absolute URL and for a URL without a
// host (an empty host counts as none). Hosts that are not plain ASCII after percent-decoding
// need internationalized-domain processing, which is not done here: such URLs give nothing.
std::optional<HostPort> extract_host_port(std::string_view url);

// The default port of a special scheme (lower case), if it has one.
std::optional<std::uint16_t> special_scheme_default_port(std::string_view scheme);

}  // namespace vantoro::connectivity
