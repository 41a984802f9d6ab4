#pragma once
// A window for the editor's tests, without Qt and without a screen: it implements the
// editor's questions, progress and notifications, records everything it was asked and
// told, and answers from queues the test fills. An unexpected question throws (the
// editor's run() turns it into an error box, which the test sees), so a wrong question
// never goes unnoticed. It keeps the list's selection as a window would: the editor's
// own selections replace it, and selectRows() changes it as a user does.

#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "editor/editor_view.h"
#include "editor/progress.h"
#include "editor/questions.h"
#include "editor/renaming.h"
#include "support/ArchiveBuilder.h"
#include "support/TempFolder.h"

namespace editortest {

// The user's part in a rename dialog: one step per member shown.
struct RenameStep {
    enum class Button { Ok, Skip, Stop, Cancel } button = Button::Ok;
    std::string typed;  // for Ok
};

class ScriptedWindow : public editor::Questions, public editor::ProgressDisplay, public editor::EditorView {
public:
    // ---- Questions ----------------------------------------------------------------
    std::vector<editor::Message> boxes;           // every message box, in order
    std::deque<editor::Answer> answers;           // for boxes with more than one button
    std::vector<editor::FileDialog> fileDialogs;  // every file dialog, in order (each showing)
    std::deque<std::vector<std::string>> openAnswers;
    std::deque<std::string> saveAnswers;          // "" cancels
    std::vector<std::string> folderDialogs;       // titles
    std::deque<std::string> folderAnswers;
    std::vector<editor::ReplaceQuestion> replaceQuestions;
    std::deque<editor::ReplaceAnswer> replaceAnswers;
    std::deque<std::vector<RenameStep>> renameScripts;
    std::vector<std::string> renameLabels;        // every label a rename dialog showed
    editor::DialogPlace renamePlaceShown;
    editor::DialogPlace renamePlaceLeft{5, 6};
    std::vector<std::string> patternDialogs;      // what each patterns dialog showed
    std::deque<std::optional<std::string>> patternAnswers;
    bool isInteractive = true;

