// Command-line options of vantoro-service.
#include <gtest/gtest.h>

#include <map>

#include "app/options.h"

namespace vantoro::app {
namespace {

Expected<Options, std::string> parse(std::vector<std::string_view> args,
                                     std::map<std::string, std::string> env = {
                                         {"HOME", "/home/reader"}}) {
  return parse_options(args, [env](std::string_view name) -> std::optional<std::string> {
    auto it = env.find(std::string(name));
    if (it == env.end()) return std::nullopt;
    return it->second;
  });
}

TEST(Options, Defaults) {
  auto options = parse({});
  ASSERT_TRUE(options.has_value()) << options.error();
  EXPECT_EQ(options->port, 8787);
  EXPECT_EQ(options->data_dir, "/home/reader/.local/share/app.vantoro.service");
  EXPECT_FALSE(options->dev);
  EXPECT_FALSE(options->seed_only);
  EXPECT_TRUE(options->allow_origins.empty());
}

TEST(Options, DataFolderFollowsXdgDataHomeUnlessGiven) {
  auto xdg = parse({}, {{"XDG_DATA_HOME", "/data"}, {"HOME", "/home/reader"}});
  ASSERT_TRUE(xdg.has_value());
  EXPECT_EQ(xdg->data_dir, "/data/app.vantoro.service");
  auto given = parse({"--data", "/tmp/v"}, {{"XDG_DATA_HOME", "/data"}});
  ASSERT_TRUE(given.has_value());
  EXPECT_EQ(given->data_dir, "/tmp/v");
  auto empty_xdg = parse({}, {{"XDG_DATA_HOME", ""}, {"HOME", "/h"}});
  ASSERT_TRUE(empty_xdg.has_value());
  EXPECT_EQ(empty_xdg->data_dir, "/h/.local/share/app.vantoro.service");
  EXPECT_FALSE(parse({}, {}).has_value()) << "no folder can be chosen";
}

TEST(Options, ReadsEveryOption) {
  auto options =
      parse({"--port", "0", "--data=/srv/v", "--dev", "--allow-origin", "http://127.0.0.1:4173",
             "--allow-origin=http://localhost:3000", "--seed-only"});
  ASSERT_TRUE(options.has_value()) << options.error();
  EXPECT_EQ(options->port, 0);
  EXPECT_EQ(options->data_dir, "/srv/v");
  EXPECT_TRUE(options->dev);
  EXPECT_TRUE(options->seed_only);
  EXPECT_EQ(options->allow_origins,
            (std::vector<std::string>{"http://127.0.0.1:4173", "http://localhost:3000"}));
}

TEST(Options, RejectsWhatItCannotUse) {
  const struct {
    std::vector<std::string_view> args;
    const char* message;
  } cases[] = {
      {{"--port"}, "--port needs a value"},
      {{"--port", "65536"}, "--port needs a number from 0 to 65535"},
      {{"--port", "80x"}, "--port needs a number"},
      {{"--port", "-1"}, "--port needs a number"},
      {{"--data", ""}, "--data needs a folder"},
      {{"--allow-origin", "localhost"}, "--allow-origin needs an origin"},
      {{"--dev=yes"}, "--dev takes no value"},
      {{"--verbose"}, "unknown option --verbose"},
  };
  for (const auto& c : cases) {
    auto options = parse(c.args);
    ASSERT_FALSE(options.has_value()) << c.message;
    EXPECT_NE(options.error().find(c.message), std::string::npos) << options.error();
  }
}

}  // namespace
}  // namespace vantoro::app
