#pragma once
// The table of an archive in memory: one flat little-endian block, exactly the plain
// bytes of a table file.
//
//   bytes 0..2047    256 bucket slots of 8 bytes (bucket offset, bucket count); slot c
//                    belongs to the names whose first byte is c
//   bytes 2048..     80-byte entry records: record size, pack offset, stored length,
//                    staged-file field (always 0 here), 64-byte NUL-terminated name
//
// The entry count is the sum of the bucket counts. used() is 2048 + 80 * count while
// the table is consistent; capacity() >= used(), and the block always holds 256 bytes
// past the capacity, because a save encodes used() + 256 bytes.
//
// The path of a member's staged file is kept beside the records (the record's own
// field stays 0), indexed like the records, and moves with its record when sorted.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace archive {

constexpr std::uint32_t kBucketAreaSize = 2048;
constexpr std::uint32_t kRecordSize = 80;
constexpr std::uint32_t kNameFieldSize = 64;
constexpr std::uint32_t kMaxNameBytes = 63;
constexpr std::uint32_t kSlackBytes = 256;
constexpr std::uint32_t kNewTableBlockSize = 4864;
constexpr std::uint32_t kNewTableCapacity = 4608;
constexpr std::uint32_t kGrowthBlockExtra = 2816;
constexpr std::uint32_t kGrowthCapacityExtra = 2560;

// What a table that loads may still hold wrong, as TableImage::problems() finds it.
// Every field has its default, so a problem is written as its kind and the fields that
// kind concerns ({Kind::OutOfOrder, record}).
struct TableProblem {
    enum class Kind {
        EmptyName,       // `record` has an empty name
        NameWithoutEnd,  // `record`'s name field has no end byte
        BucketCount,     // `bucket` counts `stored` records; `expected` names begin with its byte
        BucketOffset,    // `bucket` points at `stored`; the counts before it give `expected`
        OutOfOrder,      // `record` stands out of name order after the record before it
        NameRepeated,    // `name` is borne by every record of `records`
    };
    Kind kind;
    int record = -1;
    unsigned bucket = 0;
    std::uint64_t stored = 0;
    std::uint64_t expected = 0;
    std::string name{};
    std::vector<int> records{};
};

class TableImage {
public:
    // A new, empty table: 4864 zero bytes, used 2048, capacity 4608.
    // Throws std::bad_alloc when the memory cannot be had.
    static TableImage newEmpty();
    // A loaded table: takes the decoded block (plain length + 256 bytes) and sets used
    // and capacity to 2048 + 80 * entry count. The caller has checked that the block
    // holds that many records plus the 256 bytes.
    static TableImage fromDecoded(std::vector<std::uint8_t> block);

    std::uint32_t used() const { return used_; }
    std::uint32_t capacity() const { return capacity_; }
    const std::vector<std::uint8_t>& block() const { return block_; }

    // Sum of the 256 bucket counts (a 64-bit sum: a damaged table may claim more).
    std::uint64_t entryCount() const;
    // Index of the first record, in table order, whose name equals `name` byte for
    // byte; -1 when none.
    int findByName(const std::string& name) const;
    // Sorts the counted records by name order (unsigned bytes, empty names last) and
    // recomputes all bucket slots. Records with an empty name drop out of the count.
    void sortAndReindex();
    // Makes room for one more record; false when the larger block cannot be had (the
    // table is then unchanged).
    bool grow();
    // After a successful grow(): adds a record for `name` (at most 63 bytes kept) just
    // after the counted ones and returns its index. Bucket offsets are stale until the
    // caller runs sortAndReindex().
    int append(const std::string& name);
    // Lowers used() by 80 for each record that a removal took out of the count.
    void releaseRemoved(std::uint32_t removedCount);

    // Record accessors, for records 0 .. entryCount() - 1.
    std::string name(int index) const;
    // The same bytes, read in place (valid until the table changes).
    std::string_view nameView(int index) const;
    std::uint32_t packOffset(int index) const;
    void setPackOffset(int index, std::uint32_t offset);
    std::uint32_t storedLength(int index) const;
    void setStoredLength(int index, std::uint32_t length);
    void setName(int index, const std::string& name);
    // Marks the record deleted (first name byte 0); it keeps its place until sorted.
    void markDeleted(int index);

    // Staged-file reference: "" when the member's bytes are in the source pack.
    const std::string& stagedPath(int index) const;
    void setStagedPath(int index, std::string path);
    bool hasStagedFiles() const;

    // Smallest pack offset over all records (unsigned); 0 when there are none.
    std::uint32_t minPackOffset() const;

    // The name order of two name fields: negative, 0 or positive.
    static int compareNames(const std::uint8_t* a, const std::uint8_t* b);

    // Everything a loaded table may hold that loading does not refuse (and that no
    // table this program writes holds), in this order: names (by record), bucket slots
    // (count, then offset, by slot), records out of name order, and names borne by
    // more than one record (in byte order of the names).
    std::vector<TableProblem> problems() const;

private:
    TableImage() = default;
    std::uint8_t* record(int index) { return block_.data() + kBucketAreaSize + kRecordSize * std::size_t(index); }
    const std::uint8_t* record(int index) const { return block_.data() + kBucketAreaSize + kRecordSize * std::size_t(index); }
    void ensureStagedSlots(std::size_t count);

    std::vector<std::uint8_t> block_;
    std::uint32_t used_ = 0;
    std::uint32_t capacity_ = 0;
    // Whether the first `count` records with names are in name order (removed ones
    // aside), and the pass that then moves the removed records last, keeping the
    // others' order.
    bool inOrderButRemoved(int count) const;
    void moveRemovedLast(int count);

    std::vector<std::string> staged_;  // parallel to the records; may be shorter
};

std::uint32_t readLe32(const std::uint8_t* p);
void writeLe32(std::uint8_t* p, std::uint32_t value);

}  // namespace archive
