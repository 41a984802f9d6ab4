/*
 * Folds letter case in UTF-8 text by decoding one character at a time, shifting its code point by
 * fixed ranges and encoding it again. Bytes that do not form a character pass through unchanged.
 * Names in CP932 are first decoded to UTF-8, then folded and compared as strings.
 */
#include "platform/name_fold.h"

#include <cstdint>

#include "platform/cp932.h"

namespace platform {
namespace {

char32_t foldCodePoint(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + 0x20;
    // U+03A2 is unassigned, and adding 0x20 would turn it into the final sigma U+03C2.
    if (c >= 0x0391 && c <= 0x03A9 && c != 0x03A2) return c + 0x20;  // Greek capitals
    if (c >= 0x0410 && c <= 0x042F) return c + 0x20;                  // Cyrillic А..Я
    if (c >= 0x0400 && c <= 0x040F) return c + 0x50;                  // Cyrillic Ѐ..Џ (Ё)
    if (c >= 0x2160 && c <= 0x216F) return c + 0x10;                  // Roman numerals
    if (c >= 0xFF21 && c <= 0xFF3A) return c + 0x20;                  // full-width A..Z
    if (c == 0x212B) return 0x00E5;                                   // Angstrom sign
    return c;
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Length of the UTF-8 sequence led by `lead`, 0 for a byte that cannot lead one.
int sequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 0;
}

}  // namespace

std::string foldCase(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        const int length = sequenceLength(lead);
        // Checked before the loop, so a character cut off by the end is never read past it.
        bool valid = length > 0 && i + std::size_t(length) <= utf8.size();
        // The lead keeps only its payload bits: D0 96 gives 0x10, then 0x416, which folds to 0x436
        // and is written as D0 B6.
        char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        for (int k = 1; valid && k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(utf8[i + std::size_t(k)]);
            if ((next & 0xC0) != 0x80) valid = false;
            else c = (c << 6) | (next & 0x3F);
        }
        // Only one byte is passed over, since the next may start a character: E3 41 gives E3 61.
        if (!valid) {
            // Not UTF-8: kept byte for byte.
            out += utf8[i++];
            continue;
        }
        appendUtf8(out, foldCodePoint(c));
        i += std::size_t(length);
    }
    return out;
}

bool sameNameIgnoringCase(const std::string& a, const std::string& b) {
    if (a == b) return true;
    // Folding waits for decoding because a CP932 trail byte can look like an ASCII letter: 83 41
    // and 83 61 are different katakana.
    return foldCase(cp932ToUtf8(a)) == foldCase(cp932ToUtf8(b));
}

}  // namespace platform
