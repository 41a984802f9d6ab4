#include "platform/file_copy.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

#include "platform/fault_injection.h"

namespace platform {

namespace {

// Hands an in-kernel copy to the fault seam's recorder as the write it amounts to. The
// bytes are read back from the source, the destination being open for writing only.
void recordCopy(int source, std::uint64_t sourceOffset, int destination, std::uint64_t destinationOffset,
                std::size_t count) {
    std::string bytes(count, '\0');
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(source, &bytes[done], count - done, off_t(sourceOffset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += std::size_t(n);
    }
    bytes.resize(done);
    faults::recordWrite(destination, destinationOffset, bytes.data(), bytes.size());
}

}  // namespace

RangeCopyResult copyFileRange(LockedFile& from, std::uint64_t fromOffset, LockedFile& to,
                              std::uint64_t toOffset, std::size_t count) {
    RangeCopyResult result;
    if (!from.isOpen() || !to.isWritable()) {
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
        if (moved > 0 && faults::recording())
            recordCopy(from.descriptor(), fromOffset, to.descriptor(), toOffset, std::size_t(moved));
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

}  // namespace platform
