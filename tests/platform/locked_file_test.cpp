/*
 * Exercises LockedFile and the free file functions around it on real files in a temporary folder.
 * Most cases seed a file with writeFile, open it through one of the LockedFile factories, then
 * compare the object's state, its openError and the bytes left on disk. An open LockedFile keeps
 * others out of the same file, so the order of opening and closing is part of each such test, and
 * inner scopes end one holder before the next open. Locks of another process come from a forked
 * child that talks to the test over two pipes.
 */
#include "platform/file_status.h"
#include "platform/held_range.h"
#include "platform/locked_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/TempFolder.h"

using platform::LockedFile;
using testsupport::readFile;
using testsupport::TempFolder;
using testsupport::writeFile;

namespace {

// GoogleTest builds a new fixture object for each test, so the tests share no TempFolder and can
// reuse names without meeting each other's files or locks.
class LockedFileTest : public ::testing::Test {
protected:
    TempFolder folder;
};

TEST_F(LockedFileTest, ReadsBackWhatWasWritten) {
    const std::string path = folder / "data.bin";
    // That is 3145745 bytes, no multiple of any usual block size, so a transfer done in blocks has
    // to get a short last one right.
    std::vector<unsigned char> bytes(3 * 1024 * 1024 + 17);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The quotient makes the pattern drift: byte 0 is 0, but byte 256 is 1792 + 1, which is 1
        // once cut to eight bits. With i * 7 alone the data would repeat every 256 bytes, and
        // misplaced blocks could go unnoticed.
        bytes[i] = static_cast<unsigned char>(i * 7 + i / 251);
    }
    {
        LockedFile out = LockedFile::createExclusive(path);
        ASSERT_TRUE(out.isOpen()) << out.openError();
        EXPECT_EQ(out.openError(), 0);
        ASSERT_TRUE(out.writeAll(bytes.data(), bytes.size()));
        ASSERT_TRUE(out.sync());
        EXPECT_TRUE(out.close());
        EXPECT_FALSE(out.isOpen());
        EXPECT_TRUE(out.close()) << "closing twice is harmless";
    }
    LockedFile in = LockedFile::openForReading(path);
    ASSERT_TRUE(in.isOpen());
    EXPECT_EQ(in.size(), static_cast<long long>(bytes.size()));
    std::vector<unsigned char> back(bytes.size());
    ASSERT_TRUE(in.readExactly(back.data(), back.size()));
    EXPECT_EQ(back, bytes);
    unsigned char extra;
    // 0 means the end was reached, and is distinct from the -1 that readSome gives on a file that
    // is not open.
    EXPECT_EQ(in.readSome(&extra, 1), 0) << "end of file";
}

TEST_F(LockedFileTest, ReadExactlyFailsAtEndOfFile) {
    const std::string path = folder / "short.bin";
    writeFile(path, "0123456789");
    LockedFile in = LockedFile::openForReading(path);
    ASSERT_TRUE(in.isOpen());
    char buffer[16] = {};
    // One byte more than the file's ten: a short read counts as failure here, even though ten
    // bytes could be had.
    EXPECT_FALSE(in.readExactly(buffer, 11));

    // Where the failed read left the position is not asserted, so the test seeks before it reads
    // on. From 4, the next six bytes end exactly at the end of the file.
    ASSERT_TRUE(in.seekTo(4));
    ASSERT_TRUE(in.readExactly(buffer, 6));
    EXPECT_EQ(std::string(buffer, 6), "456789");
    // Reading nothing succeeds even at the end, while a single byte more fails.
    EXPECT_TRUE(in.readExactly(buffer, 0));
    EXPECT_FALSE(in.readExactly(buffer, 1));

    ASSERT_TRUE(in.seekTo(8));
    // Unlike readExactly, readSome hands over what is left: from offset 8 of ten bytes, two of the
    // sixteen asked for.
    EXPECT_EQ(in.readSome(buffer, sizeof buffer), 2);
}

