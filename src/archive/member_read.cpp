#include "archive/member_read.h"

#include <algorithm>

#include "platform/locked_file.h"

namespace archive {

MemberHead readMemberHead(const MemberLocation& where, std::size_t maxBytes) {
    MemberHead head;
    head.length = where.length;
    const Failure failure{ErrorCode::ContentOpen, Operation::ExtractFile};
    if (where.path.empty()) {
        head.failure = failure;
        return head;
    }
    const std::size_t wanted = std::size_t(std::min<std::uint64_t>(maxBytes, where.length));
    std::uint64_t fileSize = 0;
    if (const int error = platform::readSpanUnlocked(where.path, where.offset, wanted, head.bytes, fileSize)) {
        head.failure = withCause(failure, where.path, error);
        return head;
    }
    if (where.offset + where.length > fileSize) {
        head.bytes.clear();
        head.failure = withCause(
            Failure{where.staged ? ErrorCode::ContentRead : ErrorCode::MemberOutsidePack, Operation::ExtractFile},
            where.path, 0);
        return head;
    }
    if (head.bytes.size() != wanted) {
        // The file got shorter while it was read.
        head.bytes.clear();
        head.failure = withCause(Failure{ErrorCode::ContentRead, Operation::ExtractFile}, where.path, 0);
    }
    return head;
}

}  // namespace archive
