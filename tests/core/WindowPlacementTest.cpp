#include "core/WindowPlacement.h"
#include "core/Rounding.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

TEST(WindowPlacementTest, APlaceOnSomeScreenOrNone) {
    // Two screens side by side at 120 dpi (12 twips a pixel); the window is 200 by 100.
    const core::ScreenLayout screens{12, 12, {{0, 0, 1000, 800}, {1000, 0, 800, 600}}};
    const core::Size frame{200, 100};
    const core::Point current{5, 7};
    const struct {
        std::u16string_view left;
        std::u16string_view top;
        std::optional<core::Point> place;
    } cases[] = {
        {u"1200", u"600", core::Point{100, 50}},
        {u"1206", u"594", core::Point{101, 50}}, // rounded to whole pixels
        {u"", u"600", core::Point{5, 50}},       // a missing coordinate keeps the current one
        {u"abc", u"", std::nullopt},
        {u"", u"", std::nullopt},
        {u"20000", u"7000", core::Point{1667, 583}}, // on the second screen's last rows
        {u"20000", u"7200", std::nullopt},           // below the second screen
        {u"-2400", u"0", std::nullopt},              // just left of the first screen
        {u"-2388", u"0", core::Point{-199, 0}},      // one pixel on it
        {u"1e30", u"600", core::Point{5, 50}},       // beyond any screen reads as none
        {u"393216", u"-393228", std::nullopt},       // beyond 16 bits both
        {u" +1200.0 ", u"6e2", core::Point{100, 50}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(core::storedPosition(c.left, c.top, frame, current, screens), c.place)
            << std::string(c.left.begin(), c.left.end()) << " "
            << std::string(c.top.begin(), c.top.end());
}

TEST(WindowPlacementTest, ASecondCopysWindowStandsBesideTheFirst) {
    // Two screens side by side; the window is 200 by 100, a title bar 20 pixels high.
    const core::ScreenLayout screens{15, 15, {{0, 0, 1000, 800}, {1000, 0, 800, 600}}};
    const core::Size frame{200, 100};
    const struct {
        const char* name;
        core::Point wanted;
        std::vector<core::Point> others;
        core::Point place;
    } cases[] = {
        {"no other copy", {100, 50}, {}, {100, 50}},
        {"another copy elsewhere", {100, 50}, {{300, 50}, {100, 70}}, {100, 50}},
        {"another copy at the place", {100, 50}, {{100, 50}}, {120, 70}},
        {"a few pixels off it, as a window manager puts it", {100, 50}, {{104, 41}}, {120, 70}},
        {"two copies there already", {100, 50}, {{120, 70}, {100, 50}}, {140, 90}},
        {"at the work area's edge: its corner", {790, 690}, {{790, 690}}, {0, 0}},
        {"its corner taken too", {790, 690}, {{790, 690}, {0, 0}}, {20, 20}},
        {"on the second screen", {1590, 480}, {{1590, 480}}, {1000, 0}},
        {"every place taken: the last one tried", {0, 0}, {{0, 0}, {20, 20}}, {40, 40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(core::besideOtherCopies(c.wanted, frame, c.others, 20, screens), c.place);
    }
}

// The settings window over the main window: the same rule on every system, in pixels, worked
// out in whole twips as the design does.
TEST(WindowPlacementTest, AWindowOverItsOwnerStaysOnTheOwnersScreen) {
    const core::Rect primary{0, 0, 1280, 1024};
    const core::Rect second{1280, 0, 1024, 768};
    const core::ScreenLayout two{15, 15, {primary, second}};
    const core::Size settings{351, 369}; // 5265 by 5535 twips
    const core::Size mainWindow{260, 96};
    const struct {
        const char* name;
        core::Point owner;
        core::Size window;
        core::ScreenLayout screens;
        core::Point place;
    } cases[] = {
        {"300 twips right and below", {100, 80}, settings, two, {120, 100}},
        {"the right edge pulls it back", {1000, 80}, settings, two, {929, 100}},
        {"the bottom edge pulls it up", {100, 933}, settings, two, {120, 655}},
        {"left of the work area", {-200, 80}, settings, two, {0, 100}},
        {"above a top panel", {100, -40}, settings, {15, 15, {{0, 30, 1280, 994}}}, {120, 30}},
        {"wider than the work area: flush left, the title bar on the screen",
         {0, 0},
         {1334, 369},
         two,
         {0, 20}},
        {"taller than the work area: flush top",
         {100, 80},
         settings,
         {15, 15, {{0, 30, 1280, 300}}},
         {120, 30}},
        {"over an owner on the second screen", {1400, 100}, settings, two, {1420, 120}},
        {"the second screen's right edge, not the first one's",
         {2200, 100},
         settings,
         two,
         {1953, 120}},
        {"an owner across both: the screen that shows more of it",
         {1200, 100},
         settings,
         two,
         {1280, 120}},
        {"an owner on no screen: the nearest one", {1500, 800}, settings, two, {1520, 399}},
        {"no screen known: the offset alone", {100, 80}, settings, {15, 15, {}}, {120, 100}},
        // 14.5 twips a pixel: the work area's edge at 14 twips a pixel, 1400 twips.
        {"twips per pixel in whole twips for the work area",
         {90, 0},
         {20, 20},
         {14.5, 14.5, {{0, 0, 100, 100}}},
         {77, 21}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const core::Rect owner{c.owner.x, c.owner.y, mainWindow.width, mainWindow.height};
        EXPECT_EQ(core::placeOverOwner(owner, c.window, c.screens), c.place);
    }
}

TEST(WindowPlacementTest, CoordinatesReadAndWrittenAsTheProgramAlwaysHas) {
    const struct {
        std::u16string_view text;
        std::optional<float> value;
    } read[] = {{u"15", 15.f},          {u"-0", -0.f},          {u"1e39", std::nullopt},
                {u"inf", std::nullopt}, {u"nan", std::nullopt}, {u"0x10", std::nullopt},
                {u"+-1", std::nullopt}, {u"1,5", std::nullopt}, {u"\u30001.5", 1.5f},
                {u"１", std::nullopt}};
    for (const auto& c : read)
        EXPECT_EQ(core::parseCoordinate(c.text), c.value)
            << std::string(c.text.begin(), c.text.end());
    EXPECT_EQ(core::coordinateText(1500.f), "1500");
    EXPECT_EQ(core::coordinateText(-0.f), "0");
    EXPECT_EQ(core::coordinateText(1500.5f), "1500.5");
    EXPECT_EQ(core::coordinateText(0.1f), "0.1");
    EXPECT_EQ(core::coordinateText(720.f), "720");
    EXPECT_EQ(core::coordinateText(-15.f), "-15");
    EXPECT_EQ(core::coordinateText(1234.5f), "1234.5");
    EXPECT_EQ(core::coordinateText(16777216.f), "16777216");
    EXPECT_EQ(core::mainWindowSize({15, 15, {}}).width, 260);
    EXPECT_EQ(core::mainWindowSize({15, 15, {}}).height, 96);
}

} // namespace

TEST(WindowPlacementTest, RoundHalfEvenTakesTheEvenNeighbourOfAnExactHalf) {
    const std::pair<double, double> cases[] = {
        {0.5, 0},   {1.5, 2},   {2.5, 2},         {-0.5, 0},        {-1.5, -2},
        {-2.5, -2}, {14.4, 14}, {2.4999999, 2.0}, {2.5000001, 3.0}, {15, 15},
    };
    for (const auto& [value, rounded] : cases)
        EXPECT_EQ(core::roundHalfEven(value), rounded) << value;
}
