// The fault seam's system part on Windows: see fault_system.h. Files are named by
// their volume serial number and file index, which stay with a file through renames
// as an inode does.

#include "platform/fault_system.h"

#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/win32/wide_text.h"

namespace platform::faults {
namespace system {

void killNow() {
    // 137 is what a shell reports for a process killed by SIGKILL (128 + 9).
    ::TerminateProcess(::GetCurrentProcess(), 137);
    for (;;) ::Sleep(1000);
}

void holdUntilRemoved(const std::string& path) {
    // Plain system calls: the seam must not count or fault its own files.
    const std::optional<std::wstring> wide = win32::widePath(path);
    if (!wide) return;
    const HANDLE handle = ::CreateFileW(wide->c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
    for (int waited = 0; waited < 12000 && ::GetFileAttributesW(wide->c_str()) != INVALID_FILE_ATTRIBUTES; ++waited)
        ::Sleep(10);
}

std::string pathOfOpenFile(int fd) {
    const std::optional<std::wstring> path = win32::finalPathOf(win32::handleOf(fd));
    return path ? win32::fromWide(*path) : std::string();
}

}  // namespace system

namespace {

// The file's volume and index; false when the handle tells neither.
bool fileOf(int fd, Change& change, bool& folder) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(win32::handleOf(fd), &info)) return false;
    change.device = info.dwVolumeSerialNumber;
    change.file = (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return true;
}

}  // namespace

// `flags` is non-zero when the open created the file (the Windows file layer knows it
// from the open's own result).
void recordOpen(int fd, const char* path, int flags, bool existedBefore) {
    if (!flags || existedBefore) return;
    Change change = changeOf(Change::Type::Create, path);
    bool folder = false;
    if (fileOf(fd, change, folder)) handToRecorder(change);
}

void recordWrite(int fd, std::uint64_t offset, const void* bytes, std::size_t count) {
    Change change = changeOf(Change::Type::Write);
    bool folder = false;
    if (count == 0 || !fileOf(fd, change, folder)) return;
    change.offset = offset;
    change.bytes.assign(static_cast<const char*>(bytes), count);
    handToRecorder(change);
}

void recordTruncate(int fd, std::uint64_t length) {
    Change change = changeOf(Change::Type::Truncate);
    bool folder = false;
    if (!fileOf(fd, change, folder)) return;
    change.offset = length;
    handToRecorder(change);
}

void recordSync(int fd) {
    Change change = changeOf(Change::Type::Sync);
    if (!fileOf(fd, change, change.folder)) return;
    if (change.folder) change.path = system::pathOfOpenFile(fd);
    handToRecorder(change);
}

void recordRename(const char* from, const char* to) { handToRecorder(changeOf(Change::Type::Rename, from, to)); }

void recordUnlink(const char* path) { handToRecorder(changeOf(Change::Type::Unlink, path)); }

}  // namespace platform::faults
