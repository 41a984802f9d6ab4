#include "archive/table.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace archive {

namespace {

constexpr std::size_t kNameOffset = 16;
constexpr std::size_t kPackOffsetOffset = 4;
constexpr std::size_t kLengthOffset = 8;

const std::string kNoPath;

// A loaded name field need not hold a NUL; it never reaches past its 64 bytes.
std::size_t nameLength(const std::uint8_t* field) {
    const void* nul = std::memchr(field, 0, kNameFieldSize);
    return nul ? static_cast<const std::uint8_t*>(nul) - field : kNameFieldSize;
}

}  // namespace

std::uint32_t readLe32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

void writeLe32(std::uint8_t* p, std::uint32_t value) {
    p[0] = std::uint8_t(value);
    p[1] = std::uint8_t(value >> 8);
    p[2] = std::uint8_t(value >> 16);
    p[3] = std::uint8_t(value >> 24);
}

TableImage TableImage::newEmpty() {
    TableImage table;
    table.block_.assign(kNewTableBlockSize, 0);
    table.used_ = kBucketAreaSize;
    table.capacity_ = kNewTableCapacity;
    return table;
}

TableImage TableImage::fromDecoded(std::vector<std::uint8_t> block) {
    TableImage table;
    table.block_ = std::move(block);
    // A freshly loaded table has no spare room: the first append moves it.
    const std::uint64_t used = kBucketAreaSize + kRecordSize * table.entryCount();
    table.used_ = static_cast<std::uint32_t>(used);
    table.capacity_ = table.used_;
    return table;
}

std::uint64_t TableImage::entryCount() const {
    std::uint64_t count = 0;
    for (int slot = 0; slot < 256; ++slot) count += readLe32(block_.data() + 8 * slot + 4);
    return count;
}

int TableImage::findByName(const std::string& name) const {
    const std::uint64_t count = entryCount();
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint8_t* field = record(int(i)) + kNameOffset;
        const std::size_t length = nameLength(field);
        if (length == name.size() && std::memcmp(field, name.data(), length) == 0) return int(i);
    }
    return -1;
}

int TableImage::compareNames(const std::uint8_t* a, const std::uint8_t* b) {
    const bool aEmpty = a[0] == 0;
    const bool bEmpty = b[0] == 0;
    if (aEmpty) return bEmpty ? 0 : 1;
    if (bEmpty) return -1;
    // Unsigned byte order; a name that ends first comes first (its NUL is the
    // smallest byte). Fields without a NUL end after 64 bytes.
    const std::size_t lengthA = nameLength(a);
    const std::size_t lengthB = nameLength(b);
    const int common = std::memcmp(a, b, std::min(lengthA, lengthB));
    if (common != 0) return common;
    return lengthA < lengthB ? -1 : (lengthA > lengthB ? 1 : 0);
}

void TableImage::sortAndReindex() {
    const int count = int(entryCount());
    if (count > 1) {
        std::vector<int> order(count);
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [this](int a, int b) {
            return compareNames(record(a) + kNameOffset, record(b) + kNameOffset) < 0;
        });
        std::vector<std::uint8_t> sorted(std::size_t(count) * kRecordSize);
        std::vector<std::string> sortedPaths;
        const bool anyStaged = hasStagedFiles();
        if (anyStaged) sortedPaths.resize(count);
        for (int i = 0; i < count; ++i) {
            std::memcpy(sorted.data() + std::size_t(i) * kRecordSize, record(order[i]), kRecordSize);
            if (anyStaged && std::size_t(order[i]) < staged_.size())
                sortedPaths[i] = std::move(staged_[order[i]]);
        }
        std::memcpy(record(0), sorted.data(), sorted.size());
        if (anyStaged) {
            ensureStagedSlots(count);
            std::move(sortedPaths.begin(), sortedPaths.end(), staged_.begin());
        }
    }
    std::uint32_t counts[256] = {};
    for (int i = 0; i < count; ++i) {
        const std::uint8_t first = record(i)[kNameOffset];
        if (first != 0) ++counts[first];
    }
    std::uint32_t running = 0;
    for (int slot = 0; slot < 256; ++slot) {
        writeLe32(block_.data() + 8 * slot, running);
        writeLe32(block_.data() + 8 * slot + 4, counts[slot]);
        running += kRecordSize * counts[slot];
    }
}

