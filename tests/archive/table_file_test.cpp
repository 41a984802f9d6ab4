// Loading table files: both encoders, malformed files refused cleanly, files that
// cannot be opened, and the sibling paths of a table.

#include "archive/table_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>

#include "archive/codec.h"
#include "support/ArchiveBuilder.h"
#include "platform/fault_injection.h"
#include "platform/locked_file.h"

namespace {

using archive::ErrorCode;
using archive::Failure;
using archive::Operation;
using testsupport::Member;

const std::vector<Member> kMembers = {
    {"texture.bmp", "0123456789"},
    {"Mesh.x", "mesh bytes"},
    {"\x82\xa0\x82\xa2.wav", "sound"},  // a Shift-JIS name
    {"a", ""},
    {"mesh.x", "lower-case twin"},
};

std::vector<std::uint8_t> bytesOf(const std::string& text) { return std::vector<std::uint8_t>(text.begin(), text.end()); }

// The length word of an encoded block, rewritten to claim `plain` bytes.
void setPlainLength(std::string& file, std::uint32_t plain) {
    archive::writeLe32(reinterpret_cast<std::uint8_t*>(file.data()), plain ^ testsupport::codec().settings().masks.LengthCode);
}

// Plain table bytes of `size` (zero) with the bucket count of slot 'a' set.
std::vector<std::uint8_t> plainTable(std::size_t size, std::uint32_t countOfA) {
    std::vector<std::uint8_t> plain(size, 0);
    archive::writeLe32(plain.data() + 'a' * 8 + 4, countOfA);
    return plain;
}

std::string literalFile(const std::vector<std::uint8_t>& plain) {
    return testsupport::encodeBytes(plain.data(), plain.size(), false);
}

// The densest stream there is: groups of a zero flag byte and 8 matches of 18 bytes.
std::string densestFile(std::size_t groups, std::uint32_t claimedPlain) {
    std::string file(4, '\0');
    for (std::size_t g = 0; g < groups; ++g) {
        file += '\0';
        for (int item = 0; item < 8; ++item) file += std::string("\x00\x0F", 2);
    }
    testsupport::codec().maskBody(reinterpret_cast<std::uint8_t*>(file.data()) + 4, file.size() - 4);
    setPlainLength(file, claimedPlain);
    return file;
}

class TableFileTest : public ::testing::Test {
protected:
    testsupport::ScopedMasks masks_;
    testsupport::TempFolder dir_;
};

TEST_F(TableFileTest, EitherEncoderLoadsTheSameEntries) {
    const testsupport::BuiltArchive built = testsupport::buildArchive(kMembers, {"lead", {}, 3});
    const std::size_t plain = built.table.used() + archive::kSlackBytes;
    for (const bool lzss : {true, false}) {
        SCOPED_TRACE(lzss ? "LZSS" : "literal");
        const std::string path = dir_.file(lzss ? "lzss.tbl" : "literal.tbl");
        testsupport::writeFile(path, testsupport::encodeTable(built.table, lzss));

        const archive::LoadResult loaded = archive::loadTableFile(path, testsupport::codec());
        ASSERT_FALSE(loaded.failure);
        EXPECT_EQ(testsupport::entriesOf(loaded.table), testsupport::entriesOf(built.table));
        EXPECT_EQ(loaded.table.entryCount(), kMembers.size());
        EXPECT_EQ(loaded.table.used(), 2048u + 80u * kMembers.size());
        EXPECT_EQ(loaded.table.capacity(), loaded.table.used());
        ASSERT_EQ(loaded.table.block().size(), plain + archive::kSlackBytes);
        // The used bytes come back exactly. (The last bytes of a body that does not end
        // on a whole word stay masked, by the format; they lie in the spare 256.)
        EXPECT_TRUE(std::equal(built.table.block().begin(), built.table.block().begin() + built.table.used(),
                               loaded.table.block().begin()));
        EXPECT_FALSE(loaded.table.hasStagedFiles());
    }
}

TEST_F(TableFileTest, TableWithoutEntriesLoads) {
    const archive::TableImage empty = archive::TableImage::newEmpty();
    const archive::LoadResult loaded = archive::loadTableFromBytes(bytesOf(testsupport::encodeTable(empty, true)), testsupport::codec());
    ASSERT_FALSE(loaded.failure);
    EXPECT_EQ(loaded.table.entryCount(), 0u);
    EXPECT_EQ(loaded.table.used(), 2048u);
    EXPECT_EQ(loaded.table.capacity(), 2048u);
}

TEST_F(TableFileTest, StagedFileFieldsOfTheFileAreCleared) {
    const testsupport::BuiltArchive built = testsupport::buildArchive(kMembers);
    std::vector<std::uint8_t> plain(built.table.block().begin(),
                                    built.table.block().begin() + built.table.used() + archive::kSlackBytes);
    for (std::size_t i = 0; i < kMembers.size(); ++i) archive::writeLe32(plain.data() + 2048 + 80 * i + 12, 0xDEAD0000u + i);

    const archive::LoadResult loaded = archive::loadTableFromBytes(bytesOf(testsupport::encodeBytes(plain.data(), plain.size(), true)), testsupport::codec());
    ASSERT_FALSE(loaded.failure);
    EXPECT_FALSE(loaded.table.hasStagedFiles());
    for (std::size_t i = 0; i < kMembers.size(); ++i) {
        EXPECT_EQ(loaded.table.stagedPath(int(i)), "");
        EXPECT_EQ(archive::readLe32(loaded.table.block().data() + 2048 + 80 * i + 12), 0u) << i;
    }
    EXPECT_EQ(testsupport::entriesOf(loaded.table), testsupport::entriesOf(built.table));
}

struct MalformedCase {
    const char* what;
    std::string (*file)();
};

const MalformedCase kMalformed[] = {
    {"empty file", [] { return std::string(); }},
    {"three bytes", [] { return std::string("\x01\x02\x03", 3); }},
    {"plain length below 2048", [] { return literalFile(std::vector<std::uint8_t>(2047, 0)); }},
    {"plain length 4 GiB - 1 from a small file",
     [] {
         std::string file = literalFile(std::vector<std::uint8_t>(2304, 0));
         setPlainLength(file, 0xFFFFFFFFu);
         return file;
     }},
    {"one byte more than the densest stream describes", [] { return densestFile(16, 16 * 144 + 1); }},
    {"stream writes past plain length + 256",
     [] {
         // A few bytes more than one past the limit: the stream's last bytes may stay
         // masked and so decode to fewer bytes than the literals written.
         std::string file = literalFile(std::vector<std::uint8_t>(2048 + 256 + 12, 0));
         setPlainLength(file, 2048);
         return file;
     }},
    {"bucket count claims a record beyond the plain bytes", [] { return literalFile(plainTable(2048 + 80 + 79, 2)); }},
    {"bucket count claims a record only the 256 spare bytes would hold",
     [] { return literalFile(plainTable(2048 + 80, 2)); }},
    {"bucket counts summing past 32 bits",
     [] {
         std::vector<std::uint8_t> plain(2048 + 256, 0);
         for (int slot = 0; slot < 256; ++slot) archive::writeLe32(plain.data() + slot * 8 + 4, 0xFFFFFFFFu);
         return literalFile(plain);
     }},
};

TEST_F(TableFileTest, MalformedFilesAreRefusedAsUnreadable) {
    for (const MalformedCase& c : kMalformed) {
        SCOPED_TRACE(c.what);
        const std::string bytes = c.file();
        const archive::LoadResult fromBytes = archive::loadTableFromBytes(bytesOf(bytes), testsupport::codec());
        EXPECT_EQ(fromBytes.failure, (Failure{ErrorCode::TableRead, Operation::OpenFile}));

        const std::string path = dir_.file("bad.tbl");
        testsupport::writeFile(path, bytes);
        EXPECT_EQ(archive::loadTableFile(path, testsupport::codec()).failure, (Failure{ErrorCode::TableRead, Operation::OpenFile}));
    }
}

// The edges of the checks above: each of these is just inside what is accepted.
TEST_F(TableFileTest, FilesAtTheLimitsLoad) {
    struct Case {
        const char* what;
        std::string file;
        std::uint64_t entries;
    };
    std::string fullSlack = literalFile(std::vector<std::uint8_t>(2048 + 256, 0));
    setPlainLength(fullSlack, 2048);
    const Case cases[] = {
        {"densest stream, plain length exactly what it describes", densestFile(16, 16 * 144), 0},
        {"stream fills plain length + 256 exactly", fullSlack, 0},
        {"last record ends at the plain length", literalFile(plainTable(2048 + 80, 1)), 1},
        {"plain length 2048", literalFile(std::vector<std::uint8_t>(2048, 0)), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const archive::LoadResult loaded = archive::loadTableFromBytes(bytesOf(c.file), testsupport::codec());
        ASSERT_FALSE(loaded.failure);
        EXPECT_EQ(loaded.table.entryCount(), c.entries);
        EXPECT_EQ(loaded.table.used(), 2048 + 80 * c.entries);
    }
}

// The bound on the plain length a stream can describe, at its exact edge: the densest
// streams there are (16 groups of a flag byte and 8 matches of 18 bytes, then a shorter
// group of matches, with or without one literal for an odd byte left), each with a
// length word of exactly what it describes, load; one byte more is refused. Mask codes
// 0, so the stream is written as it is read.
TEST_F(TableFileTest, DensestStreamsLoadAtTheBoundAndNotOneByteBeyond) {
    testsupport::codec().settings().masks = archive::MaskCodes{};
    const std::uint8_t kLiteral = 0x5A;
    for (unsigned matches = 0; matches <= 7; ++matches) {
        for (const bool literal : {true, false}) {
            if (matches == 0 && !literal) continue;  // a lone flag byte describes nothing
            SCOPED_TRACE(::testing::Message() << "last group: " << matches << " matches" << (literal ? " and a literal" : ""));
            std::string file(4, '\0');
            for (int group = 0; group < 16; ++group) {
                file += '\0';  // 8 matches
                for (int item = 0; item < 8; ++item) file += std::string("\x00\x0F", 2);  // position 0, 18 bytes
            }
            // Flag bits: 0 for each match, then 1 for the literal (and for the unused
            // bits after it, as the encoder leaves them).
            file += char(std::uint8_t(0xFFu << matches));
            for (unsigned item = 0; item < matches; ++item) file += std::string("\x00\x0F", 2);
            if (literal) file += char(kLiteral);

            const std::uint32_t described = 16 * 144 + matches * 18 + (literal ? 1 : 0);
            EXPECT_EQ(archive::maxPlainLength(file.size() - 4), described);

            setPlainLength(file, described);
            const archive::LoadResult loaded = archive::loadTableFromBytes(bytesOf(file), testsupport::codec());
            ASSERT_FALSE(loaded.failure);
            EXPECT_EQ(loaded.table.entryCount(), 0u);
            ASSERT_EQ(loaded.table.block().size(), described + archive::kSlackBytes);
            // Every item was decoded: the last plain byte is the literal's (or a match's zero).
            EXPECT_EQ(loaded.table.block()[described - 1], literal ? kLiteral : 0);

            setPlainLength(file, described + 1);
            EXPECT_EQ(archive::loadTableFromBytes(bytesOf(file), testsupport::codec()).failure, (Failure{ErrorCode::TableRead, Operation::OpenFile}));
        }
    }
}

// A table cut near its end (a copy or a write that stopped) once loaded with the lost
// records' names zero, and the next save dropped those members. Every cut is refused,
// whatever the encoder, the mask codes and however the body ends (with a body code the
// decoder leaves a final partial word masked); the whole tables load.
TEST_F(TableFileTest, TablesCutShortAreRefused) {
    const archive::MaskCodes masks = testsupport::codec().settings().masks;
    std::set<std::size_t> lzssTails;  // body length % 4 of the masked LZSS tables
    std::set<std::size_t> literalTails;
    for (const bool masked : {true, false}) {
        testsupport::codec().settings().masks = masked ? masks : archive::MaskCodes{};
        for (int count = 0; count <= 9; ++count) {
            std::vector<Member> members;
            for (int i = 0; i < count; ++i)
                members.push_back({"m" + std::to_string(i) + std::string(std::size_t(i * 3), 'x') + ".bmp",
                                   testsupport::patternBytes(std::size_t(i) + 1, unsigned(i))});
            const testsupport::BuiltArchive built = testsupport::buildArchive(members);
            for (const bool lzss : {true, false}) {
                SCOPED_TRACE(::testing::Message() << count << " members, " << (lzss ? "LZSS" : "literal")
                                                  << (masked ? ", masked" : ", no masks"));
                const std::string whole = testsupport::encodeTable(built.table, lzss);
                if (masked) (lzss ? lzssTails : literalTails).insert((whole.size() - 4) % 4);

                const archive::LoadResult loaded = archive::loadTableFromBytes(bytesOf(whole), testsupport::codec());
                ASSERT_FALSE(loaded.failure);
                EXPECT_EQ(testsupport::entriesOf(loaded.table), testsupport::entriesOf(built.table));

                std::vector<std::size_t> cuts;
                for (std::size_t cut = 1; cut <= 40; ++cut) cuts.push_back(cut);
                cuts.push_back((whole.size() - 4) / 2);
                cuts.push_back(whole.size() - 5);  // a lone byte of the stream left
                cuts.push_back(whole.size() - 4);  // the length word alone
                for (const std::size_t cut : cuts) {
                    SCOPED_TRACE(::testing::Message() << "cut by " << cut);
                    const archive::LoadResult short_ = archive::loadTableFromBytes(bytesOf(whole.substr(0, whole.size() - cut)), testsupport::codec());
                    if (!lzss && cut == 1) {
                        // The literal encoder ends a table (always a multiple of 8 bytes)
                        // with a flag byte that has no item after it: without it, every
                        // plain byte is still there, and the table is whole.
                        ASSERT_FALSE(short_.failure);
                        EXPECT_EQ(testsupport::entriesOf(short_.table), testsupport::entriesOf(built.table));
                        continue;
                    }
                    EXPECT_EQ(short_.failure, (Failure{ErrorCode::TableRead, Operation::OpenFile}));
                }

                // From a file, the failure names it.
                const std::string path = dir_.file("cut.tbl");
                testsupport::writeFile(path, whole.substr(0, whole.size() - 2));
                const archive::LoadResult fromFile = archive::loadTableFile(path, testsupport::codec());
                EXPECT_EQ(fromFile.failure, (Failure{ErrorCode::TableRead, Operation::OpenFile}));
                if (fromFile.failure) {
                    EXPECT_EQ(fromFile.failure->path, path);
                }
            }
        }
    }
    // Every way a masked body can end was among them.
    EXPECT_EQ(lzssTails, (std::set<std::size_t>{0, 1, 2, 3}));
    EXPECT_EQ(literalTails, (std::set<std::size_t>{1, 3}));  // 9 * (plain / 8) + 1 bytes, plain = 2048 + 80 n + 256
}

// A whole table followed by a gigabyte (something appended to it, a disk image with a
// table at its start): its few bucket counts claim little, but no stream of its plain
// length could be that long, and it is refused from its first bytes, whatever the
// encoder. (Read whole, it would cost a gigabyte of memory before the decoder refused
// it.) The file is sparse: it costs no disk.
TEST_F(TableFileTest, ATableFollowedByAGigabyteIsRefusedFromItsFirstBytes) {
    const testsupport::BuiltArchive built = testsupport::buildArchive(kMembers);
    for (const bool lzss : {true, false}) {
        SCOPED_TRACE(lzss ? "LZSS" : "literal");
        const std::string path = dir_.file("long.tbl");
        testsupport::writeFile(path, testsupport::encodeTable(built.table, lzss));
        ASSERT_FALSE(archive::loadTableFile(path, testsupport::codec()).failure);
        std::filesystem::resize_file(path, (std::uintmax_t(1) << 30) + 5);

        platform::faults::configure("");
        const archive::LoadResult loaded = archive::loadTableFile(path, testsupport::codec());
        const unsigned long reads = platform::faults::operations(platform::faults::Kind::Read);
        platform::faults::configure(nullptr);
        EXPECT_EQ(loaded.failure, (Failure{ErrorCode::TableRead, Operation::OpenFile}));
        if (loaded.failure) {
            EXPECT_EQ(loaded.failure->path, path);
        }
        EXPECT_LE(reads, 2u) << "read beyond its first bytes";
    }
}

TEST_F(TableFileTest, FilesThatCannotBeOpened) {
    const std::string locked = dir_.file("locked.tbl");
    testsupport::writeFile(locked, testsupport::encodeTable(archive::TableImage::newEmpty(), true));
    platform::LockedFile holder = platform::LockedFile::openForReading(locked);
    ASSERT_TRUE(holder.isOpen());
    std::filesystem::create_directory(dir_.file("folder.tbl"));

    for (const std::string& path : {dir_.file("missing.tbl"), locked, dir_.file("folder.tbl")}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(archive::loadTableFile(path, testsupport::codec()).failure, (Failure{ErrorCode::TableOpen, Operation::OpenFile}));
    }
    holder.close();
    EXPECT_FALSE(archive::loadTableFile(locked, testsupport::codec()).failure);
}

TEST(SiblingPaths, ExtensionIsReplaced) {
    struct Case {
        std::string table, pack, tempPack, tempTable;
    };
    const Case cases[] = {
        {"d/abc.tbl", "d/abc.pp", "d/abc.$p$", "d/abc.$t$"},
        {"/no/such/folder/x.y.tbl", "/no/such/folder/x.y.pp", "/no/such/folder/x.y.$p$", "/no/such/folder/x.y.$t$"},
        {"/no/such/folder/plain", "/no/such/folder/plain.pp", "/no/such/folder/plain.$p$", "/no/such/folder/plain.$t$"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(archive::packPathFor(c.table), c.pack);
        EXPECT_EQ(archive::tempPackPathFor(c.table), c.tempPack);
        EXPECT_EQ(archive::tempTablePathFor(c.table), c.tempTable);
    }
}

TEST(SiblingPaths, PackCopiedFromWindowsIsFoundInAnyLetterCase) {
    testsupport::TempFolder dir;
    testsupport::writeFile(dir.file("ABC.PP"), "pack");
    EXPECT_EQ(archive::packPathFor(dir.file("abc.tbl")), dir.file("ABC.PP"));
    // An exact name wins over one that differs in case.
    testsupport::writeFile(dir.file("abc.pp"), "pack");
    EXPECT_EQ(archive::packPathFor(dir.file("abc.tbl")), dir.file("abc.pp"));
}

}  // namespace

namespace {

// A table file of more than one read piece (a megabyte), loaded from its file as it
// is read and decoded piece by piece, and from its bytes whole: the same table or the
// same refusal, and the codec's ring left the same, for the file whole and damaged in
// the ways a copy or a disk damages it, on both sides of a piece's end.
TEST_F(TableFileTest, AFileDecodedAsItIsReadLoadsAsItsBytesLoadWhole) {
    // Literal: over a megabyte; LZSS (whose encoder takes its time): a smaller one.
    const auto tableOf = [](int count) {
        archive::TableImage table = archive::TableImage::newEmpty();
        for (int i = 0; i < count; ++i) {
            EXPECT_TRUE(table.grow());
            table.setStoredLength(table.append("member_" + std::to_string(i) + ".bmp"), std::uint32_t(i));
        }
        table.sortAndReindex();
        return table;
    };
    const archive::TableImage large = tableOf(14000);
    const archive::TableImage small = tableOf(1500);
    for (const bool lzss : {false, true}) {
        const std::string intact = testsupport::encodeTable(lzss ? small : large, lzss);
        if (!lzss) {
            ASSERT_GT(intact.size(), std::size_t(1) << 20);
        }
        struct Damage {
            const char* name;
            std::string bytes;
        };
        std::vector<Damage> damages = {{"intact", intact},
                                       {"one byte short", intact.substr(0, intact.size() - 1)},
                                       {"cut at a piece's end", intact.substr(0, std::min<std::size_t>(intact.size(), 1u << 20))},
                                       {"cut in the middle", intact.substr(0, intact.size() / 2)},
                                       {"a byte past the end", intact + "x"}};
        for (const std::size_t at : {intact.size() / 3, intact.size() - 2, std::min<std::size_t>(intact.size() - 1, (1u << 20) + 1)}) {
            std::string flipped = intact;
            flipped[at] = char(flipped[at] ^ 0x5A);
            damages.push_back({"a byte flipped", flipped});
        }
        for (const Damage& damage : damages) {
            SCOPED_TRACE(std::string(lzss ? "LZSS, " : "literal, ") + damage.name);
            const std::string path = dir_.file("streamed.tbl");
            testsupport::writeFile(path, damage.bytes);
            const archive::RingBuffer ringBefore = testsupport::codec().ring();
            const archive::LoadResult fromFile = archive::loadTableFile(path, testsupport::codec());
            const archive::RingBuffer ringAfterFile = testsupport::codec().ring();
            testsupport::codec().ring() = ringBefore;
            const archive::LoadResult fromBytes = archive::loadTableFromBytes(bytesOf(damage.bytes), testsupport::codec());
            EXPECT_EQ(bool(fromFile.failure), bool(fromBytes.failure));
            if (fromFile.failure && fromBytes.failure) {
                EXPECT_EQ(fromFile.failure->code, fromBytes.failure->code);
            }
            EXPECT_EQ(fromFile.table.block(), fromBytes.table.block());
            EXPECT_TRUE(ringAfterFile == testsupport::codec().ring());
        }
    }
}

}  // namespace
