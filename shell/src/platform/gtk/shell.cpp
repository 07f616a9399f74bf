#include "platform/gtk/shell.hpp"

#include <glib-unix.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>

#include "lib/app.hpp"
#include "lib/identity.hpp"
#include "platform/gtk/launcher.hpp"
#include "platform/gtk/main_loop.hpp"
#include "platform/gtk/webview.hpp"
#include "platform/gtk/window.hpp"
#include "services/credentials.hpp"

namespace vantoro::gtk {

namespace {

// How long a credential storage call may take before it is given up.
constexpr std::chrono::seconds kCredentialTimeout{5};

constexpr const char* kRuntimeDownload = "https://webkitgtk.org/";

// The web view cannot run: say so in a dialog, as the only native dialog of the shell.
void show_missing_runtime(GtkWindow* parent) {
  GtkWidget* dialog = gtk_message_dialog_new_with_markup(
      parent, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK,
      "Could not find the WebKitGTK web view runtime.\n\n"
      "Make sure it is installed or download it from <a href=\"%s\">%s</a>\n\n"
      "You may have it installed on another user account, but it is not available for this "
      "one.",
      kRuntimeDownload, kRuntimeDownload);
  gtk_window_set_title(GTK_WINDOW(dialog), "Error");
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

bool automation_requested(int argc, char** argv) {
  // The only switch the shell accepts is WebKitWebDriver's own; everything else is ignored.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--automation") == 0) return true;
  }
  return false;
}

}  // namespace

int run_shell(int argc, char** argv, const assets::AssetTable& assets) {
  const bool automation = automation_requested(argc, argv);
  // 1. The application.
  g_set_prgname(std::string(kIdentifier).c_str());
  g_set_application_name(std::string(kProductName).c_str());
  int gtk_argc = 1;
  char** gtk_argv = argv;
  if (!gtk_init_check(&gtk_argc, &gtk_argv)) {
    std::fprintf(stderr, "Running the application failed: no display could be opened.\n");
    return 1;
  }
  // The main thread owns the main context for the whole run, so that work posted from other
  // threads always runs here.
  g_main_context_acquire(g_main_context_default());

  auto page = std::make_shared<GtkPage>();
  GtkLauncher launcher;
  auto app = std::make_unique<App>(
      user_folder(), AppServices{page, launcher, std::make_unique<GtkTimer>(),
                                 services::make_secret_service_store(std::string(kIdentifier),
                                                                     kCredentialTimeout)});

  // The main window, at its saved placement or centred.
  GtkMainWindow window(kMainWindow, app->saved_placement(), [&app](Size size) {
    app->events().emit("window:resized", {{"width", size.width}, {"height", size.height}});
  });
  launcher.set_parent(window.window());
  register_window_service(app->dispatcher(), window, std::string(kMainWindow.label));

  int status = 0;
  bool failed = false;
  WebView view({app->folder(), automation, app->page_scripts()},
               {&assets, &app->dispatcher(), page, &launcher, [&app] { app->page_replaced(); },
                [&](const std::string&) {
                  failed = true;
                  gtk_main_quit();
                }});
  if (!view.widget()) {
    show_missing_runtime(window.window());
    return 1;
  }
  window.set_content(view.widget());

  auto save_placement = [&] {
    (void)services::save_window_state(app->window_state_file(), std::string(kMainWindow.label),
                                      window.placement());
  };
  struct Closing {
    std::function<void()> save;
  } closing{save_placement};
  g_signal_connect(window.window(), "delete-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
                     static_cast<Closing*>(data)->save();
                     return FALSE;
                   }),
                   &closing);
  g_signal_connect(window.window(), "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  // A request to terminate closes the window like its close button, so that the placement and
  // the store are written as on any other exit.
  for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    g_unix_signal_add(
        signal_number,
        +[](gpointer data) -> gboolean {
          gtk_window_close(static_cast<GtkWindow*>(data));
          return G_SOURCE_CONTINUE;
        },
        window.window());
  }

  window.show();
  view.load_entry();
  gtk_main();

  if (failed) {
    show_missing_runtime(window.window());
    status = 1;
  }
  // Exit: placement and unsaved store changes are written on the way out.
  save_placement();
  app->shutdown();
  page->shut_down();
  return status;
}

}  // namespace vantoro::gtk
