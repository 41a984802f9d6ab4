#pragma once
// Small archive pairs built on disk for tests with the core's own table and codec, and
// read back: members given as (name, bytes), a pack laid out with an optional leading
// span, gaps and a member order of its own. Free of GoogleTest and Qt; a builder that
// is asked for something impossible throws, which fails the test that asked.

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "archive/codec.h"
#include "archive/pair_files.h"
#include "archive/table.h"
#include "archive/table_file.h"
#include "archive/workspace.h"
#include "support/TempFolder.h"

namespace testsupport {

struct Member {
    std::string name;  // raw CP932 bytes
    std::string bytes;
};

inline bool operator==(const Member& a, const Member& b) { return a.name == b.name && a.bytes == b.bytes; }

inline std::string toString(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Bytes that tell their position apart: a pattern seeded per member.
inline std::string patternBytes(std::size_t length, unsigned seed) {
    std::string bytes(length, '\0');
    std::uint32_t state = seed * 2654435761u + 1;
    for (auto& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = char(state >> 24);
    }
    return bytes;
}

// The codec the tests' archives are written and read with: one per test program, as a
// front-end's workspace holds one per run.
inline archive::Codec& codec() {
    static archive::Codec testCodec;
    return testCodec;
}

// Non-zero mask codes for the whole test, so that masking is exercised; the previous
// settings come back afterwards.
class ScopedMasks {
public:
    ScopedMasks() : saved_(codec().settings()) {
        codec().settings().masks.LengthCode = 0x5A17C3E1u;
        codec().settings().masks.BodyCode = 0x9E3779B9u;
    }
    ~ScopedMasks() { codec().settings() = saved_; }
    ScopedMasks(const ScopedMasks&) = delete;
    ScopedMasks& operator=(const ScopedMasks&) = delete;

private:
    archive::CodecSettings saved_;
};

struct PackLayout {
    std::string leading;                 // bytes in front of the members
    std::vector<std::string> packOrder;  // member names in pack order; empty: table order
    std::size_t gap = 0;                 // filler bytes after each member
};

struct BuiltArchive {
    archive::TableImage table = archive::TableImage::newEmpty();
    std::string pack;
};

// A sorted, reindexed table of the members and a pack laid out as asked. A name
// longer than a record holds is cut as the table cuts it.
inline BuiltArchive buildArchive(const std::vector<Member>& members, const PackLayout& layout = {}) {
    BuiltArchive built;
    for (const Member& member : members) {
        if (!built.table.grow()) throw std::logic_error("the test table cannot grow");
        const int index = built.table.append(member.name);
        built.table.setStoredLength(index, std::uint32_t(member.bytes.size()));
    }
    built.table.sortAndReindex();

    std::vector<std::string> order = layout.packOrder;
    if (order.empty())
        for (int i = 0; i < int(built.table.entryCount()); ++i) order.push_back(built.table.name(i));
    built.pack = layout.leading;
    for (const std::string& name : order) {
        const int index = built.table.findByName(name);
        const Member* member = nullptr;
        for (const Member& m : members)
            if (m.name.substr(0, archive::kMaxNameBytes) == name) member = &m;
        if (index < 0 || member == nullptr) throw std::logic_error("no member " + name + " to lay out");
        built.table.setPackOffset(index, std::uint32_t(built.pack.size()));
        built.pack += member->bytes;
        built.pack += std::string(layout.gap, '\xEE');
    }
    return built;
}

// An encoded block of `n` plain bytes, LZSS or literal, with the current settings.
inline std::string encodeBytes(const std::uint8_t* plain, std::size_t n, bool lzss) {
    std::vector<std::uint8_t> out(std::max(archive::lzssEncodeBound(n), archive::literalEncodeBound(n)));
    const std::size_t size = lzss ? codec().encodeLzss(plain, n, out.data()) : codec().encodeLiteral(plain, n, out.data());
    return std::string(out.begin(), out.begin() + std::ptrdiff_t(size));
}

// The encoded table file: the used bytes and the 256 after them.
inline std::string encodeTable(const archive::TableImage& table, bool lzss = true) {
    return encodeBytes(table.block().data(), table.used() + archive::kSlackBytes, lzss);
}

// Writes `table` as it is (records, offsets and all) into a table file.
inline void writeTable(const std::string& tablePath, const archive::TableImage& table, bool lzss = true) {
    writeFile(tablePath, encodeTable(table, lzss));
}

// The pack beside a table file: NAME.pp for NAME.tbl.
inline std::string packPathOf(const std::string& tablePath) {
    return tablePath.substr(0, tablePath.rfind('.')) + ".pp";
}

// Writes NAME.tbl and NAME.pp for `tablePath`.
inline void writePair(const std::string& tablePath, const BuiltArchive& built, bool lzss = true) {
    writeTable(tablePath, built.table, lzss);
    writeFile(packPathOf(tablePath), built.pack);
}

// Writes NAME.tbl and NAME.pp: the members back to back in name order after
// `leadingSpan` bytes, the table sorted and LZSS-encoded with the current settings.
inline void writeArchive(const std::string& tablePath, const std::vector<Member>& members,
                         const std::string& leadingSpan = {}) {
    writePair(tablePath, buildArchive(members, PackLayout{leadingSpan, {}, 0}));
}

// A pair as the core loads it: the members (name, bytes) in table order; nullopt when
// the table does not load. A member reaching past the pack reads "<outside the pack>".
inline std::optional<std::vector<Member>> loadArchive(const std::string& tablePath) {
    const archive::LoadResult loaded = archive::loadTableFile(tablePath, codec());
    if (loaded.failure) return std::nullopt;
    // The pack the core takes for the table's: in any letter case, as a pair copied
    // from Windows spells it.
    const std::string pack = readFile(archive::packPathFor(tablePath));
    std::vector<Member> members;
    for (int i = 0; i < int(loaded.table.entryCount()); ++i) {
        const std::uint64_t offset = loaded.table.packOffset(i);
        const std::uint64_t length = loaded.table.storedLength(i);
        members.push_back({loaded.table.name(i),
                           offset + length <= pack.size() ? pack.substr(offset, length) : std::string("<outside the pack>")});
    }
    return members;
}

// The members of a pair in table order; none when the table does not load.
inline std::vector<Member> readArchive(const std::string& tablePath) {
    return loadArchive(tablePath).value_or(std::vector<Member>{});
}

// An archive as loaded, for comparing whole archives: (name, bytes) of each member in
// table order; nullopt when there is no archive (the table does not load).
using Contents = std::optional<std::vector<std::pair<std::string, std::string>>>;

inline Contents contentsOf(const std::vector<Member>& members) {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const auto& m : members) pairs.emplace_back(m.name, m.bytes);
    return pairs;
}

// The pair of `tablePath` as the core loads it (recovering a stopped save first).
inline Contents readPair(const std::string& tablePath) {
    const auto loaded = loadArchive(tablePath);
    if (!loaded) return std::nullopt;
    return contentsOf(*loaded);
}

// A workspace whose codec reads and writes tables as codec() does when it is made, in
// `programFolder` (its staging folder is Temp/ there), or in a temporary folder of its
// own.
class TestWorkspace {
public:
    TestWorkspace() : TestWorkspace(std::string()) {}
    explicit TestWorkspace(const std::string& programFolder)
        : workspace_(programFolder.empty() ? (own_.emplace(), own_->folder()) : programFolder, "morapack.ini") {
        workspace_.codec().settings() = codec().settings();
    }
    archive::Workspace& get() { return workspace_; }
    operator archive::Workspace&() { return workspace_; }
    const std::string& stagingFolder() const { return workspace_.stagingFolder(); }

private:
    std::optional<TempFolder> own_;
    archive::Workspace workspace_;
};

using Entry = std::tuple<std::string, std::uint32_t, std::uint32_t>;  // name, offset, length

inline std::vector<Entry> entriesOf(const archive::TableImage& table) {
    std::vector<Entry> entries;
    for (int i = 0; i < int(table.entryCount()); ++i)
        entries.emplace_back(table.name(i), table.packOffset(i), table.storedLength(i));
    return entries;
}

// The bytes of record `index` as the pack holds them.
inline std::string memberBytes(const std::string& pack, const archive::TableImage& table, int index) {
    return pack.substr(table.packOffset(index), table.storedLength(index));
}

// Which file a path names and when it was last written: equal stamps mean the file
// was neither replaced nor written.
struct FileStamp {
    ino_t inode = 0;
    std::int64_t mtimeNs = 0;
    bool operator==(const FileStamp& other) const { return inode == other.inode && mtimeNs == other.mtimeNs; }
};

inline FileStamp stampOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    return FileStamp{st.st_ino, std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

}  // namespace testsupport
