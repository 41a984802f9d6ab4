#pragma once
// A member's bytes handed on a piece at a time to whatever the caller writes them to
// (morapack-tool's extract -O: standard output), so a member of any size costs one
// piece of memory.
//
// Files are opened as extraction opens them, locked, so no other copy of the program
// replaces a pack while its members are read out. A run of members of one pack opens
// that pack once.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "archive/failure.h"
#include "archive/member_read.h"
#include "platform/locked_file.h"

namespace archive {

// Takes `count` bytes of the member; returns 0, or the errno of a failed write.
using ByteSink = std::function<int(const char* bytes, std::size_t count)>;

class MemberStreamer {
public:
    // The most bytes handed on at once.
    static constexpr std::size_t kPieceBytes = std::size_t(1) << 18;

    // Hands the member at `where` (ArchiveSession::memberLocation) on to `sink`, from
    // its first byte to its last. Checked before any byte goes: a member whose span
    // reaches past the end of its pack fails with MemberOutsidePack, a staged file
    // shorter than its member with ContentRead, a file that cannot be opened with
    // ContentOpen, a pack that is not the one the table describes (where.packIdentity,
    // checked on the open file) with SourceChanged. A read that fails (or a file that
    // gets shorter) on the way fails with ContentRead; a pack written to while it was
    // read with SourceChanged after its bytes went; a write the sink refuses with
    // ExtractWrite, no path and the sink's errno. Failures carry the title of extracting a file and, but for the sink's, the
    // file read.
    MaybeFailure copy(const MemberLocation& where, const ByteSink& sink);

private:
    platform::LockedFile file_;  // the file of the last member, kept for the next
    std::uint64_t fileSize_ = 0;
    std::vector<char> piece_;
};

}  // namespace archive
