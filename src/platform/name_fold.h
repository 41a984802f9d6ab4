#pragma once
// Names compared without regard to letter case, as the window's list compares them
// (Qt's case folding of the decoded text), for code that runs without Qt.

#include <string>

namespace platform {

// The simple case folding of UTF-8 text, for every character that CP932 can hold
// (ASCII and full-width Latin letters, Greek, Cyrillic, Roman numerals, the Angstrom
// sign); other characters are kept as they are.
std::string foldCase(const std::string& utf8);

// Two member names (CP932 bytes) that the window's list takes for one: their decoded
// texts are equal after case folding.
bool sameNameIgnoringCase(const std::string& a, const std::string& b);

}  // namespace platform
