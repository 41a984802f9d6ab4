#include "editor/editor.h"

#include <cerrno>
#include <exception>
#include <limits>
#include <new>
#include <optional>
#include <string_view>

#include "archive/drag_folder.h"
#include "archive/name_pattern.h"
#include "archive/pair_files.h"
#include "archive/workspace.h"
#include "editor/command_line.h"
#include "editor/editor_view.h"
#include "editor/list_export.h"
#include "editor/progress.h"
#include "editor/questions.h"
#include "editor/renaming.h"
#include "platform/locked_file.h"
#include "platform/paths.h"

namespace editor {
namespace {

// An extraction shows its progress once it has run this long.
constexpr int kExtractProgressDelayMs = 500;
// A drag's preparation never shows its progress: it would come up under the button the
// user holds. What it writes is bounded instead (kDragOutLimit).
constexpr int kDragOutProgressDelayMs = std::numeric_limits<int>::max();

// The regular files directly in a folder, hidden ones included, in the order the
// file system lists them; sub-folders are not entered.
std::vector<std::string> filesIn(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    folder += '/';
    std::vector<std::string> files;
    for (const std::string& name : platform::listFolder(folder)) {
        std::string path = folder + name;
        if (platform::fileExists(path)) files.push_back(std::move(path));
    }
    return files;
}

// The characters a pattern's blanks are (as a text editor trims them): the ASCII
// blanks and the other spaces of Unicode, the full-width space of Japanese text
// among them.
std::size_t blankLength(std::string_view text, std::size_t at) {
    static constexpr std::string_view kWideBlanks[] = {
        "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82",
        "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88",
        "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F",
        "\xE3\x80\x80"};
    const char c = text[at];
    if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
    for (const std::string_view blank : kWideBlanks)
        if (text.substr(at, blank.size()) == blank) return blank.size();
    return 0;
}

std::string trimmed(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const std::size_t length = blankLength(text, begin);
        if (length == 0) break;
        begin += length;
    }
    std::size_t end = text.size();
    while (end > begin) {
        // A blank ends at `end` when one of its lengths fits there.
        std::size_t length = 0;
        for (std::size_t back = 1; back <= 3 && back <= end - begin && length == 0; ++back)
            if (blankLength(text, end - back) == back) length = back;
        if (length == 0) break;
        end -= length;
    }
    return std::string(text.substr(begin, end - begin));
}

std::vector<archive::WildcardPattern> selectionPatterns(const std::string& typed) {
    // Split at ";", blanks around each dropped, empty ones left out. Letter case does
    // not count, as in the list's own order.
    std::vector<archive::WildcardPattern> patterns;
    std::size_t from = 0;
    for (;;) {
        const std::size_t semicolon = typed.find(';', from);
        const std::string pattern =
            trimmed(std::string_view(typed).substr(from, semicolon == std::string::npos ? std::string::npos : semicolon - from));
        if (!pattern.empty()) patterns.emplace_back(pattern, archive::LetterCase::Ignored);
        if (semicolon == std::string::npos) break;
        from = semicolon + 1;
    }
    return patterns;
}

}  // namespace

platform::ProgramFolders programFolders() {
    return platform::programFolders(platform::folderPart(platform::runningProgramPath()));
}

Editor::Editor(const platform::ProgramFolders& folders, Questions& questions, ProgressDisplay& display,
               EditorView& view, Language systemLanguage)
    : questions_(questions),
      display_(display),
      view_(view),
      systemLanguage_(systemLanguage),
      texts_(systemLanguage),
      workspace_(std::make_unique<archive::Workspace>(folders, platform::kSettingsFileName)),
      document_(*workspace_, settings_, questions_, display_, texts_, *this),
      list_(document_.session(), texts_(TextId::EndMarker)),
      caption_(texts_(TextId::ProgramTitle)) {}

Editor::~Editor() {
    for (const std::string& folder : keptDragFolders_) platform::removeFolderTree(folder);
}

void Editor::startUp(StoredPlace& windowPlace) {
    settingsFile_.read(*workspace_, settings_, windowPlace);
    showLanguage();
    // The state without an archive.
    archiveReplaced();
    showCommandState();
    showCaption();
}

// ---- What the view shows ---------------------------------------------------------------

