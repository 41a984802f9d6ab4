#include "archive/archive_save.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <new>
#include <vector>

#include "archive/codec.h"
#include "archive/span_copy.h"
#include "archive/table_file.h"
#include "platform/file_copy.h"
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

// Creates a temporary file of the save (NAME.$p$, NAME.$t$) as a new file of its own.
// The entry at the path is removed first, the entry itself: a link planted there,
// dangling or to a file elsewhere, goes, and what it points to is never opened for
// writing. (A leftover of a save that stopped was dealt with by recoverInterruptedSave
// before; a file that another copy of the program holds locked is the file of its save
// in progress and stays.) O_EXCL never follows a link, so whatever appears at the path
// in between makes the creation fail instead of being written through. On failure the
// result is closed, with the reason in openError().
platform::LockedFile createTemporary(const std::string& path) {
    std::error_code ignored;
    platform::LockedFile leftover;  // held while it is removed
    if (std::filesystem::symlink_status(path, ignored).type() == std::filesystem::file_type::regular) {
        leftover = platform::LockedFile::openForReading(path);
        if (!leftover.isOpen() && (leftover.openError() == EWOULDBLOCK || leftover.openError() == EAGAIN))
            return leftover;
    }
    platform::removeFile(path);
    leftover.close();
    return platform::LockedFile::createExclusive(path);
}

void restoreOffsets(TableImage& table, const std::vector<std::uint32_t>& offsets) {
    for (std::size_t i = 0; i < offsets.size(); ++i) table.setPackOffset(int(i), offsets[i]);
}

// Writes the new pack NAME.$p$: the leading span of the source pack, then every member
// in table order, from its staged file or from the source pack. On success the file
// is synced and left open in `pack`, so that its lock goes with it when it is renamed
// into place; on failure it is closed and removed. The records are not touched.
// `heldSourcePack` is the source pack when the save already holds it (it is the pack
// being replaced); otherwise the source pack is opened here.
MaybeFailure writePack(const TableImage& table, const std::string& sourcePackPath, platform::LockedFile* heldSourcePack,
                       const std::string& tempPack, const SaveOptions& options, platform::LockedFile& pack) {
    // A source pack that cannot be opened is not an error yet: a member that needs it
    // fails in the copy, as unreadable.
    platform::LockedFile ownSourcePack;
    platform::LockedFile* sourcePack = heldSourcePack;
    if (!sourcePack) {
        if (!sourcePackPath.empty()) ownSourcePack = platform::LockedFile::openForReading(sourcePackPath);
        sourcePack = &ownSourcePack;
    }

    pack = createTemporary(tempPack);
    if (!pack) return fileFailure(ErrorCode::ImageCreate, tempPack, pack.openError());

    MaybeFailure failure;
    if (options.minOffset != 0) failure = copySpan("", 0, pack, sourcePack, options.minOffset);
    const int count = countOf(table);
    for (int i = 0; i < count && !failure; ++i) {
        failure = copySpan(table.stagedPath(i), table.packOffset(i), pack, sourcePack, table.storedLength(i));
        if (!failure && options.afterEachMember && !options.afterEachMember())
            failure = saveFailure(ErrorCode::Cancelled);
    }
    ownSourcePack.close();
    if (!failure && !pack.sync()) failure = fileFailure(ErrorCode::ImageWrite, tempPack, pack.lastError());
    if (failure) {
        pack.close();
        platform::removeFile(tempPack);
    }
    return failure;
}

// Encodes the used part of the table and the 256 bytes after it into NAME.$t$, synced
// and left open in `file` (its lock goes with it into place). The file is closed and
// removed on failure.
MaybeFailure writeTable(const TableImage& table, const std::string& tempTable, bool recompress,
                        platform::LockedFile& file) {
    const std::size_t plain = std::size_t(table.used()) + kSlackBytes;
    std::unique_ptr<std::uint8_t[]> encoded(
        new (std::nothrow) std::uint8_t[std::max(lzssEncodeBound(plain), literalEncodeBound(plain))]());
    if (!encoded) return saveFailure(ErrorCode::OutOfMemory);
    const std::size_t size = recompress ? encodeLzss(table.block().data(), plain, encoded.get())
                                        : encodeLiteral(table.block().data(), plain, encoded.get());

    file = createTemporary(tempTable);
    if (!file) return fileFailure(ErrorCode::TableCreate, tempTable, file.openError());
    if (!file.writeAll(encoded.get(), size) || !file.sync()) {
        const int error = file.lastError();
        file.close();
        platform::removeFile(tempTable);
        return fileFailure(ErrorCode::TableWrite, tempTable, error);
    }
    return std::nullopt;
}

// Takes the lock of a file the save is about to replace, so that no other copy of the
// program reads it, or saves over it, while it is being replaced. False only when
// another holder has it; a missing file (or one that cannot be opened for another
// reason) leaves `lock` closed, and the rename decides.
bool lockTarget(const std::string& path, platform::LockedFile& lock) {
    lock = platform::LockedFile::openForReading(path);
    return lock.isOpen() || (lock.openError() != EWOULDBLOCK && lock.openError() != EAGAIN);
}

// Some member's bytes (or the leading span) are read from the source pack.
bool readsSourcePack(const TableImage& table, std::uint32_t minOffset) {
    if (minOffset != 0) return true;
    const int count = countOf(table);
    for (int i = 0; i < count; ++i)
        if (table.stagedPath(i).empty()) return true;
    return false;
}

}  // namespace

