// The codec's settings as the window and morapack-tool both read them from the
// settings file (CP932 text, profile-style integers).

#include <gtest/gtest.h>

#include <string>

#include "archive/codec_settings.h"
#include "platform/cp932.h"
#include "platform/ini_file.h"
#include "support/TempFolder.h"

namespace {

using archive::StoredCodecSettings;

// The expected columns are what the reader must return for `text`. Where a key is absent the row
// holds its default, such as 4078 for a ring start.
struct StoredCase {
    const char* label;
    std::string text;  // the settings file, UTF-8 here, stored as CP932
    std::uint32_t lengthCode;
    std::uint32_t bodyCode;
    std::uint16_t decodeStart;
    std::uint16_t encodeStart;
    bool recompress;
};

// The text goes to disk as CP932 because the section and key names are Japanese and the reader
// expects that encoding. The conversion result is dereferenced unchecked, so a new row may only
// use characters that CP932 can hold.
StoredCodecSettings readFrom(const testsupport::TempFolder& folder, const std::string& text) {
    const std::string path = folder / "morapack.ini";
    testsupport::writeFile(path, *platform::utf8ToCp932(text));
    return archive::readCodecSettings(platform::IniFile(path));
}

}  // namespace

TEST(CodecSettingsFile, ReadsEveryKeyWithItsDefault) {
    // 4294967295 exceeds a signed 32-bit integer, so that row fails if decimals are parsed as
    // signed. For the ring rows, 4096 is 0x1000 and keeps 0, while 8191 is 0x1FFF and keeps 4095.
    const StoredCase cases[] = {
        {"empty file: the defaults", "", 0, 0, 4078, 4078, true},
        {"hex and unsigned decimal mask codes",
         "[マスク]\r\nコード１=0x12345678\r\nコード２=4294967295\r\n", 0x12345678u, 0xFFFFFFFFu, 4078, 4078, true},
        {"ring positions keep their low 12 bits",
         "[圧縮展開]\r\n展開時初期位置=4096\r\n圧縮時初期位置=8191\r\n", 0, 0, 0, 4095, true},
        {"recompression off", "[圧縮展開]\r\n再圧縮実行=0\r\n", 0, 0, 4078, 4078, false},
        {"keys in the wrong section are not read", "[マスク]\r\n展開時初期位置=1\r\n[圧縮展開]\r\nコード１=5\r\n", 0, 0,
         4078, 4078, true},
    };
    for (const StoredCase& c : cases) {
        SCOPED_TRACE(c.label);
        // A new folder for each row keeps one row's file from supplying keys to the next.
        testsupport::TempFolder folder;
        const StoredCodecSettings stored = readFrom(folder, c.text);
        EXPECT_EQ(stored.codec.masks.LengthCode, c.lengthCode);
        EXPECT_EQ(stored.codec.masks.BodyCode, c.bodyCode);
        EXPECT_EQ(stored.codec.DecodeRingStart, c.decodeStart);
        EXPECT_EQ(stored.codec.EncodeRingStart, c.encodeStart);
        EXPECT_EQ(stored.recompress, c.recompress);
    }
}

TEST(CodecSettingsFile, AMissingFileGivesTheDefaults) {
    testsupport::TempFolder folder;
    // The path is never created, so this takes the route without a file, unlike the empty-file row
    // above.
    const StoredCodecSettings stored = archive::readCodecSettings(platform::IniFile(folder / "absent.ini"));
    EXPECT_EQ(stored.codec.masks.LengthCode, 0u);
    EXPECT_EQ(stored.codec.masks.BodyCode, 0u);
    EXPECT_EQ(stored.codec.DecodeRingStart, 4078);
    EXPECT_EQ(stored.codec.EncodeRingStart, 4078);
    EXPECT_TRUE(stored.recompress);
}
