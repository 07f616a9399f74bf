/*
 * Wraps the main GTK window. It restores or computes the first placement and keeps a placement
 * tracker up to date from configure and state events, in physical pixels. It reports inner-size
 * changes through a callback and answers queries about geometry, monitors, theme and cursor. Sizes
 * and positions are returned as logical GTK pixels times the integer scale factor. The content's
 * primary-button press is remembered so start_dragging can begin a window move from it.
 */
#include "platform/gtk/window.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace vantoro::gtk {

namespace {

// Widens before multiplying so large coordinates cannot overflow int; a 1920-pixel width at scale
// 2 becomes 3840.
std::int64_t physical(int logical, int scale) { return static_cast<std::int64_t>(logical) * scale; }

// Describes a monitor in physical pixels, with an empty model name when GDK has none and the
// integer scale given as a double.
Monitor describe(GdkMonitor* monitor) {
  GdkRectangle area;
  gdk_monitor_get_geometry(monitor, &area);
  int scale = gdk_monitor_get_scale_factor(monitor);
  const char* model = gdk_monitor_get_model(monitor);
  return Monitor{model ? model : "",
                 {physical(area.x, scale), physical(area.y, scale)},
                 {physical(area.width, scale), physical(area.height, scale)},
                 static_cast<double>(scale)};
}

// The display's monitors, in logical pixels, for placing the window.
std::vector<services::MonitorArea> monitor_areas(GdkDisplay* display) {
  std::vector<services::MonitorArea> areas;
  // Monitors GDK cannot return are skipped, so indices in the result need not match GDK's.
  for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    if (!monitor) continue;
    GdkRectangle geometry;
    GdkRectangle workarea;
    gdk_monitor_get_geometry(monitor, &geometry);
    gdk_monitor_get_workarea(monitor, &workarea);
    // Each entry holds the full geometry, the work area and the primary flag, all unscaled.
    areas.push_back({{geometry.x, geometry.y, geometry.width, geometry.height},
                     {workarea.x, workarea.y, workarea.width, workarea.height},
                     gdk_monitor_is_primary(monitor) != FALSE});
  }
  return areas;
}

}  // namespace

// The tracker starts from the saved state, or from a default one when none was saved, and is
// replaced below when the placement is new.
GtkMainWindow::GtkMainWindow(const WindowConfig& config,
                             const std::optional<services::WindowState>& saved,
                             std::function<void(Size)> on_resized)
    : window_(gtk_window_new(GTK_WINDOW_TOPLEVEL)),
      tracker_(saved.value_or(services::WindowState{})),
      on_resized_(std::move(on_resized)) {
  // Sinks the floating toplevel reference so that the destructor's unref is what releases the
  // window.
  g_object_ref_sink(window_);
  GtkWindow* w = window();
  gtk_window_set_title(w, std::string(config.title).c_str());
  gtk_window_set_decorated(w, config.decorated);
  gtk_window_set_resizable(w, config.resizable);
  GdkGeometry hints{};
  hints.min_width = static_cast<gint>(config.min_width);
  hints.min_height = static_cast<gint>(config.min_height);
  gtk_window_set_geometry_hints(w, nullptr, &hints, GDK_HINT_MIN_SIZE);

  // Placement is computed in logical pixels from the saved state, the current scale, the display's
  // monitors and the configured sizes.
  int scale = gtk_widget_get_scale_factor(window_);
  auto placement = services::initial_placement(
      saved, scale, monitor_areas(gtk_widget_get_display(window_)),
      {config.width, config.height, config.min_width, config.min_height});
  gtk_window_set_default_size(w, static_cast<gint>(placement.width),
                              static_cast<gint>(placement.height));
  // Without a position, the window manager centres the window.
  if (placement.position) {
    gtk_window_move(w, placement.position->first, placement.position->second);
  } else {
    gtk_window_set_position(w, GTK_WIN_POS_CENTER);
  }
  if (placement.maximized) gtk_window_maximize(w);
  if (placement.fullscreen) gtk_window_fullscreen(w);
  // When the placement is not marked restored, the tracker is rebuilt from it in physical pixels
  // and marked accordingly.
  if (!placement.restored) {
    // A new placement: the first geometry reported is where the window was put, not a move.
    services::WindowState initial;
    // For example, a placement of 1000 by 700 at scale 2 is stored as 2000 by 1400; without a
    // position, x and y keep their defaults.
    initial.width = static_cast<std::uint32_t>(placement.width * scale);
    initial.height = static_cast<std::uint32_t>(placement.height * scale);
    if (placement.position) {
      initial.x = initial.prev_x = placement.position->first * scale;
      initial.y = initial.prev_y = placement.position->second * scale;
    }
    initial.maximized = placement.maximized;
    initial.fullscreen = placement.fullscreen;
    initial.decorated = config.decorated;
    tracker_ = services::PlacementTracker(initial, false);
  }

  g_signal_connect(window_, "configure-event", G_CALLBACK(&GtkMainWindow::on_configure), this);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(&GtkMainWindow::on_state), this);
}

