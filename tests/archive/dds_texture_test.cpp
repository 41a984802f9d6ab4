// DDS textures as the preview reads them: the header's layout, the uncompressed and
// block-compressed forms decoded, the picture shrunk with bounded reads, and the files
// that are damaged or of a form not read.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "archive/member_content.h"
#include "archive/member_read.h"

namespace {

void put32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + std::size_t(i)] = char(value >> (8 * i) & 0xFF);
}

// A DDS header: compressed (`fourCC` set) or uncompressed with its bit count and masks.
std::string ddsHeader(std::uint32_t width, std::uint32_t height, const std::string& fourCC, std::uint32_t bits = 0,
                      std::uint32_t red = 0, std::uint32_t green = 0, std::uint32_t blue = 0) {
    std::string bytes(128, '\0');
    bytes.replace(0, 4, "DDS ");
    put32(bytes, 4, 124);
    put32(bytes, 8, 0x1007);
    put32(bytes, 12, height);
    put32(bytes, 16, width);
    put32(bytes, 76, 32);
    if (!fourCC.empty()) {
        put32(bytes, 80, 0x4);
        bytes.replace(84, 4, fourCC);
    } else {
        put32(bytes, 80, 0x40 | (bits == 32 ? 0x1 : 0));
        put32(bytes, 88, bits);
        put32(bytes, 92, red);
        put32(bytes, 96, green);
        put32(bytes, 100, blue);
    }
    return bytes;
}

// A DXT colour block: two 565 colours and the sixteen indices, pixel 0 in the lowest bits.
std::string colourBlock(std::uint16_t c0, std::uint16_t c1, std::uint32_t indices) {
    std::string block(8, '\0');
    block[0] = char(c0 & 0xFF);
    block[1] = char(c0 >> 8);
    block[2] = char(c1 & 0xFF);
    block[3] = char(c1 >> 8);
    put32(block, 4, indices);
    return block;
}

constexpr std::uint16_t kRed = 0xF800;
constexpr std::uint16_t kBlue = 0x001F;
constexpr std::uint32_t kRedPixel = 0xFFFF0000u;
constexpr std::uint32_t kBluePixel = 0xFF0000FFu;

std::vector<std::uint32_t> decodeFirstRow(const std::string& file) {
    archive::DdsProblem problem;
    std::string form;
    const std::optional<archive::DdsLayout> layout = archive::ddsLayout(file, problem, form);
    EXPECT_TRUE(layout) << int(problem);
    if (!layout) return {};
    std::vector<std::uint32_t> pixels(std::size_t(layout->width) * layout->pixelRowsPerRow);
    archive::decodeDdsRow(*layout, reinterpret_cast<const unsigned char*>(file.data()) + layout->pixelOffset,
                          pixels.data());
    return pixels;
}