// All opens here happen in one process, so the lock has to belong to the open file. An ordinary
// POSIX record lock belongs to the process and would let the second open through.
TEST_F(LockedFileTest, ALockedFileCannotBeOpenedAgain) {
    const std::string path = folder / "pack.pp";
    writeFile(path, "member bytes");
    LockedFile first = LockedFile::openForReading(path);
    ASSERT_TRUE(first.isOpen());

    LockedFile reader = LockedFile::openForReading(path);
    EXPECT_FALSE(reader.isOpen());
    EXPECT_EQ(reader.openError(), EWOULDBLOCK);
    // The file may be emptied only after the lock is had; an open with O_TRUNC would destroy the
    // contents before the lock is even tried.
    LockedFile writer = LockedFile::createOrTruncate(path);
    EXPECT_FALSE(writer.isOpen());
    EXPECT_EQ(writer.openError(), EWOULDBLOCK);
    EXPECT_EQ(readFile(path), "member bytes") << "a held file must never be emptied";

    first.close();
    EXPECT_TRUE(LockedFile::openForReading(path).isOpen());
}

// A POSIX record lock on the held range (held_range.h), taken by a child process, as
// Wine's server takes it for the Windows build (a process's record locks go with any
// close of the file in that process, so not this one's). The child holds it until the
// object goes; taken() is false when the lock could not be had.
class RecordLockHolder {
public:
    // Returns only after the child has answered 'y' or 'n' over the first pipe, so taken() is
    // settled from then on. The second pipe carries no data: its closing tells the child to go.
    RecordLockHolder(const std::string& path, short type) {
        int toParent[2];
        int toChild[2];
        if (::pipe(toParent) != 0) return;
        if (::pipe(toChild) != 0) return;
        child_ = ::fork();
        // The child closes its copy of the parent's write end, or its later read would never see
        // the end of that pipe. It leaves through _exit, so no destructor of the copied test
        // objects runs in it.
        if (child_ == 0) {
            ::close(toParent[0]);
            ::close(toChild[1]);
            // An exclusive record lock needs a descriptor open for writing and a shared one needs
            // it open for reading; O_RDWR serves both types.
            const int fd = ::open(path.c_str(), O_RDWR);
            struct flock range {};
            range.l_type = type;
            range.l_whence = SEEK_SET;
            range.l_start = off_t(platform::kHeldRangeOffset);
            range.l_len = off_t(platform::kHeldRangeLength);
            // F_SETLK does not wait: a conflicting lock gives 'n' at once instead of hanging the
            // test. A failed open gives 'n' too.
            const char taken = fd >= 0 && ::fcntl(fd, F_SETLK, &range) == 0 ? 'y' : 'n';
            (void)!::write(toParent[1], &taken, 1);
            // Blocks until the parent closes release_, when the read returns with end of file. The
            // record lock lasts as long as this process keeps fd open.
            char done;
            (void)!::read(toChild[0], &done, 1);
            ::_exit(0);
        }
        ::close(toParent[1]);
        ::close(toChild[0]);
        release_ = toChild[1];
        char taken = 'n';
        // If the child ends without answering, the read returns 0, because the parent has closed
        // its own write end, and taken_ stays false.
        if (child_ > 0 && ::read(toParent[0], &taken, 1) == 1) taken_ = taken == 'y';
        ::close(toParent[0]);
    }
    // The close wakes the child, and waitpid returns only once it has ended. By then its lock is
    // gone, along with the copies of the parent's descriptors it got at the fork, so the caller
    // can open the file straight away.
    ~RecordLockHolder() {
        if (release_ >= 0) ::close(release_);
        if (child_ > 0) ::waitpid(child_, nullptr, 0);
    }
    // A copy would close the same descriptor and wait for the same child a second time.
    RecordLockHolder(const RecordLockHolder&) = delete;
    RecordLockHolder& operator=(const RecordLockHolder&) = delete;
    bool taken() const { return taken_; }

private:
    // -1 in child_ or release_ marks what was never set up, so the destructor leaves it alone when
    // a pipe or the fork failed.
    pid_t child_ = -1;
    int release_ = -1;
    bool taken_ = false;
};

