// A message channel the page created with `__VANTORO_BRIDGE__.channel(onMessage)` and passed as a
// call argument. Native code sends JSON messages on it from any thread; they are delivered to
// `onMessage` on the page's event loop, in order.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "bridge/main_loop.hpp"

namespace vantoro::bridge {

class Channel {
 public:
  Channel(std::shared_ptr<PageLink> link, std::uint64_t page, std::uint64_t id);

  std::uint64_t id() const { return id_; }
  // Thread-safe. Messages for a page that has since been reloaded are dropped.
  void send(nlohmann::json message) const;

 private:
  std::shared_ptr<PageLink> link_;
  std::uint64_t page_;
  std::uint64_t id_;
};

// Script text that calls a page-side function of the bridge with JSON arguments.
std::string page_call_script(const std::string& function, const nlohmann::json& arguments);

}  // namespace vantoro::bridge
