// Writes the seed corpus of the two fuzz targets into OUTDIR/table and OUTDIR/decode:
// tables written by both encoders under every settings variant of the targets (no
// masks, masks, masks with a small ring start), then damaged copies of some of them
// (cut short, bits flipped, a wrong length word, bucket counts that claim too much),
// and for the decoder a few hand-made streams at its edges. The output is the same on
// every run, so a replay failure can be reproduced from the file name. The seeds of the
// input targets go to OUTDIR/content, OUTDIR/ini, OUTDIR/registry and OUTDIR/drives
// (input_seeds.cpp).
//
//   fuzz_make_corpus OUTDIR

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive/codec.h"
#include "archive/table.h"
#include "fuzz_targets.h"
#include "input_seeds.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Member {
    std::string name;
    std::uint32_t offset;
    std::uint32_t length;
};

std::vector<std::vector<Member>> memberSets() {
    std::vector<std::vector<Member>> sets;
    sets.push_back({});
    sets.push_back({{"a.bmp", 0, 10}});
    sets.push_back({
        {"texture.bmp", 16, 100},
        {"Mesh.x", 116, 7},
        {"\x82\xa0\x82\xa2.wav", 123, 0},  // a Shift-JIS name
        {std::string(63, 'n'), 123, 1},     // the longest name
        {"mesh.x", 124, 4096},
    });
    std::vector<Member> many;
    std::uint32_t offset = 0;
    for (int i = 0; i < 40; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "tex%02d.bmp", i);
        many.push_back({name, offset, std::uint32_t(i * 37 + 1)});
        offset += std::uint32_t(i * 37 + 1);
    }
    sets.push_back(many);
    // Names that begin with bytes 1 and 2: the table then does not begin with 18 zero
    // bytes, so the LZSS encoder has no zero-start match.
    sets.push_back({{"\x01" "first", 0, 3}, {"\x02" "second", 3, 5}, {"z", 8, 1}});
    return sets;
}

archive::TableImage tableOf(const std::vector<Member>& members) {
    archive::TableImage table = archive::TableImage::newEmpty();
    for (const Member& m : members) {
        table.grow();
        const int i = table.append(m.name);
        table.setPackOffset(i, m.offset);
        table.setStoredLength(i, m.length);
    }
    table.sortAndReindex();
    return table;
}

Bytes encode(const std::uint8_t* plain, std::size_t n, bool lzss) {
    Bytes out(std::max(archive::lzssEncodeBound(n), archive::literalEncodeBound(n)));
    const std::size_t size = lzss ? fuzzing::codec().encodeLzss(plain, n, out.data()) : fuzzing::codec().encodeLiteral(plain, n, out.data());
    out.resize(size);
    return out;
}

Bytes encodeTable(const archive::TableImage& table, bool lzss) {
    return encode(table.block().data(), std::size_t(table.used()) + archive::kSlackBytes, lzss);
}

void setPlainLength(Bytes& file, std::uint32_t plain) {
    archive::writeLe32(file.data(), plain ^ fuzzing::codec().settings().masks.LengthCode);
}

class Writer {
public:
    explicit Writer(std::filesystem::path root) : root_(std::move(root)) {
        std::filesystem::create_directories(root_ / "table");
        std::filesystem::create_directories(root_ / "decode");
    }
    // Both targets get every table file; the decoder gets its own streams as well.
    void both(const std::string& name, const Bytes& bytes) {
        write(root_ / "table" / name, bytes);
        write(root_ / "decode" / name, bytes);
    }
    void decodeOnly(const std::string& name, const Bytes& bytes) { write(root_ / "decode" / name, bytes); }
    int count() const { return count_; }

private:
    void write(const std::filesystem::path& path, const Bytes& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            std::exit(1);
        }
        ++count_;
    }
    std::filesystem::path root_;
    int count_ = 0;
};

