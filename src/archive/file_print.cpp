/*
 * Reduces files to short prints that can be compared later. Everything goes through ByteDigest:
 * add() folds whole 32-byte stripes into four lanes and holds back the rest, and value() mixes
 * lanes, leftover and length into one number. The content prints feed it a whole file, by path or
 * through an open file, while the version stamp feeds it a small file whole or sixteen spans of a
 * larger one. All three readers give up with EAGAIN when the size they see does not hold still.
 */
#include "archive/file_print.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <new>

#include "platform/file_identity.h"

namespace archive {
namespace {

// Changing any of these, or a rotation below, changes the digests, so those already on disk would
// no longer match.
constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;
constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9ull;
constexpr std::uint64_t kPrime4 = 0x85EBCA77C2B2AE63ull;
constexpr std::uint64_t kPrime5 = 0x27D4EB2F165667C5ull;

// The pieces in which files are read for their content print.
constexpr std::size_t kReadPiece = std::size_t(4) << 20;
// A version stamp's spans: files up to kStampSpans * kStampSpanBytes are read whole.
constexpr std::uint64_t kStampSpans = 16;
constexpr std::uint64_t kStampSpanBytes = 4096;

// bits must lie in 1 to 63: 0 or 64 would shift by the full width, which is undefined.
std::uint64_t rotateLeft(std::uint64_t value, int bits) { return (value << bits) | (value >> (64 - bits)); }

// Little-endian loads, whatever the machine's byte order (the digests are written to
// disk and compared across builds).
std::uint64_t load64(const unsigned char* bytes) {
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = value << 8 | bytes[i];
    return value;
}

std::uint64_t load32(const unsigned char* bytes) {
    return std::uint64_t(bytes[0]) | std::uint64_t(bytes[1]) << 8 | std::uint64_t(bytes[2]) << 16 |
           std::uint64_t(bytes[3]) << 24;
}

std::uint64_t mixIn(std::uint64_t lane, std::uint64_t word) {
    lane += word * kPrime2;
    lane = rotateLeft(lane, 31);
    return lane * kPrime1;
}

std::uint64_t mergeLane(std::uint64_t hash, std::uint64_t lane) {
    hash ^= mixIn(0, lane);
    return hash * kPrime1 + kPrime4;
}

void addStripe(std::uint64_t (&lanes)[4], const unsigned char* stripe) {
    for (int i = 0; i < 4; ++i) lanes[i] = mixIn(lanes[i], load64(stripe + 8 * i));
}

// Drops what is below 100 ns, so 1 s and 250 ns give 10000002.
std::int64_t hundredNanoseconds(std::int64_t seconds, std::int64_t nanoseconds) {
    return seconds * 10000000 + nanoseconds / 100;
}

}  // namespace

// The starting lanes of xxHash64 with seed 0; 0 - kPrime1 wraps as unsigned.
ByteDigest::ByteDigest() : lanes_{kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1} {}

// Leaves fewer than 32 bytes pending, whatever the piece size. With 20 pending, a piece of 50
// gives 12 to finish the stripe, 32 go straight from the input and 6 are kept.
void ByteDigest::add(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    total_ += size;
    if (pendingSize_ != 0) {
        const std::size_t taken = std::min(size, sizeof pending_ - pendingSize_);
        std::copy(bytes, bytes + taken, pending_ + pendingSize_);
        pendingSize_ += taken;
        bytes += taken;
        size -= taken;
        if (pendingSize_ < sizeof pending_) return;
        addStripe(lanes_, pending_);
        pendingSize_ = 0;
    }
    for (; size >= sizeof pending_; bytes += sizeof pending_, size -= sizeof pending_) addStripe(lanes_, bytes);
    std::copy(bytes, bytes + size, pending_);
    pendingSize_ = size;
}

// Changes no member, so it can be asked midway and add() may go on afterwards.
std::uint64_t ByteDigest::value() const {
    std::uint64_t hash;
    // Below 32 bytes no stripe was ever mixed, so lane 2 still holds its starting 0.
    if (total_ >= sizeof pending_) {
        hash = rotateLeft(lanes_[0], 1) + rotateLeft(lanes_[1], 7) + rotateLeft(lanes_[2], 12) + rotateLeft(lanes_[3], 18);
        for (const std::uint64_t lane : lanes_) hash = mergeLane(hash, lane);
    } else {
        hash = lanes_[2] + kPrime5;
    }
    hash += total_;
    std::size_t at = 0;
    // The leftover goes in as 8-byte words, then at most one 4-byte word, then single bytes: 31
    // bytes make three words, one half word and three bytes.
    for (; at + 8 <= pendingSize_; at += 8) {
        hash ^= mixIn(0, load64(pending_ + at));
        hash = rotateLeft(hash, 27) * kPrime1 + kPrime4;
    }
    if (at + 4 <= pendingSize_) {
        hash ^= load32(pending_ + at) * kPrime1;
        hash = rotateLeft(hash, 23) * kPrime2 + kPrime3;
        at += 4;
    }
    for (; at < pendingSize_; ++at) {
        hash ^= pending_[at] * kPrime5;
        hash = rotateLeft(hash, 11) * kPrime1;
    }
    hash ^= hash >> 33;
    hash *= kPrime2;
    hash ^= hash >> 29;
    hash *= kPrime3;
    hash ^= hash >> 32;
    return hash;
}

std::uint64_t digestOf(const std::string& bytes) {
    ByteDigest digest;
    digest.add(bytes.data(), bytes.size());
    return digest.value();
}

std::optional<ContentPrint> contentPrintOf(const std::string& path, int& error) {
    ByteDigest digest;
    std::string bytes;
    std::uint64_t size = 0;
    std::uint64_t offset = 0;
    bool sized = false;
    for (;;) {
        std::uint64_t seen = 0;
        if ((error = platform::readSpanUnlocked(path, offset, kReadPiece, bytes, seen)) != 0) return std::nullopt;
        // The first read fixes the size; an empty file passes with due 0 and ends after this one
        // round.
        if (!sized) {
            size = seen;
            sized = true;
        }
        // Each piece must see the size the first one saw, and get every byte it asked
        // for up to that size: otherwise the file changed while it was read.
        const std::uint64_t due = std::min<std::uint64_t>(kReadPiece, size - offset);
        if (seen != size || bytes.size() != due) {
            error = EAGAIN;
            return std::nullopt;
        }
        digest.add(bytes.data(), bytes.size());
        offset += bytes.size();
        if (offset == size) break;
    }
    error = 0;
    return ContentPrint{size, digest.value()};
}

std::optional<ContentPrint> contentPrintOf(platform::LockedFile& file, int& error) {
    const long long size = file.size();
    if (size < 0 || !file.seekTo(0)) {
        // A nullopt must carry a reason, so EBADF stands in when the file reports none.
        error = file.lastError() != 0 ? file.lastError() : EBADF;
        return std::nullopt;
    }
    const std::size_t bufferSize = std::size_t(std::min<long long>(std::max<long long>(size, 1), kReadPiece));
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[bufferSize]);
    if (!buffer) {
        error = ENOMEM;
        return std::nullopt;
    }
    ByteDigest digest;
    std::uint64_t total = 0;
    for (;;) {
        const long long got = file.readSome(buffer.get(), bufferSize);
        if (got < 0) {
            error = file.lastError();
            return std::nullopt;
        }
        if (got == 0) break;
        digest.add(buffer.get(), std::size_t(got));
        total += std::uint64_t(got);
    }
    // The bytes read and the size asked again must both match the first size, which catches growth
    // or truncation during the read.
    if (total != std::uint64_t(size) || file.size() != size) {
        error = EAGAIN;
        return std::nullopt;
    }
    error = 0;
    return ContentPrint{total, digest.value()};
}