bool TableImage::grow() {
    if (std::uint64_t(used_) + kRecordSize <= capacity_) return true;
    // The new block holds the used bytes, then zeros: the records behind the counted
    // ones (deleted entries) do not move with it. Resizing in place gives the same
    // bytes while the vector's own storage grows geometrically, so adding many
    // members does not copy the whole table every 32 entries.
    const std::size_t newSize = std::size_t(used_) + kGrowthBlockExtra;
    try {
        if (newSize > block_.capacity()) block_.reserve(std::max(newSize, block_.capacity() * 2));
    } catch (const std::bad_alloc&) {
        try {
            block_.reserve(newSize);
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    std::fill(block_.begin() + used_, block_.end(), std::uint8_t(0));
    block_.resize(newSize, 0);
    capacity_ = used_ + kGrowthCapacityExtra;
    return true;
}

int TableImage::append(const std::string& name) {
    const int index = int(entryCount());
    used_ += kRecordSize;
    std::uint8_t* rec = record(index);
    std::memset(rec, 0, kRecordSize);
    writeLe32(rec, kRecordSize);
    std::memcpy(rec + kNameOffset, name.data(), std::min<std::size_t>(name.size(), kMaxNameBytes));
    std::uint8_t* countField = block_.data() + 8 * rec[kNameOffset] + 4;
    writeLe32(countField, readLe32(countField) + 1);
    if (std::size_t(index) < staged_.size()) staged_[index].clear();
    return index;
}

void TableImage::releaseRemoved(std::uint32_t removedCount) { used_ -= kRecordSize * removedCount; }

std::string TableImage::name(int index) const {
    const std::uint8_t* field = record(index) + kNameOffset;
    return std::string(reinterpret_cast<const char*>(field), nameLength(field));
}

std::uint32_t TableImage::packOffset(int index) const { return readLe32(record(index) + kPackOffsetOffset); }
void TableImage::setPackOffset(int index, std::uint32_t offset) { writeLe32(record(index) + kPackOffsetOffset, offset); }
std::uint32_t TableImage::storedLength(int index) const { return readLe32(record(index) + kLengthOffset); }
void TableImage::setStoredLength(int index, std::uint32_t length) { writeLe32(record(index) + kLengthOffset, length); }

void TableImage::setName(int index, const std::string& name) {
    std::uint8_t* field = record(index) + kNameOffset;
    std::memset(field, 0, kNameFieldSize);
    std::memcpy(field, name.data(), std::min<std::size_t>(name.size(), kMaxNameBytes));
}

void TableImage::markDeleted(int index) {
    record(index)[kNameOffset] = 0;
    if (std::size_t(index) < staged_.size()) staged_[index].clear();
}

const std::string& TableImage::stagedPath(int index) const {
    return std::size_t(index) < staged_.size() ? staged_[index] : kNoPath;
}

void TableImage::setStagedPath(int index, std::string path) {
    ensureStagedSlots(std::size_t(index) + 1);
    staged_[index] = std::move(path);
}

bool TableImage::hasStagedFiles() const {
    return std::any_of(staged_.begin(), staged_.end(), [](const std::string& p) { return !p.empty(); });
}

std::uint32_t TableImage::minPackOffset() const {
    const int count = int(entryCount());
    if (count == 0) return 0;
    std::uint32_t smallest = 0xFFFFFFFFu;
    for (int i = 0; i < count; ++i) smallest = std::min(smallest, packOffset(i));
    return smallest;
}

void TableImage::ensureStagedSlots(std::size_t count) {
    if (staged_.size() < count) staged_.resize(count);
}

}  // namespace archive
