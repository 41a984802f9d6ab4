/*
 * Takes a snapshot of a file's device, inode, size and times, by path or through an open file, and
 * gives a default-constructed identity when the system call fails.
 */
#include "platform/file_identity.h"

#include <sys/stat.h>

namespace platform {

namespace {

FileIdentity identityFrom(const struct stat& info) {
    FileIdentity identity;
    identity.exists = true;
    identity.device = std::uint64_t(info.st_dev);
    identity.inode = std::uint64_t(info.st_ino);
    identity.size = std::uint64_t(info.st_size);
    identity.modifiedSeconds = std::int64_t(info.st_mtim.tv_sec);
    identity.modifiedNanoseconds = std::int64_t(info.st_mtim.tv_nsec);
    // The modification time can be set back by a program; the kernel moves the change time itself.
    identity.changedSeconds = std::int64_t(info.st_ctim.tv_sec);
    identity.changedNanoseconds = std::int64_t(info.st_ctim.tv_nsec);
    return identity;
}

}  // namespace

FileIdentity identityOf(const std::string& path) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) return FileIdentity();
    return identityFrom(info);
}

// Describes the opened file even after its name has passed to another one.
FileIdentity identityOf(const LockedFile& file) {
    struct stat info;
    if (!file.isOpen() || ::fstat(file.descriptor(), &info) != 0) return FileIdentity();
    return identityFrom(info);
}

}  // namespace platform
