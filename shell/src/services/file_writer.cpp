/*
 * Implements FileWriter. request() replaces the single waiting state under the mutex and counts
 * it. run() takes that state on the thread, writes it without the lock and records how many
 * requests it covered. flush() waits for that count to reach its own.
 */
#include "services/file_writer.hpp"

#include <exception>
#include <utility>

#include "services/atomic_file.hpp"

namespace vantoro::services {

// thread_ is the last member, so it starts run() only after the path, writer, mutex and counters
// are built.
FileWriter::FileWriter(std::filesystem::path file, WriteFile write)
    : file_(std::move(file)),
      write_(write ? std::move(write) : WriteFile(&write_file_atomically)),
      thread_([this] { run(); }) {}

FileWriter::~FileWriter() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void FileWriter::request(Content content, Done done) {
  {
    std::lock_guard lock(mutex_);
    if (!pending_) pending_.emplace();
    // A state still waiting is superseded: only the newest one is written, and everyone who
    // asked is told how that write went.
    pending_->content = std::move(content);
    if (done) pending_->done.push_back(std::move(done));
    ++requested_;
  }
  changed_.notify_all();
}

Status FileWriter::flush() {
  std::unique_lock lock(mutex_);
  const auto target = requested_;
  changed_.wait(lock, [&] { return finished_ >= target; });
  return last_;
}

void FileWriter::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return pending_.has_value() || stopping_; });
    if (!pending_) return;  // stopping with nothing left to write
    Pending work = std::move(*pending_);
    pending_.reset();
    // Every request counted so far is covered by this write. For example, requests 2 and 3 merged
    // into one pending state make covers 3, so a flush waiting for 3 wakes after this write.
    const auto covers = requested_;
    lock.unlock();

    Status status;
    try {
      status = write_(file_, work.content());
    } catch (const std::exception& error) {
      status = Error{"cannot write " + file_.string() + ": " + error.what()};
    }
    for (auto& done : work.done) done(status);

    lock.lock();
    last_ = status;
    finished_ = covers;
    changed_.notify_all();
  }
}

}  // namespace vantoro::services
