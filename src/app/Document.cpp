#include "app/Document.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <algorithm>
#include <optional>

#include "app/DialogSeam.h"
#include "app/WaitCursor.h"
#include "app/WindowSettings.h"
#include "app/CommandProgress.h"
#include "archive/pair_files.h"
#include "platform/paths.h"

namespace {

const char* const kSavePromptTitle = "Select action - MoraPack       ";
// The untitled archive's prompt spells the program's name with a lower-case p,
// unlike every other title; kept as it always was.
const char* const kUntitledSavePromptTitle = "Select action - Morapack       ";
const char* const kUntitledName = "無題";
// A save shows its progress (with Cancel) once it has run this long.
constexpr int kSaveProgressDelayMs = 1000;

QString utf8(const std::string& text) { return QString::fromUtf8(text.data(), int(text.size())); }

}  // namespace

Document::Document(archive::Workspace& workspace, DialogSeam& seam, const WindowSettings& settings, QWidget& window)
    : session_(workspace), seam_(seam), settings_(settings), window_(window) {}

QString Document::shownName() const {
    return path().empty() ? QString::fromUtf8(kUntitledName) : utf8(platform::fileNamePart(path()));
}

QString Document::tableDialogStart() const {
    return utf8(path().empty() ? settings_.gameDataFolder + "*.tbl" : path());
}

DocumentState Document::state() const {
    DocumentState state;
    state.open = isOpen();
    state.hasMembers = hasMembers();
    state.modified = isOpen() && isModified();
    state.saveOffered = saveOffered_;
    state.membersAsOpened = membersAsOpened_;
    return state;
}

void Document::announceAnotherArchive() {
    emit archiveReplaced();
    emit pathChanged();
    emit stateChanged();
}

void Document::setHistory(bool saveOffered, bool membersAsOpened) {
    saveOffered_ = saveOffered;
    membersAsOpened_ = membersAsOpened;
}

bool Document::startNew() {
    // An open archive is closed first, with its save prompt: its changes are never
    // thrown away unasked.
    if (isOpen() && !close()) return false;
    if (archive::MaybeFailure failure = session_.startNew()) {
        emit failed(*failure);
        return false;
    }
    clearHistory();
    announceAnotherArchive();
    return true;
}

bool Document::open(const std::string& tablePath) {
    if (isOpen() && !close()) return false;
    archive::MaybeFailure failure;
    {
        // The hourglass covers the work, not the box that may follow: an override
        // cursor would show over it as well.
        WaitCursor wait;
        failure = session_.open(tablePath);
        if (!failure) {
            setHistory(false, true);
            announceAnotherArchive();
        }
    }
    if (failure) {
        emit failed(*failure);
        return false;
    }
    return true;
}

bool Document::maybeSave() {
    if (!isOpen() || !isModified()) return true;
    const QString text = "\"" + shownName() + "\" have been modified\r\nSave changes ?";
    const QString title = QString::fromUtf8(isUntitled() ? kUntitledSavePromptTitle : kSavePromptTitle);
    const DialogSeam::Answer answer =
        seam_.messageBox(&window_, text, title, DialogSeam::Icon::Warning, DialogSeam::Buttons::YesNoCancel);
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

bool Document::close() {
    if (!maybeSave()) return false;
    discard();
    return true;
}

void Document::discard() {
    // The staged copies go with the archive; the pair on disk is never touched here.
    session_.discard();
    session_.setModified(false);
    clearHistory();
    announceAnotherArchive();
}

bool Document::save() {
    if (!isOpen()) return false;
    // Save as asks for the name and comes back here with it.
    if (isUntitled()) return saveAs();
    WaitCursor wait;
    return writeArchive();
}

bool Document::saveAs() {
    if (!isOpen()) return false;
    DialogSeam::FileDialog dialog;
    dialog.title = "Orvik Save file  ";
    dialog.filter = "tbl file (*.tbl)";
    dialog.defaultSuffix = "tbl";
    dialog.initialPath = tableDialogStart();
    dialog.confirmOverwrite = true;
    dialog.confirmCreate = true;
    dialog.refuseReadOnly = true;
    // The save writes both files of the pair the chosen name gives (the table when a
    // pack's name was typed), where the core says it writes them: where links lead, and
    // the archive's own pair for another name of its table. Each is asked about by its
    // own name, the name typed first when it is one of them.
    dialog.replacedFiles = [this](const QString& chosenName) {
        const std::string chosenPath = chosenName.toStdString();
        std::vector<std::string> files = session_.filesReplacedBy(archive::tableNameFor(chosenPath));
        const auto typed = std::find(files.begin(), files.end(), chosenPath);
        if (typed != files.end()) std::rotate(files.begin(), typed, typed + 1);
        QStringList written;
        for (const std::string& file : files) written << QString::fromStdString(file);
        return written;
    };
    const QString chosen = seam_.saveFile(&window_, dialog);
    if (chosen.isEmpty()) return false;
    // A ".pp" name would make the table and the pack one path, and the table would be
    // written over the pack just built; it names the pair instead, as in Open.
    WaitCursor wait;
    return saveTo(archive::tableNameFor(chosen.toStdString()));
}

bool Document::saveTo(const std::string& tablePath) {
    if (!isOpen()) return false;
    if (tablePath != path()) {
        // The archive bears the new name even when the save fails: the next Save tries
        // it again.
        session_.setTablePath(tablePath);
        emit pathChanged();
    }
    const std::string named = path();
    const bool saved = writeArchive();
    // Saved under another name of its own table (a link to it): it bears its own name.
    if (path() != named) emit pathChanged();
    return saved;
}

bool Document::writeArchive() {
    // The save lets the window repaint after each member; no other command may start
    // meanwhile, since the table is being renumbered under it.
    struct SavingScope {
        bool& saving;
        const bool previous;
        explicit SavingScope(bool& flag) : saving(flag), previous(flag) { saving = true; }
        ~SavingScope() { saving = previous; }
    } savingScope(saving_);
    // Cancel stops the save between two members; the archive and the pair on disk are
    // then as they were, and nothing needs to be said. Nobody can press it without a
    // display, so no dialog is made there.
    std::optional<CommandProgress> progress;
    if (seam_.interactive())
        progress.emplace(&window_, QString::fromStdString(archive::titleFor(archive::Operation::SaveFile)),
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
        if (failure->code != archive::ErrorCode::Cancelled) emit failed(*failure);
        return false;
    }
    // What Save offered is written; an archive opened empty can still be saved as
    // another.
    saveOffered_ = false;
    emit stateChanged();
    return true;
}

std::uint32_t Document::removeMembers(const std::vector<std::string>& names) {
    const std::uint32_t removed = session_.removeMembers(names);
    if (removed == 0) return 0;
    session_.setModified(hasMembers());
    clearHistory();
    emit stateChanged();
    return removed;
}

void Document::renameMembers(const std::vector<archive::ArchiveSession::Rename>& renames) {
    session_.renameMembers(renames);
    session_.setModified(true);
    clearHistory();
    emit stateChanged();
}

void Document::addFinished() {
    session_.finishAdding();
    session_.setModified(true);
    clearHistory();
    emit stateChanged();
}

void Document::commandLineFinished() {
    session_.finishAdding();
    if (!isOpen()) return;
    if (!hasMembers()) session_.setModified(false);
    setHistory(hasMembers(), false);
    emit stateChanged();
}
