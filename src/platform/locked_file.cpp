// What a locked file does alike on every system: its end and its moves. Opening,
// locking, reading and writing are the system's (posix/, win32/).

#include "platform/locked_file.h"

#include <utility>

namespace platform {

LockedFile::~LockedFile() { close(); }

LockedFile::LockedFile(LockedFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      openError_(std::exchange(other.openError_, 0)),
      lastError_(std::exchange(other.lastError_, 0)),
      path_(std::move(other.path_)) {}

LockedFile& LockedFile::operator=(LockedFile&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
        openError_ = std::exchange(other.openError_, 0);
        lastError_ = std::exchange(other.lastError_, 0);
        path_ = std::move(other.path_);
    }
    return *this;
}

}  // namespace platform
