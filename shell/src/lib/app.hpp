// Application assembly: the per-user folder, the shell services and the program's own commands,
// registered with the bridge in start-up order. Plain C++; the platform drives it.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "bridge/dispatcher.hpp"
#include "bridge/events.hpp"
#include "bridge/worker_pool.hpp"
#include "lib/identity.hpp"
#include "lib/native_commands.hpp"
#include "services/credentials.hpp"
#include "services/opener.hpp"
#include "services/store.hpp"
#include "services/timer.hpp"
#include "services/window_state.hpp"

namespace vantoro {

// `<user data dir>/app.vantoro.desktop` (XDG_DATA_HOME or ~/.local/share).
std::filesystem::path user_folder();

struct AppServices {
  std::shared_ptr<bridge::PageLink> page;
  services::Launcher& launcher;
  std::unique_ptr<services::Timer> autosave_timer;
  std::unique_ptr<services::SecretStore> secrets;
};

class App {
 public:
  App(std::filesystem::path folder, AppServices services);
  ~App();

  const std::filesystem::path& folder() const { return folder_; }
  std::filesystem::path window_state_file() const { return folder_ / kWindowStateFile; }

  bridge::Dispatcher& dispatcher() { return dispatcher_; }
  bridge::EventHub& events() { return events_; }
  services::Store& store() { return *store_; }
  const nlohmann::json& os_info() const { return os_info_; }
  // The saved placement of the main window, read at start-up.
  const std::optional<services::WindowState>& saved_placement() const { return saved_placement_; }
  // Page scripts to inject at document start, in order.
  std::string page_scripts() const;

  // The page was replaced (load or reload): listeners registered by the old page are gone.
  void page_replaced();
  // On exit: writes unsaved store changes.
  void shutdown();

 private:
  std::filesystem::path folder_;
  AppServices services_;
  bridge::Dispatcher dispatcher_;
  bridge::EventHub events_;
  bridge::WorkerPool blocking_;
  std::optional<services::WindowState> saved_placement_;
  std::unique_ptr<services::Store> store_;
  nlohmann::json os_info_;
  CommandContext commands_;
};

}  // namespace vantoro
