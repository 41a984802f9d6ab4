#pragma once
// Files opened "without sharing", so two running copies of the program never read a
// file the other one is writing: on POSIX a descriptor holding an exclusive advisory
// lock (flock LOCK_EX|LOCK_NB) from open to close; on Windows a handle whose share
// mode lets others read it but neither write, delete nor take it the same way (a
// second such open fails with a sharing violation, reported as EWOULDBLOCK). Both
// also lock a byte range far past the file's end (held_range.h), which the build for
// the other system sees too: the Linux build and the Windows build under Wine hold a
// file against each other as each build's copies do among themselves.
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
    // device is never waited on), unreadable, or locked by another holder. Nothing can
    // be written through it (it may have write access on the system, for its lock:
    // held_range.h).
    static LockedFile openForReading(const std::string& path);
    // Opens an existing file for reading without taking it: no lock, everything
    // shared (as readSpanUnlocked reads), for a look that must neither fail because a
    // command of this or another copy of the program holds the file, nor stand in the
    // way of one. Fails as openForReading does, but never because of a holder.
    static LockedFile openSharedForReading(const std::string& path);
    // Creates the file or empties an existing one, for writing.
    static LockedFile createOrTruncate(const std::string& path);
    // Creates a new file for writing; fails when the name is taken (O_EXCL). The new
    // file gets `permissions` (less what the user's umask takes away).
    static LockedFile createExclusive(const std::string& path, unsigned permissions = 0666);

    bool isOpen() const { return fd_ >= 0; }
    // Open, and not for reading only.
    bool isWritable() const { return fd_ >= 0 && writable_; }
    explicit operator bool() const { return isOpen(); }
    // errno of the failed open, 0 when open succeeded.
    int openError() const { return openError_; }
    // The open failed because another holder has the file locked, or because another
    // program put another file at the name while it was being opened
    // (kReplacedMeanwhile, file_status.h).
    bool heldElsewhere() const;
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
    // The system's handle of the open file: a POSIX descriptor, or a Windows handle
    // (a kernel handle's value fits in an int); -1 when closed.
    int descriptor() const { return fd_; }

private:
    friend bool renameHeld(LockedFile& file, const std::string& to);
    LockedFile(int fd, std::string path, int openError)
        : fd_(fd), openError_(openError), lastError_(openError), path_(std::move(path)) {}
    bool failed(int error) {
        lastError_ = error;
        return false;
    }
    int fd_ = -1;
    int openError_ = 0;
    int lastError_ = 0;
    bool writable_ = true;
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
// The same read from an open file whose size was taken as `fileSize`.
int readSpan(LockedFile& file, std::uint64_t fileSize, std::uint64_t offset, std::size_t maxBytes,
             std::string& bytes);

// Deletes a file; true when it is gone afterwards.
bool removeFile(const std::string& path);
// Renames over an existing target atomically (same file system).
bool renameFile(const std::string& from, const std::string& to);
// Gives the open file `file` the name `to`, replacing a file of that name, as one
// step that keeps the file open (and locked) under its new name: the rename is made
// through the open file, so no other program can take the file between. `to` lies in
// the file's own folder. False, with errno set, on failure; `file.path()` is `to`
// afterwards.
bool renameHeld(LockedFile& file, const std::string& to);
// Removes the open file `file`'s name while it stays open (and locked) until it is
// closed. True when the name is gone, or will be once the file is closed (Windows
// keeps the name of an open file until its last close).
bool removeHeld(LockedFile& file);
// Removes a file: through `file` when it is open (removeHeld), so that no other copy
// takes it in between, else by its name.
bool removeHeldOrNamed(LockedFile& file, const std::string& path);
// Puts the open file `from` in place of the file at `to` (renameHeld), where `held` is
// this program's own open of the file at `to` (its lock), or closed when there was
// none to hold. Right before the rename the file at `to` must still be the one `held`
// opened; when another program has put another file at that name meanwhile, nothing
// is replaced and errno is kReplacedMeanwhile (file_status.h). A system that cannot
// rename over an open file (Windows refuses, see openFilesCanBeReplaced) has `held`
// closed first, and the look follows the close; elsewhere `held` stays open, with its
// lock, until the caller closes it. False, with errno set, on failure.
bool replaceHeldFile(LockedFile& from, const std::string& to, LockedFile& held);
// Whether this system renames a file over one that is open (POSIX) or refuses to
// (Windows, whatever the share modes of the opens).
bool openFilesCanBeReplaced();
// Gives the file `from` the name `to` only when no entry of that name exists, also one
// that appears at the last moment: 0, or the errno (EEXIST when the name is taken).
// Where the file system cannot rename without replacing, the file is linked to its
// new name (link(2) never replaces either) and its old name removed.
int renameWithoutReplacing(const std::string& from, const std::string& to);
// fsync of the folder that holds `path`, so a rename survives a power loss.
bool syncParentFolder(const std::string& path);

// A regular file (or a link to one) exists at the path.
bool fileExists(const std::string& path);
// A regular file exists at the path itself, not a link to one (nor, on Windows, any
// other reparse point).
bool isPlainFile(const std::string& path);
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
