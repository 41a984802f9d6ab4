// The system's part of paths.h on POSIX: the separator, listing a folder, and write
// permissions.

#include "platform/paths.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool isFolderSeparator(char c) { return c == '/'; }

std::vector<std::string> listFolder(const std::string& folder) {
    std::vector<std::string> names;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), &::closedir);
    if (!dir) {
        return names;
    }
    while (const dirent* entry = ::readdir(dir.get())) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) {
            continue;
        }
        names.emplace_back(entry->d_name);
    }
    return names;
}

namespace {

constexpr mode_t kAnyWrite = S_IWUSR | S_IWGRP | S_IWOTH;

// Write permission refused to this user (a failure for another reason, such as a
// missing entry, is not a refusal).
bool writeRefused(const std::string& path, int mode) {
    return ::access(path.c_str(), mode) != 0 && (errno == EACCES || errno == EROFS || errno == EPERM);
}

}  // namespace

WriteProtection writeProtectionOf(const std::string& path) {
    std::string folder = folderPart(path);
    if (folder.empty()) folder = "./";
    struct stat info;
    if (::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode) &&
        ((info.st_mode & kAnyWrite) == 0 || writeRefused(path, W_OK)))
        return WriteProtection::File;
    if (::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
        ((info.st_mode & kAnyWrite) == 0 || writeRefused(folder, W_OK | X_OK)))
        return WriteProtection::Folder;
    return WriteProtection::None;
}

}  // namespace platform
