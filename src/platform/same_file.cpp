// Whether two paths name one file, on the system's file identities.

#include <filesystem>

#include "platform/file_copy.h"
#include "platform/file_identity.h"

namespace platform {

bool sameFile(const std::string& a, const std::string& b) {
    const FileIdentity first = identityOf(a);
    const FileIdentity second = identityOf(b);
    return first.exists && second.exists && first.device == second.device && first.inode == second.inode;
}

bool sameEntry(const std::string& a, const std::string& b) {
    return std::filesystem::u8path(a).lexically_normal() == std::filesystem::u8path(b).lexically_normal() ||
           sameFile(a, b);
}

}  // namespace platform
