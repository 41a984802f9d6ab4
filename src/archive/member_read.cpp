#include "archive/member_read.h"

#include <algorithm>
#include <climits>
#include <optional>

#include "platform/locked_file.h"

namespace archive {
namespace {

Failure readFailure(ErrorCode code, const std::string& path, int systemError) {
    return withCause(Failure{code, Operation::ExtractFile}, path, systemError);
}

// The file of a member, open for a look (shared, no lock), and for a member of the
// pack only while it is the pack the table describes.
class LookedAtFile {
public:
    explicit LookedAtFile(const MemberLocation& where) : where_(where) {}

    // Opens the file and takes its size: ContentOpen, or SourceChanged for a pack
    // that is another file than the one the table describes.
    MaybeFailure open() {
        if (where_.path.empty()) return readFailure(ErrorCode::ContentOpen, std::string(), 0);
        file_ = platform::LockedFile::openSharedForReading(where_.path);
        if (!file_) {
            if (where_.staged) return readFailure(ErrorCode::ContentOpen, where_.path, file_.openError());
            return packOpenFailure(where_.path, where_.packIdentity, file_.openError());
        }
        if (MaybeFailure changed = stillThePack()) return changed;
        const long long size = file_.size();
        if (size < 0) return readFailure(ErrorCode::ContentOpen, where_.path, file_.lastError());
        size_ = std::uint64_t(size);
        return std::nullopt;
    }
    // SourceChanged when the open file is no longer the pack the table describes
    // (written to since it was loaded, or never it); nothing for a staged file.
    MaybeFailure stillThePack() const {
        if (where_.staged || platform::identityOf(file_) == where_.packIdentity) return std::nullopt;
        return readFailure(ErrorCode::SourceChanged, where_.path, 0);
    }
    std::uint64_t size() const { return size_; }
    // At most `count` bytes from `offset` of the file (fewer only where it ends):
    // 0, or the errno of the failed seek or read.
    int read(std::uint64_t offset, std::size_t count, std::string& bytes) {
        return platform::readSpan(file_, size_, offset, count, bytes);
    }

private:
    const MemberLocation& where_;
    platform::LockedFile file_;
    std::uint64_t size_ = 0;
};

}  // namespace

Failure packOpenFailure(const std::string& path, const platform::FileIdentity& loaded, int openError) {
    // Another program's pack renamed into the name in the moment of the open makes the
    // open give up (the file at the name is not the one opened); the user is told what
    // happened, not that the pack is in use.
    const platform::FileIdentity now = platform::identityOf(path);
    if (loaded.exists && now.exists && now != loaded) return readFailure(ErrorCode::SourceChanged, path, 0);
    return readFailure(ErrorCode::ContentOpen, path, openError);
}

MemberHead readMemberHead(const MemberLocation& where, std::size_t maxBytes) {
    MemberHead head;
    head.length = where.length;
    LookedAtFile file(where);
    if (MaybeFailure failure = file.open()) {
        head.failure = failure;
        return head;
    }
    if (where.offset + where.length > file.size()) {
        head.failure =
            readFailure(where.staged ? ErrorCode::ContentRead : ErrorCode::MemberOutsidePack, where.path, 0);
        return head;
    }
    const std::size_t wanted = std::size_t(std::min<std::uint64_t>(maxBytes, where.length));
    if (const int error = file.read(where.offset, wanted, head.bytes)) {
        head.failure = readFailure(ErrorCode::ContentOpen, where.path, error);
        return head;
    }
    if (head.bytes.size() != wanted) {
        // The file got shorter while it was read.
        head.bytes.clear();
        head.failure = readFailure(ErrorCode::ContentRead, where.path, 0);
        return head;
    }
    // Written to while it was read: the bytes may be the new pack's.
    if (MaybeFailure changed = file.stillThePack()) {
        head.bytes.clear();
        head.failure = changed;
    }
    return head;
}

MaybeFailure readPlainBitmapShrunk(const MemberLocation& where, const BitmapLayout& layout, int maxSide,
                                   ShrunkPicture& picture) {
    LookedAtFile file(where);
    if (MaybeFailure failure = file.open()) return failure;
    const MemberSpanReader read = [&](std::uint64_t offset, std::size_t count, std::string& bytes) {
        return file.read(where.offset + offset, count, bytes);
    };
    if (MaybeFailure failure = shrinkPlainBitmap(layout, where.length, maxSide, kShrinkReadBytes, read, where.path, picture))
        return failure;
    if (MaybeFailure changed = file.stillThePack()) {
        picture = ShrunkPicture();
        return changed;
    }
    return std::nullopt;
}

MaybeFailure shrinkPlainBitmap(const BitmapLayout& layout, std::uint64_t length, int maxSide, std::size_t readBytes,
                               const MemberSpanReader& read, const std::string& path, ShrunkPicture& picture) {
    const Failure readFailure{ErrorCode::ContentRead, Operation::ExtractFile};
    const std::uint64_t bytesPerPixel = layout.bitsPerPixel / 8;
    const std::optional<std::uint64_t> pixelBytes = layout.pixelBytes();
    const std::uint64_t width = layout.width > 0 ? std::uint64_t(layout.width) : 0;
    // The order matters: the depth test comes before the division, since a depth below 8 gives
    // zero bytes per pixel, and the pixel size is held to the length before the subtraction, which
    // would otherwise wrap. With length 1000 and 900 pixel bytes, the offset may be at most 100.
    if (layout.compression != 0 || (layout.bitsPerPixel != 24 && layout.bitsPerPixel != 32) || width == 0 ||
        layout.rowBytes / bytesPerPixel < width || !pixelBytes || *pixelBytes > length ||
        layout.pixelOffset > length - *pixelBytes || maxSide <= 0)
        return withCause(readFailure, path, 0);
    const std::uint64_t rows = layout.rowCount();
    const std::uint64_t longer = std::max(width, rows);
    if (longer > std::uint64_t(INT_MAX)) return withCause(readFailure, path, 0);
    const std::uint64_t side = std::uint64_t(maxSide);
    // Rounded up so the longer side fits: 1000 pixels into 300 gives step 4 and 250 pixels, where
    // step 3 would give 334.
    const std::uint64_t step = std::max<std::uint64_t>(1, longer / side + (longer % side != 0));
    picture.step = int(step);
    picture.width = int(width / step + (width % step != 0));
    picture.height = int(rows / step + (rows % step != 0));
    // Starts as opaque black; after a failed read, the rows not yet reached stay so.
    picture.pixels.assign(std::size_t(picture.width) * std::size_t(picture.height), 0xFF000000u);

    std::string chunk;
    // Every read reuses `chunk`, so its pixels must be summed before the next one. A short read
    // may come without an error, hence the size check.
    auto readSpan = [&](std::uint64_t offset, std::uint64_t count) -> MaybeFailure {
        if (const int error = read(offset, std::size_t(count), chunk))
            return withCause(Failure{ErrorCode::ContentOpen, Operation::ExtractFile}, path, error);
        if (chunk.size() != count) return withCause(readFailure, path, 0);
        return std::nullopt;
    };
    // The colour sums of the block of `step` stored rows under way, one triple per
    // picture column: 64 bits, since a block of a large picture shrunk to a few pixels
    // holds more than 2^32 / 255 pixels.
    std::vector<std::uint64_t> sums(std::size_t(picture.width) * 3);
    std::uint64_t blockRows = 0;
    auto addPixels = [&](const char* bytes, std::uint64_t firstPixel, std::uint64_t count) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes);
        for (std::uint64_t x = firstPixel; x < firstPixel + count; ++x, p += bytesPerPixel) {
            // Evaluated left to right: with step 4, pixel 9 belongs to column 2, whose sums start
            // at index 6. The file stores blue first, so p[2] is red.
            std::uint64_t* sum = sums.data() + x / step * 3;
            sum[0] += p[2];
            sum[1] += p[1];
            sum[2] += p[0];
        }
    };
    auto endRow = [&](std::uint64_t storedRow) {
        ++blockRows;
        // The last block may have fewer than `step` rows and is closed by the final row instead.
        if (blockRows < step && storedRow + 1 < rows) return;
        // Stored rows run from the bottom unless the height is negative.
        const std::uint64_t block = storedRow / step;
        // With 10 rows and step 4, the picture has 3 rows; stored bottom-up, block 0 goes to row 2
        // and the short last block to row 0.
        const std::uint64_t outRow = layout.height < 0 ? block : std::uint64_t(picture.height) - 1 - block;
        std::uint32_t* target = picture.pixels.data() + outRow * std::uint64_t(picture.width);
        for (std::uint64_t x = 0; x < std::uint64_t(picture.width); ++x) {
            // Counts the pixels really summed: at width 10 and step 4 the last column covers 2 per
            // row. Dividing by the full block would darken the edges.
            const std::uint64_t n = std::min(step, width - x * step) * blockRows;
            const std::uint64_t* sum = sums.data() + x * 3;
            target[x] = 0xFF000000u | std::uint32_t(sum[0] / n) << 16 | std::uint32_t(sum[1] / n) << 8 | std::uint32_t(sum[2] / n);
        }
        std::fill(sums.begin(), sums.end(), 0);
        blockRows = 0;
    };

    for (std::uint64_t row = 0; row < rows;) {
        const std::uint64_t rowStart = layout.pixelOffset + row * layout.rowBytes;
        if (layout.rowBytes <= readBytes) {
            // Whole rows per read.
            const std::uint64_t count = std::min<std::uint64_t>(readBytes / layout.rowBytes, rows - row);
            if (MaybeFailure failure = readSpan(rowStart, count * layout.rowBytes)) return failure;
            for (std::uint64_t r = 0; r < count; ++r) {
                addPixels(chunk.data() + r * layout.rowBytes, 0, width);
                endRow(row + r);
            }
            row += count;
        } else {
            // A row longer than a read: in parts of whole pixels, its padding left out.
            const std::uint64_t part = std::max<std::uint64_t>(1, readBytes / bytesPerPixel);
            // Reads of 1000 bytes with 3-byte pixels take 333 pixels each, so none is split. The
            // row is ended only after all its parts are summed.
            for (std::uint64_t x = 0; x < width; x += part) {
                const std::uint64_t count = std::min(part, width - x);
                if (MaybeFailure failure = readSpan(rowStart + x * bytesPerPixel, count * bytesPerPixel)) return failure;
                addPixels(chunk.data(), x, count);
            }
            endRow(row);
            ++row;
        }
    }
    return std::nullopt;
}

