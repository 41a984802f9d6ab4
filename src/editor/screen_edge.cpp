#include "editor/screen_edge.h"

#include <cstdint>

namespace editor {

bool ScreenRect::contains(const ScreenRect& other) const {
    return other.left >= left && other.top >= top &&
           std::int64_t(other.left) + other.width <= std::int64_t(left) + width &&
           std::int64_t(other.top) + other.height <= std::int64_t(top) + height;
}

int pulledInsideScreen(int place, int extent, int screenExtent) {
    if (std::int64_t(screenExtent) < std::int64_t(place) + extent) return screenExtent - extent;
    return place;
}

std::optional<ScreenRect> mainWindowPlaceAtStart(const StoredPlace& stored, const ScreenRect& current,
                                                 const ScreenRect& screen) {
    const int top = pulledInsideScreen(stored.top, current.height, screen.height);
    const int left = pulledInsideScreen(stored.left, current.width, screen.width);
    if (!stored.stored && top == current.top && left == current.left) return std::nullopt;
    return ScreenRect{left, top, current.width, current.height};
}

ScreenRect previewPlaceBeside(const ScreenRect& main, const ScreenRect& area) {
    constexpr int kGap = 8;
    const ScreenRect candidates[] = {
        {main.left + main.width + kGap, main.top, kPreviewWidth, kPreviewHeight},
        {main.left - kGap - kPreviewWidth, main.top, kPreviewWidth, kPreviewHeight},
        {main.left, main.top + main.height + kGap, kPreviewWidth, kPreviewHeight},
        {main.left, main.top - kGap - kPreviewHeight, kPreviewWidth, kPreviewHeight},
    };
    for (const ScreenRect& candidate : candidates)
        if (area.contains(candidate)) return candidate;
    return candidates[0];
}

ScreenRect previewPlace(const std::optional<ScreenRect>& last, const ScreenRect& main, const ScreenRect& area) {
    ScreenRect place = last ? *last : previewPlaceBeside(main, area);
    place.top = pulledInsideScreen(place.top, place.height, area.height);
    place.left = pulledInsideScreen(place.left, place.width, area.width);
    return place;
}

}  // namespace editor
