#pragma once
// POSIX access control lists in the form the kernel reads and writes them, as the
// extended attribute system.posix_acl_access: a version (2) in 4 bytes, then 8 bytes
// per entry (a 16-bit tag, 16-bit permissions, a 32-bit user or group id), all
// little-endian. The program copies such a list from a file to the file that replaces
// it as it stands, without reading it; it reads it only when the copy fails, to find
// the permission bits that stand in for the list without giving anybody more.

#include <cstdint>
#include <string>

namespace platform {

// The extended attribute that holds a file's access control list on Linux.
inline constexpr char kAccessListAttribute[] = "system.posix_acl_access";

// The permission bits (0777) for a file that must do without the access list `list`,
// the list of a file whose mode was `mode`. Without a list, a user other than the
// owner gets the group's bits when in the file's group, else the others' bits. So the
// group's bits are the fewest that the owning group's entry or any named user had
// (after the mask), and the others' bits the fewest that the others' entry or any
// named user or group had: whoever the list refused something keeps being refused
// it. A list that cannot be read as one leaves the owner's bits alone. Never more
// than `mode`.
std::uint32_t modeWithoutAccessList(const std::string& list, std::uint32_t mode);

}  // namespace platform
