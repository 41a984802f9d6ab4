#include "archive/archive_save.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "archive/codec.h"
#include "archive/span_copy.h"
#include "archive/table_file.h"
#include "platform/file_copy.h"
#include "platform/locked_file.h"

namespace archive {
namespace {

constexpr std::uint64_t kPackLimit = std::uint64_t(1) << 32;

Failure saveFailure(ErrorCode code) { return Failure{code, Operation::SaveFile}; }

int countOf(const TableImage& table) { return int(table.entryCount()); }

void restoreOffsets(TableImage& table, const std::vector<std::uint32_t>& offsets) {
    for (std::size_t i = 0; i < offsets.size(); ++i) table.setPackOffset(int(i), offsets[i]);
}

// Writes the new pack NAME.$p$: the leading span of the source pack, then every member
// in table order, from its staged file or from the source pack. The file is synced and
// closed on success and removed on failure; the records are not touched.
MaybeFailure writePack(const TableImage& table, const std::string& source, const std::string& tempPack,
                       const SaveOptions& options) {
    // A source pack that cannot be opened is not an error yet: a member that needs it
    // fails in the copy, as unreadable.
    platform::LockedFile sourcePack;
    if (!source.empty()) sourcePack = platform::LockedFile::openForReading(packPathFor(source));

    platform::LockedFile pack = platform::LockedFile::createOrTruncate(tempPack);
    if (!pack) return saveFailure(ErrorCode::ImageCreate);

    MaybeFailure failure;
    if (options.minOffset != 0) failure = copySpan("", 0, pack, &sourcePack, options.minOffset);
    const int count = countOf(table);
    for (int i = 0; i < count && !failure; ++i) {
        failure = copySpan(table.stagedPath(i), table.packOffset(i), pack, &sourcePack, table.storedLength(i));
        if (!failure && options.afterEachMember) options.afterEachMember();
    }
    // The source pack is closed before anything is renamed over it.
    sourcePack.close();
    if (!failure && !pack.sync()) failure = saveFailure(ErrorCode::ImageWrite);
    if (!pack.close() && !failure) failure = saveFailure(ErrorCode::ImageWrite);
    if (failure) platform::removeFile(tempPack);
    return failure;
}

// Encodes the used part of the table and the 256 bytes after it into NAME.$t$, synced
// and closed. The file is removed on failure.
MaybeFailure writeTable(const TableImage& table, const std::string& tempTable, bool recompress) {
    const std::size_t plain = std::size_t(table.used()) + kSlackBytes;
    std::unique_ptr<std::uint8_t[]> encoded(
        new (std::nothrow) std::uint8_t[std::max(lzssEncodeBound(plain), literalEncodeBound(plain))]());
    if (!encoded) return saveFailure(ErrorCode::OutOfMemory);
    const std::size_t size = recompress ? encodeLzss(table.block().data(), plain, encoded.get())
                                        : encodeLiteral(table.block().data(), plain, encoded.get());

    platform::LockedFile file = platform::LockedFile::createOrTruncate(tempTable);
    if (!file) return saveFailure(ErrorCode::TableCreate);
    const bool written = file.writeAll(encoded.get(), size) && file.sync();
    if (!file.close() || !written) {
        platform::removeFile(tempTable);
        return saveFailure(ErrorCode::TableWrite);
    }
    return std::nullopt;
}

}  // namespace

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
    const bool rebuild = packRebuildNeeded(table, target, source, options.minOffset);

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

    const std::string targetPack = packPathFor(target);
    const std::string tempPack = tempPackPathFor(target);
    const std::string tempTable = tempTablePathFor(target);

    if (rebuild) {
        if (MaybeFailure failure = writePack(table, source, tempPack, options)) return failure;
        std::uint32_t running = options.minOffset;
        for (int i = 0; i < count; ++i) {
            table.setPackOffset(i, running);
            running += table.storedLength(i);  // below 2^32 by the check above
        }
    }

    // Both new files are complete and synced before either is renamed, so a save that
    // stops between the two renames leaves a whole new table in NAME.$t$.
    if (MaybeFailure failure = writeTable(table, tempTable, options.recompress)) {
        if (rebuild) {
            platform::removeFile(tempPack);
            restoreOffsets(table, previousOffsets);
        }
        return failure;
    }

    bool sourcePackReplaced = false;
    if (rebuild) {
        // Whether the pack about to be replaced is the one the unstaged members are read
        // from (the same name, or another spelling of it); asked before the rename.
        sourcePackReplaced = !source.empty() &&
                             (target == source || platform::sameFile(packPathFor(source), targetPack));
        // rename() replaces the old pack in one step; it is never deleted first.
        if (!platform::renameFile(tempPack, targetPack)) {
            platform::removeFile(tempPack);
            platform::removeFile(tempTable);
            restoreOffsets(table, previousOffsets);
            return saveFailure(ErrorCode::PackReplace);
        }
    }

    if (!platform::renameFile(tempTable, target)) {
        if (!rebuild) {
            // Nothing was replaced: the pair on disk is the old one, still consistent.
            platform::removeFile(tempTable);
            return saveFailure(ErrorCode::TableReplace);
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
        platform::syncParentFolder(targetPack);
        for (int i = 0; i < count; ++i) {
            if (!table.stagedPath(i).empty() || !sourcePackReplaced)
                table.setPackOffset(i, previousOffsets[std::size_t(i)]);
        }
        return saveFailure(ErrorCode::TableReplace);
    }
    // Both renames are done and cannot be taken back; a failed folder sync only means
    // they may not survive a power loss, which no error box could change now.
    platform::syncParentFolder(target);

    if (rebuild) {
        for (int i = 0; i < count; ++i) {
            if (table.stagedPath(i).empty()) continue;
            platform::removeFile(table.stagedPath(i));
            table.setStagedPath(i, std::string());
        }
    }
    return std::nullopt;
}

}  // namespace archive
