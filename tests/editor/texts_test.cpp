// The catalogue: every text in every language, and the one function that fills in
// a text's arguments.

#include <gtest/gtest.h>

#include <string>

#include "editor/texts.h"

namespace {

using editor::Language;
using editor::TextId;
using editor::Texts;

TEST(TextsTest, EveryTextHasEveryLanguage) {
    for (int id = 0; id < int(TextId::Count); ++id)
        for (const Language language : editor::kLanguages)
            EXPECT_NE(Texts::form(TextId(id), language), nullptr) << "text " << id << ", language " << int(language);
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
    const archive::MessageText tooLarge = texts.failureMessage(
        archive::withCause({archive::ErrorCode::FileTooLarge, archive::Operation::AddFile}, "/x/big.bmp", 0));
    EXPECT_EQ(tooLarge.text, "/x/big.bmp\r\n" + archive::textFor(archive::ErrorCode::FileTooLarge));
    EXPECT_EQ(tooLarge.title, "ファイルの追加 - MoraPack");
    // A failure of the content names no file in its box.
    const archive::MessageText unreadable = texts.failureMessage(
        archive::withCause({archive::ErrorCode::ContentRead, archive::Operation::SaveFile}, "/x/a.pp", 5));
    EXPECT_EQ(unreadable.text, archive::textFor(archive::ErrorCode::ContentRead));
}

}  // namespace
