#pragma once

#include "core/Text.h"

#include <optional>
#include <vector>

// Where the main window goes, in the twips that trelvy.ini stores and in a screen's pixels.
namespace core {

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    int width = 0;
    int height = 0;
};

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    // Whether the two share at least one pixel.
    bool intersects(const Rect& other) const;
};

// The screens a window can be placed on: twips per pixel and each screen's work area.
struct ScreenLayout {
    double twipsPerPixelX = 15;
    double twipsPerPixelY = 15;
    std::vector<Rect> workAreas;
};

// The main window's size in pixels: 3900 by 1440 twips.
Size mainWindowSize(const ScreenLayout& screens);

// A stored coordinate as the program reads it: a number in C notation, blanks around it
// allowed, finite and within a float's range; nothing otherwise.
std::optional<float> parseCoordinate(TextView text);

// Where a window of the given frame size goes from the stored WINPOS texts: nothing when
// neither text is a coordinate or when the place would lose the window on every screen. A
// missing coordinate keeps current's.
std::optional<Point> storedPosition(TextView left, TextView top, Size frame, Point current,
                                    const ScreenLayout& screens);

// Where a main window goes that would stand at wanted while other copies of the program show
// theirs at others (their frames' top-left corners): wanted itself when no other window stands
// there (within half a step), else step pixels further right and down, as often as another
// stands there too. A place whose frame would leave the work area that holds wanted starts
// again at that area's top-left corner.
Point besideOtherCopies(Point wanted, Size frame, const std::vector<Point>& others, int step,
                        const ScreenLayout& screens);

// Where a window opened over its owner goes (the settings window over the main window), both
// given by their frames in pixels: 300 twips right of and below the owner's top-left corner,
// inside the work area of the owner's screen (the one its frame overlaps most, else the nearest
// one). The place is worked out in whole twips, with whole twips per pixel for the work area,
// as the design does. A window wider or taller than that work area stands at its left or top
// edge: its title bar, with the caption's start and the window menu, stays on the screen to be
// taken hold of.
Point placeOverOwner(const Rect& owner, Size window, const ScreenLayout& screens);

// A coordinate in twips as the program writes it: whole numbers without a decimal point,
// others in the shortest text that reads back as the same float.
Bytes coordinateText(float twips);

} // namespace core
