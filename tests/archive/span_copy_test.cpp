// The span copier: spans of any size and offset appended to a destination, from a
// named file or an open one, and each way it fails.

#include "archive/span_copy.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "support/ArchiveBuilder.h"
#include "platform/locked_file.h"

namespace {

using archive::ErrorCode;
using archive::Failure;
using archive::Operation;

Failure saveFailure(ErrorCode code) { return Failure{code, Operation::SaveFile}; }

class SpanCopyTest : public ::testing::Test {
protected:
    SpanCopyTest() {
        // Larger than one copy piece (1 MiB) and not a multiple of it.
        source_ = testsupport::patternBytes((std::size_t(3) << 20) + 4099, 7);
        testsupport::writeFile(sourcePath(), source_);
    }
    std::string sourcePath() const { return dir_.file("source.bin"); }
    std::string destinationPath() const { return dir_.file("destination.bin"); }

    testsupport::TempFolder dir_;
    std::string source_;
};

struct Span {
    std::uint64_t offset;
    std::uint64_t length;
};

// The destination holds 4 bytes first. Spans whose offset is 4 more than a multiple of
// 4096 keep their place within a page and are copied by the kernel; the others are
// read and written through the buffer.
const Span kSpans[] = {
    {0, 0},
    {0, 1},
    {5, 4096},
    {4095, 4097},
    {1, (std::uint64_t(3) << 20) + 4098},  // to the last byte, over several pieces
    {0, (std::uint64_t(3) << 20) + 4099},  // the whole file
    {(std::uint64_t(3) << 20) + 4099, 0},  // nothing, at the end
    {4, 1},                                // in-kernel from here on
    {4100, 4096},
    {4, (std::uint64_t(3) << 20) + 4095},  // to the last byte
};

TEST_F(SpanCopyTest, AppendsTheSpanFromANamedFile) {
    for (const Span& span : kSpans) {
        SCOPED_TRACE(testing::Message() << span.offset << "+" << span.length);
        platform::LockedFile destination = platform::LockedFile::createOrTruncate(dir_.file("out.bin"));
        ASSERT_TRUE(destination.isOpen());
        ASSERT_TRUE(destination.writeAll("HEAD", 4));
        ASSERT_TRUE(destination.seekTo(0));  // the copier appends wherever the position is

        EXPECT_FALSE(archive::copySpan(sourcePath(), span.offset, destination, nullptr, span.length));
        EXPECT_TRUE(destination.isOpen());
        // Appending after a copy continues at the end.
        ASSERT_TRUE(destination.writeAll("TAIL", 4));
        destination.close();
        EXPECT_EQ(testsupport::readFile(dir_.file("out.bin")),
                  "HEAD" + source_.substr(span.offset, span.length) + "TAIL");
        // The named source was closed again: it can be locked at once.
        EXPECT_TRUE(platform::LockedFile::openForReading(sourcePath()).isOpen());
    }
}

TEST_F(SpanCopyTest, ConsecutiveCopiesFromAnOpenSource) {
    platform::LockedFile source = platform::LockedFile::openForReading(sourcePath());
    platform::LockedFile destination = platform::LockedFile::createOrTruncate(destinationPath());
    ASSERT_TRUE(source.isOpen() && destination.isOpen());
    std::string expected;
    // Out of order, overlapping, and backwards: each copy positions the source itself.
    for (const Span& span : {Span{2000000, 70000}, Span{10, 20}, Span{15, 1 << 20}, Span{0, 3}}) {
        ASSERT_FALSE(archive::copySpan("", span.offset, destination, &source, span.length));
        expected += source_.substr(span.offset, span.length);
    }
    destination.close();
    EXPECT_EQ(testsupport::readFile(destinationPath()), expected);
}

TEST_F(SpanCopyTest, OffsetsBeyond4GiB) {
    // A sparse file: only the bytes past the 4 GiB mark exist on disk.
    const std::string big = dir_.file("sparse.bin");
    const std::uint64_t at = (std::uint64_t(4) << 30) + 12345;
    {
        platform::LockedFile file = platform::LockedFile::createOrTruncate(big);
        ASSERT_TRUE(file.seekTo(at));
        ASSERT_TRUE(file.writeAll("beyond four", 11));
        ASSERT_TRUE(file.seekTo((std::uint64_t(4) << 30) + 65536));
        ASSERT_TRUE(file.writeAll("end", 3));
    }
    {
        platform::LockedFile destination = platform::LockedFile::createOrTruncate(destinationPath());
        ASSERT_FALSE(archive::copySpan(big, at - 2, destination, nullptr, 15));
    }
    EXPECT_EQ(testsupport::readFile(destinationPath()), std::string("\0\0beyond four\0\0", 15));
    // From the 4 GiB mark itself, page-aligned, to the end of the file.
    {
        platform::LockedFile destination = platform::LockedFile::createOrTruncate(destinationPath());
        ASSERT_FALSE(archive::copySpan(big, std::uint64_t(4) << 30, destination, nullptr, 65536 + 3));
    }
    const std::string copied = testsupport::readFile(destinationPath());
    ASSERT_EQ(copied.size(), 65536u + 3);
    EXPECT_EQ(copied.substr(12345, 11), "beyond four");
    EXPECT_EQ(copied.substr(copied.size() - 3), "end");
}

// From /dev/shm (tmpfs) to the temp folder the kernel usually refuses to copy (another
// file system): a page-aligned span then falls back to the buffered path.
TEST_F(SpanCopyTest, CopiesBetweenFileSystems) {
    if (!std::filesystem::is_directory("/dev/shm") || ::access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no writable /dev/shm";
    const std::string other = "/dev/shm/morapack-span-" + std::to_string(::getpid());
    testsupport::writeFile(other, source_);
    platform::LockedFile destination = platform::LockedFile::createOrTruncate(destinationPath());
    const archive::MaybeFailure failure = archive::copySpan(other, 4096, destination, nullptr, (std::uint64_t(2) << 20) + 1);
    std::filesystem::remove(other);
    EXPECT_FALSE(failure);
    destination.close();
    EXPECT_EQ(testsupport::readFile(destinationPath()), source_.substr(4096, (std::size_t(2) << 20) + 1));
}

TEST_F(SpanCopyTest, Failures) {
    const std::uint64_t size = source_.size();
    platform::LockedFile closed;
    testsupport::writeFile(dir_.file("second.bin"), source_);
    platform::LockedFile openSource = platform::LockedFile::openForReading(dir_.file("second.bin"));
    ASSERT_TRUE(openSource.isOpen());

    struct Case {
        const char* what;
        std::string path;
        platform::LockedFile* source;
        std::uint64_t offset, length;
        ErrorCode expected;
    };
    const Case cases[] = {
        {"missing staged file", dir_.file("gone.bin"), nullptr, 0, 1, ErrorCode::ContentOpen},
        {"named file is a folder", dir_.path(), nullptr, 0, 1, ErrorCode::ContentOpen},
        {"no source", "", nullptr, 0, 1, ErrorCode::ContentRead},
        {"closed source", "", &closed, 0, 1, ErrorCode::ContentRead},
        // The destinations are empty: an offset at a page boundary is copied in the
        // kernel, any other through the buffer.
        {"span one byte past the end, in the kernel", sourcePath(), nullptr, 4096, size - 4095, ErrorCode::ContentRead},
        {"span one byte past the end, buffered", sourcePath(), nullptr, 1, size, ErrorCode::ContentRead},
        {"span past the end of an open source", "", &openSource, size - 10, 11, ErrorCode::ContentRead},
        {"offset beyond the end", sourcePath(), nullptr, size + 100, 1, ErrorCode::ContentRead},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::LockedFile destination = platform::LockedFile::createOrTruncate(destinationPath());
        EXPECT_EQ(archive::copySpan(c.path, c.offset, destination, c.source, c.length), saveFailure(c.expected));
        EXPECT_TRUE(destination.isOpen());
    }

    // A locked staged file cannot be opened.
    {
        platform::LockedFile holder = platform::LockedFile::openForReading(sourcePath());
        platform::LockedFile destination = platform::LockedFile::createOrTruncate(destinationPath());
        EXPECT_EQ(archive::copySpan(sourcePath(), 0, destination, nullptr, 1), saveFailure(ErrorCode::ContentOpen));
    }
    // A destination open for reading only cannot be written.
    {
        platform::LockedFile readOnly = platform::LockedFile::openForReading(destinationPath());
        ASSERT_TRUE(readOnly.isOpen());
        EXPECT_EQ(archive::copySpan(sourcePath(), 0, readOnly, nullptr, 100), saveFailure(ErrorCode::ImageWrite));
        EXPECT_TRUE(readOnly.isOpen());
    }
}

}  // namespace
