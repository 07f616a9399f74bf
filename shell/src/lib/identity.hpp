// Application identity and the main window's configuration, fixed at build time.
#pragma once

#include <cstdint>
#include <string_view>

#include "lib/version.hpp"  // kVersion, generated from ui/package.json

namespace vantoro {

inline constexpr std::string_view kProductName = "Vantoro";
inline constexpr std::string_view kIdentifier = "app.vantoro.desktop";

// The interface origin: a custom scheme served from the asset table.
inline constexpr std::string_view kScheme = "vantoro";
inline constexpr std::string_view kOrigin = "vantoro://app";
inline constexpr std::string_view kEntryUrl = "vantoro://app/";

struct WindowConfig {
  std::string_view label = "main";
  std::string_view title = kProductName;
  std::uint32_t width = 1280;  // logical pixels
  std::uint32_t height = 820;
  std::uint32_t min_width = 800;
  std::uint32_t min_height = 560;
  bool resizable = true;
  bool decorated = false;
  bool fullscreen = false;
};

inline constexpr WindowConfig kMainWindow{};

// File names in the per-user folder.
inline constexpr std::string_view kWindowStateFile = ".window-state.json";
inline constexpr std::string_view kStoreFile = "vantoro.json";

}  // namespace vantoro
