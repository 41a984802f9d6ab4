// Following links on Windows: a symbolic link or a junction is a reparse point that
// names another path (a "name surrogate"); other reparse points (deduplicated files,
// cloud files) are the files themselves. The system follows the whole chain when the
// link is opened, and tells the file it ends at.

#include "platform/link_destination.h"

#include <windows.h>

#include <cerrno>

#include "platform/paths.h"
#include "platform/win32/wide_text.h"

namespace platform {
namespace {

// The path of an open file or folder as the program writes paths ("C:/...", or
// "//server/share/..."); "" when the system cannot tell it.
std::string pathOfHandle(HANDLE handle) {
    const std::optional<std::wstring> final = win32::finalPathOf(handle);
    if (!final) return std::string();
    std::wstring path = *final;
    if (path.compare(0, 8, L"\\\\?\\UNC\\") == 0) path = L"\\\\" + path.substr(8);
    else if (path.compare(0, 4, L"\\\\?\\") == 0) path = path.substr(4);
    std::string utf8 = win32::fromWide(path);
    for (char& c : utf8)
        if (c == '\\') c = '/';
    return utf8;
}

HANDLE openForLookup(const std::wstring& path) {
    return ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// The entry at the path is a symbolic link or a junction. The attributes come first:
// they name exactly that entry, while the search that tells the reparse tag would take
// "*" and "?" for wildcards.
bool namesLink(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileW(path.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    ::FindClose(search);
    return (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsReparseTagNameSurrogate(found.dwReserved0);
}

}  // namespace

std::string inRealFolder(const std::string& path) {
    std::string folder = folderPart(path);
    if (folder.empty()) folder = ".";
    const std::optional<std::wstring> wide = win32::widePath(folder);
    if (!wide) {
        errno = ENOENT;
        return std::string();
    }
    const HANDLE handle = openForLookup(*wide);
    if (handle == INVALID_HANDLE_VALUE) {
        win32::setErrnoFromLastError();
        return std::string();
    }
    std::string real = pathOfHandle(handle);
    ::CloseHandle(handle);
    if (real.empty()) {
        errno = ENOENT;
        return real;
    }
    if (real.back() != '/') real += '/';
    return real + fileNamePart(path);
}

LinkDestination linkDestinationOf(const std::string& path) {
    LinkDestination destination;
    destination.path = path;
    const std::optional<std::wstring> wide = win32::widePath(path);
    if (!wide || !namesLink(*wide)) return destination;
    destination.throughLink = true;
    const HANDLE handle = openForLookup(*wide);
    if (handle == INVALID_HANDLE_VALUE) {
        // The system does not say where a dangling link leads without reading its
        // reparse data; the link's own name stands for it.
        destination.error = win32::setErrnoFromLastError();
        return destination;
    }
    const std::string final = pathOfHandle(handle);
    ::CloseHandle(handle);
    if (final.empty()) destination.error = ENOENT;
    else destination.path = final;
    return destination;
}

}  // namespace platform
