/*
 * Words the program's own error numbers here, ahead of the system's table, which is asked only for
 * the numbers left over.
 */
#include "platform/file_status.h"

namespace platform {

std::string errorText(int error) {
    if (error == kNotRegularFile) return "not a regular file";
    if (error == kStickyOtherOwner) return "owned by another user in a folder where only the owner may replace it";
    if (error == kReplacedMeanwhile) return "another program put another file in its place meanwhile";
    return systemErrorText(error);
}

}  // namespace platform
