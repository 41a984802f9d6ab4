// What a save records of a file, and what a recovery compares: the digest of a stream,
// the content print of every byte of a file, and the version stamp of a kept pack.

#include "archive/file_print.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/fault_injection.h"
#include "support/ArchiveBuilder.h"
#include "support/OtherUser.h"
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

// The digest is xxHash64 (seed 0): journals written by earlier builds, and by the
// Windows build, carry its values, so they must never change. Published values.
TEST(ByteDigestTest, IsXxHash64) {
    EXPECT_EQ(archive::digestOf(""), 0xEF46DB3751D8E999ull);
    EXPECT_EQ(archive::digestOf("a"), 0xD24EC4F1A98C6E5Bull);
    EXPECT_EQ(archive::digestOf("abc"), 0x44BC2CF5AD770999ull);
    EXPECT_EQ(archive::digestOf("Nobody inspects the spammish repetition"), 0xFBCEA83C8A378BF1ull);
}

// xxHash64 (seed 0) of a whole buffer at once, written from the algorithm's
// description (and held to its published values above): the streaming digest must
// agree with it at every length, across every boundary of its stripes and tails.
std::uint64_t referenceXxh64(const std::string& input) {
    const std::uint64_t p1 = 0x9E3779B185EBCA87ull, p2 = 0xC2B2AE3D27D4EB4Full, p3 = 0x165667B19E3779F9ull,
                        p4 = 0x85EBCA77C2B2AE63ull, p5 = 0x27D4EB2F165667C5ull;
    const auto rotl = [](std::uint64_t x, int r) { return (x << r) | (x >> (64 - r)); };
    const auto read = [&](std::size_t at, int bytes) {
        std::uint64_t value = 0;
        for (int i = bytes - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(input[at + std::size_t(i)]);
        return value;
    };
    const auto round = [&](std::uint64_t acc, std::uint64_t lane) { return rotl(acc + lane * p2, 31) * p1; };
    const std::size_t n = input.size();
    std::size_t at = 0;
    std::uint64_t h = p5;
    if (n >= 32) {
        std::uint64_t v[4] = {p1 + p2, p2, 0, 0 - p1};
        for (; at + 32 <= n; at += 32)
            for (int lane = 0; lane < 4; ++lane) v[lane] = round(v[lane], read(at + 8 * std::size_t(lane), 8));
        h = rotl(v[0], 1) + rotl(v[1], 7) + rotl(v[2], 12) + rotl(v[3], 18);
        for (const std::uint64_t lane : v) h = (h ^ round(0, lane)) * p1 + p4;
    }
    h += n;
    for (; at + 8 <= n; at += 8) h = rotl(h ^ round(0, read(at, 8)), 27) * p1 + p4;
    if (at + 4 <= n) {
        h = rotl(h ^ (read(at, 4) * p1), 23) * p2 + p3;
        at += 4;
    }
    for (; at < n; ++at) h = rotl(h ^ (static_cast<unsigned char>(input[at]) * p5), 11) * p1;
    h = (h ^ (h >> 33)) * p2;
    h = (h ^ (h >> 29)) * p3;
    return h ^ (h >> 32);
}

TEST(ByteDigestTest, AgreesWithXxHash64AtEveryLength) {
    for (const char* text : {"", "a", "abc", "Nobody inspects the spammish repetition"})
        EXPECT_EQ(referenceXxh64(text), archive::digestOf(text)) << text;
    EXPECT_EQ(referenceXxh64("Nobody inspects the spammish repetition"), 0xFBCEA83C8A378BF1ull);
    std::vector<std::size_t> lengths;
    for (std::size_t length = 0; length <= 200; ++length) lengths.push_back(length);
    for (const std::size_t length : {4095u, 4096u, 4099u, 65543u}) lengths.push_back(length);
    for (const std::size_t length : lengths) {
        const std::string bytes = testsupport::patternBytes(length, unsigned(length));
        EXPECT_EQ(archive::digestOf(bytes), referenceXxh64(bytes)) << length << " bytes";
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
    // Through an open file from its start, wherever it was read to before.
    platform::LockedFile open = platform::LockedFile::openForReading(path("pack"));
    char head[10];
    ASSERT_TRUE(open.readExactly(head, sizeof head));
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

// A file changed while it is read is no file of one size and digest, nor of one
// version: its print and its stamp are refused (EAGAIN), by name and through an open
// file. Each change is made after the reader's N-th read, while the reader waits: the
// content print by name reads pieces of 4 MiB (each a look at the size and one read),
// through an open file reads of up to 4 MiB until one returns nothing, and a stamp
// reads 16 spans of 4 KiB (a file up to 64 KiB in one read).
struct Interruption {
    unsigned long afterRead;
    std::function<void(const std::string& file)> change;
};

enum class Reader { PrintByName, PrintOfOpenFile, Stamp };

// Reads the file at `file` with `reader`, making each change of `interruptions` at its
// point. Returns whether a print or stamp came out (with the error), and how many of
// the interruptions were reached (a reader that refuses a file early stops reading).
struct InterruptedRead {
    bool read = false;
    int error = 0;
    std::size_t reached = 0;
    ContentPrint print;
    archive::VersionStamp stamp;
};

InterruptedRead readInterrupted(const std::string& file, Reader reader, const std::vector<Interruption>& interruptions,
                                const testsupport::TempFolder& dir) {
    std::string rules;
    for (std::size_t i = 0; i < interruptions.size(); ++i)
        rules += (rules.empty() ? "" : ",") + std::string("pause:read:") + std::to_string(interruptions[i].afterRead) +
                 ":" + dir.file("paused-" + std::to_string(i));
    platform::LockedFile open;
    if (reader == Reader::PrintOfOpenFile) open = platform::LockedFile::openForReading(file);
    platform::faults::configure(rules.c_str());
    InterruptedRead result;
    std::atomic<bool> done{false};
    std::thread thread([&] {
        if (reader == Reader::Stamp) {
            const std::optional<archive::VersionStamp> stamp = archive::versionStampOf(file, result.error);
            result.read = bool(stamp);
            if (stamp) result.stamp = *stamp;
        } else {
            const std::optional<ContentPrint> print = reader == Reader::PrintByName
                                                          ? archive::contentPrintOf(file, result.error)
                                                          : archive::contentPrintOf(open, result.error);
            result.read = bool(print);
            if (print) result.print = *print;
        }
        done = true;
    });
    for (std::size_t i = 0; i < interruptions.size(); ++i) {
        const std::string pause = dir.file("paused-" + std::to_string(i));
        while (!fs::exists(pause) && !done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!fs::exists(pause)) break;
        interruptions[i].change(file);
        ++result.reached;
        fs::remove(pause);
    }
    thread.join();
    platform::faults::configure(nullptr);
    return result;
}

TEST_F(FilePrintTest, AFileChangedWhileItIsReadHasNeitherPrintNorStamp) {
    const auto grow = [](const std::string& file) { std::ofstream(file, std::ios::app | std::ios::binary) << "grown"; };
    const auto cutTo = [](std::uintmax_t size) {
        return [size](const std::string& file) { fs::resize_file(file, size); };
    };
    const std::size_t mib = std::size_t(1) << 20;
    struct Case {
        const char* what;
        Reader reader;
        std::size_t size;
        std::vector<Interruption> interruptions;
    };
    std::optional<fs::file_time_type> written;  // the file's time before it was changed
    const auto cutBackInTime = [&](std::uintmax_t size) {
        return [&written, size](const std::string& file) {
            fs::resize_file(file, size);
            fs::last_write_time(file, *written);
        };
    };
    const auto setTime = [](std::int64_t seconds, long nanoseconds) {
        return [seconds, nanoseconds](const std::string& file) {
            const struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(seconds), nanoseconds}};
            ::utimensat(AT_FDCWD, file.c_str(), times, 0);
        };
    };
    const Case cases[] = {
        {"by name, grown after the first of three pieces", Reader::PrintByName, 9 * mib + 5, {{1, grow}}},
        // The pieces still get every byte they ask for: only the size tells.
        {"by name, grown after the first of two whole pieces", Reader::PrintByName, 8 * mib, {{1, grow}}},
        {"open, grown after its first read", Reader::PrintOfOpenFile, 9 * mib + 5, {{1, grow}}},
        // Every byte of the size it had was read; it grew after the read that ended it.
        {"open, grown after its last read", Reader::PrintOfOpenFile, 8 * mib, {{3, grow}}},
        // It ends early, and has its size again by the time the reading ends.
        {"open, cut short and grown back to its size", Reader::PrintOfOpenFile, 8 * mib,
         {{1, cutTo(4 * mib)}, {2, cutTo(8 * mib)}}},
        {"stamp, grown after its first span", Reader::Stamp, 300000, {{1, grow}}},
        {"stamp, grown after its last span", Reader::Stamp, 300000, {{16, grow}}},
        // Size and time are as before once the spans are read: only the span read while
        // it was longer tells.
        {"stamp, grown after one span and cut back with its time set back after the next", Reader::Stamp, 300000,
         {{1, grow}, {2, cutBackInTime(300000)}}},
        {"stamp of a small file read whole, grown after its one read", Reader::Stamp, 5000, {{1, grow}}},
        // Written in place with its size kept: only its time tells, within the second
        // or by a second.
        {"stamp, its time moved within its second after its last span", Reader::Stamp, 300000,
         {{16, setTime(1600000000, 200)}}},
        {"stamp, its time moved by a second after its last span", Reader::Stamp, 300000,
         {{16, setTime(1600000001, 100)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes = testsupport::patternBytes(c.size, 4);
        testsupport::writeFile(path("file"), bytes);
        setTime(1600000000, 100)(path("file"));
        written = fs::last_write_time(path("file"));

        // Unchanged, the same reads reach every point and give the file's print or stamp.
        std::vector<Interruption> unchanged = c.interruptions;
        for (Interruption& interruption : unchanged) interruption.change = [](const std::string&) {};
        const InterruptedRead clean = readInterrupted(path("file"), c.reader, unchanged, dir_);
        ASSERT_TRUE(clean.read);
        ASSERT_EQ(clean.reached, unchanged.size());
        if (c.reader != Reader::Stamp) {
            EXPECT_EQ(clean.print, (ContentPrint{bytes.size(), archive::digestOf(bytes)}));
        }

        const InterruptedRead changed = readInterrupted(path("file"), c.reader, c.interruptions, dir_);
        EXPECT_GE(changed.reached, 1u);
        EXPECT_FALSE(changed.read);
        EXPECT_EQ(changed.error, EAGAIN);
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

    // A byte changed in any one of the 16 spans (spread evenly from the first byte to
    // the last), the time set back, is another version.
    for (std::uint64_t span = 0; span < 16; ++span) {
        SCOPED_TRACE("a byte of span " + std::to_string(span));
        const std::size_t at = std::size_t(span * (bytes.size() - 4096) / 15 + 2048);
        std::string changed = bytes;
        changed[at] ^= 1;
        testsupport::writeFile(path("version"), changed);
        fs::last_write_time(path("version"), written);
        EXPECT_NE(archive::versionStampOf(path("version"), error), stamp);
    }
}

// A stamp is recorded in journals that other builds and later versions read: its spans
// digest is that of the whole file up to 64 KiB, and beyond of 16 spans of 4 KiB, the
// first and the last and the others evenly spread between, as one stream.
TEST_F(FilePrintTest, AStampDigestsTheWholeFileOrSixteenSpreadSpans) {
    for (const std::size_t size : {0u, 1u, 4096u, 5000u, 65536u, 65537u, 300000u}) {
        SCOPED_TRACE(std::to_string(size) + " bytes");
        const std::string bytes = testsupport::patternBytes(size, 9);
        testsupport::writeFile(path("pack"), bytes);
        std::string spans;
        if (size <= 65536) {
            spans = bytes;
        } else {
            for (std::size_t i = 0; i < 16; ++i) spans += bytes.substr(i * (size - 4096) / 15, 4096);
        }
        int error = 0;
        const std::optional<archive::VersionStamp> stamp = archive::versionStampOf(path("pack"), error);
        ASSERT_TRUE(stamp);
        EXPECT_EQ(stamp->size, size);
        EXPECT_EQ(stamp->spans, referenceXxh64(spans));
    }
}

// A journal written by the Windows build is read by the Linux build and the other way
// round: the write time is counted alike, in 100-nanosecond steps since 1970.
TEST_F(FilePrintTest, AStampCountsTheWriteTimeInHundredNanosecondsSince1970) {
    testsupport::writeFile(path("pack"), "pack bytes");
    const struct timespec times[2] = {{0, UTIME_OMIT}, {1600000000, 123456789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path("pack").c_str(), times, 0), 0);
    int error = 0;
    const std::optional<archive::VersionStamp> stamp = archive::versionStampOf(path("pack"), error);
    ASSERT_TRUE(stamp);
    EXPECT_EQ(stamp->written, 16000000001234567ll);
    EXPECT_EQ(stamp->size, 10u);
}

// A file that cannot be read has no print and no stamp, and the reason is told.
TEST_F(FilePrintTest, AFileThatCannotBeReadHasNeitherPrintNorStamp) {
    // Two pieces of a content print, 16 spans of a stamp.
    testsupport::writeFile(path("file"), testsupport::patternBytes((std::size_t(5) << 20) + 1, 5));
    fs::create_directory(path("folder"));
    struct Case {
        const char* what;
        std::string file;
        const char* faults;  // the fault seam's rules while it is read
        int error;
    };
    const Case cases[] = {
        {"missing", path("missing"), "", ENOENT},
        {"a folder", path("folder"), "", EISDIR},
        {"a read fails", path("file"), "fail:read:1:EIO", EIO},
        {"a later read fails", path("file"), "fail:read:2:EIO", EIO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int error = 0;
        platform::faults::configure(c.faults);
        EXPECT_FALSE(archive::contentPrintOf(c.file, error));
        EXPECT_EQ(error, c.error);
        error = 0;
        platform::faults::configure(c.faults);
        EXPECT_FALSE(archive::versionStampOf(c.file, error));
        EXPECT_EQ(error, c.error);
        platform::faults::configure(nullptr);
    }
    // Through an open file: a read that fails, and a file that is not open.
    platform::LockedFile open = platform::LockedFile::openForReading(path("file"));
    ASSERT_TRUE(open.isOpen());
    int error = 0;
    platform::faults::configure("fail:read:1:EIO");
    EXPECT_FALSE(archive::contentPrintOf(open, error));
    EXPECT_EQ(error, EIO);
    platform::faults::configure(nullptr);
    EXPECT_TRUE(archive::contentPrintOf(open, error));
    platform::LockedFile closed;
    EXPECT_FALSE(archive::contentPrintOf(closed, error));
    EXPECT_EQ(error, EBADF);

    // Another user's file that this user may not read.
    ASSERT_EQ(::chmod(dir_.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(path("file").c_str(), 0600), 0);
    const std::optional<int> asOther = testsupport::runAsOtherUser([&] {
        int printError = 0;
        int stampError = 0;
        const bool print = bool(archive::contentPrintOf(path("file"), printError));
        const bool stamp = bool(archive::versionStampOf(path("file"), stampError));
        return (print ? 1 : 0) | (printError != EACCES ? 2 : 0) | (stamp ? 4 : 0) | (stampError != EACCES ? 8 : 0);
    });
    if (!asOther) GTEST_SKIP() << "cannot run as another user";
    EXPECT_EQ(*asOther, 0);
}

}  // namespace
