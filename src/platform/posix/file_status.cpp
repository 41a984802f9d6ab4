#include "platform/file_status.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/paths.h"

namespace platform {

std::string systemErrorText(int error) { return std::strerror(error); }

FileKind fileKindOf(const std::string& path) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) return FileKind::None;
    if (S_ISREG(info.st_mode)) return FileKind::Regular;
    if (S_ISDIR(info.st_mode)) return FileKind::Folder;
    return FileKind::Other;
}

FileAccess accessOf(const std::string& path) {
    FileAccess access;
    struct stat info;
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return access;
    access.exists = true;
    access.mode = std::uint32_t(info.st_mode & 0777);
    access.group = std::uint32_t(info.st_gid);
    return access;
}

bool adoptAccess(LockedFile& file, const FileAccess& access) {
    if (!file.isOpen() || !access.exists) return false;
    struct stat info;
    if (::fstat(file.descriptor(), &info) != 0) return false;
    // Only a member of the group may give it to a file; otherwise the folder's or the
    // user's group stays.
    if (info.st_gid != gid_t(access.group) && ::fchown(file.descriptor(), uid_t(-1), gid_t(access.group)) != 0) {
        // Not a member of that group: the file keeps the group it was created with.
    }
    return ::fchmod(file.descriptor(), mode_t(access.mode)) == 0;
}

std::string linkTargetOf(const std::string& path) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    const std::unique_ptr<char, void (*)(void*)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    return resolved ? std::string(resolved.get()) : path;
}

ReplaceCheck checkReplaceable(const std::string& path) {
    ReplaceCheck check;
    const auto refused = [&check](int error) {
        check.verdict = Replaceable::Refused;
        check.error = error;
        return check;
    };
    std::string folder = folderPart(path);
    if (folder.empty()) folder = "./";

    struct stat entry;
    const bool present = ::lstat(path.c_str(), &entry) == 0;
    if (!present && errno != ENOENT) return refused(errno);
    if (present) {
        struct stat target;
        // A dangling link is replaced like an absent file; a link to a file like the file.
        if (::stat(path.c_str(), &target) == 0) {
            if (S_ISDIR(target.st_mode)) return refused(EISDIR);
            if (!S_ISREG(target.st_mode)) return refused(kNotRegularFile);
        }
    }
    const WriteProtection protection = writeProtectionOf(path);
    if (protection == WriteProtection::File) {
        check.verdict = Replaceable::ReadOnly;
        return check;
    }
    if (protection == WriteProtection::Folder) return refused(EACCES);

    struct stat folderInfo;
    if (::stat(folder.c_str(), &folderInfo) != 0) return refused(errno);
    // In a sticky folder the kernel lets only the owner of an entry, the owner of the
    // folder, or the superuser rename over it or remove it.
    const uid_t user = ::geteuid();
    if (present && (folderInfo.st_mode & S_ISVTX) && user != 0 && entry.st_uid != user && folderInfo.st_uid != user)
        return refused(kStickyOtherOwner);
    return check;
}

}  // namespace platform
