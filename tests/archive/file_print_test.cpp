// What a save records of a file, and what a recovery compares: the digest of a stream,
// the content print of every byte of a file, and the version stamp of a kept pack.

#include "archive/file_print.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <thread>

#include "platform/fault_injection.h"
#include "support/ArchiveBuilder.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using archive::ContentPrint;

std::uint64_t digestInPieces(const std::string& bytes, std::size_t piece) {
    archive::ByteDigest digest;
    for (std::size_t at = 0; at < bytes.size(); at += piece) digest.add(bytes.data() + at, std::min(piece, bytes.size() - at));
    return digest.value();
}

TEST(ByteDigestTest, DoesNotDependOnHowTheStreamIsCut) {
    for (const std::size_t length : {0u, 1u, 7u, 31u, 32u, 33u, 63u, 64u, 65u, 1000u, 4099u}) {
        SCOPED_TRACE(length);
        const std::string bytes = testsupport::patternBytes(length, 5);
        const std::uint64_t whole = archive::digestOf(bytes);
        for (const std::size_t piece : {1u, 3u, 8u, 31u, 32u, 33u, 100u})
            EXPECT_EQ(digestInPieces(bytes, piece), whole) << "in pieces of " << piece;
    }
}

// Every single-bit change, and every change of length alone (runs of zero bytes, which
// a digest that skips zeros or the tail would not tell apart), gives another digest.
TEST(ByteDigestTest, TellsEveryOneBitChangeAndEveryLengthApart) {
    const std::string bytes = testsupport::patternBytes(97, 6);
    std::set<std::uint64_t> seen = {archive::digestOf(bytes)};
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        for (int bit = 0; bit < 8; ++bit) {
            std::string changed = bytes;
            changed[at] = char(changed[at] ^ (1 << bit));
            EXPECT_TRUE(seen.insert(archive::digestOf(changed)).second) << "byte " << at << " bit " << bit;
        }
    }
    for (std::size_t zeros = 0; zeros < 80; ++zeros)
        EXPECT_TRUE(seen.insert(archive::digestOf(std::string(zeros, '\0'))).second) << zeros << " zero bytes";
}

class FilePrintTest : public ::testing::Test {
protected:
    ~FilePrintTest() override { platform::faults::configure(nullptr); }
    std::string path(const std::string& name) const { return dir_.file(name); }
    testsupport::TempFolder dir_;
};

// Every byte counts, however large the file: a change far from the start and the end
// (where a pack restored from a backup differs in one member) changes the print, read
// by name or through an open file alike.
TEST_F(FilePrintTest, ContentPrintCoversEveryByte) {
    const std::size_t size = (std::size_t(20) << 20) + 123;
    const std::string bytes = testsupport::patternBytes(size, 3);
    testsupport::writeFile(path("pack"), bytes);
    int error = 0;
    const std::optional<ContentPrint> original = archive::contentPrintOf(path("pack"), error);
    ASSERT_TRUE(original);
    EXPECT_EQ(original->size, size);
    EXPECT_EQ(original->digest, archive::digestOf(bytes));
    platform::LockedFile open = platform::LockedFile::openForReading(path("pack"));
    EXPECT_EQ(archive::contentPrintOf(open, error), original);
    open.close();

    for (const std::size_t at : {std::size_t(0), std::size_t(4) << 20, (std::size_t(9) << 20) + 4097, size / 2 + 1, size - 1}) {
        SCOPED_TRACE(at);
        std::string changed = bytes;
        changed[at] = char(changed[at] ^ 0x10);
        testsupport::writeFile(path("pack"), changed);
        const std::optional<ContentPrint> print = archive::contentPrintOf(path("pack"), error);
        ASSERT_TRUE(print);
        EXPECT_NE(*print, *original);
    }
    EXPECT_FALSE(archive::contentPrintOf(path("missing"), error));
    EXPECT_EQ(error, ENOENT);
}

// A file that grows while it is read is no file of one size and digest: refused, by
// name and through an open file.
TEST_F(FilePrintTest, AFileThatGrowsWhileItIsReadHasNoPrint) {
    const std::string bytes = testsupport::patternBytes((std::size_t(9) << 20) + 5, 4);
    for (const bool throughOpenFile : {false, true}) {
        SCOPED_TRACE(throughOpenFile ? "through an open file" : "by name");
        testsupport::writeFile(path("pack"), bytes);
        platform::LockedFile open;
        if (throughOpenFile) open = platform::LockedFile::openForReading(path("pack"));
        const std::string pause = path("paused");
        platform::faults::configure(("pause:read:1:" + pause).c_str());
        std::optional<ContentPrint> print;
        int error = 0;
        std::thread reader([&] {
            print = throughOpenFile ? archive::contentPrintOf(open, error) : archive::contentPrintOf(path("pack"), error);
        });
        while (!fs::exists(pause)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        std::ofstream(path("pack"), std::ios::app | std::ios::binary) << "grown";
        fs::remove(pause);
        reader.join();
        platform::faults::configure(nullptr);
        EXPECT_FALSE(print);
        EXPECT_EQ(error, EAGAIN);
    }
}

// The stamp of a kept pack: a copy with the same bytes and write time is that pack; a
// new write time, a new size, or a byte changed in one of its spans is another version.
TEST_F(FilePrintTest, VersionStampTellsVersionsApart) {
    const std::string bytes = testsupport::patternBytes(300000, 8);
    testsupport::writeFile(path("pack"), bytes);
    const auto written = fs::last_write_time(path("pack"));
    int error = 0;
    const std::optional<archive::VersionStamp> stamp = archive::versionStampOf(path("pack"), error);
    ASSERT_TRUE(stamp);
    EXPECT_EQ(stamp->size, bytes.size());

    fs::copy_file(path("pack"), path("copy"));
    fs::last_write_time(path("copy"), written);
    EXPECT_EQ(archive::versionStampOf(path("copy"), error), stamp);

    struct Case {
        const char* what;
        std::function<void(const std::string&)> change;
    };
    const Case cases[] = {
        {"written again with the same bytes", [&](const std::string& file) { testsupport::writeFile(file, bytes); }},
        {"one byte of its first span changed, the time set back",
         [&](const std::string& file) {
             std::string changed = bytes;
             changed[10] ^= 1;
             testsupport::writeFile(file, changed);
             fs::last_write_time(file, written);
         }},
        {"one byte of its last span changed, the time set back",
         [&](const std::string& file) {
             std::string changed = bytes;
             changed[changed.size() - 1] ^= 1;
             testsupport::writeFile(file, changed);
             fs::last_write_time(file, written);
         }},
        {"cut short, the time set back",
         [&](const std::string& file) {
             testsupport::writeFile(file, bytes.substr(0, bytes.size() - 1));
             fs::last_write_time(file, written);
         }},
        {"only its time changed", [&](const std::string& file) { fs::last_write_time(file, written + std::chrono::microseconds(1)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::copy_file(path("pack"), path("version"), fs::copy_options::overwrite_existing);
        fs::last_write_time(path("version"), written);
        ASSERT_EQ(archive::versionStampOf(path("version"), error), stamp);
        c.change(path("version"));
        EXPECT_NE(archive::versionStampOf(path("version"), error), stamp);
    }
}

}  // namespace
