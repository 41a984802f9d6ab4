/*
 * Implements the seam twice: with real Qt dialogs, and for runs without a display. The Qt versions
 * set up a dialog on the stack, run it modally and reduce its result to an answer or a path, where
 * an empty result stands for a cancel. The headless versions show nothing: messages go to standard
 * error with a fixed answer, and file choices come back empty. Both count error boxes through
 * countError(), so errorCount() means the same in either kind of run.
 */
#include "app/DialogSeam.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QScreen>

#include <algorithm>

#include <cstdio>

namespace {

QFileDialog::Options dialogOptions() {
    // The save dialog's questions are asked by the editor, in one order for every
    // window: a read-only file is refused before anybody is asked to replace it.
    return QFileDialog::DontConfirmOverwrite;
}

// Turns the index that counts from 1 into one of the ";;" parts: with "A (*.a);;B (*.b)", index 2
// gives "B (*.b)". Index 0 or 3 gives an empty string, and the callers then leave Qt's own choice
// of filter alone.
QString selectedFilter(const DialogSeam::FileDialog& dialog) {
    const QStringList filters = dialog.filter.split(QStringLiteral(";;"));
    const int index = dialog.filterIndex - 1;
    return index >= 0 && index < filters.size() ? filters[index] : QString();
}

}  // namespace

DialogSeam::Answer QtDialogSeam::messageBox(QWidget* parent, const QString& text, const QString& title, Icon icon,
                                            Buttons buttons) {
    countError(icon);
    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setText(text);
    box.setIcon(icon == Icon::Error ? QMessageBox::Critical : QMessageBox::Warning);
    if (buttons == Buttons::YesNoCancel) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // Enter answers Yes here, while the two replace-style sets below default to No, so that a
        // stray Enter agrees to nothing there.
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::Cancel);
    } else if (buttons == Buttons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::No);
        // The escape button is also what exec() returns when the box is closed by its title bar,
        // so closing this box means No.
        box.setEscapeButton(QMessageBox::No);
    } else if (buttons == Buttons::YesNoAll) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::YesToAll | QMessageBox::NoToAll |
                               QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::Cancel);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Cancel: return Answer::Cancel;
    case QMessageBox::YesToAll: return Answer::YesToAll;
    case QMessageBox::NoToAll: return Answer::NoToAll;
    // An Ok box has one outcome however it is closed. For the other sets, a result not listed
    // above counts as Cancel.
    default: return buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel;
    }
}

QStringList QtDialogSeam::openFiles(QWidget* parent, const FileDialog& dialog) {
    QFileDialog fileDialog(parent, dialog.title, dialog.initialPath, dialog.filter);
    // Options go in before the other properties, as Qt advises; the overwrite option has no effect
    // on a dialog that opens files.
    fileDialog.setOptions(dialogOptions());
    fileDialog.setAcceptMode(QFileDialog::AcceptOpen);
    fileDialog.setFileMode(dialog.multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    fileDialog.setDefaultSuffix(dialog.defaultSuffix);
    const QString filter = selectedFilter(dialog);
    if (!filter.isEmpty()) fileDialog.selectNameFilter(filter);
    if (fileDialog.exec() != QDialog::Accepted) return {};
    return fileDialog.selectedFiles();
}

QString QtDialogSeam::showSaveDialog(QWidget* parent, const FileDialog& dialog) {
    QFileDialog fileDialog(parent, dialog.title, dialog.initialPath, dialog.filter);
    fileDialog.setOptions(dialogOptions());
    fileDialog.setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile lets the user type a name that does not exist yet, which the ExistingFile modes
    // would refuse.
    fileDialog.setFileMode(QFileDialog::AnyFile);
    fileDialog.setDefaultSuffix(dialog.defaultSuffix);
    const QString filter = selectedFilter(dialog);
    if (!filter.isEmpty()) fileDialog.selectNameFilter(filter);
    if (fileDialog.exec() != QDialog::Accepted) return {};
    const QStringList files = fileDialog.selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

// The headless seam does not override this, so there a folder question ends as cancelled.
QString DialogSeam::chooseFolder(QWidget*, const QString&, const QString&) { return {}; }

QString QtDialogSeam::chooseFolder(QWidget* parent, const QString& title, const QString& start) {
    // A dialog of its own, as the file dialogs are, placed over the window that asks:
    // left to the window system, the folder dialog came up at the screen's top-left.
    QFileDialog folderDialog(parent, title, start);
    folderDialog.setOptions(dialogOptions() | QFileDialog::ShowDirsOnly);
    folderDialog.setFileMode(QFileDialog::Directory);
    folderDialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (parent) {
        // The dialog has not been shown yet, so it is given its preferred size first; centring
        // needs a real width and height.
        folderDialog.adjustSize();
        const QRect over = parent->window()->frameGeometry();
        QRect place(QPoint(), folderDialog.frameGeometry().size());
        place.moveCenter(over.center());
        if (const QScreen* screen = parent->window()->screen()) {
            const QRect area = screen->availableGeometry();
            // Keeps the dialog within the screen's usable area. QRect::right() is left + width -
            // 1, hence the + 1: with an area from 0 to 1919 and a dialog 600 wide, the left edge
            // goes no further than 1320. For a dialog wider than the area the outer max wins, so
            // its left edge stays visible and the right one runs over.
            place.moveLeft(std::max(area.left(), std::min(place.left(), area.right() - place.width() + 1)));
            place.moveTop(std::max(area.top(), std::min(place.top(), area.bottom() - place.height() + 1)));
        }
        folderDialog.move(place.topLeft());
    }
    if (folderDialog.exec() != QDialog::Accepted) return {};
    const QStringList folders = folderDialog.selectedFiles();
    return folders.isEmpty() ? QString() : folders.first();
}

DialogSeam::Answer HeadlessDialogSeam::messageBox(QWidget*, const QString& text, const QString& title, Icon icon,
                                                  Buttons buttons) {
    countError(icon);
    QString line = title + QStringLiteral(": ") + text;
    // Each CR LF pair becomes a space, so a message broken that way still fills a single line.
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    // The text is passed as an argument and not as the format, so a percent sign in a file name
    // prints as it is.
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
    std::fflush(stderr);
    // Nobody can answer: the save prompt is answered No, and so is the question whether
    // an existing file is replaced.
    return buttons == Buttons::Ok ? Answer::Ok : Answer::No;
}

// An empty list is the same result as a cancelled dialog, so callers need no separate case for a
// run without a display.
QStringList HeadlessDialogSeam::openFiles(QWidget*, const FileDialog&) { return {}; }

QString HeadlessDialogSeam::showSaveDialog(QWidget*, const FileDialog&) { return {}; }
