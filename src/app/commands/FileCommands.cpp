// The file commands: New, Open, Save, Save as, Close and Exit, each a step of the
// document's life, and the end of a run nobody watches.

#include <string>

#include "app/DialogSeam.h"
#include "app/MainWindow.h"
#include "archive/pair_files.h"
#include "platform/paths.h"

void MainWindow::newArchive() {
    if (document_.close()) document_.startNew();
}

void MainWindow::openFromDialog() {
    DialogSeam::FileDialog dialog;
    dialog.title = "Orvik Select file";
    dialog.filter = "tbl file (*.tbl);;All Files (*.*)  (*)";
    dialog.defaultSuffix = "tbl";
    dialog.initialPath = document_.tableDialogStart();
    const QStringList chosen = seam().openFiles(this, dialog);
    if (chosen.isEmpty()) return;

    if (!document_.close()) return;

    const std::string path = archive::tableOfPair(chosen.first().toStdString());
    // A pack without its table is passed over silently.
    if (!platform::fileExists(path)) return;
    document_.open(path);
}

void MainWindow::save() { document_.save(); }

void MainWindow::saveAs() { document_.saveAs(); }

void MainWindow::closeOpenArchive() { document_.close(); }

void MainWindow::exitProgram() { close(); }

bool MainWindow::endUnattendedRun() {
    const bool unsaved = document_.isOpen() && document_.isModified();
    if (unsaved) {
        // Nobody can answer the save prompt: the changes are reported and thrown away.
        seam().messageBox(this, document_.shownName() + QStringLiteral(" は保存されていません。"), QStringLiteral("ファイルの保存 - MoraPack"),
                          DialogSeam::Icon::Warning, DialogSeam::Buttons::Ok);
        document_.discard();
    }
    close();
    return unsaved;
}
