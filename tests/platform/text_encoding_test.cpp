#include "platform/text_encoding.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/cp932.h"

using platform::TextEncoding;

namespace {

struct EncodingCase {
    const char* what;
    std::string bytes;
    TextEncoding expected;
    bool alsoCp932;  // the bytes are valid CP932 as well (the case is ambiguous)
};

// The settings' own names, as an editor saves them.
const std::string kMaskUtf8 = "[マスク]\r\nコード１=0x12345678\r\n";
const std::string kMaskCp932 = "[\x83\x7D\x83\x58\x83\x4E]\r\n\x83\x52\x81\x5B\x83\x68\x82\x50=0x12345678\r\n";

class TextEncodingOf : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(TextEncodingOf, TellsTheEncodingFromTheBytes) {
    const EncodingCase& c = GetParam();
    EXPECT_EQ(platform::textEncodingOf(c.bytes), c.expected);
    // Whether the case really is as ambiguous as it claims: both readings valid.
    EXPECT_EQ(platform::cp932ToUtf8Strict(c.bytes, false).has_value(), c.alsoCp932);
}

INSTANTIATE_TEST_SUITE_P(
    Files, TextEncodingOf,
    ::testing::Values(
        EncodingCase{"empty", "", TextEncoding::Cp932, true},
        // ASCII is both; it counts as the format's own CP932.
        EncodingCase{"ascii", "[s]\r\nkey=value\r\n", TextEncoding::Cp932, true},
        EncodingCase{"cp932 japanese", kMaskCp932, TextEncoding::Cp932, true},
        EncodingCase{"utf8 japanese", kMaskUtf8, TextEncoding::Utf8, false},
        // UTF-8 kana that are CP932 too, as mojibake ("マスク" reads as three kanji and
        // a half-width katakana): the UTF-8 reading wins.
        EncodingCase{"utf8 that is cp932 too", "\xE3\x83\x9E\xE3\x82\xB9\xE3\x82\xAF", TextEncoding::Utf8, true},
        // CP932 half-width katakana paired so that they read as UTF-8 ("ﾃｽ" is "ý"):
        // no character from U+0800 up, so CP932.
        EncodingCase{"cp932 halfwidth that is utf8 too", "a=\xC3\xBD\r\n", TextEncoding::Cp932, true},
        // The same ambiguity seen from the other side: UTF-8 "é" alone is CP932 "ﾃｩ".
        EncodingCase{"utf8 latin that is cp932 too", "name=Jos\xC3\xA9\r\n", TextEncoding::Cp932, true},
        // UTF-8 Latin that CP932 cannot read (0x80 is no CP932 byte).
        EncodingCase{"utf8 latin that is no cp932", "name=\xC4\x80\r\n", TextEncoding::Utf8, false},
        // A Japanese key in UTF-8 settles it, whatever else the file holds.
        EncodingCase{"utf8 japanese and latin", "素材フォルダ=/home/José/\r\n", TextEncoding::Utf8, false},
        EncodingCase{"invalid utf8", "a=\xC3\r\n", TextEncoding::Cp932, true},
        EncodingCase{"utf8 mark", "\xEF\xBB\xBF" + kMaskUtf8, TextEncoding::Utf8WithMark, false},
        EncodingCase{"utf8 mark alone", "\xEF\xBB\xBF", TextEncoding::Utf8WithMark, false},
        EncodingCase{"utf16le mark", std::string("\xFF\xFE[\0", 4), TextEncoding::Utf16Le, false},
        EncodingCase{"utf16be mark", std::string("\xFE\xFF\0[", 4), TextEncoding::Utf16Be, false}),
    [](const ::testing::TestParamInfo<EncodingCase>& info) {
        std::string name = info.param.what;
        for (char& c : name)
            if (c == ' ') c = '_';
        return name;
    });

TEST(TextEncoding, Utf8ValidityRefusesWhatUtf8Forbids) {
    struct Case {
        std::string bytes;
        bool valid;
    } const cases[] = {
        {"", true},
        {"ascii", true},
        {"テスト", true},
        {"\xF0\x9F\x98\x80", true},      // U+1F600
        {"\xC0\x80", false},             // overlong NUL
        {"\xE0\x80\xAF", false},         // overlong "/"
        {"\xED\xA0\x80", false},         // a surrogate
        {"\xF4\x90\x80\x80", false},     // past U+10FFFF
        {"\xE3\x83", false},             // cut off
        {"\x83\x65", false},             // CP932 "テ"
        {"\xFF", false},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::isValidUtf8(c.bytes), c.valid) << c.bytes;
}

TEST(TextEncoding, Utf16RoundTripsEveryCharacterInBothByteOrders) {
    const std::string text = "[マスク]\r\nA=é😀\r\n";
    const std::string little = platform::utf8ToUtf16(text, false).value();
    const std::string big = platform::utf8ToUtf16(text, true).value();
    EXPECT_EQ(little.substr(0, 4), std::string("[\0\xDE\x30", 4));
    EXPECT_EQ(big.substr(0, 4), std::string("\0[\x30\xDE", 4));
    // U+1F600 is a surrogate pair.
    EXPECT_NE(little.find(std::string("\x3D\xD8\x00\xDE", 4)), std::string::npos);
    EXPECT_EQ(platform::utf16ToUtf8(little, false), text);
    EXPECT_EQ(platform::utf16ToUtf8(big, true), text);
    EXPECT_EQ(platform::utf8ToUtf16("\x83\x65", false), std::nullopt) << "CP932 is no UTF-8";
}

TEST(TextEncoding, DamagedUtf16IsRefusedOrReplaced) {
    struct Case {
        const char* what;
        std::string units;  // little-endian
        std::string replaced;
    } const cases[] = {
        {"lone high surrogate", std::string("a\0\x3D\xD8" "b\0", 6), "a\xEF\xBF\xBD" "b"},
        {"lone low surrogate", std::string("\x00\xDE", 2), "\xEF\xBF\xBD"},
        {"high surrogate at the end", std::string("\x3D\xD8", 2), "\xEF\xBF\xBD"},
        {"odd byte count", std::string("a\0b", 3), "a\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(platform::utf16ToUtf8(c.units, false), std::nullopt);
        EXPECT_EQ(platform::utf16ToUtf8Replacing(c.units, false), c.replaced);
    }
}

}  // namespace
