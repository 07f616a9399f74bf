#include "services/store.hpp"

#include <cstdio>

#include "services/atomic_file.hpp"

namespace vantoro::services {

namespace {

std::string serialize(const Json& document) {
  return document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace

Store::Store(std::filesystem::path file, SecretStore& secrets,
             std::shared_ptr<bridge::MainLoop> loop, std::unique_ptr<Timer> autosave,
             FileWriter::WriteFile write)
    : file_(std::move(file)),
      secrets_(secrets),
      loop_(std::move(loop)),
      autosave_(std::move(autosave)),
      writer_(file_, std::move(write)) {}

Store::~Store() { autosave_->stop(); }

void Store::load() {
  document_ = Json::object();
  saved_version_ = version_;
  legacy_token_.reset();
  if (auto text = read_file(file_)) {
    auto parsed = Json::parse(*text, nullptr, false);
    if (!parsed.is_discarded() && parsed.is_object()) document_ = std::move(parsed);
  }
  migrate_legacy_token();
}

void Store::reload() {
  autosave_->stop();
  // The file is read once the states already handed over are in it. (The interface never
  // reloads; this is the one place the main loop may wait for the disk.)
  (void)writer_.flush();
  load();
}

void Store::migrate_legacy_token() {
  auto it = document_.find(kTokenKey);
  if (it == document_.end()) return;
  std::optional<std::string> found;
  if (it->is_string()) found = it->get<std::string>();
  document_.erase(it);
  if (!found) {
    // Not a token the interface could have written; drop it from the file.
    changed();
    return;
  }
  legacy_token_ = found;
  token_ = found;
  auto version = ++token_version_;
  secrets_.store(*found, [this, loop = loop_, version](Status status) {
    loop->post([this, version, status] {
      if (!status.ok() || version != token_version_) return;
      legacy_token_.reset();
      changed();
    });
  });
}

std::optional<Json> Store::get(const std::string& key) const {
  auto it = document_.find(key);
  if (it == document_.end()) return std::nullopt;
  return *it;
}

void Store::set(const std::string& key, Json value) {
  document_[key] = std::move(value);
  changed();
}

bool Store::remove(const std::string& key) {
  bool existed = document_.erase(key) > 0;
  if (existed) changed();
  return existed;
}

bool Store::has(const std::string& key) const { return document_.contains(key); }

void Store::clear(std::function<void(Status)> done) {
  document_ = Json::object();
  changed();
  delete_token(std::move(done));
}

void Store::get_token(std::function<void(Result<std::optional<std::string>>)> done) {
  if (token_) {
    done(*token_);
    return;
  }
  auto version = token_version_;
  secrets_.lookup([this, loop = loop_, version,
                   done = std::move(done)](Result<std::optional<std::string>> result) mutable {
    loop->post([this, version, done = std::move(done), result = std::move(result)]() mutable {
      if (version != token_version_) {
        // A set or delete overtook this lookup: answer what this run knows now.
        done(token_.value_or(std::nullopt));
        return;
      }
      if (result.ok()) token_ = result.value();
      done(std::move(result));
    });
  });
}

void Store::set_token(std::string token, std::function<void(Status)> done) {
  token_ = token;
  if (legacy_token_) {
    legacy_token_.reset();
    changed();
  }
  ++token_version_;
  secrets_.store(std::move(token), [loop = loop_, done = std::move(done)](Status status) mutable {
    loop->post([done = std::move(done), status] {
      if (status.ok()) {
        done(status);
      } else {
        done(Error{status.error() + "; the session token is kept for this session only"});
      }
    });
  });
}

void Store::delete_token(std::function<void(Status)> done) {
  token_ = std::optional<std::string>();
  if (legacy_token_) {
    legacy_token_.reset();
    changed();
  }
  ++token_version_;
  secrets_.clear([loop = loop_, done = std::move(done)](Status status) mutable {
    loop->post([done = std::move(done), status] { done(status); });
  });
}

void Store::changed() {
  ++version_;
  autosave_->start(kAutoSaveDelay, [this] { save(); });
}

void Store::save(std::function<void(Status)> done) {
  autosave_->stop();
  // The main loop only copies the document; the text is made and written on the writer thread.
  Json snapshot = document_;
  if (legacy_token_) snapshot[std::string(kTokenKey)] = *legacy_token_;
  const auto version = version_;
  writer_.request([snapshot = std::move(snapshot)] { return serialize(snapshot); },
                  [loop = loop_, alive = std::weak_ptr<char>(alive_), this, version,
                   done = std::move(done)](Status status) mutable {
                    loop->post([alive, this, version, status, done = std::move(done)] {
                      // A caller that asked for this save hears the outcome itself.
                      if (!alive.expired()) written(version, status, !done);
                      if (done) done(status);
                    });
                  });
}

void Store::written(std::uint64_t version, const Status& status, bool report) {
  if (status.ok()) {
    if (version > saved_version_) saved_version_ = version;
    return;
  }
  // The changes stay unsaved: the next save, or the exit, writes them again.
  if (!report) return;
  if (report_failure_) {
    report_failure_(status.error());
  } else {
    std::fprintf(stderr, "Saving the settings failed: %s\n", status.error().c_str());
  }
}

Status Store::flush() {
  if (dirty()) save();
  auto status = writer_.flush();
  // The outcome is known now; the completions posted to the main loop may never run at exit.
  if (status.ok()) saved_version_ = version_;
  return status;
}

}  // namespace vantoro::services
