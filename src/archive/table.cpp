#include "archive/table.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <numeric>

namespace archive {

namespace {

// Within an 80-byte record: record size, pack offset, stored length, staged-file field,
// then the 64-byte name field.
constexpr std::size_t kStagedFieldOffset = 12;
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
    // A loaded table starts with no staged files, whatever the records' staged-file
    // fields hold: the references are kept apart from the records, and the field
    // itself is 0 in memory so that a save writes 0 there.
    const std::uint64_t count = table.entryCount();
    for (std::uint64_t i = 0; i < count; ++i) {
        std::uint8_t* field = table.block_.data() + kBucketAreaSize + kRecordSize * i + kStagedFieldOffset;
        std::fill(field, field + 4, std::uint8_t(0));
    }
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

bool TableImage::inOrderButRemoved(int count) const {
    const std::uint8_t* previous = nullptr;
    for (int i = 0; i < count; ++i) {
        const std::uint8_t* field = record(i) + kNameOffset;
        if (field[0] == 0) continue;
        if (previous && compareNames(previous, field) > 0) return false;
        previous = field;
    }
    return true;
}

void TableImage::moveRemovedLast(int count) {
    // Every allocation comes before the first record moves, so running out of memory
    // leaves the table whole.
    const bool anyStaged = hasStagedFiles();
    if (anyStaged) ensureStagedSlots(count);
    std::size_t removedCount = 0;
    for (int i = 0; i < count; ++i)
        if (record(i)[kNameOffset] == 0) ++removedCount;
    // The removed records keep their bytes and their order behind the others, as the
    // sort leaves them (only their first name byte is cleared).
    std::vector<std::uint8_t> removed;
    removed.reserve(removedCount * kRecordSize);
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        if (record(i)[kNameOffset] == 0) {
            removed.insert(removed.end(), record(i), record(i) + kRecordSize);
            if (anyStaged) staged_[i].clear();
            continue;
        }
        if (kept != i) {
            std::memcpy(record(kept), record(i), kRecordSize);
            if (anyStaged) staged_[kept] = std::move(staged_[i]);
        }
        ++kept;
    }
    if (!removed.empty()) std::memcpy(record(kept), removed.data(), removed.size());
}

void TableImage::sortAndReindex() {
    const int count = int(entryCount());
    if (count > 1 && inOrderButRemoved(count)) {
        // The usual case after a removal: the records left are in order already, and a
        // compaction moves the removed ones last as the sort would, in one pass.
        moveRemovedLast(count);
    } else if (count > 1) {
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

std::string_view TableImage::nameView(int index) const {
    const std::uint8_t* field = record(index) + kNameOffset;
    return std::string_view(reinterpret_cast<const char*>(field), nameLength(field));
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

std::vector<TableProblem> TableImage::problems() const {
    std::vector<TableProblem> found;
    const int count = int(entryCount());
    const auto field = [this](int i) { return record(i) + kNameOffset; };
    for (int i = 0; i < count; ++i) {
        if (field(i)[0] == 0) found.push_back({TableProblem::Kind::EmptyName, i});
        else if (!std::memchr(field(i), 0, kNameFieldSize)) found.push_back({TableProblem::Kind::NameWithoutEnd, i});
    }
    // Each slot counts the records whose name begins with its byte, and points at the
    // first of them: 80 times the records of the slots before it.
    std::uint32_t counted[256] = {};
    for (int i = 0; i < count; ++i) ++counted[field(i)[0]];
    std::uint64_t expectedOffset = 0;
    for (unsigned slot = 0; slot < 256; ++slot) {
        const std::uint32_t offset = readLe32(block_.data() + 8 * slot);
        const std::uint32_t slotCount = readLe32(block_.data() + 8 * slot + 4);
        if (slotCount != counted[slot]) {
            TableProblem problem{TableProblem::Kind::BucketCount};
            problem.bucket = slot;
            problem.stored = slotCount;
            problem.expected = counted[slot];
            found.push_back(problem);
        }
        if (offset != expectedOffset) {
            TableProblem problem{TableProblem::Kind::BucketOffset};
            problem.bucket = slot;
            problem.stored = offset;
            problem.expected = expectedOffset;
            found.push_back(problem);
        }
        expectedOffset += std::uint64_t(kRecordSize) * slotCount;
    }
    for (int i = 1; i < count; ++i)
        if (compareNames(field(i - 1), field(i)) > 0) found.push_back({TableProblem::Kind::OutOfOrder, i});
    std::map<std::string, std::vector<int>> bearers;
    for (int i = 0; i < count; ++i)
        if (field(i)[0] != 0) bearers[name(i)].push_back(i);
    for (auto& [bytes, records] : bearers) {
        if (records.size() < 2) continue;
        TableProblem problem{TableProblem::Kind::NameRepeated};
        problem.name = bytes;
        problem.records = std::move(records);
        found.push_back(std::move(problem));
    }
    return found;
}

}  // namespace archive
