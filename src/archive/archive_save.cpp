#include "archive/archive_save.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <new>
#include <vector>

#include "archive/codec.h"
#include "archive/file_print.h"
#include "archive/save_journal.h"
#include "archive/save_recovery.h"
#include "archive/span_copy.h"
#include "archive/table_file.h"
#include "platform/file_copy.h"
#include "platform/file_status.h"
#include "platform/locked_file.h"
#include "platform/paths.h"

namespace archive {
namespace {

constexpr std::uint64_t kPackLimit = std::uint64_t(1) << 32;

Failure saveFailure(ErrorCode code) { return Failure{code, Operation::SaveFile}; }

// A failure of a file the save creates or renames, naming the file and why.
Failure fileFailure(ErrorCode code, const std::string& path, int systemError) {
    return withCause(saveFailure(code), path, systemError);
}

int countOf(const TableImage& table) { return int(table.entryCount()); }

// Creates a file of the save (NAME.$p$, NAME.$t$, NAME.$j$) as a new file of its own.
// The entry at the path is removed first, the entry itself: a link planted there,
// dangling or to a file elsewhere, goes, and what it points to is never opened for
// writing. (A leftover of a save that stopped was dealt with by the recovery before;
// a file that another copy of the program holds locked is the file of its save in
// progress and stays.) O_EXCL never follows a link, so whatever appears at the path
// in between makes the creation fail instead of being written through. A file that
// replaces another one is created for its owner alone and then takes that file's
// access (owner and group where this user may set them, permissions, access list,
// extended attributes) before anything is written into it: should that fail half-way,
// it is left with less access, never more. On failure the result is closed, with the
// reason in openError().
platform::LockedFile createTemporary(const std::string& path, const platform::FileAccess& replaced = {}) {
    platform::LockedFile leftover;  // held while it is removed
    if (platform::isPlainFile(path)) {
        leftover = platform::LockedFile::openForReading(path);
        if (leftover.heldElsewhere()) return leftover;
    }
    platform::removeHeldOrNamed(leftover, path);
    leftover.close();
    platform::LockedFile file =
        platform::LockedFile::createExclusive(path, replaced.exists ? replaced.mode & 0700 : 0666);
    if (file && replaced.exists) platform::adoptAccess(file, replaced);
    return file;
}

void restoreOffsets(TableImage& table, const std::vector<std::uint32_t>& offsets) {
    for (std::size_t i = 0; i < offsets.size(); ++i) table.setPackOffset(int(i), offsets[i]);
}

// The offsets after a save that put its new pack in place but not its table (the
// table waits in NAME.$t$, with the journal that proves it, for the next load to put
// in place). Nothing may be lost, so:
// - The staged files and their references stay, and staged members get their old
//   offsets back (0), so they are still read from their staged files.
// - Unstaged members keep the new offsets when the replaced pack was the source pack
//   (its old bytes are gone; the new pack at that path holds the members at the new
//   offsets); otherwise the source pack is untouched and the old offsets still
//   describe it.
void restoreOffsetsAfterPackReplaced(TableImage& table, const std::vector<std::uint32_t>& offsets,
                                     bool sourceIsTargetPack) {
    for (std::size_t i = 0; i < offsets.size(); ++i)
        if (!table.stagedPath(int(i)).empty() || !sourceIsTargetPack) table.setPackOffset(int(i), offsets[i]);
}

// Writes the new pack NAME.$p$: the leading span of the source pack, then every member
// in table order, from its staged file or from the source pack. On success the file
// is synced and left open in `pack`, so that its lock goes with it when it is renamed
// into place; on failure it stays for the caller to remove. The records are not
// touched. `heldSourcePack` is the source pack when the save already holds it (it is
// the pack being replaced); otherwise the source pack is opened here.
MaybeFailure writePack(const TableImage& table, const std::string& sourcePackPath, platform::LockedFile* heldSourcePack,
                       const std::string& tempPack, const platform::FileAccess& replaced, const SaveOptions& options,
                       platform::LockedFile& pack) {
    // A source pack that cannot be opened is not an error yet: a member that needs it
    // fails in the copy, as unreadable.
    platform::LockedFile ownSourcePack;
    platform::LockedFile* sourcePack = heldSourcePack;
    if (!sourcePack) {
        if (!sourcePackPath.empty()) ownSourcePack = platform::LockedFile::openForReading(sourcePackPath);
        sourcePack = &ownSourcePack;
    }

    pack = createTemporary(tempPack, replaced);
    if (!pack) return fileFailure(ErrorCode::ImageCreate, tempPack, pack.openError());

    // The bytes of the pack before the span being copied.
    std::uint64_t written = 0;
    CopyWatch watch;
    if (options.whileCopying)
        watch = [&written, &options](std::uint64_t copied) { return options.whileCopying(written + copied); };
    MaybeFailure failure;
    if (options.minOffset != 0) failure = copySpan("", 0, pack, sourcePack, options.minOffset, watch);
    written = options.minOffset;
    const int count = countOf(table);
    for (int i = 0; i < count && !failure; ++i) {
        failure = copySpan(table.stagedPath(i), table.packOffset(i), pack, sourcePack, table.storedLength(i), watch);
        written += table.storedLength(i);
        if (!failure && options.afterEachMember && !options.afterEachMember())
            failure = saveFailure(ErrorCode::Cancelled);
    }
    ownSourcePack.close();
    if (!failure && !pack.sync()) failure = fileFailure(ErrorCode::ImageWrite, tempPack, pack.lastError());
    return failure;
}

// Encodes the used part of the table and the 256 bytes after it into NAME.$t$, synced
// and left open in `file` (its lock goes with it into place); on failure it stays for
// the caller to remove.
MaybeFailure writeTable(Codec& codec, const TableImage& table, const std::string& tempTable,
                        const platform::FileAccess& replaced, bool recompress, platform::LockedFile& file) {
    const std::size_t plain = std::size_t(table.used()) + kSlackBytes;
    std::unique_ptr<std::uint8_t[]> encoded(
        new (std::nothrow) std::uint8_t[std::max(lzssEncodeBound(plain), literalEncodeBound(plain))]());
    if (!encoded) return saveFailure(ErrorCode::OutOfMemory);
    const std::size_t size = recompress ? codec.encodeLzss(table.block().data(), plain, encoded.get())
                                        : codec.encodeLiteral(table.block().data(), plain, encoded.get());

    file = createTemporary(tempTable, replaced);
    if (!file) return fileFailure(ErrorCode::TableCreate, tempTable, file.openError());
    if (!file.writeAll(encoded.get(), size) || !file.sync()) return fileFailure(ErrorCode::TableWrite, tempTable, file.lastError());
    return std::nullopt;
}

// Takes the lock of a file the save is about to replace, so that no other copy of the
// program reads it, or saves over it, while it is being replaced. False only when
// another holder has it; a missing file (or one that cannot be opened for another
// reason) leaves `lock` closed, and the checks and the rename decide.
bool lockTarget(const std::string& path, platform::LockedFile& lock) {
    lock = platform::LockedFile::openForReading(path);
    return !lock.heldElsewhere();
}

// A file the save puts a new file in place of may be replaced by this user: checked
// before anything is written, and again just before the commit.
MaybeFailure checkTarget(const std::string& path) {
    const platform::ReplaceCheck check = platform::checkReplaceable(path);
    if (check.verdict == platform::Replaceable::ReadOnly) return fileFailure(ErrorCode::ReadOnlyTarget, path, 0);
    if (check.verdict == platform::Replaceable::Refused)
        return fileFailure(ErrorCode::TargetNotReplaceable, path, check.error);
    return std::nullopt;
}

// A save that stopped earlier under this table is settled before this one begins: its
// files must not be taken for this save's, nor removed while they may be the only
// copy of a table. What cannot be settled stops this save, with nothing written.
MaybeFailure settleStoppedSave(const std::string& target) {
    const RecoveryResult recovery = recoverStoppedSave(target);
    switch (recovery.outcome) {
    // Another copy is saving this pair (it holds the table or the files of its save).
    case Recovery::Busy: return fileFailure(ErrorCode::ArchiveInUse, target, EWOULDBLOCK);
    case Recovery::Pending: return fileFailure(ErrorCode::SaveUnfinished, target, recovery.error);
    case Recovery::Unproven: {
        Failure failure = fileFailure(ErrorCode::SaveUnproven, target, recovery.error);
        describeRefusal(failure, recovery);
        return failure;
    }
    default: return std::nullopt;
    }
}

// The files a save writes beside the pair, and how to take them back before the
// commit has been acted on.
struct SaveFiles {
    std::string journalPath;
    std::string tempPack;
    std::string tempTable;
    platform::LockedFile journal;
    platform::LockedFile pack;
    platform::LockedFile table;