void Editor::chooseLanguage(std::optional<Language> language) {
    settings_.language = language;
    showLanguage();
    showCaption();
    showStatus();
}

void Editor::showLanguage() {
    const Language shown = settings_.language.value_or(systemLanguage_);
    if (shown == texts_.language()) return;
    texts_.setLanguage(shown);
    view_.languageChanged();
}

CommandState Editor::commandState() const { return commandStateFor(document_.state(), selectedMembers_ > 0); }

void Editor::showCommandState() {
    const CommandState state = commandState();
    if (stateShown_ && state == shownState_) return;
    stateShown_ = true;
    shownState_ = state;
    view_.commandStateChanged(state);
}

void Editor::showCaption() {
    if (!document_.isOpen()) caption_ = texts_(TextId::NoArchiveCaption);
    else if (document_.isUntitled()) caption_ = texts_(TextId::UntitledCaption);
    else caption_ = texts_(TextId::TitledCaption, platform::fileNamePart(document_.path()));
    view_.captionChanged(caption_);
}

void Editor::showStatus() {
    StatusTexts status;
    if (list_.rowCount() > 0) {
        status.selection = texts_(TextId::SelectedCount, selectedMembers_);
        status.members = texts_(TextId::MemberCount, list_.memberCount());
    }
    view_.statusChanged(status);
}

void Editor::showList(std::vector<std::string> selectNames, ListChange::Scroll scroll) {
    view_.listAboutToChange();
    ListChange change;
    change.archiveOpen = document_.isOpen();
    if (change.archiveOpen) list_.reload();
    else list_.clear();
    change.selectedRows = list_.firstRowsOf(selectNames);
    change.scroll = scroll;
    selectedMembers_ = int(change.selectedRows.size());
    view_.listChanged(change);
    showStatus();
    showCommandState();
}

void Editor::archiveReplaced() {
    showList({}, ListChange::Scroll::AsReloaded);
    // An opening that finished or undid a stopped save of the pair says so once.
    const archive::Recovery settled = document_.session().settledStoppedSave();
    if (!document_.isOpen() || document_.path().empty()) return;
    if (settled == archive::Recovery::Completed || settled == archive::Recovery::Discarded) {
        const std::string name = platform::fileNamePart(document_.path());
        view_.noticeShown(texts_(settled == archive::Recovery::Completed ? TextId::StoppedSaveFinished
                                                                         : TextId::StoppedSaveUndone,
                                 name));
    }
}

void Editor::pathChanged() { showCaption(); }

void Editor::stateChanged() {
    showCaption();
    showCommandState();
}

void Editor::selectionChanged(int selectedMembers) {
    selectedMembers_ = selectedMembers;
    showStatus();
    showCommandState();
}

void Editor::run(const std::function<void()>& command) {
    // A command that lets events run (add, drop, save) keeps every other out.
    if (busy()) return;
    std::string text;
    try {
        command();
        return;
    } catch (const std::bad_alloc&) {
        text = texts_.failureText({archive::ErrorCode::OutOfMemory, archive::Operation::CreateFile});
    } catch (const std::exception& error) {
        text = error.what();
    }
    questions_.show(Message{text, caption_, Icon::Error, Buttons::Ok});
}

// ---- The file commands -------------------------------------------------------------------

void Editor::newArchive() {
    if (document_.close()) document_.startNew();
}

void Editor::openFromDialog() {
    FileDialog dialog;
    dialog.title = texts_(TextId::OpenDialogTitle);
    dialog.filters = {{texts_(TextId::TableFilter), {"*.tbl"}}, {texts_(TextId::AllFilesFilterOfOpen), {"*"}}};
    dialog.defaultSuffix = "tbl";
    dialog.initialPath = document_.tableDialogStart();
    const std::vector<std::string> chosen = questions_.openFiles(dialog);
    if (chosen.empty()) return;

    if (!document_.close()) return;

    const std::string path = archive::tableOfPair(chosen.front());
    // A pack without its table is passed over silently.
    if (!platform::fileExists(path)) return;
    document_.open(path);
}

void Editor::save() { document_.save(); }

void Editor::saveAs() { document_.saveAs(); }

void Editor::closeArchive() { document_.close(); }

