// Adding files: the member-name rule, staging one file (stageOneFile), the add
// operation that walks a list of files, and the Add command.

#include <QCoreApplication>
#include <QString>

#include <memory>
#include <optional>

#include "app/DialogSeam.h"
#include "app/ShownName.h"
#include "app/MainWindow.h"
#include "app/WaitCursor.h"
#include "archive/pair_files.h"
#include "archive/failure.h"
#include "archive/staging.h"
#include "app/commands/AddAskForm.h"
#include "app/commands/AddOperation.h"
#include "app/CommandProgress.h"
#include "platform/cp932.h"
#include "platform/paths.h"

namespace {

// An add shows its progress (with Cancel) once it has run this long.
constexpr int kAddProgressDelayMs = 1000;

void addError(MainWindow& form, archive::ErrorCode code) {
    form.errorBox(QString::fromStdString(archive::textFor(code)),
                  QString::fromStdString(archive::titleFor(archive::Operation::AddFile)));
}

}  // namespace

// ---- AddOperation -----------------------------------------------------------------

AddOperation::AddOperation(MainWindow& form) : form_(form), outer_(form.enterAddOperation(this)) {}

AddOperation::~AddOperation() {
    form_.session().finishAdding();
    form_.leaveAddOperation(outer_);
}

bool AddOperation::eventsDue() {
    constexpr qint64 kEventInterval = 10;  // milliseconds
    if (sinceEvents_.isValid() && sinceEvents_.elapsed() < kEventInterval) return false;
    sinceEvents_.start();
    return true;
}

bool AddOperation::addFiles(const std::vector<std::string>& paths) {
    // Nobody can press Cancel without a display, so no dialog is made there.
    std::optional<CommandProgress> progress;
    if (form_.seam().interactive())
        progress.emplace(&form_, QString::fromStdString(archive::titleFor(archive::Operation::AddFile)),
                         int(paths.size()), kAddProgressDelayMs);
    progress_ = progress ? &*progress : nullptr;
    struct Detach {
        CommandProgress*& progress;
        ~Detach() { progress = nullptr; }
    } detach{progress_};
    return form_.addFiles(paths, report_, progress_);
}

std::vector<std::string> AddOperation::addedNames() const { return report_.added.names(); }

void AddOperation::finish() {
    if (report_.handled > 0) form_.finishAdd(addedNames());
}

AddOperation* MainWindow::enterAddOperation(AddOperation* operation) {
    answerForAll_ = false;
    replaceAnswer_ = settings_.replaceOnAdd;
    AddOperation* const outer = addOperation_;
    addOperation_ = operation;
    return outer;
}

void MainWindow::leaveAddOperation(AddOperation* outer) { addOperation_ = outer; }

// ---- The member-name rule and stageOneFile ------------------------------------------

std::string MainWindow::memberNameFor(const std::string& path, std::string* uncut) {
    std::string name;
    if (archive::memberNameForPath(path, name, uncut)) return std::string();
    return name;
}

// The replace question for a member that exists, answered by the add policy or by
// the user (AddAskDialog), whose answer can change the policy.
bool MainWindow::shouldReplace(const std::string& uncutName) {
    if (!settings_.confirmOnAdd || answerForAll_ || !seam().interactive()) return replaceAnswer_;
    int result = AddAskDialog::Skip1Result;
    {
        AddOperation* operation = addOperation_;
        const CommandProgress::Pause waiting(operation ? operation->progress() : nullptr);
        AddAskDialog question(this, uncutName, askOnReplace_);
        result = question.exec();
        askOnReplace_ = question.askAgain();
        settings_.askTop = question.y();
        settings_.askLeft = question.x();
    }
    if (result == AddAskDialog::Go2Result || result == AddAskDialog::Skip2Result) {
        // An answer for this and all following files; with the check box ticked it
        // becomes the policy of later operations too.
        const bool replace = result == AddAskDialog::Go2Result;
        settings_.confirmOnAdd = askOnReplace_;
        if (!settings_.confirmOnAdd) settings_.replaceOnAdd = replace;
        answerForAll_ = true;
        replaceAnswer_ = replace;
        return replace;
    }
    return result == AddAskDialog::Go1Result;  // Skip1, or the window closed: false
}

bool MainWindow::addFiles(const std::vector<std::string>& paths, archive::AddReport& report, CommandProgress* progress) {
    archive::AddEvents events;
    events.mayReplace = [this](const std::string& uncut) { return shouldReplace(uncut); };
    // Cancel stops the walk as a failure does: the files staged so far stay.
    events.beforeEach = [progress](std::size_t index, const std::string& path) {
        return !progress || progress->step(int(index), QString::fromStdString(platform::fileNamePart(path)));
    };
    events.afterEach = [this] {
        AddOperation* operation = addOperation_;
        if (!operation || operation->eventsDue()) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    if (const archive::MaybeFailure failure = document_.session().addFiles(paths, events, report)) {
        showFailure(*failure);
        // A file that could not be copied: the staged file it was going into is gone.
        if (failure->operation == archive::Operation::SaveFile) addError(*this, archive::ErrorCode::StagedCreate);
        return false;
    }
    return !report.stopped;
}

bool MainWindow::stageOneFile(const std::string& path, bool& added) {
    archive::AddReport report;
    const bool staged = addFiles({path}, report, nullptr);
    added = !report.added.empty();
    return staged;
}

// ---- Finishing an add operation and the Add command ------------------------------

void MainWindow::finishAdd(const std::vector<std::string>& addedNames) {
    document_.addFinished();
    refreshListSelecting(addedNames);
}

void MainWindow::addFromDialog() {
    WaitCursor wait;
    if (!table_) return;  // the Add group is enabled only while an archive is open
    BusyScope busy(*this);
    AddOperation operation(*this);

    DialogSeam::FileDialog dialog;
    dialog.title = QStringLiteral("tbl select files to add");
    dialog.filter = QStringLiteral(
        "textures (*.bmp,*.tga) (*.bmp *.tga);;meshes (*.x,*.xan) (*.x *.xan);;wave (*.wav) (*.wav);;"
        "videos (*.fam,*.avi) (*.fam *.avi);;All files (*.*) (*)");
    dialog.filterIndex = 5;
    dialog.initialPath = QString::fromStdString(settings_.materialFolder);
    dialog.multiSelect = true;
    const QStringList chosen = seam().openFiles(this, dialog);
    if (chosen.isEmpty()) return;

    // The dialog opens in the folder of this choice next time (and in later runs).
    settings_.materialFolder = platform::folderPart(chosen.first().toStdString());

    std::vector<std::string> paths;
    paths.reserve(std::size_t(chosen.size()));
    for (const QString& path : chosen) paths.push_back(path.toStdString());
    operation.addFiles(paths);
    operation.finish();
}
