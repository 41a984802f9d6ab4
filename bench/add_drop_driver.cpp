// Times a whole add drop through the real main window: open an archive by dropping its
// table, drop a folder of files on it, save. Driven by bench_add_drop.sh, which also
// makes the data and times the copy tools beside it.
//
//   add_drop_driver folder  <folder> <files> <bytes>        make the folder to drop
//   add_drop_driver archive <table> <members> <bytes>       make an archive pair
//   add_drop_driver run     <table> <folder> <expected members>
//
// "run" prints one line: open_ms=… drop_ms=… save_ms=… and exits non-zero when the
// result is not what it should be. Boxes go to standard error (no display).

#include <QApplication>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QUrl>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/DialogSeam.h"
#include "app/ListSelection.h"
#include "app/MainWindow.h"
#include "app/MemberListModel.h"
#include "editor/editor.h"
#include "archive/codec.h"
#include "archive/table.h"
#include "platform/locked_file.h"
#include "platform/paths.h"

namespace {

// The codec the benchmark encodes and decodes with, as a run holds one.
archive::Codec& benchCodec() {
    static archive::Codec codec;
    return codec;
}

// Bytes that differ from file to file, so nothing can be shared or compressed away.
std::string contentFor(unsigned index, std::size_t bytes) {
    std::string content(bytes, '\0');
    std::uint32_t x = 2463534242u ^ (index * 2654435761u);
    for (std::size_t i = 0; i < bytes; ++i) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        content[i] = char(x);
    }
    return content;
}

bool writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out);
}

int makeFolder(const std::string& folder, unsigned files, std::size_t bytes) {
    if (!platform::makeFolders(folder)) return 1;
    char name[32];
    for (unsigned i = 0; i < files; ++i) {
        std::snprintf(name, sizeof name, "/new_%05u.bmp", i);
        if (!writeFile(folder + name, contentFor(i, bytes))) return 1;
    }
    return 0;
}

int makeArchive(const std::string& tablePath, unsigned members, std::size_t bytes) {
    archive::TableImage table = archive::TableImage::newEmpty();
    char name[32];
    for (unsigned i = 0; i < members; ++i) {
        std::snprintf(name, sizeof name, "member_%05u.bmp", i);
        if (!table.grow()) return 1;
        table.setStoredLength(table.append(name), std::uint32_t(bytes));
    }
    table.sortAndReindex();
    std::ofstream pack(platform::changeExtension(tablePath, ".pp"), std::ios::binary | std::ios::trunc);
    for (int i = 0; i < int(table.entryCount()); ++i) {
        table.setPackOffset(i, std::uint32_t(std::size_t(i) * bytes));
        const std::string content = contentFor(0x80000000u + unsigned(i), bytes);
        pack.write(content.data(), std::streamsize(content.size()));
    }
    const std::size_t n = table.used() + archive::kSlackBytes;
    std::vector<std::uint8_t> out(archive::lzssEncodeBound(n));
    const std::size_t size = benchCodec().encodeLzss(table.block().data(), n, out.data());
    return writeFile(tablePath, std::string(reinterpret_cast<const char*>(out.data()), size)) && pack ? 0 : 1;
}

void dropOn(MainWindow& form, const QString& path) {
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    const QPoint at = form.rect().center();
    // The application delivers a drop to the widget that accepted the drag's entry.
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&form, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&form, &drop);
}

int run(int argc, char** argv, const std::string& table, const std::string& folder, std::uint64_t expected) {
    QApplication app(argc, argv);
    HeadlessDialogSeam seam;
    MainWindow form(seam);
    form.show();
    QCoreApplication::processEvents();

    QElapsedTimer clock;
    clock.start();
    dropOn(form, QString::fromStdString(table));
    const qint64 opened = clock.elapsed();
    if (!form.editor().document().table() || form.editor().document().path() != table) {
        std::fprintf(stderr, "the dropped table did not open\n");
        return 1;
    }
    dropOn(form, QString::fromStdString(folder));
    const qint64 dropped = clock.elapsed();
    form.editor().save();
    const qint64 saved = clock.elapsed();

    const editor::Document& document = form.editor().document();
    if (document.isModified() || !document.table() || document.table()->entryCount() != expected ||
        document.table()->hasStagedFiles() || seam.errorCount() != 0) {
        std::fprintf(stderr, "the drop and save did not give %llu saved members\n", (unsigned long long)expected);
        return 1;
    }
    std::printf("open_ms=%lld drop_ms=%lld save_ms=%lld\n", (long long)opened, (long long)(dropped - opened),
                (long long)(saved - dropped));
    form.editor().closeArchive();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "folder")
        return makeFolder(argv[2], unsigned(std::strtoul(argv[3], nullptr, 10)), std::strtoul(argv[4], nullptr, 10));
    if (argc == 5 && std::string(argv[1]) == "archive")
        return makeArchive(argv[2], unsigned(std::strtoul(argv[3], nullptr, 10)), std::strtoul(argv[4], nullptr, 10));
    if (argc == 5 && std::string(argv[1]) == "run")
        return run(argc, argv, argv[2], argv[3], std::strtoull(argv[4], nullptr, 10));
    std::fprintf(stderr,
                 "usage: add_drop_driver folder <folder> <files> <bytes>\n"
                 "       add_drop_driver archive <table> <members> <bytes>\n"
                 "       add_drop_driver run <table> <folder> <expected members>\n");
    return 2;
}
