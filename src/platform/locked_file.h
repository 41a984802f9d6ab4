#pragma once
// Files opened "without sharing": a POSIX descriptor holding an exclusive advisory
// lock (flock LOCK_EX|LOCK_NB) from open to close, so two running copies of the
// program never read a file the other one is writing.
//
// Every system call of the file layer goes through this unit, so a short read or
// write is one failure path and EINTR is retried in one place.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace platform {

class LockedFile {
public:
    LockedFile() = default;
    ~LockedFile();
    LockedFile(LockedFile&& other) noexcept;
    LockedFile& operator=(LockedFile&& other) noexcept;
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;

    // Opens an existing file for reading. Fails when it is missing, not a regular
    // file (openError() is then EISDIR or kNotRegularFile, file_status.h; a FIFO or a
    // device is never waited on), unreadable, or locked by another holder.
    static LockedFile openForReading(const std::string& path);
    // Creates the file or empties an existing one, for writing.
    static LockedFile createOrTruncate(const std::string& path);
    // Creates a new file for writing; fails when the name is taken (O_EXCL). The new
    // file gets `permissions` (less what the user's umask takes away).
    static LockedFile createExclusive(const std::string& path, unsigned permissions = 0666);

    bool isOpen() const { return fd_ >= 0; }
    explicit operator bool() const { return isOpen(); }
    // errno of the failed open, 0 when open succeeded.
    int openError() const { return openError_; }
    // errno of the last failed operation (the open included); 0 when none failed, or
    // when a read failed only because the file ended early.
    int lastError() const { return lastError_; }
    // The path the file was opened under ("" for a default-constructed one).
    const std::string& path() const { return path_; }

    // Reads exactly `count` bytes; a short read is a failure.
    bool readExactly(void* buffer, std::size_t count);
    // Reads up to `count` bytes; returns the bytes delivered (0 at end of file), or -1.
    long long readSome(void* buffer, std::size_t count);
    // Writes exactly `count` bytes; a short write is a failure.
    bool writeAll(const void* buffer, std::size_t count);
    bool seekTo(std::uint64_t offset);
    bool seekToEnd();
    // Size from fstat, or -1 on failure.
    long long size() const;
    bool sync();
    // Closes the descriptor (and so drops the lock). Safe to call twice.
    bool close();
    int descriptor() const { return fd_; }

private:
    LockedFile(int fd, std::string path, int openError)
        : fd_(fd), openError_(openError), lastError_(openError), path_(std::move(path)) {}
    bool failed(int error) {
        lastError_ = error;
        return false;
    }
    int fd_ = -1;
    int openError_ = 0;
    int lastError_ = 0;
    std::string path_;
};

// An advisory lock (flock) on a folder, held from its taking until the object goes.
// Several running copies of the program share their program folder: each holds a
// shared lock on it for its whole run, and a copy that can take the lock exclusively
// knows it is the only one running there.
class FolderLock {
public:
    enum class Mode { Shared, Exclusive };

    FolderLock() = default;
    ~FolderLock();
    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Takes the lock without waiting; the result holds nothing when another holder
    // stands in the way (or the folder cannot be opened).
    static FolderLock tryTake(const std::string& folder, Mode mode);
    // Takes a shared lock, waiting while another holder has it exclusively.
    static FolderLock takeShared(const std::string& folder);

    bool isHeld() const { return fd_ >= 0; }
    // Turns a held exclusive lock into a shared one (false when that fails; the lock
    // may then be gone).
    bool share();
    void release();

private:
    explicit FolderLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

// Reads a whole regular file without taking its lock, for files that are only
// read and that other programs (or other copies of this one) may read at the same
// moment: the settings file, Wine's registry. False when it cannot be read.
bool readWholeFile(const std::string& path, std::string& contents);

// Reads at most `maxBytes` from `offset` of a regular file without taking its lock,
// for a look at part of a file that commands of this or another copy of the program
// may hold at the same moment (a member shown while a save reads the same pack must
// not make that save fail). `fileSize` receives the file's size. Returns 0, or the
// errno of the failed open, seek or read; fewer bytes than asked are read only where
// the file ends.
int readSpanUnlocked(const std::string& path, std::uint64_t offset, std::size_t maxBytes, std::string& bytes,
                     std::uint64_t& fileSize);

// Deletes a file; true when it is gone afterwards.
bool removeFile(const std::string& path);
// Renames over an existing target atomically (same file system).
bool renameFile(const std::string& from, const std::string& to);
// Gives the file `from` the name `to` only when no entry of that name exists, also one
// that appears at the last moment: 0, or the errno (EEXIST when the name is taken).
// Where the file system cannot rename without replacing, the file is linked to its
// new name (link(2) never replaces either) and its old name removed.
int renameWithoutReplacing(const std::string& from, const std::string& to);
// fsync of the folder that holds `path`, so a rename survives a power loss.
bool syncParentFolder(const std::string& path);

// A regular file (or a link to one) exists at the path.
bool fileExists(const std::string& path);
bool folderExists(const std::string& path);
// Any directory entry at the path.
bool entryExists(const std::string& path);
// Size of the entry at the path from stat; 0 when there is none.
std::uint64_t fileSize(const std::string& path);
// Creates a new folder that only its owner may enter (mode 0700); fails when the
// name is taken. Returns 0 or the errno.
int createPrivateFolder(const std::string& path);
// Removes a folder with everything in it, links removed and never followed; true
// when nothing is left at the path.
bool removeFolderTree(const std::string& path);
// Creates the folder and any missing parents; true when it exists afterwards. On
// failure errno says why (EACCES, ENOTDIR, ...).
bool makeFolders(const std::string& path);

}  // namespace platform
