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

bool read_bool(const Json& object, const char* name, bool& out) {
  auto it = object.find(name);
  if (it == object.end() || !it->is_boolean()) return false;
  out = it->get<bool>();
  return true;
}

std::optional<WindowState> from_json(const Json& object) {
  if (!object.is_object()) return std::nullopt;
  WindowState s;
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
  return out.dump(2) + "\n";
}

WindowStates parse_window_states(const std::string& text) {
  WindowStates states;
  auto parsed = Json::parse(text, nullptr, false);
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
  auto states = load_window_states(file);
  states[label] = state;
  return write_file_atomically(file, format_window_states(states));
}

void PlacementTracker::geometry(std::int32_t x, std::int32_t y, std::uint32_t width,
                                std::uint32_t height) {
  if (state_.maximized || state_.fullscreen) return;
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

Placement initial_placement(const std::optional<WindowState>& saved, double scale,
                            std::uint32_t default_width, std::uint32_t default_height,
                            std::uint32_t min_width, std::uint32_t min_height) {
  if (!saved || saved->width == 0 || saved->height == 0) {
    return Placement{default_width, default_height, std::nullopt};
  }
  if (!(scale > 0)) scale = 1;
  auto logical = [scale](double physical) { return std::lround(physical / scale); };
  Placement placement{
      std::max<std::uint32_t>(min_width, static_cast<std::uint32_t>(logical(saved->width))),
      std::max<std::uint32_t>(min_height, static_cast<std::uint32_t>(logical(saved->height))),
      std::make_pair(static_cast<std::int32_t>(logical(saved->x)),
                     static_cast<std::int32_t>(logical(saved->y))),
      saved->maximized, saved->fullscreen};
  return placement;
}

}  // namespace vantoro::services
