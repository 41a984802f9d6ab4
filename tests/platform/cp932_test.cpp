/*
 * Checks the conversion between CP932 bytes and UTF-8 in both directions. The two directions treat
 * bad input differently: decoding always yields text and shows each invalid byte as an escape,
 * while encoding gives no result at all as soon as one part of the text cannot be converted. A
 * table of pairs is run both ways, and separate tests cover the bad input of each direction and a
 * long text.
 */
#include "platform/cp932.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// The texts are std::string and not char pointers, so that the case with an embedded NUL keeps all
// three of its bytes.
struct Cp932Case {
    const char* label;
    std::string bytes;  // CP932
    std::string text;   // UTF-8
};

// Text that CP932 holds, both ways.
class Cp932RoundTrip : public ::testing::TestWithParam<Cp932Case> {};

TEST_P(Cp932RoundTrip, DecodesAndEncodesBack) {
    const Cp932Case& c = GetParam();
    EXPECT_EQ(platform::cp932ToUtf8(c.bytes), c.text);
    const std::optional<std::string> encoded = platform::utf8ToCp932(c.text);
    ASSERT_TRUE(encoded.has_value());
    EXPECT_EQ(*encoded, c.bytes);
}

// The labels become part of the test names, so they must be unique and hold no blanks or
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cp932, Cp932RoundTrip,
    ::testing::Values(
        Cp932Case{"Empty", "", ""},
        Cp932Case{"Ascii", "tex_01.bmp", "tex_01.bmp"},
        Cp932Case{"Untitled", "\x96\xB3\x91\xE8", "無題"},
        Cp932Case{"KatakanaName", "\x83\x65\x83\x4E\x83\x58\x83\x60\x83\x83.bmp", "テクスチャ.bmp"},
        Cp932Case{"HalfWidthKatakana", "\xBD\xB7\xAF\xCC\xDF", "ｽｷｯﾌﾟ"},
        // 0x5C as a trail byte is no backslash.
        Cp932Case{"TrailByte5C", "\x95\x5C\x8E\xA6.x", "表示.x"},
        Cp932Case{"BackslashStaysBackslash", "a\\b", "a\\b"},
        Cp932Case{"SettingsKey", "\x83\x52\x81\x5B\x83\x68\x82\x50", "コード１"},
        Cp932Case{"CircledDigit", "\x87\x40", "①"},
        Cp932Case{"WaveDash", "\x81\x60", "～"},
        Cp932Case{"EmbeddedNul", std::string("a\0b", 3), std::string("a\0b", 3)}),
    [](const ::testing::TestParamInfo<Cp932Case>& info) { return std::string(info.param.label); });

// A bad byte becomes four characters, such as \xFF, and decoding goes on with the very next byte.
// In "\x81\x20x" only the lead byte is escaped; the blank after it is kept.
TEST(Cp932Test, InvalidBytesAreShownAsEscapes) {
    struct Case {
        std::string bytes;
        std::string text;
    } const cases[] = {
        {"\xFF", "\\xFF"},
        {"a\x80z", "a\\x80z"},
        {"\xA0", "\\xA0"},
        {"\x96\xB3\x81", "無\\x81"},          // lead byte cut off by the end
        {"\x81\x20x", "\\x81 x"},             // lead byte with a byte that cannot trail
        {"\xFD\xFE\xFF\x96\xB3", "\\xFD\\xFE\\xFF無"},
        {"\x95\x5C\xFF\x95\x5C", "表\\xFF表"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(platform::cp932ToUtf8(c.bytes), c.text);
    }
}

TEST(Cp932Test, LongTextAcrossBufferBoundaries) {
    std::string bytes;
    std::string text;
    for (int i = 0; i < 3000; ++i) {
        bytes += "\x96\xB3\x91\xE8";
        text += "無題";
        // True for i = 0, 700, 1400, 2100 and 2800. Each extra byte shifts what follows by one, so
        // two-byte characters start at odd as well as even offsets of the 12005 bytes.
        if (i % 700 == 0) {
            bytes += '\xFF';
            text += "\\xFF";
        }
    }
    EXPECT_EQ(platform::cp932ToUtf8(bytes), text);
}

// The first three texts are valid UTF-8 without a CP932 form, the last three are malformed. The
// part before the bad place, such as "emoji ", is not returned either.
TEST(Cp932Test, EncodingFailsForTextWithoutACp932Form) {
    const std::string cases[] = {
        "emoji \xF0\x9F\x98\x80",  // U+1F600
        "\xC3\xA9t\xC3\xA9",       // é
        "\xED\x95\x9C",            // 한 (Hangul)
        "bad \xFF utf-8",
        "cut \xE6\x97",           // sequence cut off by the end
        "\xED\xA0\x80",           // an encoded surrogate
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(platform::utf8ToCp932(text).has_value());
    }
}

}  // namespace
