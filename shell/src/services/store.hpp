// The interface's key-value store, kept in "vantoro.json" (a JSON object, pretty-printed with two
// spaces), saved 200 ms after the last change and again on exit. Saves are written by a
// FileWriter on a thread of its own: the main loop only copies the document and hands it over,
// it never waits on the disk. The session token is the one key that never reaches the file: it
// lives in the system's credential storage.
#pragma once

#include <chrono>
#include <cstdint>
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
#include "services/file_writer.hpp"
#include "services/timer.hpp"

namespace vantoro::services {

using Json = nlohmann::json;

class Store {
 public:
  static constexpr std::string_view kTokenKey = "auth.bearerToken";
  static constexpr std::chrono::milliseconds kAutoSaveDelay{200};

  // All methods run on the main loop; callbacks are invoked there too. `write` replaces the
  // atomic file write (tests).
  Store(std::filesystem::path file, SecretStore& secrets, std::shared_ptr<bridge::MainLoop> loop,
        std::unique_ptr<Timer> autosave, FileWriter::WriteFile write = {});
  // Saves already requested are still written; unsaved changes are not (flush first).
  ~Store();

  const std::filesystem::path& file() const { return file_; }

  // Reads the file (a missing, unreadable or unparsable file is an empty store). A token found
  // in it is moved into credential storage and, once that succeeded, removed from the file.
  void load();
  // Discards unsaved changes and reads the file again (once the saves already requested have
  // been written).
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

  // Hands the current state to the writer now; `done` gets the outcome of the write, on the
  // main loop. A failed automatic save is reported to `on_save_failed` (standard error unless
  // set) and its changes stay unsaved, so the next save or the exit writes them again.
  void save(std::function<void(Status)> done = {});
  // Blocks until the file holds the last state (on exit): writes unsaved changes and waits for
  // the writes requested before. Returns the outcome of the last write.
  Status flush();
  // Changes not yet confirmed on disk.
  bool dirty() const { return saved_version_ != version_; }
  void on_save_failed(std::function<void(const std::string&)> report) {
    report_failure_ = std::move(report);
  }
  // The writer (tests wait for it).
  FileWriter& writer() { return writer_; }

 private:
  void changed();
  void migrate_legacy_token();
  void written(std::uint64_t version, const Status& status, bool report);

  std::filesystem::path file_;
  SecretStore& secrets_;
  std::shared_ptr<bridge::MainLoop> loop_;
  std::unique_ptr<Timer> autosave_;
  Json document_ = Json::object();
  // Each change counts up `version_`; `saved_version_` is the newest one known to be on disk.
  std::uint64_t version_ = 0;
  std::uint64_t saved_version_ = 0;
  std::function<void(const std::string&)> report_failure_;
  // Lets completions posted to the main loop see whether the store still exists.
  std::shared_ptr<char> alive_ = std::make_shared<char>();

  // The token as known in this run (set, deleted or looked up); nothing while unknown.
  std::optional<std::optional<std::string>> token_;
  // A token read from the file that credential storage has not taken yet. It stays in the file
  // (as it was found) until it has been moved, replaced or deleted, so a failed move never
  // signs the user out.
  std::optional<std::string> legacy_token_;
  // Invalidates callbacks of token operations that an earlier one has overtaken.
  std::uint64_t token_version_ = 0;
  // Last member: destroyed first, so its final write still sees everything above.
  FileWriter writer_;
};

}  // namespace vantoro::services
