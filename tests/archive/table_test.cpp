/*
 * Checks the in-memory table image: a 2048-byte index of 256 eight-byte slots, one per first byte
 * of a name, followed by 80-byte records in name order and some slack. Most tests fill an empty
 * image through addMember, which makes room, appends, sets the fields and then sorts, because
 * lookups and counts go through the slots that sorting rebuilds. Two tests instead pass raw bytes
 * to fromDecoded, to reach states that appending does not produce. Removal takes three steps in
 * order: mark, sort, release.
 */
#include "archive/table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using archive::TableImage;

namespace {

// Returns the index found after sorting, not the one append gave, since sorting can move the new
// record. An empty `staged` leaves the record without a staged path.
int addMember(TableImage& table, const std::string& name, std::uint32_t offset, std::uint32_t length,
              const std::string& staged = {}) {
    // Room has to be made first; the call succeeds without moving the block while a spare record
    // is left.
    EXPECT_TRUE(table.grow());
    const int index = table.append(name);
    table.setPackOffset(index, offset);
    table.setStoredLength(index, length);
    if (!staged.empty()) table.setStagedPath(index, staged);
    table.sortAndReindex();
    return table.findByName(name);
}

std::vector<std::string> names(const TableImage& table) {
    std::vector<std::string> result;
    for (int i = 0; i < int(table.entryCount()); ++i) result.push_back(table.name(i));
    return result;
}

// A slot is two little-endian words: the byte offset of its first record, counted from the end of
// the index, then its record count. `c` must be 0 to 255, so a lead byte such as 0x82 is passed as
// an int, not as a possibly negative char.
std::uint32_t slotOffset(const TableImage& t, int c) { return archive::readLe32(t.block().data() + 8 * c); }
std::uint32_t slotCount(const TableImage& t, int c) { return archive::readLe32(t.block().data() + 8 * c + 4); }

// Pads the name with zeros to the full field width, as compareNames reads fixed-size fields rather
// than C strings.
std::vector<std::uint8_t> field(const std::string& name) {
    std::vector<std::uint8_t> f(archive::kNameFieldSize, 0);
    std::memcpy(f.data(), name.data(), std::min<std::size_t>(name.size(), f.size()));
    return f;
}

}  // namespace

// The sizes add up as 2048 index bytes + 32 * 80 = 4608 of capacity, and 256 slack bytes make the
// block 4864.
TEST(TableImage, NewEmptyTableIsZeroedWithRoomForThirtyTwoEntries) {
    TableImage table = TableImage::newEmpty();
    EXPECT_EQ(table.block().size(), 4864u);
    EXPECT_EQ(table.used(), 2048u);
    EXPECT_EQ(table.capacity(), 4608u);
    EXPECT_EQ(table.entryCount(), 0u);
    EXPECT_EQ(table.findByName("a"), -1);
    EXPECT_EQ(table.minPackOffset(), 0u);
    for (auto b : table.block()) ASSERT_EQ(b, 0);
}

TEST(TableImage, GrowsByThirtyTwoEntriesKeepingTheSlackPastCapacity) {
    TableImage table = TableImage::newEmpty();
    for (int i = 0; i < 32; ++i) {
        addMember(table, "m" + std::to_string(100 + i), 0, 1);
        ASSERT_EQ(table.block().size(), 4864u) << "entry " << i + 1 << " must fit without a move";
    }
    EXPECT_EQ(table.used(), 2048u + 32 * 80);
    // The 33rd record no longer fits, so the block grows by 32 * 80 = 2560 bytes of capacity. The
    // new size is 4608 + 2816 because the 256 slack bytes are added again past the new capacity.
    addMember(table, "zzz", 0, 1);
    EXPECT_EQ(table.block().size(), 4608u + 2816u);
    EXPECT_EQ(table.capacity(), 4608u + 2560u);
    EXPECT_GE(table.block().size(), table.capacity() + archive::kSlackBytes);
    EXPECT_EQ(table.entryCount(), 33u);
}