bool Editor::closeWindow(int windowLeft, int windowTop) {
    if (busy()) return false;
    bool canClose = true;
    try {
        canClose = document_.close();
    } catch (const std::exception& error) {
        questions_.show(Message{error.what(), caption_, Icon::Error, Buttons::Ok});
        canClose = !document_.isOpen();
    }
    if (!canClose) return false;
    // The settings are written once, while the window is still there to show a box.
    if (!settingsWritten_) {
        settingsWritten_ = true;
        std::string text;
        try {
            if (!settingsFile_.write(*workspace_, settings_, windowLeft, windowTop))
                text = texts_(TextId::SettingsWriteFailed, settings_.iniFileName);
        } catch (const std::exception& error) {
            text = error.what();
        }
        if (!text.empty()) questions_.show(Message{text, caption_, Icon::Error, Buttons::Ok});
    }
    return true;
}

bool Editor::endUnattendedRun() {
    const bool unsaved = document_.isOpen() && document_.isModified();
    if (unsaved) {
        // Nobody can answer the save prompt: the changes are reported and thrown away.
        questions_.show(Message{texts_(TextId::NotSaved, document_.shownName()),
                                texts_.title(archive::Operation::SaveFile), Icon::Warning, Buttons::Ok});
        document_.discard();
    }
    return unsaved;
}

// ---- Adding --------------------------------------------------------------------------

void Editor::addAsOneOperation(const std::vector<std::string>& paths) {
    AddOperation operation(document_, replacePolicy(), questions_, display_, texts_, AddOperation::Options{});
    operation.addFiles(paths);
    if (operation.report().handled == 0) return;
    // The added members are selected; the list stays where it was.
    showList(operation.finish(), ListChange::Scroll::KeepFirstVisible);
}

void Editor::addFromDialog() {
    const WaitingScope wait(display_);
    if (!document_.isOpen()) return;  // the Add group is enabled only while an archive is open
    const BusyFlag::Scope busy(busy_);

    FileDialog dialog;
    dialog.title = texts_(TextId::AddDialogTitle);
    dialog.filters = {{texts_(TextId::TexturesFilter), {"*.bmp", "*.tga"}},
                      {texts_(TextId::MeshesFilter), {"*.x", "*.xan"}},
                      {texts_(TextId::WaveFilter), {"*.wav"}},
                      {texts_(TextId::VideosFilter), {"*.fam", "*.avi"}},
                      {texts_(TextId::AllFilesFilter), {"*"}}};
    dialog.filterIndex = 5;
    dialog.initialPath = settings_.materialFolder;
    dialog.multiSelect = true;
    const std::vector<std::string> chosen = questions_.openFiles(dialog);
    if (chosen.empty()) return;

    // The dialog opens in the folder of this choice next time (and in later runs).
    settings_.materialFolder = platform::folderPart(chosen.front());
    addAsOneOperation(chosen);
}

void Editor::dropFiles(const std::vector<std::string>& dropped) {
    const WaitingScope wait(display_);
    // The add below lets events run; no other command (or second drop) may start
    // before this drop is done.
    const BusyFlag::Scope busy(busy_);

    std::vector<std::string> paths;
    for (const std::string& path : dropped)
        if (!path.empty()) paths.push_back(path);

    if (dropped.size() == 1 && paths.size() == 1 && platform::fileExists(paths.front())) {
        const std::string& path = paths.front();
        if (archive::isArchiveFile(path)) {
            // Either file of a pair opens the pair.
            const std::string table = archive::tableOfPair(path);
            if (!platform::fileExists(table)) return;
            if (!document_.close()) return;  // the user kept the current archive
            document_.open(table);
            return;
        }
    }

    if (dropped.size() == 1 && paths.size() == 1 && platform::folderExists(paths.front()))
        paths = filesIn(paths.front());

    if (!document_.isOpen()) {
        newArchive();
        // New can fail (no memory for the empty table): then there is nothing to add to.
        if (!document_.isOpen()) return;
    }
    addAsOneOperation(paths);
}

// ---- Deleting and renaming -----------------------------------------------------------------

