// The file layer on Windows (see locked_file.h): wide-character file functions, share
// modes instead of advisory locks, and renames through the open file.
//
// What stands in for the exclusive lock: every LockedFile asks for DELETE access and
// shares only reading. A second LockedFile of the same file asks for DELETE, which the
// first one does not share, and fails with a sharing violation (EWOULDBLOCK, as a held
// flock); readers that take no lock (readWholeFile, readSpanUnlocked, the identity
// look) ask only to read and share everything, so they still get in. No other program
// can write, rename or delete the file while it is held. The DELETE access is also
// what lets the holder rename or remove the file through its own handle, which keeps
// it locked through the rename as a POSIX lock goes with its file.

#include "platform/locked_file.h"
#include "platform/system_primitives.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/fault_injection.h"
#include "platform/file_status.h"
#include "platform/held_range.h"
#include "platform/paths.h"
#include "platform/win32/wide_text.h"

namespace platform {

using win32::descriptorOf;
using win32::handleOf;
using win32::attributesOf;
using win32::finalPathOf;
using win32::widePath;

namespace {

using faults::Kind;

// Runs `call` (true on success, with GetLastError() set otherwise) as one operation of
// `kind` through the fault seam; on failure errno holds the reason. Windows has no
// EINTR; a rule that injects it is retried all the same, as on POSIX.
template <typename Call>
bool throughSeam(Kind kind, Call call, int fd = -1, const char* path = nullptr, const char* secondPath = nullptr,
                 std::size_t* asked = nullptr, std::size_t count = 0) {
    bool ok;
    do {
        if (asked) *asked = count;
        if (const int injected = faults::before(kind, asked)) {
            errno = injected;
            ok = false;
        } else {
            ok = call();
            if (!ok) win32::setErrnoFromLastError();
        }
        faults::after(kind, fd, path, secondPath);
    } while (!ok && errno == EINTR);
    return ok;
}

// The record lock both builds see (held_range.h): exclusive on a handle that may
// write, shared on a read-only one. False, with errno EWOULDBLOCK, when another holder
// has it; a file system without byte-range locks has none to take, and the share mode
// alone holds the file there.
bool lockHeldRange(HANDLE handle, DWORD access) {
    OVERLAPPED at{};
    at.Offset = DWORD(kHeldRangeOffset);
    at.OffsetHigh = DWORD(kHeldRangeOffset >> 32);
    const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | ((access & GENERIC_WRITE) ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    if (::LockFileEx(handle, flags, 0, DWORD(kHeldRangeLength), DWORD(kHeldRangeLength >> 32), &at)) return true;
    const DWORD error = ::GetLastError();
    if (error != ERROR_LOCK_VIOLATION && error != ERROR_SHARING_VIOLATION) return true;
    errno = EWOULDBLOCK;
    return false;
}

// The open file is the one at the path: volume and file index alike.
bool namesOpenFile(const std::wstring& path, HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION opened;
    BY_HANDLE_FILE_INFORMATION named;
    const HANDLE look = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (look == INVALID_HANDLE_VALUE) return false;
    const bool same = ::GetFileInformationByHandle(handle, &opened) && ::GetFileInformationByHandle(look, &named) &&
                      opened.dwVolumeSerialNumber == named.dwVolumeSerialNumber &&
                      opened.nFileIndexHigh == named.nFileIndexHigh && opened.nFileIndexLow == named.nFileIndexLow;
    ::CloseHandle(look);
    return same;
}

enum class Lock { Exclusive, None };
enum class Create { No, New, OpenOrNew };

// Opens a regular file. A folder is refused as EISDIR, anything that is no file on a
// disk (NUL, CON, a pipe) as kNotRegularFile, both without reading from it.
HANDLE openRegular(const std::string& path, DWORD access, Create create, Lock lock, int& error,
                   DWORD attributes = FILE_ATTRIBUTE_NORMAL) {
    const std::optional<std::wstring> wide = widePath(path);
    if (!wide) {
        error = ENOENT;
        return INVALID_HANDLE_VALUE;
    }
    const DWORD disposition = create == Create::New ? CREATE_NEW : create == Create::OpenOrNew ? OPEN_ALWAYS : OPEN_EXISTING;
    const DWORD share = lock == Lock::Exclusive ? FILE_SHARE_READ : FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    const bool recording = faults::recording();
    HANDLE handle = INVALID_HANDLE_VALUE;
    bool existed = false;
    const bool opened = throughSeam(
        Kind::Open,
        [&] {
            // A file held for reading is opened with write access where this user has
            // it, as only a handle that may write takes the record lock exclusively
            // (held_range.h); nothing is ever written through it. Programs that share
            // reading but not writing were kept out by the DELETE access already.
            if (lock == Lock::Exclusive && (access & GENERIC_WRITE) == 0) {
                handle = ::CreateFileW(wide->c_str(), access | GENERIC_WRITE | DELETE, share, nullptr, disposition,
                                       attributes, nullptr);
                if (handle != INVALID_HANDLE_VALUE) {
                    access |= GENERIC_WRITE;
                    return true;
                }
                const DWORD refused = ::GetLastError();
                if (refused != ERROR_ACCESS_DENIED && refused != ERROR_WRITE_PROTECT && refused != ERROR_SHARING_VIOLATION)
                    return false;
            }
            handle = ::CreateFileW(wide->c_str(), access | (lock == Lock::Exclusive ? DELETE : 0), share, nullptr,
                                   disposition, attributes, nullptr);
            // A folder that may not have files removed from it refuses DELETE access:
            // such a file is held with reading shared and writing denied only.
            if (handle == INVALID_HANDLE_VALUE && lock == Lock::Exclusive && ::GetLastError() == ERROR_ACCESS_DENIED &&
                (access & GENERIC_WRITE) == 0)
                handle = ::CreateFileW(wide->c_str(), access, share, nullptr, disposition, attributes, nullptr);
            existed = create == Create::OpenOrNew && ::GetLastError() == ERROR_ALREADY_EXISTS;
            return handle != INVALID_HANDLE_VALUE;
        },
        -1, path.c_str());
    if (!opened) {
        error = errno;
        const DWORD found = ::GetFileAttributesW(wide->c_str());
        if (error == EACCES && found != INVALID_FILE_ATTRIBUTES && (found & FILE_ATTRIBUTE_DIRECTORY)) error = EISDIR;
        return INVALID_HANDLE_VALUE;
    }
    if (::GetFileType(handle) != FILE_TYPE_DISK) {
        ::CloseHandle(handle);
        error = kNotRegularFile;
        return INVALID_HANDLE_VALUE;
    }
    // Windows lets nobody remove or rename a file held without delete sharing, but a
    // Linux program under Wine may, in the moment between the open and the lock: the
    // file at the path must still be the one opened once the lock is taken.
    if (lock == Lock::Exclusive && !lockHeldRange(handle, access)) {
        ::CloseHandle(handle);
        error = EWOULDBLOCK;
        return INVALID_HANDLE_VALUE;
    }
    if (lock == Lock::Exclusive && !namesOpenFile(*wide, handle)) {
        ::CloseHandle(handle);
        error = kReplacedMeanwhile;
        return INVALID_HANDLE_VALUE;
    }
    if (recording && create != Create::No && !existed) faults::recordOpen(descriptorOf(handle), path.c_str(), 1, false);
    error = 0;
    return handle;
}

bool sysRead(HANDLE handle, void* buffer, std::size_t count, std::size_t& got) {
    std::size_t asked = count;
    DWORD n = 0;
    const bool ok = throughSeam(
        Kind::Read, [&] { return ::ReadFile(handle, buffer, DWORD(std::min<std::size_t>(asked, 1u << 30)), &n, nullptr) != 0; },
        descriptorOf(handle), nullptr, nullptr, &asked, count);
    got = ok ? n : 0;
    return ok;
}

bool sysWrite(HANDLE handle, const void* buffer, std::size_t count, std::size_t& written) {
    const bool recording = faults::recording();
    LARGE_INTEGER at{};
    if (recording) ::SetFilePointerEx(handle, LARGE_INTEGER{}, &at, FILE_CURRENT);
    std::size_t asked = count;
    DWORD n = 0;
    const bool ok = throughSeam(
        Kind::Write, [&] { return ::WriteFile(handle, buffer, DWORD(std::min<std::size_t>(asked, 1u << 30)), &n, nullptr) != 0; },
        descriptorOf(handle), nullptr, nullptr, &asked, count);
    written = ok ? n : 0;
    if (recording && ok && n > 0) faults::recordWrite(descriptorOf(handle), std::uint64_t(at.QuadPart), buffer, n);
    return ok;
}

bool sysFlush(HANDLE handle) {
    const bool ok = throughSeam(Kind::Fsync, [&] { return ::FlushFileBuffers(handle) != 0; }, descriptorOf(handle));
    if (ok && faults::recording()) faults::recordSync(descriptorOf(handle));
    return ok;
}

bool sysSeek(HANDLE handle, std::int64_t offset, DWORD from) {
    LARGE_INTEGER distance;
    distance.QuadPart = offset;
    if (::SetFilePointerEx(handle, distance, nullptr, from)) return true;
    win32::setErrnoFromLastError();
    return false;
}

std::int64_t sizeOf(HANDLE handle) {
    LARGE_INTEGER size;
    return ::GetFileSizeEx(handle, &size) ? size.QuadPart : -1;
}

// Sets the delete disposition of an open file: its name goes when its last open does.
bool sysRemoveOpen(HANDLE handle, const std::string& path) {
    const bool ok = throughSeam(
        Kind::Unlink,
        [&] {
            FILE_DISPOSITION_INFO disposition{};
            disposition.DeleteFile = TRUE;
            return ::SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition) != 0;
        },
        descriptorOf(handle), path.c_str());
    if (ok && faults::recording()) faults::recordUnlink(path.c_str());
    return ok;
}

constexpr DWORD kWriting = GENERIC_READ | GENERIC_WRITE | FILE_WRITE_ATTRIBUTES;

}  // namespace

LockedFile LockedFile::openForReading(const std::string& path) {
    int error = 0;
    const HANDLE handle = openRegular(path, GENERIC_READ, Create::No, Lock::Exclusive, error);
    LockedFile file(descriptorOf(handle), path, error);
    file.writable_ = false;
    return file;
}

LockedFile LockedFile::openSharedForReading(const std::string& path) {
    int error = 0;
    const HANDLE handle = openRegular(path, GENERIC_READ, Create::No, Lock::None, error);
    return LockedFile(descriptorOf(handle), path, error);
}

LockedFile LockedFile::createOrTruncate(const std::string& path) {
    // Emptied once it is ours (the share mode is taken with the open): a file that
    // another copy of the program holds is never cut short under it.
    int error = 0;
    const HANDLE handle = openRegular(path, kWriting, Create::OpenOrNew, Lock::Exclusive, error);
    LockedFile file(descriptorOf(handle), path, error);
    if (file.isOpen() && !::SetEndOfFile(handle)) {
        file.openError_ = file.lastError_ = win32::setErrnoFromLastError();
        file.close();
    } else if (file.isOpen() && faults::recording()) {
        faults::recordTruncate(file.fd_, 0);
    }
    return file;
}

LockedFile LockedFile::createExclusive(const std::string& path, unsigned permissions) {
    // CREATE_NEW fails on any entry of that name, a link (dangling or not) included:
    // the new file is always an entry of its own, never written through a link. A
    // file without any write permission gets the read-only attribute, which applies
    // to the opens after this one.
    int error = 0;
    const DWORD attributes = (permissions & 0222) == 0 ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
    const HANDLE handle = openRegular(path, kWriting, Create::New, Lock::Exclusive, error, attributes);
    return LockedFile(descriptorOf(handle), path, error);
}

bool LockedFile::readExactly(void* buffer, std::size_t count) {
    if (fd_ < 0) return failed(EBADF);
    auto* bytes = static_cast<unsigned char*>(buffer);
    while (count > 0) {
        std::size_t n = 0;
        if (!sysRead(handleOf(fd_), bytes, count, n)) return failed(errno);
        if (n == 0) return failed(0);  // the file ended before `count` bytes
        bytes += n;
        count -= n;
    }
    return true;
}

long long LockedFile::readSome(void* buffer, std::size_t count) {
    if (fd_ < 0) {
        failed(EBADF);
        return -1;
    }
    std::size_t n = 0;
    if (!sysRead(handleOf(fd_), buffer, count, n)) {
        failed(errno);
        return -1;
    }
    return static_cast<long long>(n);
}

bool LockedFile::writeAll(const void* buffer, std::size_t count) {
    if (fd_ < 0 || (!writable_ && count > 0)) return failed(EBADF);
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    while (count > 0) {
        std::size_t n = 0;
        if (!sysWrite(handleOf(fd_), bytes, count, n)) return failed(errno);
        if (n == 0) return failed(ENOSPC);
        bytes += n;
        count -= n;
    }
    return true;
}

bool LockedFile::seekTo(std::uint64_t offset) {
    if (fd_ < 0) return failed(EBADF);
    if (offset > static_cast<std::uint64_t>(INT64_MAX)) return failed(EINVAL);
    return sysSeek(handleOf(fd_), std::int64_t(offset), FILE_BEGIN) || failed(errno);
}

bool LockedFile::seekToEnd() {
    if (fd_ < 0) return failed(EBADF);
    return sysSeek(handleOf(fd_), 0, FILE_END) || failed(errno);
}

long long LockedFile::size() const { return fd_ < 0 ? -1 : sizeOf(handleOf(fd_)); }

bool LockedFile::sync() {
    if (fd_ < 0) return failed(EBADF);
    return sysFlush(handleOf(fd_)) || failed(errno);
}

bool LockedFile::close() {
    if (fd_ < 0) return true;
    const HANDLE handle = handleOf(std::exchange(fd_, -1));
    if (::CloseHandle(handle)) return true;
    return failed(win32::setErrnoFromLastError());
}

bool renameHeld(LockedFile& file, const std::string& to) {
    if (!file.isOpen()) {
        errno = EBADF;
        return false;
    }
    // The new name as a full path: a bare name with no root folder is the file's own
    // folder to Windows but the current folder to Wine, which would put the file (and
    // replace a file of that name) there.
    const std::optional<std::wstring> name = widePath(to);
    if (!name || name->empty()) {
        errno = ENOENT;
        return false;
    }
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + name->size() * sizeof(wchar_t));
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->ReplaceIfExists = TRUE;
    info->RootDirectory = nullptr;
    info->FileNameLength = DWORD(name->size() * sizeof(wchar_t));
    std::memcpy(info->FileName, name->data(), name->size() * sizeof(wchar_t));
    const HANDLE handle = handleOf(file.fd_);
    const std::string from = file.path_;
    const bool ok = throughSeam(
        Kind::Rename,
        [&] { return ::SetFileInformationByHandle(handle, FileRenameInfo, info, DWORD(buffer.size())) != 0; },
        -1, from.c_str(), to.c_str());
    if (!ok) {
        // Renaming over a file that some program has open fails "access denied".
        return false;
    }
    if (faults::recording()) faults::recordRename(from.c_str(), to.c_str());
    file.path_ = to;
    return true;
}

