/*
 * Offers path arithmetic and named user folders to the page through path.* operations.
 * base_directories builds a name-to-folder map from GLib's user directories and the application's
 * identifier. register_path_service moves that map into the path.resolve_directory handler. The
 * other handlers are pure string work on their arguments, except path.resolve, which falls back on
 * the current directory.
 */
#include "services/path_service.hpp"

#include <glib.h>

#include "lib/identity.hpp"

namespace vantoro::services {

namespace fs = std::filesystem;

namespace {

std::string normal(const fs::path& path) {
  auto text = path.lexically_normal().string();
  // Normalizing an empty path yields an empty string, which is reported as ".".
  return text.empty() ? "." : text;
}

std::vector<std::string> path_list(const bridge::Call& call) {
  const auto& value = call.require("paths", "an array of strings");
  if (!value.is_array()) call.invalid("paths", "an array of strings");
  std::vector<std::string> paths;
  for (const auto& item : value) {
    if (!item.is_string()) call.invalid("paths", "an array of strings");
    paths.push_back(item.get<std::string>());
  }
  return paths;
}

}  // namespace

BaseDirectories base_directories(const fs::path& app_data) {
  BaseDirectories dirs;
  const std::string id(kIdentifier);
  auto add = [&dirs](const char* name, const char* path) {
    // Missing or empty folders, such as an XDG special folder that is not set up, are left out of
    // the map rather than stored empty.
    if (path && *path) dirs[name] = path;
  };
  add("home", g_get_home_dir());
  add("data", g_get_user_data_dir());
  add("local_data", g_get_user_data_dir());
  add("config", g_get_user_config_dir());
  add("cache", g_get_user_cache_dir());
  add("temp", g_get_tmp_dir());
  add("runtime", g_get_user_runtime_dir());
  add("desktop", g_get_user_special_dir(G_USER_DIRECTORY_DESKTOP));
  add("document", g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS));
  add("download", g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD));
  add("audio", g_get_user_special_dir(G_USER_DIRECTORY_MUSIC));
  add("picture", g_get_user_special_dir(G_USER_DIRECTORY_PICTURES));
  add("public", g_get_user_special_dir(G_USER_DIRECTORY_PUBLIC_SHARE));
  add("template", g_get_user_special_dir(G_USER_DIRECTORY_TEMPLATES));
  add("video", g_get_user_special_dir(G_USER_DIRECTORY_VIDEOS));
  dirs["app_data"] = app_data;
  dirs["app_local_data"] = app_data;
  dirs["app_config"] = fs::path(g_get_user_config_dir()) / id;
  dirs["app_cache"] = fs::path(g_get_user_cache_dir()) / id;
  dirs["app_log"] = app_data / "logs";
  std::error_code ec;
  // The resource folder is the one holding the running executable; it is omitted when
  // /proc/self/exe cannot be read.
  auto exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) dirs["resource"] = exe.parent_path();
  return dirs;
}

void register_path_service(bridge::Dispatcher& dispatcher, BaseDirectories directories) {
  dispatcher.add("path.normalize",
                 [](bridge::Call& call) { call.reply.resolve(normal(call.string("path"))); });
  dispatcher.add("path.join", [](bridge::Call& call) {
    // Parts are joined with "/" and normalized; a later absolute part does not restart the path.
    std::string joined;
    // For example, ["a", "", "/b", "../c"] joins to "a//b/../c" and normalizes to "a/c".
    for (const auto& part : path_list(call)) {
      if (part.empty()) continue;
      if (!joined.empty()) joined += '/';
      joined += part;
    }
    call.reply.resolve(normal(joined));
  });
  dispatcher.add("path.resolve", [](bridge::Call& call) {
    fs::path resolved;
    auto parts = path_list(call);
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
      // Parts are prepended from the right until the path is absolute: ["/x", "y", "../z"] builds
      // "/x/y/../z/", which normalizes to "/x/z/". Dividing by the initially empty path leaves the
      // trailing separator that is removed below.
      resolved = fs::path(*it) / resolved;
      if (resolved.is_absolute()) break;
    }
    if (!resolved.is_absolute()) resolved = fs::current_path() / resolved;
    auto text = normal(resolved);
    if (text.size() > 1 && text.back() == '/') text.pop_back();
    call.reply.resolve(text);
  });
  dispatcher.add("path.dirname", [](bridge::Call& call) {
    fs::path path = call.string("path");
    // Trailing slashes are stripped first, so "/a/b/" has parent "/a"; a bare name has no parent
    // and gives ".".
    auto text = path.string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    auto parent = fs::path(text).parent_path().string();
    call.reply.resolve(parent.empty() ? "." : parent);
  });
  dispatcher.add("path.extname", [](bridge::Call& call) {
    auto name = fs::path(call.string("path")).filename();
    auto ext = name.extension().string();
    call.reply.resolve(name.string() == ext ? std::string() : ext);
  });
  dispatcher.add("path.basename", [](bridge::Call& call) {
    auto text = call.string("path");
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    auto name = fs::path(text).filename().string();
    // The suffix is removed only when it is shorter than the name: "/a/b.txt/" with ext ".txt"
    // gives "b", while "b.txt" with ext "b.txt" stays whole.
    if (auto ext = call.optional_string("ext");
        ext && !ext->empty() && name.size() > ext->size() &&
        name.compare(name.size() - ext->size(), ext->size(), *ext) == 0) {
      name.resize(name.size() - ext->size());
    }
    call.reply.resolve(name);
  });
  dispatcher.add("path.is_absolute", [](bridge::Call& call) {
    call.reply.resolve(fs::path(call.string("path")).is_absolute());
  });
  dispatcher.add("path.resolve_directory", [dirs = std::move(directories)](bridge::Call& call) {
    auto name = call.string("directory");
    auto it = dirs.find(name);
    if (it == dirs.end()) call.invalid("directory", "a known folder name");
    fs::path result = it->second;
    if (auto sub = call.optional_string("path")) {
      fs::path relative = fs::path(*sub).lexically_normal();
      // The sub-path is normalized before the check, so "a/../b" is accepted as "b", while
      // "a/../../b" becomes "../b" and is refused.
      if (relative.is_absolute() || (!relative.empty() && *relative.begin() == "..")) {
        call.invalid("path", "a path inside the folder");
      }
      result /= relative;
    }
    call.reply.resolve(normal(result));
  });
}

}  // namespace vantoro::services