TEST(TableImage, LoadedTableHasNoSpareRoomSoTheFirstAppendMovesIt) {
    TableImage built = TableImage::newEmpty();
    addMember(built, "a.bmp", 10, 5);
    addMember(built, "b.bmp", 15, 7);
    std::vector<std::uint8_t> plain(built.block().begin(), built.block().begin() + built.used() + 256);
    // With two records, 2208 bytes are used and 2720 are handed over. The 512 trailing zeros must
    // count neither as records nor as capacity.
    plain.resize(plain.size() + 256, 0);
    TableImage loaded = TableImage::fromDecoded(plain);
    EXPECT_EQ(loaded.used(), 2048u + 160);
    EXPECT_EQ(loaded.capacity(), loaded.used());
    const std::uint32_t usedBefore = loaded.used();
    ASSERT_TRUE(loaded.grow());
    EXPECT_EQ(loaded.block().size(), usedBefore + 2816u);
    EXPECT_EQ(loaded.capacity(), usedBefore + 2560u);
    EXPECT_EQ(names(loaded), (std::vector<std::string>{"a.bmp", "b.bmp"}));
}

// The pointers become std::string in field(), so a name here ends at its first NUL. The label has
// to be a valid test name: letters and digits, without spaces.
struct NameOrderCase {
    const char* label;  // the case's name in the test list
    const char* first;
    const char* second;
    int sign;  // expected sign of compareNames(first, second)
};

class NameOrder : public ::testing::TestWithParam<NameOrderCase> {};

TEST_P(NameOrder, IsUnsignedByteOrderWithEmptyNamesLast) {
    const auto& c = GetParam();
    const auto a = field(c.first);
    const auto b = field(c.second);
    const int result = TableImage::compareNames(a.data(), b.data());
    // Only the sign is compared, as the size of a nonzero result is not part of the contract.
    EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.first << " vs " << c.second;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NameOrder,
    ::testing::Values(NameOrderCase{"UpperCaseFirst", "A.bmp", "a.bmp", -1},
                      NameOrderCase{"PrefixFirst", "abc", "abcd", -1},
                      NameOrderCase{"ShiftJisLeadBytesAfterAscii", "z.bmp", "\x83\x65.bmp", -1},
                      NameOrderCase{"EmptyNameLast", "", "a", 1},
                      NameOrderCase{"NameBeforeEmpty", "a", "", -1},
                      NameOrderCase{"TwoEmptyNamesEqual", "", "", 0},
                      NameOrderCase{"SameNamesEqual", "same", "same", 0},
                      NameOrderCase{"BytesCompareUnsigned", "\xFF", "\x7F", 1}),
    [](const ::testing::TestParamInfo<NameOrderCase>& info) { return std::string(info.param.label); });

TEST(TableImage, FindByNameIsExactAndCaseSensitive) {
    TableImage table = TableImage::newEmpty();
    addMember(table, "tex.bmp", 0, 1);
    addMember(table, "Tex.bmp", 0, 2);
    EXPECT_EQ(table.entryCount(), 2u);
    EXPECT_EQ(table.storedLength(table.findByName("tex.bmp")), 1u);
    EXPECT_EQ(table.storedLength(table.findByName("Tex.bmp")), 2u);
    EXPECT_EQ(table.findByName("TEX.BMP"), -1);
    EXPECT_EQ(table.findByName("tex.bm"), -1);
    EXPECT_EQ(table.findByName("tex.bmp.x"), -1);
}

TEST(TableImage, NamesAreCutToSixtyThreeBytes) {
    TableImage table = TableImage::newEmpty();
    const std::string longName(70, 'n');
    addMember(table, longName, 0, 1);
    EXPECT_EQ(table.name(0), longName.substr(0, 63));
    EXPECT_EQ(table.findByName(longName.substr(0, 63)), 0);
}

