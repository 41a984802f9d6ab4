// What a locked file and a folder lock do alike on every system: their ends and
// their moves, and the rules built on the system's primitives (whole-file and span
// reads, the folders of a path). Opening, locking, reading and writing are the
// system's (posix/, win32/).

#include "platform/locked_file.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/file_status.h"

#include "platform/paths.h"
#include "platform/system_primitives.h"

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
    // A file another program put at the name while it was being opened is that
    // program's doing just as much as a lock of its.
    return !isOpen() && (openError_ == EWOULDBLOCK || openError_ == EAGAIN || openError_ == kReplacedMeanwhile);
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

bool readWholeFile(const std::string& path, std::string& contents) {
    contents.clear();
    LockedFile file = LockedFile::openSharedForReading(path);
    if (!file) return false;
    char buffer[65536];
    for (;;) {
        const long long n = file.readSome(buffer, sizeof buffer);
        if (n < 0) {
            const int error = file.lastError();
            file.close();
            contents.clear();
            errno = error;
            return false;
        }
        if (n == 0) break;
        contents.append(buffer, std::size_t(n));
    }
    file.close();
    return true;
}

int readSpanUnlocked(const std::string& path, std::uint64_t offset, std::size_t maxBytes, std::string& bytes,
                     std::uint64_t& fileSize) {
    bytes.clear();
    fileSize = 0;
    LockedFile file = LockedFile::openSharedForReading(path);
    if (!file) return file.openError();
    const long long size = file.size();
    if (size < 0) return errno != 0 ? errno : EIO;
    fileSize = std::uint64_t(size);
    return readSpan(file, fileSize, offset, maxBytes, bytes);
}

int readSpan(LockedFile& file, std::uint64_t fileSize, std::uint64_t offset, std::size_t maxBytes,
             std::string& bytes) {
    bytes.clear();
    if (offset >= fileSize || maxBytes == 0) return 0;
    if (!file.seekTo(offset)) return file.lastError();
    const std::size_t wanted = std::size_t(std::min<std::uint64_t>(maxBytes, fileSize - offset));
    bytes.resize(wanted);
    std::size_t done = 0;
    while (done < wanted) {
        const long long n = file.readSome(&bytes[done], wanted - done);
        if (n < 0) {
            bytes.clear();
            return file.lastError();
        }
        if (n == 0) break;  // the file got shorter since its size was taken
        done += std::size_t(n);
    }
    bytes.resize(done);
    return 0;
}

bool makeFolders(const std::string& path) {
    if (path.empty()) return false;
    // Each folder from the first creatable one on, up to each separator that ends a
    // name, then the whole path. A folder that exists already may still refuse to be
    // made (EACCES, EROFS): makeOneFolder takes it as made.
    for (std::size_t i = system::firstCreatableFolder(path); i < path.size(); ++i) {
        if (!isFolderSeparator(path[i]) || isFolderSeparator(path[i - 1])) continue;
        if (!system::makeOneFolder(path.substr(0, i))) return false;
    }
    return system::makeOneFolder(path);
}

}  // namespace platform
