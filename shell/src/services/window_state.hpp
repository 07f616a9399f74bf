// Placement of the main window, kept in ".window-state.json": a pretty-printed JSON object keyed
// by window label, each value holding ten fields.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lib/result.hpp"

namespace vantoro::services {

struct WindowState {
  std::uint32_t width = 0;  // physical pixels
  std::uint32_t height = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t prev_x = 0;  // left edge before the last move
  std::int32_t prev_y = 0;
  bool maximized = false;
  bool visible = true;
  bool decorated = false;
  bool fullscreen = false;

  bool operator==(const WindowState&) const = default;
};

using WindowStates = std::map<std::string, WindowState>;

std::string format_window_states(const WindowStates& states);
// Entries that are not objects with all ten fields of the right types are left out; text that
// is not a JSON object gives no entries.
WindowStates parse_window_states(const std::string& text);

// Missing, unreadable or unparsable file: no entries.
WindowStates load_window_states(const std::filesystem::path& file);
// Replaces the entry of `label`, keeping the others, and writes the file atomically.
Status save_window_state(const std::filesystem::path& file, const std::string& label,
                         const WindowState& state);

// Follows the window as it moves and resizes. Geometry reported while the window is maximized
// or full screen is not its own placement and is ignored, so that the restored size and
// position survive a maximized session.
class PlacementTracker {
 public:
  // `placed`: `initial` is a real placement (restored from the file). Otherwise the first
  // geometry reported is where the window was placed, not a move.
  explicit PlacementTracker(WindowState initial, bool placed = true)
      : state_(initial), placed_(placed) {}
  void geometry(std::int32_t x, std::int32_t y, std::uint32_t width, std::uint32_t height);
  void flags(bool maximized, bool fullscreen, bool visible);
  const WindowState& state() const { return state_; }

 private:
  WindowState state_;
  bool placed_;
};

// A rectangle in logical pixels (as the display reports monitors).
struct Area {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

struct MonitorArea {
  Area geometry;  // the whole monitor
  Area workarea;  // without panels and docks
  bool primary = false;
};

struct WindowSizes {
  std::uint32_t default_width;  // logical pixels
  std::uint32_t default_height;
  std::uint32_t min_width;
  std::uint32_t min_height;
};

struct Placement {
  std::uint32_t width;  // logical pixels
  std::uint32_t height;
  // Top-left corner; none only when no monitor is known (the platform then centres the window).
  std::optional<std::pair<std::int32_t, std::int32_t>> position;
  // The position is the saved one (not a new centred placement).
  bool restored = false;
  bool maximized = false;
  bool fullscreen = false;
};

// How much of the window's title bar must lie on one monitor for a saved position to be used:
// enough to see it and drag the window by it.
inline constexpr std::int32_t kTitleBarHeight = 32;
inline constexpr std::int32_t kVisibleTitleBarWidth = 64;
inline constexpr std::int32_t kVisibleTitleBarHeight = 16;

// Where the window opens. The saved placement (physical pixels, converted with `scale`, kept at
// least at the minimum size) is used when its title bar is on one of `monitors`. Otherwise (or
// with nothing saved) the window is centred in the work area of the primary monitor, with the
// saved size when it fits that work area and the default size when it does not. Maximized and
// full screen are kept either way.
Placement initial_placement(const std::optional<WindowState>& saved, double scale,
                            const std::vector<MonitorArea>& monitors, const WindowSizes& sizes);

}  // namespace vantoro::services
