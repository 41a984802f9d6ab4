// Reading a member's first bytes for a look at it: never more than asked, from the
// pack or the staged file, a member outside its pack refused, and no lock taken, so a
// command that holds the pack at that moment is not disturbed.

#include "archive/member_read.h"

#include <gtest/gtest.h>

#include <string>

#include "archive_fixture.h"
#include "platform/locked_file.h"

namespace {

using archive::ErrorCode;
using archive::MemberLocation;

class MemberReadTest : public ::testing::Test {
protected:
    void SetUp() override {
        pack = fixture::patternBytes(100000, 7);
        fixture::writeFile(dir.file("a.pp"), pack);
    }
    fixture::TempDir dir;
    std::string pack;
};

TEST_F(MemberReadTest, ReadsAtMostWhatIsAsked) {
    struct Case {
        std::uint64_t offset;
        std::uint32_t length;
        std::size_t max;
        std::size_t expectedBytes;
    };
    const Case cases[] = {
        {1000, 5000, 64, 64},       // a bounded look at a larger member
        {1000, 50, 4096, 50},       // a member smaller than the bound
        {0, 100000, 100000, 100000},  // the whole pack
        {99990, 10, 4096, 10},      // a member at the pack's very end
        {500, 0, 4096, 0},          // an empty member
    };
    for (const Case& c : cases) {
        const archive::MemberHead head = archive::readMemberHead({dir.file("a.pp"), c.offset, c.length, false}, c.max);
        ASSERT_FALSE(head.failure) << c.offset;
        EXPECT_EQ(head.length, c.length);
        EXPECT_EQ(head.bytes, pack.substr(std::size_t(c.offset), c.expectedBytes)) << c.offset;
    }
}

TEST_F(MemberReadTest, AStagedFileIsReadFromItsStart) {
    fixture::writeFile(dir.file("Te00001.$$$"), "staged content");
    const archive::MemberHead head = archive::readMemberHead({dir.file("Te00001.$$$"), 0, 14, true}, 6);
    ASSERT_FALSE(head.failure);
    EXPECT_EQ(head.bytes, "staged");
}

TEST_F(MemberReadTest, FailuresSayWhy) {
    struct Case {
        const char* label;
        MemberLocation where;
        ErrorCode expected;
    };
    fixture::writeFile(dir.file("short.$$$"), "abc");
    const Case cases[] = {
        {"span past the pack's end", {dir.file("a.pp"), 99990, 11, false}, ErrorCode::MemberOutsidePack},
        {"offset past the pack's end", {dir.file("a.pp"), 200000, 1, false}, ErrorCode::MemberOutsidePack},
        {"staged file shorter than its member", {dir.file("short.$$$"), 0, 10, true}, ErrorCode::ContentRead},
        {"missing pack", {dir.file("gone.pp"), 0, 1, false}, ErrorCode::ContentOpen},
        {"a folder", {dir.path(), 0, 1, false}, ErrorCode::ContentOpen},
        {"no file at all (untitled, unstaged)", {"", 0, 1, false}, ErrorCode::ContentOpen},
    };
    for (const Case& c : cases) {
        const archive::MemberHead head = archive::readMemberHead(c.where, 4096);
        ASSERT_TRUE(head.failure) << c.label;
        EXPECT_EQ(head.failure->code, c.expected) << c.label;
        EXPECT_TRUE(head.bytes.empty()) << c.label;
    }
}

TEST_F(MemberReadTest, DoesNotStandInTheWayOfACommandHoldingThePack) {
    // A save holds the pack while the window shows a member of it.
    platform::LockedFile held = platform::LockedFile::openForReading(dir.file("a.pp"));
    ASSERT_TRUE(held);
    const archive::MemberHead head = archive::readMemberHead({dir.file("a.pp"), 10, 20, false}, 4096);
    ASSERT_FALSE(head.failure);
    EXPECT_EQ(head.bytes, pack.substr(10, 20));
    // ... and the look leaves no lock behind for the next command.
    held.close();
    EXPECT_TRUE(platform::LockedFile::openForReading(dir.file("a.pp")));
}

}  // namespace
