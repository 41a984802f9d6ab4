// Which language the editor speaks: the rule every front-end shares, the settings
// file's key, and a switch while the window is open.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "editor/ScriptedWindow.h"
#include "editor/language.h"
#include "editor/settings.h"
#include "platform/cp932.h"
#include "platform/ini_file.h"

namespace {

using editor::Language;
using editortest::EditorFixture;

struct SystemCase {
    const char* label;
    std::vector<std::string> languages;  // as the system names them
    std::optional<Language> system;
    Language window;  // what the window shows when the user chose none
    Language tool;    // what morapack-tool shows
};

class SystemLanguageTest : public ::testing::TestWithParam<SystemCase> {};

TEST_P(SystemLanguageTest, EachFrontEndShowsItsLanguage) {
    const SystemCase& c = GetParam();
    EXPECT_EQ(editor::systemLanguage(c.languages), c.system) << c.label;
    EXPECT_EQ(editor::languageToShow(std::nullopt, c.languages, editor::kWindowLanguageUnnamed), c.window) << c.label;
    EXPECT_EQ(editor::languageToShow(std::nullopt, c.languages, editor::kToolLanguageUnnamed), c.tool) << c.label;
    // The user's choice wins over everything.
    for (const Language chosen : editor::kLanguages) {
        EXPECT_EQ(editor::languageToShow(chosen, c.languages, editor::kWindowLanguageUnnamed), chosen) << c.label;
        EXPECT_EQ(editor::languageToShow(chosen, c.languages, editor::kToolLanguageUnnamed), chosen) << c.label;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SystemLanguageTest,
    ::testing::Values(
        // An unattended run (C, POSIX, no locale): the original texts in the window, the
        // English the scripts read from the tool.
        SystemCase{"none named", {}, std::nullopt, Language::Japanese, Language::English},
        SystemCase{"Japanese", {"ja"}, Language::Japanese, Language::Japanese, Language::Japanese},
        SystemCase{"English", {"en"}, Language::English, Language::English, Language::English},
        SystemCase{"another language", {"de"}, Language::English, Language::English, Language::English},
        // The first language the catalogue has, as gettext takes it.
        SystemCase{"Japanese after one the catalogue lacks", {"de", "ja"}, Language::Japanese, Language::Japanese,
                   Language::Japanese},
        SystemCase{"English before Japanese", {"fr", "en", "ja"}, Language::English, Language::English,
                   Language::English}));

TEST(LanguageCodeTest, NamesInTheSettingsFileAndOnTheCommandLine) {
    EXPECT_EQ(editor::languageOfCode("ja"), Language::Japanese);
    EXPECT_EQ(editor::languageOfCode("EN"), Language::English);
    EXPECT_EQ(editor::languageOfCode("de"), std::nullopt);
    EXPECT_EQ(editor::languageOfCode(""), std::nullopt);
    for (const Language language : editor::kLanguages)
        EXPECT_EQ(editor::languageOfCode(editor::languageCode(language)), language);
}

// The settings file as the game's users keep it: CP932.
std::string settingsFile(const std::string& utf8) { return *platform::utf8ToCp932(utf8); }

TEST(LanguageSettingTest, TheSettingsFileNamesTheLanguage) {
    testsupport::TempFolder folder;
    const std::string path = folder.file("morapack.ini");
    EXPECT_EQ(editor::languageSetting(path), std::nullopt);  // no file
    testsupport::writeFile(path, settingsFile("[表示]\r\n縦位置=10\r\n"));
    EXPECT_EQ(editor::languageSetting(path), std::nullopt);  // no key
    testsupport::writeFile(path, settingsFile("[表示]\r\n言語=en\r\n"));
    EXPECT_EQ(editor::languageSetting(path), Language::English);
    testsupport::writeFile(path, settingsFile("[表示]\r\n言語 = JA \r\n"));
    EXPECT_EQ(editor::languageSetting(path), Language::Japanese);
    testsupport::writeFile(path, settingsFile("[表示]\r\n言語=klingon\r\n"));
    EXPECT_EQ(editor::languageSetting(path), std::nullopt);
}

// The key is in the file only once the user chose a language: a run that never did
// leaves the file as the original program wrote it.
TEST(LanguageSettingTest, AChoiceIsKeptAndNothingElseIsWritten) {
    EditorFixture f;
    ASSERT_TRUE(f.editor->closeWindow(0, 0));
    const std::string path = f.home.file("morapack.ini");
    EXPECT_FALSE(platform::IniFile(path).hasKey("表示", "言語"));

    EditorFixture chosen;
    chosen.editor->chooseLanguage(Language::English);
    ASSERT_TRUE(chosen.editor->closeWindow(0, 0));
    EXPECT_EQ(editor::languageSetting(chosen.home.file("morapack.ini")), Language::English);

    // Back to the system's language: the key stays, empty.
    EditorFixture system(testsupport::readFile(chosen.home.file("morapack.ini")));
    EXPECT_EQ(system.editor->texts().language(), Language::English);
    system.editor->chooseLanguage(std::nullopt);
    ASSERT_TRUE(system.editor->closeWindow(0, 0));
    EXPECT_EQ(editor::languageSetting(system.home.file("morapack.ini")), std::nullopt);
    EXPECT_TRUE(platform::IniFile(system.home.file("morapack.ini")).hasKey("表示", "言語"));
}

TEST(EditorLanguageTest, StartsInTheSettingsFilesLanguageElseTheSystems) {
    EditorFixture plain;
    EXPECT_EQ(plain.editor->texts().language(), Language::Japanese);
    EXPECT_EQ(plain.window.languageChanges, 0);
    EXPECT_EQ(plain.window.caption, "MoraPack v.1.04 (eng) ");

    EditorFixture english({}, Language::English);
    EXPECT_EQ(english.editor->texts().language(), Language::English);
    EXPECT_EQ(english.window.languageChanges, 0);

    // The file's choice over the system's: the window hears of it before it shows.
    EditorFixture chosen(settingsFile("[表示]\r\n言語=ja\r\n"), Language::English);
    EXPECT_EQ(chosen.editor->texts().language(), Language::Japanese);
    EXPECT_EQ(chosen.window.languageChanges, 1);
    EXPECT_EQ(chosen.editor->chosenLanguage(), Language::Japanese);
}

// Switched while an archive is open: the caption, the status texts and every later
// box speak the new language, and switching back gives the original texts again.
TEST(EditorLanguageTest, ASwitchSaysEverythingInTheNewLanguage) {
    EditorFixture f;
    f.editor->run([&] { f.editor->newArchive(); });
    ASSERT_EQ(f.window.caption, "無題 - MoraPack v.1.04");
    f.editor->chooseLanguage(Language::English);
    EXPECT_EQ(f.window.languageChanges, 1);
    EXPECT_EQ(f.window.caption, "Untitled - MoraPack v.1.04");
    EXPECT_EQ(f.window.status.selection, "0 files selected");
    EXPECT_EQ(f.window.status.members, "0 total files");

    const std::string file = f.file("x.bmp", "xx");
    f.editor->run([&] { f.editor->dropFiles({file}); });
    f.window.answers.push_back(editor::Answer::Cancel);
    f.editor->run([&] { f.editor->closeArchive(); });
    ASSERT_EQ(f.window.boxes.size(), 1u);
    EXPECT_EQ(f.window.boxes[0].text, "\"Untitled\" has been modified.\r\nSave the changes?");
    EXPECT_EQ(f.window.boxes[0].title, "Save changes - MoraPack");

    f.editor->chooseLanguage(Language::Japanese);
    EXPECT_EQ(f.window.languageChanges, 2);
    EXPECT_EQ(f.window.caption, "無題 - MoraPack v.1.04");
    EXPECT_EQ(f.window.status.members, "1 total files     ");
    // Choosing the language already shown changes nothing.
    f.editor->chooseLanguage(Language::Japanese);
    EXPECT_EQ(f.window.languageChanges, 2);
}

}  // namespace