// Handlers are disconnected before the references are dropped, so no signal reaches a destroyed
// object.
GtkMainWindow::~GtkMainWindow() {
  g_signal_handlers_disconnect_by_data(window_, this);
  if (view_) {
    g_signal_handlers_disconnect_by_data(view_, this);
    g_object_unref(view_);
  }
  g_object_unref(window_);
}

void GtkMainWindow::set_content(GtkWidget* view) {
  // Holds its own reference to the content, released in the destructor.
  view_ = GTK_WIDGET(g_object_ref(view));
  gtk_container_add(GTK_CONTAINER(window_), view);
  // Button events are requested on the content so that the press handlers below receive them.
  gtk_widget_add_events(view, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK);
  g_signal_connect(view, "button-press-event", G_CALLBACK(&GtkMainWindow::on_press), this);
  g_signal_connect(view, "button-release-event", G_CALLBACK(&GtkMainWindow::on_release), this);
}

void GtkMainWindow::show() { gtk_widget_show_all(window_); }

GdkWindowState GtkMainWindow::state() const {
  GdkWindow* gdk = gtk_widget_get_window(window_);
  return gdk ? gdk_window_get_state(gdk) : static_cast<GdkWindowState>(0);
}

void GtkMainWindow::track() {
  // Before realization there is no position or state to read, so early events change nothing.
  if (!gtk_widget_get_realized(window_)) return;
  auto s = state();
  tracker_.flags((s & GDK_WINDOW_STATE_MAXIMIZED) != 0, (s & GDK_WINDOW_STATE_FULLSCREEN) != 0,
                 gtk_widget_get_visible(window_));
  int scale = gtk_widget_get_scale_factor(window_);
  int x = 0, y = 0, width = 0, height = 0;
  gtk_window_get_position(window(), &x, &y);
  gtk_window_get_size(window(), &width, &height);
  // The tracker gets position and size in physical pixels; at scale 2, a window at 100, 50 sized
  // 800 by 600 is recorded as 200, 100 and 1600 by 1200.
  tracker_.geometry(static_cast<std::int32_t>(x * scale), static_cast<std::int32_t>(y * scale),
                    static_cast<std::uint32_t>(width * scale),
                    static_cast<std::uint32_t>(height * scale));
  Size size = inner_size();
  // The callback fires only when the inner size changes, so a move or a state change at the same
  // size emits nothing.
  if (size.width != last_size_.width || size.height != last_size_.height) {
    last_size_ = size;
    if (on_resized_) on_resized_(size);
  }
}

gboolean GtkMainWindow::on_configure(GtkWidget*, GdkEventConfigure*, gpointer self) {
  static_cast<GtkMainWindow*>(self)->track();
  return FALSE;
}

gboolean GtkMainWindow::on_state(GtkWidget*, GdkEventWindowState*, gpointer self) {
  static_cast<GtkMainWindow*>(self)->track();
  return FALSE;
}

gboolean GtkMainWindow::on_press(GtkWidget*, GdkEventButton* event, gpointer self) {
  auto* window = static_cast<GtkMainWindow*>(self);
  if (event->button == GDK_BUTTON_PRIMARY) {
    // Only a primary press is kept, with root coordinates and event time, for start_dragging;
    // FALSE lets the page receive the click too.
    window->press_ = Press{event->button, event->x_root, event->y_root, event->time};
  }
  return FALSE;
}

gboolean GtkMainWindow::on_release(GtkWidget*, GdkEventButton* event, gpointer self) {
  // Releasing the primary button forgets the press, so a drag can start only while the button is
  // held.
  if (event->button == GDK_BUTTON_PRIMARY) static_cast<GtkMainWindow*>(self)->press_.reset();
  return FALSE;
}

bool GtkMainWindow::maximized() const { return gtk_window_is_maximized(window()); }
// State flags read as unset while the window has no GdkWindow.
bool GtkMainWindow::minimized() const { return (state() & GDK_WINDOW_STATE_ICONIFIED) != 0; }
bool GtkMainWindow::fullscreen() const { return (state() & GDK_WINDOW_STATE_FULLSCREEN) != 0; }
bool GtkMainWindow::focused() const { return gtk_window_is_active(window()); }
bool GtkMainWindow::decorated() const { return gtk_window_get_decorated(window()); }
bool GtkMainWindow::resizable() const { return gtk_window_get_resizable(window()); }
bool GtkMainWindow::closable() const { return gtk_window_get_deletable(window()); }
bool GtkMainWindow::visible() const { return gtk_widget_get_visible(window_); }
bool GtkMainWindow::enabled() const { return gtk_widget_get_sensitive(window_); }
bool GtkMainWindow::always_on_top() const { return (state() & GDK_WINDOW_STATE_ABOVE) != 0; }

Size GtkMainWindow::inner_size() const {
  int scale = gtk_widget_get_scale_factor(window_);
  int width = 0, height = 0;
  gtk_window_get_size(window(), &width, &height);
  return {physical(width, scale), physical(height, scale)};
}

