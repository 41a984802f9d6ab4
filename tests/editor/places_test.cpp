// Where the editor's windows stand, the settings file read at start and written
// back, and the member list's order.

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "editor/ScriptedWindow.h"
#include "editor/main_window_layout.h"
#include "editor/screen_edge.h"
#include "platform/cp932.h"

namespace {

using editor::ScreenRect;
using editortest::EditorFixture;

TEST(ScreenEdgeTest, KeepsBottomAndRightEdgesOnlyAndNeverWraps) {
    EXPECT_EQ(editor::pulledInsideScreen(100, 50, 800), 100);
    EXPECT_EQ(editor::pulledInsideScreen(790, 50, 800), 750);
    EXPECT_EQ(editor::pulledInsideScreen(-40, 50, 800), -40);
    // A stored place near the largest int: pulled back, not wrapped to a negative one.
    EXPECT_EQ(editor::pulledInsideScreen(INT_MAX, 50, 800), 750);
}

TEST(ScreenEdgeTest, TheMainWindowMovesOnlyForAStoredOrAnOffScreenPlace) {
    const ScreenRect screen{0, 0, 1280, 800};
    const ScreenRect current{100, 100, 435, 380};
    EXPECT_FALSE(editor::mainWindowPlaceAtStart({100, 100, false}, current, screen));
    const auto stored = editor::mainWindowPlaceAtStart({-20, 5000, true}, current, screen);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->left, -20);
    EXPECT_EQ(stored->top, 800 - 380);
    // A window the system put past the edge is pulled in, with no place stored.
    EXPECT_TRUE(editor::mainWindowPlaceAtStart({1000, 100, false}, {1000, 100, 435, 380}, screen));
}

TEST(ScreenEdgeTest, ThePreviewOpensBesideAndComesBackWhereItWasKeptOnScreen) {
    const ScreenRect area{0, 0, 1280, 800};
    const ScreenRect main{100, 100, 441, 380};
    EXPECT_TRUE(editor::previewPlace(std::nullopt, main, area) == (ScreenRect{549, 100, 600, 420}));
    EXPECT_TRUE(editor::previewPlace(ScreenRect{1200, 700, 300, 200}, main, area) == (ScreenRect{980, 600, 300, 200}));
}

