// Against the real Secret Service: scripts/test-cpp.sh runs the tests inside a private D-Bus
// session with an unlocked keyring.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "fake_page.hpp"
#include "fake_services.hpp"
#include "services/atomic_file.hpp"
#include "services/credentials.hpp"
#include "services/store.hpp"

namespace vantoro::services {
namespace {

namespace fs = std::filesystem;

// Fixture for the tests against a real Secret Service: each test gets a keyring schema of its own,
// an empty scratch folder, and a fake main loop with a recorded timer.
class SecretServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without a session bus address the service cannot be reached, so the test is skipped rather
    // than failed; GTEST_SKIP in SetUp also keeps the test body from running.
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
      GTEST_SKIP() << "no D-Bus session bus: run through scripts/test-cpp.sh, which starts one "
                      "with an unlocked keyring";
    }
    // A schema of its own, so that the test never touches a real session token.
    secrets = make_secret_service_store("app.vantoro.desktop.test" + std::to_string(::getpid()),
                                        std::chrono::seconds(10));
    // The process id in the name keeps parallel runs apart, and leftovers from an earlier run with
    // the same id are removed first.
    folder = fs::temp_directory_path() / ("vantoro-secret-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override {
    // secrets stays null when SetUp skipped, so the clear runs only when a store exists.
    if (secrets) {
      std::promise<Status> cleared;
      secrets->clear([&](Status s) { cleared.set_value(s); });
      // The wait is bounded to ten seconds so a stuck keyring cannot hang teardown.
      cleared.get_future().wait_for(std::chrono::seconds(10));
    }
    fs::remove_all(folder);
  }

  // Turns the callback-style lookup into a blocking call: the callback fulfils a promise and the
  // caller waits on its future.
  Result<std::optional<std::string>> lookup() {
    std::promise<Result<std::optional<std::string>>> answer;
    secrets->lookup([&](Result<std::optional<std::string>> r) { answer.set_value(std::move(r)); });
    return answer.get_future().get();
  }

  // Runs the fake main loop until `done` holds or ten seconds pass.
  bool run_until(const std::function<bool()>& done) {
    // The deadline is fixed before the loop, so ten seconds is the whole budget, not a per-round
    // one.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      // The results these tests wait for arrive as tasks posted to the fake page, so nothing
      // changes unless they are run here; the short sleep lets background work post more.
      page->run_posted();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  std::unique_ptr<SecretStore> secrets;
  fs::path folder;
  // Shared with Store as its main loop; its posted tasks run only inside run_until.
  std::shared_ptr<testing::FakePage> page = std::make_shared<testing::FakePage>();
  // Records the timer Store arms; testing::fire runs its callback on demand.
  testing::TimerLog timer;
};

// Round trip against the real keyring; after clear, a lookup succeeds with an empty optional
// rather than failing.
TEST_F(SecretServiceTest, StoresLooksUpAndClearsTheToken) {
  std::promise<Status> stored;
  secrets->store("tok-abc", [&](Status s) { stored.set_value(s); });
  auto status = stored.get_future().get();
  ASSERT_TRUE(status.ok()) << status.error();
  auto found = lookup();
  ASSERT_TRUE(found.ok()) << found.error();
  EXPECT_EQ(found.value(), "tok-abc");

  std::promise<Status> cleared;
  secrets->clear([&](Status s) { cleared.set_value(s); });
  ASSERT_TRUE(cleared.get_future().get().ok());
  auto gone = lookup();
  ASSERT_TRUE(gone.ok()) << gone.error();
  EXPECT_EQ(gone.value(), std::nullopt);
}

// A token found in the JSON store file is moved into the Secret Service and removed from the file
// once the save timer fires.
TEST_F(SecretServiceTest, MovesTheTokenOutOfTheStoreFile) {
  auto file = folder / "vantoro.json";
  std::ofstream(file) << R"({"auth.bearerToken": "legacy-token", "app_language": "sw"})";
  {
    // The Store lives in an inner scope so it is gone before the file is read back.
    Store store(file, *secrets, page, std::make_unique<testing::FakeTimer>(timer));
    store.load();
    // The move runs asynchronously; posted tasks must run until the store reports it has a change
    // to write.
    ASSERT_TRUE(run_until([&] { return store.dirty(); })) << "the move did not finish";
    // Firing the timer stands in for the save delay passing, so the file is rewritten without the
    // token.
    testing::fire(timer);
  }
  // Only the non-secret key remains in the file.
  EXPECT_EQ(nlohmann::json::parse(read_file(file).value()),
            nlohmann::json({{"app_language", "sw"}}));
  auto found = lookup();
  ASSERT_TRUE(found.ok()) << found.error();
  EXPECT_EQ(found.value(), "legacy-token");

  // A later run reads it from the Secret Service.
  Store again(file, *secrets, page, std::make_unique<testing::FakeTimer>(timer));
  again.load();
  std::optional<Result<std::optional<std::string>>> token;
  // get_token answers through a callback, so token stays empty until posted tasks run.
  again.get_token([&](Result<std::optional<std::string>> r) { token = std::move(r); });
  ASSERT_TRUE(run_until([&] { return token.has_value(); }));
  ASSERT_TRUE(token->ok()) << token->error();
  EXPECT_EQ(token->value(), "legacy-token");
}

// Needs no keyring, only a bus address where nothing listens, so it uses no fixture.
TEST(SecretServiceUnavailable, FailsWithinTheTimeLimitInsteadOfHanging) {
  // A bus address where nothing listens: every call must still come back, with an error.
  auto saved = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  // The old value is copied because setenv below may invalidate the pointer getenv returned.
  std::string previous = saved ? saved : "";
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vantoro-test-bus", 1);
  // The 1.5 s limit bounds the call; the test then requires an answer within 3 s, leaving room
  // above the limit.
  auto secrets =
      make_secret_service_store("app.vantoro.desktop.unavailable", std::chrono::milliseconds(1500));
  std::promise<Status> stored;
  auto start = std::chrono::steady_clock::now();
  secrets->store("t", [&](Status s) { stored.set_value(s); });
  auto future = stored.get_future();
  // Waiting at most five seconds keeps a hanging store from blocking the whole suite.
  ASSERT_EQ(future.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_FALSE(future.get().ok());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  // Restores the environment so later tests in this process see the real bus again.
  if (saved) {
    ::setenv("DBUS_SESSION_BUS_ADDRESS", previous.c_str(), 1);
  } else {
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }
}

}  // namespace
}  // namespace vantoro::services
