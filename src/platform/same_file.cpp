// Whether two paths name one file, on the system's file identities.

#include <filesystem>
#include <system_error>

#include "platform/file_copy.h"
#include "platform/file_identity.h"
#include "platform/paths.h"

namespace platform {
namespace {

// The path made absolute against the working folder, "." and ".." dropped by
// spelling alone: what is left to compare when a folder cannot be looked up.
std::filesystem::path spelledOut(const std::string& path) {
    std::error_code ignored;
    const std::filesystem::path given = std::filesystem::u8path(path);
    const std::filesystem::path absolute = std::filesystem::absolute(given, ignored);
    return (absolute.empty() ? given : absolute).lexically_normal();
}

}  // namespace

bool sameFile(const std::string& a, const std::string& b) {
    const FileIdentity first = identityOf(a);
    const FileIdentity second = identityOf(b);
    return first.exists && second.exists && first.device == second.device && first.inode == second.inode;
}

bool sameEntry(const std::string& a, const std::string& b) {
    if (sameFile(a, b)) return true;
    // A name that is not there yet: the same name in the same folder. The folders are
    // compared as the system finds them, since "x/.." is where the link "x" leads to
    // the parent of, and "sub/../a.pp" or a relative path is the pack's own place as
    // much as its absolute path is; by spelling only when a folder cannot be looked up.
    const std::string nameA = fileNamePart(a);
    const std::string nameB = fileNamePart(b);
    if (nameA.empty() || nameA == "." || nameA == ".." || nameB.empty() || nameB == "." || nameB == "..")
        return spelledOut(a) == spelledOut(b);
    if (nameA != nameB) return false;
    const std::string folderA = folderPart(a).empty() ? std::string("./") : folderPart(a);
    const std::string folderB = folderPart(b).empty() ? std::string("./") : folderPart(b);
    const FileIdentity first = identityOf(folderA);
    const FileIdentity second = identityOf(folderB);
    if (first.exists && second.exists) return first.device == second.device && first.inode == second.inode;
    return spelledOut(a) == spelledOut(b);
}

}  // namespace platform
