// A file's identity on Windows: the volume's serial number and the file's index stand
// for device and inode, with its size, last write time and change time (FileBasicInfo;
// the system sets it on every change and no program sets it back). The system gives
// the times in 100-nanosecond steps since 1601; they are kept as seconds and
// nanoseconds since 1970, as the POSIX build keeps them, so that a journal one build
// wrote (its version stamps hold a write time) is judged alike by the other.

#include "platform/file_identity.h"

#include <windows.h>

#include "platform/win32/wide_text.h"

namespace platform {
namespace {

// 100-nanosecond steps from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kTicksTo1970 = 116444736000000000;

void splitTime(std::int64_t ticks, std::int64_t& seconds, std::int64_t& nanoseconds) {
    const std::int64_t since1970 = ticks - kTicksTo1970;
    seconds = since1970 / 10000000;
    nanoseconds = (since1970 % 10000000) * 100;
    if (nanoseconds < 0) {
        seconds -= 1;
        nanoseconds += 1000000000;
    }
}

FileIdentity identityOfHandle(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info;
    FILE_BASIC_INFO basic;
    if (!::GetFileInformationByHandle(handle, &info) ||
        !::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic))
        return FileIdentity();
    FileIdentity identity;
    identity.exists = true;
    identity.device = info.dwVolumeSerialNumber;
    identity.inode = (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    identity.size = (std::uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    splitTime(basic.LastWriteTime.QuadPart, identity.modifiedSeconds, identity.modifiedNanoseconds);
    splitTime(basic.ChangeTime.QuadPart, identity.changedSeconds, identity.changedNanoseconds);
    return identity;
}

}  // namespace

FileIdentity identityOf(const std::string& path) {
    const std::optional<std::wstring> wide = win32::widePath(path);
    if (!wide) return FileIdentity();
    // No data access: the look gets in beside any holder, whatever it shares.
    const HANDLE handle = ::CreateFileW(wide->c_str(), FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return FileIdentity();
    const FileIdentity identity = identityOfHandle(handle);
    ::CloseHandle(handle);
    return identity;
}

FileIdentity identityOf(const LockedFile& file) {
    if (!file.isOpen()) return FileIdentity();
    return identityOfHandle(win32::handleOf(file.descriptor()));
}

}  // namespace platform
