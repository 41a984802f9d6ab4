// The first activation: the run's answers to the replace question, then the command
// line, run on the document while the list waits to be shown once at the end.

#include "app/CommandLine.h"
#include "app/DialogSeam.h"
#include "app/MainWindow.h"
#include "app/MemberListView.h"

void MainWindow::firstActivation() {
    answerForAll_ = false;
    replaceAnswer_ = settings_.replaceOnAdd;
    if (!arguments_.isEmpty()) runCommandLine();
}

// The window skips an argument that names no file (or, after /d, no member) without a
// word. A run without a display has nobody watching: it says which argument it skipped,
// as an error, so the run ends with status 1.
void MainWindow::reportSkippedArgument(const QString& argument, const QString& text, const QString& title) {
    if (seam().interactive()) return;
    errorBox(argument + QStringLiteral("\r\n") + text, title);
}

void MainWindow::runCommandLine() {
    // The window repaints while files are staged, but takes no command until the
    // command line is done.
    const BusyScope busy(*this);
    listUpdating_ = true;
    ListBox1->setUpdatesEnabled(false);

    CommandLine::Services services;
    services.addFile = [this](const std::string& path, archive::AddReport& report) {
        return addFiles({path}, report, nullptr);
    };
    services.skipped = [this](const QString& argument, const QString& text, const QString& title) {
        reportSkippedArgument(argument, text, title);
    };
    services.showFailure = [this](const archive::Failure& failure) { showFailure(failure); };
    const CommandLine::Outcome outcome = CommandLine(document_, std::move(services)).run(arguments_);
    // The window closes once the whole command line has been worked through.
    if (outcome.closeWindow) closeRequested_ = true;

    if (document_.isOpen()) refreshListSelecting(outcome.touchedNames, true);
    ListBox1->setUpdatesEnabled(true);
    listUpdating_ = false;
}