bool removeHeld(LockedFile& file) {
    if (!file.isOpen()) return true;
    return sysRemoveOpen(handleOf(file.descriptor()), file.path());
}

bool openFilesCanBeReplaced() { return false; }

namespace {

bool isFolderAttributes(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

int createPrivateFolder(const std::string& path) {
    // Under the user's own profile folders a new folder inherits an access list that
    // admits only that user (and the system); the folder itself adds nothing.
    const std::optional<std::wstring> wide = widePath(path);
    if (!wide) return ENOENT;
    return ::CreateDirectoryW(wide->c_str(), nullptr) ? 0 : win32::errnoFromWindows(::GetLastError());
}

namespace {

// Removes what is inside `folder` (wide, without a trailing separator) and then the
// folder. Links and junctions are removed as entries, never followed.
bool removeTree(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring entry = folder + L"\\" + name;
            const DWORD attributes = found.dwFileAttributes;
            if (attributes & FILE_ATTRIBUTE_READONLY)
                ::SetFileAttributesW(entry.c_str(), attributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
            if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
                removeTree(entry);
            else if (attributes & FILE_ATTRIBUTE_DIRECTORY)
                ::RemoveDirectoryW(entry.c_str());
            else
                ::DeleteFileW(entry.c_str());
        } while (::FindNextFileW(search, &found));
        ::FindClose(search);
    }
    return ::RemoveDirectoryW(folder.c_str()) != 0;
}

}  // namespace

bool removeFolderTree(const std::string& path) {
    std::optional<std::wstring> wide = widePath(path);
    if (!wide) return !entryExists(path);
    while (wide->size() > 1 && wide->back() == L'\\') wide->pop_back();
    const DWORD attributes = ::GetFileAttributesW(wide->c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) ::DeleteFileW(wide->c_str());
    else if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) ::RemoveDirectoryW(wide->c_str());
    else removeTree(*wide);
    return !entryExists(path);
}