MaybeFailure readDdsShrunk(const MemberLocation& where, const DdsLayout& layout, int maxSide, ShrunkPicture& picture) {
    LookedAtFile file(where);
    if (MaybeFailure failure = file.open()) return failure;
    const MemberSpanReader read = [&](std::uint64_t offset, std::size_t count, std::string& bytes) {
        return file.read(where.offset + offset, count, bytes);
    };
    if (MaybeFailure failure = shrinkDds(layout, where.length, maxSide, kShrinkReadBytes, read, where.path, picture))
        return failure;
    if (MaybeFailure changed = file.stillThePack()) {
        picture = ShrunkPicture();
        return changed;
    }
    return std::nullopt;
}

MaybeFailure shrinkDds(const DdsLayout& layout, std::uint64_t length, int maxSide, std::size_t readBytes,
                       const MemberSpanReader& read, const std::string& path, ShrunkPicture& picture) {
    const Failure readFailure{ErrorCode::ContentRead, Operation::ExtractFile};
    const std::uint64_t width = layout.width;
    const std::uint64_t height = layout.height;
    const std::uint64_t rows = layout.rowCount();
    if (width == 0 || height == 0 || layout.rowBytes == 0 || maxSide <= 0 || layout.pixelOffset > length ||
        rows > (length - layout.pixelOffset) / layout.rowBytes)
        return withCause(readFailure, path, 0);
    const std::uint64_t side = std::uint64_t(maxSide);
    const std::uint64_t longer = std::max(width, height);
    const std::uint64_t step = std::max<std::uint64_t>(1, longer / side + (longer % side != 0));
    picture.step = int(step);
    picture.width = int(width / step + (width % step != 0));
    picture.height = int(height / step + (height % step != 0));
    picture.pixels.assign(std::size_t(picture.width) * std::size_t(picture.height), 0xFF000000u);

    // Whole stored rows per read: at least one, however long.
    const std::uint64_t rowsPerRead = std::max<std::uint64_t>(1, readBytes / layout.rowBytes);
    std::string chunk;
    std::vector<std::uint32_t> decoded(std::size_t(width) * layout.pixelRowsPerRow);
    std::vector<std::uint64_t> sums(std::size_t(picture.width) * 3);
    std::uint64_t blockRows = 0;
    std::uint64_t pixelRow = 0;
    auto endPixelRow = [&] {
        ++blockRows;
        ++pixelRow;
        if (blockRows < step && pixelRow < height) return;
        std::uint32_t* target = picture.pixels.data() + (pixelRow - 1) / step * std::uint64_t(picture.width);
        for (std::uint64_t x = 0; x < std::uint64_t(picture.width); ++x) {
            const std::uint64_t n = std::min(step, width - x * step) * blockRows;
            const std::uint64_t* sum = sums.data() + x * 3;
            target[x] = 0xFF000000u | std::uint32_t(sum[0] / n) << 16 | std::uint32_t(sum[1] / n) << 8 | std::uint32_t(sum[2] / n);
        }
        std::fill(sums.begin(), sums.end(), 0);
        blockRows = 0;
    };
    for (std::uint64_t row = 0; row < rows;) {
        const std::uint64_t count = std::min(rowsPerRead, rows - row);
        if (const int error = read(layout.pixelOffset + row * layout.rowBytes, std::size_t(count * layout.rowBytes), chunk))
            return withCause(Failure{ErrorCode::ContentOpen, Operation::ExtractFile}, path, error);
        if (chunk.size() != count * layout.rowBytes) return withCause(readFailure, path, 0);
        for (std::uint64_t r = 0; r < count; ++r) {
            decodeDdsRow(layout, reinterpret_cast<const unsigned char*>(chunk.data()) + r * layout.rowBytes, decoded.data());
            for (std::uint32_t y = 0; y < layout.pixelRowsPerRow && pixelRow < height; ++y) {
                const std::uint32_t* p = decoded.data() + std::uint64_t(y) * width;
                for (std::uint64_t x = 0; x < width; ++x) {
                    std::uint64_t* sum = sums.data() + x / step * 3;
                    sum[0] += p[x] >> 16 & 0xFF;
                    sum[1] += p[x] >> 8 & 0xFF;
                    sum[2] += p[x] & 0xFF;
                }
                endPixelRow();
            }
        }
        row += count;
    }
    return std::nullopt;
}

}  // namespace archive
