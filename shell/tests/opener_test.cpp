/*
 * Tests the opener and path services as the page reaches them through the bridge dispatcher. A
 * RecordingLauncher stands in for the desktop so the tests see which addresses and items would go
 * to the system, and can make opening fail. Bridge dispatches one call and runs the fake loop once
 * to collect its single answer. The cases fix the scheme allow-list, the error texts the page
 * receives, and the lexical path helpers with known-folder resolution.
 */
#include <gtest/gtest.h>

#include "bridge/dispatcher.hpp"
#include "fake_page.hpp"
#include "services/opener.hpp"
#include "services/path_service.hpp"

namespace vantoro::services {
namespace {

// Only http, https, mailto and tel pass, matched without regard to case; the rest of the address
// is not checked, so "Http:relative" passes, while "httpx", a leading space or digit, a missing
// scheme and the empty string fail.
TEST(Opener, AllowsWebMailAndTelephoneAddressesOnly) {
  struct Case {
    const char* url;
    bool allowed;
  };
  const Case cases[] = {
      {"https://vantoro.app/legal/terms", true},
      {"http://127.0.0.1:8787/", true},
      {"HTTPS://EXAMPLE.COM", true},
      {"mailto:help@vantoro.app?subject=Hi", true},
      {"tel:+2348000000000", true},
      {"Http:relative", true},
      {"file:///etc/passwd", false},
      {"FILE:///home", false},
      {"javascript:alert(1)", false},
      {"data:text/html,<script>1</script>", false},
      {"vantoro://app/settings", false},
      {"ftp://example.com", false},
      {"smb://server/share", false},
      {"httpx://example.com", false},
      {"https", false},
      {"://example.com", false},
      {" https://example.com", false},
      {"1http://example.com", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(opener_allows(c.url), c.allowed) << c.url;
}

class RecordingLauncher : public Launcher {
 public:
  // Records every address even when failing, so a refused address (never recorded) can be told
  // apart from one the system could not open.
  Status open_uri(const std::string& uri) override {
    opened.push_back(uri);
    return fail ? Status(Error{"no handler for this address"}) : Status::success();
  }
  Status reveal(const std::filesystem::path& item) override {
    revealed.push_back(item);
    return Status::success();
  }
  std::vector<std::string> opened;
  std::vector<std::filesystem::path> revealed;
  bool fail = false;
};

struct Bridge {
  std::shared_ptr<testing::FakePage> page = std::make_shared<testing::FakePage>();
  bridge::Dispatcher dispatcher;
  // Each call gets fresh outcomes and one run of posted tasks, so the answer must be posted by
  // then; at(0) throws otherwise.
  bridge::Outcome call(const std::string& op, bridge::Json args) {
    testing::Outcomes outcomes;
    // Page generation 1 matches FakePage's default generation.
    dispatcher.dispatch(bridge::Call{op, std::move(args), outcomes.reply(page), page, 1});
    page->run_posted();
    return outcomes.list.at(0);
  }
};

TEST(Opener, HandsAllowedAddressesToTheSystemAndRefusesTheRest) {
  RecordingLauncher launcher;
  Bridge b;
  register_opener_service(b.dispatcher, launcher);

  EXPECT_TRUE(b.call("opener.open_url", {{"url", "https://vantoro.app"}}).ok);
  auto refused = b.call("opener.open_url", {{"url", "file:///etc/passwd"}});
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.error,
            "cannot open \"file:///etc/passwd\": only http, https, mailto and tel addresses are "
            "opened");
  // The refused file: address never reached the launcher.
  EXPECT_EQ(launcher.opened, std::vector<std::string>{"https://vantoro.app"});

  launcher.fail = true;
  // A launcher failure reaches the page with the launcher's own message.
  EXPECT_EQ(b.call("opener.open_url", {{"url", "tel:+1"}}).error, "no handler for this address");

  EXPECT_EQ(b.call("opener.reveal_item_in_dir", {{"path", "relative/file"}}).error,
            "invalid argument \"path\" for \"opener.reveal_item_in_dir\": expected an absolute "
            "path");
  // A missing absolute path fails before the launcher is asked, which is why only /tmp is recorded
  // below.
  EXPECT_FALSE(b.call("opener.reveal_item_in_dir", {{"path", "/no/such/file"}}).ok);
  EXPECT_TRUE(b.call("opener.reveal_item_in_dir", {{"path", "/tmp"}}).ok);
  EXPECT_EQ(launcher.revealed.size(), 1u);
}

TEST(PathService, LexicalHelpersAndKnownFolders) {
  Bridge b;
  // The only known folder is app_data, mapped to a fixed path so results compare literally.
  register_path_service(b.dispatcher, {{"app_data", "/home/u/.local/share/app.vantoro.desktop"}});
  struct Case {
    const char* op;
    bridge::Json args;
    bridge::Json result;  // null: the call fails
  };
  // normalize turns "" into ".", a later absolute part restarts resolve but not join, dirname
  // ignores a trailing slash, a dotfile has no extension, and resolve_directory refuses a path
  // that climbs out of its folder or an unknown folder name.
  const Case cases[] = {
      {"path.normalize", {{"path", "/a/./b/../c"}}, "/a/c"},
      {"path.normalize", {{"path", ""}}, "."},
      {"path.join", {{"paths", {"a", "b/../c", "d.txt"}}}, "a/c/d.txt"},
      {"path.join", {{"paths", {"/a", "/b"}}}, "/a/b"},
      {"path.resolve", {{"paths", {"/a", "b", "/c", "d"}}}, "/c/d"},
      {"path.dirname", {{"path", "/a/b/c.txt"}}, "/a/b"},
      {"path.dirname", {{"path", "/a/b/"}}, "/a"},
      {"path.dirname", {{"path", "file"}}, "."},
      {"path.basename", {{"path", "/a/b/c.txt"}}, "c.txt"},
      {"path.basename", {{"path", "/a/b/c.txt"}, {"ext", ".txt"}}, "c"},
      {"path.extname", {{"path", "/a/b.tar.gz"}}, ".gz"},
      {"path.extname", {{"path", "/a/.hidden"}}, ""},
      {"path.is_absolute", {{"path", "/x"}}, true},
      {"path.is_absolute", {{"path", "x"}}, false},
      {"path.resolve_directory",
       {{"directory", "app_data"}, {"path", "covers/a.png"}},
       "/home/u/.local/share/app.vantoro.desktop/covers/a.png"},
      {"path.resolve_directory", {{"directory", "app_data"}, {"path", "../../etc"}}, nullptr},
      {"path.resolve_directory", {{"directory", "nowhere"}}, nullptr},
      {"path.join", {{"paths", "a"}}, nullptr},
  };
  // A null expected result means the call must fail, so failures and values share one table.
  for (const auto& c : cases) {
    auto outcome = b.call(c.op, c.args);
    if (c.result.is_null()) {
      EXPECT_FALSE(outcome.ok) << c.op << " " << c.args.dump();
    } else {
      EXPECT_TRUE(outcome.ok) << c.op << " " << c.args.dump() << ": " << outcome.error;
      EXPECT_EQ(outcome.value, c.result) << c.op << " " << c.args.dump();
    }
  }
}

}  // namespace
}  // namespace vantoro::services
