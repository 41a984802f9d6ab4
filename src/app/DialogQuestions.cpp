/*
 * Translates between the editor's own question types and the Qt side. Message boxes and file
 * dialogs are turned into the seam's structures, shown through the seam, and their answers turned
 * back. The replace, rename and pattern dialogs are built here on the stack, run to their end with
 * exec() and read afterwards. Those three and the progress dialog take their captions from texts_,
 * which is null until useTexts() has run, so that call must come before any of them.
 */
#include "app/DialogQuestions.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QStringList>

#include "app/CommandProgress.h"
#include "app/DialogSeam.h"
#include "app/QtText.h"
#include "app/RenameDialog.h"
#include "app/ReplaceDialog.h"
#include "app/SelectMatchingDialog.h"
#include "editor/renaming.h"
#include "editor/texts.h"

namespace {

// Whatever is not an Error becomes a Warning, and the seam's error count rises only for Error.
DialogSeam::Icon seamIcon(editor::Icon icon) {
    return icon == editor::Icon::Error ? DialogSeam::Icon::Error : DialogSeam::Icon::Warning;
}

DialogSeam::Buttons seamButtons(editor::Buttons buttons) {
    switch (buttons) {
    case editor::Buttons::Ok: return DialogSeam::Buttons::Ok;
    case editor::Buttons::YesNo: return DialogSeam::Buttons::YesNo;
    case editor::Buttons::YesNoCancel: return DialogSeam::Buttons::YesNoCancel;
    case editor::Buttons::YesNoAll: return DialogSeam::Buttons::YesNoAll;
    }
    // Reached only by a value outside the enumeration: a box with a single Ok still shows the
    // message.
    return DialogSeam::Buttons::Ok;
}

editor::Answer editorAnswer(DialogSeam::Answer answer) {
    switch (answer) {
    case DialogSeam::Answer::Ok: return editor::Answer::Ok;
    case DialogSeam::Answer::Yes: return editor::Answer::Yes;
    case DialogSeam::Answer::No: return editor::Answer::No;
    case DialogSeam::Answer::Cancel: return editor::Answer::Cancel;
    case DialogSeam::Answer::YesToAll: return editor::Answer::YesToAll;
    case DialogSeam::Answer::NoToAll: return editor::Answer::NoToAll;
    }
    // An unknown answer counts as Cancel, so it is never taken for consent.
    return editor::Answer::Cancel;
}

// The editor's file dialog in Qt's form: each filter "description (patterns)".
DialogSeam::FileDialog seamDialog(const editor::FileDialog& dialog) {
    DialogSeam::FileDialog shown;
    shown.title = qtext(dialog.title);
    QStringList filters;
    for (const editor::FileFilter& filter : dialog.filters) {
        QStringList patterns;
        for (const std::string& pattern : filter.patterns) patterns << qtext(pattern);
        // A description "Tables" with the patterns *.tbl and *.bak becomes "Tables (*.tbl *.bak)";
        // line by line these are then joined with ";;", the separator Qt splits filters at.
        filters << qtext(filter.description) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                       QLatin1Char(')');
    }
    shown.filter = filters.join(QStringLiteral(";;"));
    // Passed on unchanged, because the seam counts filters from 1 and subtracts the 1 itself.
    shown.filterIndex = dialog.filterIndex;
    shown.defaultSuffix = qtext(dialog.defaultSuffix);
    shown.initialPath = qtext(dialog.initialPath);
    shown.multiSelect = dialog.multiSelect;
    shown.confirmOverwrite = dialog.confirmOverwrite;
    shown.confirmCreate = dialog.confirmCreate;
    shown.refuseReadOnly = dialog.refuseReadOnly;
    return shown;
}

}  // namespace

DialogQuestions::DialogQuestions(DialogSeam& seam, QWidget& window) : seam_(seam), window_(window) {}

