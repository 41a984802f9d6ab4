#pragma once
// Where the main window's controls stand for a size of its client area, the one rule
// every window of the editor lays its controls out by (the Qt window, the Win32
// window). The window opens at the original form's size, 435 x 343 client pixels
// below the menu bar, the status bar included; it may be made larger (or maximised):
// the member list grows with it, the buttons keep their column at its right edge, and
// the status bar stays at the bottom. It never gets smaller than the form's size, at
// which the button column just fits above the status bar.
//
// All rectangles are in client pixels (left, top, width, height), the client area
// being the window's inside below its menu bar.

#include <array>
#include <optional>

#include "editor/screen_edge.h"

namespace editor {

// The client area of the original form: the first size, and the smallest.
inline constexpr int kMainClientWidth = 435;
inline constexpr int kMainClientHeight = 343;
inline constexpr int kStatusBarHeight = 22;

// The buttons, top to bottom, in their tab order.
enum class MainButton { New, Open, Add, Rename, Delete, Save, SaveAs, Close, Exit, List };
inline constexpr int kMainButtonCount = 10;

struct MainWindowLayout {
    std::array<ScreenRect, kMainButtonCount> buttons;  // indexed by MainButton
    ScreenRect memberList;
    ScreenRect statusBar;

    const ScreenRect& button(MainButton which) const { return buttons[std::size_t(which)]; }
};

// The controls for a client area of `clientWidth` x `clientHeight`; a size below the
// form's is laid out as the form's (the window keeps to its smallest size).
MainWindowLayout mainWindowLayout(int clientWidth, int clientHeight);

// The main window's size as the settings file keeps it: its client area when it was
// last shown normally, and whether it was maximised.
struct MainWindowSize {
    int clientWidth = kMainClientWidth;
    int clientHeight = kMainClientHeight;
    bool maximised = false;
};

// The size the window opens at: the stored one, no smaller than the form's nor larger
// than the screen's `area` (a size kept on a larger screen must not open past this
// one); the form's size when nothing is stored.
MainWindowSize mainWindowSizeAtStart(const std::optional<MainWindowSize>& stored, const ScreenRect& area);

}  // namespace editor
