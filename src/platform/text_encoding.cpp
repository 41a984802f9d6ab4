/*
 * Tells which encoding a text's bytes are in and converts between UTF-8 and UTF-16. One strict
 * decoder, utf8CharacterAt, serves the validity check, the encoding choice and the way to UTF-16,
 * so they agree on what a character is. The conversions carry a byte-order mark over as the
 * character U+FEFF; a caller that doesn't want it cuts it off first, by the length of
 * byteOrderMarkOf's result. No state is kept between calls.
 */
#include "platform/text_encoding.h"

#include <cstdint>

#include "platform/cp932.h"

namespace platform {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

// The code point of the UTF-8 sequence at `at` and its length in bytes; length 0 when
// no valid sequence begins there.
struct Utf8Character {
    std::uint32_t codePoint = 0;
    std::size_t length = 0;
};

// `at` must lie inside `bytes`, as the lead byte is read without a check.
Utf8Character utf8CharacterAt(std::string_view bytes, std::size_t at) {
    const unsigned char lead = static_cast<unsigned char>(bytes[at]);
    if (lead < 0x80) return {lead, 1};
    std::size_t length;
    std::uint32_t codePoint;
    std::uint32_t lowest;
    // 0xC0 and 0xC1 could only begin overlong forms, 0xF5 and up only code points past U+10FFFF;
    // both end in the last branch, as do stray continuation bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, codePoint = lead & 0x1Fu, lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, codePoint = lead & 0x0Fu, lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, codePoint = lead & 0x07u, lowest = 0x10000;
    } else {
        return {};
    }
    // Must precede the loop, which reads up to length - 1 bytes beyond the lead.
    if (at + length > bytes.size()) return {};
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = static_cast<unsigned char>(bytes[at + i]);
        if ((next & 0xC0) != 0x80) return {};
        // E3 81 82 goes 0x3, 0xC1, 0x3042.
        codePoint = (codePoint << 6) | (next & 0x3Fu);
    }
    // Catches what the lead byte alone can't tell: E0 80 80 (overlong), ED A0 80 (a surrogate), F4
    // 90 80 80 (0x110000).
    if (codePoint < lowest || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return {};
    return {codePoint, length};
}

void appendUtf8(std::string& out, std::uint32_t codePoint) {
    if (codePoint < 0x80) {
        out += char(codePoint);
    } else if (codePoint < 0x800) {
        out += char(0xC0 | (codePoint >> 6));
        out += char(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += char(0xE0 | (codePoint >> 12));
        out += char(0x80 | ((codePoint >> 6) & 0x3F));
        out += char(0x80 | (codePoint & 0x3F));
    } else {
        out += char(0xF0 | (codePoint >> 18));
        out += char(0x80 | ((codePoint >> 12) & 0x3F));
        out += char(0x80 | ((codePoint >> 6) & 0x3F));
        out += char(0x80 | (codePoint & 0x3F));
    }
}

void appendUnit(std::string& out, std::uint32_t unit, bool bigEndian) {
    const char high = char(unit >> 8);
    const char low = char(unit & 0xFF);
    if (bigEndian) {
        out += high;
        out += low;
    } else {
        out += low;
        out += high;
    }
}

// substr stops at the end of `bytes`, so a text shorter than the prefix compares unequal.
bool startsWith(std::string_view bytes, std::string_view prefix) { return bytes.substr(0, prefix.size()) == prefix; }

}  // namespace

std::size_t utf8CharacterLength(std::string_view bytes, std::size_t at) { return utf8CharacterAt(bytes, at).length; }

bool isValidUtf8(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = utf8CharacterAt(bytes, at).length;
        if (length == 0) return false;
        at += length;
    }
    return true;
}

bool readsAsUtf8(std::string_view bytes) {
    bool nonAscii = false;
    bool fromU0800 = false;
    for (std::size_t at = 0; at < bytes.size();) {
        const Utf8Character character = utf8CharacterAt(bytes, at);
        if (character.length == 0) return false;
        nonAscii = nonAscii || character.codePoint >= 0x80;
        fromU0800 = fromU0800 || character.codePoint >= 0x800;
        at += character.length;
    }
    if (fromU0800) return true;
    // ASCII and empty input give false here without the cost of a CP932 conversion.
    return nonAscii && !cp932ToUtf8Strict(std::string(bytes), false);
}

