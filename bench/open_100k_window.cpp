// Times the Open command on a large archive in the real main window, on whatever Qt
// platform is set (offscreen in bench/open_100k.sh): from the click on Open until the
// member list has been painted.
//
//   open_100k_window make <table.tbl> <count> [literal]
//                                               writes an archive pair of <count> members,
//                                               its table LZSS-encoded, or in the literal
//                                               form (as 再圧縮実行=0 saves it)
//   open_100k_window names <count>              prints the member names, one a line
//   open_100k_window commands <table.tbl>       opens it, then prints the milliseconds the
//                                               window is held by Select all, Invert,
//                                               Select matching "*.bmp", and Delete of
//                                               every second member
//   open_100k_window idle -                     shows the window without an archive, paints
//                                               it once and ends (for its peak memory)
//   open_100k_window open <table.tbl>           opens it once and prints the milliseconds,
//                                               the member count, and the milliseconds of a
//                                               page down, a jump to the end and a click
//
// Both modes build the window first, so the table is encoded and decoded with the same
// codec settings (those of the settings file in MORAPACK_HOME).

#include <QApplication>
#include <QElapsedTimer>
#include <QDialog>
#include <QEvent>
#include <QItemSelection>
#include <QLineEdit>
#include <QTimer>
#include <QPushButton>
#include <QTest>

#include <algorithm>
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
#include "app/MemberListView.h"
#include "archive/codec.h"
#include "archive/table.h"

