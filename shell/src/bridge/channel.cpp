#include "bridge/channel.hpp"

namespace vantoro::bridge {

std::string page_call_script(const std::string& function, const nlohmann::json& arguments) {
  std::string script = "window.__VANTORO_BRIDGE__." + function + "(";
  bool first = true;
  for (const auto& argument : arguments) {
    if (!first) script += ",";
    first = false;
    // ASCII-only output keeps the script valid whatever the message holds; invalid UTF-8 in a
    // native string becomes U+FFFD instead of failing the whole delivery.
    script += argument.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
  }
  script += ");";
  return script;
}

Channel::Channel(std::shared_ptr<PageLink> link, std::uint64_t page, std::uint64_t id)
    : link_(std::move(link)), page_(page), id_(id) {}

void Channel::send(nlohmann::json message) const {
  auto script = page_call_script("__deliver", nlohmann::json::array({id_, std::move(message)}));
  link_->post(
      [link = link_, page = page_, script = std::move(script)] { link->evaluate(page, script); });
}

}  // namespace vantoro::bridge
