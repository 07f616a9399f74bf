/*
 * Builds the main window's web view and routes its traffic. Requests on the interface scheme are
 * answered from the asset table. Bridge messages from the page go to the dispatcher with a reply
 * that can finish later. Navigation away from the app origin is handed to the launcher or dropped.
 * Committed loads advance the page generation shared with GtkPage, so script meant for a replaced
 * page is not delivered. Each signal handler receives this as its data, and the destructor
 * disconnects them all before releasing the WebKit objects.
 */
#include "platform/gtk/webview.hpp"

#include <libsoup/soup.h>

#include "assets/serving.hpp"
#include "bridge/page_script.hpp"
#include "lib/identity.hpp"

namespace vantoro::gtk {

namespace {

using Json = nlohmann::json;

// A call from the page: `{"op": "...", "args": {...}}` as JSON text.
std::optional<std::pair<std::string, Json>> parse_message(JSCValue* value) {
  // Only a string message is accepted; the text is parsed with exceptions off, so invalid JSON
  // comes back discarded rather than throwing.
  if (!jsc_value_is_string(value)) return std::nullopt;
  gchar* text = jsc_value_to_string(value);
  auto message = Json::parse(text ? text : "", nullptr, false);
  g_free(text);
  if (message.is_discarded() || !message.is_object()) return std::nullopt;
  auto op = message.find("op");
  if (op == message.end() || !op->is_string()) return std::nullopt;
  // A missing args becomes an empty object; any other args value, even a non-object, passes
  // through unchanged.
  Json args = message.contains("args") ? message["args"] : Json::object();
  return std::make_pair(op->get<std::string>(), std::move(args));
}

}  // namespace

// Matches the origin exactly, or the origin followed by a path, query or fragment separator, so a
// URI whose text merely starts with the origin and goes on with other characters does not count.
// rfind at position 0 is a prefix test.
bool is_app_uri(const std::string& uri) {
  const std::string origin(kOrigin);
  return uri == origin || uri.rfind(origin + "/", 0) == 0 || uri.rfind(origin + "?", 0) == 0 ||
         uri.rfind(origin + "#", 0) == 0;
}

WebView::WebView(const WebViewOptions& options, WebViewHooks hooks) : hooks_(std::move(hooks)) {
  // Web storage and cache sit in separate folders under the data folder, in a website data manager
  // this object owns and releases last.
  const auto data = (options.data_folder / "webview" / "data").string();
  const auto cache = (options.data_folder / "webview" / "cache").string();
  data_ = webkit_website_data_manager_new("base-data-directory", data.c_str(),
                                          "base-cache-directory", cache.c_str(), nullptr);
  context_ = webkit_web_context_new_with_website_data_manager(data_);

  // The interface origin: secure (a secure context for the page) and CORS-enabled (module
  // scripts and fetches), never local.
  const std::string scheme(kScheme);
  webkit_web_context_register_uri_scheme(context_, scheme.c_str(), &WebView::on_scheme_request,
                                         this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());

  if (options.automation) {
    webkit_web_context_set_automation_allowed(context_, TRUE);
    g_signal_connect(context_, "automation-started", G_CALLBACK(&WebView::on_automation_started),
                     this);
  }

  content_ = webkit_user_content_manager_new();
  g_signal_connect(
      content_,
      (std::string("script-message-with-reply-received::") + bridge::kMessageHandlerName).c_str(),
      G_CALLBACK(&WebView::on_message), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(
      content_, bridge::kMessageHandlerName, nullptr);
  WebKitUserScript* script =
      webkit_user_script_new(options.page_scripts.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content_, script);
  webkit_user_script_unref(script);

  view_ = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager", content_,
                   "is-controlled-by-automation", options.automation ? TRUE : FALSE, nullptr));
  // When creation fails the view stays null: widget() reports it, the shell shows its runtime
  // error dialog, and the destructor skips the view.
  if (!view_) return;
  // Sinks the floating reference so this object owns the view whatever its container does; the
  // destructor drops it.
  g_object_ref_sink(view_);
  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);

  g_signal_connect(view_, "decide-policy", G_CALLBACK(&WebView::on_decide_policy), this);
  g_signal_connect(view_, "create", G_CALLBACK(&WebView::on_create), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(&WebView::on_load_changed), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(&WebView::on_terminated), this);
  g_signal_connect(view_, "button-press-event", G_CALLBACK(&WebView::on_history_button), this);
  g_signal_connect(view_, "button-release-event", G_CALLBACK(&WebView::on_history_button), this);
  hooks_.page->attach(view_);
}

