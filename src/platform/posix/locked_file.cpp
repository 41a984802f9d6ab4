#include "platform/locked_file.h"
#include "platform/system_primitives.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "platform/fault_injection.h"
#include "platform/file_status.h"
#include "platform/held_range.h"
#include "platform/paths.h"

namespace platform {

namespace {

// The system calls of the file layer, one wrapper per kind. Every read, write,
// fsync, rename, unlink, seek and truncation of the program passes through exactly
// one of these, so a failure of any kind can be observed (or provoked) in one place.
// EINTR is retried here and nowhere else; close() is not retried, since on Linux
// the descriptor is gone even when close reports EINTR.
//
// Opens, reads, writes, fsyncs, renames and unlinks also report to the fault seam
// (fault_injection.h), which does nothing unless a test asks it to; each attempt is
// reported, including one that EINTR makes us repeat. While a test records the
// changes (faults::recordChanges), each wrapper that changes the file system hands
// its successful call to the recorder too; the looks it needs for that (did the entry
// exist, where is the file offset) are only taken then.

using faults::Kind;

// Runs `call` as one operation of `kind` through the fault seam, retried while it
// fails with EINTR. `asked`, for a read or write, is the byte count the call uses:
// it is set back to `count` before each attempt, since a "short" rule lowers it.
// `fd` and the paths only feed the seam's trace.
template <typename Result, typename Call>
Result throughSeam(Kind kind, Call call, int fd = -1, const char* path = nullptr,
                   const char* secondPath = nullptr, std::size_t* asked = nullptr,
                   std::size_t count = 0) {
    Result r;
    do {
        if (asked) *asked = count;
        if (const int injected = faults::before(kind, asked)) {
            errno = injected;
            r = -1;
        } else {
            r = call();
        }
        faults::after(kind, fd, path, secondPath);
    } while (r < 0 && errno == EINTR);
    return r;
}

// The same retry for the calls the seam does not count.
template <typename Result, typename Call>
Result retryingInterrupted(Call call) {
    Result r;
    do {
        r = call();
    } while (r < 0 && errno == EINTR);
    return r;
}

int sysOpen(const char* path, int flags, mode_t mode) {
    const bool recording = faults::recording();
    struct stat before;
    const bool existedBefore =
        recording && (flags & O_CREAT) && !(flags & O_EXCL) && ::stat(path, &before) == 0;
    const int fd = throughSeam<int>(Kind::Open, [&] { return ::open(path, flags, mode); }, -1, path);
    if (recording && fd >= 0) faults::recordOpen(fd, path, flags, existedBefore);
    return fd;
}

// Opens for reading a file to be held: with write access where this user has it, as
// only a descriptor open for writing takes the record lock exclusively (held_range.h);
// nothing is ever written through it. `accessMode` receives the mode the file got.
// One open to the fault seam.
int sysOpenToHold(const char* path, int flags, int& accessMode) {
    return throughSeam<int>(
        Kind::Open,
        [&] {
            accessMode = O_RDWR;
            int fd = ::open(path, (flags & ~O_ACCMODE) | O_RDWR);
            if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS || errno == ETXTBSY)) {
                accessMode = O_RDONLY;
                fd = ::open(path, flags);
            }
            return fd;
        },
        -1, path);
}

ssize_t sysRead(int fd, void* buffer, std::size_t count) {
    std::size_t asked = count;
    return throughSeam<ssize_t>(Kind::Read, [&] { return ::read(fd, buffer, asked); }, fd,
                                nullptr, nullptr, &asked, count);
}

ssize_t sysWrite(int fd, const void* buffer, std::size_t count) {
    const bool recording = faults::recording();
    const off_t at = recording ? ::lseek(fd, 0, SEEK_CUR) : -1;
    std::size_t asked = count;
    const ssize_t n = throughSeam<ssize_t>(Kind::Write, [&] { return ::write(fd, buffer, asked); }, fd,
                                           nullptr, nullptr, &asked, count);
    if (recording && n > 0 && at >= 0) faults::recordWrite(fd, std::uint64_t(at), buffer, std::size_t(n));
    return n;
}

