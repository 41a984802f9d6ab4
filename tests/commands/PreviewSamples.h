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

}  // namespace samples