// Asked afresh for each question, since the modal window on top changes while a command runs. With
// the rename dialog open, a message goes over that dialog; with no modal window up, it goes over
// the main window.
QWidget* DialogQuestions::parent() const {
    QWidget* modal = QApplication::activeModalWidget();
    return modal ? modal : &window_;
}

editor::Answer DialogQuestions::show(const editor::Message& message) {
    return editorAnswer(seam_.messageBox(parent(), qtext(message.text), qtext(message.title), seamIcon(message.icon),
                                         seamButtons(message.buttons)));
}

std::vector<std::string> DialogQuestions::openFiles(const editor::FileDialog& dialog) {
    std::vector<std::string> files;
    for (const QString& file : seam_.openFiles(parent(), seamDialog(dialog))) files.push_back(utf8(file));
    return files;
}

std::string DialogQuestions::showSaveDialog(const editor::FileDialog& dialog) {
    return utf8(seam_.showSaveDialog(parent(), seamDialog(dialog)));
}

std::string DialogQuestions::chooseFolder(const std::string& title, const std::string& start) {
    return utf8(seam_.chooseFolder(parent(), qtext(title), qtext(start)));
}

// The check box state and the position are read whatever the result was, so they come back to the
// editor even when the dialog was just closed. Reading them after exec() works because the dialog
// object lives until this method returns.
editor::ReplaceAnswer DialogQuestions::askReplace(const editor::ReplaceQuestion& question) {
    ReplaceDialog dialog(&window_, *texts_, question.memberName, question.askAgain);
    const int result = dialog.exec();
    editor::ReplaceAnswer answer;
    answer.askAgain = dialog.askAgain();
    answer.place = editor::DialogPlace{dialog.x(), dialog.y()};
    switch (result) {
    case ReplaceDialog::ReplaceResult: answer.choice = editor::ReplaceChoice::Replace; break;
    case ReplaceDialog::ReplaceAllResult: answer.choice = editor::ReplaceChoice::ReplaceAll; break;
    case ReplaceDialog::SkipAllResult: answer.choice = editor::ReplaceChoice::SkipAll; break;
    default: answer.choice = editor::ReplaceChoice::Skip; break;  // Skip, or the window closed
    }
    return answer;
}

editor::DialogPlace DialogQuestions::runRenameDialog(editor::RenameWalk& walk, editor::DialogPlace place) {
    // The dialog gets this object too, so questions that come up during the walk pass through the
    // same methods, and parent() then finds the rename dialog as the active modal window.
    RenameDialog dialog(&window_, walk, *this, *texts_, QPoint(place.left, place.top));
    dialog.exec();
    // A dialog closed another way than by its buttons ends the walk as Cancel does.
    if (!walk.isOver()) walk.cancel();
    return editor::DialogPlace{dialog.pos().x(), dialog.pos().y()};
}

std::optional<std::string> DialogQuestions::askPatterns(const std::string& patterns) {
    SelectMatchingDialog dialog(&window_, *texts_, qtext(patterns));
    // No value means cancelled, which stays distinct from an accepted but empty pattern text.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return utf8(dialog.patterns());
}

bool DialogQuestions::interactive() const { return seam_.interactive(); }

std::unique_ptr<editor::Progress> DialogQuestions::startProgress(const std::string& title, std::uint64_t total,
                                                                int delayMs) {
    // The caller owns the progress, and destroying it closes the dialog. Nothing shows yet: the
    // dialog appears from a later step, once delayMs of working time has passed.
    return std::make_unique<CommandProgress>(&window_, qtext(title), total, delayMs,
                                             qtext(*texts_, editor::TextId::CancelButton));
}

// Repaints and timers run, but clicks and keys stay queued until a later pass that accepts them,
// so none can start a second command in the middle of this one.
void DialogQuestions::letEventsRun() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

// Qt keeps override cursors on a stack, so each call with true needs its own call with false;
// after two of the first and one of the second the hourglass still shows.
void DialogQuestions::setWaiting(bool waiting) {
    if (waiting) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else QGuiApplication::restoreOverrideCursor();
}
