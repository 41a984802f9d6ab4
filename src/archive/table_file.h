#pragma once
// Loading a table file (NAME.tbl): one encoded block, decoded into a TableImage.
// The pack file (NAME.pp) is not opened when an archive is loaded.

#include <cstdint>
#include <string>
#include <vector>

#include "archive/failure.h"
#include "archive/table.h"

namespace archive {

struct LoadResult {
    MaybeFailure failure;  // nullopt on success
    TableImage table = TableImage::newEmpty();
};

// Reads and decodes the table file at `path`. Failures (title "ファイルを開く"):
// TableOpen (missing, locked, no access), OutOfMemory, TableRead (a read fails, or the
// file is malformed: shorter than 4 bytes, a plain length below 2048 or beyond what
// the stream could produce, a stream that ends before its plain length (a file cut
// short) or would write past plain length + 256 bytes, bucket counts that claim more
// records than the decoded bytes hold). Each failure names the file (and errno, where
// the system gave one).
//
// Before it loads, it finishes or undoes a save of this pair that stopped half-way
// (recoverInterruptedSave), so every loader (Open, a dropped archive, the command
// line) sees a whole pair. When the stopped save cannot be finished (its whole new
// table cannot be renamed over the old one), the old table is not loaded against a
// pack it may not describe: SaveUnfinished, naming the table and the rename's errno.
LoadResult loadTableFile(const std::string& path);
// The same checks and decoding on the file's bytes (the buffer is unmasked in place).
LoadResult loadTableFromBytes(std::vector<std::uint8_t> fileBytes);

// The most plain bytes that an LZSS stream of `streamBytes` bytes (the block without
// its length word) can describe. A table file whose length word claims more is
// refused, so a damaged length word never asks for more memory than this.
std::uint64_t maxPlainLength(std::uint64_t streamBytes);

enum class Recovery {
    Nothing,    // no temporary file of a save beside the table (or none that can be
                // removed, or judged with the current codec settings)
    Completed,  // NAME.$t$ was put in place of the table: the save is finished
    Discarded,  // the save's temporary files were removed: the old pair stands
    Busy,       // another copy of the program holds them: a save in progress, left alone
    Pending,    // a whole NAME.$t$ waits to complete the save, but cannot be renamed over
                // the table: the old table may not describe the pack, so it must not load
};

// A save writes NAME.$p$ (when it rebuilds the pack) and NAME.$t$ completely, syncs
// them, and only then renames NAME.$p$ over NAME.pp and NAME.$t$ over NAME.tbl. A save
// that stopped (a crash, a kill, a power loss) is told by the files it left:
//   NAME.$p$ (with or without NAME.$t$)  it stopped before its first rename; the old
//                                        pair is whole: the temporary files are removed
//   NAME.$t$ alone                       the new pack is in place (or the save did not
//                                        rebuild the pack): NAME.$t$ is renamed over
//                                        NAME.tbl when it is a whole table (it loads,
//                                        so its stream describes its full plain
//                                        length), and removed
//                                        when it was cut short (while NAME.tbl loads:
//                                        with codec settings that fit neither file,
//                                        both stay as they are)
// The same holds when NAME.tbl itself is missing (a Save as under a new name that
// stopped between its renames leaves the new pack and NAME.$t$): a whole NAME.$t$
// becomes NAME.tbl. Temporary files that another running copy holds locked belong to
// a save in progress and are left alone, as is a table that another copy is reading.
// A link at either temporary name is never a save's file (a save creates them as new
// regular files): it is not followed, and is left for the next save to remove.
// Pending: a whole NAME.$t$ alone that cannot be renamed over NAME.tbl.
// Uses the current codec settings, as loading does.
Recovery recoverInterruptedSave(const std::string& tablePath);

// Sibling paths of a table path, the extension replaced. The pack is found whatever its
// letter case (an existing sibling that differs only in case is taken when the exact
// name does not exist); the temporary files of a save are exactly named.
std::string packPathFor(const std::string& tablePath);
std::string tempPackPathFor(const std::string& tablePath);
std::string tempTablePathFor(const std::string& tablePath);

}  // namespace archive
