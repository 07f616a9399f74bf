/*
 * Stores one saved window placement per label as JSON, follows the window while it runs, and
 * chooses where it opens at start-up. Parsing is strict for each entry: an entry missing a field,
 * or holding a wrong type or an out-of-range value, is dropped while the other entries are kept.
 * Saving reads the whole file, replaces one label and rewrites everything atomically.
 * `PlacementTracker` receives geometry and flag events. `initial_placement` converts saved
 * physical pixels to logical ones and checks them against the monitors before it trusts the saved
 * position.
 */
#include "services/window_state.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "services/atomic_file.hpp"

namespace vantoro::services {

namespace {

using Json = nlohmann::json;

Json to_json(const WindowState& s) {
  return Json{{"width", s.width},
              {"height", s.height},
              {"x", s.x},
              {"y", s.y},
              {"prev_x", s.prev_x},
              {"prev_y", s.prev_y},
              {"maximized", s.maximized},
              {"visible", s.visible},
              {"decorated", s.decorated},
              {"fullscreen", s.fullscreen}};
}

// Accepts only JSON integers that fit `T` and leaves `out` unchanged otherwise. Floats such as
// 800.0 fail `is_number_integer`. A width of -1 is below the minimum of uint32, 0, and an x of
// 3000000000 is above the maximum of int32, so both are rejected.
template <typename T>
bool read_integer(const Json& object, const char* name, T& out) {
  auto it = object.find(name);
  if (it == object.end() || !it->is_number_integer()) return false;
  if (it->is_number_unsigned()) {
    auto value = it->get<std::uint64_t>();
    if (value > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return false;
    out = static_cast<T>(value);
    return true;
  }
  auto value = it->get<std::int64_t>();
  if (value < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
      value > static_cast<std::int64_t>(std::numeric_limits<T>::max())) {
    return false;
  }
  out = static_cast<T>(value);
  return true;
}

// There is no coercion, so 0 or 1 in place of false or true fails.
bool read_bool(const Json& object, const char* name, bool& out) {
  auto it = object.find(name);
  if (it == object.end() || !it->is_boolean()) return false;
  out = it->get<bool>();
  return true;
}

std::optional<WindowState> from_json(const Json& object) {
  if (!object.is_object()) return std::nullopt;
  WindowState s;
  // The `&&` chain stops at the first bad field, and the whole entry is then discarded.
  bool ok =
      read_integer(object, "width", s.width) && read_integer(object, "height", s.height) &&
      read_integer(object, "x", s.x) && read_integer(object, "y", s.y) &&
      read_integer(object, "prev_x", s.prev_x) && read_integer(object, "prev_y", s.prev_y) &&
      read_bool(object, "maximized", s.maximized) && read_bool(object, "visible", s.visible) &&
      read_bool(object, "decorated", s.decorated) && read_bool(object, "fullscreen", s.fullscreen);
  if (!ok) return std::nullopt;
  return s;
}

}  // namespace

std::string format_window_states(const WindowStates& states) {
  Json out = Json::object();
  for (const auto& [label, state] : states) out[label] = to_json(state);
  // Two-space indent plus a trailing newline, the same layout `Store` uses for its file.
  return out.dump(2) + "\n";
}

WindowStates parse_window_states(const std::string& text) {
  WindowStates states;
  auto parsed = Json::parse(text, nullptr, false);
  // Parsing without exceptions: broken text and a top-level value that is not an object both give
  // an empty map.
  if (parsed.is_discarded() || !parsed.is_object()) return states;
  for (const auto& item : parsed.items()) {
    if (auto state = from_json(item.value())) states[item.key()] = *state;
  }
  return states;
}

WindowStates load_window_states(const std::filesystem::path& file) {
  auto text = read_file(file);
  return text ? parse_window_states(*text) : WindowStates{};
}

Status save_window_state(const std::filesystem::path& file, const std::string& label,
                         const WindowState& state) {
  // Read, modify, write. A file that cannot be read or parsed counts as empty, so the rewrite then
  // keeps only this label.
  auto states = load_window_states(file);
  states[label] = state;
  return write_file_atomically(file, format_window_states(states));
}

void PlacementTracker::geometry(std::int32_t x, std::int32_t y, std::uint32_t width,
                                std::uint32_t height) {
  // `flags` must report maximized or full screen before the matching geometry arrives, or that
  // geometry is recorded as the window's own.
  if (state_.maximized || state_.fullscreen) return;
  // The first report sets both the current and the previous position, so the initial placement
  // does not count as a move.
  if (!placed_) {
    placed_ = true;
    state_.prev_x = x;
    state_.prev_y = y;
    state_.x = x;
    state_.y = y;
  } else if (x != state_.x || y != state_.y) {
    state_.prev_x = state_.x;
    state_.prev_y = state_.y;
    state_.x = x;
    state_.y = y;
  }
  state_.width = width;
  state_.height = height;
}

void PlacementTracker::flags(bool maximized, bool fullscreen, bool visible) {
  state_.maximized = maximized;
  state_.fullscreen = fullscreen;
  state_.visible = visible;
}

namespace {

// The length shared by two one-dimensional spans, or 0 when they are apart. For example, [0,100)
// and [80,200) give min(100,200) − max(0,80) = 20.
std::int64_t overlap(std::int64_t start_a, std::int64_t length_a, std::int64_t start_b,
                     std::int64_t length_b) {
  return std::max<std::int64_t>(
      0, std::min(start_a + length_a, start_b + length_b) - std::max(start_a, start_b));
}

// Whether enough of the title bar of a window at `x`, `y` lies on one monitor.
bool title_bar_on_a_monitor(std::int64_t x, std::int64_t y, std::int64_t width,
                            const std::vector<MonitorArea>& monitors) {
  // A window narrower than 64 only needs its full width on the monitor. For example, a width of 40
  // needs 40.
  const std::int64_t needed_width = std::min<std::int64_t>(kVisibleTitleBarWidth, width);
  for (const auto& monitor : monitors) {
    const auto& area = monitor.geometry;
    // The title bar is taken as the top 32-pixel strip. At least 64 of its width and 16 of its
    // height must lie on the same monitor's full geometry, not its work area.
    if (overlap(x, width, area.x, area.width) >= needed_width &&
        overlap(y, kTitleBarHeight, area.y, area.height) >= kVisibleTitleBarHeight) {
      return true;
    }
  }
  return false;
}

// Centred in `area` on each axis; a window larger than the area starts at its edge, so that its
// title bar stays reachable.
std::int32_t centred(std::int32_t start, std::int32_t length, std::uint32_t size) {
  // For example, a work area at 0 that is 1920 wide and a window 1200 wide give 0 + 720/2 = 360. A
  // negative room is clamped to 0, so the window starts at the edge.
  const std::int64_t room = static_cast<std::int64_t>(length) - size;
  return static_cast<std::int32_t>(start + std::max<std::int64_t>(0, room / 2));
}

}  // namespace

Placement initial_placement(const std::optional<WindowState>& saved, double scale,
                            const std::vector<MonitorArea>& monitors, const WindowSizes& sizes) {
  // Uses the first monitor marked primary, otherwise the first monitor. It stays null when the
  // list is empty.
  const MonitorArea* primary = nullptr;
  for (const auto& monitor : monitors) {
    if (monitor.primary) {
      primary = &monitor;
      break;
    }
  }
  if (!primary && !monitors.empty()) primary = &monitors.front();

  Placement placement{sizes.default_width, sizes.default_height, std::nullopt, false};
  // A saved entry with a zero width or height is treated like nothing saved.
  if (saved && saved->width != 0 && saved->height != 0) {
    // The negated test also catches NaN.
    if (!(scale > 0)) scale = 1;
    // llround rounds halves away from zero. At scale 2, a physical 2561 becomes 1280.5 and then
    // 1281.
    auto logical = [scale](double physical) { return std::llround(physical / scale); };
    const auto width = std::max<std::int64_t>(sizes.min_width, logical(saved->width));
    const auto height = std::max<std::int64_t>(sizes.min_height, logical(saved->height));
    const auto x = logical(saved->x);
    const auto y = logical(saved->y);
    placement.maximized = saved->maximized;
    placement.fullscreen = saved->fullscreen;
    // With no monitors known, the saved position is used without any check.
    if (!primary || title_bar_on_a_monitor(x, y, width, monitors)) {
      placement.width = static_cast<std::uint32_t>(width);
      placement.height = static_cast<std::uint32_t>(height);
      placement.position =
          std::make_pair(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
      placement.restored = true;
      return placement;
    }
    // The saved position is on no monitor (one was unplugged or its resolution changed).
    const auto& area = primary->workarea;
    // Logical size against the work area: the saved size is kept only if it fits on both axes,
    // otherwise the default size stays in place.
    if (width <= area.width && height <= area.height) {
      placement.width = static_cast<std::uint32_t>(width);
      placement.height = static_cast<std::uint32_t>(height);
    }
  }
  // Reached with nothing saved or with an off-screen saved position. `restored` stays false in
  // both cases.
  if (primary) {
    const auto& area = primary->workarea;
    placement.position = std::make_pair(centred(area.x, area.width, placement.width),
                                        centred(area.y, area.height, placement.height));
  }
  return placement;
}

}  // namespace vantoro::services
