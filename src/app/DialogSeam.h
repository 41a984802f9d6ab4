#pragma once
// Every message box and file dialog of the program goes through this interface, so
// tests can script the answers and a run without a display can answer for itself.

#include <QString>
#include <QStringList>

class QWidget;

class DialogSeam {
public:
    enum class Icon { Error, Warning };
    // YesNoAll: Yes, No, Yes to all, No to all and Cancel (a question asked for each
    // of several files, which the answer "for all" settles for the rest).
    enum class Buttons { Ok, YesNo, YesNoCancel, YesNoAll };
    enum class Answer { Ok, Yes, No, Cancel, YesToAll, NoToAll };

    // A file dialog as the editor describes it (editor::FileDialog). `filter` is in Qt
    // form ("tbl file (*.tbl);;All Files (*.*) (*)"); `filterIndex` counts from 1. The
    // checks of a save dialog's chosen name are the editor's (editor/save_dialog.h): a
    // seam only shows the dialog once.
    struct FileDialog {
        QString title;
        QString filter;
        int filterIndex = 1;
        QString defaultSuffix;  // without the dot; "" for none
        QString initialPath;    // a folder with "/" at the end, or a file path
        bool multiSelect = false;
        // What the editor checks once a save dialog returns a name (the chosen file is
        // not yet written): a file that exists is replaced only after a Yes, a file that
        // does not exist is created only after a Yes, and a read-only file (or one in a
        // write-protected folder) is refused.
        bool confirmOverwrite = false;
        bool confirmCreate = false;
        bool refuseReadOnly = false;
    };

    virtual ~DialogSeam() = default;

    virtual Answer messageBox(QWidget* parent, const QString& text, const QString& title, Icon icon,
                              Buttons buttons) = 0;
    // The chosen files; empty when cancelled.
    virtual QStringList openFiles(QWidget* parent, const FileDialog& dialog) = 0;
    // One showing of a save dialog: the file chosen there; empty when cancelled.
    virtual QString showSaveDialog(QWidget* parent, const FileDialog& dialog) = 0;
    // A folder chosen from `start`; empty when cancelled. Nobody chooses unless a seam
    // shows a dialog, so the default is a cancel.
    virtual QString chooseFolder(QWidget* parent, const QString& title, const QString& start);
    // False when nobody can answer (no display): modal windows of the program's own,
    // such as the replace question, are then answered without being shown.
    virtual bool interactive() const = 0;

    // Number of error boxes shown so far (a command-line run exits with 1 after one).
    int errorCount() const { return errorCount_; }

protected:
    void countError(Icon icon) {
        if (icon == Icon::Error) ++errorCount_;
    }

private:
    int errorCount_ = 0;
};

// The real dialogs: QMessageBox and QFileDialog.
class QtDialogSeam : public DialogSeam {
public:
    Answer messageBox(QWidget* parent, const QString& text, const QString& title, Icon icon,
                      Buttons buttons) override;
    QStringList openFiles(QWidget* parent, const FileDialog& dialog) override;
    QString showSaveDialog(QWidget* parent, const FileDialog& dialog) override;
    QString chooseFolder(QWidget* parent, const QString& title, const QString& start) override;
    bool interactive() const override { return true; }
};

// Without a display nobody can answer: every box goes to standard error as one line
// ("title: text"), the save prompt is answered No, a question for each of several
// files No (nothing is replaced unasked), and file and folder dialogs are cancelled.
class HeadlessDialogSeam : public DialogSeam {
public:
    Answer messageBox(QWidget* parent, const QString& text, const QString& title, Icon icon,
                      Buttons buttons) override;
    QStringList openFiles(QWidget* parent, const FileDialog& dialog) override;
    QString showSaveDialog(QWidget* parent, const FileDialog& dialog) override;
    bool interactive() const override { return false; }
};
