// Telling what a member holds from its name and first bytes, reading a WAVE header,
// the text and the hex dump shown for a member.

#include "archive/member_content.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/cp932.h"
#include "support/WaveBytes.h"

namespace {

using archive::ContentKind;
using archive::WaveProblem;

using testsupport::chunk;
using testsupport::fmtBody;
using testsupport::le16;
using testsupport::le32;
using testsupport::riff;

std::string bmpHeader() {
    // A 2 x 2 picture of 24 bits, uncompressed.
    std::string h = "BM" + le32(70) + le32(0) + le32(54) + le32(40) + le32(2) + le32(2) + le16(1) + le16(24) + le32(0);
    // The fields above take 34 bytes, so 20 zero bytes bring the header to the 54 that its own
    // pixel offset states. Its file size of 70 is those 54 plus 16 bytes of pixels, which are not
    // included here. Tests below patch this string by position: width at 18, height at 22, bits
    // per pixel at 28, compression at 30.
    return h + std::string(20, '\0');
}

// The literal must have a CP932 form, because value() is taken without a check. The kana and kanji
// used here become two bytes each, which the substr(0, 3) cases rely on to end in the middle of a
// character.
std::string sjis(const char* utf8) { return platform::utf8ToCp932(utf8).value(); }

struct KindCase {
    const char* label;
    std::string name;
    // The first bytes of the member; when complete is false, more bytes follow that the classifier
    // has not seen.
    std::string head;
    bool complete;
    ContentKind expected;
};

class ClassifyTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(ClassifyTest, TellsTheKind) {
    const KindCase& c = GetParam();
    // The label goes into the failure message because the generated test names carry only an
    // index.
    EXPECT_EQ(archive::classifyMember(c.name, c.head, c.complete), c.expected) << c.label;
}

// The cases fix which evidence wins. A .BMP, .wav or .ini name decides even over bytes that do not
// fit it, while a .x name leaves the choice to the contents. A signature counts under any other
// name, but the letters BM alone are not enough. The same three bytes are text when more may
// follow and binary when the member really ends there. Strings holding NUL are built with an
// explicit length, since a plain literal would stop at the first one. GoogleTest allows only
// letters, digits and underscores in test names, hence the numbering.
INSTANTIATE_TEST_SUITE_P(
    Members, ClassifyTest,
    ::testing::Values(
        KindCase{"bmp by extension, any case", "chr012_face07.BMP", "garbage", true, ContentKind::Image},
        KindCase{"tga by extension (no signature)", "tex\\sky.tga", std::string(18, '\0'), true, ContentKind::Image},
        KindCase{"bmp by signature under another name", "face.dat", bmpHeader(), true, ContentKind::Image},
        KindCase{"png by signature", "noext", std::string("\x89PNG\r\n\x1a\n", 8) + "rest", true, ContentKind::Image},
        KindCase{"BM text that is no bitmap", "note", "BMW drivers\r\n", true, ContentKind::Text},
        KindCase{"wav by extension", "se01.wav", "", true, ContentKind::Wave},
        KindCase{"RIFF WAVE under another name", "se01.snd", riff(""), true, ContentKind::Wave},
        KindCase{"ini with bytes that are not CP932", "a.ini", "\x80\xFF", true, ContentKind::Text},
        KindCase{"csv", "list.CSV", "a,b\r\n", true, ContentKind::Text},
        KindCase{"x in its text form", "mesh.x", "xof 0302txt 0032\r\nMesh {", true, ContentKind::Text},
        KindCase{"x in its binary form", "mesh.x", std::string("xof 0302bin 0032\0\1\2", 19), true, ContentKind::Binary},
        KindCase{"Japanese text without extension", "readme", sjis("キャラクター設定\r\n"), true, ContentKind::Text},
        KindCase{"text cut inside a double-byte character", "readme", sjis("設定").substr(0, 3), false, ContentKind::Text},
        KindCase{"a cut character at the real end is no text", "readme", sjis("設定").substr(0, 3), true, ContentKind::Binary},
        KindCase{"NUL bytes", "data.bin", std::string("ab\0cd", 5), true, ContentKind::Binary},
        KindCase{"escape character", "data", "\x1b[0m", true, ContentKind::Binary},
        KindCase{"end-of-file mark after text", "old.doc", "text\x1a", true, ContentKind::Text},
        KindCase{"empty member", "empty", "", true, ContentKind::Binary}),
    [](const ::testing::TestParamInfo<KindCase>& info) { return "case" + std::to_string(info.index); });

TEST(WaveHeader, PcmWithListChunkBeforeData) {
    const std::string head = riff(chunk("fmt ", fmtBody(1, 2, 44100, 16)) + chunk("LIST", "INFOISFT" + le32(3) + "ab\0") +
                                  chunk("data", "", 176400));
    WaveProblem problem;
    // The head stops where the samples would begin, so the second argument supplies the member's
    // full length. One second here is 44100 x 2 channels x 2 bytes = 176400.
    const auto info = archive::parseWaveHeader(head, head.size() + 176400, problem);
    ASSERT_TRUE(info);
    EXPECT_EQ(problem, WaveProblem::None);
    EXPECT_EQ(info->channels, 2);
    EXPECT_EQ(info->sampleRate, 44100u);
    EXPECT_EQ(info->bitsPerSample, 16);
    EXPECT_EQ(info->dataBytes, 176400u);
    EXPECT_FALSE(info->dataCut);
    EXPECT_EQ(archive::describeWave(*info), "PCM, 2 channels, 44100 Hz, 16 bit, 1.00 s");
}

TEST(WaveHeader, DataLongerThanTheMemberIsCutToIt) {
    const std::string head = riff(chunk("fmt ", fmtBody(1, 1, 22050, 8)) + chunk("data", "", 1000000));
    WaveProblem problem;
    // The data chunk claims 1000000 bytes but only 22050 follow the head, so the size and the
    // duration both come from what is there: 22050 bytes at 22050 bytes a second.
    const auto info = archive::parseWaveHeader(head, head.size() + 22050, problem);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->dataBytes, 22050u);
    EXPECT_TRUE(info->dataCut);
    EXPECT_EQ(archive::describeWave(*info), "PCM, 1 channel, 22050 Hz, 8 bit, 1.00 s (data cut short)");
}

