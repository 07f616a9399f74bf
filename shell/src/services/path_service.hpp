// The `path.*` operations: lexical path helpers and the well-known folders of this user.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "bridge/dispatcher.hpp"

namespace vantoro::services {

// Well-known folders by name ("app_data", "home", "download", …).
using BaseDirectories = std::map<std::string, std::filesystem::path, std::less<>>;

BaseDirectories base_directories(const std::filesystem::path& app_data);

void register_path_service(bridge::Dispatcher& dispatcher, BaseDirectories directories);

}  // namespace vantoro::services
