// The document commands: New, Open, Close, Exit, Save and Save as, and the three
// operations they share with the batch mode and drag and drop (the empty table of a
// new archive, table loading and the archive save).

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>

#include <optional>
#include <string>

#include "app/DialogSeam.h"
#include "app/MainWindow.h"
#include "app/WaitCursor.h"
#include "app/commands/CommandProgress.h"
#include "platform/paths.h"
#include "archive/pair_files.h"

namespace {

const char* const kSavePromptTitle = "Select action - MoraPack       ";
// The untitled archive's prompt spells the program's name with a lower-case p,
// unlike every other title; kept as it always was.
const char* const kUntitledSavePromptTitle = "Select action - Morapack       ";
const char* const kUntitledName = "無題";
// A save shows its progress (with Cancel) once it has run this long.
constexpr int kSaveProgressDelayMs = 1000;

QString utf8(const std::string& text) { return QString::fromUtf8(text.data(), int(text.size())); }

// The archive's name in the questions about its changes: its table's file name, or
// untitled.
QString archiveName(const std::string& tableFileName) {
    return tableFileName.empty() ? QString::fromUtf8(kUntitledName) : utf8(platform::fileNamePart(tableFileName));
}

// Where the table dialogs start: the current table, else the game's data folder.
QString tableDialogStart(const std::string& tableFileName, const std::string& gameDataFolder) {
    return utf8(tableFileName.empty() ? gameDataFolder + "*.tbl" : tableFileName);
}


}  // namespace

bool MainWindow::newEmptyTable() {
    if (archive::MaybeFailure failure = session_.startNew()) {
        showFailure(*failure);
        return false;
    }
    refreshList();
    return true;
}

bool MainWindow::loadTable(const std::string& path) {
    if (archive::MaybeFailure failure = session_.open(path)) {
        showFailure(*failure);
        return false;
    }
    refreshList();
    return true;
}

bool MainWindow::saveOpenArchive() {
    if (!table_) return false;
    // The save lets the window repaint after each member; no other command may start
    // meanwhile, since the table is being renumbered under it.
    BusyScope busy(*this);
    // Cancel stops the save between two members; the archive and the pair on disk are
    // then as they were, and nothing needs to be said. Nobody can press it without a
    // display, so no dialog is made there.
    std::optional<CommandProgress> progress;
    if (seam().interactive())
        progress.emplace(this, QString::fromStdString(archive::titleFor(archive::Operation::SaveFile)),
                         int(session_.memberCount()), kSaveProgressDelayMs);
    int copied = 0;
    archive::ArchiveSession::SaveProgress events;
    events.afterEachMember = [&progress, &copied] {
        ++copied;
        if (progress) return progress->step(copied);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return true;
    };
    // Deleting thousands of staged files takes a while: the window keeps repainting.
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    events.afterEachStagedRemoved = [&sinceEvents] {
        if (sinceEvents.elapsed() < 10) return;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        sinceEvents.restart();
    };
    archive::MaybeFailure failure = session_.save(settings_.recompress, events);
    progress.reset();
    if (failure) {
        if (failure->code != archive::ErrorCode::Cancelled) showFailure(*failure);
        return false;
    }
    return true;
}

bool MainWindow::maybeSave() {
    if (!isModified()) return true;
    const bool untitled = tableFilePath().empty();
    const QString text = "\"" + archiveName(tableFilePath()) + "\" have been modified\r\nSave changes ?";
    const QString title = QString::fromUtf8(untitled ? kUntitledSavePromptTitle : kSavePromptTitle);
    const DialogSeam::Answer answer =
        seam().messageBox(this, text, title, DialogSeam::Icon::Warning, DialogSeam::Buttons::YesNoCancel);
    if (answer == DialogSeam::Answer::No) {
        changesDiscarded_ = true;
        return true;
    }
    // Cancel, and any answer but the three, keeps the archive and its changes.
    if (answer != DialogSeam::Answer::Yes) return false;
    save();
    // A cancelled Save as dialog or a failed save keeps the archive and its changes.
    return !isModified();
}

