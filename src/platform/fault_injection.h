#pragma once
// Test seam: provoked faults in the file layer.
//
// Every system call of the file layer (locked_file.cpp, file_copy.cpp) reports itself
// here before and after it runs. Unless the environment variable MORAPACK_FAULT is
// set, nothing happens: the variable is read once, and each call costs one test of a
// flag. Tests set it to stop the program at a chosen point of a save (to prove that a
// crash loses nothing), to make one operation fail (to prove that every failure is
// reported and leaves the archive intact), or to hold the program still while another
// copy of it runs. The program itself never sets it.
//
// MORAPACK_FAULT is a comma-separated list of rules:
//
//   count                 at exit, print the number of operations of each kind to
//                         standard error: "MORAPACK_FAULT count open=3 read=5 ..."
//   trace                 print every operation as it completes:
//                         "MORAPACK_FAULT write 7 /path/of/the/file" (rename: "from -> to")
//   kill:KIND:N           SIGKILL the process right after its N-th operation of KIND
//   fail:KIND:N:ERRNO     the N-th operation of KIND is not performed and fails with
//                         ERRNO (a name such as EIO, ENOSPC, EINTR, or a number)
//   short:KIND:N          the N-th read, write or copy moves only half the bytes
//                         asked for (at least 1)
//   pause:KIND:N:PATH     after the N-th operation of KIND, create the file PATH and
//                         wait (up to 120 s) until someone removes it
//
// KIND is one of
//   open    open(2) of any file or folder
//   read    read(2)
//   write   write(2)
//   fsync   fsync(2) of a file, or of a folder after renames
//   rename  rename(2)
//   unlink  unlink(2)
//   copy    copy_file_range(2), its own kind: a failed in-kernel copy is not an error
//           of the save (the buffered copy takes over), so it is counted apart from
//           the reads and writes whose failures are
//
// Operations are numbered from 1 per kind, in the order the process makes them; each
// attempt counts, also one that is retried after EINTR (so "fail:read:1:EINTR" shows
// the retry at work). A malformed MORAPACK_FAULT aborts the program at its first
// file operation, so a mistyped test fails instead of testing nothing.
//
// Apart from the rules, tests in one process can have every change the file layer
// makes to the file system handed to them as it happens (recordChanges), to replay
// the changes afterwards the way a power loss could have left them. Without a
// recorder, each call of the file layer pays one more test of a flag.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace platform::faults {

enum class Kind { Open, Read, Write, Fsync, Rename, Unlink, Copy };

// Before an operation of `kind`: 0 to go on, or the errno the operation must fail
// with without being performed. `count` is the byte count of a read, write or copy;
// a "short" rule lowers it.
int before(Kind kind, std::size_t* count = nullptr);
// After the operation ran (successfully or not): the trace line, and a kill or pause
// due at this operation. `fd` (or -1) and the paths only feed the trace.
void after(Kind kind, int fd, const char* path = nullptr, const char* secondPath = nullptr);

// For tests inside one process: replaces the rules with `rules` (in the syntax of
// MORAPACK_FAULT; "" for counting only) and sets every count back to 0; nullptr
// switches the seam off again.
void configure(const char* rules);
// Operations of `kind` since the process started or configure() was last called
// (counted only while the seam is on).
unsigned long operations(Kind kind);

// A change the file layer made, for tests that replay them. Files are named by their
// inode, the one name that stays with a file through renames.
struct Change {
    enum class Type { Create, Write, Truncate, Sync, Rename, Unlink };
    Type type;
    std::string path;          // Create, Rename (from), Unlink: as the program gave it;
                               // Sync of a folder: the folder
    std::string newPath;       // Rename: to
    std::uint64_t file = 0;    // inode of the file created, written, truncated or synced
                               // (Sync of a folder: the folder's)
    std::uint64_t device = 0;  // the device that inode is on
    bool folder = false;       // Sync: a folder was synced
    std::uint64_t offset = 0;  // Write: where it began; Truncate: the new length
    std::string bytes;         // Write: the bytes written
};
// For tests inside one process: from now on, every change that succeeds (a file
// created by an open, a write or in-kernel copy, a truncation, an fsync, a rename, an
// unlink) is handed to `recorder`, in the thread that made it, right after the system
// call. The recorder must not use the file layer itself. An empty function stops the
// recording. Independent of configure().
void recordChanges(std::function<void(const Change&)> recorder);

// For the file layer's wrappers: whether a recorder listens, and the changes to hand
// it once a call succeeded (called only while recording). Each takes the descriptor or
// paths the call used and looks up the rest itself.
bool recording();
// `existedBefore`: whether the entry was there before an open without O_EXCL.
void recordOpen(int fd, const char* path, int flags, bool existedBefore);
// `offset`: where the write began.
void recordWrite(int fd, std::uint64_t offset, const void* bytes, std::size_t count);
void recordTruncate(int fd, std::uint64_t length);
void recordSync(int fd);
void recordRename(const char* from, const char* to);
void recordUnlink(const char* path);

}  // namespace platform::faults
