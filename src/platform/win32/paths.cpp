// The system's part of paths.h on Windows: both separators, listing a folder, and
// write protection (the read-only attribute; a folder where this user may not add
// files).

#include "platform/paths.h"

#include <windows.h>

#include "platform/win32/wide_text.h"

namespace platform {

bool isFolderSeparator(char c) { return c == '/' || c == '\\'; }

std::vector<std::string> listFolder(const std::string& folder) {
    std::vector<std::string> names;
    std::string pattern = folder.empty() ? std::string(".") : folder;
    if (!isFolderSeparator(pattern.back())) pattern += '/';
    const std::optional<std::wstring> wide = win32::widePath(pattern + "*");
    if (!wide) return names;
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileW(wide->c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") names.push_back(win32::fromWide(name));
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return names;
}

WriteProtection writeProtectionOf(const std::string& path) {
    const std::optional<std::wstring> wide = win32::widePath(path);
    if (wide) {
        const DWORD attributes = ::GetFileAttributesW(wide->c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
            (attributes & FILE_ATTRIBUTE_READONLY))
            return WriteProtection::File;
    }
    std::string folder = folderPart(path);
    if (folder.empty()) folder = ".";
    const std::optional<std::wstring> wideFolder = win32::widePath(folder);
    if (!wideFolder) return WriteProtection::None;
    // Asking for the right to add a file tells whether this user has it, without
    // adding one.
    const HANDLE handle = ::CreateFileW(wideFolder->c_str(), FILE_ADD_FILE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        ::CloseHandle(handle);
        return WriteProtection::None;
    }
    const DWORD error = ::GetLastError();
    return error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT ? WriteProtection::Folder
                                                                        : WriteProtection::None;
}

}  // namespace platform