void Editor::deleteSelected(const std::vector<bool>& selected) {
    const WaitingScope wait(display_);
    if (!document_.isOpen()) return;
    // Each line removes the first record, in table order, that bears its name byte for
    // byte.
    if (document_.removeMembers(list_.namesOf(selected)) == 0) return;
    showList({}, ListChange::Scroll::AsReloaded);
}

void Editor::renameSelected(const std::vector<bool>& selected) {
    if (!document_.isOpen()) return;
    // The selected lines are walked through; every other line's name is taken. The end
    // marker is neither.
    std::vector<std::string> oldNames;
    std::vector<std::string> takenNames;
    for (int row = 0; row < list_.memberCount(); ++row)
        (std::size_t(row) < selected.size() && selected[std::size_t(row)] ? oldNames : takenNames)
            .push_back(list_.nameAt(row));
    if (oldNames.empty()) return;

    RenameWalk walk(oldNames, std::move(takenNames), questions_, texts_);
    const DialogPlace place =
        questions_.runRenameDialog(walk, DialogPlace{settings_.renameLeft, settings_.renameTop});
    settings_.renameTop = place.top;
    settings_.renameLeft = place.left;
    if (!walk.accepted()) return;

    // Each new name goes to the first record, in table order, that bears the old name
    // byte for byte and has not been renamed in this walk. A line left unchanged is
    // selected afterwards under its old name.
    std::vector<std::string> newNames = walk.newNames();
    std::vector<archive::ArchiveSession::Rename> renames;
    for (std::size_t i = 0; i < oldNames.size(); ++i) {
        std::string& newName = newNames[i];
        renames.push_back({oldNames[i], newName});
        if (newName.empty()) newName = oldNames[i];
    }
    document_.renameMembers(renames);
    showList(std::move(newNames), ListChange::Scroll::AsReloaded);
}

// ---- Extracting --------------------------------------------------------------------------

void Editor::tellNotExtracted(const std::vector<archive::ExtractReport::Failed>& failed) {
    if (failed.empty()) return;
    questions_.show(Message{notExtractedText(texts_, failed), texts_.title(archive::Operation::ExtractFile),
                            Icon::Error, Buttons::Ok});
}

void Editor::extractSelected(const std::vector<bool>& selected) {
    if (!document_.isOpen()) return;
    const std::vector<int> records = list_.recordsOf(selected);
    if (records.empty()) return;

    std::string start = lastExtractFolder_;
    if (start.empty()) start = document_.path().empty() ? settings_.materialFolder : platform::folderPart(document_.path());
    const std::string chosen = questions_.chooseFolder(texts_(TextId::ExtractFolderTitle), start);
    if (chosen.empty()) return;
    std::string folder = chosen;
    if (folder.back() != '/') folder += '/';
    lastExtractFolder_ = folder;
    // A folder typed into the dialog may not exist yet; a failure shows in each file.
    if (!platform::folderExists(folder)) platform::makeFolders(folder);

    const BusyFlag::Scope busy(busy_);
    archive::ExtractReport report;
    {
        const std::unique_ptr<Progress> progress =
            display_.startProgress(texts_.title(archive::Operation::ExtractFile),
                                   extractionTotal(*document_.table(), records), kExtractProgressDelayMs);
        report = extractRecords(document_, questions_, texts_, *progress, records, folder, NameClash::Ask);
    }  // the progress closes before the report
    tellNotExtracted(report.failed);
}

