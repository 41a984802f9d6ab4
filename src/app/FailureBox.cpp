#include "app/FailureBox.h"

#include "app/DialogSeam.h"
#include "archive/pair_files.h"

void showErrorBox(DialogSeam& seam, QWidget* parent, const QString& text, const QString& title) {
    seam.messageBox(parent, text, title, DialogSeam::Icon::Error, DialogSeam::Buttons::Ok);
}

void showFailureBox(DialogSeam& seam, QWidget* parent, const archive::Failure& failure) {
    const archive::MessageText message = archive::messageFor(failure);
    QString text = QString::fromStdString(message.text);
    // The refusals this program adds name their file: in a drop of thousands of files
    // the user must learn which one stopped it, and a save refused before it wrote
    // anything must say which file stood in its way.
    const bool namesFile = failure.code == archive::ErrorCode::FileTooLarge ||
                           failure.code == archive::ErrorCode::NameNotShiftJis ||
                           failure.code == archive::ErrorCode::EmptyMemberName ||
                           failure.code == archive::ErrorCode::NotRegularFile ||
                           failure.code == archive::ErrorCode::ReadOnlyTarget ||
                           failure.code == archive::ErrorCode::TargetNotReplaceable;
    if (namesFile && !failure.path.empty()) text = QString::fromStdString(failure.path) + QStringLiteral("\r\n") + text;
    // A table waiting from a stopped save that nothing proves: the three files the
    // user has to look at.
    if (failure.code == archive::ErrorCode::SaveUnproven && !failure.path.empty()) {
        const std::string files = failure.path + "\r\n" + archive::packPathFor(failure.path) + "\r\n" +
                                  archive::tempTablePathFor(failure.path);
        text = QString::fromStdString(files) + QStringLiteral("\r\n") + text;
    }
    showErrorBox(seam, parent, text, QString::fromStdString(message.title));
}
