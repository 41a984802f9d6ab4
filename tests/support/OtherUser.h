#pragma once
// Runs a piece of a test as another, unprivileged user ("nobody"), for what root cannot
// show: a file this user may not read, a folder this user may not write. The piece runs
// in a child process (fork), which takes on the other user's ids for good and ends with
// the piece's result as its exit status. Free of GoogleTest and Qt.

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>

namespace testsupport {

constexpr uid_t kOtherUser = 65534;   // nobody
constexpr gid_t kOtherGroup = 65534;  // nogroup

// The piece's result (0 to 254) as the other user ran it; nullopt when this process
// cannot become that user (it is not root), or the child did not end normally.
inline std::optional<int> runAsOtherUser(const std::function<int()>& piece) {
    if (::geteuid() != 0) return std::nullopt;
    const pid_t child = ::fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(kOtherGroup, kOtherGroup, kOtherGroup) != 0 ||
            ::setresuid(kOtherUser, kOtherUser, kOtherUser) != 0)
            ::_exit(255);
        ::_exit(piece() & 0xFF);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 255) return std::nullopt;
    return WEXITSTATUS(status);
}

}  // namespace testsupport
