// Reading a member's first bytes for a look at it: never more than asked, from the
// pack or the staged file, a member outside its pack refused, and no lock taken, so a
// command that holds the pack at that moment is not disturbed.

#include "archive/member_read.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>

#include "support/ArchiveBuilder.h"
#include "platform/file_identity.h"
#include "platform/locked_file.h"

namespace {

using archive::ErrorCode;
using archive::MemberLocation;

// A member's span of the pack at `pack`, which is the pack its table describes (as a
// session that has just loaded the pair gives it).
MemberLocation inPack(const std::string& pack, std::uint64_t offset, std::uint32_t length) {
    return {pack, offset, length, false, platform::identityOf(pack)};
}

class MemberReadTest : public ::testing::Test {
protected:
    void SetUp() override {
        pack = testsupport::patternBytes(100000, 7);
        testsupport::writeFile(dir.file("a.pp"), pack);
    }
    testsupport::TempFolder dir;
    std::string pack;
};

TEST_F(MemberReadTest, ReadsAtMostWhatIsAsked) {
    struct Case {
        std::uint64_t offset;
        std::uint32_t length;
        std::size_t max;
        std::size_t expectedBytes;
    };
    const Case cases[] = {
        {1000, 5000, 64, 64},       // a bounded look at a larger member
        {1000, 50, 4096, 50},       // a member smaller than the bound
        {0, 100000, 100000, 100000},  // the whole pack
        {99990, 10, 4096, 10},      // a member at the pack's very end
        {500, 0, 4096, 0},          // an empty member
    };
    for (const Case& c : cases) {
        const archive::MemberHead head = archive::readMemberHead(inPack(dir.file("a.pp"), c.offset, c.length), c.max);
        ASSERT_FALSE(head.failure) << c.offset;
        EXPECT_EQ(head.length, c.length);
        EXPECT_EQ(head.bytes, pack.substr(std::size_t(c.offset), c.expectedBytes)) << c.offset;
    }
}

TEST_F(MemberReadTest, AStagedFileIsReadFromItsStart) {
    testsupport::writeFile(dir.file("Te00001.$$$"), "staged content");
    const archive::MemberHead head = archive::readMemberHead({dir.file("Te00001.$$$"), 0, 14, true}, 6);
    ASSERT_FALSE(head.failure);
    EXPECT_EQ(head.bytes, "staged");
}

TEST_F(MemberReadTest, FailuresSayWhy) {
    struct Case {
        const char* label;
        MemberLocation where;
        ErrorCode expected;
    };
    testsupport::writeFile(dir.file("short.$$$"), "abc");
    const Case cases[] = {
        {"span past the pack's end", inPack(dir.file("a.pp"), 99990, 11), ErrorCode::MemberOutsidePack},
        {"offset past the pack's end", inPack(dir.file("a.pp"), 200000, 1), ErrorCode::MemberOutsidePack},
        {"staged file shorter than its member", {dir.file("short.$$$"), 0, 10, true}, ErrorCode::ContentRead},
        {"missing pack", inPack(dir.file("gone.pp"), 0, 1), ErrorCode::ContentOpen},
        {"a folder", {dir.path(), 0, 1, false}, ErrorCode::ContentOpen},
        {"no file at all (untitled, unstaged)", {"", 0, 1, false}, ErrorCode::ContentOpen},
    };
    for (const Case& c : cases) {
        const archive::MemberHead head = archive::readMemberHead(c.where, 4096);
        ASSERT_TRUE(head.failure) << c.label;
        EXPECT_EQ(head.failure->code, c.expected) << c.label;
        EXPECT_TRUE(head.bytes.empty()) << c.label;
    }
}

TEST_F(MemberReadTest, DoesNotStandInTheWayOfACommandHoldingThePack) {
    // A save holds the pack while the window shows a member of it.
    platform::LockedFile held = platform::LockedFile::openForReading(dir.file("a.pp"));
    ASSERT_TRUE(held);
    const archive::MemberHead head = archive::readMemberHead(inPack(dir.file("a.pp"), 10, 20), 4096);
    ASSERT_FALSE(head.failure);
    EXPECT_EQ(head.bytes, pack.substr(10, 20));
    // ... and the look leaves no lock behind for the next command.
    held.close();
    EXPECT_TRUE(platform::LockedFile::openForReading(dir.file("a.pp")));
}

}  // namespace

