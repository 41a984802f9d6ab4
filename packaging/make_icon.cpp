// Renders the program's icon (resources/morapack.xpm, 32 x 32 pixel art) at build time:
//   make_icon SOURCE.xpm OUTPUT.png SIZE          one PNG for the icon theme
//   make_icon SOURCE.xpm OUTPUT.ico SIZE...       a Windows icon holding every size
// Larger sizes are scaled by whole pixels, so the art stays crisp; smaller ones are
// averaged, so no line of the art is dropped.
//
// In the .ico the sizes below 256 are 32-bit bitmaps with their mask, as every version
// of Windows and every resource tool reads them; 256 is a PNG, as Windows keeps its
// large icons since Vista.

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

QImage rendered(const QImage& art, int size) {
    const Qt::TransformationMode mode = size < art.width() ? Qt::SmoothTransformation : Qt::FastTransformation;
    return art.scaled(size, size, Qt::KeepAspectRatio, mode).convertToFormat(QImage::Format_ARGB32);
}

void appendLe16(QByteArray& bytes, unsigned value) {
    bytes.append(char(value & 0xFF));
    bytes.append(char((value >> 8) & 0xFF));
}

void appendLe32(QByteArray& bytes, std::uint32_t value) {
    appendLe16(bytes, value & 0xFFFF);
    appendLe16(bytes, value >> 16);
}

QByteArray pngOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// An icon image as Windows keeps it in a .ico: a bitmap header of twice the height (the
// colour rows and the mask rows), the rows bottom-up in BGRA, then the mask, one bit a
// pixel (set where the pixel is transparent), each row padded to 32 bits.
QByteArray bitmapOf(const QImage& image) {
    const int width = image.width();
    const int height = image.height();
    const int maskRowBytes = ((width + 31) / 32) * 4;
    QByteArray bytes;
    appendLe32(bytes, 40);  // BITMAPINFOHEADER
    appendLe32(bytes, std::uint32_t(width));
    appendLe32(bytes, std::uint32_t(2 * height));
    appendLe16(bytes, 1);   // planes
    appendLe16(bytes, 32);  // bits a pixel
    appendLe32(bytes, 0);   // BI_RGB
    appendLe32(bytes, std::uint32_t(width * height * 4 + maskRowBytes * height));
    for (int i = 0; i < 4; ++i) appendLe32(bytes, 0);  // resolution, colours
    for (int y = height - 1; y >= 0; --y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            bytes.append(char(qBlue(row[x])));
            bytes.append(char(qGreen(row[x])));
            bytes.append(char(qRed(row[x])));
            bytes.append(char(qAlpha(row[x])));
        }
    }
    for (int y = height - 1; y >= 0; --y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        QByteArray mask(maskRowBytes, '\0');
        for (int x = 0; x < width; ++x)
            if (qAlpha(row[x]) == 0) mask[x / 8] = char(mask[x / 8] | (0x80 >> (x % 8)));
        bytes.append(mask);
    }
    return bytes;
}

// ICONDIR, one ICONDIRENTRY a size, then the images.
QByteArray iconFileOf(const QImage& art, const std::vector<int>& sizes) {
    std::vector<QByteArray> images;
    for (const int size : sizes) {
        const QImage image = rendered(art, size);
        images.push_back(size >= 256 ? pngOf(image) : bitmapOf(image));
    }
    QByteArray bytes;
    appendLe16(bytes, 0);
    appendLe16(bytes, 1);  // an icon, not a cursor
    appendLe16(bytes, unsigned(sizes.size()));
    std::uint32_t offset = std::uint32_t(6 + 16 * sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const unsigned side = sizes[i] >= 256 ? 0 : unsigned(sizes[i]);  // 0 stands for 256
        bytes.append(char(side));
        bytes.append(char(side));
        bytes.append('\0');  // no palette
        bytes.append('\0');
        appendLe16(bytes, 1);
        appendLe16(bytes, 32);
        appendLe32(bytes, std::uint32_t(images[i].size()));
        appendLe32(bytes, offset);
        offset += std::uint32_t(images[i].size());
    }
    for (const QByteArray& image : images) bytes.append(image);
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    const QString output = argc >= 3 ? QString::fromLocal8Bit(argv[2]) : QString();
    const bool icon = output.endsWith(".ico", Qt::CaseInsensitive);
    std::vector<int> sizes;
    for (int i = 3; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    bool sizesGood = !sizes.empty() && (icon || sizes.size() == 1);
    for (const int size : sizes) sizesGood = sizesGood && size > 0 && size <= 256;
    if (!sizesGood) {
        std::fprintf(stderr, "usage: make_icon SOURCE.xpm OUTPUT.png SIZE\n"
                             "       make_icon SOURCE.xpm OUTPUT.ico SIZE...   (sizes up to 256)\n");
        return 2;
    }
    QImage art(QString::fromLocal8Bit(argv[1]));
    if (art.isNull()) {
        std::fprintf(stderr, "make_icon: cannot read %s\n", argv[1]);
        return 1;
    }
    art = art.convertToFormat(QImage::Format_ARGB32);
    bool written = false;
    if (icon) {
        QFile file(output);
        const QByteArray bytes = iconFileOf(art, sizes);
        written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
    } else {
        written = rendered(art, sizes[0]).save(output, "PNG");
    }
    if (!written) {
        std::fprintf(stderr, "make_icon: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
