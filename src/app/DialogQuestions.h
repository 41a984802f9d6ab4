#pragma once
// The editor's questions and progress in the Qt window: message boxes and file dialogs
// through the dialog seam (QMessageBox and QFileDialog, or a script in tests, or
// standard error without a display), the replace question, the rename dialog and the
// patterns of Select matching as the window's own dialogs, the progress dialog, the
// window's events and the hourglass. A question goes over whatever modal window is up
// (a progress dialog, the rename dialog), else over the main window.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/progress.h"
#include "editor/questions.h"

class DialogSeam;
class QWidget;

namespace editor {
class Texts;
}

class DialogQuestions : public editor::Questions, public editor::ProgressDisplay {
public:
    // `window`: the main window, the parent of every question and progress.
    DialogQuestions(DialogSeam& seam, QWidget& window);
    // The catalogue the dialogs take their texts from (the editor's, made after the
    // questions it asks through them).
    void useTexts(const editor::Texts& texts) { texts_ = &texts; }

    editor::Answer show(const editor::Message& message) override;
    std::vector<std::string> openFiles(const editor::FileDialog& dialog) override;
    std::string showSaveDialog(const editor::FileDialog& dialog) override;
    std::string chooseFolder(const std::string& title, const std::string& start) override;
    editor::ReplaceAnswer askReplace(const editor::ReplaceQuestion& question) override;
    editor::DialogPlace runRenameDialog(editor::RenameWalk& walk, editor::DialogPlace place) override;
    std::optional<std::string> askPatterns(const std::string& patterns) override;
    bool interactive() const override;

    std::unique_ptr<editor::Progress> startProgress(const std::string& title, std::uint64_t total, int delayMs) override;
    void letEventsRun() override;
    void setWaiting(bool waiting) override;

private:
    // The window a question goes over.
    QWidget* parent() const;

    DialogSeam& seam_;
    const editor::Texts* texts_ = nullptr;
    QWidget& window_;
};
