// The external opener: addresses go to the system's default handler (browser, mail, telephone),
// never into the application's own window.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "bridge/dispatcher.hpp"
#include "lib/result.hpp"

namespace vantoro::services {

// True for http, https, mailto and tel addresses (scheme in any letter case).
bool opener_allows(std::string_view url);

// The platform's launcher.
class Launcher {
 public:
  virtual ~Launcher() = default;
  virtual Status open_uri(const std::string& uri) = 0;
  // Shows the folder that holds `item`, with the item selected where the file manager can.
  virtual Status reveal(const std::filesystem::path& item) = 0;
};

// `opener.open_url {url}` and `opener.reveal_item_in_dir {path}`.
void register_opener_service(bridge::Dispatcher& dispatcher, Launcher& launcher);

}  // namespace vantoro::services
