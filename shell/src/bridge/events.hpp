// Native → page events (`window:resized`, …) and the `event.*` operations behind
// `__VANTORO_BRIDGE__.listen`. Listener ids are handed out here; the page keeps the handlers.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "bridge/dispatcher.hpp"
#include "bridge/main_loop.hpp"

namespace vantoro::bridge {

class EventHub {
 public:
  explicit EventHub(std::shared_ptr<PageLink> page, std::string window_label);

  // Main loop. Registers `event.listen`, `event.unlisten`, `event.emit`, `event.emit_to`.
  void register_operations(Dispatcher& dispatcher);

  // Thread-safe. Delivers `payload` to the page's listeners of `event`, if it has any.
  void emit(std::string event, nlohmann::json payload);

  // Main loop. Forgets every listener (the page that registered them is gone).
  void page_replaced();

  bool has_listeners(const std::string& event) const;

 private:
  void deliver(const std::string& event, const nlohmann::json& payload);

  std::shared_ptr<PageLink> page_;
  std::string window_label_;
  std::uint64_t next_id_ = 1;
  std::map<std::string, std::set<std::uint64_t>, std::less<>> listeners_;
};

}  // namespace vantoro::bridge