Size GtkMainWindow::outer_size() const {
  GdkWindow* gdk = gtk_widget_get_window(window_);
  // Before realization there are no frame extents, so the inner size stands in.
  if (!gdk) return inner_size();
  GdkRectangle frame;
  gdk_window_get_frame_extents(gdk, &frame);
  int scale = gtk_widget_get_scale_factor(window_);
  return {physical(frame.width, scale), physical(frame.height, scale)};
}

Position GtkMainWindow::inner_position() const {
  int scale = gtk_widget_get_scale_factor(window_);
  GdkWindow* gdk = gtk_widget_get_window(window_);
  int x = 0, y = 0;
  // Once realized, this is the screen origin of the window's GdkWindow; before that, it is the
  // position GTK keeps for the window.
  if (gdk) {
    gdk_window_get_origin(gdk, &x, &y);
  } else {
    gtk_window_get_position(window(), &x, &y);
  }
  return {physical(x, scale), physical(y, scale)};
}

Position GtkMainWindow::outer_position() const {
  int scale = gtk_widget_get_scale_factor(window_);
  int x = 0, y = 0;
  gtk_window_get_position(window(), &x, &y);
  return {physical(x, scale), physical(y, scale)};
}

double GtkMainWindow::scale_factor() const { return gtk_widget_get_scale_factor(window_); }

std::string GtkMainWindow::title() const {
  const char* title = gtk_window_get_title(window());
  return title ? title : "";
}

std::string GtkMainWindow::theme() const {
  GtkSettings* settings = gtk_settings_get_default();
  gboolean prefer_dark = FALSE;
  gchar* name = nullptr;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &name,
               nullptr);
  std::string theme_name = name ? name : "";
  g_free(name);
  std::transform(theme_name.begin(), theme_name.end(), theme_name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // Dark when the settings prefer a dark theme or the lower-cased theme name ends in -dark;
  // Example-Dark becomes example-dark and matches.
  bool dark = prefer_dark || (theme_name.size() >= 5 &&
                              theme_name.compare(theme_name.size() - 5, 5, "-dark") == 0);
  return dark ? "dark" : "light";
}

std::optional<Monitor> GtkMainWindow::current_monitor() const {
  GdkDisplay* display = gtk_widget_get_display(window_);
  GdkWindow* gdk = gtk_widget_get_window(window_);
  // Before realization, the primary monitor stands in; with none, the result is empty.
  GdkMonitor* monitor = gdk ? gdk_display_get_monitor_at_window(display, gdk)
                            : gdk_display_get_primary_monitor(display);
  if (!monitor) return std::nullopt;
  return describe(monitor);
}

std::vector<Monitor> GtkMainWindow::monitors() const {
  GdkDisplay* display = gtk_widget_get_display(window_);
  std::vector<Monitor> list;
  for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
    if (GdkMonitor* monitor = gdk_display_get_monitor(display, i))
      list.push_back(describe(monitor));
  }
  return list;
}

Position GtkMainWindow::cursor_position() const {
  GdkDisplay* display = gtk_widget_get_display(window_);
  GdkSeat* seat = gdk_display_get_default_seat(display);
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  int x = 0, y = 0;
  // Without a seat or pointer, the position stays 0, 0.
  if (pointer) gdk_device_get_position(pointer, nullptr, &x, &y);
  int scale = gtk_widget_get_scale_factor(window_);
  return {physical(x, scale), physical(y, scale)};
}

Position GtkMainWindow::webview_position() const {
  // Empty until set_content has given the window its content.
  if (!view_) return {};
  int x = 0, y = 0;
  // The content's top-left corner in window coordinates, then scaled.
  gtk_widget_translate_coordinates(view_, window_, 0, 0, &x, &y);
  int scale = gtk_widget_get_scale_factor(window_);
  return {physical(x, scale), physical(y, scale)};
}

Size GtkMainWindow::webview_size() const {
  if (!view_) return {};
  int scale = gtk_widget_get_scale_factor(window_);
  return {physical(gtk_widget_get_allocated_width(view_), scale),
          physical(gtk_widget_get_allocated_height(view_), scale)};
}

void GtkMainWindow::minimize() { gtk_window_iconify(window()); }

void GtkMainWindow::toggle_maximize() {
  if (gtk_window_is_maximized(window())) {
    gtk_window_unmaximize(window());
  } else {
    gtk_window_maximize(window());
  }
}

void GtkMainWindow::close() { gtk_window_close(window()); }

std::optional<std::string> GtkMainWindow::start_dragging() {
  // The press is consumed, so each drag needs a fresh primary press; the move starts from the
  // pressed point and time.
  if (!press_) return "cannot start dragging: the primary mouse button is not pressed";
  auto press = *press_;
  press_.reset();
  gtk_window_begin_move_drag(window(), static_cast<gint>(press.button),
                             static_cast<gint>(std::lround(press.x_root)),
                             static_cast<gint>(std::lround(press.y_root)), press.time);
  return std::nullopt;
}

}  // namespace vantoro::gtk
