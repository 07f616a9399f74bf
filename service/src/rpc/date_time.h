#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantoro::rpc {

// Largest distance from the epoch a date-time may have (±100,000,000 days), as on the web.
inline constexpr std::int64_t kMaxEpochMs = 8'640'000'000'000'000;

// Writes an instant as ISO-8601 UTC text with milliseconds: 2024-01-02T03:04:05.678Z.
// Years outside 0..9999 use the six-digit signed form (+012345-…, -000001-…).
std::string format_iso8601(std::int64_t epoch_ms);

// Reads ISO-8601 date-time text: a date (YYYY-MM-DD or ±YYYYYY-MM-DD), optionally followed by
// T, hours:minutes, optional seconds and fraction, and Z or a ±hh:mm offset. A date alone is
// UTC midnight; a time without a zone is taken as UTC. Anything else gives no value.
std::optional<std::int64_t> parse_iso8601(std::string_view text);

// Milliseconds since the epoch now.
std::int64_t now_epoch_ms();

}  // namespace vantoro::rpc
