// One call from the page: operation name, named arguments and the reply handle.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "bridge/channel.hpp"
#include "bridge/main_loop.hpp"
#include "bridge/reply.hpp"

namespace vantoro::bridge {

// Thrown by a handler (on the main loop, before it returns) to reject the call with `what()`.
class CallError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Call {
  std::string op;
  Json args = Json::object();
  Reply reply;
  std::shared_ptr<PageLink> page;
  std::uint64_t page_generation = 0;

  // Argument accessors. Each throws CallError naming the argument and the operation when the
  // argument is missing or has the wrong type.
  const Json& require(std::string_view name, std::string_view expected) const;
  std::string string(std::string_view name) const;
  std::optional<std::string> optional_string(std::string_view name) const;
  std::uint64_t non_negative_integer(std::string_view name) const;
  bool boolean(std::string_view name) const;
  // A channel the page created with `channel(onMessage)`: `{"__channel__": <id>}`.
  Channel channel(std::string_view name) const;

  // "invalid argument "<name>" for "<op>": expected <expected>"
  [[noreturn]] void invalid(std::string_view name, std::string_view expected) const;
};

}  // namespace vantoro::bridge
