// The main window: an undecorated GtkWindow holding the web view, its placement tracking and
// the window operations the page may call.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <optional>

#include "lib/identity.hpp"
#include "lib/window_service.hpp"
#include "services/window_state.hpp"

namespace vantoro::gtk {

class GtkMainWindow : public MainWindow {
 public:
  // `on_resized` runs after every change of the window's size (physical pixels).
  GtkMainWindow(const WindowConfig& config, const std::optional<services::WindowState>& saved,
                std::function<void(Size)> on_resized);
  ~GtkMainWindow() override;

  GtkWindow* window() const { return GTK_WINDOW(window_); }
  // Puts the web view in the window and records primary-button presses on it (for dragging).
  void set_content(GtkWidget* view);
  void show();
  // The placement to save now.
  services::WindowState placement() const { return tracker_.state(); }

  bool maximized() const override;
  bool minimized() const override;
  bool fullscreen() const override;
  bool focused() const override;
  bool decorated() const override;
  bool resizable() const override;
  bool closable() const override;
  bool visible() const override;
  bool enabled() const override;
  bool always_on_top() const override;
  Size inner_size() const override;
  Size outer_size() const override;
  Position inner_position() const override;
  Position outer_position() const override;
  double scale_factor() const override;
  std::string title() const override;
  std::string theme() const override;
  std::optional<Monitor> current_monitor() const override;
  std::vector<Monitor> monitors() const override;
  Position cursor_position() const override;
  Position webview_position() const override;
  Size webview_size() const override;
  void minimize() override;
  void toggle_maximize() override;
  void close() override;
  std::optional<std::string> start_dragging() override;

 private:
  static gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer self);
  static gboolean on_state(GtkWidget*, GdkEventWindowState*, gpointer self);
  static gboolean on_press(GtkWidget*, GdkEventButton*, gpointer self);
  static gboolean on_release(GtkWidget*, GdkEventButton*, gpointer self);
  GdkWindowState state() const;
  void track();

  struct Press {
    guint button;
    gdouble x_root;
    gdouble y_root;
    guint32 time;
  };

  GtkWidget* window_;
  GtkWidget* view_ = nullptr;
  services::PlacementTracker tracker_;
  std::function<void(Size)> on_resized_;
  Size last_size_;
  std::optional<Press> press_;
};

}  // namespace vantoro::gtk
