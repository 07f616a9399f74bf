/*
 * Checks addresses supplied by the page against a fixed scheme list before handing them to the
 * platform launcher, and registers the two opener operations on the dispatcher. Each handler
 * throws a CallError with a message when the address or path is refused or when the launcher
 * fails.
 */
#include "services/opener.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace vantoro::services {

bool opener_allows(std::string_view url) {
  auto colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  std::string scheme(url.substr(0, colon));
  for (std::size_t i = 0; i < scheme.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(scheme[i]);
    bool valid =
        std::isalpha(c) || (i > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.'));
    if (!valid) return false;
    scheme[i] = static_cast<char>(std::tolower(c));
  }
  static constexpr std::array<std::string_view, 4> kAllowed = {"http", "https", "mailto", "tel"};
  return std::find(kAllowed.begin(), kAllowed.end(), scheme) != kAllowed.end();
}

void register_opener_service(bridge::Dispatcher& dispatcher, Launcher& launcher) {
  dispatcher.add("opener.open_url", [&launcher](bridge::Call& call) {
    auto url = call.string("url");
    if (!opener_allows(url)) {
      throw bridge::CallError("cannot open \"" + url +
                              "\": only http, https, mailto and tel addresses are opened");
    }
    auto status = launcher.open_uri(url);
    if (!status.ok()) throw bridge::CallError(status.error());
    call.reply.resolve(nullptr);
  });
  dispatcher.add("opener.reveal_item_in_dir", [&launcher](bridge::Call& call) {
    std::filesystem::path path = call.string("path");
    if (!path.is_absolute()) call.invalid("path", "an absolute path");
    std::error_code ec;
    // An error while checking counts as the item being absent.
    if (!std::filesystem::exists(path, ec)) {
      throw bridge::CallError("cannot reveal \"" + path.string() + "\": it does not exist");
    }
    auto status = launcher.reveal(path);
    if (!status.ok()) throw bridge::CallError(status.error());
    call.reply.resolve(nullptr);
  });
}

}  // namespace vantoro::services