TEST(ScreenEdgeTest, ThePreviewNeverCoversTheMainWindowsButtons) {
    struct Case {
        const char* name;
        ScreenRect area, main;
        int smallestWidth;  // the preview at least this wide
    };
    const Case cases[] = {
        // Centred by the window manager on 1366 x 768: no side holds 600 x 420, the
        // right one (455 wide) takes a narrower preview.
        {"1366x768, centred", {0, 0, 1366, 768}, {462, 194, 441, 380}, 400},
        // QT_SCALE_FACTOR=2 on 1600 x 1000: 800 x 500 in the window's pixels, no side
        // holds even the smallest preview: over the list.
        {"scaled twice", {0, 0, 800, 500}, {180, 60, 441, 380}, 300},
        // The main window at the screen's right edge.
        {"at the right edge", {0, 0, 1024, 600}, {583, 100, 441, 380}, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScreenRect preview = editor::previewPlace(std::nullopt, c.main, c.area);
        EXPECT_TRUE(c.area.contains(preview)) << preview.left << "," << preview.top << " " << preview.width << "x"
                                              << preview.height;
        EXPECT_GE(preview.width, c.smallestWidth);
        EXPECT_GE(preview.height, editor::kSmallestPreviewHeight);
        // The button column: the main window's rightmost 83 client pixels and its border.
        const ScreenRect buttons{c.main.left + c.main.width - 91, c.main.top, 91, c.main.height};
        const bool apart = preview.left + preview.width <= buttons.left || preview.left >= buttons.left + buttons.width ||
                           preview.top + preview.height <= buttons.top || preview.top >= buttons.top + buttons.height;
        EXPECT_TRUE(apart) << preview.left << "," << preview.top << " " << preview.width << "x" << preview.height;
    }
}

TEST(MainWindowLayoutTest, TheFormsPlacesAtItsSizeAndTheListGrowsWithTheWindow) {
    using editor::MainButton;
    struct Case {
        int width, height;
        ScreenRect list, newButton, listButton, statusBar;
    };
    const Case cases[] = {
        // The form's own places.
        {435, 343, {12, 4, 333, 317}, {352, 4, 75, 25}, {352, 296, 75, 25}, {0, 321, 435, 22}},
        // Larger: the list grows both ways, the buttons keep to the right edge, at
        // their tops.
        {1000, 700, {12, 4, 898, 674}, {917, 4, 75, 25}, {917, 296, 75, 25}, {0, 678, 1000, 22}},
        // Never smaller than the form: the button column must fit.
        {200, 100, {12, 4, 333, 317}, {352, 4, 75, 25}, {352, 296, 75, 25}, {0, 321, 435, 22}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const editor::MainWindowLayout layout = editor::mainWindowLayout(c.width, c.height);
        EXPECT_TRUE(layout.memberList == c.list);
        EXPECT_TRUE(layout.button(MainButton::New) == c.newButton);
        EXPECT_TRUE(layout.button(MainButton::List) == c.listButton);
        EXPECT_TRUE(layout.statusBar == c.statusBar);
        // The buttons in one column, none over the list or the status bar.
        for (int i = 0; i < editor::kMainButtonCount; ++i) {
            const ScreenRect& button = layout.buttons[std::size_t(i)];
            EXPECT_EQ(button.left, c.newButton.left);
            EXPECT_GT(button.left, layout.memberList.left + layout.memberList.width);
            EXPECT_LE(button.top + button.height, layout.statusBar.top);
        }
    }
}

TEST(MainWindowLayoutTest, TheStoredSizeIsKeptWithinTheScreenAndNeverBelowTheForms) {
    const ScreenRect screen{0, 0, 1366, 700};
    struct Case {
        std::optional<editor::MainWindowSize> stored;
        int width, height;
        bool maximised;
    };
    const Case cases[] = {
        {std::nullopt, 435, 343, false},
        {editor::MainWindowSize{800, 500, true}, 800, 500, true},
        {editor::MainWindowSize{3000, 2000, false}, 1366, 700, false},
        {editor::MainWindowSize{-5, 10, false}, 435, 343, false},
    };
    for (const Case& c : cases) {
        const editor::MainWindowSize size = editor::mainWindowSizeAtStart(c.stored, screen);
        EXPECT_EQ(size.clientWidth, c.width);
        EXPECT_EQ(size.clientHeight, c.height);
        EXPECT_EQ(size.maximised, c.maximised);
    }
    // A screen smaller than the form still gets the form.
    EXPECT_EQ(editor::mainWindowSizeAtStart(editor::MainWindowSize{900, 900, false}, {0, 0, 320, 240}).clientWidth, 435);
}

TEST(SettingsTest, TheMainWindowsSizeIsReadAndWrittenBackBesideItsPlace) {
    EditorFixture f(platform::utf8ToCp932("[表示]\r\n幅=700\r\n最大化=1\r\n").value());
    const std::optional<editor::MainWindowSize>& size = f.editor->settings().mainWindowSize;
    ASSERT_TRUE(size);
    EXPECT_EQ(size->clientWidth, 700);
    EXPECT_EQ(size->clientHeight, 343);
    EXPECT_TRUE(size->maximised);
    f.editor->settings().mainWindowSize = editor::MainWindowSize{640, 480, false};
    EXPECT_TRUE(f.editor->closeWindow(30, 40));
    const std::string written = platform::cp932ToUtf8(testsupport::readFile(f.home.file("morapack.ini")));
    for (const char* line : {"\n幅=640\r\n", "\n高さ=480\r\n", "\n最大化=0\r\n"})
        EXPECT_NE(written.find(line), std::string::npos) << line << " in " << written;
}

TEST(SettingsTest, ARunThatKeepsNoSizeLeavesTheFileWithoutOne) {
    EditorFixture f;
    EXPECT_FALSE(f.editor->settings().mainWindowSize);
    EXPECT_TRUE(f.editor->closeWindow(30, 40));
    const std::string written = platform::cp932ToUtf8(testsupport::readFile(f.home.file("morapack.ini")));
    EXPECT_EQ(written.find("幅="), std::string::npos) << written;
}

TEST(SettingsTest, ReadAtStartAndWrittenBackAsTheWindowCloses) {
    const std::string text = "[設定]\r\n追加時置換=0\r\n追加時確認=$0\r\n[表示]\r\n縦位置=12\r\nサブフォーム１横位置=-7\r\n"
                             "プレビュー幅=50\r\n[他]\r\nkept=yes\r\n";
    EditorFixture f(platform::utf8ToCp932(text).value());
    const editor::Settings& settings = f.editor->settings();
    EXPECT_FALSE(settings.replaceOnAdd);
    EXPECT_FALSE(settings.confirmOnAdd);
    EXPECT_EQ(settings.renameLeft, -7);
    ASSERT_TRUE(settings.previewPlace);
    EXPECT_EQ(settings.previewPlace->width, 120);  // never smaller
    EXPECT_EQ(settings.previewPlace->height, 420);
    // Without a Wine prefix the dialogs start in the program folder.
    EXPECT_EQ(settings.materialFolder, f.home.folder());

    f.editor->settings().confirmOnAdd = true;
    EXPECT_TRUE(f.editor->closeWindow(30, 40));
    const std::string written = platform::cp932ToUtf8(testsupport::readFile(f.home.file("morapack.ini")));
    EXPECT_NE(written.find("追加時確認=1"), std::string::npos) << written;
    EXPECT_NE(written.find("縦位置=40"), std::string::npos) << written;
    EXPECT_NE(written.find("横位置=30"), std::string::npos) << written;
    EXPECT_NE(written.find("kept=yes"), std::string::npos) << written;
    EXPECT_TRUE(f.window.boxes.empty());
}

TEST(MemberListTest, OrdersByTheDecodedNameWithoutLetterCaseTiesInByteOrder) {
    EditorFixture f;
    const std::string katakana = platform::utf8ToCp932("テスト.txt").value();
    f.openArchive({{"b.bmp", "1"}, {katakana, "2"}, {"A.wav", "3"}, {"a.bmp", "4"}, {"B.BMP", "5"}, {"a.bmp", "6"}});
    const editor::MemberList& list = f.editor->list();
    EXPECT_EQ(f.window.rows(),
              (std::vector<std::string>{"a.bmp", "a.bmp", "A.wav", "B.BMP", "b.bmp", "テスト.txt", "---EOF---"}));
    EXPECT_EQ(list.rowOfName("A.BMP"), 0);
    EXPECT_EQ(list.rowOfName("---eof---"), 6);
    EXPECT_EQ(list.rowOfName("none"), -1);
    EXPECT_EQ(list.firstRowsOf({"B.bmp", "a.BMP", "absent", "b.bmp"}), (std::vector<int>{0, 3}));
    EXPECT_FALSE(list.isMemberRow(6));
}

}  // namespace
