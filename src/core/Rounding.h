#pragma once

#include <cmath>

namespace core {

// The nearest whole number, an exact half to the even neighbour: how twips and point sizes
// round on their way to whole units.
inline double roundHalfEven(double value) {
    const double lower = std::floor(value);
    const double fraction = value - lower;
    if (fraction > 0.5)
        return lower + 1;
    if (fraction < 0.5)
        return lower;
    return std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
}

} // namespace core
