#pragma once
// Tiny archive pairs built on the fly: members given as (name, bytes), a table made
// with TableImage, and a pack laid out with an optional leading span, gaps and a
// member order of its own.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "archive/codec.h"
#include "archive/table.h"

namespace fixture {

// A fresh folder under the system's temp folder, removed with everything in it.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "morapack-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // Entry names in the folder, sorted.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string path_;
};

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out) ADD_FAILURE() << "cannot write " << path;
}

inline std::string toString(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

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

// Non-zero mask codes for the whole test, so that masking is exercised; the previous
// settings come back afterwards.
class ScopedMasks {
public:
    ScopedMasks() : saved_(archive::codecSettings()) {
        archive::codecSettings().masks.LengthCode = 0x5A17C3E1u;
        archive::codecSettings().masks.BodyCode = 0x9E3779B9u;
    }
    ~ScopedMasks() { archive::codecSettings() = saved_; }

private:
    archive::CodecSettings saved_;
};

struct Member {
    std::string name;
    std::string bytes;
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

// A sorted, reindexed table of the members and a pack laid out as asked.
inline BuiltArchive buildArchive(const std::vector<Member>& members, const PackLayout& layout = {}) {
    BuiltArchive built;
    for (const Member& member : members) {
        EXPECT_TRUE(built.table.grow());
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
        EXPECT_GE(index, 0) << name;
        const Member* member = nullptr;
        for (const Member& m : members)
            if (m.name == name) member = &m;
        built.table.setPackOffset(index, std::uint32_t(built.pack.size()));
        built.pack += member->bytes;
        built.pack += std::string(layout.gap, '\xEE');
    }
    return built;
}

// An encoded block of `n` plain bytes.
inline std::string encodeBytes(const std::uint8_t* plain, std::size_t n, bool lzss) {
    std::vector<std::uint8_t> out(std::max(archive::lzssEncodeBound(n), archive::literalEncodeBound(n)));
    const std::size_t size = lzss ? archive::encodeLzss(plain, n, out.data()) : archive::encodeLiteral(plain, n, out.data());
    return std::string(out.begin(), out.begin() + std::ptrdiff_t(size));
}

// The encoded table file: the used bytes and the 256 after them.
inline std::string encodeTable(const archive::TableImage& table, bool lzss) {
    return encodeBytes(table.block().data(), table.used() + archive::kSlackBytes, lzss);
}

// Writes NAME.tbl and NAME.pp for `tablePath`.
inline void writePair(const std::string& tablePath, const BuiltArchive& built, bool lzss = true) {
    writeFile(tablePath, encodeTable(built.table, lzss));
    writeFile(tablePath.substr(0, tablePath.rfind('.')) + ".pp", built.pack);
}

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

}  // namespace fixture
