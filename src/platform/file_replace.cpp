// Putting a new file in place of one this program holds open: the one rule for every
// system, on the system's own primitives (locked_file.h).

#include <cerrno>

#include "platform/file_identity.h"
#include "platform/file_status.h"
#include "platform/locked_file.h"

namespace platform {

bool replaceHeldFile(LockedFile& from, const std::string& to, LockedFile& held) {
    if (held.isOpen()) {
        const FileIdentity expected = identityOf(held);
        if (!openFilesCanBeReplaced()) held.close();
        // What was opened is what is replaced: a file that another program renamed
        // into the name since (Windows lets a program rename an open file away) is not.
        if (!expected.exists || identityOf(to) != expected) {
            errno = kReplacedMeanwhile;
            return false;
        }
    }
    return renameHeld(from, to);
}

}  // namespace platform
