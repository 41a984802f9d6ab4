#pragma once
// In-kernel copying between two open files (copy_file_range). A member copied into a
// rebuilt pack then never passes through user memory, and file systems that share
// extents (btrfs, XFS, NFS 4.2) copy without moving the bytes at all.
//
// This is an accelerator only: callers keep a buffered read/write path for files the
// kernel cannot copy between, and for every error, so that the buffered path decides
// which side failed.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/locked_file.h"

namespace platform {

struct RangeCopyResult {
    // Bytes copied (> 0), 0 when the source has no byte at `fromOffset`, -1 on failure.
    long long bytes = -1;
    // With bytes == -1: the kernel cannot copy between these two files at all (another
    // file system, no support, not regular files); nothing was copied.
    bool unsupported = false;
};

// Copies up to `count` bytes from `from` at `fromOffset` to `to` at `toOffset`. The
// offsets are explicit: neither descriptor's file position moves. EINTR is retried.
RangeCopyResult copyFileRange(LockedFile& from, std::uint64_t fromOffset, LockedFile& to,
                              std::uint64_t toOffset, std::size_t count);

// Both paths name the same file (same device and inode, through links or differently
// spelled paths); false when either cannot be looked up.
bool sameFile(const std::string& a, const std::string& b);
// The two paths name one file: the same file through another name or a link, or the
// same name in the same folder (also when no file has it yet), the folders found as
// the system resolves them (".", "..", links, relative to the working folder); by
// their spelling, "." and ".." dropped, only when a folder cannot be looked up.
bool sameEntry(const std::string& a, const std::string& b);

}  // namespace platform
