#include "editor/main_window_layout.h"

#include <algorithm>

namespace editor {
namespace {

// The form's places: the buttons 75 x 25 in a column 83 pixels from the right edge,
// their tops as the form has them (steps of 32 and 33 pixels); the list from 12, 4 to
// 7 pixels left of the buttons and down to the status bar.
constexpr int kButtonTops[kMainButtonCount] = {4, 36, 69, 101, 134, 166, 199, 231, 264, 296};
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kButtonsFromRight = 83;
constexpr int kListLeft = 12;
constexpr int kListTop = 4;
constexpr int kListToButtons = 7;

}  // namespace

MainWindowLayout mainWindowLayout(int clientWidth, int clientHeight) {
    const int width = std::max(clientWidth, kMainClientWidth);
    const int height = std::max(clientHeight, kMainClientHeight);
    MainWindowLayout layout;
    const int buttonsLeft = width - kButtonsFromRight;
    for (int i = 0; i < kMainButtonCount; ++i)
        layout.buttons[std::size_t(i)] = ScreenRect{buttonsLeft, kButtonTops[i], kButtonWidth, kButtonHeight};
    const int statusTop = height - kStatusBarHeight;
    layout.memberList = ScreenRect{kListLeft, kListTop, buttonsLeft - kListToButtons - kListLeft,
                                   statusTop - kListTop};
    layout.statusBar = ScreenRect{0, statusTop, width, kStatusBarHeight};
    return layout;
}

MainWindowSize mainWindowSizeAtStart(const std::optional<MainWindowSize>& stored, const ScreenRect& area) {
    MainWindowSize size;
    if (!stored) return size;
    size.maximised = stored->maximised;
    // The screen's area bounds it, but never below the form's size.
    const int widest = std::max(area.width, kMainClientWidth);
    const int tallest = std::max(area.height, kMainClientHeight);
    size.clientWidth = std::clamp(stored->clientWidth, kMainClientWidth, widest);
    size.clientHeight = std::clamp(stored->clientHeight, kMainClientHeight, tallest);
    return size;
}

}  // namespace editor
