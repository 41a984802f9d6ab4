/*
 * Works out, as plain arithmetic on rectangles, where the editor's main window and its preview
 * stand. Nothing here keeps state or moves a window: frames and screen sizes come in, a place goes
 * out. Both functions for an opening window pull their result in with the same one-edge rule, and
 * previewPlace searches beside the main window only when it is given no last place.
 */
#include "editor/screen_edge.h"

#include <algorithm>
#include <cstdint>

#include "editor/main_window_layout.h"

namespace editor {

bool ScreenRect::contains(const ScreenRect& other) const {
    // Edges may coincide, so a rectangle contains itself. The far edges are summed in 64 bits
    // because left + width could overflow an int.
    return other.left >= left && other.top >= top &&
           std::int64_t(other.left) + other.width <= std::int64_t(left) + width &&
           std::int64_t(other.top) + other.height <= std::int64_t(top) + height;
}

int pulledInsideScreen(int place, int extent, int screenExtent) {
    // The far edge wins: an extent of 900 at place 0 on a screen of 768 goes to -132.
    if (std::int64_t(screenExtent) < std::int64_t(place) + extent) return screenExtent - extent;
    return place;
}

std::optional<ScreenRect> mainWindowPlaceAtStart(const StoredPlace& stored, const ScreenRect& current,
                                                 const ScreenRect& screen) {
    const int top = pulledInsideScreen(stored.top, current.height, screen.height);
    const int left = pulledInsideScreen(stored.left, current.width, screen.width);
    // Without a stored place, a window that had to be pulled in still gets a result; a stored
    // place gives one even when nothing changes.
    if (!stored.stored && top == current.top && left == current.left) return std::nullopt;
    return ScreenRect{left, top, current.width, current.height};
}

ScreenRect previewPlaceBeside(const ScreenRect& main, const ScreenRect& area) {
    constexpr int kGap = 8;
    // Listed in order of preference. With main at 700, 100 and 800 x 600 on a 1920 x 1080 area,
    // the right one would end at 2108, so the left one, at 92, is taken.
    const ScreenRect candidates[] = {
        {main.left + main.width + kGap, main.top, kPreviewWidth, kPreviewHeight},
        {main.left - kGap - kPreviewWidth, main.top, kPreviewWidth, kPreviewHeight},
        {main.left, main.top + main.height + kGap, kPreviewWidth, kPreviewHeight},
        {main.left, main.top - kGap - kPreviewHeight, kPreviewWidth, kPreviewHeight},
    };
    for (const ScreenRect& candidate : candidates)
        if (area.contains(candidate)) return candidate;

    // The free sides of the screen, each as large as it is (the preview no larger
    // than its own size), the largest taken.
    const std::int64_t areaRight = std::int64_t(area.left) + area.width;
    const std::int64_t areaBottom = std::int64_t(area.top) + area.height;
    const std::int64_t mainRight = std::int64_t(main.left) + main.width;
    const std::int64_t mainBottom = std::int64_t(main.top) + main.height;
    // Room is negative where the main window reaches past the area; it then counts as 0.
    const auto clampSide = [](std::int64_t room, int most) { return int(std::max<std::int64_t>(0, std::min<std::int64_t>(room, most))); };
    const int fullHeight = clampSide(area.height, kPreviewHeight);
    const int fullWidth = clampSide(area.width, kPreviewWidth);
    const int sideTop = pulledInsideScreen(std::max(main.top, area.top), fullHeight, int(areaBottom));
    const int sideLeft = pulledInsideScreen(std::max(main.left, area.left), fullWidth, int(areaRight));
    const int rightWidth = clampSide(areaRight - (mainRight + kGap), kPreviewWidth);
    const int leftWidth = clampSide(std::int64_t(main.left) - kGap - area.left, kPreviewWidth);
    const int belowHeight = clampSide(areaBottom - (mainBottom + kGap), kPreviewHeight);
    const int aboveHeight = clampSide(std::int64_t(main.top) - kGap - area.top, kPreviewHeight);
    const ScreenRect sides[] = {
        {int(mainRight) + kGap, sideTop, rightWidth, fullHeight},
        {main.left - kGap - leftWidth, sideTop, leftWidth, fullHeight},
        {sideLeft, int(mainBottom) + kGap, fullWidth, belowHeight},
        {sideLeft, main.top - kGap - aboveHeight, fullWidth, aboveHeight},
    };
    const ScreenRect* largest = nullptr;
    for (const ScreenRect& side : sides) {
        if (side.width < kSmallestPreviewWidth || side.height < kSmallestPreviewHeight) continue;
        // Strictly larger, so on a tie the earlier side stays: right, left, below, above.
        if (!largest || std::int64_t(side.width) * side.height > std::int64_t(largest->width) * largest->height)
            largest = &side;
    }
    if (largest) return *largest;

    // Over the main window's list, its right edge short of the button column.
    const MainWindowLayout form = mainWindowLayout(kMainClientWidth, kMainClientHeight);
    const int buttonsFromRight = kMainClientWidth - form.button(MainButton::New).left;
    // The frame's right border lies beyond the client area too.
    constexpr int kFrameBorder = 8;
    const std::int64_t right = std::min<std::int64_t>(mainRight - buttonsFromRight - kFrameBorder, areaRight);
    const std::int64_t left = std::max<std::int64_t>(area.left, right - kPreviewWidth);
    // A main window far to the left can leave no room at all; the width is then still 1, never 0
    // or negative.
    const int width = int(std::max<std::int64_t>(1, right - left));
    return ScreenRect{int(left), sideTop, width, fullHeight};
}

ScreenRect previewPlace(const std::optional<ScreenRect>& last, const ScreenRect& main, const ScreenRect& area) {
    ScreenRect place = last ? *last : previewPlaceBeside(main, area);
    place.top = pulledInsideScreen(place.top, place.height, area.height);
    place.left = pulledInsideScreen(place.left, place.width, area.width);
    return place;
}

}  // namespace editor
