/*
 * Tests Store, a JSON key-value file with a save timer, against fakes for the page, timer,
 * credential storage and disk. A change restarts a 200 ms timer whose firing hands a snapshot to a
 * writer off the main loop. Completions come back as tasks posted to the page, so settle flushes
 * the writer and runs them before anything is checked. The bearer token is kept out of the file
 * and in credential storage, and write_file_atomically replaces files whole. Calls through
 * bridge::Dispatcher check the store.* operations and their error texts.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "bridge/dispatcher.hpp"
#include "fake_page.hpp"
#include "fake_services.hpp"
#include "services/atomic_file.hpp"
#include "services/store.hpp"
#include "services/store_service.hpp"

namespace vantoro::services {
namespace {

namespace fs = std::filesystem;
using testing::Disk;
using testing::FakePage;
using testing::FakeSecrets;
using testing::FakeTimer;
using testing::TimerLog;

// Each test gets its own folder, named by process id and test name, so runs cannot clash.
// remove_all runs first to clear a folder left behind by an earlier crashed run.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() /
             ("vantoro-store-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
    file = folder / "vantoro.json";
  }
  void TearDown() override { fs::remove_all(folder); }

  // The timer is a FakeTimer reporting into the shared TimerLog, so tests fire it by hand. Posted
  // work is run after load so the store is ready when it is returned.
  std::unique_ptr<Store> open() {
    auto store = std::make_unique<Store>(file, secrets, page, std::make_unique<FakeTimer>(timer));
    store->load();
    page->run_posted();
    return store;
  }
  // Lets the writer finish what it was handed and runs its completions on the main loop.
  void settle(Store& store) {
    // The flush comes first so every handed-off write has finished and posted its completion.
    // Running the posted tasks first would miss those completions.
    store.writer().flush();
    page->run_posted();
  }
  void write(const std::string& text) { std::ofstream(file) << text; }
  // A missing file reads as the marker "<missing>", so a text comparison shows the absence
  // directly.
  std::string contents() { return read_file(file).value_or("<missing>"); }
  Json on_disk() { return Json::parse(contents()); }

  // Runs a store operation through the bridge and returns its outcome.
  bridge::Outcome call(Store& store, const std::string& op, Json args = Json::object()) {
    // A fresh dispatcher per call registers only the store service. settle then lets any save the
    // operation started complete, and exactly one reply is expected.
    bridge::Dispatcher dispatcher;
    register_store_service(dispatcher, store);
    testing::Outcomes outcomes;
    dispatcher.dispatch(bridge::Call{op, std::move(args), outcomes.reply(page), page, 1});
    settle(store);
    EXPECT_EQ(outcomes.list.size(), 1u) << op;
    // An empty default Outcome keeps the test running after the count check has already failed.
    return outcomes.list.empty() ? bridge::Outcome{} : outcomes.list[0];
  }

  fs::path folder;
  fs::path file;
  std::shared_ptr<FakePage> page = std::make_shared<FakePage>();
  FakeSecrets secrets;
  TimerLog timer;
};

// Keys come out sorted, and a dot in a key is not a path: "onboarding.complete" stays one key. A
// 13-digit integer also survives unchanged.
TEST_F(StoreTest, KeepsAnyJsonValueAcrossARestartInTwoSpacePrettyJson) {
  {
    auto store = open();
    store->set("app_language", "yo");
    store->set("onboarding.complete", true);
    store->set("session.snapshot", {{"user", {{"id", "u1"}}}, {"savedAt", 1700000000000}});
    store->set("reading_font_size", 18.5);
    store->set("empty", nullptr);
    // flush writes immediately without waiting for the timer. The store then goes out of scope
    // before the file is read.
    ASSERT_TRUE(store->flush().ok());
  }
  EXPECT_EQ(contents(),
            "{\n"
            "  \"app_language\": \"yo\",\n"
            "  \"empty\": null,\n"
            "  \"onboarding.complete\": true,\n"
            "  \"reading_font_size\": 18.5,\n"
            "  \"session.snapshot\": {\n"
            "    \"savedAt\": 1700000000000,\n"
            "    \"user\": {\n"
            "      \"id\": \"u1\"\n"
            "    }\n"
            "  }\n"
            "}\n");
  // A second Store over the same file gets every type back, and null counts as a present key,
  // distinct from a missing one.
  auto store = open();
  EXPECT_EQ(store->get("app_language"), Json("yo"));
  EXPECT_EQ(store->get("session.snapshot")->at("savedAt"), 1700000000000);
  EXPECT_TRUE(store->has("empty"));
  EXPECT_EQ(store->get("missing"), std::nullopt);
}

TEST_F(StoreTest, SavesTwoHundredMillisecondsAfterTheLastChangeAndAgainOnExit) {
  auto store = open();
  store->set("a", 1);
  store->set("b", 2);
  // Two sets give two timer starts. Each change restarts the delay, so the save happens 200 ms
  // after the last change.
  EXPECT_EQ(timer.starts, 2) << "each change restarts the delay";
  EXPECT_EQ(timer.last_delay, std::chrono::milliseconds(200));
  EXPECT_FALSE(fs::exists(file)) << "nothing written before the delay has passed";
  // fire stands for the 200 ms passing; the write itself completes only inside settle.
  testing::fire(timer);
  settle(*store);
  EXPECT_EQ(on_disk(), Json({{"a", 1}, {"b", 2}}));
  EXPECT_FALSE(store->dirty());

  store->set("c", 3);
  ASSERT_TRUE(store->flush().ok()) << "exit writes what the timer has not";
  EXPECT_EQ(on_disk()["c"], 3);
  // flush also cancels the pending timer, so the same state is not written a second time.
  EXPECT_FALSE(timer.pending) << "a save cancels the pending auto-save";

  EXPECT_FALSE(store->remove("nope"));
  EXPECT_FALSE(store->dirty()) << "removing an absent key changes nothing";
}

TEST_F(StoreTest, TreatsMissingAndBrokenFilesAsEmptyAndReplacesThemOnTheNextSave) {
  // Empty text, unparsable text, a top-level array or string, and truncated JSON are all read as
  // an empty document, and the next save overwrites them.
  for (const std::string text : {"", "{not json", "[1, 2]", "\"text\"", "{\"a\": 1"}) {
    write(text);
    auto store = open();
    EXPECT_TRUE(store->document().empty()) << text;
    store->set("k", "v");
    testing::fire(timer);
    settle(*store);
    EXPECT_EQ(on_disk(), Json({{"k", "v"}})) << text;
  }
  fs::remove(file);
  EXPECT_TRUE(open()->document().empty());
}

TEST_F(StoreTest, ReloadDiscardsUnsavedChanges) {
  write(R"({"a": 1})");
  auto store = open();
  store->set("a", 2);
  // reload rereads the file, drops the unsaved 2 and cancels the timer that the set started.
  store->reload();
  EXPECT_EQ(store->get("a"), Json(1));
  EXPECT_FALSE(timer.pending);
}

TEST_F(StoreTest, MovesATokenFoundInTheFileIntoCredentialStorage) {
  // Loading moves the token into secrets, and the next timed save rewrites the file without it.
  write(R"({"auth.bearerToken": "tok-1", "app_language": "ha"})");
  auto store = open();
  EXPECT_EQ(secrets.secret, "tok-1");
  testing::fire(timer);
  settle(*store);
  EXPECT_EQ(on_disk(), Json({{"app_language", "ha"}})) << "the token left the file";
  // Reads of the token go to credential storage, and store.keys never lists it.
  EXPECT_EQ(call(*store, "store.get", {{"key", "auth.bearerToken"}}).value, "tok-1");
  EXPECT_FALSE(call(*store, "store.keys").value.dump().find("auth") != std::string::npos);
}

TEST_F(StoreTest, KeepsAFileTokenThatCouldNotBeMovedUntilItIsReplaced) {
  // With fail set, every credential operation fails, so the move at load cannot happen and the
  // file keeps the token.
  secrets.fail = true;
  write(R"({"auth.bearerToken": "tok-1", "app_language": "ha"})");
  auto store = open();
  EXPECT_EQ(call(*store, "store.get", {{"key", "auth.bearerToken"}}).value, "tok-1")
      << "the token still works in this run";
  store->set("app_language", "zu");
  ASSERT_TRUE(store->flush().ok());
  EXPECT_EQ(on_disk(), Json({{"auth.bearerToken", "tok-1"}, {"app_language", "zu"}}))
      << "a failed move leaves the file's token as it was instead of losing it";

  // With storage failing, a new token is refused with an error but is still held in memory for
  // this run. It replaces the file's old token, which the next save then drops from the file.
  auto outcome = call(*store, "store.set", {{"key", "auth.bearerToken"}, {"value", "tok-2"}});
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.error,
            "no credential service; the session token is kept for this session only");
  EXPECT_EQ(call(*store, "store.get", {{"key", "auth.bearerToken"}}).value, "tok-2");
  ASSERT_TRUE(store->flush().ok());
  EXPECT_EQ(on_disk(), Json({{"app_language", "zu"}})) << "a new token never reaches the file";
}

TEST_F(StoreTest, TheTokenGoesToCredentialStorageOnly) {
  auto store = open();
  EXPECT_TRUE(call(*store, "store.set", {{"key", "auth.bearerToken"}, {"value", "t"}}).ok);
  EXPECT_EQ(secrets.secret, "t");
  EXPECT_EQ(call(*store, "store.has", {{"key", "auth.bearerToken"}}).value, true);
  ASSERT_TRUE(call(*store, "store.save").ok);
  EXPECT_EQ(contents().find("auth.bearerToken"), std::string::npos);

  EXPECT_TRUE(call(*store, "store.delete", {{"key", "auth.bearerToken"}}).ok);
  EXPECT_EQ(secrets.secret, std::nullopt);
  EXPECT_EQ(call(*store, "store.get", {{"key", "auth.bearerToken"}}).value, nullptr);

  // A store opened later reads the token from credential storage even though the file never held
  // it. When storage fails, the read reports an error instead of null.
  secrets.secret = "from-another-run";
  auto fresh = open();
  EXPECT_EQ(call(*fresh, "store.get", {{"key", "auth.bearerToken"}}).value, "from-another-run");
  secrets.fail = true;
  auto failing = open();
  auto outcome = call(*failing, "store.get", {{"key", "auth.bearerToken"}});
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.error, "no credential service");
}

TEST_F(StoreTest, OperationsThroughTheBridge) {
  auto store = open();
  EXPECT_TRUE(call(*store, "store.load").ok);
  EXPECT_EQ(call(*store, "store.get", {{"key", "absent"}}).value, nullptr);
  EXPECT_TRUE(call(*store, "store.set", {{"key", "n"}, {"value", 1}}).ok);
  EXPECT_TRUE(call(*store, "store.set", {{"key", "o"}, {"value", {{"x", Json::array()}}}}).ok);
  EXPECT_EQ(call(*store, "store.get", {{"key", "o"}}).value, Json({{"x", Json::array()}}));
  EXPECT_EQ(call(*store, "store.has", {{"key", "n"}}).value, true);
  EXPECT_EQ(call(*store, "store.length").value, 2);
  EXPECT_EQ(call(*store, "store.keys").value, Json({"n", "o"}));
  // keys, values and entries come back in key order, and entries are [key, value] pairs.
  EXPECT_EQ(call(*store, "store.values").value, Json({1, {{"x", Json::array()}}}));
  EXPECT_EQ(call(*store, "store.entries").value,
            Json::array({Json::array({"n", 1}), Json::array({"o", {{"x", Json::array()}}})}));
  EXPECT_EQ(call(*store, "store.delete", {{"key", "n"}}).value, true);
  // delete reports whether the key existed, so deleting n a second time gives false.
  EXPECT_EQ(call(*store, "store.delete", {{"key", "n"}}).value, false);
  EXPECT_TRUE(call(*store, "store.save").ok);
  EXPECT_EQ(on_disk(), Json({{"o", {{"x", Json::array()}}}}));

  secrets.secret = "t";
  // clear also removes the token from credential storage.
  EXPECT_TRUE(call(*store, "store.clear").ok);
  EXPECT_EQ(call(*store, "store.length").value, 0);
  EXPECT_EQ(secrets.secret, std::nullopt) << "clearing the store also forgets the token";

  struct Bad {
    Json args;
    const char* error;
  };
  // Missing and wrong-typed arguments give these exact messages. The token key additionally
  // requires a string value.
  const Bad bad[] = {
      {{{"key", "k"}}, "missing argument \"value\" for \"store.set\": expected a JSON value"},
      {{{"value", 1}}, "missing argument \"key\" for \"store.set\": expected a string"},
      {{{"key", 3}, {"value", 1}}, "invalid argument \"key\" for \"store.set\": expected a string"},
      {{{"key", "auth.bearerToken"}, {"value", 5}},
       "invalid argument \"value\" for \"store.set\": expected a string for \"auth.bearerToken\""},
  };
  for (const auto& b : bad) EXPECT_EQ(call(*store, "store.set", b.args).error, b.error);
}

TEST_F(StoreTest, SavesOffTheMainLoopAndWritesAChangeMadeMeanwhileAfterTheRunningWrite) {
  Disk disk;
  // Disk's writer takes the place of the real file writer, so the test can hold a write in
  // progress and see every write it receives, in order.
  Store store(file, secrets, page, std::make_unique<FakeTimer>(timer), disk.writer());
  store.load();
  disk.hold();
  store.set("query.cache", "first");
  testing::fire(timer);  // returns while the disk still holds the write
  // Blocks until the held write has begun, so the next changes really happen during a running
  // write.
  disk.wait_started(1);
  EXPECT_TRUE(store.dirty()) << "not on disk yet";
  store.set("query.cache", "second");
  store.set("app_language", "sw");
  // Firing again while the first write is held hands over the newer snapshot. written() stays
  // empty because the first write has not finished yet.
  testing::fire(timer);
  page->run_posted();
  EXPECT_TRUE(disk.written().empty());
  disk.release();
  settle(store);
  // There are two writes, in order, and the second holds both later changes. A change made during
  // a write is therefore neither lost nor merged into the running one.
  ASSERT_EQ(disk.written().size(), 2u);
  EXPECT_EQ(Json::parse(disk.written()[0]), Json({{"query.cache", "first"}}));
  EXPECT_EQ(Json::parse(disk.written()[1]),
            Json({{"app_language", "sw"}, {"query.cache", "second"}}));
  EXPECT_FALSE(store.dirty());
}

TEST_F(StoreTest, ExitWaitsForTheRunningWriteThenWritesTheLastState) {
  Disk disk;
  Store store(file, secrets, page, std::make_unique<FakeTimer>(timer), disk.writer());
  store.load();
  disk.hold();
  store.set("n", 1);
  testing::fire(timer);
  disk.wait_started(1);
  store.set("n", 2);
  store.set("n", 3);  // the timer has not fired: only the exit writes this
  // flush blocks until the running write ends, so the release has to come from another thread or
  // the test would never finish.
  std::thread release([&] { disk.release(); });
  ASSERT_TRUE(store.flush().ok());
  release.join();
  ASSERT_EQ(disk.written().size(), 2u);
  EXPECT_EQ(Json::parse(disk.written().back()), Json({{"n", 3}}));
  EXPECT_FALSE(store.dirty());
  // A second flush with nothing dirty writes nothing.
  EXPECT_TRUE(store.flush().ok());
  EXPECT_EQ(disk.written().size(), 2u) << "nothing left to write";
}

TEST_F(StoreTest, AFailedSaveIsReportedAndItsChangesAreWrittenByTheNextOne) {
  // A regular file at blocked makes the store's folder impossible to create, so every save fails
  // until that file is removed.
  auto blocked = folder / "blocked";
  Store store(blocked / "vantoro.json", secrets, page, std::make_unique<FakeTimer>(timer));
  std::vector<std::string> reported;
  store.on_save_failed([&](const std::string& error) { reported.push_back(error); });
  store.load();
  // Created only after load, so loading succeeds and only the saves fail.
  std::ofstream(blocked) << "a file where the folder should be";

  store.set("a", 1);
  testing::fire(timer);
  settle(store);
  ASSERT_EQ(reported.size(), 1u) << "an automatic save that failed is not lost silently";
  EXPECT_NE(reported[0].find("cannot create"), std::string::npos) << reported[0];
  // A failed save leaves the store dirty, so its changes stay pending.
  EXPECT_TRUE(store.dirty());

  auto outcome = call(store, "store.save");
  EXPECT_FALSE(outcome.ok) << "an explicit save answers with the failure";
  EXPECT_NE(outcome.error.find("cannot create"), std::string::npos) << outcome.error;
  EXPECT_FALSE(store.flush().ok()) << "exit reports it too";
  EXPECT_TRUE(store.dirty());

  fs::remove(blocked);
  // Once the obstacle is gone, flush writes the change left over from the failed timed save.
  ASSERT_TRUE(store.flush().ok());
  EXPECT_EQ(Json::parse(read_file(blocked / "vantoro.json").value_or("null")), Json({{"a", 1}}));
  EXPECT_FALSE(store.dirty());
}

TEST_F(StoreTest, ReloadReadsTheFileOnceTheRequestedSavesAreInIt) {
  auto store = open();
  store->set("a", 1);
  // The fired save of a=1 has been handed to the writer but not settled. reload waits for it, so
  // the file it reads holds 1 and the later 2 is dropped.
  testing::fire(timer);
  store->set("a", 2);  // unsaved: discarded by the reload
  store->reload();
  EXPECT_EQ(store->get("a"), Json(1));
  page->run_posted();
  EXPECT_FALSE(store->dirty());
}

TEST(AtomicFile, ReplacesTheFileWithoutTouchingTheOldOneInPlace) {
  auto folder = fs::temp_directory_path() / ("vantoro-atomic-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  auto file = folder / "state.json";
  // The folder does not exist yet; the first write creates it.
  ASSERT_TRUE(write_file_atomically(file, "old").ok()) << "creates the folder";
  // A second name for the old file shows whether it was rewritten in place (a crash there would
  // leave it truncated) or replaced by a complete new file.
  fs::create_hard_link(file, folder / "old-link");
  ASSERT_TRUE(write_file_atomically(file, "new content").ok());
  EXPECT_EQ(read_file(file), "new content");
  EXPECT_EQ(read_file(folder / "old-link"), "old");

  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u) << "state files are the user's own";

  // A directory at the target name makes the replacement fail. Afterwards the folder holds only
  // state.json, old-link and dir.json.
  fs::create_directories(folder / "dir.json" / "inside");
  EXPECT_FALSE(write_file_atomically(folder / "dir.json", "x").ok());
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++entries;
  EXPECT_EQ(entries, 3u) << "no temporary file is left behind after a failure";
  fs::remove_all(folder);
}

}  // namespace
}  // namespace vantoro::services