TextEncoding textEncodingOf(std::string_view bytes) {
    // The marks must be tested before the content: EF BB BF is itself valid UTF-8 for U+FEFF,
    // which readsAsUtf8 would accept, and the mark would go unreported.
    if (startsWith(bytes, kUtf8Mark)) return TextEncoding::Utf8WithMark;
    if (startsWith(bytes, kUtf16LeMark)) return TextEncoding::Utf16Le;
    if (startsWith(bytes, kUtf16BeMark)) return TextEncoding::Utf16Be;
    return readsAsUtf8(bytes) ? TextEncoding::Utf8 : TextEncoding::Cp932;
}

std::string_view byteOrderMarkOf(TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Utf8WithMark: return kUtf8Mark;
    case TextEncoding::Utf16Le: return kUtf16LeMark;
    case TextEncoding::Utf16Be: return kUtf16BeMark;
    case TextEncoding::Cp932:
    case TextEncoding::Utf8: break;
    }
    return {};
}

namespace {

// UTF-16 to UTF-8; false at the first unit that is no character, unless `replace`
// puts U+FFFD for it.
bool convertUtf16(std::string_view bytes, bool bigEndian, bool replace, std::string& text) {
    constexpr std::uint32_t kReplacement = 0xFFFD;
    const auto unitAt = [&](std::size_t i) {
        const std::uint32_t first = static_cast<unsigned char>(bytes[2 * i]);
        const std::uint32_t second = static_cast<unsigned char>(bytes[2 * i + 1]);
        return bigEndian ? (first << 8 | second) : (second << 8 | first);
    };
    const std::size_t units = bytes.size() / 2;
    // A first guess of one and a half bytes per unit; kana and kanji take three, so the string may
    // still grow.
    text.reserve(units + units / 2);
    for (std::size_t i = 0; i < units; ++i) {
        const std::uint32_t unit = unitAt(i);
        std::uint32_t codePoint = unit;
        if (unit >= 0xD800 && unit <= 0xDFFF) {
            // A low surrogate that comes first, or a high one at the end, leaves 0 here, which
            // fails the next test like any wrong partner.
            const std::uint32_t low = unit <= 0xDBFF && i + 1 < units ? unitAt(i + 1) : 0;
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
                codePoint = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            } else if (replace) {
                // Only this unit is replaced; the one after it is read afresh in the next round,
                // so a good character there survives.
                codePoint = kReplacement;
            } else {
                return false;
            }
        }
        appendUtf8(text, codePoint);
    }
    if (bytes.size() % 2 != 0) {
        if (!replace) return false;
        appendUtf8(text, kReplacement);
    }
    return true;
}

}  // namespace

std::optional<std::string> utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    std::string text;
    if (!convertUtf16(bytes, bigEndian, false, text)) return std::nullopt;
    return text;
}

std::string utf16ToUtf8Replacing(std::string_view bytes, bool bigEndian) {
    std::string text;
    // The result can be ignored, since with `replace` set no path returns false.
    convertUtf16(bytes, bigEndian, true, text);
    return text;
}

std::optional<std::string> utf8ToUtf16(std::string_view text, bool bigEndian) {
    std::string units;
    // Enough for any text: one to three UTF-8 bytes become one unit of two bytes, and four become
    // two units.
    units.reserve(text.size() * 2);
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Character character = utf8CharacterAt(text, at);
        if (character.length == 0) return std::nullopt;
        if (character.codePoint >= 0x10000) {
            // The reverse of convertUtf16's sum: U+1F600 leaves 0xF600, whose upper bits 0x3D give
            // D83D and lower ten 0x200 give DE00.
            const std::uint32_t offset = character.codePoint - 0x10000;
            appendUnit(units, 0xD800 + (offset >> 10), bigEndian);
            appendUnit(units, 0xDC00 + (offset & 0x3FF), bigEndian);
        } else {
            // Fits one unit and is no surrogate, because the decoder refuses those.
            appendUnit(units, character.codePoint, bigEndian);
        }
        at += character.length;
    }
    return units;
}

}  // namespace platform
