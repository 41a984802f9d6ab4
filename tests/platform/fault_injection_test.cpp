// The fault seam of the file layer: counting, provoked failures of each kind (and
// that the next operation of the kind goes through again), EINTR retried, short
// transfers completed, the kill and the pause, MORAPACK_FAULT read from the
// environment (counts printed at exit, a malformed value refused), and the recorder
// of the changes the file layer makes.

#include "platform/fault_injection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_copy.h"
#include "platform/locked_file.h"
#include "support/TempFolder.h"

using platform::LockedFile;
using platform::faults::Kind;
using testsupport::readFile;
using testsupport::TempFolder;
using testsupport::writeFile;

namespace {

// The seam's rules, counters and recorder belong to the process and not to a test, so the
// destructor resets them even when an ASSERT ended the test early. Its body runs before `folder`
// is destroyed, so no fault is left in force by then.
class FaultSeamTest : public ::testing::Test {
public:
    ~FaultSeamTest() override {
        platform::faults::configure(nullptr);
        platform::faults::recordChanges({});
    }

    // Prepares a file past the seam: several tests call it with rules in force, and its own open
    // and write are not counted. Under "fail:open:2" the second open is therefore the one of the
    // second run.
    std::string write(const std::string& name, const std::string& bytes) {
        const std::string path = folder / name;
        writeFile(path, bytes);
        return path;
    }

