// What an entry is and whether a save may replace it, on Windows: the read-only
// attribute is the user's "keep it as it is" (and Windows refuses to rename over such
// a file), a folder or a device at the name is refused, and there is no owner rule
// like the sticky bit's.

#include "platform/file_status.h"

#include <windows.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/paths.h"
#include "platform/win32/wide_text.h"

namespace platform {
namespace {

using win32::attributesOf;

// The name is one of the devices every folder has (NUL, CON, COM1 ...).
bool namesDevice(const std::string& path) {
    const std::optional<std::wstring> wide = win32::widePath(path);
    if (!wide) return false;
    const HANDLE handle = ::CreateFileW(wide->c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    const bool device = ::GetFileType(handle) != FILE_TYPE_DISK;
    ::CloseHandle(handle);
    return device;
}

}  // namespace

std::string systemErrorText(int error) {
    // The texts the POSIX build prints for the same numbers, so that a message reads
    // alike on both systems, for the numbers the catalogue does not say itself (the
    // common ones are its own, in every language: editor/texts.h, systemReason); the C
    // library's own text for the rest.
    static const struct {
        int error;
        const char* text;
    } known[] = {{EWOULDBLOCK, "Resource temporarily unavailable"},
                 {EAGAIN, "Resource temporarily unavailable"},
                 {EBADF, "Bad file descriptor"},
                 {EINTR, "Interrupted system call"}};
    for (const auto& entry : known)
        if (entry.error == error) return entry.text;
    return std::strerror(error);
}

FileKind fileKindOf(const std::string& path) {
    const DWORD attributes = attributesOf(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return namesDevice(path) ? FileKind::Other : FileKind::None;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return FileKind::Folder;
    if (attributes & FILE_ATTRIBUTE_DEVICE) return FileKind::Other;
    return FileKind::Regular;
}

FileAccess accessOf(const std::string& path) {
    FileAccess access;
    const DWORD attributes = attributesOf(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)))
        return access;
    access.exists = true;
    // The one permission a Windows file carries itself. Its security descriptor is not
    // taken: the replacing file gets the folder's inheritable entries when it is
    // created, as the replaced one did, and keeps them through the rename; entries set
    // on the replaced file itself are not copied (that would need the new file opened
    // with WRITE_DAC, and a list copied wrong can lock its user out), nor is its owner
    // (which only a privileged user may give).
    access.mode = (attributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    return access;
}

bool adoptAccess(LockedFile& file, const FileAccess& access) {
    if (!file.isOpen() || !access.exists) return false;
    if (access.mode & 0222) return true;
    FILE_BASIC_INFO basic{};
    const HANDLE handle = win32::handleOf(file.descriptor());
    if (!::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)) return false;
    basic.FileAttributes |= FILE_ATTRIBUTE_READONLY;
    return ::SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic) != 0;
}

std::string linkTargetOf(const std::string& path) {
    const DWORD attributes = attributesOf(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return path;
    const std::optional<std::wstring> wide = win32::widePath(path);
    const HANDLE handle = ::CreateFileW(wide->c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return path;  // dangling
    const std::optional<std::wstring> target = win32::finalPathOf(handle);
    ::CloseHandle(handle);
    if (!target) return path;
    std::wstring resolved = *target;
    // "\\?\C:\..." is the long form of "C:\...", and "\\?\UNC\server\..." that of
    // "\\server\...".
    if (resolved.compare(0, 8, L"\\\\?\\UNC\\") == 0) resolved = L"\\\\" + resolved.substr(8);
    else if (resolved.compare(0, 4, L"\\\\?\\") == 0) resolved = resolved.substr(4);
    std::string utf8 = win32::fromWide(resolved);
    for (char& c : utf8)
        if (c == '\\') c = '/';
    return utf8;
}

ReplaceCheck checkReplaceable(const std::string& path) {
    ReplaceCheck check;
    const auto refused = [&check](int error) {
        check.verdict = Replaceable::Refused;
        check.error = error;
        return check;
    };
    const DWORD attributes = attributesOf(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        if (namesDevice(path)) return refused(kNotRegularFile);
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) return refused(win32::errnoFromWindows(error));
    } else {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) return refused(EISDIR);
        if (attributes & FILE_ATTRIBUTE_DEVICE) return refused(kNotRegularFile);
    }
    const WriteProtection protection = writeProtectionOf(path);
    if (protection == WriteProtection::File) {
        check.verdict = Replaceable::ReadOnly;
        return check;
    }
    if (protection == WriteProtection::Folder) return refused(EACCES);
    std::string folder = folderPart(path);
    if (folder.empty()) folder = ".";
    const DWORD folderAttributes = attributesOf(folder);
    if (folderAttributes == INVALID_FILE_ATTRIBUTES) return refused(win32::setErrnoFromLastError());
    if (!(folderAttributes & FILE_ATTRIBUTE_DIRECTORY)) return refused(ENOTDIR);
    return check;
}

// Who may move a file on Windows is its access list's matter, not its owner's.
std::string otherOwnerOf(const std::string&) { return {}; }

}  // namespace platform
