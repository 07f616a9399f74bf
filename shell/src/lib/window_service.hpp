// The `window.*` and `webview.*` operations over the main window, which the platform provides.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bridge/dispatcher.hpp"

namespace vantoro {

struct Size {
  std::int64_t width = 0;
  std::int64_t height = 0;
};
struct Position {
  std::int64_t x = 0;
  std::int64_t y = 0;
};
struct Monitor {
  std::string name;
  Position position;  // physical pixels
  Size size;
  double scale_factor = 1;
};

// The main window as the page may see and control it. Sizes and positions are physical pixels.
// Main loop only.
class MainWindow {
 public:
  virtual ~MainWindow() = default;
  virtual bool maximized() const = 0;
  virtual bool minimized() const = 0;
  virtual bool fullscreen() const = 0;
  virtual bool focused() const = 0;
  virtual bool decorated() const = 0;
  virtual bool resizable() const = 0;
  virtual bool closable() const = 0;
  virtual bool visible() const = 0;
  virtual bool enabled() const = 0;
  virtual bool always_on_top() const = 0;
  virtual Size inner_size() const = 0;
  virtual Size outer_size() const = 0;
  virtual Position inner_position() const = 0;
  virtual Position outer_position() const = 0;
  virtual double scale_factor() const = 0;
  virtual std::string title() const = 0;
  virtual std::string theme() const = 0;  // "light" or "dark"
  virtual std::optional<Monitor> current_monitor() const = 0;
  virtual std::vector<Monitor> monitors() const = 0;
  virtual Position cursor_position() const = 0;
  virtual Position webview_position() const = 0;  // within the window
  virtual Size webview_size() const = 0;

  virtual void minimize() = 0;
  virtual void toggle_maximize() = 0;
  virtual void close() = 0;
  // Starts a move drag from the last primary-button press in the web view. An error text when
  // there is no press to start from.
  virtual std::optional<std::string> start_dragging() = 0;
};

void register_window_service(bridge::Dispatcher& dispatcher, MainWindow& window, std::string label);

}  // namespace vantoro
