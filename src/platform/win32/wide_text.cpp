/*
 * Carries text and paths between UTF-8 and the wide Windows calls, and system errors into errno
 * values. Both conversions call the system twice, first to measure and then to fill a string of
 * that size. Path lookups go through one function that makes the path absolute and prefixes it, so
 * later calls don't depend on the current folder. No state is kept here except errno.
 */
#include "platform/win32/wide_text.h"

#include <cerrno>

#include <vector>

namespace platform::win32 {

std::optional<std::wstring> toWide(const std::string& text) {
    // The system call fails on a length of zero, which would read as invalid UTF-8 below.
    if (text.empty()) return std::wstring();
    // The length is passed explicitly, so no terminating NUL is counted and the string gets its
    // exact size.
    const int length = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), int(text.size()), nullptr, 0);
    if (length <= 0) return std::nullopt;
    std::wstring wide(std::size_t(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), int(text.size()), wide.data(), length);
    return wide;
}

std::string fromWide(const wchar_t* text, std::size_t length) {
    if (length == 0) return std::string();
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, int(length), nullptr, 0, nullptr, nullptr);
    if (size <= 0) return std::string();
    std::string utf8(std::size_t(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, int(length), utf8.data(), size, nullptr, nullptr);
    return utf8;
}

std::string fromWide(const std::wstring& text) { return fromWide(text.data(), text.size()); }

std::optional<std::wstring> widePath(const std::string& path) {
    std::optional<std::wstring> wide = toWide(path);
    if (!wide || wide->empty()) return std::nullopt;
    for (wchar_t& c : *wide)
        if (c == L'/') c = L'\\';
    // Without a buffer the call returns the size with the terminating NUL, with one the length
    // without it: "C:\a" gives 5, then 4. A second result of 5 or more means the path did not fit,
    // as when the current folder changed in between.
    const DWORD needed = ::GetFullPathNameW(wide->c_str(), 0, nullptr, nullptr);
    if (needed == 0) return std::nullopt;
    std::wstring full(needed, L'\0');
    const DWORD length = ::GetFullPathNameW(wide->c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) return std::nullopt;
    full.resize(length);
    // Already in a long or device form: taken as it is.
    if (full.compare(0, 4, L"\\\\?\\") == 0 || full.compare(0, 4, L"\\\\.\\") == 0) return full;
    // Tested after the device forms, which also start with two backslashes. "\\server\share\x"
    // loses those two and becomes "\\?\UNC\server\share\x".
    if (full.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

DWORD attributesOf(const std::string& path) {
    const std::optional<std::wstring> wide = widePath(path);
    return wide ? ::GetFileAttributesW(wide->c_str()) : INVALID_FILE_ATTRIBUTES;
}

std::optional<std::wstring> finalPathOf(HANDLE handle) {
    // The longest path Windows knows, with its terminating NUL.
    std::vector<wchar_t> path(32768);
    const DWORD length = ::GetFinalPathNameByHandleW(handle, path.data(), DWORD(path.size()), FILE_NAME_NORMALIZED);
    // A buffer that is too small gives the needed size, not 0, so both results count as failure.
    if (length == 0 || length >= path.size()) return std::nullopt;
    return std::wstring(path.data(), length);
}

int errnoFromWindows(DWORD error) {
    switch (error) {
    case ERROR_SUCCESS: return 0;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_DIRECTORY: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_CANNOT_MAKE:
    case ERROR_CURRENT_DIRECTORY: return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return EWOULDBLOCK;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_WRITE_PROTECT: return EROFS;
    case ERROR_NOT_SAME_DEVICE: return EXDEV;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_INVALID_HANDLE: return EBADF;
    case ERROR_INVALID_PARAMETER:
    case ERROR_NEGATIVE_SEEK: return EINVAL;
    case ERROR_FILE_TOO_LARGE: return EFBIG;
    case ERROR_DIR_NOT_EMPTY: return ENOTEMPTY;
    case ERROR_BUSY: return EBUSY;
    // A code not listed still gives a nonzero errno, so a failure never looks like success.
    default: return EIO;
    }
}

int setErrnoFromLastError() {
    // Call this right after the failed system call, since another call may replace the last error.
    errno = errnoFromWindows(::GetLastError());
    return errno;
}

}  // namespace platform::win32
