/*
 * Collects platform values once: the distribution's VERSION_ID (falling back to the kernel release
 * from uname), the machine architecture and the preferred locale turned into a tag.
 * register_os_service then binds six of those values to fixed replies.
 */
#include "services/os_info.hpp"

#include <sys/utsname.h>

#include <glib.h>
#include <fstream>

namespace vantoro::services {

namespace {

std::string os_release_version() {
  std::ifstream in("/etc/os-release");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VERSION_ID=", 0) == 0) {
      // 11 is the length of "VERSION_ID=", so VERSION_ID="1.2" yields "1.2" once the surrounding
      // quotes are stripped.
      auto value = line.substr(11);
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
      }
      return value;
    }
  }
  return {};
}

}  // namespace

std::optional<std::string> locale_tag(const std::string& posix_name) {
  // Everything from the first '.' or '@' is cut, so "sr_RS@latin" gives "sr_RS" and then "sr-RS".
  std::string name = posix_name.substr(0, posix_name.find_first_of(".@"));
  if (name.empty() || name == "C" || name == "POSIX") return std::nullopt;
  for (auto& c : name) {
    if (c == '_') c = '-';
  }
  return name;
}

nlohmann::json os_info() {
  struct utsname system {};
  ::uname(&system);
  std::string version = os_release_version();
  if (version.empty()) version = system.release;
  nlohmann::json locale = nullptr;
  if (const gchar* const* names = g_get_language_names(); names && names[0]) {
    if (auto tag = locale_tag(names[0])) locale = *tag;
  }
  return {{"platform", "linux"},    {"family", "unix"}, {"type", "linux"},    {"version", version},
          {"arch", system.machine}, {"eol", "\n"},      {"exeExtension", ""}, {"locale", locale}};
}

void register_os_service(bridge::Dispatcher& dispatcher, const nlohmann::json& info) {
  const std::pair<const char*, const char*> operations[] = {
      {"os.platform", "platform"}, {"os.family", "family"}, {"os.type", "type"},
      {"os.version", "version"},   {"os.locale", "locale"}, {"os.exe_extension", "exeExtension"},
  };
  for (const auto& [op, field] : operations) {
    // Each value is copied into its handler when the operation is registered, so later changes to
    // info do not reach the page.
    dispatcher.add(op, [value = info.at(field)](bridge::Call& call) { call.reply.resolve(value); });
  }
}

}  // namespace vantoro::services
