// The interface's key-value store, kept in "vantoro.json" (a JSON object, pretty-printed with two
// spaces), saved 200 ms after the last change and again on exit. The session token is the one
// key that never reaches the file: it lives in the system's credential storage.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "bridge/main_loop.hpp"
#include "lib/result.hpp"
#include "services/credentials.hpp"
#include "services/timer.hpp"

namespace vantoro::services {

using Json = nlohmann::json;

class Store {
 public:
  static constexpr std::string_view kTokenKey = "auth.bearerToken";
  static constexpr std::chrono::milliseconds kAutoSaveDelay{200};

  // All methods run on the main loop; callbacks are invoked there too.
  Store(std::filesystem::path file, SecretStore& secrets, std::shared_ptr<bridge::MainLoop> loop,
        std::unique_ptr<Timer> autosave);

  const std::filesystem::path& file() const { return file_; }

  // Reads the file (a missing, unreadable or unparsable file is an empty store). A token found
  // in it is moved into credential storage and, once that succeeded, removed from the file.
  void load();
  // Discards unsaved changes and reads the file again.
  void reload();

  // Keys other than the token.
  std::optional<Json> get(const std::string& key) const;
  void set(const std::string& key, Json value);
  bool remove(const std::string& key);
  bool has(const std::string& key) const;
  const Json& document() const { return document_; }

  // Removes every key, the token included.
  void clear(std::function<void(Status)> done);

  // The token: answered from memory when known in this run, otherwise from credential storage.
  void get_token(std::function<void(Result<std::optional<std::string>>)> done);
  // Kept in memory for this run whatever happens; `done` reports whether credential storage
  // took it.
  void set_token(std::string token, std::function<void(Status)> done);
  void delete_token(std::function<void(Status)> done);

  // Writes the file now.
  Status save();
  // Writes the file if it has unsaved changes (on exit).
  Status flush();
  bool dirty() const { return dirty_; }

 private:
  void changed();
  std::string serialize() const;
  void migrate_legacy_token();

  std::filesystem::path file_;
  SecretStore& secrets_;
  std::shared_ptr<bridge::MainLoop> loop_;
  std::unique_ptr<Timer> autosave_;
  Json document_ = Json::object();
  bool dirty_ = false;

  // The token as known in this run (set, deleted or looked up); nothing while unknown.
  std::optional<std::optional<std::string>> token_;
  // A token read from the file that credential storage has not taken yet. It stays in the file
  // (as it was found) until it has been moved, replaced or deleted, so a failed move never
  // signs the user out.
  std::optional<std::string> legacy_token_;
  // Invalidates callbacks of token operations that an earlier one has overtaken.
  std::uint64_t token_version_ = 0;
};

}  // namespace vantoro::services
