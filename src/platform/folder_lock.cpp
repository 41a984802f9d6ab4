/*
 * Locks a folder with flock on a descriptor of its own, kept in fd_ so that closing it ends the
 * lock; a failed open or lock gives an object with fd_ at -1.
 */
#include "platform/folder_lock.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {
namespace {

int openFolder(const std::string& folder) {
    int fd;
    do {
        // An empty name means the current folder. O_CLOEXEC keeps a program started by exec from
        // inheriting the descriptor and so holding the lock on.
        fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

int lockFolder(int fd, int operation) {
    int r;
    do {
        r = ::flock(fd, operation);
    } while (r < 0 && errno == EINTR);
    return r;
}

}  // namespace

FolderLock::~FolderLock() { release(); }

FolderLock::FolderLock(FolderLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
    if (this != &other) {
        release();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

FolderLock FolderLock::tryTake(const std::string& folder, Mode mode) {
    const int fd = openFolder(folder);
    if (fd < 0) return FolderLock();
    if (lockFolder(fd, (mode == Mode::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        ::close(fd);
        return FolderLock();
    }
    return FolderLock(fd);
}

FolderLock FolderLock::takeShared(const std::string& folder) {
    const int fd = openFolder(folder);
    if (fd < 0) return FolderLock();
    if (lockFolder(fd, LOCK_SH) != 0) {
        ::close(fd);
        return FolderLock();
    }
    return FolderLock(fd);
}

// flock drops the old lock before it sets the new one, so another holder can get in between;
// without LOCK_NB this call then waits.
bool FolderLock::share() { return fd_ >= 0 && lockFolder(fd_, LOCK_SH) == 0; }

void FolderLock::release() {
    if (fd_ < 0) return;
    ::close(std::exchange(fd_, -1));
}

}  // namespace platform
