/*
 * Reads a member's bytes from the file its location names, either just the first ones or a whole
 * uncompressed bitmap averaged down to a small picture. The bitmap is streamed: each span read is
 * added to colour sums per picture column, and each finished block of rows is divided into one
 * picture row. Memory therefore depends on the read size and the small picture, not on the bitmap.
 * The bytes come through a function argument, so the shrinking does not depend on where they are
 * stored.
 */
#include "archive/member_read.h"

#include <algorithm>
#include <climits>
#include <optional>

#include "platform/locked_file.h"

namespace archive {

MemberHead readMemberHead(const MemberLocation& where, std::size_t maxBytes) {
    MemberHead head;
    head.length = where.length;
    const Failure failure{ErrorCode::ContentOpen, Operation::ExtractFile};
    if (where.path.empty()) {
        head.failure = failure;
        return head;
    }
    // The minimum is taken in 64 bits, so a huge length is not cut down before it is compared.
    const std::size_t wanted = std::size_t(std::min<std::uint64_t>(maxBytes, where.length));
    std::uint64_t fileSize = 0;
    if (const int error = platform::readSpanUnlocked(where.path, where.offset, wanted, head.bytes, fileSize)) {
        head.failure = withCause(failure, where.path, error);
        return head;
    }
    // The whole member must fit, not just its head: offset 100 and length 50 fail in a 120-byte
    // file even if 10 bytes were wanted and read.
    if (where.offset + where.length > fileSize) {
        head.bytes.clear();
        head.failure = withCause(
            Failure{where.staged ? ErrorCode::ContentRead : ErrorCode::MemberOutsidePack, Operation::ExtractFile},
            where.path, 0);
        return head;
    }
    if (head.bytes.size() != wanted) {
        // The file got shorter while it was read.
        head.bytes.clear();
        head.failure = withCause(Failure{ErrorCode::ContentRead, Operation::ExtractFile}, where.path, 0);
    }
    return head;
}

MaybeFailure readPlainBitmapShrunk(const MemberLocation& where, const BitmapLayout& layout, int maxSide,
                                   ShrunkPicture& picture) {
    std::uint64_t fileSize = 0;
    // The shrinker counts offsets from the member's start; the member's place in the file is added
    // here.
    const MemberSpanReader read = [&](std::uint64_t offset, std::size_t count, std::string& bytes) {
        return platform::readSpanUnlocked(where.path, where.offset + offset, count, bytes, fileSize);
    };
    return shrinkPlainBitmap(layout, where.length, maxSide, kShrinkReadBytes, read, where.path, picture);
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

}  // namespace archive
