// The web view of the main window: its context (data folders, the interface origin, automation),
// the injected page scripts, the bridge's message handler and the navigation rules.
#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "assets/asset_table.hpp"
#include "bridge/dispatcher.hpp"
#include "platform/gtk/main_loop.hpp"
#include "services/opener.hpp"

namespace vantoro::gtk {

struct WebViewOptions {
  std::filesystem::path data_folder;  // web view storage lives under it
  bool automation = false;            // started by WebKitWebDriver
  std::string page_scripts;           // injected at document start
};

struct WebViewHooks {
  const assets::AssetTable* assets;
  const bridge::Dispatcher* dispatcher;
  std::shared_ptr<GtkPage> page;
  services::Launcher* launcher;
  std::function<void()> page_replaced;
  // The web process could not start before the first page was shown.
  std::function<void(const std::string& reason)> failed;
};

class WebView {
 public:
  WebView(const WebViewOptions& options, WebViewHooks hooks);
  ~WebView();
  WebView(const WebView&) = delete;
  WebView& operator=(const WebView&) = delete;

  // Null when the web view could not be created.
  GtkWidget* widget() const { return GTK_WIDGET(view_); }
  void load_entry();

 private:
  static void on_scheme_request(WebKitURISchemeRequest* request, gpointer self);
  static gboolean on_message(WebKitUserContentManager*, JSCValue* value,
                             WebKitScriptMessageReply* reply, gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static gboolean on_history_button(GtkWidget*, GdkEventButton* event, gpointer self);
  static void on_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                            gpointer self);
  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                    gpointer self);
  static WebKitWebView* on_automation_view(WebKitAutomationSession*, gpointer self);

  WebViewHooks hooks_;
  WebKitWebsiteDataManager* data_ = nullptr;
  WebKitWebContext* context_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;
  WebKitWebView* view_ = nullptr;
  bool shown_ = false;
};

// Whether a navigation to `uri` stays inside the application (the interface origin).
bool is_app_uri(const std::string& uri);

}  // namespace vantoro::gtk