namespace {

std::string le16(std::uint16_t v) { return std::string{char(v & 0xFF), char(v >> 8)}; }
std::string le32(std::uint32_t v) { return le16(std::uint16_t(v & 0xFFFF)) + le16(std::uint16_t(v >> 16)); }

// A BMP of `width` x `rows` whose pixel (x, y from the top) has red x*10, green
// y*10, blue 7; rows stored from the bottom unless `topDown`.
std::string bitmap(int width, int rows, int bits, bool topDown) {
    const int bytes = bits / 8;
    const int rowBytes = (width * bits + 31) / 32 * 4;
    std::string pixels;
    for (int stored = 0; stored < rows; ++stored) {
        const int y = topDown ? stored : rows - 1 - stored;
        std::string row;
        for (int x = 0; x < width; ++x) {
            row += char(7);
            row += char(y * 10);
            row += char(x * 10);
            if (bytes == 4) row += char(0);
        }
        row.resize(std::size_t(rowBytes), '\0');
        pixels += row;
    }
    return "BM" + le32(std::uint32_t(54 + pixels.size())) + le32(0) + le32(54) + le32(40) + le32(std::uint32_t(width)) +
           le32(std::uint32_t(topDown ? -rows : rows)) + le16(1) + le16(std::uint16_t(bits)) + le32(0) + std::string(20, '\0') +
           pixels;
}

std::uint32_t rgb(unsigned r, unsigned g, unsigned b) { return 0xFF000000u | r << 16 | g << 8 | b; }

}  // namespace

TEST_F(MemberReadTest, PlainBitmapsAreShrunkByWholeStepsTheRightWayUp) {
    struct Case {
        int bits;
        bool topDown;
    };
    for (const Case c : {Case{24, false}, Case{24, true}, Case{32, false}}) {
        const std::string bmp = bitmap(5, 4, c.bits, c.topDown);
        const std::string member = "lead" + bmp;  // members lie anywhere in the pack
        testsupport::writeFile(dir.file("p.pp"), member);
        const MemberLocation where = inPack(dir.file("p.pp"), 4, std::uint32_t(bmp.size()));
        const auto layout = archive::bitmapLayout(bmp);
        ASSERT_TRUE(layout);

        archive::ShrunkPicture same;
        ASSERT_FALSE(archive::readPlainBitmapShrunk(where, *layout, 8, same));
        ASSERT_EQ(same.step, 1);
        ASSERT_EQ(same.width, 5);
        ASSERT_EQ(same.height, 4);
        EXPECT_EQ(same.pixels[0], rgb(0, 0, 7)) << c.bits << c.topDown;
        EXPECT_EQ(same.pixels[3 * 5 + 4], rgb(40, 30, 7)) << c.bits << c.topDown;

        // At most 2 a side: blocks of 3 x 3 from the first stored row, the last ones
        // partial: rows 0..2 and 3 from the top, or 1..3 and 0 from the bottom.
        archive::ShrunkPicture shrunk;
        ASSERT_FALSE(archive::readPlainBitmapShrunk(where, *layout, 2, shrunk));
        ASSERT_EQ(shrunk.step, 3);
        ASSERT_EQ(shrunk.width, 2);
        ASSERT_EQ(shrunk.height, 2);
        const unsigned topGreen = c.topDown ? 10 : 0;      // average of y 0..2, or y 0
        const unsigned bottomGreen = c.topDown ? 30 : 20;  // y 3, or average of y 1..3
        EXPECT_EQ(shrunk.pixels[0], rgb(10, topGreen, 7));  // x 0..2
        EXPECT_EQ(shrunk.pixels[1], rgb(35, topGreen, 7));  // x 3..4
        EXPECT_EQ(shrunk.pixels[2], rgb(10, bottomGreen, 7));
        EXPECT_EQ(shrunk.pixels[3], rgb(35, bottomGreen, 7));
    }
}

TEST_F(MemberReadTest, ABitmapWhosePixelsPassTheMembersEndIsRefused) {
    const std::string bmp = bitmap(5, 4, 24, false);
    testsupport::writeFile(dir.file("p.pp"), bmp);
    const auto layout = archive::bitmapLayout(bmp);
    archive::ShrunkPicture picture;
    const auto failure = archive::readPlainBitmapShrunk(inPack(dir.file("p.pp"), 0, std::uint32_t(bmp.size() - 1)), *layout, 8, picture);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code, ErrorCode::ContentRead);
}

namespace {

// A plain BMP's layout without its bytes: `width` x `rows` pixels of `bits`.
archive::BitmapLayout plainLayout(std::int64_t width, std::int64_t rows, std::uint32_t bits) {
    archive::BitmapLayout layout;
    layout.pixelOffset = 54;
    layout.width = width;
    layout.height = rows;
    layout.bitsPerPixel = bits;
    layout.rowBytes = (std::uint64_t(width) * bits + 31) / 32 * 4;
    return layout;
}

}  // namespace

