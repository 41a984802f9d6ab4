#include "editor/document.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include "archive/pair_files.h"
#include "editor/progress.h"
#include "editor/questions.h"
#include "editor/save_dialog.h"
#include "editor/settings.h"
#include "editor/texts.h"
#include "platform/paths.h"

namespace editor {
namespace {

// A save shows its progress (with Cancel) once it has run this long.
constexpr int kSaveProgressDelayMs = 1000;
// While staged files are deleted after a save, the window repaints this often.
constexpr std::chrono::milliseconds kEventInterval{10};

}  // namespace

void showFailure(Questions& questions, const Texts& texts, const archive::Failure& failure) {
    const MessageText message = texts.failureMessage(failure);
    questions.show(Message{message.text, message.title, Icon::Error, Buttons::Ok});
}

Document::Document(archive::Workspace& workspace, const Settings& settings, Questions& questions,
                   ProgressDisplay& display, const Texts& texts, DocumentListener& listener)
    : session_(workspace),
      settings_(settings),
      questions_(questions),
      display_(display),
      texts_(texts),
      listener_(listener) {}

std::string Document::shownName() const {
    return path().empty() ? texts_(TextId::UntitledName) : platform::fileNamePart(path());
}

std::string Document::tableDialogStart() const { return path().empty() ? settings_.gameDataFolder + "*.tbl" : path(); }

DocumentState Document::state() const {
    DocumentState state;
    state.open = isOpen();
    state.hasMembers = hasMembers();
    state.modified = isOpen() && isModified();
    state.saveOffered = saveOffered_;
    state.membersAsOpened = membersAsOpened_;
    return state;
}

void Document::showFailure(const archive::Failure& failure) { editor::showFailure(questions_, texts_, failure); }

void Document::announceAnotherArchive() {
    listener_.archiveReplaced();
    listener_.pathChanged();
    listener_.stateChanged();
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
        showFailure(*failure);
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
        // The hourglass covers the work, not the box that may follow: it would show
        // over the box as well.
        const WaitingScope wait(display_);
        failure = session_.open(tablePath);
        if (!failure) {
            setHistory(false, true);
            announceAnotherArchive();
        }
    }
    if (failure) {
        showFailure(*failure);
        return false;
    }
    return true;
}

bool Document::maybeSave() {
    if (!isOpen() || !isModified()) return true;
    const Answer answer =
        questions_.show(Message{texts_(TextId::SavePrompt, shownName()),
                                texts_(isUntitled() ? TextId::UntitledSavePromptTitle : TextId::SavePromptTitle),
                                Icon::Warning, Buttons::YesNoCancel});
    if (answer == Answer::No) {
        changesDiscarded_ = true;
        return true;
    }
    // Cancel, and any answer but the three, keeps the archive and its changes.
    if (answer != Answer::Yes) return false;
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
    const WaitingScope wait(display_);
    return writeArchive();
}

bool Document::saveAs() {
    if (!isOpen()) return false;
    FileDialog dialog;
    dialog.title = texts_(TextId::SaveAsDialogTitle);
    dialog.filters = {{texts_(TextId::TableFilter), {"*.tbl"}}};
    dialog.defaultSuffix = "tbl";
    dialog.initialPath = tableDialogStart();
    dialog.confirmOverwrite = true;
    dialog.confirmCreate = true;
    dialog.refuseReadOnly = true;
    // The save writes both files of the pair the chosen name gives (the table when a
    // pack's name was typed), where the core says it writes them: where links lead, and
    // the archive's own pair for another name of its table. Each is asked about by its
    // own name, the name typed first when it is one of them.
    dialog.replacedFiles = [this](const std::string& chosenPath) {
        std::vector<std::string> files = session_.filesReplacedBy(archive::tableNameFor(chosenPath));
        const auto typed = std::find(files.begin(), files.end(), chosenPath);
        if (typed != files.end()) std::rotate(files.begin(), typed, typed + 1);
        return files;
    };
    const std::string chosen = chooseSaveFile(questions_, texts_, dialog);
    if (chosen.empty()) return false;
    // A ".pp" name would make the table and the pack one path, and the table would be
    // written over the pack just built; it names the pair instead, as in Open.
    const WaitingScope wait(display_);
    const std::string previous = path();
    if (saveTo(archive::tableNameFor(chosen))) return true;
    // A Save as that failed (or was cancelled) leaves the archive under the name it
    // had: the name chosen may be another archive's, which a later Save must not take
    // for this one's.
    if (path() != previous) {
        session_.setTablePath(previous);
        listener_.pathChanged();
        listener_.stateChanged();
    }
    return false;
}