    TempFolder folder;
};

// Does a known number of operations and then compares the counter of each kind. Wrappers that make
// more than one system call show up as more than one operation.
TEST_F(FaultSeamTest, CountsEveryOperationByKind) {
    const std::string source = write("source", "0123456789");
    platform::faults::configure("");
    {
        LockedFile in = LockedFile::openForReading(source);
        char buffer[10];
        ASSERT_TRUE(in.readExactly(buffer, 10));
        LockedFile out = LockedFile::createOrTruncate(folder / "copy");
        ASSERT_TRUE(out.writeAll(buffer, 4));
        ASSERT_TRUE(out.writeAll(buffer, 6));
        ASSERT_TRUE(out.sync());
        // The in-kernel copy counts as a kind of its own. It adds nothing to the reads and writes
        // below.
        EXPECT_EQ(platform::copyFileRange(in, 0, out, 10, 10).bytes, 10);
    }
    ASSERT_TRUE(platform::renameFile(folder / "copy", folder / "moved"));
    ASSERT_TRUE(platform::syncParentFolder(folder / "moved"));  // an open and an fsync
    ASSERT_TRUE(platform::removeFile(folder / "moved"));

    // The source, the copy, and the parent folder, which has to be opened to be synced.
    EXPECT_EQ(platform::faults::operations(Kind::Open), 3u);
    EXPECT_EQ(platform::faults::operations(Kind::Read), 1u);
    EXPECT_EQ(platform::faults::operations(Kind::Write), 2u);
    // One for the file and one for its folder.
    EXPECT_EQ(platform::faults::operations(Kind::Fsync), 2u);
    EXPECT_EQ(platform::faults::operations(Kind::Rename), 1u);
    EXPECT_EQ(platform::faults::operations(Kind::Unlink), 1u);
    EXPECT_EQ(platform::faults::operations(Kind::Copy), 1u);

    // Switched off, nothing is counted any more.
    platform::faults::configure(nullptr);
    ASSERT_TRUE(LockedFile::openForReading(source).isOpen());
    // The open just made is not counted, and the three from before are no longer reported either.
    EXPECT_EQ(platform::faults::operations(Kind::Open), 0u);
}

// The N-th operation of a kind fails with the errno asked for and is not performed;
// the ones before and after it go through.
TEST_F(FaultSeamTest, NthOperationFailsWithTheGivenError) {
    // One row for each kind of operation. Every rule reads fail, the kind, which operation of that
    // kind, and the errno; every row runs its operation three times, so the runs before and after
    // the failure are seen too.
    struct Case {
        const char* rules;
        int error;
        // Runs the operation three times; returns what each run did ("ok", "failed").
        std::function<std::string(FaultSeamTest&, int run)> operation;
        const char* expected;  // outcome of runs 1, 2, 3
    };
    const Case cases[] = {
        {"fail:write:2:ENOSPC", ENOSPC,
         [](FaultSeamTest& t, int run) {
             // Static, so that one open file serves all three runs. The first run opens it and the
             // third closes it before reading it back.
             static LockedFile out;
             if (run == 1) out = LockedFile::createOrTruncate(t.folder / "out");
             const std::string piece = "<" + std::to_string(run) + ">";
             const bool ok = out.writeAll(piece.data(), piece.size());
             // Closing, reading back and the checks may change errno, so it is kept here and put
             // back before returning; the loop below looks at it after the call.
             const int error = errno;
             if (run == 3) {
                 out.close();
                 // The failed write put down nothing and did not move the position, so the third
                 // piece follows the first directly.
                 EXPECT_EQ(readFile(t.folder / "out"), "<1><3>");
             }
             errno = error;
             return std::string(ok ? "ok" : "failed");
         },
         "ok failed ok"},
        {"fail:read:1:EIO", EIO,
         [](FaultSeamTest& t, int) {
             // The file is opened afresh in each run, so each run is one read from the start, and
             // the rule counts across different files.
             LockedFile in = LockedFile::openForReading(t.write("in", "abc"));
             char buffer[3];
             const bool ok = in.readExactly(buffer, 3);
             return std::string(ok ? "ok" : "failed");
         },
         "failed ok ok"},
        {"fail:fsync:3:EIO", EIO,
         [](FaultSeamTest& t, int) {
             LockedFile out = LockedFile::createOrTruncate(t.folder / "synced");
             return std::string(out.sync() ? "ok" : "failed");
         },
         "ok ok failed"},
        {"fail:rename:2:EXDEV", EXDEV,
         [](FaultSeamTest& t, int run) {
             // A new source for each run, as a successful rename uses it up. The target is the
             // same, so the third run also replaces what the first one made.
             const std::string from = t.write("from" + std::to_string(run), "x");
             const bool ok = platform::renameFile(from, t.folder / "to");
             const int error = errno;
             // A failed rename leaves both names as they were.
             EXPECT_EQ(::access(from.c_str(), F_OK) == 0, !ok);
             errno = error;
             return std::string(ok ? "ok" : "failed");
         },
         "ok failed ok"},
        {"fail:open:2:EACCES", EACCES,
         [](FaultSeamTest& t, int) {
             LockedFile in = LockedFile::openForReading(t.write("opened", "x"));
             if (!in.isOpen()) {
                 // The error is asked of the object, which keeps it from the time of the open.
                 EXPECT_EQ(in.openError(), EACCES);
             }
             return std::string(in.isOpen() ? "ok" : "failed");
         },
         "ok failed ok"},
        {"fail:unlink:1:EBUSY", EBUSY,
         [](FaultSeamTest& t, int run) {
             const std::string path = t.write("gone" + std::to_string(run), "x");
             const bool ok = platform::removeFile(path);
             const int error = errno;
             // The two sides agree when the file is still there after a failure and gone after a
             // success.
             EXPECT_EQ(::access(path.c_str(), F_OK) == 0, !ok);
             errno = error;
             return std::string(ok ? "ok" : "failed");
         },
         "failed ok ok"},
        {"fail:copy:1:EIO", EIO,
         [](FaultSeamTest& t, int run) {
             LockedFile in = LockedFile::openForReading(t.write("copied", "abcdef"));
             LockedFile out = LockedFile::createOrTruncate(t.folder / ("copy" + std::to_string(run)));
             const platform::RangeCopyResult result = platform::copyFileRange(in, 0, out, 0, 6);
             // A provoked failure is an error of the copy, not a lack of support.
             EXPECT_FALSE(result.unsupported);
             // Only a copy of all six bytes counts as done; an error or a shorter copy is
             // "failed".
             return std::string(result.bytes == 6 ? "ok" : "failed");
         },
         "failed ok ok"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rules);
        // Setting new rules also starts the counters again. Without that, the operations of
        // earlier rows would use up the N of this one.
        platform::faults::configure(c.rules);
        std::string outcome;
        for (int run = 1; run <= 3; ++run) {
            // Cleared so that an errno left by an earlier run cannot pass for the one asked for.
            errno = 0;
            const std::string result = c.operation(*this, run);
            // Taken before anything else is called that could change it.
            const int error = errno;
            if (result == "failed") {
                EXPECT_EQ(error, c.error) << "run " << run;
            }
            // Builds a line such as "ok failed ok", so one comparison shows which run went wrong.
            outcome += (run > 1 ? " " : "") + result;
        }
        EXPECT_EQ(outcome, c.expected);
    }
}

// EINTR is retried where the wrappers retry it; each attempt counts.
TEST_F(FaultSeamTest, InterruptedCallsAreRepeated) {
    // Written before the rules are set; the first open, read and write that the wrappers make are
    // then the ones interrupted.
    const std::string path = write("in", "abc");
    // Several rules are joined by commas, and each kind is counted by itself, so all three apply.
    platform::faults::configure("fail:read:1:EINTR,fail:write:1:EINTR,fail:open:1:EINTR");
    LockedFile in = LockedFile::openForReading(path);
    ASSERT_TRUE(in.isOpen());
    char buffer[3];
    ASSERT_TRUE(in.readExactly(buffer, 3));
    LockedFile out = LockedFile::createOrTruncate(folder / "out");
    ASSERT_TRUE(out.writeAll(buffer, 3));
    out.close();
    EXPECT_EQ(readFile(folder / "out"), "abc");
    // Two attempts for the input, the first one interrupted, and one for the output.
    EXPECT_EQ(platform::faults::operations(Kind::Open), 3u);
    // The interrupted attempt and the one that brought the three bytes.
    EXPECT_EQ(platform::faults::operations(Kind::Read), 2u);
    EXPECT_EQ(platform::faults::operations(Kind::Write), 2u);
}

// A read or write that moves fewer bytes than asked is continued, not taken as the end.
TEST_F(FaultSeamTest, ShortTransfersAreCompleted) {
    const std::string data = "0123456789abcdef";
    const std::string path = write("in", data);
    // A short operation moves half of what it was asked for. The second write rule hits the
    // continuation of the first write: 16 bytes are asked for and 8 go out, then 8 are asked for
    // and 4 go out, and a third write brings the rest.
    platform::faults::configure("short:read:1,short:write:1,short:write:2");
    LockedFile in = LockedFile::openForReading(path);
    std::string buffer(data.size(), '\0');
    ASSERT_TRUE(in.readExactly(buffer.data(), buffer.size()));
    EXPECT_EQ(buffer, data);
    LockedFile out = LockedFile::createOrTruncate(folder / "out");
    ASSERT_TRUE(out.writeAll(buffer.data(), buffer.size()));
    out.close();
    EXPECT_EQ(readFile(folder / "out"), data);
    EXPECT_EQ(platform::faults::operations(Kind::Read), 2u);   // 8 + 8
    EXPECT_EQ(platform::faults::operations(Kind::Write), 3u);  // 8, 4, then 4
}

// The kill comes right after the N-th operation: its bytes are written, the next
// operation's are not.
TEST_F(FaultSeamTest, KillStopsTheProcessAfterTheNthOperation) {
    // The path is made in the parent, so the file the child leaves behind can be read after its
    // death.
    const std::string path = folder / "killed";
    // The block runs in a child process, so the rule and the kill do not touch the test itself.
    // Reaching exit(0) would fail the test, as the child must die by the signal.
    EXPECT_EXIT(
        {
            platform::faults::configure("kill:write:2");
            LockedFile out = LockedFile::createOrTruncate(path);
            for (const char* piece : {"one,", "two,", "three"}) out.writeAll(piece, std::strlen(piece));
            std::exit(0);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    // The bytes of a finished write stay with the system when the process is killed, with no sync
    // or close needed.
    EXPECT_EQ(readFile(path), "one,two,");
}

// The rename holds its own thread until the marker is gone, so a second thread has to look at the
// state and remove the marker.
TEST_F(FaultSeamTest, PauseHoldsTheProcessUntilTheMarkerIsRemoved) {
    const std::string marker = folder / "paused";
    platform::faults::configure(("pause:rename:1:" + marker).c_str());
    const std::string from = write("from", "x");
    std::atomic<bool> sawMarker{false};
    // Started before the rename, since the main thread cannot do anything while it is held. It
    // waits for the marker to appear and calls stat and unlink directly, past the file layer.
    std::thread other([&] {
        struct stat info;
        while (::stat(marker.c_str(), &info) != 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // The rename itself is done when the pause begins.
        sawMarker = ::access((folder / "to").c_str(), F_OK) == 0;
        ::unlink(marker.c_str());
    });
    // Returns only once the other thread has removed the marker, and still reports success.
    ASSERT_TRUE(platform::renameFile(from, folder / "to"));
    // Joined before the result is read and before the locals it refers to go away.
    other.join();
    EXPECT_TRUE(sawMarker);
}

// The variable is read once, at the first operation of a fresh process.
TEST_F(FaultSeamTest, EnvironmentVariableDrivesAFreshProcess) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // The "threadsafe" style starts the test program again for each death test instead of only
    // forking. A forked child would inherit a seam that had already looked at the variable.
    const std::string path = folder / "env";
    ::setenv("MORAPACK_FAULT", "count,fail:write:1:EIO", 1);
    // The child makes one open and two writes. The first write is refused and the second goes
    // through, and both are counted, hence write=2. It leaves by std::exit, so that what is due at
    // exit still runs; the counts are matched in its error output.
    EXPECT_EXIT(
        {
            LockedFile out = LockedFile::createOrTruncate(path);
            const bool first = out.writeAll("a", 1);
            const bool second = out.writeAll("b", 1);
            std::exit(!first && second ? 0 : 1);
        },
        ::testing::ExitedWithCode(0),
        "MORAPACK_FAULT count open=1 read=0 write=2 fsync=0 rename=0 unlink=0 copy=0");

    // In turn: no number, no errno, a number below 1, an unknown kind, an unknown errno name, a
    // short transfer for something that transfers nothing, and an unknown action.
    for (const char* malformed : {"kill:write", "fail:write:1", "fail:write:0:EIO", "kill:seek:1", "fail:read:1:ENOSUCH",
                                  "short:fsync:1", "explode:write:1"}) {
        SCOPED_TRACE(malformed);
        ::setenv("MORAPACK_FAULT", malformed, 1);
        // A single operation is enough, as the variable is read at the first one. The process
        // aborts and names the value it refused.
        EXPECT_EXIT(LockedFile::createOrTruncate(path), ::testing::KilledBySignal(SIGABRT),
                    std::string("MORAPACK_FAULT=") + malformed);
    }
    ::unsetenv("MORAPACK_FAULT");
    ::testing::FLAGS_gtest_death_test_style = "fast";
}

// Every change that succeeds is recorded once, as it was made: a create only where an
// open made a new entry, writes with their offsets and the bytes that really went out
// (a short write as the part it wrote, an in-kernel copy as the source's bytes), and
// nothing for reads, failures, or once the recorder is gone.
TEST_F(FaultSeamTest, RecorderSeesEachChangeThatSucceeded) {
    using platform::faults::Change;
    // Made before the recorder is set, so the file counts as one that was there already.
    const std::string source = write("source", "0123456789");
    std::vector<Change> changes;
    platform::faults::recordChanges([&](const Change& change) { changes.push_back(change); });

    struct stat info;
    ASSERT_EQ(::stat(folder.path().c_str(), &info), 0);
    // Changes name their file by inode, so the test keeps a label for each. An inode stays the
    // same through a rename, so a label still fits after the file has moved.
    std::map<std::uint64_t, std::string> known = {{info.st_ino, "folder"}};
    const auto device = info.st_dev;
    // Asks the open descriptor and not the path, so the label goes to the very file the writes go
    // to.
    const auto remember = [&](const LockedFile& file, const std::string& label) {
        struct stat opened;
        ASSERT_EQ(::fstat(file.descriptor(), &opened), 0);
        known[opened.st_ino] = label;
    };

    LockedFile made = LockedFile::createExclusive(folder / "made");
    remember(made, "made");
    ASSERT_TRUE(made.writeAll("abcdef", 6));
    // A seek is no change and is not recorded; it shows only in the offset of the next write, 10
    // instead of 6.
    ASSERT_TRUE(made.seekTo(10));
    ASSERT_TRUE(made.writeAll("XY", 2));
    ASSERT_TRUE(made.sync());
    LockedFile in = LockedFile::openForReading(source);
    // Five bytes from offset 2 of "0123456789" are "23456". The file system may not support this
    // copy, so what is expected is settled further down.
    const platform::RangeCopyResult copied = platform::copyFileRange(in, 2, made, 20, 5);
    in.close();
    LockedFile emptied = LockedFile::createOrTruncate(source);  // there already: no create
    remember(emptied, "source");
    // A new file by this call gives two records, the create and then a truncate to 0.
    LockedFile fresh = LockedFile::createOrTruncate(folder / "fresh");
    remember(fresh, "fresh");
    // Half of five, rounded down: "he" goes out first and "llo" follows at offset 2, as two
    // records.
    platform::faults::configure("short:write:1");
    ASSERT_TRUE(fresh.writeAll("hello", 5));
    // These rules replace the one before. Both operations fail and must leave no trace in the
    // record.
    platform::faults::configure("fail:rename:1:EIO,fail:fsync:1:EIO");
    EXPECT_FALSE(platform::renameFile(folder / "made", folder / "never"));
    EXPECT_FALSE(fresh.sync());
    // The faults are off from here, yet the changes below are expected in the record: the recorder
    // works without any rules.
    platform::faults::configure(nullptr);
    ASSERT_TRUE(platform::renameFile(folder / "made", folder / "moved"));
    // This one returns 0 on success, and is recorded like the plain rename.
    ASSERT_EQ(platform::renameWithoutReplacing(folder / "moved", folder / "final"), 0);
    ASSERT_TRUE(platform::syncParentFolder(folder / "final"));
    ASSERT_TRUE(platform::removeFile(folder / "final"));
    // Reports success for a missing file, so success alone does not mean that there was a change.
    ASSERT_TRUE(platform::removeFile(folder / "missing"));  // nothing there, nothing removed
    // Taken away before the last removal, which must therefore be absent from the list.
    platform::faults::recordChanges({});
    ASSERT_TRUE(platform::removeFile(folder / "fresh"));

    // A folder sync is expected with the resolved path, while the other records carry the path as
    // it was passed. The two differ when the temporary folder is reached through a link.
    const std::string canonical = std::filesystem::canonical(folder.path()).string();
    std::vector<std::string> expected = {
        "create " + (folder / "made") + " made",
        "write made at 0: abcdef",
        "write made at 10: XY",
        "sync file made",
    };
    // The kernel may copy fewer bytes than asked. The record must hold just those: with 3 bytes
    // copied, "234".
    if (copied.bytes > 0) {
        expected.push_back("write made at 20: " + std::string("23456").substr(0, std::size_t(copied.bytes)));
    } else {
        // With nothing copied the only accepted reason is missing support; any other failure fails
        // the test.
        EXPECT_TRUE(copied.unsupported) << "the in-kernel copy failed";
    }
    for (const std::string& line : std::vector<std::string>{
             "truncate source to 0",
             "create " + (folder / "fresh") + " fresh",
             "truncate fresh to 0",
             "write fresh at 0: he",
             "write fresh at 2: llo",
             "rename " + (folder / "made") + " -> " + (folder / "moved"),
             "rename " + (folder / "moved") + " -> " + (folder / "final"),
             "sync folder " + canonical + " folder",
             "unlink " + (folder / "final"),
         })
        expected.push_back(line);

    std::vector<std::string> seen;
    for (const Change& change : changes) {
        // An unknown inode is spelled out instead of being dropped, so a record for the wrong file
        // shows in the comparison. count comes first because operator[] would add an entry.
        const std::string file = known.count(change.file) ? known[change.file] : "inode " + std::to_string(change.file);
        switch (change.type) {
        case Change::Type::Create:
            seen.push_back("create " + change.path + " " + file);
            break;
        case Change::Type::Write:
            seen.push_back("write " + file + " at " + std::to_string(change.offset) + ": " + change.bytes);
            break;
        case Change::Type::Truncate:
            // For a truncate the offset holds the new length.
            seen.push_back("truncate " + file + " to " + std::to_string(change.offset));
            break;
        case Change::Type::Sync:
            seen.push_back(change.folder ? "sync folder " + change.path + " " + file : "sync file " + file);
            break;
        case Change::Type::Rename:
            seen.push_back("rename " + change.path + " -> " + change.newPath);
            break;
        case Change::Type::Unlink:
            seen.push_back("unlink " + change.path);
            break;
        }
        // Renames and unlinks are left out here: the lines above describe them by path alone, and
        // their device is not checked.
        if (change.type != Change::Type::Rename && change.type != Change::Type::Unlink) {
            EXPECT_EQ(change.device, std::uint64_t(device)) << seen.back();
        }
    }
    // Compares the lists in order, so a change recorded twice, or before one that came earlier,
    // fails as well.
    EXPECT_EQ(seen, expected);
}

}  // namespace