int sysFsync(int fd) {
    const int r = throughSeam<int>(Kind::Fsync, [&] { return ::fsync(fd); }, fd);
    if (r == 0 && faults::recording()) faults::recordSync(fd);
    return r;
}

int sysRename(const char* from, const char* to) {
    const int r = throughSeam<int>(Kind::Rename, [&] { return ::rename(from, to); }, -1, from, to);
    if (r == 0 && faults::recording()) faults::recordRename(from, to);
    return r;
}

// rename without replacing (renameat2 RENAME_NOREPLACE, else link): counted as a
// rename by the fault seam.
int renameNoReplaceOnce(const char* from, const char* to) {
    int r = -1;
    errno = ENOSYS;
#ifdef RENAME_NOREPLACE
    r = ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
#endif
    if (r != 0 && (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
        r = ::link(from, to);
        if (r == 0) ::unlink(from);
    }
    return r;
}

int sysRenameNoReplace(const char* from, const char* to) {
    const int r = throughSeam<int>(Kind::Rename, [&] { return renameNoReplaceOnce(from, to); }, -1,
                                   from, to);
    if (r == 0 && faults::recording()) faults::recordRename(from, to);
    return r;
}

int sysUnlink(const char* path) {
    const int r = throughSeam<int>(Kind::Unlink, [&] { return ::unlink(path); }, -1, path);
    if (r == 0 && faults::recording()) faults::recordUnlink(path);
    return r;
}

off_t sysLseek(int fd, off_t offset, int whence) {
    return ::lseek(fd, offset, whence);
}

int sysFtruncate(int fd, off_t length) {
    const int r = retryingInterrupted<int>([&] { return ::ftruncate(fd, length); });
    if (r == 0 && faults::recording()) faults::recordTruncate(fd, std::uint64_t(length));
    return r;
}

int sysFlock(int fd, int operation) {
    return retryingInterrupted<int>([&] { return ::flock(fd, operation); });
}

// The record lock both builds see (held_range.h): exclusive on a descriptor open for
// writing, shared on a read-only one. False, with errno EWOULDBLOCK, when another
// holder has it; a file system without record locks has none to take, and the flock
// alone holds the file there.
bool lockHeldRange(int fd, int flags) {
    struct flock range {};
    range.l_type = (flags & O_ACCMODE) == O_RDONLY ? F_RDLCK : F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = off_t(kHeldRangeOffset);
    range.l_len = off_t(kHeldRangeLength);
    if (retryingInterrupted<int>([&] { return ::fcntl(fd, F_OFD_SETLK, &range); }) == 0) return true;
    if (errno != EAGAIN && errno != EACCES) return true;
    errno = EWOULDBLOCK;
    return false;
}

int sysFstat(int fd, struct stat& info) {
    return ::fstat(fd, &info);
}

int sysClose(int fd) {
    return ::close(fd);
}

// Closes `fd` without disturbing errno (the caller reports the first failure).
void closeKeepingErrno(int fd) {
    const int saved = errno;
    sysClose(fd);
    errno = saved;
}

enum class Lock { Exclusive, None };

// Opens a regular file. O_NONBLOCK keeps the open from hanging on a FIFO or a
// device (the descriptor is then refused as not a regular file); it has no effect
// on regular files and is cleared again all the same.
int openRegular(const std::string& path, int flags, Lock lock, int& error, mode_t mode = 0666) {
    flags |= O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    int fd = -1;
    if (lock == Lock::Exclusive && (flags & O_ACCMODE) == O_RDONLY) {
        int accessMode = O_RDONLY;
        fd = sysOpenToHold(path.c_str(), flags, accessMode);
        flags = (flags & ~O_ACCMODE) | accessMode;
    } else {
        fd = sysOpen(path.c_str(), flags, mode);
    }
    if (fd < 0) {
        error = errno;
        return -1;
    }
    if (lock == Lock::Exclusive && (sysFlock(fd, LOCK_EX | LOCK_NB) != 0 || !lockHeldRange(fd, flags))) {
        error = errno;
        closeKeepingErrno(fd);
        return -1;
    }
    struct stat info;
    if (sysFstat(fd, info) != 0) {
        error = errno;
        closeKeepingErrno(fd);
        return -1;
    }
    // The locks are taken after the open: another program that took the file in
    // between (the other build may remove a file it holds as a leftover, or rename
    // another into its name) has it no more under this name, and this open holds a
    // file that is not the one at the path.
    struct stat named;
    if (lock == Lock::Exclusive &&
        (::stat(path.c_str(), &named) != 0 || named.st_dev != info.st_dev || named.st_ino != info.st_ino)) {
        error = kReplacedMeanwhile;
        sysClose(fd);
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        error = S_ISDIR(info.st_mode) ? EISDIR : kNotRegularFile;
        sysClose(fd);
        return -1;
    }
    // The only status flag that may stay is O_APPEND (never asked for here, kept all the
    // same): setting the flags outright spares a look at them, on every file opened.
    if (::fcntl(fd, F_SETFL, flags & O_APPEND) < 0) {
        error = errno;
        closeKeepingErrno(fd);
        return -1;
    }
    error = 0;
    return fd;
}

}  // namespace