bool Editor::prepareDragOut(const std::vector<bool>& selected, DragOutFiles& files) {
    files = DragOutFiles{};
    if (!document_.isOpen()) return false;
    const std::vector<int> records = list_.recordsOf(selected);
    if (records.empty()) return false;

    // More than can be written while the user holds the button: no drag at all.
    std::uint64_t bytes = 0;
    for (const int record : records) bytes += document_.table()->storedLength(record);
    if (bytes > kDragOutLimit) {
        files.tooLarge = true;
        return false;
    }

    // In the staging folder, where the run's claim keeps another copy from removing it
    // and the next run alone removes what a killed run left.
    int error = ENOENT;
    const std::string staging = workspace_->prepareStaging();
    const std::string folder = staging.empty() ? std::string() : archive::createDragFolder(staging, error);
    if (folder.empty()) {
        files.refusal = archive::withCause(
            archive::Failure{archive::ErrorCode::ExtractCreate, archive::Operation::ExtractFile}, staging, error);
        return false;
    }

    // Everything is decided before the drag begins: no question may come while the
    // user holds the button. What could not be written is told once it is released.
    archive::ExtractReport report;
    {
        const BusyFlag::Scope busy(busy_);
        const std::unique_ptr<Progress> progress =
            display_.startProgress(texts_.title(archive::Operation::ExtractFile),
                                   extractionTotal(*document_.table(), records), kDragOutProgressDelayMs);
        report = extractRecords(document_, questions_, texts_, *progress, records, folder, NameClash::AnotherName);
    }
    // Cancel: no drag at all, and nothing of it left.
    if (report.stopped) {
        platform::removeFolderTree(folder);
        return false;
    }

    // The files written; members that could not be written have none.
    for (const std::string& entry : platform::listFolder(folder))
        if (!archive::isExtractPartFileName(entry)) files.files.push_back(folder + entry);
    files.notWritten = std::move(report.failed);
    if (files.files.empty()) {
        platform::removeFolderTree(folder);
        return false;
    }
    files.folder = folder;
    return true;
}

void Editor::finishDragOut(const DragOutFiles& files, bool dropped) {
    if (files.folder.empty()) return;
    if (dropped) keptDragFolders_.push_back(files.folder);
    else platform::removeFolderTree(files.folder);
}

void Editor::tellNotWritten(const DragOutFiles& files) {
    if (files.tooLarge)
        questions_.show(Message{texts_(TextId::DragOutTooLarge, kDragOutLimit >> 20),
                                texts_.title(archive::Operation::ExtractFile), Icon::Warning, Buttons::Ok});
    if (files.refusal) showFailure(questions_, texts_, *files.refusal);
    tellNotExtracted(files.notWritten);
}

// ---- The list export -------------------------------------------------------------------

void Editor::exportList() {
    if (!document_.isOpen()) return;
    exportMemberList(document_, settings_, questions_, texts_);
}

// ---- The selection commands --------------------------------------------------------------

void Editor::selectAll() {
    // Every member line (the end marker cannot be selected).
    view_.selectionReplaced(std::vector<bool>(std::size_t(list_.memberCount()), true));
}

void Editor::invertSelection(const std::vector<bool>& selected) {
    std::vector<bool> marks = selected;
    marks.resize(std::size_t(list_.memberCount()));
    marks.flip();
    view_.selectionReplaced(marks);
}

void Editor::selectMatching(const std::vector<bool>& selected) {
    if (!document_.hasMembers() || !questions_.interactive()) return;
    const std::optional<std::string> typed = questions_.askPatterns(matchPatterns_);
    if (!typed) return;
    matchPatterns_ = *typed;
    const std::vector<archive::WildcardPattern> patterns = selectionPatterns(*typed);
    if (patterns.empty()) return;

    // Lines already selected stay so. The whole new selection is made in one pass and
    // set at once, so 100,000 lines take no longer than Select all.
    std::vector<bool> marks = selected;
    marks.resize(std::size_t(list_.memberCount()));
    for (int row = 0; row < list_.memberCount(); ++row) {
        if (marks[std::size_t(row)]) continue;
        const std::string name = list_.shownAt(row);
        for (const archive::WildcardPattern& pattern : patterns) {
            if (pattern.matches(name)) {
                marks[std::size_t(row)] = true;
                break;
            }
        }
    }
    view_.selectionReplaced(marks);
}

// ---- The command line --------------------------------------------------------------------

bool Editor::runCommandLine(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return false;
    // The window repaints while files are staged, but takes no command until the
    // command line is done.
    const BusyFlag::Scope busy(busy_);
    CommandLine::Outcome outcome;
    {
        // One add operation for the whole run, without a progress of its own: an
        // answer for all files holds for every later file of the command line.
        AddOperation adding(document_, replacePolicy(), questions_, display_, texts_,
                            AddOperation::Options{false, false});
        outcome = CommandLine(document_, adding, questions_, texts_).run(arguments);
        adding.finish(false);
    }
    if (document_.isOpen()) showList(outcome.touchedNames, ListChange::Scroll::Top);
    return outcome.closeWindow;
}

}  // namespace editor
