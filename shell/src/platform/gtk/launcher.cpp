/*
 * Hands URIs and folders to the system's default handlers and turns GLib's success flag and GError
 * into a Status; both public calls end in launched.
 */
#include "platform/gtk/launcher.hpp"

namespace vantoro::gtk {

namespace {

// Takes ownership of error: its message is copied before the error is freed, and a failure without
// one gets a generic reason.
Status launched(gboolean ok, GError* error) {
  if (ok) return Status::success();
  std::string text = error ? error->message : "no application can open it";
  if (error) g_error_free(error);
  return Error{"the system could not open the address: " + text};
}

}  // namespace

Status GtkLauncher::open_uri(const std::string& uri) {
  GError* error = nullptr;
  gboolean ok = gtk_show_uri_on_window(parent_, uri.c_str(), GDK_CURRENT_TIME, &error);
  return launched(ok, error);
}

Status GtkLauncher::reveal(const std::filesystem::path& item) {
  // The folder that holds the item opens in the default file manager.
  auto folder = std::filesystem::is_directory(item) ? item : item.parent_path();
  gchar* uri = g_filename_to_uri(folder.c_str(), nullptr, nullptr);
  if (!uri) return Error{"cannot reveal \"" + item.string() + "\""};
  GError* error = nullptr;
  gboolean ok = g_app_info_launch_default_for_uri(uri, nullptr, &error);
  g_free(uri);
  return launched(ok, error);
}

}  // namespace vantoro::gtk
