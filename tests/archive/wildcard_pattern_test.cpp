// The compiled pattern against a plain recursive reading of the wildcard rules, over
// patterns and names of every shape its shortcuts treat apart: no star, one star,
// several, "?" before and after them, Japanese characters, and bytes that begin no
// UTF-8 sequence (which stand alone).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/name_pattern.h"

namespace {

// A character: a whole valid UTF-8 sequence, else one byte.
std::vector<std::string> charactersOf(const std::string& text) {
    std::vector<std::string> characters;
    for (std::size_t at = 0; at < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[at]);
        std::size_t length = lead >= 0xF5 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 1;
        if (at + length > text.size()) length = 1;
        for (std::size_t i = 1; i < length; ++i)
            if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) length = 1;
        characters.push_back(text.substr(at, length));
        at += length;
    }
    return characters;
}

bool reference(const std::vector<std::string>& p, std::size_t pi, const std::vector<std::string>& t, std::size_t ti) {
    if (pi == p.size()) return ti == t.size();
    if (p[pi] == "*") return reference(p, pi + 1, t, ti) || (ti < t.size() && reference(p, pi, t, ti + 1));
    if (ti == t.size()) return false;
    return (p[pi] == "?" || p[pi] == t[ti]) && reference(p, pi + 1, t, ti + 1);
}

TEST(WildcardPattern, MatchesAsTheRulesReadForEveryShapeOfPattern) {
    const std::vector<std::string> patterns = {
        "", "*", "?", "**", "a.bmp", "*.bmp", "a*", "a*.bmp", "*a*", "?.bmp", "*.b?p", "a?*", "*?", "?*?",
        "a*b*c", "*ab*ab*", "テ*", "*ト.bmp", "?スト.bmp", "テ?ト*", "*\xFF*", "\x83*", "*\xE3\x83", "b\\x81*",
        "*?.bmp*", "a**b", "*a?c*e",
    };
    const std::vector<std::string> texts = {
        "", "a", "a.bmp", "b.bmp", "ab.bmp", "abc", "aXbYc", "abab", "ababab", "テスト.bmp", "テト.bmp", "ト.bmp",
        "x\xFFy", "\x83\x65", "\xE3\x83", "z\xE3\x83", "b\\x81", "a.bmp.bmp", "abce", "aXcYe", "a?c.e",
    };
    for (const std::string& pattern : patterns) {
        const archive::WildcardPattern compiled(pattern);
        for (const std::string& text : texts) {
            SCOPED_TRACE("pattern \"" + pattern + "\", text \"" + text + "\"");
            const bool expected = reference(charactersOf(pattern), 0, charactersOf(text), 0);
            EXPECT_EQ(compiled.matches(text), expected);
            EXPECT_EQ(archive::matchesWildcards(pattern, text), expected);
            if (expected) {
                EXPECT_EQ(text.compare(0, compiled.literalPrefix().size(), compiled.literalPrefix()), 0);
            }
        }
    }
}

}  // namespace
