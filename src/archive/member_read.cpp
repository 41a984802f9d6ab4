#include "archive/member_read.h"

#include <algorithm>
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
    const std::size_t wanted = std::size_t(std::min<std::uint64_t>(maxBytes, where.length));
    std::uint64_t fileSize = 0;
    if (const int error = platform::readSpanUnlocked(where.path, where.offset, wanted, head.bytes, fileSize)) {
        head.failure = withCause(failure, where.path, error);
        return head;
    }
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
    const Failure readFailure{ErrorCode::ContentRead, Operation::ExtractFile};
    const std::uint32_t bytesPerPixel = layout.bitsPerPixel / 8;
    const std::optional<std::uint64_t> pixelBytes = layout.pixelBytes();
    if (layout.compression != 0 || (layout.bitsPerPixel != 24 && layout.bitsPerPixel != 32) || !pixelBytes ||
        layout.pixelOffset + *pixelBytes > where.length || maxSide <= 0)
        return withCause(readFailure, where.path, 0);
    const std::uint64_t width = std::uint64_t(layout.width);
    const std::uint64_t rows = std::uint64_t(layout.height < 0 ? -layout.height : layout.height);
    const std::uint64_t longer = std::max(width, rows);
    const std::uint64_t step = std::max<std::uint64_t>(1, (longer + std::uint64_t(maxSide) - 1) / std::uint64_t(maxSide));
    picture.step = int(step);
    picture.width = int((width + step - 1) / step);
    picture.height = int((rows + step - 1) / step);
    picture.pixels.assign(std::size_t(picture.width) * std::size_t(picture.height), 0xFF000000u);

    // Whole blocks of `step` stored rows per read, about a megabyte.
    const std::uint64_t blocksPerRead = std::max<std::uint64_t>(1, (1u << 20) / (layout.rowBytes * step));
    std::vector<std::uint32_t> sums(std::size_t(picture.width) * 3);
    std::vector<std::uint32_t> counts(std::size_t(picture.width));
    std::string chunk;
    std::uint64_t fileSize = 0;
    for (std::uint64_t firstBlock = 0; firstBlock * step < rows; firstBlock += blocksPerRead) {
        const std::uint64_t firstRow = firstBlock * step;
        const std::uint64_t rowCount = std::min(rows - firstRow, blocksPerRead * step);
        const std::uint64_t at = where.offset + layout.pixelOffset + firstRow * layout.rowBytes;
        const std::size_t wanted = std::size_t(rowCount * layout.rowBytes);
        if (const int error = platform::readSpanUnlocked(where.path, at, wanted, chunk, fileSize))
            return withCause(Failure{ErrorCode::ContentOpen, Operation::ExtractFile}, where.path, error);
        if (chunk.size() != wanted) return withCause(readFailure, where.path, 0);
        for (std::uint64_t block = 0; block * step < rowCount; ++block) {
            std::fill(sums.begin(), sums.end(), 0);
            std::fill(counts.begin(), counts.end(), 0);
            const std::uint64_t blockRows = std::min(step, rowCount - block * step);
            for (std::uint64_t r = 0; r < blockRows; ++r) {
                const auto* row = reinterpret_cast<const unsigned char*>(chunk.data()) + (block * step + r) * layout.rowBytes;
                for (std::uint64_t x = 0; x < width; ++x) {
                    const unsigned char* p = row + x * bytesPerPixel;
                    const std::size_t out = std::size_t(x / step);
                    sums[out * 3] += p[2];
                    sums[out * 3 + 1] += p[1];
                    sums[out * 3 + 2] += p[0];
                    ++counts[out];
                }
            }
            // Stored rows run from the bottom unless the height is negative.
            const std::uint64_t storedBlock = firstBlock + block;
            const std::uint64_t outRow = layout.height < 0 ? storedBlock : std::uint64_t(picture.height) - 1 - storedBlock;
            std::uint32_t* target = picture.pixels.data() + outRow * std::uint64_t(picture.width);
            for (int x = 0; x < picture.width; ++x) {
                const std::uint32_t n = counts[std::size_t(x)];
                target[x] = 0xFF000000u | (sums[std::size_t(x) * 3] / n) << 16 | (sums[std::size_t(x) * 3 + 1] / n) << 8 |
                            (sums[std::size_t(x) * 3 + 2] / n);
            }
        }
    }
    return std::nullopt;
}

}  // namespace archive