bool MainWindow::closeArchive() {
    if (!maybeSave()) return false;
    archiveCleared();
    return true;
}

bool MainWindow::openArchive(const std::string& tablePath) {
    {
        // The hourglass covers the work, not the dialogs that wait for the user: an
        // override cursor would show over them as well.
        WaitCursor wait;
        if (!loadTable(tablePath)) return false;
    }
    archiveOpened();
    return true;
}

void MainWindow::closeOpenArchive() { closeArchive(); }

void MainWindow::newArchive() {
    if (!closeArchive() || !newEmptyTable()) return;
    archiveStarted();
}

void MainWindow::openFromDialog() {
    DialogSeam::FileDialog dialog;
    dialog.title = "Orvik Select file";
    dialog.filter = "tbl file (*.tbl);;All Files (*.*)  (*)";
    dialog.defaultSuffix = "tbl";
    dialog.initialPath = tableDialogStart(tableFilePath(), settings_.gameDataFolder);
    const QStringList chosen = seam().openFiles(this, dialog);
    if (chosen.isEmpty()) return;

    if (!closeArchive()) return;

    const std::string path = archive::tableOfPair(chosen.first().toStdString());
    // A pack without its table is passed over silently.
    if (!platform::fileExists(path)) return;
    openArchive(path);
}

void MainWindow::save() {
    if (!table_) return;
    if (tableFilePath().empty()) {
        // Save as asks for the name and comes back here with it.
        saveAs();
        return;
    }
    WaitCursor wait;
    if (!saveOpenArchive()) return;
    updateCommandState(CommandEvent::ArchiveSaved);
}

bool MainWindow::saveArchiveAs(const std::string& tablePath) {
    session_.setTablePath(tablePath);
    if (!saveOpenArchive()) return false;
    updateCommandState(CommandEvent::ArchiveSaved);
    return true;
}

void MainWindow::saveAs() {
    if (!table_) return;
    DialogSeam::FileDialog dialog;
    dialog.title = "Orvik Save file  ";
    dialog.filter = "tbl file (*.tbl)";
    dialog.defaultSuffix = "tbl";
    dialog.initialPath = tableDialogStart(tableFilePath(), settings_.gameDataFolder);
    dialog.confirmOverwrite = true;
    dialog.confirmCreate = true;
    dialog.refuseReadOnly = true;
    // The save replaces both files of the pair: the table when a pack's name was typed,
    // and the pack beside the table.
    dialog.alsoReplaced = [this](const QString& chosenName) {
        const std::string chosenPath = chosenName.toStdString();
        const std::string table = archive::tableNameFor(chosenPath);
        std::vector<std::string> files = session_.otherFilesReplacedBy(table);
        if (table != chosenPath) files.insert(files.begin(), table);
        QStringList others;
        for (const std::string& file : files)
            if (file != chosenPath) others << QString::fromStdString(file);
        return others;
    };
    const QString chosen = seam().saveFile(this, dialog);
    if (chosen.isEmpty()) return;

    // A ".pp" name would make the table and the pack one path, and the table would be
    // written over the pack just built; it names the pair instead, as in Open.
    {
        WaitCursor wait;
        saveArchiveAs(archive::tableNameFor(chosen.toStdString()));
    }
    // The caption shows the new name even after a failed save: the next Save tries it
    // again.
    showCaption();
}

void MainWindow::exitProgram() { close(); }

bool MainWindow::endUnattendedRun() {
    const bool unsaved = table_ && isModified();
    if (unsaved) {
        // Nobody can answer the save prompt: the changes are reported and thrown away.
        seam().messageBox(this, archiveName(tableFilePath()) + QStringLiteral(" は保存されていません。"),
                          QStringLiteral("ファイルの保存 - MoraPack"), DialogSeam::Icon::Warning,
                          DialogSeam::Buttons::Ok);
        archiveCleared();
    }
    close();
    return unsaved;
}

void MainWindow::confirmClose(bool& CanClose) { CanClose = closeArchive(); }