TEST(PlainBitmapShrink, ReadsNoMoreThanItsReadSizeAtOnceWhateverTheRowsAndSteps) {
    // Wide rows (a row of 120 bytes, 24 bits) and tall blocks: the reads stay within the
    // read size (or one pixel), and the picture is the same whatever the size.
    const std::string member = bitmap(40, 9, 24, false);
    const auto layout = archive::bitmapLayout(member);
    ASSERT_TRUE(layout);
    archive::ShrunkPicture whole;
    const archive::MemberSpanReader plainRead = [&](std::uint64_t offset, std::size_t count, std::string& bytes) {
        bytes = member.substr(std::size_t(offset), count);
        return 0;
    };
    ASSERT_FALSE(archive::shrinkPlainBitmap(*layout, member.size(), 4, archive::kShrinkReadBytes, plainRead, "m", whole));
    ASSERT_EQ(whole.step, 10);
    ASSERT_EQ(whole.width, 4);
    ASSERT_EQ(whole.height, 1);

    for (const std::size_t readBytes : {std::size_t(0), std::size_t(1), std::size_t(5), std::size_t(64), std::size_t(120), std::size_t(250)}) {
        std::size_t largest = 0;
        std::uint64_t total = 0;
        const archive::MemberSpanReader read = [&](std::uint64_t offset, std::size_t count, std::string& bytes) {
            largest = std::max(largest, count);
            total += count;
            bytes = member.substr(std::size_t(offset), count);
            return 0;
        };
        archive::ShrunkPicture picture;
        ASSERT_FALSE(archive::shrinkPlainBitmap(*layout, member.size(), 4, readBytes, read, "m", picture)) << readBytes;
        EXPECT_LE(largest, std::max<std::size_t>(readBytes, 3)) << readBytes;
        EXPECT_GE(total, 40u * 3 * 9) << readBytes;
        EXPECT_EQ(picture.pixels, whole.pixels) << readBytes;
    }
}

TEST(PlainBitmapShrink, AShrinkToOnePixelOfAPictureOfMoreThan2To32Over255PixelsKeepsItsColour) {
    // 4200 x 4200 white pixels in one block: their colour sums pass 32 bits.
    const archive::BitmapLayout layout = plainLayout(4200, 4200, 24);
    const archive::MemberSpanReader white = [](std::uint64_t, std::size_t count, std::string& bytes) {
        bytes.assign(count, '\xFF');
        return 0;
    };
    archive::ShrunkPicture picture;
    ASSERT_FALSE(archive::shrinkPlainBitmap(layout, 54 + layout.rowBytes * 4200, 1, archive::kShrinkReadBytes, white, "m", picture));
    ASSERT_EQ(picture.pixels.size(), 1u);
    EXPECT_EQ(picture.pixels[0], 0xFFFFFFFFu);
}

TEST(PlainBitmapShrink, ReadFailuresAndLayoutsItCannotTakeStopIt) {
    const std::string member = bitmap(5, 4, 32, true);
    const auto layout = archive::bitmapLayout(member);
    ASSERT_TRUE(layout);
    struct Case {
        const char* label;
        archive::BitmapLayout layout;
        int error;          // the reader's errno
        bool shortRead;     // the reader hands out one byte less
        ErrorCode expected;
        bool readsNothing;
    };
    archive::BitmapLayout eightBits = *layout;
    eightBits.bitsPerPixel = 8;
    archive::BitmapLayout packed = *layout;
    packed.compression = 1;
    archive::BitmapLayout narrowRows = *layout;
    narrowRows.rowBytes = 16;  // 5 pixels of 4 bytes do not fit
    const Case cases[] = {
        {"read error", *layout, EIO, false, ErrorCode::ContentOpen, false},
        {"member ends early", *layout, 0, true, ErrorCode::ContentRead, false},
        {"8 bits a pixel", eightBits, 0, false, ErrorCode::ContentRead, true},
        {"packed pixels", packed, 0, false, ErrorCode::ContentRead, true},
        {"rows too short for their pixels", narrowRows, 0, false, ErrorCode::ContentRead, true},
        {"picture past the member", plainLayout(5, 4000, 32), 0, false, ErrorCode::ContentRead, true},
    };
    for (const Case& c : cases) {
        int reads = 0;
        const archive::MemberSpanReader read = [&](std::uint64_t offset, std::size_t count, std::string& bytes) {
            ++reads;
            bytes = member.substr(std::size_t(offset), c.shortRead ? count - 1 : count);
            return c.error;
        };
        archive::ShrunkPicture picture;
        const archive::MaybeFailure failure = archive::shrinkPlainBitmap(c.layout, member.size(), 8, 64, read, "m.pp", picture);
        ASSERT_TRUE(failure) << c.label;
        EXPECT_EQ(failure->code, c.expected) << c.label;
        EXPECT_EQ(failure->path, "m.pp") << c.label;
        EXPECT_EQ(failure->systemError, c.error) << c.label;
        EXPECT_EQ(reads, c.readsNothing ? 0 : 1) << c.label;
    }
}
