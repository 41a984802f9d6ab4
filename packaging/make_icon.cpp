// Renders the program's icon (resources/morapack.xpm, 32 x 32 pixel art) as PNG files
// for the icon theme at build time: make_icon SOURCE.xpm OUTPUT.png SIZE.
// Larger sizes are scaled by whole pixels, so the art stays crisp.

#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_icon SOURCE.xpm OUTPUT.png SIZE\n");
        return 2;
    }
    const int size = std::atoi(argv[3]);
    QImage image(QString::fromLocal8Bit(argv[1]));
    if (image.isNull() || size <= 0) {
        std::fprintf(stderr, "make_icon: cannot read %s\n", argv[1]);
        return 1;
    }
    image = image.convertToFormat(QImage::Format_ARGB32).scaled(size, size, Qt::KeepAspectRatio, Qt::FastTransformation);
    if (!image.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "make_icon: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
