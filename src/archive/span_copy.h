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
// `keepGoing`, when given, runs after each piece of the copy (a megabyte at the
// most): a window lets its events run there during a long copy, and false stops the
// copy with Cancelled.
MaybeFailure copySpan(const std::string& sourcePath, std::uint64_t offset,
                      platform::LockedFile& destination, platform::LockedFile* source,
                      std::uint64_t length, const std::function<bool()>& keepGoing = {});

}  // namespace archive
