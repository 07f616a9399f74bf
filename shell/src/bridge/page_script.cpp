/*
 * Builds the two scripts the shell injects: the bridge, whose text is a template with @HANDLER@
 * and @OS@ markers filled in at build time, and the link interceptor, returned as is. Inside the
 * bridge, invoke posts {op, args} as JSON text to the WebKit message handler and parses a string
 * answer back into a value. channel and listen keep the page-side callbacks keyed by ids, which
 * __deliver and __emit look up when native code evaluates calls to them.
 */
#include "bridge/page_script.hpp"

namespace vantoro::bridge {

namespace {

// Returns early when the global already exists, so a second injection into the same page leaves
// the first bridge and its channel and listener maps in place. __deliver and __emit run callbacks
// in microtasks over a copy of the handlers, so a throwing or unlistening handler does not stop
// the others.
constexpr const char* kBridge = R"JS((() => {
  "use strict";
  if (Object.prototype.hasOwnProperty.call(window, "__VANTORO_BRIDGE__")) return;
  const handler = window.webkit.messageHandlers.@HANDLER@;
  const channels = new Map();
  const listeners = new Map();
  let nextChannel = 1;
  const toError = (reason) => {
    if (reason instanceof Error) return reason;
    if (typeof reason === "string") return new Error(reason);
    return new Error((reason && reason.message) || String(reason));
  };
  const invoke = (op, args) => {
    if (typeof op !== "string") return Promise.reject(new TypeError("operation name must be a string"));
    let text;
    try {
      text = JSON.stringify({ op, args: args === undefined ? {} : args });
    } catch (error) {
      return Promise.reject(toError(error));
    }
    let sent;
    try {
      sent = handler.postMessage(text);
    } catch (error) {
      return Promise.reject(toError(error));
    }
    return Promise.resolve(sent).then(
      (answer) => (typeof answer === "string" ? JSON.parse(answer) : answer),
      (reason) => { throw toError(reason); });
  };
  const channel = (onMessage) => {
    if (typeof onMessage !== "function") throw new TypeError("onMessage must be a function");
    const id = nextChannel++;
    channels.set(id, onMessage);
    return Object.freeze({ __channel__: id });
  };
  const listen = async (event, handle) => {
    if (typeof handle !== "function") throw new TypeError("handler must be a function");
    const id = await invoke("event.listen", { event });
    if (!listeners.has(event)) listeners.set(event, new Map());
    listeners.get(event).set(id, handle);
    return async () => {
      const forEvent = listeners.get(event);
      if (!forEvent || !forEvent.delete(id)) return;
      if (forEvent.size === 0) listeners.delete(event);
      await invoke("event.unlisten", { event, id });
    };
  };
  const __deliver = (id, message) => {
    const onMessage = channels.get(id);
    if (onMessage) queueMicrotask(() => onMessage(message));
  };
  const __emit = (event, payload) => {
    const forEvent = listeners.get(event);
    if (!forEvent) return;
    for (const handle of [...forEvent.values()]) queueMicrotask(() => handle(payload));
  };
  const define = (name, value) => Object.defineProperty(window, name, {
    value: Object.freeze(value), writable: false, configurable: false, enumerable: false });
  define("__VANTORO_BRIDGE__", { invoke, channel, listen, __deliver, __emit });
  define("__VANTORO_OS__", @OS@);
})();)JS";

// Leaves plain left clicks on same-window links to the webview. It cancels a click and sends it to
// opener.open_url only when it uses the primary button, has no Meta or Alt, targets _blank or
// holds Ctrl or Shift, and resolves to a protocol in the allowed set. A failure of that call is
// ignored.
constexpr const char* kLinks = R"JS((() => {
  "use strict";
  const allowed = new Set(["http:", "https:", "mailto:", "tel:"]);
  document.addEventListener("click", (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const target = event.target instanceof Element ? event.target : null;
    const anchor = target && target.closest("a[href]");
    if (!anchor) return;
    if (anchor.target !== "_blank" && !event.ctrlKey && !event.shiftKey) return;
    let url;
    try {
      url = new URL(anchor.href, document.baseURI);
    } catch {
      return;
    }
    if (!allowed.has(url.protocol)) return;
    event.preventDefault();
    window.__VANTORO_BRIDGE__.invoke("opener.open_url", { url: url.href }).catch(() => {});
  });
})();)JS";

// Replaces only the first occurrence of the marker, and each marker appears once in the bridge
// template.
std::string replace(std::string text, const std::string& marker, const std::string& value) {
  auto at = text.find(marker);
  if (at != std::string::npos) text.replace(at, marker.size(), value);
  return text;
}

}  // namespace

std::string bridge_script(const nlohmann::json& os_info) {
  auto script = replace(kBridge, "@HANDLER@", kMessageHandlerName);
  // An ASCII-only dump that replaces invalid UTF-8 keeps the OS info a valid script literal
  // whatever its strings hold.
  return replace(std::move(script), "@OS@",
                 os_info.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace));
}

std::string link_interception_script() { return kLinks; }

}  // namespace vantoro::bridge