LockedFile LockedFile::openForReading(const std::string& path) {
    int error = 0;
    const int fd = openRegular(path, O_RDONLY, Lock::Exclusive, error);
    LockedFile file(fd, path, error);
    file.writable_ = false;
    return file;
}

LockedFile LockedFile::openSharedForReading(const std::string& path) {
    int error = 0;
    const int fd = openRegular(path, O_RDONLY, Lock::None, error);
    return LockedFile(fd, path, error);
}

LockedFile LockedFile::createOrTruncate(const std::string& path) {
    // No O_TRUNC: the file is emptied only once the lock is ours, so a file that
    // another copy of the program holds is never cut short under it.
    int error = 0;
    const int fd = openRegular(path, O_WRONLY | O_CREAT, Lock::Exclusive, error);
    LockedFile file(fd, path, error);
    if (file.isOpen() && sysFtruncate(file.fd_, 0) != 0) {
        file.openError_ = file.lastError_ = errno;
        file.close();
    }
    return file;
}

LockedFile LockedFile::createExclusive(const std::string& path, unsigned permissions) {
    // O_EXCL also refuses a symbolic link at the path, dangling or not: the new file is
    // always a new entry of its own, never written through a link.
    int error = 0;
    const int fd = openRegular(path, O_WRONLY | O_CREAT | O_EXCL, Lock::Exclusive, error, mode_t(permissions & 0777));
    return LockedFile(fd, path, error);
}