WebView::~WebView() {
  // Detached first, so a script evaluated during teardown finds no view.
  hooks_.page->attach(nullptr);
  if (view_) {
    // Handlers were connected with this as data; disconnecting by data stops any late signal from
    // reaching a destroyed object.
    g_signal_handlers_disconnect_by_data(view_, this);
    g_object_unref(view_);
  }
  g_signal_handlers_disconnect_by_data(content_, this);
  g_signal_handlers_disconnect_by_data(context_, this);
  g_object_unref(content_);
  g_object_unref(context_);
  g_object_unref(data_);
}

void WebView::load_entry() { webkit_web_view_load_uri(view_, std::string(kEntryUrl).c_str()); }

void WebView::on_scheme_request(WebKitURISchemeRequest* request, gpointer self) {
  auto* view = static_cast<WebView*>(self);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  // The scheme handler answers only app URIs; anything else on the scheme fails as not found.
  if (!uri || !is_app_uri(uri)) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "unknown address");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  const char* path = webkit_uri_scheme_request_get_path(request);
  auto response = assets::serve(*view->hooks_.assets, path ? path : "");
  if (!response.ok()) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, response.error().c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  // The body is moved to the heap and freed by the GBytes free function, so the bytes stay valid
  // for as long as the stream is read.
  auto* body = new std::string(std::move(response.value().body));
  GBytes* bytes = g_bytes_new_with_free_func(
      body->data(), body->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* answer =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  const auto& type = response.value().content_type;
  webkit_uri_scheme_response_set_status(answer, 200, "OK");
  webkit_uri_scheme_response_set_content_type(answer, type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", type.c_str());
  webkit_uri_scheme_response_set_http_headers(answer, headers);
  webkit_uri_scheme_request_finish_with_response(request, answer);
  // The local references are dropped only after the request has been finished with the response.
  g_object_unref(answer);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

gboolean WebView::on_message(WebKitUserContentManager*, JSCValue* value,
                             WebKitScriptMessageReply* reply, gpointer self) {
  auto* view = static_cast<WebView*>(self);
  // The reply and the JS context are referenced because finish can run later, after this handler
  // returns; finish releases both when it runs.
  webkit_script_message_reply_ref(reply);
  JSCContext* js = JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)));
  // Answers go back as JSON text; the page script parses them.
  bridge::Finish finish = [reply, js](bridge::Outcome outcome) {
    if (outcome.ok) {
      // Compact output, with invalid UTF-8 replaced rather than throwing, so any outcome value can
      // be serialized.
      auto text = outcome.value.dump(-1, ' ', false, Json::error_handler_t::replace);
      JSCValue* answer = jsc_value_new_string(js, text.c_str());
      webkit_script_message_reply_return_value(reply, answer);
      g_object_unref(answer);
    } else {
      webkit_script_message_reply_return_error_message(reply, outcome.error.c_str());
    }
    webkit_script_message_reply_unref(reply);
    g_object_unref(js);
  };
  // A malformed message is rejected through the same reply, so the page still gets an answer.
  bridge::Reply answer(view->hooks_.page, std::move(finish));
  auto message = parse_message(value);
  if (!message) {
    answer.reject("malformed bridge message");
    return TRUE;
  }
  // The call records the page generation at dispatch; GtkPage::evaluate ignores script addressed
  // to any other generation.
  view->hooks_.dispatcher->dispatch(
      bridge::Call{std::move(message->first), std::move(message->second), answer, view->hooks_.page,
                   view->hooks_.page->page_generation()});
  // Returning TRUE tells WebKit that the reply object will be answered, possibly after dispatch
  // returns.
  return TRUE;
}

