// Member names given with wildcards.

#include "archive/name_pattern.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/cp932.h"

namespace {

TEST(NamePattern, WildcardsMatchWholeCharactersOfTheWholeName) {
    struct Case {
        const char* pattern;
        std::string text;
        bool matches;
    } const cases[] = {
        {"*.bmp", "a.bmp", true},
        {"*.bmp", "a.bmp.wav", false},
        {"*.bmp", ".bmp", true},  // "*" takes no character too
        {"*", "", true},
        {"?", "", false},
        {"", "", true},
        {"", "a", false},
        {"?.bmp", "a.bmp", true},
        {"?.bmp", "ab.bmp", false},
        {"a*b*c", "aXbYc", true},
        {"a*b*c", "aXbYcb", false},
        {"a*b*c", "abbbc", true},
        {"*a", "aaaa", true},
        {"a*a", "a", false},
        {"**", "x", true},
        {"*?*", "", false},
        {"*.*", "noext", false},
        // "?" is one character, however many bytes UTF-8 gives it.
        {"???.bmp", "テスト.bmp", true},
        {"??.bmp", "テスト.bmp", false},
        {"テ*", "テスト.bmp", true},
        {"*ス?.bmp", "テスト.bmp", true},
        // A byte that begins no complete sequence is a character of its own.
        {"?", "\x81", true},
        {"??", "\xE3\x83", true},
        {"?", "\xE3\x83", false},
        // Letter case counts; brackets and backslashes stand for themselves.
        {"A.*", "a.bmp", false},
        {"[ab].bmp", "a.bmp", false},
        {"[ab].bmp", "[ab].bmp", true},
        {"b\\x8?", "b\\x81", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " against " + c.text);
        EXPECT_EQ(archive::matchesWildcards(c.pattern, c.text), c.matches);
    }
}

// Members' names are CP932; a pattern meets them decoded, as `list` shows them. "?"
// is one character wherever it stands, whether CP932 gives it one byte or two (and
// UTF-8 three): a matcher that splits the name's last character into bytes would let
// "テス???" name テスト, and a delete by pattern remove a member nobody named.
TEST(NamePattern, QuestionMarkIsOneCharacterOfACp932Name) {
    const std::string tesuto = "\x83\x65\x83\x58\x83\x67";  // テスト
    const std::string halfWidth = "\xC3\xBD\xC4";               // ﾃｽﾄ, one byte each
    struct Case {
        const char* pattern;  // UTF-8
        std::string name;     // CP932 bytes
        bool matches;
    } const cases[] = {
        // Double-byte characters: "?" at the end, in the middle, at the start.
        {"テス?", tesuto, true},
        {"テス???", tesuto, false},
        {"テス??", tesuto, false},
        {"テ?ト", tesuto, true},
        {"テ???ト", tesuto, false},
        {"?スト", tesuto, true},
        {"???スト", tesuto, false},
        {"???", tesuto, true},
        {"??", tesuto, false},
        {"????", tesuto, false},
        {"?", "\x83\x67", true},  // the whole name one double-byte character
        {"??", "\x83\x67", false},
        {"a?", "a\x83\x67", true},
        {"?b", "\x83\x67" "b", true},
        {"?.bmp", "\x83\x67.bmp", true},
        {"??.bmp", "\x83\x67.bmp", false},
        // Single-byte characters among them.
        {"?ス?", "a\x83\x58z", true},
        {"?ス?", "ab\x83\x58z", false},
        // "*" takes whole characters too, none included.
        {"*ト", tesuto, true},
        {"*?ト", tesuto, true},
        {"*??ト", tesuto, true},
        {"*???ト", tesuto, false},
        {"テ*", tesuto, true},
        {"テスト*", tesuto, true},
        {"*", tesuto, true},
        {"*?", tesuto, true},
        {"?*?*?", tesuto, true},
        {"?*?*?*?", tesuto, false},
        // Half-width katakana: one CP932 byte, one character.
        {"ﾃｽ?", halfWidth, true},
        {"ﾃ?ﾄ", halfWidth, true},
        {"???", halfWidth, true},
        {"??", halfWidth, false},
        {"????", halfWidth, false},
        {"ﾃｽﾄ", tesuto, false},  // half-width and full-width differ
        // A lead byte at the name's end has no character: the name shows it as the
        // text "\x83", four characters.
        {"ab\\x83", "ab\x83", true},
        {"ab?", "ab\x83", false},
        {"ab????", "ab\x83", true},
        {"ab*", "ab\x83", true},
        {"テ?", "\x83\x65\x83", false},
        {"テ\\x83", "\x83\x65\x83", true},
    };
    for (const Case& c : cases) {
        const std::string shown = platform::cp932ToUtf8(c.name);
        SCOPED_TRACE(std::string(c.pattern) + " against " + shown);
        EXPECT_EQ(archive::matchesWildcards(c.pattern, shown), c.matches);
    }
}

TEST(NamePattern, ManyStarsOnALongNameEndQuickly) {
    // A matcher that tries every way of sharing the text among the stars takes longer
    // than the test's time for this; the walk with one star to go back to does not.
    const std::string text(20000, 'a');
    EXPECT_FALSE(archive::matchesWildcards("*a*a*a*a*a*a*a*a*a*a*b", text));
    EXPECT_TRUE(archive::matchesWildcards("*a*a*a*a*a*a*a*a*a*a*", text));
}

TEST(NamePattern, OnlyStarAndQuestionMarkMakeAPattern) {
    for (const char* text : {"*.bmp", "a?c", "*"}) EXPECT_TRUE(archive::hasWildcards(text)) << text;
    for (const char* text : {"a.bmp", "[a].bmp", "b\\x81", ""}) EXPECT_FALSE(archive::hasWildcards(text)) << text;
}

}  // namespace

namespace {

// The letter-case rule is the one thing that differs between the front-ends: the
// tool's member arguments count it, the window's Select matching and Windows file
// names do not (full-width and Greek letters fold too, as the list's order folds them).
TEST(NamePattern, LetterCaseCountsOrIsIgnoredAsAsked) {
    struct Case {
        const char* pattern;
        const char* text;
        bool counts;
        bool ignored;
    } const cases[] = {
        {"*.bmp", "A.BMP", false, true},
        {"*.BMP", "a.bmp", false, true},
        {"chr0??_*", "CHR012_Face.tga", false, true},
        {"ａ*", "Ａｂ.txt", false, true},
        {"Ω?", "ωx", false, true},
        {"*.bmp", "a.bmp", true, true},
        {"*.bmp", "a.bmx", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " / " + c.text);
        EXPECT_EQ(archive::matchesWildcards(c.pattern, c.text), c.counts);
        EXPECT_EQ(archive::matchesWildcards(c.pattern, c.text, archive::LetterCase::Ignored), c.ignored);
        EXPECT_EQ(archive::WildcardPattern(c.pattern, archive::LetterCase::Ignored).matches(c.text), c.ignored);
    }
}

}  // namespace
