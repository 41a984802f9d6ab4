#pragma once
// Inputs for the codec tests and benchmarks that look like what the program really
// encodes: a table image with its 2048-byte bucket area, 80-byte records with names
// such as "tex_0001.bmp", running pack offsets, small lengths and zero-padded name
// fields, followed by the 256 bytes that travel with every saved table.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace reference {

inline void putLe32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v) {
    for (int b = 0; b < 4; ++b) bytes[at + b] = std::uint8_t(v >> (8 * b));
}

// Distinct member names in the styles a game ships: prefix, number, extension, a few
// with Shift-JIS (CP932) bytes, a few with folder-like parts.
inline std::vector<std::string> makeMemberNames(std::size_t count, std::uint32_t seed) {
    static const char* const prefixes[] = {"tex_", "mdl_", "snd_", "bgm_", "eff_", "ui_",
                                           "chr", "map", "voice\\v", "\x83\x65\x83\x4c\x83\x58\x83\x67_"};
    static const char* const extensions[] = {".bmp", ".tga", ".x", ".wav", ".ogg", ".mpg", ".txt", ".dds"};
    std::mt19937 random(seed);
    std::vector<std::string> names;
    names.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
        const char* prefix = prefixes[random() % (sizeof prefixes / sizeof *prefixes)];
        const char* extension = extensions[random() % (sizeof extensions / sizeof *extensions)];
        char number[16];
        // The index keeps every name distinct; the digits vary the way numbered assets do.
        std::snprintf(number, sizeof number, "%04u", static_cast<unsigned>(k));
        std::string name = std::string(prefix) + number;
        if (random() % 5 == 0) name += "_" + std::to_string(random() % 100);
        name += extension;
        names.push_back(name.substr(0, 63));
    }
    std::sort(names.begin(), names.end(), [](const std::string& x, const std::string& y) {
        return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(),
                                            [](char p, char q) { return std::uint8_t(p) < std::uint8_t(q); });
    });
    return names;
}

// The first used + 256 bytes of a table block holding `count` members, as a save
// encodes them.
inline std::vector<std::uint8_t> makeTableImage(std::size_t count, std::uint32_t seed = 1) {
    const std::vector<std::string> names = makeMemberNames(count, seed);
    std::vector<std::uint8_t> image(2048 + 80 * count + 256, 0);
    std::uint32_t bucketCount[256] = {};
    for (const std::string& name : names) ++bucketCount[std::uint8_t(name[0])];
    std::uint32_t before = 0;
    for (unsigned c = 0; c < 256; ++c) {
        putLe32(image, 8 * c, 80 * before);
        putLe32(image, 8 * c + 4, bucketCount[c]);
        before += bucketCount[c];
    }
    std::mt19937 random(seed * 7919u + 17u);
    std::uint32_t offset = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t at = 2048 + 80 * k;
        // Mostly small members (a few KB), some larger ones.
        const std::uint32_t length = random() % 8 == 0 ? 20000 + random() % 400000 : 100 + random() % 6000;
        putLe32(image, at, 80);
        putLe32(image, at + 4, offset);
        putLe32(image, at + 8, length);
        std::copy(names[k].begin(), names[k].end(), image.begin() + at + 16);
        offset += length;
    }
    return image;
}

}  // namespace reference
