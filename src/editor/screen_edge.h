#pragma once
// Where the editor's windows stand on the screen: rules every window follows, in
// screen pixels (a rectangle's left and top edge and its size).

#include <optional>

namespace editor {

struct ScreenRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    // `other` lies wholly inside this rectangle.
    bool contains(const ScreenRect& other) const;
    bool operator==(const ScreenRect& other) const {
        return left == other.left && top == other.top && width == other.width && height == other.height;
    }
};

// The place of a window edge-on: pulled back so that place + extent stays within the
// screen, left alone when it already fits (a negative place stays negative: only the
// bottom and right edges are kept). Worked out in 64 bits: a stored place near the
// largest int must not wrap to a negative one.
int pulledInsideScreen(int place, int extent, int screenExtent);

// Where the main window goes at start: the place stored in the settings file, kept on
// `screen` at its bottom and right edges. Nothing when the window stays where the
// system put it (the file holds no place and the window fits).
struct StoredPlace {
    // The stored edges; where the file holds none (or no number), the window's own.
    int left = 0;
    int top = 0;
    // The file holds either edge.
    bool stored = false;
};
std::optional<ScreenRect> mainWindowPlaceAtStart(const StoredPlace& stored, const ScreenRect& current,
                                                 const ScreenRect& screen);

// The preview's size when it first opens.
inline constexpr int kPreviewWidth = 600;
inline constexpr int kPreviewHeight = 420;
// The smallest preview that the place beside the main window is made for.
inline constexpr int kSmallestPreviewWidth = 240;
inline constexpr int kSmallestPreviewHeight = 180;
// Where the preview first opens: beside the main window (`main`, its frame) on the
// screen `area`, to its right, else its left, else below or above it, the first that
// lies wholly on the screen. When none does, it takes the largest free side of the
// screen, made smaller to fit (no smaller than the smallest preview); when no side
// has room even for that, it goes over the main window's list, never over its
// buttons, which stay to be pressed.
ScreenRect previewPlaceBeside(const ScreenRect& main, const ScreenRect& area);
// Where the preview opens: its last place (`last`, kept in the settings file), else
// beside the main window; kept on the screen at its bottom and right edges.
ScreenRect previewPlace(const std::optional<ScreenRect>& last, const ScreenRect& main, const ScreenRect& area);

}  // namespace editor
