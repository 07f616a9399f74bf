// Writes one state file on a thread of its own, so that the main loop never waits on the disk.
// Requests coalesce: while a write runs, only the newest request waits behind it (an older one
// still waiting is superseded by it), so many requests in a burst cost one or two writes and
// the last state always reaches the file.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "lib/result.hpp"

namespace vantoro::services {

class FileWriter {
 public:
  // Produces the file's content; runs on the writer thread.
  using Content = std::function<std::string()>;
  // Receives the outcome of the write that carried the request's state (or a newer one that
  // superseded it); runs on the writer thread.
  using Done = std::function<void(Status)>;
  using WriteFile = std::function<Status(const std::filesystem::path&, const std::string&)>;

  // `write` defaults to the atomic write (temporary file, fsync, rename, owner-only).
  explicit FileWriter(std::filesystem::path file, WriteFile write = {});
  // Writes the state still waiting, if any, then stops the thread.
  ~FileWriter();
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  const std::filesystem::path& file() const { return file_; }

  // Thread-safe; never waits for a write. The state is written after the write now running.
  void request(Content content, Done done = {});
  // Waits until every state requested so far has been written or has failed; returns the
  // outcome of the last write (success when nothing was ever requested).
  Status flush();

 private:
  struct Pending {
    Content content;
    std::vector<Done> done;
  };
  void run();

  std::filesystem::path file_;
  WriteFile write_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<Pending> pending_;
  std::uint64_t requested_ = 0;  // requests made
  std::uint64_t finished_ = 0;   // requests whose state has been written (or failed)
  Status last_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace vantoro::services
