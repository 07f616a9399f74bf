// Platform values, determined once at start and offered to the page as `__VANTORO_OS__` and
// through the `os.*` operations.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "bridge/dispatcher.hpp"

namespace vantoro::services {

// `{platform, family, type, version, arch, eol, exeExtension, locale}`.
nlohmann::json os_info();

// A POSIX locale name ("en_US.UTF-8", "sw_KE", "C") as a BCP 47 tag ("en-US", "sw-KE"); nothing
// for the C and POSIX locales.
std::optional<std::string> locale_tag(const std::string& posix_name);

void register_os_service(bridge::Dispatcher& dispatcher, const nlohmann::json& info);

}  // namespace vantoro::services