// The Windows build under Wine holds a file through a record lock on the range past
// the file's end: exclusive for a handle that may write, shared for a read-only one.
// Either keeps every LockedFile out, an emptying one without emptying the file; and a
// LockedFile held here keeps out both kinds of that lock, until it is closed.
TEST_F(LockedFileTest, TheRecordLockOfTheOtherSystemsBuildIsAnotherHolder) {
    const std::string path = folder / "held.bin";
    for (const short type : {short(F_WRLCK), short(F_RDLCK)}) {
        SCOPED_TRACE(type == F_WRLCK ? "held by a handle that may write" : "held by a read-only handle");
        // Written anew in each round, before the lock is taken, so that an emptied file would show
        // in the comparison below.
        writeFile(path, "contents");
        {
            const RecordLockHolder other(path, type);
            ASSERT_TRUE(other.taken());
            EXPECT_TRUE(LockedFile::openForReading(path).heldElsewhere());
            EXPECT_TRUE(LockedFile::createOrTruncate(path).heldElsewhere());
            EXPECT_EQ(readFile(path), "contents");
        }
        // No waiting or retrying is needed, since the holder's destructor has already seen the
        // child end.
        EXPECT_TRUE(LockedFile::openForReading(path).isOpen());
    }
    // Both factories have the same signature, so one loop can run the same checks on a reader and
    // on a writer.
    const struct {
        const char* label;
        LockedFile (*open)(const std::string&);
    } holders[] = {
        {"held for reading", &LockedFile::openForReading},
        {"held for writing", &LockedFile::createOrTruncate},
    };
    for (const auto& holder : holders) {
        SCOPED_TRACE(holder.label);
        LockedFile held = holder.open(path);
        ASSERT_TRUE(held.isOpen()) << held.openError();
        // A shared record lock is refused only where an exclusive one is held, so even a file
        // opened for reading has to be held exclusively. Each temporary holder ends with its
        // statement, before the next type is tried.
        for (const short type : {short(F_WRLCK), short(F_RDLCK)}) EXPECT_FALSE(RecordLockHolder(path, type).taken());
        held.close();
        EXPECT_TRUE(RecordLockHolder(path, F_WRLCK).taken()) << "the lock goes with the close";
    }
}

// Covers move assignment, then move construction. After each, the source reports itself closed and
// a new open still fails, so the lock has neither been dropped nor doubled.
TEST_F(LockedFileTest, MovingKeepsTheLockWithTheNewOwner) {
    const std::string path = folder / "moved.bin";
    writeFile(path, "x");
    LockedFile moved;
    {
        // The inner scope destroys the moved-from object while moved is still open; that
        // destructor must not close the descriptor it gave away.
        LockedFile original = LockedFile::openForReading(path);
        ASSERT_TRUE(original.isOpen());
        moved = std::move(original);
        EXPECT_FALSE(original.isOpen());
    }
    ASSERT_TRUE(moved.isOpen());
    EXPECT_FALSE(LockedFile::openForReading(path).isOpen());

    LockedFile constructed(std::move(moved));
    EXPECT_FALSE(moved.isOpen());
    EXPECT_FALSE(LockedFile::openForReading(path).isOpen());

    // Assigning over an open file closes it and so releases its lock.
    constructed = LockedFile();
    EXPECT_TRUE(LockedFile::openForReading(path).isOpen());
}

// Without FD_CLOEXEC a program started by exec would keep the file open after it is closed here.
TEST_F(LockedFileTest, DescriptorsAreNotInherited) {
    const std::string path = folder / "cloexec.bin";
    writeFile(path, "x");
    LockedFile reader = LockedFile::openForReading(path);
    ASSERT_TRUE(reader.isOpen());
    EXPECT_TRUE(::fcntl(reader.descriptor(), F_GETFD) & FD_CLOEXEC);
    // The same path is opened next, and the reader's own lock would refuse it.
    reader.close();
    LockedFile writer = LockedFile::createOrTruncate(path);
    ASSERT_TRUE(writer.isOpen());
    EXPECT_TRUE(::fcntl(writer.descriptor(), F_GETFD) & FD_CLOEXEC);
    // F_GETFL reads the status flags of the open file, where F_GETFD reads those of the
    // descriptor. Even if the open itself used O_NONBLOCK, it must not stay set.
    EXPECT_FALSE(::fcntl(writer.descriptor(), F_GETFL) & O_NONBLOCK);
}