TEST(WaveHeader, StreamingLengthTakesTheRestOfTheMember) {
    // A size of 0xFFFFFFFF stands for a length unknown when the header was written, so taking the
    // remaining 384000 bytes (48000 x 2 x 4) does not count as a cut.
    const std::string head = riff(chunk("fmt ", fmtBody(3, 2, 48000, 32)) + chunk("data", "", 0xFFFFFFFFu));
    WaveProblem problem;
    const auto info = archive::parseWaveHeader(head, head.size() + 384000, problem);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->dataBytes, 384000u);
    EXPECT_FALSE(info->dataCut);
    EXPECT_EQ(archive::describeWave(*info), "IEEE float, 2 channels, 48000 Hz, 32 bit, 1.00 s");
}

TEST(WaveHeader, ExtensibleNamesItsSubFormat) {
    // Tag 0xFFFE puts the real format in an extension of 22 bytes: valid bits (2), channel mask
    // (4) and a 16-byte sub-format whose first two bytes hold the ordinary tag, here 1.
    std::string body = fmtBody(0xFFFE, 2, 44100, 16) + le16(22) + le16(16) + le32(3) + le16(1) + std::string(14, '\0');
    const std::string head = riff(chunk("fmt ", body) + chunk("data", "", 4));
    WaveProblem problem;
    const auto info = archive::parseWaveHeader(head, head.size() + 4, problem);
    ASSERT_TRUE(info);
    EXPECT_EQ(archive::waveFormatName(info->formatTag), "PCM");
}

TEST(WaveHeader, NoDataChunkSaysSo) {
    const std::string head = riff(chunk("fmt ", fmtBody(2, 1, 11025, 4)));
    WaveProblem problem;
    const auto info = archive::parseWaveHeader(head, head.size(), problem);
    // A missing data chunk is no refusal: the format is still returned and only the description
    // mentions it.
    ASSERT_TRUE(info);
    EXPECT_EQ(archive::describeWave(*info), "MS ADPCM, 1 channel, 11025 Hz, 4 bit, no data chunk");
    EXPECT_EQ(archive::waveFormatName(0x1234), "format 0x1234");
}

