#pragma once
// The byte range that every LockedFile locks beside the system's own lock, so that the
// Linux build and the Windows build under Wine exclude each other on one file. Their
// own locks do not see each other (Wine keeps share modes in its server; flock is a
// Linux lock of its own), but Wine implements LockFileEx with POSIX record locks that
// its server takes on the Unix file, and those conflict with a Linux open file
// description lock (F_OFD_SETLK) on the same range.
//
// The range is locked exclusively through a descriptor, or a handle, that may write:
// a file held only to be read is opened with write access too where this user has it
// (nothing is written through it), so every holder of either build excludes every
// other, as each build's own lock does. A file this user may not write can only be
// held with the range shared (no record lock is exclusive on a read-only descriptor):
// two readers of the two builds may then hold it at once, while a writer of either
// is kept out (and no save replaces a read-only file).
//
// The range lies far beyond the end of any file the program reads or writes (a pack
// ends below 4 GiB), so Windows' mandatory byte-range locks never stand in the way of
// a read or a write, the locking program's own through another handle included.

#include <cstdint>

namespace platform {

constexpr std::uint64_t kHeldRangeOffset = std::uint64_t(1) << 62;
constexpr std::uint64_t kHeldRangeLength = 1;

}  // namespace platform
