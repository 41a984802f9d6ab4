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

#include <cstddef>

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

}  // namespace platform::faults
