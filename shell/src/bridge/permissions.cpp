/*
 * Answers whether an operation name is in the fixed list the window may invoke, by exact,
 * case-sensitive match. The dispatcher refuses any other name before it looks for a handler, so a
 * registered handler stays unreachable until its name is added here.
 */
#include "bridge/permissions.hpp"

#include <algorithm>
#include <array>

namespace vantoro::bridge {

namespace {

// Sorted, so that lookup is a binary search.
constexpr std::array kPermitted = std::to_array<std::string_view>({
    "app.bundle_type",
    "app.identifier",
    "app.shell_version",
    "app.version",
    "event.emit",
    "event.emit_to",
    "event.listen",
    "event.unlisten",
    "opener.open_url",
    "opener.reveal_item_in_dir",
    "os.exe_extension",
    "os.family",
    "os.locale",
    "os.platform",
    "os.type",
    "os.version",
    "path.basename",
    "path.dirname",
    "path.extname",
    "path.is_absolute",
    "path.join",
    "path.normalize",
    "path.resolve",
    "path.resolve_directory",
    "probe_reachable",
    "start_sign_in_listener",
    "store.clear",
    "store.delete",
    "store.entries",
    "store.get",
    "store.has",
    "store.keys",
    "store.length",
    "store.load",
    "store.reload",
    "store.reset",
    "store.save",
    "store.set",
    "store.values",
    "webview.list",
    "webview.position",
    "webview.size",
    "window.available_monitors",
    "window.close",
    "window.current_monitor",
    "window.cursor_position",
    "window.inner_position",
    "window.inner_size",
    "window.is_always_on_top",
    "window.is_closable",
    "window.is_decorated",
    "window.is_enabled",
    "window.is_focused",
    "window.is_fullscreen",
    "window.is_maximizable",
    "window.is_maximized",
    "window.is_minimizable",
    "window.is_minimized",
    "window.is_resizable",
    "window.is_visible",
    "window.minimize",
    "window.outer_position",
    "window.outer_size",
    "window.scale_factor",
    "window.start_dragging",
    "window.theme",
    "window.title",
    "window.toggle_maximize",
});
// Checked at compile time, so adding a name out of order fails the build instead of making
// binary_search silently miss entries.
static_assert(std::is_sorted(kPermitted.begin(), kPermitted.end()));

}  // namespace

bool is_permitted(std::string_view operation) {
  // The lookup compares whole names, so a prefix such as "store" or a longer name such as
  // "store.get2" is not permitted.
  return std::binary_search(kPermitted.begin(), kPermitted.end(), operation);
}

}  // namespace vantoro::bridge
