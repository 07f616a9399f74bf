/*
 * Reads typed arguments of one page call out of its JSON object. Each accessor goes through
 * require, which treats a null value the same as an absent one, and then checks the JSON type. On
 * failure it throws CallError through invalid, so the dispatcher turns it into a rejection that
 * names the argument and the operation.
 */
#include "bridge/call.hpp"

#include <cmath>

namespace vantoro::bridge {

void Call::invalid(std::string_view name, std::string_view expected) const {
  throw CallError("invalid argument \"" + std::string(name) + "\" for \"" + op + "\": expected " +
                  std::string(expected));
}

const Json& Call::require(std::string_view name, std::string_view expected) const {
  auto it = args.find(name);
  if (it == args.end() || it->is_null()) {
    throw CallError("missing argument \"" + std::string(name) + "\" for \"" + op + "\": expected " +
                    std::string(expected));
  }
  return *it;
}

std::string Call::string(std::string_view name) const {
  const auto& value = require(name, "a string");
  if (!value.is_string()) invalid(name, "a string");
  return value.get<std::string>();
}

std::optional<std::string> Call::optional_string(std::string_view name) const {
  auto it = args.find(name);
  // Absent and null both read as no value, but any other non-string still fails.
  if (it == args.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) invalid(name, "a string");
  return it->get<std::string>();
}

std::uint64_t Call::non_negative_integer(std::string_view name) const {
  constexpr std::string_view kExpected = "a non-negative integer";
  const auto& value = require(name, kExpected);
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  if (value.is_number_integer()) {
    auto n = value.get<std::int64_t>();
    if (n >= 0) return static_cast<std::uint64_t>(n);
  }
  if (value.is_number_float()) {
    // The page sends numbers through JSON text, where 3.0 may arrive as a float.
    double d = value.get<double>();
    // Accepts only whole floats below 2^64, the first value past the uint64 range, so 3.0 gives 3
    // while 2.5, -1.0 or 1e20 are refused.
    if (d >= 0 && d < 18446744073709551616.0 && std::floor(d) == d) {
      return static_cast<std::uint64_t>(d);
    }
  }
  invalid(name, kExpected);
}

bool Call::boolean(std::string_view name) const {
  const auto& value = require(name, "a boolean");
  if (!value.is_boolean()) invalid(name, "a boolean");
  return value.get<bool>();
}

Channel Call::channel(std::string_view name) const {
  constexpr std::string_view kExpected = "a channel";
  const auto& value = require(name, kExpected);
  // The marker object the page script builds has exactly one key, so {"__channel__": 4} passes
  // while extra keys, zero or negative ids fail.
  if (!value.is_object() || value.size() != 1) invalid(name, kExpected);
  auto id = value.find("__channel__");
  if (id == value.end() || !id->is_number_integer() || id->get<std::int64_t>() <= 0) {
    invalid(name, kExpected);
  }
  // Checked after the shape, so a malformed argument is reported as invalid first. The channel
  // keeps this call's page generation, so its messages are dropped once the page is replaced.
  if (!page) throw CallError("operation \"" + op + "\" cannot use channels here");
  return Channel(page, page_generation, id->get<std::uint64_t>());
}

}  // namespace vantoro::bridge
