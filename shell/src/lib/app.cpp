#include "lib/app.hpp"

#include <glib.h>

#include <cstdio>
#include <thread>

#include "bridge/page_script.hpp"
#include "services/os_info.hpp"
#include "services/path_service.hpp"
#include "services/store_service.hpp"

namespace vantoro {

std::filesystem::path user_folder() {
  return std::filesystem::path(g_get_user_data_dir()) / std::string(kIdentifier);
}

namespace {

std::size_t blocking_threads() { return std::max(4u, std::thread::hardware_concurrency()); }

void register_app_service(bridge::Dispatcher& dispatcher) {
  dispatcher.add("app.version", [](bridge::Call& c) { c.reply.resolve(std::string(kVersion)); });
  dispatcher.add("app.identifier",
                 [](bridge::Call& c) { c.reply.resolve(std::string(kIdentifier)); });
  dispatcher.add("app.shell_version",
                 [](bridge::Call& c) { c.reply.resolve(std::string(kVersion)); });
  // Not installed from a package format of its own.
  dispatcher.add("app.bundle_type", [](bridge::Call& c) { c.reply.resolve(nullptr); });
}

}  // namespace

App::App(std::filesystem::path folder, AppServices services)
    : folder_(std::move(folder)),
      services_(std::move(services)),
      events_(services_.page, std::string(kMainWindow.label)),
      blocking_(blocking_threads()),
      commands_{blocking_} {
  // Window placement: read now, restored when the window is created.
  auto states = services::load_window_states(window_state_file());
  if (auto it = states.find(std::string(kMainWindow.label)); it != states.end()) {
    saved_placement_ = it->second;
  }
  // Key-value store (pretty-printed JSON), with the token moved out of the file.
  store_ = std::make_unique<services::Store>(folder_ / kStoreFile, *services_.secrets,
                                             services_.page, std::move(services_.autosave_timer));
  store_->load();
  services::register_store_service(dispatcher_, *store_);
  // OS information, determined once.
  os_info_ = services::os_info();
  services::register_os_service(dispatcher_, os_info_);
  // External opener.
  services::register_opener_service(dispatcher_, services_.launcher);
  // Events, paths and the application's identity.
  events_.register_operations(dispatcher_);
  services::register_path_service(dispatcher_, services::base_directories(folder_));
  register_app_service(dispatcher_);
  // The program's own commands.
  register_native_commands(dispatcher_, commands_);
}

App::~App() = default;

std::string App::page_scripts() const {
  return bridge::bridge_script(os_info_) + "\n" + bridge::link_interception_script();
}

void App::page_replaced() { events_.page_replaced(); }

void App::shutdown() {
  if (auto status = store_->flush(); !status.ok()) {
    std::fprintf(stderr, "Saving the settings failed: %s\n", status.error().c_str());
  }
}

}  // namespace vantoro
