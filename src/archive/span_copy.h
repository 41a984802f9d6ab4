#pragma once
// The span copier: copies a byte span from one file to the end of another. Used for
// every member a save writes and for every file that is staged.

#include <cstdint>
#include <functional>
#include <string>

#include "archive/failure.h"
#include "platform/locked_file.h"

namespace archive {

// Copies `length` bytes starting at `offset` of the source to the end of
// `destination`. With a non-empty `sourcePath` that file is opened (locked) and
// closed again; otherwise `source` is read (it may be null or closed: the copy then
// fails with ContentRead, as from an unusable pack). Failures carry the title of a
// save: ContentOpen, ContentRead (positioning, a failed or short read), ImageWrite,
// OutOfMemory. The destination stays open in every case.
// Watches a long copy: runs between two pieces of it (a megabyte at the most) with
// the bytes of the span copied so far; a window shows them and lets its events run
// there, and false stops the copy with Cancelled (the destination then holds a part of
// the span, for the caller to remove).
using CopyWatch = std::function<bool(std::uint64_t copied)>;

// `watch`, when given, runs between the pieces of the copy (see CopyWatch).
MaybeFailure copySpan(const std::string& sourcePath, std::uint64_t offset,
                      platform::LockedFile& destination, platform::LockedFile* source,
                      std::uint64_t length, const CopyWatch& watch = {});

}  // namespace archive
