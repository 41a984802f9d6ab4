#pragma once
// Keeping a window on the screen at its bottom and right edges only.

#include <cstdint>

// The place of a window edge-on: pulled back so that place + extent stays within the
// screen, left alone when it already fits (a negative place stays negative). Worked
// out in 64 bits: a stored place near the largest int must not wrap to a negative one.
inline int pulledInsideScreen(int place, int extent, int screenExtent) {
    if (std::int64_t(screenExtent) < std::int64_t(place) + extent) return screenExtent - extent;
    return place;
}
