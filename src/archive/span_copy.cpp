#include "archive/span_copy.h"

#include <algorithm>
#include <memory>
#include <new>

#include "platform/file_copy.h"

namespace archive {
namespace {

// Pieces of the buffered copy. Large pieces keep the number of system calls small for
// members of hundreds of megabytes; the buffer is never larger than the span itself.
constexpr std::uint64_t kCopyPiece = std::uint64_t(1) << 20;
constexpr std::uint64_t kPageSize = 4096;
// The pieces of an in-kernel copy that someone watches: as small as the
// buffered copy's, so that Cancel and repainting wait for no more than a megabyte.
constexpr std::uint64_t kWatchedPiece = kCopyPiece;

Failure saveFailure(ErrorCode code) { return Failure{code, Operation::SaveFile}; }

// A failure of the copy, naming the file that failed and why.
Failure fileFailure(ErrorCode code, const platform::LockedFile& file) {
    return withCause(saveFailure(code), file.path(), file.lastError());
}

// Copies what the kernel can copy directly, from `offset` of the source to the end of
// the destination; returns the bytes done. Stops early (without an error) when the
// files do not allow it or anything goes wrong: the buffered copy then goes on from
// there and finds out which side fails.
//
// Only spans that keep their place within a 4 KiB page go this way. The kernel then
// moves whole pages (or shares extents, on file systems that can); a span that moves
// by a part of a page is spliced in page fragments, each destination page written in
// two pieces, which measured slower on ext4 than one large read and write.
std::uint64_t copyInKernel(platform::LockedFile& source, std::uint64_t offset,
                           platform::LockedFile& destination, std::uint64_t length,
                           const CopyWatch& watch, bool& stopped) {
    const long long end = destination.size();
    if (end < 0 || (offset - std::uint64_t(end)) % kPageSize != 0) return 0;
    // With someone waiting on the copy, in pieces they can step in between.
    const std::uint64_t piece = watch ? kWatchedPiece : std::uint64_t(1) << 30;
    std::uint64_t done = 0;
    while (done < length) {
        if (watch && done != 0 && !watch(done)) {
            stopped = true;
            return done;
        }
        const std::uint64_t want = std::min<std::uint64_t>(length - done, piece);
        const platform::RangeCopyResult moved = platform::copyFileRange(
            source, offset + done, destination, std::uint64_t(end) + done, std::size_t(want));
        if (moved.bytes <= 0) break;  // end of the source, no support, or an error
        done += std::uint64_t(moved.bytes);
    }
    return done;
}

}  // namespace

MaybeFailure copySpan(const std::string& sourcePath, std::uint64_t offset,
                      platform::LockedFile& destination, platform::LockedFile* source,
                      std::uint64_t length, const CopyWatch& watch) {
    // Not zero-filled: every byte written is read first.
    const std::size_t bufferSize = std::size_t(std::max<std::uint64_t>(1, std::min(length, kCopyPiece)));
    std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[bufferSize]);
    if (!buffer) return saveFailure(ErrorCode::OutOfMemory);

    platform::LockedFile opened;
    if (!sourcePath.empty()) {
        opened = platform::LockedFile::openForReading(sourcePath);
        if (!opened) return withCause(saveFailure(ErrorCode::ContentOpen), sourcePath, opened.openError());
        source = &opened;
    }
    // A source pack that could not be opened is only noticed here, as unreadable.
    if (source == nullptr) return saveFailure(ErrorCode::ContentRead);
    if (!source->isOpen()) return withCause(saveFailure(ErrorCode::ContentRead), source->path(), source->openError());
    if (!source->seekTo(offset)) return fileFailure(ErrorCode::ContentRead, *source);
    if (!destination.seekToEnd()) return fileFailure(ErrorCode::ImageWrite, destination);

    bool stopped = false;
    std::uint64_t done = copyInKernel(*source, offset, destination, length, watch, stopped);
    if (stopped) return saveFailure(ErrorCode::Cancelled);
    if (done != 0) {
        // copy_file_range leaves both file positions where they were; the buffered copy
        // below continues from the first byte not yet copied.
        if (done < length && !source->seekTo(offset + done)) return fileFailure(ErrorCode::ContentRead, *source);
        if (!destination.seekToEnd()) return fileFailure(ErrorCode::ImageWrite, destination);
    }
    while (done < length) {
        if (watch && done != 0 && !watch(done)) return saveFailure(ErrorCode::Cancelled);
        const std::size_t piece = std::size_t(std::min<std::uint64_t>(length - done, bufferSize));
        // A source that ends inside the span delivers fewer bytes than asked: a failure.
        if (!source->readExactly(buffer.get(), piece)) return fileFailure(ErrorCode::ContentRead, *source);
        if (!destination.writeAll(buffer.get(), piece)) return fileFailure(ErrorCode::ImageWrite, destination);
        done += piece;
    }
    // `opened` closes (and unlocks) the file it opened when it goes out of scope.
    return std::nullopt;
}

}  // namespace archive
