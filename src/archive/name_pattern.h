#pragma once
// Member names given with wildcards, as a shell user types them: "*" stands for any
// run of characters (none too) and "?" for exactly one. The game's names are Windows
// file names, which never hold either, so a name with one of them is a pattern; every
// other character ("[" included, which names may hold) stands for itself.

#include <string>
#include <string_view>
#include <vector>

namespace archive {

// `text` holds "*" or "?".
bool hasWildcards(const std::string& text);

// Whether letter case counts when a pattern is matched. One matcher serves every
// front-end, each with its own rule:
// - Counts: morapack-tool's member arguments match the names as its `list` prints
//   them, byte for byte, as tar's do ("*.BMP" takes no "a.bmp").
// - Ignored: the window's Select matching, and file names on Windows, where names
//   equal but for letter case are one name. Both pattern and text go through one
//   folding (platform::foldCase, the list's own, as nameKey does), so "*.bmp" takes
//   "A.BMP" and "Ａ.bmp" alike.
enum class LetterCase { Counts, Ignored };

// Whether the whole of the UTF-8 `text` matches `pattern` (UTF-8). Characters are
// whole UTF-8 sequences, so "?" stands for one Japanese character as for one letter;
// a byte that begins no valid sequence is a character of its own.
bool matchesWildcards(const std::string& pattern, const std::string& text, LetterCase letterCase = LetterCase::Counts);

// A pattern taken apart once, to be matched against many names (every member of an
// archive) with no allocation per name (with LetterCase::Counts) and, for most names,
// no more than a few byte comparisons; the same rules as matchesWildcards.
class WildcardPattern {
public:
    explicit WildcardPattern(const std::string& pattern, LetterCase letterCase = LetterCase::Counts);
    bool matches(std::string_view text) const;
    // The bytes before the first wildcard: every text that matches begins with them
    // (folded, when letter case is ignored).
    const std::string& literalPrefix() const { return runs_.front(); }

private:
    bool matchesExactly(std::string_view text) const;
    // Whether the text holds, in order, the literal runs that any match must hold
    // (a quick refusal of most texts; the walk decides).
    bool mayMatch(std::string_view text) const;
    // Whether the text matches the tokens [from, to) (the whole walk of
    // matchesWildcards).
    bool walk(std::size_t from, std::size_t to, std::string_view text) const;

    enum class Kind : unsigned char { Literal, AnyRun, AnyOne };
    struct Token {
        Kind kind;
        std::string character;  // Literal: the character's bytes
    };
    std::vector<Token> tokens_;
    // The literal bytes between the wildcards, in order: before the first, between
    // each two, after the last (each may be empty).
    std::vector<std::string> runs_;
    std::size_t firstStar_ = std::string::npos;  // the first and last "*" token
    std::size_t lastStar_ = std::string::npos;
    LetterCase letterCase_;
};
}  // namespace archive
