// What a locked file and a folder lock do alike on every system: their ends and
// their moves, and the rules built on the system's primitives. Opening, locking, reading and writing are the system's (posix/,
// win32/).

#include "platform/locked_file.h"

#include <cerrno>
#include <utility>

namespace platform {

LockedFile::~LockedFile() { close(); }

LockedFile::LockedFile(LockedFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      openError_(std::exchange(other.openError_, 0)),
      lastError_(std::exchange(other.lastError_, 0)),
      writable_(std::exchange(other.writable_, true)),
      path_(std::move(other.path_)) {}

LockedFile& LockedFile::operator=(LockedFile&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
        openError_ = std::exchange(other.openError_, 0);
        lastError_ = std::exchange(other.lastError_, 0);
        writable_ = std::exchange(other.writable_, true);
        path_ = std::move(other.path_);
    }
    return *this;
}

bool LockedFile::heldElsewhere() const {
    return !isOpen() && (openError_ == EWOULDBLOCK || openError_ == EAGAIN);
}

bool removeHeldOrNamed(LockedFile& file, const std::string& path) {
    return file.isOpen() ? removeHeld(file) : removeFile(path);
}

FolderLock::~FolderLock() { release(); }

FolderLock::FolderLock(FolderLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
    if (this != &other) {
        release();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

}  // namespace platform
