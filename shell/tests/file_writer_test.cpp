/*
 * Tests FileWriter, which writes whole-file states on a thread of its own and folds requests
 * together. A Disk double stands in for the file system so a test can hold a write in progress,
 * queue more requests behind it and then release it. flush waits until the queued work is written
 * and reports an error if a write failed. The tests fix the order of writes, that only the newest
 * waiting state is serialised and written, that every request's done callback hears the outcome of
 * the write that covered it, that destroying the writer still writes the last waiting state, and
 * that the real file is replaced whole with owner-only permissions.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "fake_services.hpp"
#include "services/atomic_file.hpp"
#include "services/file_writer.hpp"

namespace vantoro::services {
namespace {

namespace fs = std::filesystem;
using testing::Disk;

// Wraps a fixed string as the content producer FileWriter expects; the string is captured by value
// because the lambda runs later, on the writer's thread.
FileWriter::Content text(std::string content) {
  return [content] { return content; };
}

// Outcomes reported to `done`, in order.
struct Outcomes {
  // Done callbacks may run on the writer's thread while the test reads the list, so pushes are
  // guarded.
  std::mutex mutex;
  std::vector<std::string> list;  // "ok" or the error text
  // Each entry reads "name: ok" or "name: error text", so a whole sequence of outcomes compares in
  // one EXPECT_EQ.
  FileWriter::Done add(std::string name) {
    return [this, name](Status status) {
      std::lock_guard lock(mutex);
      list.push_back(name + ": " + (status.ok() ? "ok" : status.error()));
    };
  }
};

// hold and wait_started(1) pin the write of "one" in progress, so the second request surely
// arrives while it is still being written.
TEST(FileWriter, AStateRequestedDuringAWriteIsWrittenAfterIt) {
  Disk disk;
  FileWriter writer("vantoro.json", disk.writer());
  Outcomes outcomes;
  disk.hold();
  writer.request(text("one"), outcomes.add("one"));
  disk.wait_started(1);
  writer.request(text("two"), outcomes.add("two"));  // returns at once, the write is held
  // The held write records its content only after release, so nothing can have been written yet.
  EXPECT_TRUE(disk.written().empty());
  disk.release();
  // flush blocks until both the running write and the one queued behind it have finished.
  ASSERT_TRUE(writer.flush().ok());
  EXPECT_EQ(disk.written(), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(outcomes.list, (std::vector<std::string>{"one: ok", "two: ok"}));
}

// Fifty requests arrive while "0" is held; only the newest, "50", is written after it, so the disk
// sees 2 writes instead of 51.
TEST(FileWriter, ManyRequestsDuringAWriteCostOneMoreWriteOfTheLastState) {
  Disk disk;
  FileWriter writer("vantoro.json", disk.writer());
  Outcomes outcomes;
  disk.hold();
  writer.request(text("0"), outcomes.add("0"));
  disk.wait_started(1);
  for (int i = 1; i <= 50; ++i) writer.request(text(std::to_string(i)), outcomes.add("r"));
  disk.release();
  ASSERT_TRUE(writer.flush().ok());
  EXPECT_EQ(disk.written(), (std::vector<std::string>{"0", "50"}));
  ASSERT_EQ(outcomes.list.size(), 51u) << "every request hears how its state was written";
  // Requests 1 to 50 share the single write of "50", yet each still gets its own "ok".
  for (std::size_t i = 1; i < outcomes.list.size(); ++i) EXPECT_EQ(outcomes.list[i], "r: ok");
}

// Of three states queued behind a held write, only the last one's producer is ever called, and
// never on the calling thread.
TEST(FileWriter, TheContentIsMadeOnTheWriterThreadOnlyForTheStateWritten) {
  Disk disk;
  FileWriter writer("vantoro.json", disk.writer());
  std::atomic<int> made{0};
  const auto caller = std::this_thread::get_id();
  std::atomic<bool> on_caller_thread{false};
  disk.hold();
  writer.request(text("first"));
  disk.wait_started(1);
  for (int i = 0; i < 3; ++i) {
    writer.request([&, i] {
      ++made;
      // Catches serialisation done on the test thread, which would block the caller.
      if (std::this_thread::get_id() == caller) on_caller_thread = true;
      return "state " + std::to_string(i);
    });
  }
  disk.release();
  ASSERT_TRUE(writer.flush().ok());
  EXPECT_EQ(made, 1) << "superseded states are never serialised";
  EXPECT_FALSE(on_caller_thread);
  EXPECT_EQ(disk.written().back(), "state 2");
}

// The writer is destroyed with "older" and "last" waiting; it still writes "last", and "older"
// hears the outcome of the write that replaced it.
TEST(FileWriter, DestroyingTheWriterWritesTheLastStateStillWaiting) {
  Disk disk;
  Outcomes outcomes;
  {
    FileWriter writer("vantoro.json", disk.writer());
    disk.hold();
    writer.request(text("running"));
    disk.wait_started(1);
    writer.request(text("older"), outcomes.add("older"));
    writer.request(text("last"), outcomes.add("last"));
    disk.release();
  }
  EXPECT_EQ(disk.written(), (std::vector<std::string>{"running", "last"}));
  EXPECT_EQ(outcomes.list, (std::vector<std::string>{"older: ok", "last: ok"}));
}

// Covers a write the disk rejects, a later write that succeeds again, and a producer that throws,
// whose message becomes the error.
TEST(FileWriter, AFailedWriteIsReportedToItsRequestsAndByFlush) {
  Disk disk;
  FileWriter writer("vantoro.json", disk.writer());
  Outcomes outcomes;
  // With no request ever made, flush has nothing to report and succeeds.
  EXPECT_TRUE(writer.flush().ok()) << "nothing requested yet";
  // The disk rejects only a write whose content is exactly "full".
  disk.fail("full");
  writer.request(text("full"), outcomes.add("full"));
  auto status = writer.flush();
  EXPECT_FALSE(status.ok());
  EXPECT_EQ(status.error(), "cannot write vantoro.json: No space left on device");
  EXPECT_EQ(outcomes.list,
            (std::vector<std::string>{"full: cannot write vantoro.json: No space left on device"}));

  writer.request(text("fits"), outcomes.add("fits"));
  EXPECT_TRUE(writer.flush().ok()) << "the next write succeeds again";
  // The rejected write was never recorded, so only "fits" appears.
  EXPECT_EQ(disk.written(), (std::vector<std::string>{"fits"}));

  writer.request([]() -> std::string { throw std::runtime_error("bad state"); },
                 outcomes.add("throws"));
  // An exception from the producer gets the same "cannot write vantoro.json:" prefix as a disk
  // error.
  EXPECT_EQ(writer.flush().error(), "cannot write vantoro.json: bad state");
}

// Uses the real file writer; the folder is removed and not recreated, so the write has to create
// it.
TEST(FileWriter, WritesTheRealFileAtomicallyForItsOwnerOnly) {
  auto folder = fs::temp_directory_path() / ("vantoro-writer-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  auto file = folder / "vantoro.json";
  {
    FileWriter writer(file);
    // Twenty quick requests may be folded together, but the file must end holding the last one.
    for (int i = 0; i < 20; ++i) writer.request(text("{\"n\": " + std::to_string(i) + "}\n"));
    ASSERT_TRUE(writer.flush().ok());
  }
  EXPECT_EQ(read_file(file), "{\"n\": 19}\n");
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  // Only permission bits are compared: 0600 is read and write for the owner and nothing for group
  // or others.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++entries;
  // One entry in the folder means no temporary file survived the replacement.
  EXPECT_EQ(entries, 1u) << "no temporary file is left behind";
  fs::remove_all(folder);
}

}  // namespace
}  // namespace vantoro::services