bool Document::saveTo(const std::string& tablePath) {
    if (!isOpen()) return false;
    if (tablePath != path()) {
        // The archive bears the new name even when the save fails: the next Save tries
        // it again.
        session_.setTablePath(tablePath);
        listener_.pathChanged();
    }
    const std::string named = path();
    const bool saved = writeArchive();
    // Saved under another name of its own table (a link to it): it bears its own name.
    if (path() != named) listener_.pathChanged();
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
    // display, so no progress is shown there.
    // It counts the bytes of the new pack: the leading span, then the members in table
    // order.
    std::unique_ptr<Progress> progress;
    std::vector<std::uint32_t> lengths;
    std::uint64_t written = 0;
    if (questions_.interactive()) {
        const archive::TableImage& table = session_.table();
        written = session_.leadingSpan();
        std::uint64_t total = written;
        const int count = int(table.entryCount());
        lengths.reserve(std::size_t(count));
        for (int i = 0; i < count; ++i) {
            lengths.push_back(table.storedLength(i));
            total += lengths.back();
        }
        progress = display_.startProgress(texts_.title(archive::Operation::SaveFile), total, kSaveProgressDelayMs);
    }
    std::size_t copied = 0;
    archive::ArchiveSession::SaveProgress events;
    events.afterEachMember = [this, &progress, &lengths, &copied, &written] {
        if (!progress) {
            display_.letEventsRun();
            return true;
        }
        if (copied < lengths.size()) written += lengths[copied++];
        return progress->step(written);
    };
    events.whileCopying = [this, &progress](std::uint64_t packBytes) {
        if (progress) return progress->step(packBytes);
        display_.letEventsRun();
        return true;
    };
    // Deleting thousands of staged files takes a while: the window keeps repainting.
    auto lastEvents = std::chrono::steady_clock::now();
    events.afterEachStagedRemoved = [this, &lastEvents] {
        const auto now = std::chrono::steady_clock::now();
        if (now - lastEvents < kEventInterval) return;
        display_.letEventsRun();
        lastEvents = std::chrono::steady_clock::now();
    };
    archive::MaybeFailure failure = session_.save(settings_.recompress, events);
    progress.reset();
    if (failure) {
        if (failure->code != archive::ErrorCode::Cancelled) showFailure(*failure);
        return false;
    }
    // What Save offered is written; an archive opened empty can still be saved as
    // another.
    saveOffered_ = false;
    listener_.stateChanged();
    return true;
}

std::uint32_t Document::removeMembers(const std::vector<std::string>& names) {
    const std::uint32_t removed = session_.removeMembers(names);
    if (removed == 0) return 0;
    session_.setModified(hasMembers());
    clearHistory();
    listener_.stateChanged();
    return removed;
}

void Document::renameMembers(const std::vector<archive::ArchiveSession::Rename>& renames) {
    session_.renameMembers(renames);
    session_.setModified(true);
    clearHistory();
    listener_.stateChanged();
}

archive::MaybeFailure Document::addFiles(const std::vector<std::string>& paths, const archive::AddEvents& events,
                                         archive::AddReport& report) {
    return session_.addFiles(paths, events, report);
}

void Document::finishAdding(bool counts) {
    session_.finishAdding();
    if (!counts || !isOpen()) return;
    session_.setModified(true);
    clearHistory();
    listener_.stateChanged();
}

void Document::commandLineFinished() {
    session_.finishAdding();
    if (!isOpen()) return;
    if (!hasMembers()) session_.setModified(false);
    setHistory(hasMembers(), false);
    listener_.stateChanged();
}

}  // namespace editor