    editor::Answer show(const editor::Message& message) override {
        boxes.push_back(message);
        if (message.buttons == editor::Buttons::Ok) return editor::Answer::Ok;
        if (answers.empty()) throw std::logic_error("unexpected question: " + message.title + ": " + message.text);
        const editor::Answer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::vector<std::string> openFiles(const editor::FileDialog& dialog) override {
        fileDialogs.push_back(dialog);
        if (openAnswers.empty()) throw std::logic_error("unexpected open dialog: " + dialog.title);
        std::vector<std::string> answer = openAnswers.front();
        openAnswers.pop_front();
        return answer;
    }
    std::string showSaveDialog(const editor::FileDialog& dialog) override {
        fileDialogs.push_back(dialog);
        if (saveAnswers.empty()) throw std::logic_error("unexpected save dialog: " + dialog.title);
        std::string answer = saveAnswers.front();
        saveAnswers.pop_front();
        return answer;
    }
    std::string chooseFolder(const std::string& title, const std::string&) override {
        folderDialogs.push_back(title);
        if (folderAnswers.empty()) throw std::logic_error("unexpected folder dialog: " + title);
        std::string answer = folderAnswers.front();
        folderAnswers.pop_front();
        return answer;
    }
    editor::ReplaceAnswer askReplace(const editor::ReplaceQuestion& question) override {
        replaceQuestions.push_back(question);
        if (replaceAnswers.empty()) throw std::logic_error("unexpected replace question");
        const editor::ReplaceAnswer answer = replaceAnswers.front();
        replaceAnswers.pop_front();
        return answer;
    }
    editor::DialogPlace runRenameDialog(editor::RenameWalk& walk, editor::DialogPlace place) override {
        renamePlaceShown = place;
        if (renameScripts.empty()) throw std::logic_error("unexpected rename dialog");
        const std::vector<RenameStep> steps = renameScripts.front();
        renameScripts.pop_front();
        for (const RenameStep& step : steps) {
            if (walk.isOver()) break;
            renameLabels.push_back(walk.label());
            switch (step.button) {
            case RenameStep::Button::Ok: walk.confirm(step.typed); break;
            case RenameStep::Button::Skip: walk.skip(); break;
            case RenameStep::Button::Stop: walk.stop(); break;
            case RenameStep::Button::Cancel: walk.cancel(); break;
            }
        }
        // The script ran out: the user closes the dialog.
        if (!walk.isOver()) walk.cancel();
        return renamePlaceLeft;
    }
    std::optional<std::string> askPatterns(const std::string& patterns) override {
        patternDialogs.push_back(patterns);
        if (patternAnswers.empty()) throw std::logic_error("unexpected patterns dialog");
        const std::optional<std::string> answer = patternAnswers.front();
        patternAnswers.pop_front();
        return answer;
    }
    bool interactive() const override { return isInteractive; }

    // ---- ProgressDisplay ------------------------------------------------------------
    struct ProgressRecord {
        std::string title;
        std::uint64_t total = 0;
        int delayMs = 0;
        std::vector<std::uint64_t> done;
        std::vector<std::string> labels;
        int pauses = 0;
        bool pausedAtEnd = false;
    };
    std::vector<ProgressRecord> progresses;
    // Cancel is pressed at the step of this number (of the progress with this index).
    int cancelAtStep = -1;
    int eventRuns = 0;
    int waitingDepth = 0;
    int waitings = 0;

    std::unique_ptr<editor::Progress> startProgress(const std::string& title, std::uint64_t total, int delayMs) override;
    void letEventsRun() override { ++eventRuns; }
    void setWaiting(bool waiting) override {
        waitingDepth += waiting ? 1 : -1;
        if (waiting) ++waitings;
    }

    // ---- EditorView -------------------------------------------------------------------
    editor::Editor* editor = nullptr;
    int listReloads = 0;
    bool reloading = false;
    std::optional<editor::ListChange> lastChange;
    std::vector<bool> selection;  // one mark per member row
    editor::CommandState state;
    int stateChanges = 0;
    std::string caption;
    editor::StatusTexts status;

    void listAboutToChange() override {
        if (reloading) throw std::logic_error("listAboutToChange twice");
        reloading = true;
    }
    void listChanged(const editor::ListChange& change) override {
        if (!reloading) throw std::logic_error("listChanged without listAboutToChange");
        reloading = false;
        ++listReloads;
        lastChange = change;
        selection.assign(std::size_t(editor->list().memberCount()), false);
        for (int row : change.selectedRows) selection[std::size_t(row)] = true;
    }
    void selectionReplaced(const std::vector<bool>& marks) override {
        selection = marks;
        reportSelection();
    }
    void commandStateChanged(const editor::CommandState& newState) override {
        state = newState;
        ++stateChanges;
    }
    void captionChanged(const std::string& text) override { caption = text; }
    void statusChanged(const editor::StatusTexts& texts) override { status = texts; }
    std::vector<std::string> notices;
    void noticeShown(const std::string& text) override { notices.push_back(text); }
    int languageChanges = 0;
    void languageChanged() override { ++languageChanges; }

    // ---- As a user does -----------------------------------------------------------------
    // Selects exactly the rows whose names (CP932) are given.
    void selectNames(const std::vector<std::string>& names) {
        selection.assign(std::size_t(editor->list().memberCount()), false);
        for (int row = 0; row < editor->list().memberCount(); ++row)
            for (const std::string& name : names)
                if (editor->list().nameAt(row) == name) selection[std::size_t(row)] = true;
        reportSelection();
    }
    void reportSelection() {
        int count = 0;
        for (bool mark : selection) count += mark ? 1 : 0;
        editor->selectionChanged(count);
    }
    // The list's rows as shown (UTF-8), the end marker included.
    std::vector<std::string> rows() const {
        std::vector<std::string> shown;
        for (int row = 0; row < editor->list().rowCount(); ++row) shown.push_back(editor->list().shownAt(row));
        return shown;
    }
    std::vector<std::string> selectedRows() const {
        std::vector<std::string> shown;
        for (int row = 0; row < editor->list().memberCount(); ++row)
            if (selection[std::size_t(row)]) shown.push_back(editor->list().shownAt(row));
        return shown;
    }
    std::vector<std::string> boxTexts() const {
        std::vector<std::string> texts;
        for (const editor::Message& box : boxes) texts.push_back(box.text);
        return texts;
    }
};

class ScriptedProgress : public editor::Progress {
public:
    ScriptedProgress(ScriptedWindow& window, std::size_t index) : window_(window), index_(index) {}
    ~ScriptedProgress() override { record().pausedAtEnd = paused_ != 0; }
    bool step(std::uint64_t done) override { return stepWith(done, nullptr); }
    bool step(std::uint64_t done, const std::string& label) override { return stepWith(done, &label); }
    void pause() override {
        ++paused_;
        ++record().pauses;
    }
    void resume() override { --paused_; }

private:
    ScriptedWindow::ProgressRecord& record() { return window_.progresses[index_]; }
    bool stepWith(std::uint64_t done, const std::string* label) {
        record().done.push_back(done);
        if (label) record().labels.push_back(*label);
        if (window_.cancelAtStep >= 0 && int(record().done.size()) > window_.cancelAtStep) cancelled_ = true;
        return !cancelled_;
    }
    ScriptedWindow& window_;
    std::size_t index_;
    int paused_ = 0;
    bool cancelled_ = false;
};

inline std::unique_ptr<editor::Progress> ScriptedWindow::startProgress(const std::string& title, std::uint64_t total,
                                                                       int delayMs) {
    progresses.push_back({title, total, delayMs, {}, {}, 0, false});
    return std::make_unique<ScriptedProgress>(*this, progresses.size() - 1);
}

// An editor over its own program folder (the settings file and staging folder in a
// temporary folder), shown by a scripted window, started up.
class EditorFixture {
public:
    // `systemLanguage`: the language the system names (the editor's default).
    explicit EditorFixture(const std::string& settingsText = {},
                           editor::Language systemLanguage = editor::Language::Japanese) {
        // No game installed: the dialogs start in the program folder.
        ::setenv("WINEPREFIX", home.file("no-wine-prefix").c_str(), 1);
        if (!settingsText.empty()) testsupport::writeFile(home.file("morapack.ini"), settingsText);
        platform::ProgramFolders folders;
        folders.settings = folders.data = home.folder();
        editor = std::make_unique<editor::Editor>(folders, window, window, window, systemLanguage);
        window.editor = editor.get();
        editor::StoredPlace place;
        editor->startUp(place);
    }
    // A file of `bytes` in the fixture's folder; its path.
    std::string file(const std::string& name, const std::string& bytes) {
        const std::string path = home.file(name);
        testsupport::writeFile(path, bytes);
        return path;
    }
    // An archive of `members` in the fixture's folder, opened through Open.
    std::string openArchive(const std::vector<testsupport::Member>& members, const std::string& name = "arc.tbl") {
        const std::string path = home.file(name);
        testsupport::writeArchive(path, members);
        window.openAnswers.push_back({path});
        editor->run([this] { editor->openFromDialog(); });
        return path;
    }

    testsupport::TempFolder home;
    ScriptedWindow window;
    std::unique_ptr<editor::Editor> editor;
};

}  // namespace editortest