    // Removes the files this save created (a file it could not create may be another
    // copy's). The new table goes first, then the new pack, each removal on disk before
    // the next, and the journal last: a crash on the way never leaves a committed
    // journal and the new table beside the old pack, nor a new pack or table without the
    // journal that tells the next load what it is (a journal alone is dropped by it). A
    // file that cannot be removed, or a folder that cannot be synced, stops it there,
    // the journal kept for the next load to judge.
    void remove() {
        const auto removeSynced = [](platform::LockedFile& file, const std::string& path) {
            if (!file.isOpen()) return true;
            file.close();
            return platform::removeFile(path) && platform::syncParentFolder(path);
        };
        if (!removeSynced(table, tempTable) || !removeSynced(pack, tempPack)) return;
        if (journal.isOpen()) {
            journal.close();
            platform::removeFile(journalPath);
        }
    }
};

// The journal's first lines, synced with the folder entry before any other file of
// the save is created: every file a save leaves lies beside its journal's whole
// beginning, which says what the save set out to do and how it found the pair. The
// journal is readable by whoever may read the table: the next program to open the
// pair (another user's, in a shared folder) judges a stopped save by it.
MaybeFailure beginJournal(SaveFiles& files, const std::string& target, const std::string& targetPack, bool rebuild) {
    JournalBegin begin;
    begin.tableName = platform::fileNamePart(target);
    begin.plan = rebuild ? SavePlan::Rebuild : SavePlan::KeepPack;
    int error = 0;
    if (platform::fileExists(target)) {
        begin.table = versionStampOf(target, error);
        if (!begin.table) return fileFailure(ErrorCode::TableRead, target, error);
    }
    if (platform::fileExists(targetPack)) {
        begin.pack = versionStampOf(targetPack, error);
        if (!begin.pack) return fileFailure(ErrorCode::ContentRead, targetPack, error);
        begin.packName = platform::fileNamePart(targetPack);
    }
    files.journal = createTemporary(files.journalPath, platform::accessOf(target));
    if (!files.journal) return fileFailure(ErrorCode::TableCreate, files.journalPath, files.journal.openError());
    const std::string text = journalBeginning(begin);
    if (!files.journal.writeAll(text.data(), text.size()) || !files.journal.sync())
        return fileFailure(ErrorCode::TableWrite, files.journalPath, files.journal.lastError());
    if (!platform::syncParentFolder(target)) return fileFailure(ErrorCode::TableWrite, files.journalPath, errno);
    return std::nullopt;
}

// The commit: the new files' entries synced, then the line that names the new table
// and the pack it describes, synced. A rebuilt pack is proven by every byte of it
// (read back once it is synced: the bytes on disk, not the ones meant for it); a pack
// the save keeps by its version stamp, which costs no read of the whole pack.
MaybeFailure commitJournal(SaveFiles& files, const std::string& target, const std::string& pack, bool rebuild) {
    JournalCommit commit;
    int error = 0;
    const std::optional<ContentPrint> table = contentPrintOf(files.tempTable, error);
    if (!table) return fileFailure(ErrorCode::TableWrite, files.tempTable, error);
    commit.table = *table;
    if (rebuild) {
        const std::optional<ContentPrint> packPrint = contentPrintOf(files.tempPack, error);
        if (!packPrint) return fileFailure(ErrorCode::ImageWrite, files.tempPack, error);
        commit.pack.kind = PackProof::Kind::Content;
        commit.pack.content = *packPrint;
        commit.packName = platform::fileNamePart(pack);
    } else if (platform::fileExists(pack)) {
        const std::optional<VersionStamp> stamp = versionStampOf(pack, error);
        if (!stamp) return fileFailure(ErrorCode::ContentRead, pack, error);
        commit.pack.kind = PackProof::Kind::Stamp;
        commit.pack.stamp = *stamp;
        commit.packName = platform::fileNamePart(pack);
    }
    if (!platform::syncParentFolder(target)) return fileFailure(ErrorCode::TableWrite, files.journalPath, errno);
    const std::string line = journalCommitLine(commit);
    if (!files.journal.writeAll(line.data(), line.size()) || !files.journal.sync())
        return fileFailure(ErrorCode::TableWrite, files.journalPath, files.journal.lastError());
    return std::nullopt;
}

}  // namespace

std::string targetPackFor(const std::string& target, const std::string& source, const std::string& sourcePack) {
    if (!source.empty() && (target == source || platform::sameFile(target, source)))
        return sourcePack.empty() ? packPathFor(source) : sourcePack;
    return packNameFor(target);
}

bool packRebuildNeeded(const TableImage& table, const std::string& target, const std::string& source,
                       std::uint32_t minOffset) {
    if (target != source) return true;
    std::uint64_t expected = minOffset;
    const int count = countOf(table);
    for (int i = 0; i < count; ++i) {
        if (!table.stagedPath(i).empty() || table.packOffset(i) != expected) return true;
        expected += table.storedLength(i);
    }
    return false;
}

MaybeFailure saveArchive(Codec& codec, TableImage& table, const std::string& target, const std::string& source,
                         const SaveOptions& options) {
    const int count = countOf(table);
    const bool rebuild = options.rebuildPack || packRebuildNeeded(table, target, source, options.minOffset);
    const std::string sourcePack =
        source.empty() ? std::string() : (options.sourcePack.empty() ? packPathFor(source) : options.sourcePack);

    std::vector<std::uint32_t> previousOffsets;
    try {
        previousOffsets.resize(std::size_t(count));
    } catch (const std::bad_alloc&) {
        return saveFailure(ErrorCode::OutOfMemory);
    }
    std::uint64_t packSize = options.minOffset;
    for (int i = 0; i < count; ++i) {
        previousOffsets[std::size_t(i)] = table.packOffset(i);
        packSize += table.storedLength(i);
    }
    // Pack offsets are 32-bit: a rebuilt pack must end below 4 GiB. Checked before any
    // file is created.
    if (rebuild && packSize >= kPackLimit) return saveFailure(ErrorCode::PackTooLarge);

    // ---- Prepare: everything the renames need, before anything is written ----------
    if (MaybeFailure failure = settleStoppedSave(target)) return failure;
    const std::string targetPack = targetPackFor(target, source, sourcePack);
    if (MaybeFailure failure = checkTarget(target)) return failure;
    if (rebuild) {
        if (MaybeFailure failure = checkTarget(targetPack)) return failure;
    }

    // The files being replaced stay locked from here until the new ones are in place,
    // and the new ones are locked from their creation until the save ends (a lock goes
    // with its file through the rename). Another copy of the program therefore never
    // loads a table, or reads a pack, that this save is replacing, and two copies
    // saving one archive never put one's pack beside the other's table: the second
    // one is refused before it writes anything.
    platform::LockedFile targetTableLock;
    if (!lockTarget(target, targetTableLock))
        return fileFailure(ErrorCode::ArchiveInUse, target, targetTableLock.openError());
    platform::LockedFile targetPackLock;
    bool sourceIsTargetPack = false;
    if (rebuild) {
        sourceIsTargetPack = !sourcePack.empty() && (sourcePack == targetPack || platform::sameFile(sourcePack, targetPack));
        // The pack another program holds, whether or not it is also the source of the
        // members: the save is refused before it writes anything.
        if (!lockTarget(targetPack, targetPackLock))
            return fileFailure(ErrorCode::ArchiveInUse, targetPack, targetPackLock.openError());
    }
    if (options.beforeWriting) {
        if (MaybeFailure failure = options.beforeWriting()) return failure;
    }

    // ---- Write: the journal, the new pack, the new table ----------------------------
    SaveFiles files;
    const PairFiles pair = pairFilesOf(target);
    files.journalPath = pair.journal;
    files.tempPack = pair.newPack;
    files.tempTable = pair.newTable;
    // Any failure from here to the commit takes back what was written; the records get
    // their offsets back.
    const auto undo = [&](Failure failure) -> MaybeFailure {
        files.remove();
        restoreOffsets(table, previousOffsets);
        return failure;
    };
    if (MaybeFailure failure = beginJournal(files, target, targetPack, rebuild)) return undo(*failure);
    if (rebuild) {
        platform::LockedFile* heldSource = sourceIsTargetPack && targetPackLock.isOpen() ? &targetPackLock : nullptr;
        if (MaybeFailure failure = writePack(table, sourcePack, heldSource, files.tempPack,
                                             platform::accessOf(targetPack), options, files.pack))
            return undo(*failure);
        std::uint32_t running = options.minOffset;
        for (int i = 0; i < count; ++i) {
            table.setPackOffset(i, running);
            running += table.storedLength(i);  // below 2^32 by the check above
        }
    }
    if (MaybeFailure failure =
            writeTable(codec, table, files.tempTable, platform::accessOf(target), options.recompress, files.table))
        return undo(*failure);

    // ---- Commit ---------------------------------------------------------------------
    // The same steps on every system. Windows renames over no file that a program has
    // open, so there each rename first lets go of the file it replaces (its lock is
    // the open), then checks that the name still holds that very file (volume and
    // file index, size, write and change times), and renames the new file through its
    // own open handle, which keeps the new file locked under its new name. What a
    // crash leaves after each step, and what the next opening (recoverStoppedSave)
    // does with it:
    //  - before the journal's commit line is synced: the old pair untouched, beside
    //    NAME.$j$ without a commit line and perhaps NAME.$p$ / NAME.$t$: removed.
    //  - commit line synced, pack not yet renamed (NAME.$p$ still there): nothing was
    //    renamed; the old pair is whole and the leftovers are removed.
    //  - the old pack let go (Windows) but not yet replaced: as the step before; the
    //    old pack was only closed.
    //  - pack renamed (NAME.$p$ gone), table not yet: the new pack beside the old
    //    table, with NAME.$t$ and the commit line naming both. NAME.$t$ is put in place
    //    only when it is the table the line names and the pack is the pack it names
    //    (size and digest); anything else is left as it is and reported.
    //  - the old table let go (Windows) but not yet replaced: as the step before.
    //  - table renamed, journal not yet removed: the new pair; the journal is removed.
    // On Windows another program may open or replace a file in the moment between
    // its release and the rename over it: the rename then fails (access denied, or
    // kReplacedMeanwhile from the identity check) and the save stops as after any
    // failed rename: before the pack's rename with nothing changed, after it with
    // NAME.$t$ waiting beside the journal that proves it.
    // The source may have been written to while it was copied, and the targets may have
    // changed while the files were written: both are checked once more, last thing
    // before the journal's commit line.
    if (options.beforeCommit) {
        if (MaybeFailure failure = options.beforeCommit()) return undo(*failure);
    }
    if (MaybeFailure failure = checkTarget(target)) return undo(*failure);
    if (rebuild) {
        if (MaybeFailure failure = checkTarget(targetPack)) return undo(*failure);
    }
    if (MaybeFailure failure = commitJournal(files, target, targetPack, rebuild)) return undo(*failure);

    if (rebuild) {
        // rename() replaces the old pack in one step; it is never deleted first. Until
        // the rename is on disk, the new pack still lies in NAME.$p$, which tells the
        // recovery that nothing was renamed.
        // The old pack is let go (Windows renames over no open file) and must still be
        // the file locked at the start; the new pack keeps its lock under its new name.
        if (!platform::replaceHeldFile(files.pack, targetPack, targetPackLock)) {
            const int error = errno;
            return undo(fileFailure(ErrorCode::PackReplace, targetPack, error));
        }
        // The table follows only once the pack's new name is on disk: a power loss can
        // then leave the old pair (NAME.$p$ still there) or the new pack with its table
        // waiting, never the new table beside the old pack.
        if (!platform::syncParentFolder(targetPack)) {
            // Whether the pack's rename will survive a power loss is unknown: the table
            // waits, with the journal, for the next load to judge.
            const int error = errno;
            restoreOffsetsAfterPackReplaced(table, previousOffsets, sourceIsTargetPack);
            return fileFailure(ErrorCode::TableReplacedLater, target, error);
        }
    }

    if (!platform::replaceHeldFile(files.table, target, targetTableLock)) {
        const int error = errno;
        // Nothing was replaced: the pair on disk is the old one, still consistent.
        if (!rebuild) return undo(fileFailure(ErrorCode::TableReplace, target, error));
        // The new pack is in place but the old table is still beside it: NAME.$t$, the
        // complete table of the new pack, stays on disk with the journal that proves
        // it, and loading puts it in place.
        restoreOffsetsAfterPackReplaced(table, previousOffsets, sourceIsTargetPack);
        // Saved in part: the next load of the table finishes the save, which the
        // message says rather than that nothing was saved.
        return fileFailure(ErrorCode::TableReplacedLater, target, error);
    }
    // Both renames are done and cannot be taken back. The journal goes once they are on
    // disk; when the folder cannot be synced it stays, and the next load removes it.
    if (platform::syncParentFolder(target)) {
        files.journal.close();
        platform::removeFile(files.journalPath);
    }
    files.journal.close();
    files.table.close();
    files.pack.close();
    targetTableLock.close();
    targetPackLock.close();

    if (rebuild) {
        for (int i = 0; i < count; ++i) {
            if (table.stagedPath(i).empty()) continue;
            platform::removeFile(table.stagedPath(i));
            table.setStagedPath(i, std::string());
            if (options.afterEachStagedRemoved) options.afterEachStagedRemoved();
        }
    }
    return std::nullopt;
}

}  // namespace archive
