#include "platform/file_copy.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/fault_injection.h"

namespace platform {

RangeCopyResult copyFileRange(LockedFile& from, std::uint64_t fromOffset, LockedFile& to,
                              std::uint64_t toOffset, std::size_t count) {
    RangeCopyResult result;
    if (!from.isOpen() || !to.isOpen()) {
        result.unsupported = true;
        return result;
    }
    if (fromOffset > std::uint64_t(LLONG_MAX) || toOffset > std::uint64_t(LLONG_MAX)) {
        result.unsupported = true;
        return result;
    }
    // The kernel moves at most about 2 GiB per call; ask for no more than 1 GiB.
    if (count > (std::size_t(1) << 30)) count = std::size_t(1) << 30;
    off_t in = off_t(fromOffset);
    off_t out = off_t(toOffset);
    for (;;) {
        // Reported to the fault seam (fault_injection.h) as its own kind, "copy".
        std::size_t asked = count;
        ssize_t moved;
        if (const int injected = faults::before(faults::Kind::Copy, &asked)) {
            errno = injected;
            moved = -1;
        } else {
            moved = ::copy_file_range(from.descriptor(), &in, to.descriptor(), &out, asked, 0);
        }
        faults::after(faults::Kind::Copy, to.descriptor());
        if (moved >= 0) {
            result.bytes = moved;
            return result;
        }
        if (errno == EINTR) continue;
        // EXDEV: two file systems that cannot copy between each other; ENOSYS or
        // EOPNOTSUPP: no support in this kernel or file system; EINVAL: not regular
        // files, or flags the file system rejects.
        result.unsupported = errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL;
        return result;
    }
}

bool sameFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    if (::stat(a.c_str(), &first) != 0 || ::stat(b.c_str(), &second) != 0) return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace platform