TEST(DdsTexture, EachCommonFormDecodes) {
    // Pixel 0 takes colour 0 (red), pixel 1 colour 1 (blue), pixel 2 the colour two
    // thirds of the way from red to blue (index 2) or, in DXT1's three-colour blocks,
    // half way; pixel 3 index 3.
    const std::uint32_t indices = 0u | 1u << 2 | 2u << 4 | 3u << 6;
    struct Case {
        const char* name;
        std::string file;
        std::string formatName;
        std::vector<std::uint32_t> firstPixels;
    };
    const std::string fourColours = colourBlock(kRed, kBlue, indices);
    const std::string threeColours = colourBlock(kBlue, kRed, indices);  // c0 <= c1
    const std::string alpha(8, '\x77');
    const Case cases[] = {
        {"DXT1", ddsHeader(4, 4, "DXT1") + fourColours, "DXT1", {kRedPixel, kBluePixel, 0xFFAA0055u, 0xFF5500AAu}},
        {"DXT1 three colours and black", ddsHeader(4, 4, "DXT1") + threeColours, "DXT1",
         {kBluePixel, kRedPixel, 0xFF7F007Fu, 0xFF000000u}},
        {"DXT3", ddsHeader(4, 4, "DXT3") + alpha + fourColours, "DXT3", {kRedPixel, kBluePixel, 0xFFAA0055u, 0xFF5500AAu}},
        {"DXT5", ddsHeader(4, 4, "DXT5") + alpha + fourColours, "DXT5", {kRedPixel, kBluePixel, 0xFFAA0055u, 0xFF5500AAu}},
        // BGR bytes with the usual masks, and RGBA with red in the lowest byte.
        {"RGB 24", ddsHeader(2, 1, "", 24, 0xFF0000, 0x00FF00, 0x0000FF) + std::string("\x03\x02\x01\x30\x20\x10", 6),
         "RGB 24 bit", {0xFF010203u, 0xFF102030u}},
        {"RGBA 32", ddsHeader(2, 1, "", 32, 0x000000FF, 0x0000FF00, 0x00FF0000) + std::string("\x01\x02\x03\xFF\x10\x20\x30\x00", 8),
         "RGBA 32 bit", {0xFF010203u, 0xFF102030u}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        archive::DdsProblem problem;
        std::string form;
        const std::optional<archive::DdsLayout> layout = archive::ddsLayout(c.file, problem, form);
        ASSERT_TRUE(layout);
        EXPECT_EQ(layout->formatName(), c.formatName);
        const std::vector<std::uint32_t> pixels = decodeFirstRow(c.file);
        ASSERT_GE(pixels.size(), c.firstPixels.size());
        EXPECT_EQ(std::vector<std::uint32_t>(pixels.begin(), pixels.begin() + std::ptrdiff_t(c.firstPixels.size())),
                  c.firstPixels);
        EXPECT_EQ(archive::classifyMember("t.bin", c.file, true), archive::ContentKind::Image);
    }
}

TEST(DdsTexture, DamagedAndUnsupportedFilesAreToldApart) {
    struct Case {
        const char* name;
        std::string head;
        archive::DdsProblem problem;
    };
    std::string wrongSize = ddsHeader(4, 4, "DXT1");
    put32(wrongSize, 4, 100);
    const Case cases[] = {
        {"not a DDS file", std::string(200, 'x'), archive::DdsProblem::NotDds},
        {"a header cut short", ddsHeader(4, 4, "DXT1").substr(0, 100), archive::DdsProblem::Damaged},
        {"a header of another size", wrongSize, archive::DdsProblem::Damaged},
        {"no width", ddsHeader(0, 4, "DXT1"), archive::DdsProblem::Damaged},
        {"a side past any texture's", ddsHeader(1u << 20, 4, "DXT1"), archive::DdsProblem::Damaged},
        {"another compression", ddsHeader(4, 4, "ATI2"), archive::DdsProblem::Unsupported},
        {"16 bits a pixel", ddsHeader(4, 4, "", 16, 0xF800, 0x07E0, 0x001F), archive::DdsProblem::Unsupported},
        {"masks that leave no colour", ddsHeader(4, 4, "", 32, 0, 0, 0), archive::DdsProblem::Damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        archive::DdsProblem problem;
        std::string form;
        EXPECT_FALSE(archive::ddsLayout(c.head, problem, form));
        EXPECT_EQ(problem, c.problem);
    }
}

// A picture of 64 x 40 blocks of one colour each side shrunk to at most 16 a side,
// read through reads of at most one stored row: never more bytes at once, and every
// shrunk pixel the average of its block.
TEST(DdsTexture, ShrinksWithBoundedReadsAndRefusesACutPicture) {
    const std::uint32_t width = 64, height = 40;
    std::string file = ddsHeader(width, height, "DXT1");
    for (std::uint32_t by = 0; by < height / 4; ++by)
        for (std::uint32_t bx = 0; bx < width / 4; ++bx)
            file += colourBlock(bx < width / 8 ? kRed : kBlue, 0, 0);  // left half red, right half blue
    std::size_t largestRead = 0;
    const archive::MemberSpanReader read = [&](std::uint64_t offset, std::size_t count, std::string& bytes) {
        largestRead = std::max(largestRead, count);
        bytes = file.substr(std::size_t(offset), count);
        return 0;
    };
    archive::DdsProblem problem;
    std::string form;
    const archive::DdsLayout layout = archive::ddsLayout(file, problem, form).value();
    archive::ShrunkPicture picture;
    ASSERT_FALSE(archive::shrinkDds(layout, file.size(), 16, 128, read, "t.dds", picture));
    EXPECT_EQ(picture.step, 4);
    EXPECT_EQ(picture.width, 16);
    EXPECT_EQ(picture.height, 10);
    EXPECT_LE(largestRead, 128u);
    EXPECT_EQ(picture.pixels.front(), kRedPixel);
    EXPECT_EQ(picture.pixels.back(), kBluePixel);

    // The last row of blocks missing: refused, not drawn half empty.
    const std::string cut = file.substr(0, file.size() - 8);
    const archive::MemberSpanReader readCut = [&](std::uint64_t offset, std::size_t count, std::string& bytes) {
        bytes = cut.substr(std::size_t(offset), count);
        return 0;
    };
    const archive::MaybeFailure failure = archive::shrinkDds(layout, cut.size(), 16, 128, readCut, "t.dds", picture);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code, archive::ErrorCode::ContentRead);
}

TEST(MemberTextEncoding, Utf8AndUtf16AreReadAsWhatTheyAreAndShiftJisStaysShiftJis) {
    struct Case {
        const char* name;
        std::string bytes;
        bool complete;
        std::string shown;
    };
    const std::string japanese = "こんにちは、世界。\n";
    const Case cases[] = {
        {"UTF-8", japanese, true, japanese},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + japanese, true, japanese},
        // The first bytes of a longer member: the character they cut is left out.
        {"UTF-8 cut inside a character", japanese.substr(0, 4), false, "こ"},
        {"UTF-16 LE with its mark", std::string("\xFF\xFE\x42\x30\x44\x30", 6), true, "あい"},
        {"Shift-JIS", std::string("\x82\xA0\x82\xA2\r\n", 6), true, "あい\n"},
        {"ASCII", "plain text\r\n", true, "plain text\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(archive::memberText(c.bytes, c.complete), c.shown);
        EXPECT_EQ(archive::classifyMember("notes.bin", c.bytes, c.complete), archive::ContentKind::Text);
    }
}

}  // namespace
