/*
 * Tests the window placement code: the per-label JSON file of WindowState, PlacementTracker, and
 * initial_placement. PlacementTracker folds geometry and flag events into a state worth saving.
 * initial_placement turns a saved state, a display scale and the monitor list into where and how
 * large a window opens. A saved position is used only when enough of its title bar lies on some
 * monitor. Otherwise the window is centred in the work area of the primary monitor, or the first
 * one, keeping the saved size when it fits.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "services/atomic_file.hpp"
#include "services/window_state.hpp"

namespace vantoro::services {
namespace {

namespace fs = std::filesystem;

// In order: width 1400, height 900, x -20, y 35, prev_x 100, prev_y 80, maximized and visible
// true, and two false flags; the formatted file below shows their names.
const WindowState kMoved{1400, 900, -20, 35, 100, 80, true, true, false, false};

// Keys come out in alphabetical order, indented two spaces per level, with a final newline.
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
  // A missing file gives an empty map, not an error.
  EXPECT_TRUE(load_window_states(file).empty()) << "a missing file has no placement";

  WindowState other{800, 600, 1, 2, 3, 4, false, false, false, true};
  // Saving one label rewrites the file but keeps the labels already in it, so both main and other
  // load back.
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

  // Replaces the text from one field's key up to the next comma or brace. For example, with("x",
  // "1.5") yields ..."x":1.5,... while every other field stays valid.
  auto with = [&](const std::string& field, const std::string& value) {
    auto text = valid;
    auto at = text.find("\"" + field + "\":");
    auto end = text.find_first_of(",}", at);
    text.replace(at, end - at, "\"" + field + "\":" + value);
    return "{\"main\":" + text + "}";
  };
  // Each of these yields an empty map: broken or non-object JSON, missing fields, a negative or
  // beyond-32-bit size, a fractional or quoted coordinate, and a non-boolean flag.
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
  // The tracker starts at 320,130 with prev at the same place, not maximized and visible.
  PlacementTracker tracker({1280, 820, 320, 130, 320, 130, false, true, false, false});
  // A move to 400,200 updates x and y, while prev_x and prev_y keep the earlier 320,130.
  tracker.geometry(400, 200, 1280, 820);
  EXPECT_EQ(tracker.state().x, 400);
  EXPECT_EQ(tracker.state().prev_x, 320);
  EXPECT_EQ(tracker.state().prev_y, 130);

  // Same position with a new size: the size is taken, but prev is left alone.
  tracker.geometry(400, 200, 1000, 700);  // resized in place: not a move
  EXPECT_EQ(tracker.state().prev_x, 320);
  EXPECT_EQ(tracker.state().width, 1000u);

  // The first flag is maximized. While it is set, geometry reports are ignored, so the 1000x700
  // size and the 400,200 position survive for restoring.
  tracker.flags(true, false, true);
  tracker.geometry(0, 0, 1920, 1080);
  EXPECT_EQ(tracker.state().width, 1000u) << "the restored size survives maximizing";
  EXPECT_EQ(tracker.state().x, 400);
  EXPECT_TRUE(tracker.state().maximized);

  // After unmaximizing, geometry back at the recorded 400,200 leaves prev at 320.
  tracker.flags(false, false, true);
  tracker.geometry(400, 200, 1000, 700);
  EXPECT_EQ(tracker.state().prev_x, 320) << "returning to the same place is not a move";
}

TEST(PlacementTracker, TheFirstPlacementOfANewWindowIsNotAMove) {
  // Passing false marks a window not yet placed. Its first geometry sets prev to 320,130 instead
  // of treating the jump from 0,0 as a move.
  PlacementTracker tracker({1280, 820, 0, 0, 0, 0, false, true, false, false}, false);
  tracker.geometry(320, 130, 1280, 820);
  EXPECT_EQ(tracker.state().prev_x, 320);
  EXPECT_EQ(tracker.state().prev_y, 130);
  // A later move keeps prev at the first placement, 320.
  tracker.geometry(500, 130, 1280, 820);
  EXPECT_EQ(tracker.state().prev_x, 320);
  EXPECT_EQ(tracker.state().x, 500);
}

// Monitor layouts (logical pixels). The work area leaves out panels.
MonitorArea monitor(Area geometry, bool primary, std::int32_t top_panel = 0) {
  // The top panel shrinks the work area from the top: a 40-pixel panel on 1920x1080 gives a work
  // area starting at y 40 and 1040 high.
  Area work = geometry;
  work.y += top_panel;
  work.height -= top_panel;
  return {geometry, work, primary};
}
const std::vector<MonitorArea> kOneScreen = {monitor({0, 0, 1920, 1080}, true)};
const std::vector<MonitorArea> kWithPanel = {monitor({0, 0, 1920, 1080}, true, 40)};
// A second, larger monitor to the right, and one to the left at negative coordinates.
const std::vector<MonitorArea> kTwoScreens = {monitor({0, 0, 1920, 1080}, true),
                                              monitor({1920, 0, 2560, 1440}, false)};
const std::vector<MonitorArea> kLeftScreen = {monitor({-1280, 0, 1280, 1024}, false),
                                              monitor({0, 0, 1920, 1080}, true)};
// No monitor is marked primary: the first one counts.
const std::vector<MonitorArea> kNoPrimary = {monitor({0, 0, 1600, 900}, false),
                                             monitor({1600, 0, 1920, 1080}, false)};
const std::vector<MonitorArea> kSmallScreen = {monitor({0, 0, 1024, 768}, true)};

WindowState saved_at(std::int32_t x, std::int32_t y, std::uint32_t width, std::uint32_t height,
                     bool maximized = false) {
  // prev equals the position, visible is true and the last two flags are false.
  return {width, height, x, y, x, y, maximized, true, false, false};
}

TEST(InitialPlacement, UsesASavedPositionOnlyWhenItsTitleBarIsOnAMonitor) {
  struct Case {
    const char* name;
    const std::vector<MonitorArea>& monitors;
    std::optional<WindowState> saved;
    // Saved values are physical pixels divided by this scale, so 400,200 and 2000x1400 at scale 2
    // become 200,100 and 1000x700.
    double scale;
    // Expected, logical pixels.
    std::int32_t x, y;
    std::uint32_t width, height;
    // True only when the saved position was used. maximized carries over even when the position is
    // dropped.
    bool restored;
    bool maximized = false;
  };
  // Centring happens within the chosen work area. The default 1280x820 on 1920x1080 gives
  // (1920-1280)/2 = 320 and (1080-820)/2 = 130. With a 40-pixel panel, y is 40 + (1040-820)/2 =
  // 150, and the 1600x900 first monitor gives 160,40. A saved 1000x700 gives 460,190, and 900x600
  // on 1024x768 gives 62,84. The 1280x820 default on 1024x768 does not fit, so it starts at 0,0.
  const Case cases[] = {
      {"first start: default size centred", kOneScreen, std::nullopt, 1, 320, 130, 1280, 820,
       false},
      {"first start: centred in the work area", kWithPanel, std::nullopt, 1, 320, 150, 1280, 820,
       false},
      {"first start: on the primary of two", kTwoScreens, std::nullopt, 1, 320, 130, 1280, 820,
       false},
      {"first start: the first monitor when none is primary", kNoPrimary, std::nullopt, 1, 160, 40,
       1280, 820, false},
      {"first start: larger than the monitor starts at its corner", kSmallScreen, std::nullopt, 1,
       0, 0, 1280, 820, false},
      {"saved on the primary", kOneScreen, saved_at(150, 90, 1000, 700), 1, 150, 90, 1000, 700,
       true},
      {"saved on the second monitor", kTwoScreens, saved_at(2200, 300, 1000, 700), 1, 2200, 300,
       1000, 700, true},
      {"saved on a monitor left of the primary", kLeftScreen, saved_at(-1100, 50, 1000, 700), 1,
       -1100, 50, 1000, 700, true},
      {"second monitor unplugged: centred, saved size kept", kOneScreen,
       saved_at(2200, 300, 1000, 700), 1, 460, 190, 1000, 700, false},
      {"far off screen", kOneScreen, saved_at(5000, 3000, 1000, 700), 1, 460, 190, 1000, 700,
       false},
      {"off screen to the left and above", kOneScreen, saved_at(-3000, -2000, 900, 600), 1, 510,
       240, 900, 600, false},
      {"off screen, saved size larger than the primary: default size", kOneScreen,
       saved_at(5000, 0, 2400, 1300), 1, 320, 130, 1280, 820, false},
      {"off screen, saved size fits only without the panel: default size", kWithPanel,
       saved_at(5000, 0, 1900, 1060), 1, 320, 150, 1280, 820, false},
      {"resolution lowered: the old position is beyond the new screen", kSmallScreen,
       saved_at(1300, 900, 900, 600), 1, 62, 84, 900, 600, false},
      {"64 pixels of the title bar visible at the right edge", kOneScreen,
       saved_at(1856, 100, 1000, 700), 1, 1856, 100, 1000, 700, true},
      {"only 40 pixels of the title bar visible at the right edge", kOneScreen,
       saved_at(1880, 100, 1000, 700), 1, 460, 190, 1000, 700, false},
      {"title bar half above the top edge", kOneScreen, saved_at(150, -16, 1000, 700), 1, 150, -16,
       1000, 700, true},
      {"title bar above the top edge, window body below it", kOneScreen,
       saved_at(150, -20, 1000, 700), 1, 460, 190, 1000, 700, false},
      {"maximized off screen: centred and still maximized", kOneScreen,
       saved_at(5000, 3000, 1000, 700, true), 1, 460, 190, 1000, 700, false, true},
      {"physical pixels at scale 2", kOneScreen, saved_at(400, 200, 2000, 1400), 2, 200, 100, 1000,
       700, true},
      {"physical pixels at scale 2, off screen", kOneScreen, saved_at(8000, 200, 2000, 1400), 2,
       460, 190, 1000, 700, false},
      {"smaller than the minimum: the minimum size", kOneScreen, saved_at(100, 100, 300, 200), 1,
       100, 100, 800, 560, true},
      {"zero size saved: first-start placement", kOneScreen, saved_at(100, 100, 0, 0), 1, 320, 130,
       1280, 820, false},
  };
  // The default is 1280x820 and the minimum 800x560, both in logical pixels.
  const WindowSizes sizes{1280, 820, 800, 560};
  for (const auto& c : cases) {
    // At x 1856, a 1000-wide window shows 64 pixels on a 1920 screen and is restored, but at 1880
    // only 40 show and it is centred. Likewise y -16 is kept but -20 is not. An off-screen size
    // larger than the work area falls back to the default. A size below the minimum is raised to
    // it with the position kept, and a zero size counts as no saved state.
    auto placement = initial_placement(c.saved, c.scale, c.monitors, sizes);
    ASSERT_TRUE(placement.position) << c.name;
    EXPECT_EQ(placement.position->first, c.x) << c.name;
    EXPECT_EQ(placement.position->second, c.y) << c.name;
    EXPECT_EQ(placement.width, c.width) << c.name;
    EXPECT_EQ(placement.height, c.height) << c.name;
    EXPECT_EQ(placement.restored, c.restored) << c.name;
    EXPECT_EQ(placement.maximized, c.maximized) << c.name;
  }
}

TEST(InitialPlacement, WithoutMonitorInformationTheSavedPlacementIsTrusted) {
  const WindowSizes sizes{1280, 820, 800, 560};
  // With no monitors there is nothing to check against. A first start gets no position and the
  // default size, and a saved state is used as it stands, maximized included.
  auto first = initial_placement(std::nullopt, 1, {}, sizes);
  EXPECT_FALSE(first.position) << "the platform centres the window";
  EXPECT_EQ(first.width, 1280u);

  auto restored = initial_placement(kMoved, 1, {}, sizes);
  ASSERT_TRUE(restored.position);
  EXPECT_EQ(*restored.position, std::make_pair(-20, 35));
  EXPECT_EQ(restored.width, 1400u);
  EXPECT_TRUE(restored.maximized);
  EXPECT_TRUE(restored.restored);
}

}  // namespace
}  // namespace vantoro::services