bool LockedFile::readExactly(void* buffer, std::size_t count) {
    if (fd_ < 0) {
        return failed(EBADF);
    }
    auto* bytes = static_cast<unsigned char*>(buffer);
    while (count > 0) {
        const ssize_t n = sysRead(fd_, bytes, count);
        if (n <= 0) {
            // An error, or the end of the file before `count` bytes.
            return failed(n < 0 ? errno : 0);
        }
        bytes += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

long long LockedFile::readSome(void* buffer, std::size_t count) {
    if (fd_ < 0) {
        failed(EBADF);
        return -1;
    }
    const ssize_t n = sysRead(fd_, buffer, count);
    if (n < 0) failed(errno);
    return n < 0 ? -1 : static_cast<long long>(n);
}

bool LockedFile::writeAll(const void* buffer, std::size_t count) {
    if (fd_ < 0 || (!writable_ && count > 0)) {
        return failed(EBADF);
    }
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    while (count > 0) {
        const ssize_t n = sysWrite(fd_, bytes, count);
        if (n <= 0) {
            return failed(n < 0 ? errno : ENOSPC);
        }
        bytes += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

bool LockedFile::seekTo(std::uint64_t offset) {
    static_assert(sizeof(off_t) == 8, "file offsets must be 64-bit");
    if (fd_ < 0) {
        return failed(EBADF);
    }
    if (offset > static_cast<std::uint64_t>(INT64_MAX)) {
        return failed(EINVAL);
    }
    return sysLseek(fd_, static_cast<off_t>(offset), SEEK_SET) >= 0 || failed(errno);
}

bool LockedFile::seekToEnd() {
    if (fd_ < 0) {
        return failed(EBADF);
    }
    return sysLseek(fd_, 0, SEEK_END) >= 0 || failed(errno);
}

long long LockedFile::size() const {
    struct stat info;
    if (fd_ < 0 || sysFstat(fd_, info) != 0) {
        return -1;
    }
    return static_cast<long long>(info.st_size);
}

bool LockedFile::sync() {
    if (fd_ < 0) {
        return failed(EBADF);
    }
    return sysFsync(fd_) == 0 || failed(errno);
}

bool LockedFile::close() {
    if (fd_ < 0) {
        return true;
    }
    const int fd = std::exchange(fd_, -1);
    return sysClose(fd) == 0 || failed(errno);
}

int createPrivateFolder(const std::string& path) {
    int r;
    do {
        r = ::mkdir(path.c_str(), 0700);
    } while (r < 0 && errno == EINTR);
    return r == 0 ? 0 : errno;
}

bool removeFolderTree(const std::string& path) {
    std::error_code error;
    std::filesystem::remove_all(path, error);
    return !error && !entryExists(path);
}

bool removeFile(const std::string& path) {
    if (sysUnlink(path.c_str()) == 0) {
        return true;
    }
    // Nothing to remove counts as removed; ENOTDIR means a parent is a file, so
    // there is no entry either.
    return errno == ENOENT || errno == ENOTDIR;
}

bool renameFile(const std::string& from, const std::string& to) {
    return sysRename(from.c_str(), to.c_str()) == 0;
}

bool renameHeld(LockedFile& file, const std::string& to) {
    // The lock is the open file's, not its name's: it goes with the file through the
    // rename.
    if (!file.isOpen()) {
        errno = EBADF;
        return false;
    }
    if (sysRename(file.path_.c_str(), to.c_str()) != 0) return false;
    file.path_ = to;
    return true;
}

bool removeHeld(LockedFile& file) { return file.isOpen() ? removeFile(file.path()) : true; }

bool openFilesCanBeReplaced() { return true; }

int renameWithoutReplacing(const std::string& from, const std::string& to) {
    return sysRenameNoReplace(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

FolderLock FolderLock::tryTake(const std::string& folder, Mode mode) {
    const int fd = sysOpen(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0) return FolderLock();
    if (sysFlock(fd, (mode == Mode::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        sysClose(fd);
        return FolderLock();
    }
    return FolderLock(fd);
}

FolderLock FolderLock::takeShared(const std::string& folder) {
    const int fd = sysOpen(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0) return FolderLock();
    if (sysFlock(fd, LOCK_SH) != 0) {
        sysClose(fd);
        return FolderLock();
    }
    return FolderLock(fd);
}

bool FolderLock::share() { return fd_ >= 0 && sysFlock(fd_, LOCK_SH) == 0; }

void FolderLock::release() {
    if (fd_ >= 0) sysClose(std::exchange(fd_, -1));
}

bool syncParentFolder(const std::string& path) {
    std::string folder = folderPart(path);
    if (folder.empty()) {
        folder = ".";
    }
    const int fd = sysOpen(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    const bool synced = sysFsync(fd) == 0;
    sysClose(fd);
    return synced;
}

bool fileExists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool isPlainFile(const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool folderExists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool entryExists(const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

std::uint64_t fileSize(const std::string& path) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) {
        return 0;
    }
    return static_cast<std::uint64_t>(info.st_size);
}

namespace system {

// mkdir that accepts a folder already there; on failure errno is mkdir's reason, not
// that of the look that followed it.
bool makeOneFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0777) == 0) {
        return true;
    }
    const int error = errno;
    if (folderExists(path)) {
        return true;
    }
    // Something that is not a folder stands in the way.
    errno = error == EEXIST ? ENOTDIR : error;
    return false;
}

std::size_t firstCreatableFolder(const std::string&) { return 1; }

}  // namespace system

}  // namespace platform