std::string targetPackFor(const std::string& target, const std::string& source, const std::string& sourcePack) {
    if (!source.empty() && (target == source || platform::sameFile(target, source)))
        return sourcePack.empty() ? packPathFor(source) : sourcePack;
    return platform::changeExtension(target, ".pp");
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

MaybeFailure saveArchive(TableImage& table, const std::string& target, const std::string& source,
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

    // An earlier save of this pair that stopped half-way is finished (or undone)
    // first: its NAME.$t$ must not be taken later for a file of this save.
    recoverInterruptedSave(target);

    const std::string targetPack = targetPackFor(target, source, sourcePack);
    const std::string tempPack = tempPackPathFor(target);
    const std::string tempTable = tempTablePathFor(target);

    // The files being replaced stay locked from here until the new ones are in place,
    // and the new ones are locked from their creation until the save ends (a lock goes
    // with its file through the rename). Another copy of the program therefore never
    // loads a table, or reads a pack, that this save is replacing, and two copies
    // saving one archive never put one's pack beside the other's table: the second
    // one is refused before it writes anything.
    platform::LockedFile targetTableLock;
    if (!lockTarget(target, targetTableLock)) return fileFailure(ErrorCode::TableReplace, target, targetTableLock.openError());
    platform::LockedFile targetPackLock;
    bool sourceIsTargetPack = false;
    if (rebuild) {
        sourceIsTargetPack = !sourcePack.empty() && (sourcePack == targetPack || platform::sameFile(sourcePack, targetPack));
        if (!lockTarget(targetPack, targetPackLock)) {
            // When the pack held elsewhere is also the source, the save cannot read it:
            // reported as an unreadable source pack, as when it cannot be opened.
            return fileFailure(sourceIsTargetPack && readsSourcePack(table, options.minOffset) ? ErrorCode::ContentRead
                                                                                              : ErrorCode::PackReplace,
                               targetPack, targetPackLock.openError());
        }
    }
    if (options.beforeWriting) {
        if (MaybeFailure failure = options.beforeWriting()) return failure;
    }

    platform::LockedFile newPack;
    if (rebuild) {
        platform::LockedFile* heldSource = sourceIsTargetPack && targetPackLock.isOpen() ? &targetPackLock : nullptr;
        if (MaybeFailure failure = writePack(table, sourcePack, heldSource, tempPack, options, newPack)) return failure;
        std::uint32_t running = options.minOffset;
        for (int i = 0; i < count; ++i) {
            table.setPackOffset(i, running);
            running += table.storedLength(i);  // below 2^32 by the check above
        }
    }

    // Both new files are complete and synced before either is renamed, so a save that
    // stops between the two renames leaves a whole new table in NAME.$t$, which the
    // next load of the table puts in place (recoverInterruptedSave).
    platform::LockedFile newTable;
    if (MaybeFailure failure = writeTable(table, tempTable, options.recompress, newTable)) {
        if (rebuild) {
            newPack.close();
            platform::removeFile(tempPack);
            restoreOffsets(table, previousOffsets);
        }
        return failure;
    }

    if (rebuild) {
        // rename() replaces the old pack in one step; it is never deleted first.
        if (!platform::renameFile(tempPack, targetPack)) {
            const int error = errno;
            // The table first: NAME.$t$ alone would be taken for a save that got past
            // this rename.
            platform::removeFile(tempTable);
            platform::removeFile(tempPack);
            restoreOffsets(table, previousOffsets);
            return fileFailure(ErrorCode::PackReplace, targetPack, error);
        }
        // The new pack's name is on disk before the table that describes it is put in
        // place: after a power loss the pair is the old one (NAME.$p$ and NAME.$t$
        // still there), or the new pack with the new table waiting in NAME.$t$, never
        // the new table beside the old pack.
        platform::syncParentFolder(targetPack);
    }

    if (!platform::renameFile(tempTable, target)) {
        const int error = errno;
        if (!rebuild) {
            // Nothing was replaced: the pair on disk is the old one, still consistent.
            platform::removeFile(tempTable);
            return fileFailure(ErrorCode::TableReplace, target, error);
        }
        // The new pack is in place but the old table is still beside it. Nothing may be
        // lost, so:
        // - NAME.$t$, the complete table of the new pack, stays on disk; loading can
        //   recover the pair from it.
        // - The staged files and their references stay, and staged members keep pack
        //   offset 0, so they are still read from their staged files.
        // - Unstaged members keep the new offsets when the replaced pack was the source
        //   pack (its old bytes are gone; the new pack at that path holds the members at
        //   the new offsets); otherwise the source pack is untouched and the old offsets
        //   still describe it.
        for (int i = 0; i < count; ++i) {
            if (!table.stagedPath(i).empty() || !sourceIsTargetPack)
                table.setPackOffset(i, previousOffsets[std::size_t(i)]);
        }
        // Saved in part: the next load of the table finishes the save, which the
        // message says rather than that nothing was saved.
        return fileFailure(ErrorCode::TableReplacedLater, target, error);
    }
    // Both renames are done and cannot be taken back; a failed folder sync only means
    // they may not survive a power loss, which no error box could change now.
    platform::syncParentFolder(target);
    newTable.close();
    newPack.close();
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
