#include "platform/paths.h"

#include <cstring>
#include <memory>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

#include "platform/locked_file.h"

namespace platform {

std::string fileNamePart(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string folderPart(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string extensionOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot < nameStart) {
        return std::string();
    }
    return path.substr(dot);
}

std::string changeExtension(const std::string& path, const std::string& extension) {
    const std::string current = extensionOf(path);
    return path.substr(0, path.size() - current.size()) + extension;
}

std::string asciiLower(const std::string& text) {
    std::string lower = text;
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

bool equalsIgnoringAsciiCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z') {
            x = static_cast<char>(x - 'A' + 'a');
        }
        if (y >= 'A' && y <= 'Z') {
            y = static_cast<char>(y - 'A' + 'a');
        }
        if (x != y) {
            return false;
        }
    }
    return true;
}

std::string resolveCaseInsensitive(const std::string& path) {
    if (entryExists(path)) {
        return path;
    }
    const std::string name = fileNamePart(path);
    if (name.empty()) {
        return path;
    }
    const std::string folder = folderPart(path);
    std::string match;
    int matches = 0;
    for (const std::string& entry : listFolder(folder.empty() ? "." : folder)) {
        if (equalsIgnoringAsciiCase(entry, name)) {
            match = entry;
            ++matches;
        }
    }
    // Two or more candidates (NAME.pp and name.PP): none of them is more right
    // than the other, so the name stays as asked.
    return matches == 1 ? folder + match : path;
}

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

bool allDigits(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

}  // namespace platform
