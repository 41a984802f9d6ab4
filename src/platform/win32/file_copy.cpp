// Windows has no call that copies a range between two open files inside the kernel:
// every copy takes the buffered path (see file_copy.h).

#include "platform/file_copy.h"

#include "platform/file_identity.h"

namespace platform {

RangeCopyResult copyFileRange(LockedFile&, std::uint64_t, LockedFile&, std::uint64_t, std::size_t) {
    RangeCopyResult result;
    result.unsupported = true;
    return result;
}

bool sameFile(const std::string& a, const std::string& b) {
    const FileIdentity first = identityOf(a);
    const FileIdentity second = identityOf(b);
    return first.exists && second.exists && first.device == second.device && first.inode == second.inode;
}

}  // namespace platform
