#pragma once
// What the Windows implementation of the platform layer shares among its units: paths
// and texts between the program's UTF-8 and the system's UTF-16, the system's error
// codes as the errno values the rest of the program knows, and handles kept in the
// int that the interface holds for a POSIX descriptor.

#include <windows.h>

#include <optional>
#include <string>

namespace platform::win32 {

// UTF-8 to UTF-16; nullopt when the text is not valid UTF-8.
std::optional<std::wstring> toWide(const std::string& text);
// UTF-16 to UTF-8 (an unpaired surrogate becomes U+FFFD).
std::string fromWide(const wchar_t* text, std::size_t length);
std::string fromWide(const std::wstring& text);

// A path for the wide file functions: "/" and "\" both separate folders on Windows,
// and a path that is not UTF-8 names no file (its open fails with ENOENT). It is the
// full path the system resolves `path` to (against the current folder when it is
// relative), in the long form ("\\?\C:\...", "\\?\UNC\server\share\...") that
// the wide file functions take as it is, however long: NAME.$p$ is one character
// longer than NAME.pp, and a save must not fail on it where the pair itself opens.
// Every call then names one file by one full path: also the rename through an open
// handle, which takes a bare name as in the file's own folder on Windows but in the
// current folder under Wine.
std::optional<std::wstring> widePath(const std::string& path);

// The file attributes of a path; INVALID_FILE_ATTRIBUTES when it names nothing.
DWORD attributesOf(const std::string& path);
// The full path of the file an open handle refers to, in the system's long form
// ("\\?\C:\..."); nullopt when the system cannot tell it.
std::optional<std::wstring> finalPathOf(HANDLE handle);

// The errno value that stands for a Windows error code (ERROR_SHARING_VIOLATION, a
// file that another holder has open without sharing, is EWOULDBLOCK as a held lock
// is on POSIX).
int errnoFromWindows(DWORD error);
// errno from GetLastError(), and the value returned.
int setErrnoFromLastError();

// Windows' kernel handles fit in 32 bits (their upper half is a sign extension), so a
// handle travels in the interface's int descriptor; INVALID_HANDLE_VALUE becomes -1.
inline int descriptorOf(HANDLE handle) { return int(HandleToLong(handle)); }
inline HANDLE handleOf(int descriptor) { return LongToHandle(long(descriptor)); }

}  // namespace platform::win32