gboolean WebView::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self) {
  // Response decisions and other types keep WebKit's default handling.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;
  }
  auto* view = static_cast<WebView*>(self);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* raw = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  std::string uri = raw ? raw : "";
  // In-app navigations and the blank and srcdoc pages load in the view; a new-window request never
  // does, even for an app URI.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      (is_app_uri(uri) || uri == "about:blank" || uri == "about:srcdoc")) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  // Never away from the app inside the window: addresses the opener allows go to the system's
  // handler when the user asked for them (a click, or a new window); everything else is dropped.
  bool asked = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION ||
               webkit_navigation_action_is_user_gesture(action);
  // The launcher's status is ignored; the navigation is dropped whether or not the address opened.
  if (asked && services::opener_allows(uri)) (void)view->hooks_.launcher->open_uri(uri);
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

GtkWidget* WebView::on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) {
  // New windows are refused in decide-policy; none is ever created.
  return nullptr;
}

void WebView::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  auto* view = static_cast<WebView*>(self);
  // A commit starts a new page: the generation is advanced before page_replaced runs, so anything
  // that hook triggers sees the new generation.
  if (event == WEBKIT_LOAD_COMMITTED) {
    view->hooks_.page->next_page();
    if (view->hooks_.page_replaced) view->hooks_.page_replaced();
  } else if (event == WEBKIT_LOAD_FINISHED) {
    // From here on, a web process termination reloads the interface instead of reporting a
    // failure.
    view->shown_ = true;
  }
}

gboolean WebView::on_history_button(GtkWidget*, GdkEventButton* event, gpointer self) {
  // The mouse's back (8) and forward (9) buttons: one click, one history entry, moved on the
  // release as a browser does. WebKitGTK neither acts on these buttons nor reports them to the
  // page as back and forward, so the shell does it; the events stop here, so that nothing else
  // (a later web view, the page) can add a second step.
  constexpr guint kBack = 8;
  constexpr guint kForward = 9;
  if (event->button != kBack && event->button != kForward) return FALSE;
  WebKitWebView* web_view = static_cast<WebView*>(self)->view_;
  // The press is consumed without action and the move happens on release; with no history in that
  // direction, the release is still swallowed.
  if (event->type == GDK_BUTTON_RELEASE) {
    if (event->button == kBack && webkit_web_view_can_go_back(web_view)) {
      webkit_web_view_go_back(web_view);
    } else if (event->button == kForward && webkit_web_view_can_go_forward(web_view)) {
      webkit_web_view_go_forward(web_view);
    }
  }
  return TRUE;
}

void WebView::on_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                            gpointer self) {
  auto* view = static_cast<WebView*>(self);
  // Before the first load has finished, a death counts as a start failure: the shell's failed hook
  // quits the main loop, and the shell then shows the runtime error dialog. Without a hook it
  // falls through to a reload.
  if (!view->shown_ && view->hooks_.failed) {
    view->hooks_.failed(reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT
                            ? "the web view ran out of memory"
                            : "the web view process could not start");
    return;
  }
  // A web process that dies later is restarted by loading the interface again.
  view->load_entry();
}

void WebView::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                    gpointer self) {
  // The automation session reports the product name and version numbers to the driver.
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, std::string(kProductName).c_str());
  webkit_application_info_set_version(info, kVersionMajor, kVersionMinor, kVersionPatch);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  // self is passed on so the session's view request returns this object's view.
  g_signal_connect(session, "create-web-view", G_CALLBACK(&WebView::on_automation_view), self);
}

WebKitWebView* WebView::on_automation_view(WebKitAutomationSession*, gpointer self) {
  // The driver drives the main window's own view (created as controlled by automation).
  return static_cast<WebView*>(self)->view_;
}

}  // namespace vantoro::gtk
