/*
 * Exposes the main window's state and a few actions to the page as bridge operations. Each query
 * registers a handler that computes its answer anew on every call and resolves the call with it,
 * with to_json turning sizes, positions and monitors into objects. Handlers hold the window by
 * reference, so the window must outlive the dispatcher's use of them.
 */
#include "lib/window_service.hpp"

namespace vantoro {

namespace {

using Json = nlohmann::json;

Json to_json(Size s) { return {{"width", s.width}, {"height", s.height}}; }
Json to_json(Position p) { return {{"x", p.x}, {"y", p.y}}; }
Json to_json(const Monitor& m) {
  return {{"name", m.name},
          {"position", to_json(m.position)},
          {"size", to_json(m.size)},
          {"scaleFactor", m.scale_factor}};
}

}  // namespace

void register_window_service(bridge::Dispatcher& dispatcher, MainWindow& window,
                             std::string label) {
  // The answer callable is copied into the handler; the dispatcher reference is used only while
  // registering.
  auto query = [&dispatcher](const char* op, auto answer) {
    dispatcher.add(op, [answer](bridge::Call& call) { call.reply.resolve(answer()); });
  };
  MainWindow& w = window;
  query("window.is_maximized", [&w] { return w.maximized(); });
  query("window.is_minimized", [&w] { return w.minimized(); });
  query("window.is_fullscreen", [&w] { return w.fullscreen(); });
  query("window.is_focused", [&w] { return w.focused(); });
  query("window.is_decorated", [&w] { return w.decorated(); });
  query("window.is_resizable", [&w] { return w.resizable(); });
  // Maximizing is reported as possible exactly when the window is resizable.
  query("window.is_maximizable", [&w] { return w.resizable(); });
  query("window.is_minimizable", [] { return true; });
  query("window.is_closable", [&w] { return w.closable(); });
  query("window.is_visible", [&w] { return w.visible(); });
  query("window.is_enabled", [&w] { return w.enabled(); });
  query("window.is_always_on_top", [&w] { return w.always_on_top(); });
  query("window.inner_size", [&w] { return to_json(w.inner_size()); });
  query("window.outer_size", [&w] { return to_json(w.outer_size()); });
  query("window.inner_position", [&w] { return to_json(w.inner_position()); });
  query("window.outer_position", [&w] { return to_json(w.outer_position()); });
  query("window.scale_factor", [&w] { return w.scale_factor(); });
  query("window.title", [&w] { return w.title(); });
  query("window.theme", [&w] { return w.theme(); });
  query("window.current_monitor", [&w] {
    auto monitor = w.current_monitor();
    // A missing current monitor answers null.
    return monitor ? to_json(*monitor) : Json(nullptr);
  });
  query("window.available_monitors", [&w] {
    Json list = Json::array();
    for (const auto& m : w.monitors()) list.push_back(to_json(m));
    return list;
  });
  query("window.cursor_position", [&w] { return to_json(w.cursor_position()); });
  query("webview.position", [&w] { return to_json(w.webview_position()); });
  query("webview.size", [&w] { return to_json(w.webview_size()); });
  // The label is copied in; the list always has one web view, labelled the same as its window.
  query("webview.list", [label] {
    return Json::array({Json{{"label", label}, {"windowLabel", label}}});
  });

  dispatcher.add("window.minimize", [&w](bridge::Call& call) {
    w.minimize();
    call.reply.resolve(nullptr);
  });
  dispatcher.add("window.toggle_maximize", [&w](bridge::Call& call) {
    w.toggle_maximize();
    call.reply.resolve(nullptr);
  });
  dispatcher.add("window.close", [&w](bridge::Call& call) {
    // The reply is resolved before the window closes, so the call is answered first.
    call.reply.resolve(nullptr);
    w.close();
  });
  dispatcher.add("window.start_dragging", [&w](bridge::Call& call) {
    // An error text is thrown as bridge::CallError, and the reply is not resolved here.
    if (auto error = w.start_dragging()) throw bridge::CallError(*error);
    call.reply.resolve(nullptr);
  });
}

}  // namespace vantoro
