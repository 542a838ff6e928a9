#include "core/WindowPlacement.h"

#include "core/Rounding.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace core {

namespace {

// A stored coordinate in pixels, or none when the text is no number or lies beyond what any
// screen can hold (X11 places windows at signed 16-bit coordinates): such a number would
// overflow on its way to pixels and land the window at an invented place.
std::optional<int> storedPixels(TextView text, double twipsPerPixel) {
    const std::optional<float> value = parseCoordinate(text);
    if (!value)
        return std::nullopt;
    const double pixels = std::round(*value / twipsPerPixel);
    if (pixels < -32768 || pixels > 32767)
        return std::nullopt;
    return static_cast<int>(pixels);
}

// How far apart two rectangles are, squared; 0 when they touch or overlap.
std::int64_t distanceSquared(const Rect& a, const Rect& b) {
    const auto gap = [](std::int64_t start, std::int64_t length, std::int64_t otherStart,
                        std::int64_t otherLength) -> std::int64_t {
        if (start + length < otherStart)
            return otherStart - (start + length);
        if (otherStart + otherLength < start)
            return start - (otherStart + otherLength);
        return 0;
    };
    const std::int64_t dx = gap(a.x, a.width, b.x, b.width);
    const std::int64_t dy = gap(a.y, a.height, b.y, b.height);
    return dx * dx + dy * dy;
}

std::int64_t overlap(const Rect& a, const Rect& b) {
    if (!a.intersects(b))
        return 0;
    const std::int64_t width =
        std::min<std::int64_t>(std::int64_t(a.x) + a.width, std::int64_t(b.x) + b.width) -
        std::max<std::int64_t>(a.x, b.x);
    const std::int64_t height =
        std::min<std::int64_t>(std::int64_t(a.y) + a.height, std::int64_t(b.y) + b.height) -
        std::max<std::int64_t>(a.y, b.y);
    return width * height;
}

// The work area of the screen a window's frame is on: the one it overlaps most, else the
// nearest; the first of equals.
const Rect* screenOf(const Rect& frame, const ScreenLayout& screens) {
    const Rect* best = nullptr;
    std::int64_t bestOverlap = 0;
    for (const Rect& area : screens.workAreas) {
        const std::int64_t shared = overlap(frame, area);
        if (shared > bestOverlap) {
            best = &area;
            bestOverlap = shared;
        }
    }
    if (best)
        return best;
    std::int64_t bestDistance = 0;
    for (const Rect& area : screens.workAreas) {
        const std::int64_t distance = distanceSquared(frame, area);
        if (!best || distance < bestDistance) {
            best = &area;
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace

bool Rect::intersects(const Rect& other) const {
    if (width <= 0 || height <= 0 || other.width <= 0 || other.height <= 0)
        return false;
    const std::int64_t left = std::max<std::int64_t>(x, other.x);
    const std::int64_t right =
        std::min<std::int64_t>(std::int64_t(x) + width, std::int64_t(other.x) + other.width);
    const std::int64_t top = std::max<std::int64_t>(y, other.y);
    const std::int64_t bottom =
        std::min<std::int64_t>(std::int64_t(y) + height, std::int64_t(other.y) + other.height);
    return left < right && top < bottom;
}

Size mainWindowSize(const ScreenLayout& screens) {
    return {static_cast<int>(std::lround(3900 / screens.twipsPerPixelX)),
            static_cast<int>(std::lround(1440 / screens.twipsPerPixelY))};
}

std::optional<float> parseCoordinate(TextView text) {
    text = trimmed(text);
    if (text.empty() || text.size() > 64)
        return std::nullopt;
    std::string ascii;
    for (const char16_t c : text) {
        if (c > 0x7F)
            return std::nullopt;
        ascii.push_back(static_cast<char>(c));
    }
    // from_chars takes no plus sign, and no hexadecimal digits in this format.
    const char* first = ascii.data() + (ascii[0] == '+' ? 1 : 0);
    const char* last = ascii.data() + ascii.size();
    if (first == last || *first == '+' || (*first == '-' && ascii[0] == '+'))
        return std::nullopt;
    float value = 0;
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    if (error != std::errc() || end != last || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<Point> storedPosition(TextView left, TextView top, Size frame, Point current,
                                    const ScreenLayout& screens) {
    const std::optional<int> x = storedPixels(left, screens.twipsPerPixelX);
    const std::optional<int> y = storedPixels(top, screens.twipsPerPixelY);
    if (!x && !y)
        return std::nullopt;
    const Point target{x.value_or(current.x), y.value_or(current.y)};
    // A position from another screen layout that would lose the window is ignored.
    const Rect wanted{target.x, target.y, frame.width, frame.height};
    for (const Rect& area : screens.workAreas) {
        if (area.intersects(wanted))
            return target;
    }
    return std::nullopt;
}

Point besideOtherCopies(Point wanted, Size frame, const std::vector<Point>& others, int step,
                        const ScreenLayout& screens) {
    if (step <= 0)
        return wanted;
    // A window manager may put a window a few pixels off where it was asked to: close is there.
    const int near = (step + 1) / 2;
    const auto taken = [&](Point place) {
        return std::any_of(others.begin(), others.end(), [&](Point other) {
            return std::abs(std::int64_t(other.x) - place.x) < near &&
                   std::abs(std::int64_t(other.y) - place.y) < near;
        });
    };
    const Rect* area = nullptr;
    for (const Rect& candidate : screens.workAreas) {
        if (candidate.intersects({wanted.x, wanted.y, frame.width, frame.height})) {
            area = &candidate;
            break;
        }
    }
    Point place = wanted;
    // Each step passes at least one other window or starts again at the corner: as many steps
    // as there are others find a free place, if there is one on the way.
    for (std::size_t i = 0; i <= others.size() && taken(place); ++i) {
        Point next{place.x + step, place.y + step};
        if (area && (std::int64_t(next.x) + frame.width > std::int64_t(area->x) + area->width ||
                     std::int64_t(next.y) + frame.height > std::int64_t(area->y) + area->height))
            next = {area->x, area->y};
        place = next;
    }
    return place;
}

Point placeOverOwner(const Rect& owner, Size window, const ScreenLayout& screens) {
    const double perPixelX = screens.twipsPerPixelX;
    const double perPixelY = screens.twipsPerPixelY;
    double x = roundHalfEven(owner.x * perPixelX + 300);
    double y = roundHalfEven(owner.y * perPixelY + 300);
    if (const Rect* area = screenOf(owner, screens)) {
        const double fx = roundHalfEven(perPixelX);
        const double fy = roundHalfEven(perPixelY);
        const double w = roundHalfEven(window.width * perPixelX);
        const double h = roundHalfEven(window.height * perPixelY);
        const double right = (double(area->x) + area->width) * fx;
        const double bottom = (double(area->y) + area->height) * fy;
        // The left and top edges come last, so that a window larger than the work area keeps
        // its title bar on the screen.
        x = std::max(std::min(x, right - w), area->x * fx);
        y = std::max(std::min(y, bottom - h), area->y * fy);
    }
    return {static_cast<int>(std::lround(x / perPixelX)),
            static_cast<int>(std::lround(y / perPixelY))};
}

Bytes coordinateText(float twips) {
    if (std::isfinite(twips) && twips == std::trunc(twips) && std::fabs(twips) < 1e18f)
        return std::to_string(static_cast<std::int64_t>(twips));
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, twips);
    return Bytes(buffer, result.ptr);
}

} // namespace core
