#pragma once
// A look at a member's first bytes, for showing what a member is: never more than
// the caller asks for, so a member of 2 GiB costs no more than a small one.
//
// The reader runs away from the window's thread, so it works on plain values taken
// from the table beforehand, never on the table itself, and it reads without taking
// the file's lock: a save or an extraction that opens the same pack at that moment
// must not fail because somebody was looking.
//
// A member of the pack is read only from the pack the table describes: another
// program that saved the archive since it was loaded has moved its members, and a
// look at the old places would show other bytes (shifted by one, or another
// member's) as this member's. The pack's identity is checked on the open file, so a
// pack renamed into place at any moment is caught, and again after the read, so is
// one written to meanwhile.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "archive/failure.h"
#include "archive/member_content.h"
#include "platform/file_identity.h"

namespace archive {

// Where a member's bytes lie.
struct MemberLocation {
    std::string path;          // the pack, or the member's staged file; "" when there is neither
    std::uint64_t offset = 0;  // in the pack; 0 for a staged file
    std::uint32_t length = 0;  // the member's stored length
    bool staged = false;
    // The pack as the table describes it (as the archive loaded or last saved it); a
    // pack that is not this file is not read. Unused for a staged member.
    platform::FileIdentity packIdentity = {};

    bool operator==(const MemberLocation& other) const {
        return path == other.path && offset == other.offset && length == other.length && staged == other.staged &&
               packIdentity == other.packIdentity;
    }
    bool operator!=(const MemberLocation& other) const { return !(*this == other); }
};

// Why the pack at `path`, which the table describes as the file `loaded`, could not be
// opened (`openError`): another program put another file at its name (SourceChanged,
// as when the open succeeds on that other file), or the system's reason (ContentOpen:
// no file there, a folder, a file held by another program).
Failure packOpenFailure(const std::string& path, const platform::FileIdentity& loaded, int openError);

struct MemberHead {
    std::string bytes;          // the member's first min(length, maxBytes) bytes
    std::uint32_t length = 0;   // the member's whole length
    MaybeFailure failure;       // ContentOpen, ContentRead, MemberOutsidePack or SourceChanged
};

// Reads the first `maxBytes` bytes of the member. A member whose span reaches past
// the end of its pack fails with MemberOutsidePack; a staged file shorter than its
// member (it was changed or cut) with ContentRead; a pack that is not the one the
// table describes (see above) with SourceChanged, no bytes given. Failures carry the
// title of extracting a file, the path and the system's reason.
MemberHead readMemberHead(const MemberLocation& where, std::size_t maxBytes);

// A picture made smaller by whole steps: each k x k block of the stored picture
// becomes one pixel, the average of the block.
struct ShrunkPicture {
    int width = 0;
    int height = 0;
    int step = 1;                        // k
    std::vector<std::uint32_t> pixels;   // 0xFFRRGGBB, rows from the top
};

// The most bytes of a picture readPlainBitmapShrunk reads at once.
constexpr std::size_t kShrinkReadBytes = 1u << 20;

// Reads a plain BMP member (uncompressed, 24 or 32 bits a pixel, `layout` from its
// headers) a few rows at a time, never holding more than kShrinkReadBytes of it, and
// shrinks it by the smallest whole step that brings both sides to at most `maxSide`.
// Failures as readMemberHead's; a layout that is not plain, or pixels past the
// member's end, fail with ContentRead.
MaybeFailure readPlainBitmapShrunk(const MemberLocation& where, const BitmapLayout& layout, int maxSide,
                                   ShrunkPicture& picture);

// Where the shrink takes a member's bytes from: `count` bytes from `offset` of the
// member into `bytes`. Returns 0, or the system's reason (errno) the read failed; fewer
// bytes than asked mean the member ends early.
using MemberSpanReader = std::function<int(std::uint64_t offset, std::size_t count, std::string& bytes)>;

// readPlainBitmapShrunk on the bytes `read` hands out, for a member of `length` bytes,
// each read at most `readBytes` bytes (a row longer than that is read in parts of whole
// pixels; one pixel when `readBytes` is less). Failures name `path`.
MaybeFailure shrinkPlainBitmap(const BitmapLayout& layout, std::uint64_t length, int maxSide, std::size_t readBytes,
                               const MemberSpanReader& read, const std::string& path, ShrunkPicture& picture);

// A DDS member's main picture (`layout` from its header, member_content.h), read a
// stored row at a time (never more than kShrinkReadBytes at once, and one decoded row
// of blocks) and shrunk as readPlainBitmapShrunk shrinks a BMP. Pixels past the
// member's end fail with ContentRead.
MaybeFailure readDdsShrunk(const MemberLocation& where, const DdsLayout& layout, int maxSide, ShrunkPicture& picture);
// readDdsShrunk on the bytes `read` hands out (see shrinkPlainBitmap).
MaybeFailure shrinkDds(const DdsLayout& layout, std::uint64_t length, int maxSide, std::size_t readBytes,
                       const MemberSpanReader& read, const std::string& path, ShrunkPicture& picture);

}  // namespace archive