TEST(TableImage, SortAndReindexKeepsBucketsConsistentAndDropsDeletedEntries) {
    TableImage table = TableImage::newEmpty();
    for (const char* n : {"b2", "a1", "c3", "a0", "B9", "\x82\xA0x"}) addMember(table, n, 0, 1);
    // Upper case sorts before lower case and the 0x82 lead byte after both, so 'B' takes record 0,
    // 'a' records 1 and 2, and 0x82 record 5. Slot 'a' therefore holds offset 80.
    EXPECT_EQ(names(table), (std::vector<std::string>{"B9", "a0", "a1", "b2", "c3", "\x82\xA0x"}));
    EXPECT_EQ(slotOffset(table, 'a') / 80, 1u);
    EXPECT_EQ(slotCount(table, 'a'), 2u);
    EXPECT_EQ(slotOffset(table, 0x82) / 80, 5u);
    EXPECT_EQ(slotCount(table, 0), 0u);
    EXPECT_EQ(slotOffset(table, 0), 0u);

    table.markDeleted(table.findByName("a1"));
    table.markDeleted(table.findByName("B9"));
    EXPECT_EQ(table.entryCount(), 6u) << "counts change only when sorted";
    table.sortAndReindex();
    // The argument is the number of records marked since the last release. Sorting has already
    // moved them behind the live ones, because an empty name orders last, so they can be cut off
    // the end.
    table.releaseRemoved(2);
    EXPECT_EQ(names(table), (std::vector<std::string>{"a0", "b2", "c3", "\x82\xA0x"}));
    EXPECT_EQ(table.used(), 2048u + 4 * 80);
    EXPECT_EQ(slotCount(table, 'B'), 0u);
    // The removed records stay in the block behind the counted ones.
    const std::uint8_t* behind = table.block().data() + 2048 + 4 * 80;
    EXPECT_EQ(behind[16], 0);
    // The first word still reads 80, equal to the record stride: removal empties the name but does
    // not wipe the rest of the record.
    EXPECT_EQ(archive::readLe32(behind), 80u);
}

TEST(TableImage, StagedPathsMoveWithTheirRecordsWhenSorted) {
    TableImage table = TableImage::newEmpty();
    addMember(table, "m.bmp", 0, 3, "/tmp/Temp/Te00000.$$$");
    addMember(table, "c.bmp", 40, 4);
    addMember(table, "a.bmp", 0, 5, "/tmp/Temp/Te00001.$$$");
    EXPECT_EQ(table.stagedPath(table.findByName("m.bmp")), "/tmp/Temp/Te00000.$$$");
    EXPECT_EQ(table.stagedPath(table.findByName("a.bmp")), "/tmp/Temp/Te00001.$$$");
    EXPECT_EQ(table.stagedPath(table.findByName("c.bmp")), "");
    EXPECT_TRUE(table.hasStagedFiles());
    // The record's own 32-bit field stays 0: the path lives beside the records.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(archive::readLe32(table.block().data() + 2048 + 80 * i + 12), 0u);
    // A removal before a staged record moves the record up, its path with it.
    table.markDeleted(table.findByName("c.bmp"));
    table.sortAndReindex();
    table.releaseRemoved(1);
    EXPECT_EQ(names(table), (std::vector<std::string>{"a.bmp", "m.bmp"}));
    EXPECT_EQ(table.stagedPath(1), "/tmp/Temp/Te00000.$$$");
    table.markDeleted(table.findByName("m.bmp"));
    table.sortAndReindex();
    table.releaseRemoved(1);
    EXPECT_EQ(table.stagedPath(table.findByName("a.bmp")), "/tmp/Temp/Te00001.$$$");
    // Index 1 held the removed m.bmp. Its path must go too, or a record later placed there could
    // inherit it.
    EXPECT_EQ(table.stagedPath(1), "");
}

// Read as signed, 0x80000000 would be negative and win over 0x7FFFFFFF.
TEST(TableImage, MinPackOffsetComparesUnsigned) {
    TableImage table = TableImage::newEmpty();
    addMember(table, "hi", 0x80000000u, 1);
    addMember(table, "lo", 0x7FFFFFFFu, 1);
    EXPECT_EQ(table.minPackOffset(), 0x7FFFFFFFu);
}

TEST(TableImage, NameFieldWithoutNulEndsAtSixtyFourBytes) {
    TableImage built = TableImage::newEmpty();
    addMember(built, "x", 0, 1);
    std::vector<std::uint8_t> plain(built.block().begin(), built.block().end());
    // Appending cuts names to 63 bytes, so a field with all 64 bytes filled has to be written
    // straight into the raw block.
    std::memset(plain.data() + 2048 + 16, 'q', 64);  // no terminating NUL
    // The record is moved from slot 'x' to slot 'q' by hand. Changing the low byte is enough for
    // counts of 0 and 1, and the offset of 'q' can stay 0 because this is the first record.
    plain[8 * 'x' + 4] = 0;
    plain[8 * 'q' + 4] = 1;
    TableImage loaded = TableImage::fromDecoded(plain);
    EXPECT_EQ(loaded.name(0), std::string(64, 'q'));
    EXPECT_EQ(loaded.findByName(std::string(64, 'q')), 0);
    EXPECT_EQ(loaded.findByName(std::string(63, 'q')), -1);
}
