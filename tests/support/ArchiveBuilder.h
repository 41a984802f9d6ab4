#pragma once
// Builds small archive pairs on disk for tests, with the core's own table and codec,
// and reads them back.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "archive/codec.h"
#include "archive/table.h"
#include "archive/table_file.h"

namespace testsupport {

struct Member {
    std::string name;   // raw CP932 bytes
    std::string bytes;
};

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes `table` as it is (records, offsets and all) into a table file, LZSS-encoded
// with the current settings.
inline void writeTable(const std::string& tablePath, const archive::TableImage& table) {
    const std::size_t n = table.used() + archive::kSlackBytes;
    std::vector<std::uint8_t> out(archive::lzssEncodeBound(n));
    const std::size_t size = archive::encodeLzss(table.block().data(), n, out.data());
    writeFile(tablePath, std::string(reinterpret_cast<const char*>(out.data()), size));
}

// Writes NAME.tbl and NAME.pp: the members back to back in name order after
// `leadingSpan` bytes, the table sorted and LZSS-encoded with the current settings.
inline void writeArchive(const std::string& tablePath, const std::vector<Member>& members,
                         const std::string& leadingSpan = {}) {
    archive::TableImage table = archive::TableImage::newEmpty();
    for (const auto& m : members) {
        table.grow();
        const int i = table.append(m.name);
        table.setStoredLength(i, std::uint32_t(m.bytes.size()));
    }
    table.sortAndReindex();
    std::string pack = leadingSpan;
    for (int i = 0; i < int(table.entryCount()); ++i) {
        for (const auto& m : members) {
            if (m.name.substr(0, archive::kMaxNameBytes) == table.name(i)) {
                table.setPackOffset(i, std::uint32_t(pack.size()));
                pack += m.bytes;
                break;
            }
        }
    }
    writeTable(tablePath, table);
    std::string packPath = tablePath.substr(0, tablePath.rfind('.')) + ".pp";
    writeFile(packPath, pack);
}

// Loads a pair and returns its members (name, bytes) in table order.
inline std::vector<Member> readArchive(const std::string& tablePath) {
    archive::LoadResult loaded = archive::loadTableFile(tablePath);
    std::vector<Member> members;
    if (loaded.failure) return members;
    const std::string pack = readFile(tablePath.substr(0, tablePath.rfind('.')) + ".pp");
    for (int i = 0; i < int(loaded.table.entryCount()); ++i) {
        const std::uint64_t offset = loaded.table.packOffset(i);
        const std::uint64_t length = loaded.table.storedLength(i);
        members.push_back({loaded.table.name(i),
                           offset + length <= pack.size() ? pack.substr(offset, length) : std::string("<outside pack>")});
    }
    return members;
}

inline bool operator==(const Member& a, const Member& b) { return a.name == b.name && a.bytes == b.bytes; }

}  // namespace testsupport
