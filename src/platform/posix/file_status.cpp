#include "platform/file_status.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "platform/access_list.h"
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

namespace {

// Tells apart "the file has no such attribute" (or its file system holds none; on
// Linux ENOTSUP is EOPNOTSUPP) from a failure to read it.
bool noSuchAttribute(int error) { return error == ENODATA || error == EOPNOTSUPP; }

// The value of the attribute `name` of the file at `path`, links followed: 0, or the
// errno. An attribute that grows between the two looks is looked at once more.
int readAttribute(const std::string& path, const char* name, std::string& value) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t size = ::getxattr(path.c_str(), name, nullptr, 0);
        if (size < 0) return errno;
        value.resize(std::size_t(size));
        const ssize_t read = ::getxattr(path.c_str(), name, value.data(), value.size());
        if (read >= 0) {
            value.resize(std::size_t(read));
            return 0;
        }
        if (errno != ERANGE) return errno;
    }
    return ERANGE;
}

// The names of the attributes of the file at `path` that this user may see, links
// followed; empty when there are none or they cannot be listed.
std::vector<std::string> attributeNames(const std::string& path) {
    std::vector<std::string> names;
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t size = ::listxattr(path.c_str(), nullptr, 0);
        if (size <= 0) return names;
        std::string list(std::size_t(size), '\0');
        const ssize_t listed = ::listxattr(path.c_str(), list.data(), list.size());
        if (listed < 0) {
            if (errno == ERANGE) continue;
            return names;
        }
        for (std::size_t at = 0; at < std::size_t(listed);) {
            const std::size_t end = list.find('\0', at);
            if (end == std::string::npos || end >= std::size_t(listed)) break;
            names.push_back(list.substr(at, end - at));
            at = end + 1;
        }
        return names;
    }
    return names;
}

// The attributes a replacing file takes: the user's own, and the security and trusted
// ones where this user may set them. Left out are the system namespace (the access
// list is given apart; the rest belongs to the file system) and the security
// attributes that the kernel writes or that are a digest of the old bytes, which the
// new bytes would not match.
bool carriedOver(const std::string& name) {
    const auto startsWith = [&name](const char* prefix) { return name.rfind(prefix, 0) == 0; };
    if (name == "security.evm" || name == "security.ima") return false;
    return startsWith("user.") || startsWith("security.") || startsWith("trusted.");
}

// Removes the access list the new file may have taken from its folder's default list
// (that one says who may use new files there, not who might use the replaced one).
bool dropAccessList(int fd) { return ::fremovexattr(fd, kAccessListAttribute) == 0 || noSuchAttribute(errno); }

// The mode and the access list of `access`, or, when the list cannot be given, what
// stands in for it without giving anybody more (see adoptAccess).
bool givePermissions(int fd, const FileAccess& access) {
    const mode_t mode = mode_t(access.mode & 0777);
    const bool listed = access.accessListKnown && !access.accessList.empty();
    if (listed && ::fchmod(fd, mode) == 0 &&
        ::fsetxattr(fd, kAccessListAttribute, access.accessList.data(), access.accessList.size(), 0) == 0)
        return true;
    // From here on the new file is to have the mode alone.
    const bool dropped = dropAccessList(fd);
    if (!dropped || !access.accessListKnown) {
        // Who else the replaced file let in is not known, or the new file keeps a list
        // that is not the replaced file's: its owner alone. On a file with a list these
        // bits also empty its mask, so that none of its entries gives anything.
        ::fchmod(fd, mode & 0700);
        return false;
    }
    if (!listed) return ::fchmod(fd, mode) == 0;
    ::fchmod(fd, mode_t(modeWithoutAccessList(access.accessList, access.mode)));
    return false;
}

}  // namespace

FileAccess accessOf(const std::string& path) {
    FileAccess access;
    struct stat info;
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return access;
    access.exists = true;
    access.mode = std::uint32_t(info.st_mode & 0777);
    access.owner = std::uint32_t(info.st_uid);
    access.group = std::uint32_t(info.st_gid);
    const int listError = readAttribute(path, kAccessListAttribute, access.accessList);
    if (listError != 0) {
        access.accessList.clear();
        access.accessListKnown = noSuchAttribute(listError);
    }
    for (std::string& name : attributeNames(path)) {
        if (!carriedOver(name)) continue;
        ExtendedAttribute attribute{std::move(name), std::string()};
        // One that cannot be read (trusted.* for another user) is one this user could
        // not set either.
        if (readAttribute(path, attribute.name.c_str(), attribute.value) == 0)
            access.attributes.push_back(std::move(attribute));
    }
    return access;
}

bool adoptAccess(LockedFile& file, const FileAccess& access) {
    if (!file.isOpen() || !access.exists) return false;
    const int fd = file.descriptor();
    struct stat info;
    if (::fstat(fd, &info) != 0) return false;
    // Owner and group first, as a change of owner clears what is tied to the old one
    // (set-id bits, file capabilities). Only the superuser may give a file away; a
    // user may give it a group they belong to, else the folder's or the user's group
    // stays.
    if (info.st_uid != uid_t(access.owner) || info.st_gid != gid_t(access.group)) {
        if (::fchown(fd, uid_t(access.owner), gid_t(access.group)) != 0 && info.st_gid != gid_t(access.group) &&
            ::fchown(fd, uid_t(-1), gid_t(access.group)) != 0) {
            // Not a member of that group: the file keeps the group it was created with.
        }
    }
    // The attributes before the permissions: setting one takes write permission on
    // the file, which the replaced file's permissions may not give its owner.
    for (const ExtendedAttribute& attribute : access.attributes) {
        // One this user may not set (trusted.*, most of security.*) is left out.
        ::fsetxattr(fd, attribute.name.c_str(), attribute.value.data(), attribute.value.size(), 0);
    }
    return givePermissions(fd, access);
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

std::string otherOwnerOf(const std::string& path) {
    struct stat info;
    // The superuser may move anybody's file: nobody else need be asked.
    if (::geteuid() == 0 || ::lstat(path.c_str(), &info) != 0 || info.st_uid == ::geteuid()) return {};
    struct passwd entry;
    struct passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(info.st_uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return found->pw_name;
    return "uid " + std::to_string(info.st_uid);
}

}  // namespace platform
