/*
 * Lists the names of the plain files in one folder for a caller that does the wildcard matching.
 * The result is 0 or an errno value, and on failure the list is empty.
 */
#include "platform/wildcard_files.h"

#include <windows.h>

#include <cerrno>
#include <optional>

#include "platform/paths.h"
#include "platform/win32/wide_text.h"

namespace platform {

bool programExpandsWildcards() { return true; }

int listWildcardCandidates(const std::string& folder, std::vector<std::string>& names) {
    names.clear();
    std::string pattern = folder.empty() ? std::string(".") : folder;
    if (!isFolderSeparator(pattern.back())) pattern += '/';
    const std::optional<std::wstring> wide = win32::widePath(pattern + "*");
    if (!wide) return ENOENT;
    // Every entry, no short 8.3 names: the caller matches the long names itself.
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileExW(wide->c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                                             FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND ? 0 : win32::errnoFromWindows(error);  // an empty drive's root
    }
    constexpr DWORD kLeftOut = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    do {
        // The entries "." and ".." are folders too, so this test drops them.
        if (!(found.dwFileAttributes & kLeftOut)) names.push_back(win32::fromWide(found.cFileName, wcslen(found.cFileName)));
    } while (::FindNextFileW(search, &found));
    // Read before the search is closed, as closing may change the last error. The loop also ends
    // on a real failure, and then the partial list is dropped.
    const DWORD error = ::GetLastError();
    ::FindClose(search);
    if (error != ERROR_NO_MORE_FILES) {
        names.clear();
        return win32::errnoFromWindows(error);
    }
    return 0;
}

}  // namespace platform