// A failed open yields an object that keeps the error and on which every call below fails cleanly.
// readSome and size answer -1, which leaves 0 free for end of file and for an empty file.
TEST_F(LockedFileTest, OpenForReadingRefusesWhatIsNoRegularFile) {
    ASSERT_EQ(::mkdir((folder / "sub").c_str(), 0755), 0);
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0644), 0);
    struct Case {
        std::string name;
        // Expected openError: an errno value, or the platform's own kNotRegularFile for a fifo. A
        // folder is told apart from it by EISDIR.
        int error;
    } const cases[] = {
        {"sub", EISDIR},
        {"fifo", platform::kNotRegularFile},  // must not hang waiting for a writer
        {"missing.bin", ENOENT},
        {"missing/inside.bin", ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LockedFile file = LockedFile::openForReading(folder / c.name);
        EXPECT_FALSE(file.isOpen());
        EXPECT_FALSE(static_cast<bool>(file));
        EXPECT_EQ(file.openError(), c.error);
        char byte;
        EXPECT_FALSE(file.readExactly(&byte, 1));
        EXPECT_EQ(file.readSome(&byte, 1), -1);
        EXPECT_FALSE(file.writeAll("x", 1));
        EXPECT_EQ(file.size(), -1);
        EXPECT_FALSE(file.seekTo(0));
        EXPECT_FALSE(file.sync());
    }
}

TEST_F(LockedFileTest, CreateOrTruncateEmptiesAnExistingFile) {
    const std::string path = folder / "table.tbl";
    writeFile(path, "old contents that are longer");
    {
        LockedFile out = LockedFile::createOrTruncate(path);
        ASSERT_TRUE(out.isOpen());
        EXPECT_EQ(out.size(), 0);
        // Shorter than the old contents, so any bytes left over from them would show behind "new".
        ASSERT_TRUE(out.writeAll("new", 3));
    }
    EXPECT_EQ(readFile(path), "new");

    const std::string fresh = folder / "fresh.tbl";
    {
        LockedFile out = LockedFile::createOrTruncate(fresh);
        ASSERT_TRUE(out.isOpen());
    }
    EXPECT_TRUE(platform::fileExists(fresh));
    EXPECT_EQ(platform::fileSize(fresh), 0u);

    // A folder is refused, and a missing parent folder is not made on the way.
    EXPECT_FALSE(LockedFile::createOrTruncate(folder.path()).isOpen());
    EXPECT_FALSE(LockedFile::createOrTruncate(folder / "missing/x.tbl").isOpen());
}

TEST_F(LockedFileTest, CreateExclusiveRefusesATakenName) {
    const std::string path = folder / "Te00000.$$$";
    writeFile(path, "staged");
    // Nobody holds the file here: the name alone is enough for refusal, with EEXIST instead of the
    // lock's EWOULDBLOCK.
    LockedFile file = LockedFile::createExclusive(path);
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(file.openError(), EEXIST);
    EXPECT_EQ(readFile(path), "staged");
}

TEST_F(LockedFileTest, OffsetsBeyondFourGibibytes) {
    const std::string path = folder / "sparse.bin";
    // 5368709123, or 5 GiB + 3. Cut to 32 bits it would become 1073741827, so a narrowed offset
    // would put the byte at about 1 GiB and the size check would fail.
    const std::uint64_t offset = (std::uint64_t{5} << 30) + 3;
    {
        LockedFile out = LockedFile::createExclusive(path);
        ASSERT_TRUE(out.isOpen());
        // Writing after a seek past the end leaves a hole, which takes up no disk space on file
        // systems with sparse files.
        ASSERT_TRUE(out.seekTo(offset));
        ASSERT_TRUE(out.writeAll("Z", 1));
        EXPECT_EQ(out.size(), static_cast<long long>(offset + 1));
        ASSERT_TRUE(out.seekToEnd());
        ASSERT_TRUE(out.writeAll("!", 1));
    }
    // "Z" fills the byte at offset and "!" the one after it, so the size is offset + 2.
    EXPECT_EQ(platform::fileSize(path), offset + 2);
    LockedFile in = LockedFile::openForReading(path);
    ASSERT_TRUE(in.isOpen());
    ASSERT_TRUE(in.seekTo(offset));
    char back[2];
    ASSERT_TRUE(in.readExactly(back, 2));
    EXPECT_EQ(std::string(back, 2), "Z!");
}

