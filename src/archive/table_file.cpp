#include "archive/table_file.h"

#include <algorithm>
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

// The most plain bytes that any LZSS stream of `streamBytes` bytes can describe. An
// item yields at most 9 bytes per stream byte (a 2-byte match copies 18), a literal
// 1, a flag byte none; one flag byte carries at most 8 items. The densest stream is
// therefore groups of 17 bytes (a flag and 8 matches, 144 plain bytes), and a last,
// shorter group holds as many matches as fit plus one literal for an odd byte left.
// Every stream the encoders write describes exactly its plain length, so a length
// word beyond this bound can only come from a damaged or foreign file; refusing it
// keeps a few damaged bytes from asking for gigabytes of memory.
std::uint64_t mostPlainBytes(std::uint64_t streamBytes) {
    const std::uint64_t groups = streamBytes / 17;
    const std::uint64_t rest = streamBytes % 17;
    std::uint64_t most = groups * 144;
    if (rest > 1) {
        const std::uint64_t itemBytes = rest - 1;
        most += (itemBytes / 2) * 18 + itemBytes % 2;
    }
    return most;
}

// The entry count the bucket slots claim (a damaged table may claim far more than
// 32 bits of records, hence the 64-bit sum).
std::uint64_t claimedEntries(const std::vector<std::uint8_t>& plain) {
    std::uint64_t count = 0;
    for (std::size_t slot = 0; slot < 256; ++slot) count += readLe32(plain.data() + slot * 8 + 4);
    return count;
}

}  // namespace

LoadResult loadTableFromBytes(std::vector<std::uint8_t> fileBytes) {
    try {
        if (fileBytes.size() < 4) return failed(ErrorCode::TableRead);
        const std::uint32_t plain = plainLength(fileBytes.data());
        if (plain < kBucketAreaSize) return failed(ErrorCode::TableRead);
        if (plain > mostPlainBytes(fileBytes.size() - 4)) return failed(ErrorCode::TableRead);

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

LoadResult loadTableFile(const std::string& path) {
    // Loads exactly the file at `path`. Recovering a save that stopped between its two
    // renames (a complete NAME.$t$ beside the table) belongs in front of this call.
    try {
        platform::LockedFile file = platform::LockedFile::openForReading(path);
        if (!file) return failed(ErrorCode::TableOpen);
        const long long size = file.size();
        if (size < 0) return failed(ErrorCode::TableRead);

        std::vector<std::uint8_t> bytes(std::size_t(size), 0);
        std::size_t done = 0;
        while (done < bytes.size()) {
            const std::size_t piece = std::min(bytes.size() - done, kReadPiece);
            const long long got = file.readSome(bytes.data() + done, piece);
            if (got < 0) return failed(ErrorCode::TableRead);
            // A file that ends early leaves the rest of the block zero.
            if (got == 0) break;
            done += std::size_t(got);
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

std::string tempPackPathFor(const std::string& tablePath) {
    return platform::resolveCaseInsensitive(platform::changeExtension(tablePath, ".$p$"));
}

std::string tempTablePathFor(const std::string& tablePath) {
    return platform::resolveCaseInsensitive(platform::changeExtension(tablePath, ".$t$"));
}

}  // namespace archive
