#pragma once
// Access control lists and extended attributes for tests of what a new file takes from
// the one it replaces: lists written as getfacl shows them ("user::rw-,user:1234:r--,
// group::---,mask::r--,other::---") and set straight through the kernel's attributes
// (no setfacl needed), whether the file system under the temp folder holds them, and
// looks at a file as another user would (a child process that drops to that user).
// Linux only; free of GoogleTest and Qt.

#include <grp.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/TempFolder.h"

namespace testsupport {

inline constexpr char kAccessListName[] = "system.posix_acl_access";
inline constexpr char kDefaultListName[] = "system.posix_acl_default";

// The kernel's form of a list written as getfacl writes it, comma-separated, entries
// in getfacl's order (owner, named users, group, named groups, mask, other; "u", "g",
// "m", "o" for short).
inline std::string accessList(const std::string& text) {
    std::string bytes("\x02\0\0\0", 4);
    std::stringstream entries(text);
    for (std::string entry; std::getline(entries, entry, ',');) {
        const std::size_t first = entry.find(':');
        const std::size_t second = entry.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos || entry.size() - second - 1 != 3)
            throw std::logic_error("not an entry: " + entry);
        const std::string kind = entry.substr(0, first);
        const std::string id = entry.substr(first + 1, second - first - 1);
        const std::string bits = entry.substr(second + 1);
        std::uint16_t tag = 0;
        if (kind == "user" || kind == "u") tag = id.empty() ? 0x01 : 0x02;
        else if (kind == "group" || kind == "g") tag = id.empty() ? 0x04 : 0x08;
        else if (kind == "mask" || kind == "m") tag = 0x10;
        else if (kind == "other" || kind == "o") tag = 0x20;
        else throw std::logic_error("not an entry: " + entry);
        const std::uint16_t perm =
            std::uint16_t((bits[0] == 'r' ? 4 : 0) | (bits[1] == 'w' ? 2 : 0) | (bits[2] == 'x' ? 1 : 0));
        const std::uint32_t number = id.empty() ? 0xFFFFFFFFu : std::uint32_t(std::stoul(id));
        const unsigned char raw[8] = {std::uint8_t(tag),          std::uint8_t(tag >> 8),
                                      std::uint8_t(perm),         std::uint8_t(perm >> 8),
                                      std::uint8_t(number),       std::uint8_t(number >> 8),
                                      std::uint8_t(number >> 16), std::uint8_t(number >> 24)};
        bytes.append(reinterpret_cast<const char*>(raw), sizeof raw);
    }
    return bytes;
}

// The attribute's value; nullopt when the file has none (or it cannot be read).
inline std::optional<std::string> attributeOf(const std::string& path, const char* name) {
    const ssize_t size = ::getxattr(path.c_str(), name, nullptr, 0);
    if (size < 0) return std::nullopt;
    std::string value(std::size_t(size), '\0');
    const ssize_t read = ::getxattr(path.c_str(), name, value.data(), value.size());
    if (read < 0) return std::nullopt;
    value.resize(std::size_t(read));
    return value;
}

// Sets an attribute (an access list with its kernel form); a fixture that cannot be
// laid down is a broken test.
inline void setAttribute(const std::string& path, const char* name, const std::string& value) {
    if (::setxattr(path.c_str(), name, value.data(), value.size(), 0) != 0)
        throw std::runtime_error(std::string("cannot set ") + name + " on " + path);
}

// Why the file system under the temp folder cannot hold what these tests need (user
// attributes, access lists with named entries, and, with `trusted`, attributes of the
// trusted namespace, which only the superuser sets); "" when it can.
inline std::string attributeSupportMissing(bool trusted = false) {
    TempFolder probe;
    const std::string file = probe / "probe";
    writeFile(file, "x");
    const std::string user = "x";
    if (::setxattr(file.c_str(), "user.probe", user.data(), user.size(), 0) != 0)
        return "the file system under the temp folder holds no user attributes";
    const std::string list = accessList("u::rw-,u:1234:r--,g::r--,m::r--,o::---");
    if (::setxattr(file.c_str(), kAccessListName, list.data(), list.size(), 0) != 0)
        return "the file system under the temp folder holds no access control lists";
    if (trusted && ::setxattr(file.c_str(), "trusted.probe", user.data(), user.size(), 0) != 0)
        return "trusted attributes cannot be set here (needs the superuser)";
    return "";
}

// Owner, group and permission bits of a file.
struct Ownership {
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;
};
inline bool operator==(const Ownership& a, const Ownership& b) {
    return a.owner == b.owner && a.group == b.group && a.mode == b.mode;
}
inline std::ostream& operator<<(std::ostream& out, const Ownership& o) {
    return out << o.owner << ":" << o.group << " " << std::oct << o.mode << std::dec;
}
inline Ownership ownershipOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) throw std::runtime_error("cannot stat " + path);
    return {info.st_uid, info.st_gid, mode_t(info.st_mode & 07777)};
}

// A user the test becomes in a child process: ids and the groups they belong to.
struct TestUser {
    uid_t user;
    gid_t group;
    std::vector<gid_t> groups;
};

// Runs `work` in a child process as `as` and returns its result (0..99); 100 when the
// child could not become that user, 101 when it did not end normally.
inline int runAs(const TestUser& as, const std::function<int()>& work) {
    const pid_t child = ::fork();
    if (child < 0) return 101;
    if (child == 0) {
        if (::setgroups(as.groups.size(), as.groups.data()) != 0 || ::setresgid(as.group, as.group, as.group) != 0 ||
            ::setresuid(as.user, as.user, as.user) != 0)
            ::_exit(100);
        ::_exit(work());
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return 101;
    return WEXITSTATUS(status);
}

// Whether `as` may open the file for reading.
inline bool mayRead(const std::string& path, const TestUser& as) {
    const int result = runAs(as, [&path] {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return errno == EACCES ? 1 : 2;
        ::close(fd);
        return 0;
    });
    if (result > 1) throw std::runtime_error("cannot look at " + path + " as another user");
    return result == 0;
}

}  // namespace testsupport
