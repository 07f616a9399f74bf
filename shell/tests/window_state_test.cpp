#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "services/atomic_file.hpp"
#include "services/window_state.hpp"

namespace vantoro::services {
namespace {

namespace fs = std::filesystem;

const WindowState kMoved{1400, 900, -20, 35, 100, 80, true, true, false, false};

TEST(WindowStateFile, IsPrettyPrintedWithTheTenFieldsUnderTheWindowLabel) {
  EXPECT_EQ(format_window_states({{"main", kMoved}}),
            "{\n"
            "  \"main\": {\n"
            "    \"decorated\": false,\n"
            "    \"fullscreen\": false,\n"
            "    \"height\": 900,\n"
            "    \"maximized\": true,\n"
            "    \"prev_x\": 100,\n"
            "    \"prev_y\": 80,\n"
            "    \"visible\": true,\n"
            "    \"width\": 1400,\n"
            "    \"x\": -20,\n"
            "    \"y\": 35\n"
            "  }\n"
            "}\n");
}

TEST(WindowStateFile, RoundTripsThroughTheFileAndKeepsOtherLabels) {
  auto folder = fs::temp_directory_path() / ("vantoro-window-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  auto file = folder / ".window-state.json";
  EXPECT_TRUE(load_window_states(file).empty()) << "a missing file has no placement";

  WindowState other{800, 600, 1, 2, 3, 4, false, false, false, true};
  ASSERT_TRUE(save_window_state(file, "other", other).ok());
  ASSERT_TRUE(save_window_state(file, "main", kMoved).ok());
  auto states = load_window_states(file);
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states["main"], kMoved);
  EXPECT_EQ(states["other"], other);
  fs::remove_all(folder);
}

TEST(WindowStateFile, IgnoresTextThatIsNotAUsablePlacement) {
  const std::string valid =
      R"({"width":900,"height":700,"x":1,"y":2,"prev_x":0,"prev_y":0,)"
      R"("maximized":false,"visible":true,"decorated":false,"fullscreen":false})";
  ASSERT_EQ(parse_window_states("{\"main\":" + valid + "}").size(), 1u);

  auto with = [&](const std::string& field, const std::string& value) {
    auto text = valid;
    auto at = text.find("\"" + field + "\":");
    auto end = text.find_first_of(",}", at);
    text.replace(at, end - at, "\"" + field + "\":" + value);
    return "{\"main\":" + text + "}";
  };
  const std::string broken[] = {
      "",
      "not json",
      "[]",
      "{\"main\": 5}",
      "{\"main\": {\"width\": 900}}",  // fields missing
      with("width", "-1"),             // a size cannot be negative
      with("width", "4294967296"),     // beyond 32 bits
      with("x", "1.5"),
      with("x", "\"1\""),
      with("maximized", "\"yes\""),
      with("fullscreen", "null"),
      "{\"main\":" + valid,  // truncated
  };
  for (const auto& text : broken) EXPECT_TRUE(parse_window_states(text).empty()) << text;
}

TEST(PlacementTracker, RecordsMovesAndIgnoresGeometryWhileMaximized) {
  PlacementTracker tracker({1280, 820, 320, 130, 320, 130, false, true, false, false});
  tracker.geometry(400, 200, 1280, 820);
  EXPECT_EQ(tracker.state().x, 400);
  EXPECT_EQ(tracker.state().prev_x, 320);
  EXPECT_EQ(tracker.state().prev_y, 130);

  tracker.geometry(400, 200, 1000, 700);  // resized in place: not a move
  EXPECT_EQ(tracker.state().prev_x, 320);
  EXPECT_EQ(tracker.state().width, 1000u);

  tracker.flags(true, false, true);
  tracker.geometry(0, 0, 1920, 1080);
  EXPECT_EQ(tracker.state().width, 1000u) << "the restored size survives maximizing";
  EXPECT_EQ(tracker.state().x, 400);
  EXPECT_TRUE(tracker.state().maximized);

  tracker.flags(false, false, true);
  tracker.geometry(400, 200, 1000, 700);
  EXPECT_EQ(tracker.state().prev_x, 320) << "returning to the same place is not a move";
}

TEST(PlacementTracker, TheFirstPlacementOfANewWindowIsNotAMove) {
  PlacementTracker tracker({1280, 820, 0, 0, 0, 0, false, true, false, false}, false);
  tracker.geometry(320, 130, 1280, 820);
  EXPECT_EQ(tracker.state().prev_x, 320);
  EXPECT_EQ(tracker.state().prev_y, 130);
  tracker.geometry(500, 130, 1280, 820);
  EXPECT_EQ(tracker.state().prev_x, 320);
  EXPECT_EQ(tracker.state().x, 500);
}

TEST(InitialPlacement, UsesTheSavedPlacementOrTheDefaultCentred) {
  auto first = initial_placement(std::nullopt, 1, 1280, 820, 800, 560);
  EXPECT_EQ(first.width, 1280u);
  EXPECT_EQ(first.height, 820u);
  EXPECT_FALSE(first.position) << "first start: centred";
  EXPECT_FALSE(first.maximized);

  auto restored = initial_placement(kMoved, 1, 1280, 820, 800, 560);
  EXPECT_EQ(restored.width, 1400u);
  ASSERT_TRUE(restored.position);
  EXPECT_EQ(restored.position->first, -20);
  EXPECT_TRUE(restored.maximized);

  WindowState hidpi = kMoved;
  hidpi.width = 2800;
  hidpi.height = 1800;
  hidpi.x = 200;
  auto scaled = initial_placement(hidpi, 2, 1280, 820, 800, 560);
  EXPECT_EQ(scaled.width, 1400u) << "the file holds physical pixels";
  EXPECT_EQ(scaled.position->first, 100);

  WindowState tiny = kMoved;
  tiny.width = 300;
  tiny.height = 200;
  auto clamped = initial_placement(tiny, 1, 1280, 820, 800, 560);
  EXPECT_EQ(clamped.width, 800u);
  EXPECT_EQ(clamped.height, 560u);

  WindowState empty{};
  EXPECT_FALSE(initial_placement(empty, 1, 1280, 820, 800, 560).position);
}

}  // namespace
}  // namespace vantoro::services
