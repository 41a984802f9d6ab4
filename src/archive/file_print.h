#pragma once
// What a save records of a file so that a recovery can later tell, from the file on
// disk alone, whether it is that very file:
//
// - a content print: the size and a 64-bit digest of every byte. For the files a save
//   writes itself (the new table, a rebuilt pack), whose bytes it writes anyway; and at
//   a recovery, which reads them once more.
// - a version stamp: the size, the time of the last write (in 100-nanosecond steps,
//   which both the Linux and the Windows build read alike) and a digest of a few spans.
//   For a pack that a save keeps as it is, which it must not read whole just to record
//   it. A copy with the same times and bytes (cp -a of that very pack) is that pack;
//   another version of it (a backup from another day, the new pack of a save) has
//   another write time. A change made in place that also sets the time back must hit
//   one of the spans to be seen.
//
// Both are checksums against damage and mix-ups, not against an adversary.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/locked_file.h"

namespace archive {

// A 64-bit digest of a stream of bytes, in four interleaved lanes of 64-bit words
// (the construction of xxHash64), so that a pack of a gigabyte is digested at memory
// speed. The result does not depend on how the stream is cut into pieces.
class ByteDigest {
public:
    ByteDigest();
    void add(const void* data, std::size_t size);
    std::uint64_t value() const;

private:
    std::uint64_t lanes_[4];
    unsigned char pending_[32];
    std::size_t pendingSize_ = 0;
    std::uint64_t total_ = 0;
};

std::uint64_t digestOf(const std::string& bytes);

struct ContentPrint {
    std::uint64_t size = 0;
    std::uint64_t digest = 0;
    bool operator==(const ContentPrint& other) const { return size == other.size && digest == other.digest; }
    bool operator!=(const ContentPrint& other) const { return !(*this == other); }
};

struct VersionStamp {
    std::uint64_t size = 0;
    std::int64_t written = 0;  // last write, 100-nanosecond steps since 1970
    std::uint64_t spans = 0;   // digest of evenly spread spans, the first and last included
    bool operator==(const VersionStamp& other) const {
        return size == other.size && written == other.written && spans == other.spans;
    }
    bool operator!=(const VersionStamp& other) const { return !(*this == other); }
};

// Every byte of the file at `path`, read without its lock (the file may be one this
// program holds). Nullopt, with the reason in `error`, when it cannot be read, or
// (EAGAIN) when its size changed while it was read.
std::optional<ContentPrint> contentPrintOf(const std::string& path, int& error);
// Every byte of an open file, read through it from its start.
std::optional<ContentPrint> contentPrintOf(platform::LockedFile& file, int& error);
// The stamp of the file at `path`; nullopt, with the reason in `error`, when it cannot
// be read or (EAGAIN) changed while it was looked at.
std::optional<VersionStamp> versionStampOf(const std::string& path, int& error);

}  // namespace archive
