#pragma once
// An advisory lock (flock) on a folder, held from its taking until the object goes.
// Several running copies of the program share their program folder: each holds a
// shared lock on it for its whole run, and a copy that can take the lock exclusively
// knows it is the only one running there.

#include <string>

namespace platform {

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

}  // namespace platform
