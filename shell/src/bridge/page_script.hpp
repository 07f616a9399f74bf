// Scripts the shell injects into every page of the window before any page script runs.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace vantoro::bridge {

// Name of the script message handler the bridge posts to (`window.webkit.messageHandlers.<name>`).
inline constexpr const char* kMessageHandlerName = "vantoro";

// Defines the frozen, non-writable globals `__VANTORO_BRIDGE__` and `__VANTORO_OS__`.
std::string bridge_script(const nlohmann::json& os_info);

// Intercepts link clicks that would open a new window (target _blank, or Ctrl/Shift held) for
// http, https, mailto and tel addresses and hands them to the external opener instead.
std::string link_interception_script();

}  // namespace vantoro::bridge
