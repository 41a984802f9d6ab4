// Times the preview and Select matching in the real main window, on whatever Qt
// platform is set (offscreen in bench/preview_select.sh).
//
//   preview_select_window preview <folder> <side>
//       writes an archive holding one <side> x <side> 24-bit BMP (and a small member),
//       opens it, shows the preview and prints the milliseconds from the click on the
//       picture's line until the preview shows it, and the milliseconds of the worker
//       alone (read and decode, no window)
//   preview_select_window select <table.tbl> <patterns>
//       opens the archive and prints the milliseconds of Select matching with the
//       patterns (from OK in its dialog to the end of the command) and the lines selected
//   preview_select_window memory <table.tbl> <session|window>
//       prints the peak memory (kB) of the shown window without an archive ("none"),
//       after loading the archive into a session only ("session"), or after opening it
//       in the window with its list ("window")

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <string>

#include "app/DialogSeam.h"
#include "app/MainWindow.h"
#include "app/MemberListView.h"
#include "app/ListSelection.h"
#include "app/PreviewWindow.h"
#include "app/SelectMatchingDialog.h"
#include "archive/archive_session.h"
#include "archive/table.h"
#include "archive/table_file.h"
#include "editor/editor.h"

namespace {

class BenchSeam : public DialogSeam {
public:
    QString chosen;
    Answer messageBox(QWidget*, const QString& text, const QString& title, Icon, Buttons) override {
        std::fprintf(stderr, "%s: %s\n", title.toUtf8().constData(), text.toUtf8().constData());
        return Answer::No;
    }
    QStringList openFiles(QWidget*, const FileDialog&) override { return {chosen}; }
    QString showSaveDialog(QWidget*, const FileDialog&) override { return {}; }
    bool interactive() const override { return true; }
};

long peakKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

bool writeBmpArchive(const std::string& folder, int side) {
    QImage image(side, side, QImage::Format_RGB888);
    for (int y = 0; y < side; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < side; ++x) {
            line[3 * x] = uchar(x);
            line[3 * x + 1] = uchar(y);
            line[3 * x + 2] = uchar(x ^ y);
        }
    }
    const std::string picture = folder + "/big_texture.bmp";
    if (!image.save(QString::fromStdString(picture), "BMP")) return false;
    archive::Workspace workspace(folder + "/", "morapack.ini");
    archive::ArchiveSession session(workspace);
    if (session.startNew()) return false;
    archive::StagedMember staged;
    if (session.stageFile(picture, [](const std::string&) { return true; }, staged)) return false;
    session.finishAdding();
    session.setTablePath(folder + "/big.tbl");
    return !session.save(true);
}

int preview(MainWindow& form, BenchSeam& seam, const std::string& folder, int side) {
    const MainWindowControls& ui = form.controls();
    if (!writeBmpArchive(folder, side)) {
        std::fprintf(stderr, "the archive cannot be written\n");
        return 1;
    }
    seam.chosen = QString::fromStdString(folder + "/big.tbl");
    QTest::mouseClick(ui.openButton, Qt::LeftButton);
    ui.previewAction->trigger();
    PreviewWindow* previewForm = form.findChild<PreviewWindow*>();
    QCoreApplication::processEvents();

    const QRect line = ui.memberList->rowRect(0);
    QElapsedTimer timer;
    timer.start();
    QTest::mouseClick(ui.memberList->viewport(), Qt::LeftButton, Qt::NoModifier, line.center());
    while ((previewForm->state() == PreviewWindow::State::Empty || previewForm->state() == PreviewWindow::State::Loading) &&
           timer.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    // Until it has been painted.
    previewForm->repaint();
    const double shownMs = double(timer.nsecsElapsed()) / 1e6;
    if (previewForm->state() != PreviewWindow::State::Image || previewForm->infoText().indexOf(QString::number(side)) < 0) {
        std::fprintf(stderr, "not shown: %s\n", previewForm->infoText().toUtf8().constData());
        return 1;
    }

    // The worker alone.
    PreviewRequest request;
    request.name = "big_texture.bmp";
    request.where = form.editor().document().session().memberLocation(0);
    timer.restart();
    const PreviewResult result = loadPreview(form.editor().texts(), request);
    const double workerMs = double(timer.nsecsElapsed()) / 1e6;
    if (result.kind != PreviewResult::Kind::Image) return 1;
    std::printf("%.1f %.1f\n", shownMs, workerMs);
    return 0;
}

int select(MainWindow& form, BenchSeam& seam, const QString& table, const QString& patterns) {
    seam.chosen = table;
    QTest::mouseClick(form.controls().openButton, Qt::LeftButton);
    if (!form.editor().document().table()) return 1;
    QElapsedTimer timer;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<SelectMatchingDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        dialog->patternsEdit->setText(patterns);
        timer.start();
        dialog->accept();
    });
    form.editor().selectMatching(selectedLineMarks(*form.controls().memberList));
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    std::printf("%.1f %d\n", ms, int(form.controls().memberList->selectedCount()));
    return 0;
}

int memory(MainWindow& form, BenchSeam& seam, const std::string& table, const std::string& how) {
    if (how == "none") {
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
        std::printf("%ld\n", peakKb());
        return 0;
    }
    if (how == "session") {
        archive::Workspace workspace(form.editor().settings().programFolder, "morapack.ini");
        archive::ArchiveSession session(workspace);
        if (session.open(table)) return 1;
        std::printf("%ld\n", peakKb());
        return 0;
    }
    seam.chosen = QString::fromStdString(table);
    QTest::mouseClick(form.controls().openButton, Qt::LeftButton);
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    std::printf("%ld\n", peakKb());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s preview <folder> <side> | select <table> <patterns> | memory <table> <how>\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    BenchSeam seam;
    MainWindow form(seam);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) return 1;
    const std::string mode = argv[1];
    if (mode == "preview") return preview(form, seam, argv[2], std::atoi(argv[3]));
    if (mode == "select") return select(form, seam, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (mode == "memory") return memory(form, seam, argv[2], argv[3]);
    return 2;
}
