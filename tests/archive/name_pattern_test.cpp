// Member names given with wildcards.

#include "archive/name_pattern.h"

#include <gtest/gtest.h>

#include <string>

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