struct BadWave {
    const char* label;
    std::string head;
    WaveProblem expected;
};

class BadWaveTest : public ::testing::TestWithParam<BadWave> {};

TEST_P(BadWaveTest, IsRefusedWithItsReason) {
    // Starting from None makes a refusal that leaves the reason unset fail the comparison below.
    WaveProblem problem = WaveProblem::None;
    // The stated length of 1 MiB exceeds every head in the list, so a chunk that runs past the
    // head must be refused from the bytes given.
    EXPECT_FALSE(archive::parseWaveHeader(GetParam().head, 1u << 20, problem)) << GetParam().label;
    EXPECT_EQ(problem, GetParam().expected) << GetParam().label;
}

// In the last case 0xFFFFFFF8 plus the 8-byte chunk header is 2^32, which is 0 in 32 bits: a step
// computed that way would stay on the same chunk for ever. The search has to end with no format
// found instead.
INSTANTIATE_TEST_SUITE_P(
    Damaged, BadWaveTest,
    ::testing::Values(BadWave{"not RIFF", "RIFX" + le32(4) + "WAVE", WaveProblem::NotRiffWave},
                      BadWave{"RIFF of another form", "RIFF" + le32(4) + "AVI ", WaveProblem::NotRiffWave},
                      BadWave{"too short for its form", "RIFF", WaveProblem::NotRiffWave},
                      BadWave{"data before any format", riff(chunk("data", "abcd")), WaveProblem::NoFormat},
                      BadWave{"format chunk of 14 bytes", riff(chunk("fmt ", std::string(14, '\1'))), WaveProblem::BadFormat},
                      BadWave{"format chunk cut by the end", riff("fmt " + le32(16) + "\1\0\2\0"), WaveProblem::BadFormat},
                      BadWave{"no channels", riff(chunk("fmt ", fmtBody(1, 0, 44100, 16))), WaveProblem::BadFormat},
                      BadWave{"chunk size that wraps around", riff("JUNK" + le32(0xFFFFFFF8u) + "xxxx"), WaveProblem::NoFormat}),
    [](const ::testing::TestParamInfo<BadWave>& info) { return "case" + std::to_string(info.index); });

TEST(Pictures, ACutBitmapIsToldFromAWholeOne) {
    // 2 x 2 pixels of 24 bits: rows of 8 bytes (padded to 4), 16 bytes after byte 54.
    const std::string header = bmpHeader();
    struct Case {
        std::string head;
        // Length of the whole member, which may be far more than the head holds.
        std::uint64_t length;
        bool cut;
    };
    // The older 12-byte header has 16-bit width and height. Three pixels of 8 bits pad to 4 bytes
    // a row, so two rows end at 26 + 8.
    std::string core = "BM" + le32(0) + le32(0) + le32(26) + le32(12) + le16(3) + le16(2) + le16(1) + le16(8);
    std::string rle = header;
    rle[30] = 1;  // RLE8: its length is not known from the header
    std::string topDown = header;
    // A negative height means rows stored from the top, so -2 still needs two rows and the same 70
    // bytes.
    topDown.replace(22, 4, le32(std::uint32_t(-2)));
    // 2^30 pixels of 64 bits a row (2^33 bytes), 2^31 rows from the top: 2^64 bytes of
    // pixels, which are none in 64-bit arithmetic.
    std::string wraps = header;
    wraps.replace(18, 4, le32(1u << 30));
    // Read as a signed 32-bit number this is -2^31, whose positive value does not fit that type,
    // so the row count needs a wider one.
    wraps.replace(22, 4, le32(0x80000000u));
    wraps.replace(28, 2, le16(64));
    // Whatever is not a bitmap, or has no computable length, is reported as not cut. The oversized
    // picture is cut at any length, even the largest a 64-bit number can state.
    const Case cases[] = {
        {header, 70, false}, {header, 69, true}, {header, 54, true}, {topDown, 70, false}, {topDown, 60, true},
        {core, 26 + 8, false}, {core, 26 + 7, true}, {rle, 54, false}, {"BMW drivers", 11, false}, {"", 0, false},
        {wraps, 54, true}, {wraps, UINT64_MAX, true},
    };
    for (const Case& c : cases) EXPECT_EQ(archive::isCutBitmap(c.head, c.length), c.cut) << c.length;
}