bool removeFile(const std::string& path) {
    const std::optional<std::wstring> wide = widePath(path);
    if (!wide) return true;
    const bool ok = throughSeam(Kind::Unlink, [&] { return ::DeleteFileW(wide->c_str()) != 0; }, -1, path.c_str());
    if (ok) {
        if (faults::recording()) faults::recordUnlink(path.c_str());
        return true;
    }
    // Nothing to remove counts as removed.
    return errno == ENOENT;
}

bool renameFile(const std::string& from, const std::string& to) {
    const std::optional<std::wstring> wideFrom = widePath(from);
    const std::optional<std::wstring> wideTo = widePath(to);
    if (!wideFrom || !wideTo) {
        errno = ENOENT;
        return false;
    }
    const bool ok = throughSeam(
        Kind::Rename,
        [&] {
            return ::MoveFileExW(wideFrom->c_str(), wideTo->c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
        },
        -1, from.c_str(), to.c_str());
    if (ok && faults::recording()) faults::recordRename(from.c_str(), to.c_str());
    return ok;
}

int renameWithoutReplacing(const std::string& from, const std::string& to) {
    const std::optional<std::wstring> wideFrom = widePath(from);
    const std::optional<std::wstring> wideTo = widePath(to);
    if (!wideFrom || !wideTo) return ENOENT;
    // Without MOVEFILE_REPLACE_EXISTING the move fails on any entry of that name, in
    // one step.
    const bool ok = throughSeam(
        Kind::Rename, [&] { return ::MoveFileExW(wideFrom->c_str(), wideTo->c_str(), MOVEFILE_WRITE_THROUGH) != 0; },
        -1, from.c_str(), to.c_str());
    if (ok && faults::recording()) faults::recordRename(from.c_str(), to.c_str());
    return ok ? 0 : errno;
}

// A folder "lock" is an open of the folder: a shared holder asks to list it and shares
// listing; an exclusive holder asks to list it and shares everything but listing, so
// it and the shared ones exclude each other as flock's shared and exclusive locks do.
namespace {

HANDLE openFolderForLock(const std::string& folder, FolderLock::Mode mode) {
    const std::optional<std::wstring> wide = widePath(folder.empty() ? std::string(".") : folder);
    if (!wide) return INVALID_HANDLE_VALUE;
    const DWORD share = mode == FolderLock::Mode::Shared ? FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE
                                                         : FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE handle = INVALID_HANDLE_VALUE;
    throughSeam(Kind::Open,
                [&] {
                    handle = ::CreateFileW(wide->c_str(), FILE_LIST_DIRECTORY, share, nullptr, OPEN_EXISTING,
                                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
                    return handle != INVALID_HANDLE_VALUE;
                },
                -1, folder.c_str());
    return handle;
}

}  // namespace

FolderLock FolderLock::tryTake(const std::string& folder, Mode mode) {
    const HANDLE handle = openFolderForLock(folder, mode);
    return handle == INVALID_HANDLE_VALUE ? FolderLock() : FolderLock(descriptorOf(handle));
}

FolderLock FolderLock::takeShared(const std::string& folder) {
    // Waits while another copy holds the folder exclusively (it only cleans up its
    // leftovers meanwhile), as a blocking flock does; gives up after two minutes.
    for (int attempt = 0; attempt < 1200; ++attempt) {
        const HANDLE handle = openFolderForLock(folder, Mode::Shared);
        if (handle != INVALID_HANDLE_VALUE) return FolderLock(descriptorOf(handle));
        if (::GetLastError() != ERROR_SHARING_VIOLATION) break;
        ::Sleep(100);
    }
    return FolderLock();
}

bool FolderLock::share() {
    // A share mode cannot change on an open handle: the exclusive open is let go and a
    // shared one taken. Another copy that starts in between may find itself alone and
    // clean up leftovers, which the copy here has none of yet.
    if (fd_ < 0) return false;
    const HANDLE exclusive = handleOf(std::exchange(fd_, -1));
    const std::optional<std::wstring> path = finalPathOf(exclusive);
    ::CloseHandle(exclusive);
    if (!path) return false;
    const HANDLE shared = ::CreateFileW(path->c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (shared == INVALID_HANDLE_VALUE) return false;
    fd_ = descriptorOf(shared);
    return true;
}

void FolderLock::release() {
    if (fd_ >= 0) ::CloseHandle(handleOf(std::exchange(fd_, -1)));
}

bool syncParentFolder(const std::string& path) {
    // A folder opened for writing can be flushed like a file: its entries (the renames
    // just made) reach the disk. Where the folder cannot be opened so (no right to
    // change its attributes), the renames were made with write-through or through the
    // file's own handle and NTFS has logged them before they return.
    std::string folder = folderPart(path);
    if (folder.empty()) folder = ".";
    const std::optional<std::wstring> wide = widePath(folder);
    if (!wide) return false;
    HANDLE handle = INVALID_HANDLE_VALUE;
    const bool opened = throughSeam(
        Kind::Open,
        [&] {
            handle = ::CreateFileW(wide->c_str(), GENERIC_READ | GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS, nullptr);
            return handle != INVALID_HANDLE_VALUE;
        },
        -1, folder.c_str());
    if (!opened) return errno == EACCES && isFolderAttributes(attributesOf(folder));
    const bool synced = sysFlush(handle);
    ::CloseHandle(handle);
    return synced;
}

bool fileExists(const std::string& path) {
    const DWORD attributes = attributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool isPlainFile(const std::string& path) {
    const DWORD attributes = attributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES &&
           !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE));
}

bool folderExists(const std::string& path) { return isFolderAttributes(attributesOf(path)); }

bool entryExists(const std::string& path) { return attributesOf(path) != INVALID_FILE_ATTRIBUTES; }

std::uint64_t fileSize(const std::string& path) {
    const std::optional<std::wstring> wide = widePath(path);
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!wide || !::GetFileAttributesExW(wide->c_str(), GetFileExInfoStandard, &data)) return 0;
    return (std::uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

namespace system {

bool makeOneFolder(const std::string& path) {
    const std::optional<std::wstring> wide = widePath(path);
    if (!wide) {
        errno = ENOENT;
        return false;
    }
    if (::CreateDirectoryW(wide->c_str(), nullptr)) return true;
    const int error = win32::errnoFromWindows(::GetLastError());
    if (folderExists(path)) return true;
    errno = error == EEXIST ? ENOTDIR : error;
    return false;
}

// After a drive ("C:\") or a share ("\\server\share\"), which cannot be created.
std::size_t firstCreatableFolder(const std::string& path) {
    if (path.size() >= 2 && path[1] == ':') return 3;
    if (path.size() >= 2 && isFolderSeparator(path[0]) && isFolderSeparator(path[1])) {
        std::size_t seen = 0;
        for (std::size_t i = 2; i < path.size(); ++i)
            if (isFolderSeparator(path[i]) && ++seen == 2) return i + 1;
        return path.size();
    }
    return 1;
}

}  // namespace system

}  // namespace platform
