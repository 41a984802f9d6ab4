#include "archive/table_file.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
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

// The plain bytes that the stream of an encoded block describes: its items counted
// (a literal 1 byte, a match its length) up to the end of the block, as the decoder
// reads them. The decoder leaves the last 1 to 3 bytes of a body that is not whole
// words masked, but the encoders mask them with the low-order bytes of the body code
// (each body byte k with byte k % 4 of the code), so here every byte is read as the
// encoder wrote it: a table the encoders wrote describes exactly its plain length,
// and one cut short, by however few bytes, describes less.
std::uint64_t describedLength(const std::vector<std::uint8_t>& fileBytes) {
    const std::uint32_t code = codecSettings().masks.BodyCode;
    const std::size_t n = fileBytes.size();
    auto at = [&](std::size_t i) { return unsigned(fileBytes[i] ^ std::uint8_t(code >> (8 * ((i - 4) & 3)))); };
    std::uint64_t described = 0;
    std::size_t i = 4;
    while (i < n) {
        const unsigned flags = at(i++);
        for (unsigned bit = 0; bit < 8; ++bit) {
            if (flags & (1u << bit)) {
                if (i >= n) return described;
                i += 1;
                described += 1;
            } else {
                if (i + 1 >= n) return described;
                described += (at(i + 1) & 0x0F) + 3;
                i += 2;
            }
        }
    }
    return described;
}

// Table loading from a file's bytes.
LoadResult decodeTable(std::vector<std::uint8_t> fileBytes) {
    try {
        if (fileBytes.size() < 4) return failed(ErrorCode::TableRead);
        const std::uint32_t plain = plainLength(fileBytes.data());
        if (plain < kBucketAreaSize) return failed(ErrorCode::TableRead);
        if (plain > maxPlainLength(fileBytes.size() - 4)) return failed(ErrorCode::TableRead);
        // A stream that ends before its plain length would load with the missing bytes
        // zero: records without names, which the next save would drop. It is a file
        // cut short (a copy or a write that stopped), refused like any unreadable one.
        if (describedLength(fileBytes) < plain) return failed(ErrorCode::TableRead);

        // Plain length + 256 zero bytes: what a stream leaves unwritten stays zero, and
        // the save may read 256 bytes past the last record.
        std::vector<std::uint8_t> block(std::size_t(plain) + kSlackBytes, 0);
        const DecodeResult decoded = decodeBlock(fileBytes.data(), fileBytes.size(), block.data(), block.size());
        if (decoded.overflow) return failed(ErrorCode::TableRead);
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

// The file a save wrote as NAME.$t$ is a whole table: it loads, which includes that its
// stream describes its full plain length (so it was not cut short by a crash while it
// was written). OutOfMemory when that cannot be told.
MaybeFailure checkWholeTable(platform::LockedFile& file) {
    try {
        std::vector<std::uint8_t> bytes;
        if (MaybeFailure failure = readWhole(file, bytes)) return failure;
        return decodeTable(std::move(bytes)).failure;
    } catch (const std::bad_alloc&) {
        return openFailure(ErrorCode::OutOfMemory);
    }
}

// A regular file at the path itself, not a link to one.
bool isRegularFile(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::symlink_status(path, ignored).type() == std::filesystem::file_type::regular;
}

bool heldElsewhere(const platform::LockedFile& file) {
    return !file.isOpen() && (file.openError() == EWOULDBLOCK || file.openError() == EAGAIN);
}

}  // namespace

LoadResult loadTableFromBytes(std::vector<std::uint8_t> fileBytes) {
    return decodeTable(std::move(fileBytes));
}

namespace {

// recoverInterruptedSave; `renameError` receives the errno of a failed rename that
// leaves the save Pending.
Recovery recover(const std::string& tablePath, int& renameError) {
    // The temporary files themselves are never the table of a pair.
    const std::string extension = platform::asciiLower(platform::extensionOf(tablePath));
    if (extension == ".$t$" || extension == ".$p$") return Recovery::Nothing;

    const std::string tempTable = tempTablePathFor(tablePath);
    const std::string tempPack = tempPackPathFor(tablePath);
    // A save creates its temporary files as regular files of their own, never links: a
    // link at either name (planted, or made by some other program) tells nothing about
    // a save and is not followed; the next save removes it.
    const bool haveTable = isRegularFile(tempTable);
    const bool havePack = isRegularFile(tempPack);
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
    if (!platform::renameFile(tempTable, tablePath)) {
        renameError = errno;
        return Recovery::Pending;
    }
    platform::syncParentFolder(tablePath);
    return Recovery::Completed;
}

}  // namespace

Recovery recoverInterruptedSave(const std::string& tablePath) {
    int renameError = 0;
    return recover(tablePath, renameError);
}

namespace {

LoadResult readTableFile(const std::string& path) {
    try {
        platform::LockedFile file = platform::LockedFile::openForReading(path);
        if (!file) {
            LoadResult result;
            result.failure = withCause(openFailure(ErrorCode::TableOpen), path, file.openError());
            return result;
        }
        std::vector<std::uint8_t> bytes;
        if (MaybeFailure failure = readWhole(file, bytes)) {
            LoadResult result;
            result.failure = withCause(*failure, path, file.lastError());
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

}  // namespace

LoadResult loadTableFile(const std::string& path) {
    int renameError = 0;
    if (recover(path, renameError) == Recovery::Pending) {
        LoadResult result;
        result.failure = withCause(openFailure(ErrorCode::SaveUnfinished), path, renameError);
        return result;
    }
    LoadResult result = readTableFile(path);
    // A malformed file has no system error; the path still says which file it is.
    if (result.failure && result.failure->path.empty()) result.failure->path = path;
    return result;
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
