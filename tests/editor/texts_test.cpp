// The catalogue: every text in every language, and the one function that fills in
// a text's arguments.

#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <string>

#include "editor/texts.h"
#include "platform/file_status.h"

namespace {

using editor::Language;
using editor::TextId;
using editor::Texts;

TEST(TextsTest, EveryTextHasEveryLanguage) {
    for (int id = 0; id < int(TextId::Count); ++id)
        for (const Language language : editor::kLanguages) {
            const char* form = Texts::form(TextId(id), language);
            EXPECT_NE(form, nullptr) << "text " << id << ", language " << int(language);
            if (form) {
                EXPECT_NE(*form, '\0') << "text " << id << ", language " << int(language) << " is empty";
            }
        }
}

// The places "%1" .. "%9" a text has: a translation that drops one loses what the
// argument says (a file name, a count), one that adds one shows nothing there.
std::set<char> placesOf(const std::string& form) {
    std::set<char> places;
    for (std::size_t i = 0; i + 1 < form.size(); ++i) {
        if (form[i] != '%') continue;
        if (form[i + 1] == '%') ++i;
        else if (form[i + 1] >= '1' && form[i + 1] <= '9') places.insert(form[i + 1]);
    }
    return places;
}

TEST(TextsTest, EveryLanguageFillsTheSameArguments) {
    for (int id = 0; id < int(TextId::Count); ++id) {
        const char* japanese = Texts::form(TextId(id), Language::Japanese);
        const char* english = Texts::form(TextId(id), Language::English);
        if (!japanese || !english) continue;  // the test above says so
        EXPECT_EQ(placesOf(japanese), placesOf(english)) << "text " << id << ": " << japanese << " / " << english;
    }
}

// The texts that were always English (the window program's terminal texts) read the
// same in both languages; every other text of the window has its own English form.
TEST(TextsTest, TheEnglishTableSaysTheWindowsTextsInEnglish) {
    const Texts japanese(Language::Japanese);
    const Texts english(Language::English);
    EXPECT_EQ(english(TextId::WindowUsage), japanese(TextId::WindowUsage));
    EXPECT_EQ(english(TextId::NoDisplayNotice), japanese(TextId::NoDisplayNotice));
    EXPECT_EQ(english(TextId::UntitledCaption), "Untitled - MoraPack v.1.04");
    EXPECT_EQ(english(TextId::SavePrompt, "x.tbl"), "\"x.tbl\" has been modified.\r\nSave the changes?");
    EXPECT_EQ(english(TextId::ReplaceAllButton), "Replace all");
    EXPECT_EQ(english.failureText(archive::ErrorCode::ContentRead), "The data file cannot be read.");
    // The same object speaks the other language once told to.
    Texts texts(Language::Japanese);
    texts.setLanguage(Language::English);
    EXPECT_EQ(texts(TextId::NoSuchMember), "There is no such member.");
}

TEST(TextsTest, TheOriginalTextsKeepTheirBlanks) {
    const Texts texts;
    EXPECT_EQ(texts(TextId::NoArchiveCaption), "MoraPack v.1.04 (eng) ");
    EXPECT_EQ(texts(TextId::TitledCaption, "a.tbl"), "a.tbl - MoraPack v.1.04");
    EXPECT_EQ(texts(TextId::SelectedCount, 3), "3 files selected        ");
    EXPECT_EQ(texts(TextId::SavePrompt, "x.tbl"), "\"x.tbl\" have been modified\r\nSave changes ?");
    EXPECT_EQ(texts(TextId::RenameProgress, 1, 2), "1個目のファイルのリネーム\u3000残り2個");
}

struct FormatCase {
    const char* label;
    const char* pattern;
    std::vector<std::string> arguments;
    const char* expected;
};

class FormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatTest, FillsEachPlaceOnce) {
    const FormatCase& c = GetParam();
    EXPECT_EQ(editor::formatText(c.pattern, c.arguments), c.expected) << c.label;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormatTest,
    ::testing::Values(FormatCase{"in order", "%1 and %2", {"a", "b"}, "a and b"},
                      FormatCase{"out of order", "%2 before %1", {"a", "b"}, "b before a"},
                      FormatCase{"twice", "%1%1", {"x"}, "xx"},
                      // An argument is never read as a text: a file named "%2" stays so.
                      FormatCase{"an argument holding a place", "%1 / %2", {"%2", "b"}, "%2 / b"},
                      FormatCase{"a percent sign", "100%% of %1", {"it"}, "100% of it"},
                      FormatCase{"a place without its argument", "%1 %3", {"a"}, "a "},
                      FormatCase{"a percent sign at the end", "50%", {}, "50%"}));

TEST(TextsTest, ByteCountsAreGroupedByThousands) {
    EXPECT_EQ(Texts::grouped(0), "0");
    EXPECT_EQ(Texts::grouped(999), "999");
    EXPECT_EQ(Texts::grouped(4096), "4,096");
    EXPECT_EQ(Texts::grouped(1234567890), "1,234,567,890");
}

TEST(TextsTest, FailuresThatNameTheirFileSayItFirst) {
    const Texts texts;
    const editor::MessageText tooLarge = texts.failureMessage(
        archive::withCause({archive::ErrorCode::FileTooLarge, archive::Operation::AddFile}, "/x/big.bmp", 0));
    EXPECT_EQ(tooLarge.text, "/x/big.bmp\r\n" + texts.failureText(archive::ErrorCode::FileTooLarge));
    EXPECT_EQ(tooLarge.title, "ファイルの追加 - MoraPack");
    // A failure of the content names no file in its box.
    const editor::MessageText unreadable = texts.failureMessage(
        archive::withCause({archive::ErrorCode::ContentRead, archive::Operation::SaveFile}, "/x/a.pp", 5));
    EXPECT_EQ(unreadable.text, texts.failureText(archive::ErrorCode::ContentRead));
}

// The reasons of error numbers on a terminal's line: the program's own numbers in
// words of the catalogue, the system's in English as the C library says them (the
// lines scripts read), in Japanese where the catalogue has them, else as the system
// says them.
TEST(TextsTest, ErrorNumbersAreSaidInTheRunsLanguage) {
    const Texts english(Language::English);
    const Texts japanese(Language::Japanese);
    EXPECT_EQ(english.systemReason(platform::kNotRegularFile), "not a regular file");
    EXPECT_EQ(english.systemReason(ENOENT), "No such file or directory");
    for (const int error : {ENOENT, EACCES, ENOSPC, EEXIST, EISDIR, EROFS, EIO, ENOTDIR})
        EXPECT_EQ(english.systemReason(error), platform::systemErrorText(error)) << error;
    EXPECT_EQ(japanese.systemReason(ENOENT), "そのようなファイルやフォルダーはありません");
    EXPECT_EQ(japanese.systemReason(ENOSPC), "ディスクの空きが足りません");
    EXPECT_EQ(japanese.systemReason(EOVERFLOW), platform::systemErrorText(EOVERFLOW));
}

}  // namespace
