#include "archive/name_pattern.h"

#include <string_view>
#include <vector>

namespace archive {
namespace {

// The byte length of the UTF-8 sequence at `at`: 1 for ASCII, and for a byte that does
// not begin a complete sequence (it then stands alone).
std::size_t sequenceLength(std::string_view text, std::size_t at) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead >= 0xF5 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 1;
    if (at + length > text.size()) return 1;
    for (std::size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 1;
    return length;
}

std::vector<std::string_view> charactersOf(std::string_view text) {
    std::vector<std::string_view> characters;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = sequenceLength(text, at);
        characters.push_back(text.substr(at, length));
        at += length;
    }
    return characters;
}

}  // namespace

bool hasWildcards(const std::string& text) { return text.find_first_of("*?") != std::string::npos; }

bool matchesWildcards(const std::string& pattern, const std::string& text) {
    const std::vector<std::string_view> p = charactersOf(pattern);
    const std::vector<std::string_view> t = charactersOf(text);
    // Left to right; at a mismatch the last "*" takes one more character and the walk
    // goes on from there. Only the last "*" ever needs to: the text an earlier one
    // took is matched already. At most |pattern| x |text| steps, whatever the pattern.
    std::size_t pi = 0, ti = 0;
    std::size_t star = std::string::npos, starText = 0;
    while (ti < t.size()) {
        if (pi < p.size() && p[pi] == "*") {
            star = pi++;
            starText = ti;
        } else if (pi < p.size() && (p[pi] == "?" || p[pi] == t[ti])) {
            ++pi;
            ++ti;
        } else if (star != std::string::npos) {
            pi = star + 1;
            ti = ++starText;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == "*") ++pi;
    return pi == p.size();
}

}  // namespace archive
