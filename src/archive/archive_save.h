#pragma once
// Writing the archive pair: a new pack NAME.$p$ (only when the pack must be rebuilt)
// and a new table NAME.$t$, each synced and then renamed over NAME.pp and NAME.tbl.
// The old pair is never deleted first, and staged files are deleted only after the
// pair is in place.
//
// A save is in two phases. It first checks everything the renames need (a stopped
// save of the pair dealt with, the files it replaces regular files this user may
// replace and not read-only, the source unchanged) and writes its files under their
// temporary names, beside a journal (NAME.$j$, save_journal.h). Only when all of that
// holds, and the source is once more found unchanged, does it commit: the journal
// names the new table and the pack it describes, and the two renames follow, the
// pack's first. A save that stops anywhere leaves the old pair or what the journal
// proves to be the new one (save_recovery.h).

#include <cstdint>
#include <functional>
#include <string>

#include "archive/codec.h"
#include "archive/failure.h"
#include "archive/table.h"

namespace archive {

struct SaveOptions {
    // Encode the table with LZSS (true) or as literals only (false).
    bool recompress = true;
    // Smallest pack offset, as the member list computed it: the leading span of the
    // source pack that a rebuilt pack keeps.
    std::uint32_t minOffset = 0;
    // Runs after each member copied into a rebuilt pack (the window repaints there and
    // shows its progress). Returning false stops the save: it fails with Cancelled and,
    // like every failure before the pair is replaced, leaves the table, its staged
    // files and the pair on disk as they were, the new pack removed.
    std::function<bool()> afterEachMember;
    // Runs during the copies into a rebuilt pack, between pieces of a megabyte at the
    // most, with the bytes the new pack holds so far (the leading span included), so
    // that a window repaints, shows them and takes Cancel within one large member too.
    // False stops the save as afterEachMember does.
    std::function<bool(std::uint64_t packBytes)> whileCopying;
    // The pack the source table was loaded with ("" for the source's own sibling, found
    // whatever its letter case). A save under the source table replaces this pack.
    std::string sourcePack;
    // Rebuild the pack even when its members lie back to back: members were deleted
    // since it was written, and their bytes must not stay in it.
    bool rebuildPack = false;
    // Runs once the files the save replaces are locked and before anything is written
    // (the caller checks there that the source pair is still the one it loaded); a
    // failure stops the save with nothing written.
    std::function<MaybeFailure()> beforeWriting;
    // Runs once the new files are complete and synced, immediately before the first
    // rename (the caller checks there once more that the source pair is unchanged: it
    // may have been written to while it was copied); a failure stops the save, which
    // then removes what it wrote and leaves the pair on disk as it was.
    std::function<MaybeFailure()> beforeCommit;
    // Runs after each staged file deleted once the pair is in place (the window lets
    // its events run there: a save of many staged members deletes many files).
    std::function<void()> afterEachStagedRemoved;
};

// The pack a save under `target` writes: the source pack itself when `target` is the
// source table (in whatever letter case the pack was found), otherwise exactly the
// target's name with ".pp", so that a file belonging to another table (Foo.pp beside
// a new foo.tbl) is never written over.
std::string targetPackFor(const std::string& target, const std::string& source, const std::string& sourcePack);

// True when the pack must be rewritten: another target than the source, a staged
// member, or members not back to back in table order from minOffset on. (A caller
// that deleted members asks for the rebuild itself, SaveOptions::rebuildPack.)
bool packRebuildNeeded(const TableImage& table, const std::string& target,
                       const std::string& source, std::uint32_t minOffset);

// Saves `table` as the pair of `target` (a table path), encoded with `codec`, taking
// unstaged members from the pack of `source` ("" when there is none). On success the records address the
// new pack and no staged file is left. On failure the table, its staged files and
// the pair on disk are as they were (title "ファイルの保存"); a save stopped by
// afterEachMember fails with Cancelled. Refusals before anything is written:
// ReadOnlyTarget and TargetNotReplaceable (naming the file), SaveUnproven and
// SaveUnfinished (a stopped save of the target that cannot be settled), ArchiveInUse
// (the pair, or a stopped save's file, held by another copy). One exception to "as they were":
// TableReplacedLater, the new pack is in place and its table waits in NAME.$t$,
// proven by the journal, for the next load to put it in place.
MaybeFailure saveArchive(Codec& codec, TableImage& table, const std::string& target, const std::string& source,
                         const SaveOptions& options);

}  // namespace archive
