#include "archive/table_file.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <new>
#include <stdexcept>
#include <utility>

#include "archive/codec.h"
#include "platform/file_status.h"
#include "platform/locked_file.h"
#include "platform/paths.h"
#include "archive/save_recovery.h"

namespace archive {
namespace {

constexpr std::size_t kReadPiece = std::size_t(1) << 20;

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
std::uint64_t describedLength(const std::vector<std::uint8_t>& fileBytes, const Codec& codec) {
    const std::uint32_t code = codec.settings().masks.BodyCode;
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
LoadResult decodeTable(std::vector<std::uint8_t> fileBytes, Codec& codec) {
    try {
        if (fileBytes.size() < 4) return failed(ErrorCode::TableRead);
        const std::uint32_t plain = codec.plainLength(fileBytes.data());
        if (plain < kBucketAreaSize) return failed(ErrorCode::TableRead);
        if (plain > maxPlainLength(fileBytes.size() - 4)) return failed(ErrorCode::TableRead);
        // A stream that ends before its plain length would load with the missing bytes
        // zero: records without names, which the next save would drop. It is a file
        // cut short (a copy or a write that stopped), refused like any unreadable one.
        if (describedLength(fileBytes, codec) < plain) return failed(ErrorCode::TableRead);

        // Plain length + 256 zero bytes: what a stream leaves unwritten stays zero, and
        // the save may read 256 bytes past the last record.
        std::vector<std::uint8_t> block(std::size_t(plain) + kSlackBytes, 0);
        const DecodeResult decoded = codec.decodeBlock(fileBytes.data(), fileBytes.size(), block.data(), block.size());
        if (decoded.overflow) return failed(ErrorCode::TableRead);
        std::vector<std::uint8_t>().swap(fileBytes);

        // The records must lie within the plain bytes; the 256 bytes after them then
        // lie within the block as well.
        const std::uint64_t entries = claimedEntries(block);
        if (kBucketAreaSize + std::uint64_t(kRecordSize) * entries > plain) return failed(ErrorCode::TableRead);

        LoadResult result;
        result.table = TableImage::fromDecoded(std::move(block));
        return result;
    } catch (const std::bad_alloc&) {
        return failed(ErrorCode::OutOfMemory);
    } catch (const std::length_error&) {
        return failed(ErrorCode::OutOfMemory);
    }
}

// The most bytes a stream can take to describe `plain` bytes: the decoder writes at
// most plain + 256 bytes (more is refused as an overflow), every item writes at least
// one byte for each byte it takes, one flag byte leads each 8 items, and a flag byte
// or a lone byte of a match may dangle at the end.
std::uint64_t maxStreamBytes(std::uint64_t plain) {
    const std::uint64_t written = plain + kSlackBytes;
    return written + written / 8 + 4;
}

// The stream bytes that can be needed to describe the bucket slots (2048 plain bytes).
constexpr std::size_t kBucketStreamBytes = 4 + kBucketAreaSize + kBucketAreaSize / 8 + 4;

// The entry count that the bucket slots at the start of `fileBytes` claim, or nullopt
// when the bytes end before the slots. The decoder shares its ring with every other
// codec call (stored tables may read what an earlier call left in it), so this look
// ahead gives the ring back as it found it.
std::optional<std::uint64_t> claimedEntriesAtStart(std::vector<std::uint8_t> fileBytes, Codec& codec) {
    const RingBuffer saved = codec.ring();
    std::vector<std::uint8_t> plain(kBucketAreaSize, 0);
    const DecodeResult decoded = codec.decodeBlock(fileBytes.data(), fileBytes.size(), plain.data(), plain.size());
    codec.ring() = saved;
    if (decoded.produced < kBucketAreaSize) return std::nullopt;
    return claimedEntries(plain);
}

// Reads and decodes an open table file, after the checks its first bytes allow: a file
// longer than any stream of the plain length its length word gives, or whose bucket
// slots claim more records than that length holds, is refused before the rest of it
// is read. A link to a file of gigabytes, or a stray file of random bytes, therefore
// costs a few kilobytes, and the memory a table takes stays in proportion to it. The
// rest is decoded as it is read, a piece at a time: the file and its decoded table are
// never both whole in memory (a table of 100,000 members is 8 MB either way). The
// checks are those of loadTableFromBytes, in its order, and a refusal leaves the
// codec's ring as that one does.
LoadResult readAndDecode(platform::LockedFile& file, Codec& codec) {
    const long long size = file.size();
    if (size < 0) return failed(ErrorCode::TableRead);
    const std::uint64_t fileSize = std::uint64_t(size);
    const std::size_t headSize = std::size_t(std::min<std::uint64_t>(fileSize, kBucketStreamBytes));
    std::vector<std::uint8_t> head(headSize, 0);
    if (!file.readExactly(head.data(), headSize)) return failed(ErrorCode::TableRead);
    if (fileSize < 4) return failed(ErrorCode::TableRead);
    const std::uint64_t plain = codec.plainLength(head.data());
    if (plain < kBucketAreaSize || fileSize - 4 > maxStreamBytes(plain) || plain > maxPlainLength(fileSize - 4))
        return failed(ErrorCode::TableRead);
    const std::optional<std::uint64_t> entries = claimedEntriesAtStart(head, codec);
    if (entries && kBucketAreaSize + std::uint64_t(kRecordSize) * *entries > plain) return failed(ErrorCode::TableRead);

    // Plain length + 256 zero bytes: what a stream leaves unwritten stays zero, and
    // the save may read 256 bytes past the last record.
    std::vector<std::uint8_t> block(std::size_t(plain) + kSlackBytes, 0);
    const RingBuffer ringBefore = codec.ring();
    BlockStreamDecoder decoder(codec, fileSize, block.data(), block.size());
    decoder.feed(head.data(), head.size());
    std::uint64_t done = head.size();
    std::vector<std::uint8_t> piece(std::size_t(std::min<std::uint64_t>(fileSize - done, kReadPiece)));
    bool cut = false;
    while (done < fileSize) {
        const std::size_t want = std::size_t(std::min<std::uint64_t>(fileSize - done, piece.size()));
        const long long got = file.readSome(piece.data(), want);
        if (got < 0) return failed(ErrorCode::TableRead);
        // A file that ends early shrank since its size was taken: a stream cut short.
        if (got == 0) {
            cut = true;
            break;
        }
        decoder.feed(piece.data(), std::size_t(got));
        done += std::uint64_t(got);
    }
    // A stream that ends before its plain length would load with the missing bytes
    // zero: records without names, which the next save would drop. It is a file cut
    // short (a copy or a write that stopped), refused like any unreadable one, before
    // the decoding counts: the ring is as it was.
    if (cut || decoder.described() < plain) {
        codec.ring() = ringBefore;
        return failed(ErrorCode::TableRead);
    }
    if (decoder.result().overflow) return failed(ErrorCode::TableRead);
    // The records must lie within the plain bytes; the 256 bytes after them then lie
    // within the block as well.
    if (kBucketAreaSize + std::uint64_t(kRecordSize) * claimedEntries(block) > plain) return failed(ErrorCode::TableRead);
    LoadResult result;
    result.table = TableImage::fromDecoded(std::move(block));
    return result;
}

}  // namespace

LoadResult loadTableFromBytes(std::vector<std::uint8_t> fileBytes, Codec& codec) {
    return decodeTable(std::move(fileBytes), codec);
}

namespace {

LoadResult readTableFile(const std::string& path, Codec& codec) {
    try {
        platform::LockedFile file = platform::LockedFile::openForReading(path);
        if (!file) {
            LoadResult result;
            result.failure = withCause(openFailure(ErrorCode::TableOpen), path, file.openError());
            return result;
        }
        LoadResult result = readAndDecode(file, codec);
        if (result.failure) result.failure = withCause(*result.failure, path, file.lastError());
        return result;
    } catch (const std::bad_alloc&) {
        return failed(ErrorCode::OutOfMemory);
    } catch (const std::length_error&) {
        return failed(ErrorCode::OutOfMemory);
    }
}

}  // namespace

void describeRefusal(Failure& failure, const RecoveryResult& recovery) {
    failure.problem = recovery.problem;
    if (recovery.outcome != Recovery::Unproven) return;
    failure.problemFile = recovery.file;
    failure.problemOwner = platform::otherOwnerOf(recovery.file);
}

LoadResult loadTableFile(const std::string& path, Codec& codec) {
    const RecoveryResult recovery = recoverStoppedSave(path);
    if (recovery.outcome == Recovery::Pending || recovery.outcome == Recovery::Unproven ||
        recovery.outcome == Recovery::Busy) {
        LoadResult result;
        if (recovery.outcome == Recovery::Busy) {
            // Another copy is saving this pair, or finishing a stopped save of it: the
            // table on disk may be about to be replaced. It is not read past that.
            result.failure = withCause(openFailure(ErrorCode::TableOpen), path, EWOULDBLOCK);
        } else {
            // The table judged: where the link leads, when the stopped save lies there.
            result.failure = withCause(
                openFailure(recovery.outcome == Recovery::Pending ? ErrorCode::SaveUnfinished : ErrorCode::SaveUnproven),
                recovery.table.empty() ? path : recovery.table, recovery.error);
            describeRefusal(*result.failure, recovery);
        }
        return result;
    }
    LoadResult result = readTableFile(path, codec);
    if (recovery.outcome == Recovery::Completed || recovery.outcome == Recovery::Discarded)
        result.settled = recovery.outcome;
    // A malformed file has no system error; the path still says which file it is.
    if (result.failure && result.failure->path.empty()) result.failure->path = path;
    return result;
}

}  // namespace archive