std::optional<VersionStamp> versionStampOf(const std::string& path, int& error) {
    const platform::FileIdentity before = platform::identityOf(path);
    if (!before.exists) {
        error = ENOENT;
        return std::nullopt;
    }
    VersionStamp stamp;
    stamp.size = before.size;
    stamp.written = hundredNanoseconds(before.modifiedSeconds, before.modifiedNanoseconds);
    ByteDigest digest;
    const bool whole = stamp.size <= kStampSpans * kStampSpanBytes;
    const std::uint64_t spans = whole ? 1 : kStampSpans;
    const std::uint64_t spanBytes = whole ? stamp.size : kStampSpanBytes;
    std::string bytes;
    for (std::uint64_t i = 0; i < spans; ++i) {
        // Spreads the starts so that the last span ends at the file's end: for 100000 bytes they
        // are 0, 6393, 12787 and so on up to 95904. A file read whole has one span, and taking 0
        // for it avoids dividing by spans - 1 = 0.
        const std::uint64_t offset = whole ? 0 : i * (stamp.size - spanBytes) / (spans - 1);
        std::uint64_t seen = 0;
        if ((error = platform::readSpanUnlocked(path, offset, std::size_t(spanBytes), bytes, seen)) != 0)
            return std::nullopt;
        if (seen != stamp.size || bytes.size() != spanBytes) {
            error = EAGAIN;
            return std::nullopt;
        }
        digest.add(bytes.data(), bytes.size());
    }
    stamp.spans = digest.value();
    // A rewrite that keeps the size would pass the checks in the loop, so the write time is
    // compared again too.
    const platform::FileIdentity after = platform::identityOf(path);
    if (after.size != before.size || after.modifiedSeconds != before.modifiedSeconds ||
        after.modifiedNanoseconds != before.modifiedNanoseconds) {
        error = EAGAIN;
        return std::nullopt;
    }
    error = 0;
    return stamp;
}

}  // namespace archive