// A small deterministic generator for the bit flips.
std::uint32_t nextRandom(std::uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
        return 2;
    }
    Writer writer{std::filesystem::path(argv[1])};
    const auto sets = memberSets();
    std::uint32_t random = 12345;

    for (std::size_t v = 0; v < fuzzing::settingsVariants().size(); ++v) {
        fuzzing::codec().settings() = fuzzing::settingsVariants()[v];
        for (std::size_t s = 0; s < sets.size(); ++s) {
            const archive::TableImage table = tableOf(sets[s]);
            for (const bool lzss : {true, false}) {
                const std::string stem = "v" + std::to_string(v) + "-set" + std::to_string(s) + (lzss ? "-lzss" : "-literal");
                const Bytes file = encodeTable(table, lzss);
                writer.both("valid-" + stem + ".tbl", file);

                // Damaged copies of the tables with members, under the first two variants.
                if (s < 2 || v > 1) continue;
                for (const std::size_t cut : {std::size_t(3), std::size_t(4), std::size_t(5), file.size() / 2, file.size() - 1}) {
                    writer.both("trunc" + std::to_string(cut) + "-" + stem + ".tbl", Bytes(file.begin(), file.begin() + cut));
                }
                for (int k = 0; k < 4; ++k) {
                    Bytes flipped = file;
                    const int flips = 1 + k % 3;
                    for (int f = 0; f < flips; ++f) {
                        const std::uint32_t bit = nextRandom(random) % std::uint32_t(flipped.size() * 8);
                        flipped[bit / 8] ^= std::uint8_t(1u << (bit % 8));
                    }
                    writer.both("flip" + std::to_string(k) + "-" + stem + ".tbl", flipped);
                }
                Bytes wrongLength = file;
                setPlainLength(wrongLength, 2047);
                writer.both("short-length-" + stem + ".tbl", wrongLength);
                setPlainLength(wrongLength, 0xFFFFFFFFu);
                writer.both("huge-length-" + stem + ".tbl", wrongLength);
                setPlainLength(wrongLength, table.used() + archive::kSlackBytes + 1000);
                writer.both("long-length-" + stem + ".tbl", wrongLength);
            }
        }
        // Bucket counts that claim more records than the plain bytes hold, and counts
        // whose sum passes 32 bits.
        Bytes plain(archive::kBucketAreaSize + archive::kSlackBytes, 0);
        archive::writeLe32(plain.data() + 'a' * 8 + 4, 4);
        writer.both("overclaim-v" + std::to_string(v) + ".tbl", encode(plain.data(), plain.size(), true));
        for (int slot = 0; slot < 256; ++slot) archive::writeLe32(plain.data() + slot * 8 + 4, 0xFFFFFFFFu);
        writer.both("overflow-v" + std::to_string(v) + ".tbl", encode(plain.data(), plain.size(), false));
    }

    // Streams for the decoder alone (no masks): blocks of 0 to 5 bytes, the densest
    // stream (a zero flag and 8 matches of 18 bytes, over and over), a match whose
    // second byte lies beyond the block, and matches that read ring positions the
    // decode has not written yet.
    fuzzing::codec().settings() = fuzzing::settingsVariants()[0];
    for (std::size_t n = 0; n <= 5; ++n) writer.decodeOnly("tiny" + std::to_string(n), Bytes(n, 0));
    Bytes densest(4, 0);
    for (int group = 0; group < 8; ++group) {
        densest.push_back(0);
        for (int item = 0; item < 8; ++item) {
            densest.push_back(0x00);
            densest.push_back(0x0F);
        }
    }
    setPlainLength(densest, 8 * 144);
    writer.decodeOnly("densest", densest);
    writer.decodeOnly("half-match", Bytes{20, 0, 0, 0, 0xFE, 0xDC});
    writer.decodeOnly("upper-ring", Bytes{40, 0, 0, 0, 0xFC, 0xF0, 0xFF, 0xEE, 0xFF, 'A', 'B'});
    writer.decodeOnly("self-repeat", Bytes{22, 0, 0, 0, 0xF7, 'a', 'b', 'c', 0xEE, 0xFF, 'X'});

    const int inputSeeds = fuzzing::writeInputSeeds(std::filesystem::path(argv[1]));
    std::printf("%d corpus files written to %s\n", writer.count() + inputSeeds, argv[1]);
    return 0;
}
