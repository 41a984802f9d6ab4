/*
 * Tests error numbers for a held lock or exhausted space; 0 is neither.
 */
#include "platform/file_status.h"

#include <cerrno>

namespace platform {

// POSIX lets EWOULDBLOCK and EAGAIN differ, so both are compared.
bool isHeldElsewhereError(int error) { return error != 0 && (error == EWOULDBLOCK || error == EAGAIN); }

bool isOutOfSpaceError(int error) {
#ifdef EDQUOT
    if (error == EDQUOT) return true;
#endif
    return error != 0 && error == ENOSPC;
}

}  // namespace platform
