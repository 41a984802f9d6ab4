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
#include "app/MainForm.h"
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

bool TMainForm::NewEmptyTable() {
    if (archive::MaybeFailure failure = session_.startNew()) {
        showFailure(*failure);
        return false;
    }
    RefreshList();
    return true;
}

bool TMainForm::LoadTable(const std::string& path) {
    if (archive::MaybeFailure failure = session_.open(path)) {
        showFailure(*failure);
        return false;
    }
    RefreshList();
    return true;
}

bool TMainForm::SaveArchive() {
    if (!FTable) return false;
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
    archive::MaybeFailure failure = session_.save(settings_.FRecompress, events);
    progress.reset();
    if (failure) {
        if (failure->code != archive::ErrorCode::Cancelled) showFailure(*failure);
        return false;
    }
    return true;
}

bool TMainForm::maybeSave() {
    if (!isModified()) return true;
    const bool untitled = FTableFileName().empty();
    const QString text = "\"" + archiveName(FTableFileName()) + "\" have been modified\r\nSave changes ?";
    const QString title = QString::fromUtf8(untitled ? kUntitledSavePromptTitle : kSavePromptTitle);
    const DialogSeam::Answer answer =
        seam().messageBox(this, text, title, DialogSeam::Icon::Warning, DialogSeam::Buttons::YesNoCancel);
    if (answer == DialogSeam::Answer::No) {
        changesDiscarded_ = true;
        return true;
    }
    // Cancel, and any answer but the three, keeps the archive and its changes.
    if (answer != DialogSeam::Answer::Yes) return false;
    Save1Click();
    // A cancelled Save as dialog or a failed save keeps the archive and its changes.
    return !isModified();
}

bool TMainForm::closeArchive() {
    if (!maybeSave()) return false;
    archiveCleared();
    return true;
}

bool TMainForm::openArchive(const std::string& tablePath) {
    {
        // The hourglass covers the work, not the dialogs that wait for the user: an
        // override cursor would show over them as well.
        TWaitCursor wait;
        if (!LoadTable(tablePath)) return false;
    }
    archiveOpened();
    return true;
}

void TMainForm::Close1Click() { closeArchive(); }

void TMainForm::New1Click() {
    if (!closeArchive() || !NewEmptyTable()) return;
    archiveStarted();
}

void TMainForm::Open1Click() {
    DialogSeam::FileDialog dialog;
    dialog.title = "Orvik Select file";
    dialog.filter = "tbl file (*.tbl);;All Files (*.*)  (*)";
    dialog.defaultSuffix = "tbl";
    dialog.initialPath = tableDialogStart(FTableFileName(), settings_.FGameDataFolder);
    const QStringList chosen = seam().openFiles(this, dialog);
    if (chosen.isEmpty()) return;

    if (!closeArchive()) return;

    const std::string path = archive::tableOfPair(chosen.first().toStdString());
    // A pack without its table is passed over silently.
    if (!platform::fileExists(path)) return;
    openArchive(path);
}

void TMainForm::Save1Click() {
    if (!FTable) return;
    if (FTableFileName().empty()) {
        // Save as asks for the name and comes back here with it.
        SaveAs1Click();
        return;
    }
    TWaitCursor wait;
    if (!SaveArchive()) return;
    UpdateCommandState(CommandEvent::ArchiveSaved);
}

bool TMainForm::saveArchiveAs(const std::string& tablePath) {
    session_.setTablePath(tablePath);
    if (!SaveArchive()) return false;
    UpdateCommandState(CommandEvent::ArchiveSaved);
    return true;
}

void TMainForm::SaveAs1Click() {
    if (!FTable) return;
    DialogSeam::FileDialog dialog;
    dialog.title = "Orvik Save file  ";
    dialog.filter = "tbl file (*.tbl)";
    dialog.defaultSuffix = "tbl";
    dialog.initialPath = tableDialogStart(FTableFileName(), settings_.FGameDataFolder);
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
        TWaitCursor wait;
        saveArchiveAs(archive::tableNameFor(chosen.toStdString()));
    }
    // The caption shows the new name even after a failed save: the next Save tries it
    // again.
    showCaption();
}

void TMainForm::Exit1Click() { close(); }

bool TMainForm::endUnattendedRun() {
    const bool unsaved = FTable && isModified();
    if (unsaved) {
        // Nobody can answer the save prompt: the changes are reported and thrown away.
        seam().messageBox(this, archiveName(FTableFileName()) + QStringLiteral(" は保存されていません。"),
                          QStringLiteral("ファイルの保存 - MoraPack"), DialogSeam::Icon::Warning,
                          DialogSeam::Buttons::Ok);
        archiveCleared();
    }
    close();
    return unsaved;
}

void TMainForm::FormCloseQuery(bool& CanClose) { CanClose = closeArchive(); }
