#include "archive/table_file.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <stdexcept>
#include <utility>

#include "archive/codec.h"
#include "platform/locked_file.h"
#include "platform/paths.h"

namespace archive {
namespace {

constexpr std::size_t kReadPiece = std::size_t(1) << 20;
constexpr std::size_t kStagedFieldOffset = 12;  // within an 80-byte record

Failure openFailure(ErrorCode code) { return Failure{code, Operation::OpenFile}; }

LoadResult failed(ErrorCode code) {
    LoadResult result;
    result.failure = openFailure(code);
    return result;
}

}  // namespace

// The most plain bytes that any LZSS stream of `streamBytes` bytes can describe. An
// item yields at most 9 bytes per stream byte (a 2-byte match copies 18), a literal
// 1, a flag byte none; one flag byte carries at most 8 items. The densest stream is
// therefore groups of 17 bytes (a flag and 8 matches, 144 plain bytes), and a last,
// shorter group holds as many matches as fit plus one literal for an odd byte left.
// Every stream the encoders write describes exactly its plain length, so a length
// word beyond this bound can only come from a damaged or foreign file; refusing it
// keeps a few damaged bytes from asking for gigabytes of memory.
std::uint64_t maxPlainLength(std::uint64_t streamBytes) {
    const std::uint64_t groups = streamBytes / 17;
    const std::uint64_t rest = streamBytes % 17;
    std::uint64_t most = groups * 144;
    if (rest > 1) {
        const std::uint64_t itemBytes = rest - 1;
        most += (itemBytes / 2) * 18 + itemBytes % 2;
    }
    return most;
}

namespace {

// The entry count the bucket slots claim (a damaged table may claim far more than
// 32 bits of records, hence the 64-bit sum).
std::uint64_t claimedEntries(const std::vector<std::uint8_t>& plain) {
    std::uint64_t count = 0;
    for (std::size_t slot = 0; slot < 256; ++slot) count += readLe32(plain.data() + slot * 8 + 4);
    return count;
}

}  // namespace

namespace {

// Table loading from a file's bytes; `produced` receives the number of bytes the
// stream decoded to.
LoadResult decodeTable(std::vector<std::uint8_t> fileBytes, std::size_t& produced) {
    try {
        if (fileBytes.size() < 4) return failed(ErrorCode::TableRead);
        const std::uint32_t plain = plainLength(fileBytes.data());
        if (plain < kBucketAreaSize) return failed(ErrorCode::TableRead);
        if (plain > maxPlainLength(fileBytes.size() - 4)) return failed(ErrorCode::TableRead);

        // Plain length + 256 zero bytes: what a stream leaves unwritten stays zero, and
        // the save may read 256 bytes past the last record.
        std::vector<std::uint8_t> block(std::size_t(plain) + kSlackBytes, 0);
        const DecodeResult decoded = decodeBlock(fileBytes.data(), fileBytes.size(), block.data(), block.size());
        if (decoded.overflow) return failed(ErrorCode::TableRead);
        produced = decoded.produced;
        std::vector<std::uint8_t>().swap(fileBytes);

        // The records must lie within the plain bytes; the 256 bytes after them then
        // lie within the block as well.
        const std::uint64_t entries = claimedEntries(block);
        if (kBucketAreaSize + std::uint64_t(kRecordSize) * entries > plain) return failed(ErrorCode::TableRead);

        // A loaded table starts with no staged files, whatever the records' staged-file
        // fields hold: TableImage keeps the references apart from the records, and the
        // field itself is 0 in memory so that a save writes 0 there.
        for (std::uint64_t i = 0; i < entries; ++i) {
            std::uint8_t* field = block.data() + kBucketAreaSize + kRecordSize * i + kStagedFieldOffset;
            std::fill(field, field + 4, std::uint8_t(0));
        }

        LoadResult result;
        result.table = TableImage::fromDecoded(std::move(block));
        return result;
    } catch (const std::bad_alloc&) {
        return failed(ErrorCode::OutOfMemory);
    } catch (const std::length_error&) {
        return failed(ErrorCode::OutOfMemory);
    }
}

// Reads an open file whole. A file that ends early (it shrank since its size was
// taken) leaves the rest of the bytes zero.
MaybeFailure readWhole(platform::LockedFile& file, std::vector<std::uint8_t>& bytes) {
    const long long size = file.size();
    if (size < 0) return openFailure(ErrorCode::TableRead);
    bytes.assign(std::size_t(size), 0);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::size_t piece = std::min(bytes.size() - done, kReadPiece);
        const long long got = file.readSome(bytes.data() + done, piece);
        if (got < 0) return openFailure(ErrorCode::TableRead);
        if (got == 0) break;
        done += std::size_t(got);
    }
    return std::nullopt;
}

// How many plain bytes a whole table file may decode short of its plain length. The
// decoder leaves the last 1 to 3 bytes of a body that is not whole words masked (the
// encoders mask them), so with a body code the items they hold come out wrong: at
// most a match that reaches into them and the items inside them, 36 plain bytes at
// the very most, all in the 256 bytes that follow the records.
constexpr std::size_t kMaskedTailLoss = 36;

// The file a save wrote as NAME.$t$ is a whole table: it loads, and it decodes to its
// full plain length (so it was not cut short by a crash while it was written).
// OutOfMemory when that cannot be told.
MaybeFailure checkWholeTable(platform::LockedFile& file) {
    try {
        std::vector<std::uint8_t> bytes;
        if (MaybeFailure failure = readWhole(file, bytes)) return failure;
        const std::size_t size = bytes.size();
        const std::uint32_t plain = size >= 4 ? plainLength(bytes.data()) : 0;
        std::size_t produced = 0;
        const LoadResult loaded = decodeTable(std::move(bytes), produced);
        if (loaded.failure) return loaded.failure;
        const bool maskedTail = codecSettings().masks.BodyCode != 0 && (size - 4) % 4 != 0;
        if (produced + (maskedTail ? kMaskedTailLoss : 0) < plain) return openFailure(ErrorCode::TableRead);
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        return openFailure(ErrorCode::OutOfMemory);
    }
}

bool heldElsewhere(const platform::LockedFile& file) {
    return !file.isOpen() && (file.openError() == EWOULDBLOCK || file.openError() == EAGAIN);
}

}  // namespace

