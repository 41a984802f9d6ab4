#pragma once
// Member names given with wildcards, as a shell user types them: "*" stands for any
// run of characters (none too) and "?" for exactly one. The game's names are Windows
// file names, which never hold either, so a name with one of them is a pattern; every
// other character ("[" included, which names may hold) stands for itself.

#include <string>

namespace archive {

// `text` holds "*" or "?".
bool hasWildcards(const std::string& text);

// Whether the whole of the UTF-8 `text` matches `pattern` (UTF-8). Characters are
// whole UTF-8 sequences, so "?" stands for one Japanese character as for one letter;
// a byte that begins no valid sequence is a character of its own. Letter case counts:
// a caller that compares names without it passes both through one folding
// (platform::foldCase, as nameKey does).
bool matchesWildcards(const std::string& pattern, const std::string& text);

}  // namespace archive
