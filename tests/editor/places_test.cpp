// Where the editor's windows stand, the settings file read at start and written
// back, and the member list's order.

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "editor/ScriptedWindow.h"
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
