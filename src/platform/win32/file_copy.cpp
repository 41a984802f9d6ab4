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

}  // namespace platform
