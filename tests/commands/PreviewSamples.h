#pragma once
// Small member contents for the preview tests: pictures written by Qt or by hand
// (Qt reads TGA but does not write it), a WAVE header, texts in Shift-JIS.

#include <QBuffer>
#include <QColor>
#include <QImage>

#include <cstdint>
#include <string>

namespace samples {

inline std::string le16(std::uint16_t v) { return std::string{char(v & 0xFF), char(v >> 8)}; }
inline std::string le32(std::uint32_t v) { return le16(std::uint16_t(v & 0xFFFF)) + le16(std::uint16_t(v >> 16)); }

// A picture of `size` in four quarters: `left` at the top left and bottom right,
// `right` at the other two, so a picture turned or mirrored looks different.
inline QImage twoColours(QSize size, QColor left, QColor right) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixelColor(x, y, (x < size.width() / 2) == (y < size.height() / 2) ? left : right);
    return image;
}

inline std::string bmp(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes.toStdString();
}

// The same BMP with its rows stored from the top (a negative height), as some tools
// write them.
inline std::string topDownBmp(const QImage& image) {
    std::string bytes = bmp(image);
    const std::uint32_t offset = std::uint32_t(static_cast<unsigned char>(bytes[10])) | std::uint32_t(static_cast<unsigned char>(bytes[11])) << 8;
    const std::size_t rowBytes = (std::size_t(image.width()) * 24 + 31) / 32 * 4;
    std::string rows;
    for (int y = image.height() - 1; y >= 0; --y) rows += bytes.substr(offset + rowBytes * std::size_t(y), rowBytes);
    bytes.replace(offset, rows.size(), rows);
    bytes.replace(22, 4, le32(std::uint32_t(-image.height())));
    return bytes;
}

// An uncompressed 24-bit TGA, rows from the bottom as the format stores them.
inline std::string tga(const QImage& image) {
    std::string bytes;
    bytes += '\0';  // no image id
    bytes += '\0';  // no colour map
    bytes += '\2';  // uncompressed true colour
    bytes += std::string(5, '\0');
    bytes += le16(0) + le16(0) + le16(std::uint16_t(image.width())) + le16(std::uint16_t(image.height()));
    bytes += char(24);
    bytes += '\0';  // origin bottom left
    for (int y = image.height() - 1; y >= 0; --y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            bytes += char(c.blue());
            bytes += char(c.green());
            bytes += char(c.red());
        }
    return bytes;
}

// A PCM WAVE file of `seconds` of silence.
inline std::string wav(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits, double seconds) {
    const std::uint16_t align = std::uint16_t(channels * bits / 8);
    const std::uint32_t dataBytes = std::uint32_t(seconds * rate) * align;
    std::string fmt = le16(1) + le16(channels) + le32(rate) + le32(rate * align) + le16(align) + le16(bits);
    std::string body = "WAVE" + std::string("fmt ") + le32(16) + fmt + "data" + le32(dataBytes) + std::string(dataBytes, '\0');
    return "RIFF" + le32(std::uint32_t(body.size())) + body;
}

// A DXT1 texture of `size` (whole blocks of 4 x 4) in the four quarters of
// twoColours, each block of one colour.
inline std::string dxt1(QSize size, QColor left, QColor right) {
    std::string bytes(128, '\0');
    bytes.replace(0, 4, "DDS ");
    bytes.replace(4, 4, le32(124));
    bytes.replace(8, 4, le32(0x1007));
    bytes.replace(12, 4, le32(std::uint32_t(size.height())));
    bytes.replace(16, 4, le32(std::uint32_t(size.width())));
    bytes.replace(76, 4, le32(32));
    bytes.replace(80, 4, le32(0x4));
    bytes.replace(84, 4, "DXT1");
    const auto rgb565 = [](QColor c) { return std::uint16_t((c.red() >> 3) << 11 | (c.green() >> 2) << 5 | c.blue() >> 3); };
    for (int by = 0; by < size.height() / 4; ++by)
        for (int bx = 0; bx < size.width() / 4; ++bx) {
            const bool first = (bx * 4 < size.width() / 2) == (by * 4 < size.height() / 2);
            bytes += le16(rgb565(first ? left : right)) + le16(0) + le32(0);
        }
    return bytes;
}

// A valid black RGB PNG of `width` x `height`, made without holding its pixels: one
// stored filter byte and zeros, deflated by hand as a literal and repeats of the
// longest match (a picture Qt holds in 32 bits a pixel, which can be larger than its
// readers take by default).
inline std::string blackPng(std::uint32_t width, std::uint32_t height) {
    std::uint32_t table[256];
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    const auto be32 = [](std::uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16 & 0xFF), char(v >> 8 & 0xFF), char(v & 0xFF)};
    };
    const auto chunk = [&](const std::string& type, const std::string& data) {
        std::uint32_t crc = 0xFFFFFFFFu;
        for (const char ch : type + data) crc = table[(crc ^ static_cast<unsigned char>(ch)) & 0xFF] ^ (crc >> 8);
        return be32(std::uint32_t(data.size())) + type + data + be32(crc ^ 0xFFFFFFFFu);
    };
    // Deflate, one block of fixed codes: bits from the lowest, codes from their top bit.
    std::string stream;
    std::uint32_t bits = 0;
    int count = 0;
    const auto put = [&](std::uint32_t value, int length) {
        bits |= value << count;
        count += length;
        while (count >= 8) {
            stream += char(bits & 0xFF);
            bits >>= 8;
            count -= 8;
        }
    };
    const auto code = [&](std::uint32_t value, int length) {
        std::uint32_t reversed = 0;
        for (int i = 0; i < length; ++i) reversed |= (value >> i & 1) << (length - 1 - i);
        put(reversed, length);
    };
    const std::uint64_t total = std::uint64_t(height) * (1 + 3 * std::uint64_t(width));
    put(1, 1);       // the last block
    put(1, 2);       // of fixed codes
    code(0x30, 8);   // the literal 0
    std::uint64_t done = 1;
    for (; total - done >= 258; done += 258) {
        code(0xC5, 8);  // length 258
        code(0, 5);     // distance 1
    }
    for (; done < total; ++done) code(0x30, 8);
    code(0, 7);  // end of block
    if (count > 0) put(0, 8 - count);
    const std::uint32_t adler = std::uint32_t(total % 65521) << 16 | 1;
    const std::string zlib = std::string("\x78\x01", 2) + stream + be32(adler);
    const std::string header = be32(width) + be32(height) + std::string("\x08\x02\x00\x00\x00", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", zlib) + chunk("IEND", "");
}

}  // namespace samples
