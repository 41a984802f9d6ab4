#pragma once
// Loading a table file (NAME.tbl): one encoded block, decoded into a TableImage.
// The pack file (NAME.pp) is not opened when an archive is loaded.

#include <cstdint>
#include <string>
#include <vector>

#include "archive/codec.h"
#include "archive/failure.h"
#include "archive/pair_files.h"
#include "archive/save_recovery.h"
#include "archive/table.h"

namespace archive {

struct LoadResult {
    MaybeFailure failure;  // nullopt on success
    TableImage table = TableImage::newEmpty();
    // Completed or Discarded when a save of this pair that had stopped was settled
    // before the table was read (the user is told so once); Nothing otherwise.
    Recovery settled = Recovery::Nothing;
};

// Reads and decodes the table file at `path` with `codec`. Failures (title "ファイルを開く"):
// TableOpen (missing, locked, not a regular file, no access), OutOfMemory, TableRead (a
// read fails, or the file is malformed: shorter than 4 bytes, a plain length below
// 2048 or beyond what the stream could produce, a file longer than any stream of its
// plain length, a stream that ends before its plain length (a file cut short) or would
// write past plain length + 256 bytes, bucket counts that claim more records than the
// plain length holds). Each failure names the file (and errno, where the system gave
// one). A file too long for its length word, or whose bucket slots claim too much, is
// refused before the rest of it is read.
//
// Before it loads, it finishes or undoes a save of this pair that stopped
// (recoverStoppedSave), so every loader (Open, a dropped archive, the command lines)
// sees a whole pair. When the stopped save's proven new table cannot be renamed over
// the old one: SaveUnfinished, naming the table and the rename's errno. When a table
// waits beside it that nothing proves to belong to the pack: SaveUnproven, naming
// the table; nothing is touched, and the old table is not loaded against a pack it may
// not describe.
LoadResult loadTableFile(const std::string& path, Codec& codec);
// Gives a failure that a stopped save's refusal caused what the user is told of it:
// the problem, the file in the way and, when that file is another user's, its owner.
void describeRefusal(Failure& failure, const RecoveryResult& recovery);
// The same checks and decoding on the file's bytes (the buffer is unmasked in place).
LoadResult loadTableFromBytes(std::vector<std::uint8_t> fileBytes, Codec& codec);

// The most plain bytes that an LZSS stream of `streamBytes` bytes (the block without
// its length word) can describe. A table file whose length word claims more is
// refused, so a damaged length word never asks for more memory than this.
std::uint64_t maxPlainLength(std::uint64_t streamBytes);

}  // namespace archive
