// What an entry on disk is, whether a save may put a new file in its place, and which
// paths name one file.

#include "platform/file_status.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/file_copy.h"
#include "platform/file_identity.h"
#include "platform/locked_file.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using platform::Replaceable;
using testsupport::TempFolder;

TEST(FileStatus, WhatASaveMayReplace) {
    TempFolder folder;
    testsupport::writeFile(folder / "file", "bytes");
    testsupport::writeFile(folder / "read-only", "bytes");
    ASSERT_EQ(::chmod((folder / "read-only").c_str(), 0444), 0);
    fs::create_directory(folder / "folder");
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0644), 0);
    fs::create_symlink(folder / "file", folder / "link");
    fs::create_symlink(folder / "folder", folder / "link-to-folder");
    fs::create_symlink(folder / "missing", folder / "dangling");
    struct Case {
        const char* name;
        Replaceable verdict;
        int error;
        platform::FileKind kind;
    } const cases[] = {
        {"absent", Replaceable::Yes, 0, platform::FileKind::None},
        {"file", Replaceable::Yes, 0, platform::FileKind::Regular},
        // The rename replaces the link, never what it points to.
        {"link", Replaceable::Yes, 0, platform::FileKind::Regular},
        {"dangling", Replaceable::Yes, 0, platform::FileKind::None},
        {"read-only", Replaceable::ReadOnly, 0, platform::FileKind::Regular},
        {"folder", Replaceable::Refused, EISDIR, platform::FileKind::Folder},
        {"link-to-folder", Replaceable::Refused, EISDIR, platform::FileKind::Folder},
        {"fifo", Replaceable::Refused, platform::kNotRegularFile, platform::FileKind::Other},
        {"absent/inside", Replaceable::Refused, ENOENT, platform::FileKind::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const platform::ReplaceCheck check = platform::checkReplaceable(folder / c.name);
        EXPECT_EQ(check.verdict, c.verdict);
        EXPECT_EQ(check.error, c.error);
        EXPECT_EQ(platform::fileKindOf(folder / c.name), c.kind);
    }
}

// What an error number means for a user, which the windows' boxes say: another holder
// (a held lock, EWOULDBLOCK, as the Windows build reports a sharing violation too), or
// no room on the disk.
TEST(FileStatus, ErrorNumbersTellAHeldFileAndAFullDisk) {
    EXPECT_TRUE(platform::isHeldElsewhereError(EWOULDBLOCK));
    EXPECT_TRUE(platform::isHeldElsewhereError(EAGAIN));
    EXPECT_TRUE(platform::isOutOfSpaceError(ENOSPC));
#ifdef EDQUOT
    EXPECT_TRUE(platform::isOutOfSpaceError(EDQUOT));
#endif
    for (const int other : {0, ENOENT, EACCES, EIO, platform::kNotRegularFile}) {
        EXPECT_FALSE(platform::isHeldElsewhereError(other)) << other;
        EXPECT_FALSE(platform::isOutOfSpaceError(other)) << other;
    }
    EXPECT_EQ(platform::systemErrorText(ENOENT), "No such file or directory");
}

TEST(FileStatus, ANewFileTakesThePermissionsOfTheOneItReplaces) {
    TempFolder folder;
    testsupport::writeFile(folder / "old", "old");
    ASSERT_EQ(::chmod((folder / "old").c_str(), 0640), 0);
    // The access is taken from the old file before the new one exists, then handed to adoptAccess.
    // An absent file is reported through exists, so mode and group mean something only when that
    // is true.
    const platform::FileAccess access = platform::accessOf(folder / "old");
    ASSERT_TRUE(access.exists);
    EXPECT_EQ(access.mode, 0640u);
    EXPECT_FALSE(platform::accessOf(folder / "absent").exists);

    platform::LockedFile created = platform::LockedFile::createExclusive(folder / "new", 0600);
    ASSERT_TRUE(created);
    struct stat info {};
    ASSERT_EQ(::stat((folder / "new").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "created private, before anything is written";
    // The mode must go from 0600 to 0640 on the file that is already open. The group has to follow
    // as well, or the group read bit would admit a different group.
    ASSERT_TRUE(platform::adoptAccess(created, access));
    ASSERT_EQ(::stat((folder / "new").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(info.st_gid, gid_t(access.group));
}

// Two files on different file systems may share an inode number (the roots of /proc
// and /sys both have inode 1): they are still two files. A save under another disk's
// name must never take the other disk's file for its source pack.
TEST(FileStatus, TheSameInodeOnAnotherFileSystemIsAnotherFile) {
    const char* const candidates[] = {"/proc", "/sys", "/dev", "/dev/shm", "/run", "/tmp", "/"};
    for (const char* first : candidates) {
        for (const char* second : candidates) {
            struct stat a {};
            struct stat b {};
            // The string comparison keeps each pair once and drops a path paired with itself:
            // "/proc" with "/sys" is looked at, "/sys" with "/proc" is not. Candidates this system
            // lacks fail stat and are passed over.
            if (std::string(first) >= second || ::stat(first, &a) != 0 || ::stat(second, &b) != 0) continue;
            // Only a pair with equal inode numbers on different devices shows whether the device
            // takes part in the comparison.
            if (a.st_ino != b.st_ino || a.st_dev == b.st_dev) continue;
            EXPECT_FALSE(platform::sameFile(first, second)) << first << " and " << second;
            EXPECT_NE(platform::identityOf(first), platform::identityOf(second));
            // Another spelling of one folder must still match, so a sameFile that always answered
            // false would fail here.
            EXPECT_TRUE(platform::sameFile(first, std::string(first) + "/."));
            return;
        }
    }
    GTEST_SKIP() << "no two file systems here share an inode number";
}

}  // namespace