TEST(Pictures, BitmapLayoutFromItsHeaders) {
    std::string header = bmpHeader();
    header.replace(18, 4, le32(3));  // 3 pixels of 24 bits: 9 bytes, padded to 12
    const auto layout = archive::bitmapLayout(header);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->pixelOffset, 54u);
    EXPECT_EQ(layout->width, 3);
    EXPECT_EQ(layout->height, 2);
    EXPECT_EQ(layout->bitsPerPixel, 24u);
    EXPECT_EQ(layout->rowBytes, 12u);
    EXPECT_EQ(layout->pixelBytes(), std::optional<std::uint64_t>(24));
    // Pixels beyond 64 bits have no size to give.
    std::string huge = header;
    huge.replace(18, 4, le32(1u << 30));
    huge.replace(22, 4, le32(0x80000000u));
    huge.replace(28, 2, le16(64));
    const auto hugeLayout = archive::bitmapLayout(huge);
    ASSERT_TRUE(hugeLayout);
    EXPECT_EQ(hugeLayout->rowCount(), 1ull << 31);
    // The layout itself is still returned; only the product of row size and row count is withheld,
    // so callers must check pixelBytes() before using it.
    EXPECT_EQ(hugeLayout->pixelBytes(), std::nullopt);
    header.replace(18, 4, le32(0));  // no width
    EXPECT_FALSE(archive::bitmapLayout(header));
    // A header size of 20 is neither the 12 nor the 40 used above. The filler is nonzero so that
    // this is not simply another picture without width.
    EXPECT_FALSE(archive::bitmapLayout("BM" + le32(0) + le32(0) + le32(26) + le32(20) + std::string(12, '\1')));
}

TEST(Pictures, TgaGetsTheFooterReadersWantOnce) {
    const std::string plain(30, 'p');
    const std::string footed = archive::tgaWithFooter(plain);
    // The footer is 26 bytes: two zero 4-byte offsets, then the signature with its full stop and
    // closing NUL. The explicit 18 keeps that NUL in the string.
    EXPECT_EQ(footed, plain + std::string(8, '\0') + std::string("TRUEVISION-XFILE.\0", 18));
    // A second call finds the footer in place and adds nothing.
    EXPECT_EQ(archive::tgaWithFooter(footed), footed);
}

TEST(MemberText, DecodesShiftJisAndLineEnds) {
    // CR LF, a lone CR and a lone LF each become one LF; the pair must not turn into two line
    // ends.
    EXPECT_EQ(archive::memberText(sjis("一行目\r\n二行目\r三\n"), true), "一行目\n二行目\n三\n");
    // A character cut by the end of what was read is left out, not shown as a byte.
    EXPECT_EQ(archive::memberText(sjis("あい").substr(0, 3), false), "あ");
    // Bytes that are not CP932 keep their escape.
    EXPECT_EQ(archive::memberText(std::string("a\xFF" "b"), true), "a\\xFFb");
    // ... and a character cut by the end is left out among them as well.
    EXPECT_EQ(archive::memberText(std::string("a\xFF" "b\x82\xA0\x82"), false), "a\\xFFb\xE3\x81\x82");
    // With the same bytes declared complete, nothing can follow the last 0x82, so it is shown as
    // an escape instead of being dropped.
    EXPECT_EQ(archive::memberText(std::string("a\xFF" "b\x82\xA0\x82"), true), "a\\xFFb\xE3\x81\x82\\x82");
}

TEST(HexDump, LinesOfSixteenWithOffsetsAndCharacters) {
    std::string bytes;
    // Twenty bytes, 0x3E to 0x51, fill one line and leave four for a second, whose missing columns
    // are padded so that the characters still line up.
    for (int i = 0; i < 20; ++i) bytes += char(0x3E + i);
    // A NUL shows as a dot in the character column and must not end the dump.
    bytes[1] = '\0';
    EXPECT_EQ(archive::hexDump(bytes),
              "00000000  3E 00 40 41 42 43 44 45  46 47 48 49 4A 4B 4C 4D  |>.@ABCDEFGHIJKLM|\n"
              "00000010  4E 4F 50 51                                       |NOPQ|\n");
    EXPECT_EQ(archive::hexDump(""), "");
}

}  // namespace