TEST_F(LockedFileTest, WritingToAReadOnlyFileFails) {
    const std::string path = folder / "ro.bin";
    writeFile(path, "abc");
    LockedFile in = LockedFile::openForReading(path);
    ASSERT_TRUE(in.isOpen());
    EXPECT_FALSE(in.writeAll("x", 1));
    // Writing nothing succeeds even on a read-only file, as reading nothing does at the end of
    // one.
    EXPECT_TRUE(in.writeAll("", 0));
}

TEST_F(LockedFileTest, ReadWholeFileTakesNoLock) {
    const std::string path = folder / "settings.ini";
    // The length is given because the literal holds a zero byte, at which a plain C string would
    // end.
    writeFile(path, std::string("a\0b", 3));
    LockedFile holder = LockedFile::openForReading(path);
    ASSERT_TRUE(holder.isOpen());
    std::string contents = "stale";
    ASSERT_TRUE(platform::readWholeFile(path, contents));
    EXPECT_EQ(contents, std::string("a\0b", 3));
    EXPECT_FALSE(platform::readWholeFile(folder / "missing.ini", contents));
    // The buffer still held the three bytes of the read before; a failed read has to clear them,
    // so a caller cannot take old contents for new.
    EXPECT_TRUE(contents.empty());
    EXPECT_FALSE(platform::readWholeFile(folder.path(), contents));
}

TEST_F(LockedFileTest, RemoveFile) {
    const std::string path = folder / "gone.bin";
    writeFile(path, "x");
    EXPECT_TRUE(platform::removeFile(path));
    EXPECT_FALSE(platform::entryExists(path));
    EXPECT_TRUE(platform::removeFile(path)) << "a missing file counts as removed";
    // Here the parent itself is gone, which counts as removed just like a missing file.
    EXPECT_TRUE(platform::removeFile(folder / "gone.bin/below"));

    ASSERT_EQ(::mkdir((folder / "sub").c_str(), 0755), 0);
    EXPECT_FALSE(platform::removeFile(folder / "sub"));
    EXPECT_TRUE(platform::folderExists(folder / "sub"));
}

TEST_F(LockedFileTest, RenameReplacesTheTarget) {
    writeFile(folder / "NAME.$t$", "new table");
    writeFile(folder / "NAME.tbl", "old table");
    ASSERT_TRUE(platform::renameFile(folder / "NAME.$t$", folder / "NAME.tbl"));
    EXPECT_EQ(readFile(folder / "NAME.tbl"), "new table");
    EXPECT_FALSE(platform::entryExists(folder / "NAME.$t$"));
    // The source went with the first rename. A second try fails and must leave the target as it
    // is.
    EXPECT_FALSE(platform::renameFile(folder / "NAME.$t$", folder / "NAME.tbl"));
    EXPECT_EQ(readFile(folder / "NAME.tbl"), "new table");
}

TEST_F(LockedFileTest, SyncParentFolder) {
    // The file named need not exist, only the folder that would hold it.
    EXPECT_TRUE(platform::syncParentFolder(folder / "anything.tbl"));
    EXPECT_FALSE(platform::syncParentFolder(folder / "missing/anything.tbl"));
}