namespace {

// The codec the benchmark encodes and decodes with, as a run holds one.
archive::Codec& benchCodec() {
    static archive::Codec codec;
    return codec;
}

// Answers the open dialog with one path; any message box is a failure of the run.
class BenchSeam : public DialogSeam {
public:
    QString chosen;
    int boxes = 0;
    Answer messageBox(QWidget*, const QString& text, const QString& title, Icon, Buttons) override {
        std::fprintf(stderr, "%s: %s\n", title.toUtf8().constData(), text.toUtf8().constData());
        ++boxes;
        return Answer::No;
    }
    QStringList openFiles(QWidget*, const FileDialog&) override { return {chosen}; }
    QString showSaveDialog(QWidget*, const FileDialog&) override { return {}; }
    bool interactive() const override { return true; }
};

// Counts the paint events of the list's viewport.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// Member names in the mix a game's archive has: several folders' worth of prefixes,
// mixed letter case, numbers, so the list's case-insensitive order has work to do.
std::string memberName(int i) {
    static const char* const kPrefixes[] = {"tex_", "Mesh_", "snd_", "MOV_", "ui_", "Chr"};
    static const char* const kSuffixes[] = {".bmp", ".tga", ".x", ".xan", ".wav", ".fam"};
    const unsigned scrambled = unsigned(i) * 2654435761u;
    char name[64];
    std::snprintf(name, sizeof name, "%s%08x_%d%s", kPrefixes[scrambled % 6], scrambled, i, kSuffixes[(scrambled >> 8) % 6]);
    return name;
}

int makeArchive(const std::string& tablePath, int count, bool literal) {
    // The records are laid out directly: appending 100,000 members one by one would
    // move the growing block thousands of times, which is the add command's cost, not
    // what this measures.
    std::vector<std::uint8_t> block(archive::kBucketAreaSize + std::size_t(archive::kRecordSize) * count + archive::kSlackBytes);
    archive::writeLe32(block.data() + 4, std::uint32_t(count));  // sortAndReindex spreads them over the buckets
    for (int i = 0; i < count; ++i) {
        std::uint8_t* record = block.data() + archive::kBucketAreaSize + std::size_t(archive::kRecordSize) * i;
        archive::writeLe32(record, archive::kRecordSize);
        archive::writeLe32(record + 8, 100 + std::uint32_t(i % 5000));
        const std::string name = memberName(i);
        std::copy(name.begin(), name.end(), record + 16);
    }
    archive::TableImage table = archive::TableImage::fromDecoded(std::move(block));
    table.sortAndReindex();
    std::uint32_t offset = 0;
    for (int i = 0; i < count; ++i) {
        table.setPackOffset(i, offset);
        offset += table.storedLength(i);
    }
    const std::size_t n = table.used() + archive::kSlackBytes;
    std::vector<std::uint8_t> out(std::max(archive::lzssEncodeBound(n), archive::literalEncodeBound(n)));
    const std::size_t size = literal ? benchCodec().encodeLiteral(table.block().data(), n, out.data())
                                     : benchCodec().encodeLzss(table.block().data(), n, out.data());
    std::ofstream(tablePath, std::ios::binary).write(reinterpret_cast<const char*>(out.data()), std::streamsize(size));
    // The pack is not read when an archive is opened; a sparse file of the right size.
    const std::string packPath = tablePath.substr(0, tablePath.rfind('.')) + ".pp";
    std::ofstream(packPath, std::ios::binary).close();
    if (std::FILE* pack = std::fopen(packPath.c_str(), "r+b")) {
        if (offset > 0) {
            std::fseek(pack, long(offset) - 1, SEEK_SET);
            std::fputc(0, pack);
        }
        std::fclose(pack);
    }
    return 0;
}

// Runs `action` and processes events until the list's viewport has painted again;
// milliseconds, or -1 when nothing was painted within a minute.
template <typename Action>
double untilPainted(PaintCounter& counter, Action action) {
    QElapsedTimer timer;
    timer.start();
    const int before = counter.paints;
    action();
    while (counter.paints == before && timer.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return counter.paints == before ? -1.0 : double(timer.nsecsElapsed()) / 1e6;
}

int openArchive(MainWindow& form, BenchSeam& seam, const QString& tablePath) {
    const MainWindowControls& ui = form.controls();
    PaintCounter counter;
    QWidget* viewport = ui.memberList->viewport();
    viewport->installEventFilter(&counter);
    seam.chosen = tablePath;

    const double openMs = untilPainted(counter, [&ui] { QTest::mouseClick(ui.openButton, Qt::LeftButton); });
    const int members = ui.memberList->count() - 1;
    if (seam.boxes > 0 || openMs < 0 || !form.editor().document().table()) {
        std::fprintf(stderr, "open failed (%d members listed)\n", members);
        return 1;
    }
    // The list stays usable at this size: a page down from the top, a jump to the end,
    // and a click on a line, each until the list has painted.
    const double pageMs = untilPainted(counter, [&ui] { QTest::keyClick(ui.memberList, Qt::Key_PageDown); });
    const double endMs = untilPainted(counter, [&ui] { QTest::keyClick(ui.memberList, Qt::Key_End); });
    const double clickMs = untilPainted(counter, [&ui, viewport] {
        const QRect line = ui.memberList->rowRect(ui.memberList->count() - 2);
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, line.center());
    });
    if (ui.memberList->selectedCount() != 1) {
        std::fprintf(stderr, "the click did not select one line\n");
        return 1;
    }
    std::printf("%.1f %d %.1f %.1f %.1f\n", openMs, members, pageMs, endMs, clickMs);
    return 0;
}

// The window's own commands on the open archive, each timed from its start until it
// gives the event loop back (the window cannot paint before), then until the list has
// painted.
int timeCommands(MainWindow& form, BenchSeam& seam, const QString& tablePath) {
    const MainWindowControls& ui = form.controls();
    PaintCounter counter;
    ui.memberList->viewport()->installEventFilter(&counter);
    seam.chosen = tablePath;
    if (untilPainted(counter, [&ui] { QTest::mouseClick(ui.openButton, Qt::LeftButton); }) < 0 ||
        !form.editor().document().table())
        return 1;
    const MemberListModel& model = ui.memberList->members();
    const int members = model.memberCount();
    editor::Editor& editor = form.editor();
    const auto selection = [&ui] { return selectedLineMarks(*ui.memberList); };

    const double allMs = untilPainted(counter, [&editor] { editor.selectAll(); });
    const double invertMs = untilPainted(counter, [&] { editor.invertSelection(selection()); });
    // Select matching: the dialog is answered as soon as it shows; the time counts from
    // its OK.
    QElapsedTimer sinceOk;
    QTimer::singleShot(0, [&sinceOk] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QDialog*>(widget);
            if (!dialog || !dialog->isVisible()) continue;
            if (auto* patterns = dialog->findChild<QLineEdit*>()) patterns->setText(QStringLiteral("*.bmp"));
            sinceOk.start();
            dialog->accept();
        }
    });
    editor.selectMatching(selection());
    const double matchingHeld = sinceOk.isValid() ? double(sinceOk.nsecsElapsed()) / 1e6 : -1.0;
    const int matched = ui.memberList->selectedCount();

    // Every second member selected, then deleted.
    QItemSelection everySecond;
    for (int row = 0; row < members; row += 2) everySecond.select(model.index(row), model.index(row));
    ui.memberList->selectionModel()->select(everySecond, QItemSelectionModel::ClearAndSelect);
    QElapsedTimer held;
    held.start();
    editor.deleteSelected(selection());
    const double deleteHeld = double(held.nsecsElapsed()) / 1e6;
    const int left = model.memberCount();
    std::printf("%.1f %.1f %.1f %d %.1f %d\n", allMs, invertMs, matchingHeld, matched, deleteHeld, members - left);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s make <table> <count> | names <count> | open <table> | idle -\n", argv[0]);
        return 2;
    }
    const std::string mode = argv[1];
    if (mode == "names") {
        const int count = std::atoi(argv[2]);
        for (int i = 0; i < count; ++i) std::puts(memberName(i).c_str());
        return 0;
    }

    QApplication app(argc, argv);
    BenchSeam seam;
    MainWindow form(seam);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) return 1;

    if (mode == "make" && argc >= 4)
        return makeArchive(argv[2], std::atoi(argv[3]), argc >= 5 && std::string(argv[4]) == "literal");
    if (mode == "open") return openArchive(form, seam, QString::fromLocal8Bit(argv[2]));
    if (mode == "commands") return timeCommands(form, seam, QString::fromLocal8Bit(argv[2]));
    if (mode == "idle") {
        PaintCounter counter;
        form.controls().memberList->viewport()->installEventFilter(&counter);
        return untilPainted(counter, [&form] { form.controls().memberList->viewport()->update(); }) < 0 ? 1 : 0;
    }
    return 2;
}
