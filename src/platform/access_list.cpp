#include "platform/access_list.h"

#include <cstddef>

namespace platform {
namespace {

constexpr std::uint32_t kListVersion = 2;
constexpr std::size_t kHeaderBytes = 4;
constexpr std::size_t kEntryBytes = 8;

enum Tag : std::uint16_t {
    kOwner = 0x01,        // the file's owner
    kNamedUser = 0x02,    // a user named by id
    kOwningGroup = 0x04,  // the file's group
    kNamedGroup = 0x08,   // a group named by id
    kMask = 0x10,         // the most any entry but the owner's and the others' gives
    kOthers = 0x20,
};

std::uint32_t littleEndian(const std::string& bytes, std::size_t at, std::size_t count) {
    std::uint32_t value = 0;
    for (std::size_t i = count; i-- > 0;) value = (value << 8) | std::uint8_t(bytes[at + i]);
    return value;
}

}  // namespace

std::uint32_t modeWithoutAccessList(const std::string& list, std::uint32_t mode) {
    const std::uint32_t ownerOnly = mode & 0700;
    if (list.size() < kHeaderBytes || (list.size() - kHeaderBytes) % kEntryBytes != 0 ||
        littleEndian(list, 0, 4) != kListVersion)
        return ownerOnly;

    int owners = 0, owningGroups = 0, others = 0, masks = 0;
    bool named = false;
    std::uint32_t owner = 0, owningGroup = 0, other = 0, mask = 07;
    std::uint32_t namedUsers = 07, namedGroups = 07;  // the fewest bits any of them has
    for (std::size_t at = kHeaderBytes; at < list.size(); at += kEntryBytes) {
        const std::uint32_t bits = littleEndian(list, at + 2, 2) & 07;
        switch (littleEndian(list, at, 2)) {
            case kOwner: owner = bits, ++owners; break;
            case kNamedUser: namedUsers &= bits, named = true; break;
            case kOwningGroup: owningGroup = bits, ++owningGroups; break;
            case kNamedGroup: namedGroups &= bits, named = true; break;
            case kMask: mask = bits, ++masks; break;
            case kOthers: other = bits, ++others; break;
            default: return ownerOnly;
        }
    }
    if (owners != 1 || owningGroups != 1 || others != 1 || masks > 1) return ownerOnly;

    // The mask limits every entry but the owner's and the others'.
    const std::uint32_t group = owningGroup & namedUsers & mask;
    const std::uint32_t rest = named ? other & namedUsers & namedGroups & mask : other;
    return ((owner << 6) | (group << 3) | rest) & mode;
}

}  // namespace platform