TEST_F(LockedFileTest, EntryQueries) {
    writeFile(folder / "file.bin", "12345");
    ASSERT_EQ(::mkdir((folder / "dir").c_str(), 0755), 0);
    // Relative link targets are resolved from the link's own folder, so these reach the entries
    // made above.
    ASSERT_EQ(::symlink("file.bin", (folder / "link-to-file").c_str()), 0);
    ASSERT_EQ(::symlink("dir", (folder / "link-to-dir").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", (folder / "dangling").c_str()), 0);

    struct Case {
        std::string name;
        // file and dir follow links, entry does not: "dangling" is neither a file nor a folder,
        // yet the name is taken.
        bool file, dir, entry;
        std::uint64_t size;
    } const cases[] = {
        {"file.bin", true, false, true, 5},
        {"dir", false, true, true, 0},
        {"link-to-file", true, false, true, 5},
        {"link-to-dir", false, true, true, 0},
        {"dangling", false, false, true, 0},
        {"missing", false, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder / c.name;
        EXPECT_EQ(platform::fileExists(path), c.file);
        EXPECT_EQ(platform::folderExists(path), c.dir);
        EXPECT_EQ(platform::entryExists(path), c.entry);
        // A folder's size depends on the file system, so only being above zero is checked, and the
        // size column goes unused for folders.
        if (c.dir) {
            EXPECT_GT(platform::fileSize(path), 0u);
        } else {
            EXPECT_EQ(platform::fileSize(path), c.size);
        }
    }
}

TEST_F(LockedFileTest, MakeFolders) {
    // The doubled and the trailing slash must not produce an empty folder name or a failure.
    const std::string deep = folder / "a/b//c/";
    EXPECT_TRUE(platform::makeFolders(deep));
    EXPECT_TRUE(platform::folderExists(folder / "a/b/c"));
    EXPECT_TRUE(platform::makeFolders(deep)) << "existing folders are fine";

    writeFile(folder / "file", "x");
    // The name exists but is no folder, so it does not count as made; nothing can be made below it
    // either.
    EXPECT_FALSE(platform::makeFolders(folder / "file"));
    EXPECT_FALSE(platform::makeFolders(folder / "file/below"));
    EXPECT_FALSE(platform::makeFolders(""));
}

}  // namespace

namespace {

// A new file is put in place of the one this program holds only while the name still
// holds that very file: another program may rename its own file onto the name, or
// remove it, whatever the lock (advisory locks bind only this program).
TEST_F(LockedFileTest, ReplaceHeldFileReplacesOnlyTheFileItHolds) {
    struct Case {
        const char* what;
        // The lambdas capture nothing, so they convert to plain function pointers. A failed ASSERT
        // in one leaves only that lambda, not the test.
        void (*meanwhile)(const TempFolder& folder);  // done while the target is held
        bool replaced;
    };
    const Case cases[] = {
        {"nothing happened meanwhile", [](const TempFolder&) {}, true},
        {"another program renamed its own file onto the name",
         [](const TempFolder& folder) {
             writeFile(folder / "theirs", "their own table");
             ASSERT_EQ(::rename((folder / "theirs").c_str(), (folder / "a.tbl").c_str()), 0);
         },
         false},
        {"the held file was removed", [](const TempFolder& folder) { ASSERT_EQ(::unlink((folder / "a.tbl").c_str()), 0); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        writeFile(dir / "a.tbl", "old table");
        writeFile(dir / "a.$t$", "new table");
        // held keeps the old table open and locked, while fresh is the staged file to be put in
        // its place. Both are opened before meanwhile runs, so the name changes behind an open
        // file.
        LockedFile held = LockedFile::openForReading(dir / "a.tbl");
        LockedFile fresh = LockedFile::openForReading(dir / "a.$t$");
        ASSERT_TRUE(held.isOpen());
        ASSERT_TRUE(fresh.isOpen());
        c.meanwhile(dir);
        // Taken after the interference: when the replacement is refused, the name must still give
        // what the other program left there.
        const std::string before = readFile(dir / "a.tbl");

        // Cleared so that a code found afterwards cannot stem from an earlier call.
        errno = 0;
        const bool replaced = platform::replaceHeldFile(fresh, dir / "a.tbl", held);
        EXPECT_EQ(replaced, c.replaced);
        // Where open files can be replaced, the lock on the file replaced is kept until
        // the caller lets it go.
        EXPECT_EQ(held.isOpen(), platform::openFilesCanBeReplaced());
        if (c.replaced) {
            EXPECT_EQ(readFile(dir / "a.tbl"), "new table");
            // The object follows its file to the new name; after a refusal it keeps the staged
            // one.
            EXPECT_EQ(fresh.path(), dir / "a.tbl");
            EXPECT_EQ(dir.entries(), std::vector<std::string>{"a.tbl"});
        } else {
            EXPECT_EQ(errno, platform::kReplacedMeanwhile);
            EXPECT_EQ(readFile(dir / "a.tbl"), before);
            EXPECT_EQ(readFile(dir / "a.$t$"), "new table");
            EXPECT_EQ(fresh.path(), dir / "a.$t$");
        }
    }
}

}  // namespace
