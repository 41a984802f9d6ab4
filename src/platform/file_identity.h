#pragma once
// What tells whether a file on disk is still the one that was read: its device and
// inode (a file renamed into its place is another file), its size, its modification
// time (a file written in place) and its change time, which the system sets on every
// write and which, unlike the modification time, no program can set back.

#include <cstdint>
#include <string>

#include "platform/locked_file.h"

namespace platform {

struct FileIdentity {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::int64_t changedSeconds = 0;
    std::int64_t changedNanoseconds = 0;

    bool operator==(const FileIdentity& other) const {
        return exists == other.exists && device == other.device && inode == other.inode && size == other.size &&
               modifiedSeconds == other.modifiedSeconds && modifiedNanoseconds == other.modifiedNanoseconds &&
               changedSeconds == other.changedSeconds && changedNanoseconds == other.changedNanoseconds;
    }
    bool operator!=(const FileIdentity& other) const { return !(*this == other); }
};

// The identity of the file at `path` (links followed); `exists` false when there is
// none.
FileIdentity identityOf(const std::string& path);
// The identity of an open file; `exists` false when it is not open.
FileIdentity identityOf(const LockedFile& file);

}  // namespace platform
