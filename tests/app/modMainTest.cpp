#include "app/modMain.h"

#include <gtest/gtest.h>

namespace {

TEST(StoredPositionTest, APlaceOnSomeScreenOrNone) {
    // Two screens side by side at 120 dpi (12 twips a pixel); the window is 200 by 100.
    const modMain::ScreenLayout screens{12, 12, {QRect(0, 0, 1000, 800), QRect(1000, 0, 800, 600)}};
    const QSize frame(200, 100);
    const QPoint current(5, 7);
    const struct {
        const char* left;
        const char* top;
        std::optional<QPoint> place;
    } cases[] = {
        {"1200", "600", QPoint(100, 50)},
        {"1206", "594", QPoint(101, 50)}, // rounded to whole pixels
        {"", "600", QPoint(5, 50)},       // a missing coordinate keeps the current one
        {"abc", "", std::nullopt},
        {"", "", std::nullopt},
        {"20000", "7000", QPoint(1667, 583)}, // on the second screen's last rows
        {"20000", "7200", std::nullopt},      // below the second screen
        {"-2400", "0", std::nullopt},         // just left of the first screen
        {"-2388", "0", QPoint(-199, 0)},      // one pixel on it
        {"1e30", "600", QPoint(5, 50)},       // beyond any screen reads as none
        {"393216", "-393228", std::nullopt},  // beyond 16 bits both
    };
    for (const auto& c : cases)
        EXPECT_EQ(modMain::storedPosition(QString::fromUtf8(c.left), QString::fromUtf8(c.top),
                                          frame, current, screens),
                  c.place)
            << c.left << " " << c.top;
}

TEST(PlaceOverTest, OffsetsAndClampsInOrder) {
    const QRect screen(0, 0, 1280, 1024); // 19200 x 15360 twips at 15 twips per pixel
    const struct {
        const char* what;
        QPointF owner;
        QSizeF form;
        QRect workArea;
        double factor;
        QPoint expected;
    } cases[] = {
        {"300 twips right and below", {1500, 1200}, {5265, 5535}, screen, 15, {1800, 1500}},
        {"right edge pulls back", {18000, 1200}, {5265, 5535}, screen, 15, {13935, 1500}},
        {"bottom edge pulls up", {1500, 14000}, {5265, 5535}, screen, 15, {1800, 9825}},
        {"left of the work area", {-3000, 1200}, {5265, 5535}, screen, 15, {0, 1500}},
        {"above a top panel", {1500, -600}, {5265, 5535}, QRect(0, 30, 1280, 994), 15, {1800, 450}},
        {"wider than the work area ends flush right",
         {0, 0},
         {20000, 5535},
         screen,
         15,
         {-800, 300}},
        {"halves go to the even neighbour", {0.5, 1.5}, {100, 100}, screen, 15, {300, 302}},
        {"factors are rounded half to even",
         {0, 0},
         {2000, 2000},
         QRect(0, 0, 100, 100),
         14.5,
         {-600, -600}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(modMain::placeOver(c.owner, c.form, c.workArea, c.factor, c.factor), c.expected)
            << c.what;
}

} // namespace
