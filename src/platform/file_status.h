#pragma once
// What an entry on disk is, and whether a save may put a new file in its place: the
// checks a save makes before it writes anything, so that it never gets half-way and
// then finds that its second file cannot follow the first.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/locked_file.h"

namespace platform {

// An error number of the program's own, beside errno's: the path names something
// that is not a regular file (a FIFO, a device, a socket). Opening such a file is
// refused without blocking.
constexpr int kNotRegularFile = 0x10001;
// The entry belongs to another user in a folder with the sticky bit (mode 1777, as
// /tmp or a shared folder): only its owner may replace or remove it.
constexpr int kStickyOtherOwner = 0x10002;

// The file a save was about to replace is no longer the one it opened: another
// program put another file at its name in the meantime (replaceHeldFile).
constexpr int kReplacedMeanwhile = 0x10003;

// The system's text of an errno value, without the program's own numbers above (whose
// words, as every text a user sees, are the catalogue's: editor/texts.h).
std::string systemErrorText(int error);
// What an error number means for the user, on every system alike: another holder has
// the file (a held lock, a sharing violation on Windows: both EWOULDBLOCK) ...
bool isHeldElsewhereError(int error);
// ... or the disk has no room left (or the user's quota is spent).
bool isOutOfSpaceError(int error);

enum class FileKind { None, Regular, Folder, Other };
// What the path names, links followed; None when nothing (or a dangling link) is there.
FileKind fileKindOf(const std::string& path);

// One extended attribute of a file: its name, namespace included ("user.origin"), and
// its value.
struct ExtendedAttribute {
    std::string name;
    std::string value;
};

// Who owns a file a save replaces and who may do what with it, which the file that
// replaces it keeps: what a copy that keeps everything (cp --preserve=all) would keep.
struct FileAccess {
    bool exists = false;
    std::uint32_t mode = 0;  // permission bits (0777)
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
    // The file's access control list in the system's own form (on Linux the value of
    // the attribute system.posix_acl_access, access_list.h); empty when it has none.
    std::string accessList;
    // False when it could not be told whether the file has an access list: the mode
    // alone may then give more than the file did.
    bool accessListKnown = true;
    // The file's other extended attributes that a copy carries over (user.*, and
    // security.* and trusted.* as far as this user may read them).
    std::vector<ExtendedAttribute> attributes;
};
// Of the file at the path, links followed.
FileAccess accessOf(const std::string& path);
// Gives a file the program has just created, before anything is written into it, the
// access of the file it is to replace: the owner and the group where this user may
// set them (the superuser both; another user keeps a group they belong to), the
// permissions with the access list, and the extended attributes this user may set.
// A file replaced in a shared folder keeps who may read it, and one that the
// superuser saves stays its owner's. True when the permissions and the access list
// were given in full. False when they could not be: the file is then left with less
// (the mode that stands in for the list, at worst its owner's bits alone), never with
// more than `access` gives anybody. An owner, group or attribute this user may not
// set is no failure; it is left as it is, as a copy leaves it.
bool adoptAccess(LockedFile& file, const FileAccess& access);

enum class Replaceable {
    Yes,       // absent, or a regular file this user may replace in its folder
    ReadOnly,  // a regular file that is read-only (no write permission for anybody, or
               // none for this user): the user's "keep it as it is"
    Refused,   // anything else; the error number says why
};
struct ReplaceCheck {
    Replaceable verdict = Replaceable::Yes;
    int error = 0;  // with Refused: EISDIR, kNotRegularFile, kStickyOtherOwner, EACCES ...
};
// Where a link at `path` leads, so that a file written anew and renamed into place
// stays behind the link; the path itself when it is no link, or a dangling one.
std::string linkTargetOf(const std::string& path);
// The name of the user who owns the entry at `path` (a link itself, not followed) when
// that is another user than the one running the program: "" when it is this user's,
// when nothing is there, for the superuser (who may move anybody's file), and on
// Windows, where a file's owner does not decide who may move it. In a shared folder such an entry is one this user may not move or remove.
std::string otherOwnerOf(const std::string& path);

// Whether a new file may be renamed over the entry at `path` by this user: the entry
// is absent or a regular file (a link to one counts as one; the rename replaces the
// link), it is not read-only, its folder takes new files from this user, and in a
// sticky folder this user owns the entry or the folder.
ReplaceCheck checkReplaceable(const std::string& path);

}  // namespace platform
