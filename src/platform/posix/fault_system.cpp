// The fault seam's system part on POSIX: see fault_system.h.

#include "platform/fault_system.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace platform::faults {
namespace system {

void killNow() {
    ::kill(::getpid(), SIGKILL);
    for (;;) ::pause();
}

void holdUntilRemoved(const std::string& path) {
    // Plain system calls: the seam must not count or fault its own files.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) ::close(fd);
    const timespec tick{0, 10 * 1000 * 1000};
    struct stat info;
    for (int waited = 0; waited < 12000 && ::stat(path.c_str(), &info) == 0; ++waited) ::nanosleep(&tick, nullptr);
}

std::string pathOfOpenFile(int fd) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    return n > 0 ? std::string(target, std::size_t(n)) : std::string();
}

}  // namespace system

namespace {

// Plain fstat: the recorder must not count, fault or record its own look.
bool statOf(int fd, struct stat& info) { return ::fstat(fd, &info) == 0; }

}  // namespace

void recordOpen(int fd, const char* path, int flags, bool existedBefore) {
    // O_EXCL succeeds only by making a new entry; plain O_CREAT may have opened one
    // that was there.
    if (!(flags & O_CREAT) || (!(flags & O_EXCL) && existedBefore)) return;
    struct stat info;
    if (!statOf(fd, info)) return;
    Change change = changeOf(Change::Type::Create, path);
    change.file = info.st_ino;
    change.device = info.st_dev;
    handToRecorder(change);
}

void recordWrite(int fd, std::uint64_t offset, const void* bytes, std::size_t count) {
    struct stat info;
    if (count == 0 || !statOf(fd, info)) return;
    Change change = changeOf(Change::Type::Write);
    change.file = info.st_ino;
    change.device = info.st_dev;
    change.offset = offset;
    change.bytes.assign(static_cast<const char*>(bytes), count);
    handToRecorder(change);
}

void recordTruncate(int fd, std::uint64_t length) {
    struct stat info;
    if (!statOf(fd, info)) return;
    Change change = changeOf(Change::Type::Truncate);
    change.file = info.st_ino;
    change.device = info.st_dev;
    change.offset = length;
    handToRecorder(change);
}

void recordSync(int fd) {
    struct stat info;
    if (!statOf(fd, info)) return;
    Change change = changeOf(Change::Type::Sync);
    change.file = info.st_ino;
    change.device = info.st_dev;
    change.folder = S_ISDIR(info.st_mode);
    // The folder's path as the kernel knows it, whatever form the program opened it by.
    if (change.folder) change.path = system::pathOfOpenFile(fd);
    handToRecorder(change);
}

void recordRename(const char* from, const char* to) {
    handToRecorder(changeOf(Change::Type::Rename, from, to));
}

void recordUnlink(const char* path) {
    handToRecorder(changeOf(Change::Type::Unlink, path));
}

}  // namespace platform::faults