LoadResult loadTableFromBytes(std::vector<std::uint8_t> fileBytes) {
    std::size_t produced = 0;
    return decodeTable(std::move(fileBytes), produced);
}

Recovery recoverInterruptedSave(const std::string& tablePath) {
    // The temporary files themselves are never the table of a pair.
    const std::string extension = platform::asciiLower(platform::extensionOf(tablePath));
    if (extension == ".$t$" || extension == ".$p$") return Recovery::Nothing;

    const std::string tempTable = tempTablePathFor(tablePath);
    const std::string tempPack = tempPackPathFor(tablePath);
    const bool haveTable = platform::fileExists(tempTable);
    const bool havePack = platform::fileExists(tempPack);
    if (!haveTable && !havePack) return Recovery::Nothing;

    // A save holds its temporary files locked until it ends: files that another copy
    // of the program holds belong to a save in progress, not to one that stopped.
    platform::LockedFile newTable;
    platform::LockedFile newPack;
    if (haveTable) {
        newTable = platform::LockedFile::openForReading(tempTable);
        if (heldElsewhere(newTable)) return Recovery::Busy;
    }
    if (havePack) {
        newPack = platform::LockedFile::openForReading(tempPack);
        if (heldElsewhere(newPack)) return Recovery::Busy;
    }

    if (havePack) {
        // The save stopped before its first rename: the old pair is whole. The table goes
        // first, so that a crash in between never leaves NAME.$t$ alone beside the
        // pack it does not describe.
        if (haveTable && !platform::removeFile(tempTable)) return Recovery::Nothing;
        platform::removeFile(tempPack);
        platform::syncParentFolder(tablePath);
        return Recovery::Discarded;
    }

    // NAME.$t$ alone: the new pack, when the save rebuilt it, is in place (or the save
    // wrote only the table), so the new table completes the pair, if it is whole.
    const MaybeFailure whole = checkWholeTable(newTable);
    if (whole && whole->code == ErrorCode::OutOfMemory) return Recovery::Nothing;
    if (whole) {
        // Cut short while it was written: the pack was not rebuilt (or the table
        // would have been complete before the pack was renamed), so the old table
        // still describes it. Unless the old table does not load either: then the
        // codec settings are not the ones the pair was written with, and nothing can
        // be told; both stay for a run with the right settings.
        newTable.close();
        platform::LockedFile oldTable = platform::LockedFile::openForReading(tablePath);
        if (heldElsewhere(oldTable)) return Recovery::Busy;
        std::vector<std::uint8_t> oldBytes;
        if (!oldTable || readWhole(oldTable, oldBytes) || loadTableFromBytes(std::move(oldBytes)).failure)
            return Recovery::Nothing;
        oldTable.close();
        platform::removeFile(tempTable);
        platform::syncParentFolder(tablePath);
        return Recovery::Discarded;
    }
    // Not over a table that another copy is reading at this moment.
    const platform::LockedFile oldTable = platform::LockedFile::openForReading(tablePath);
    if (heldElsewhere(oldTable)) return Recovery::Busy;
    if (!platform::renameFile(tempTable, tablePath)) return Recovery::Nothing;
    platform::syncParentFolder(tablePath);
    return Recovery::Completed;
}

LoadResult loadTableFile(const std::string& path) {
    recoverInterruptedSave(path);
    try {
        platform::LockedFile file = platform::LockedFile::openForReading(path);
        if (!file) return failed(ErrorCode::TableOpen);
        std::vector<std::uint8_t> bytes;
        if (MaybeFailure failure = readWhole(file, bytes)) {
            LoadResult result;
            result.failure = failure;
            return result;
        }
        file.close();
        return loadTableFromBytes(std::move(bytes));
    } catch (const std::bad_alloc&) {
        return failed(ErrorCode::OutOfMemory);
    } catch (const std::length_error&) {
        return failed(ErrorCode::OutOfMemory);
    }
}

std::string packPathFor(const std::string& tablePath) {
    return platform::resolveCaseInsensitive(platform::changeExtension(tablePath, ".pp"));
}

// The temporary files of a save are always exactly named: a file that differs only in
// letter case belongs to nobody we know of.
std::string tempPackPathFor(const std::string& tablePath) {
    return platform::changeExtension(tablePath, ".$p$");
}

std::string tempTablePathFor(const std::string& tablePath) {
    return platform::changeExtension(tablePath, ".$t$");
}

}  // namespace archive
