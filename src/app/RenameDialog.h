#pragma once
// The rename dialog (the form "RenameForm"): a view of the editor's rename walk
// (editor/renaming.h), which decides what each button does and says every refusal.
// The dialog shows the walk's current member, turns its buttons into the walk's steps
// and closes with Accepted once the walk ends accepted, Rejected otherwise; the asker
// then reads the walk and the place the user left the dialog at.

#include <QDialog>
#include <QPoint>

class QLabel;
class QLineEdit;
class QPushButton;
class Cp932LengthValidator;

namespace editor {
class Questions;
class RenameWalk;
class Texts;
}

class RenameDialog : public QDialog {
    Q_OBJECT

public:
    // Places itself at `place` (where the user last left it), pulled inside the
    // screen's bottom and right edges.
    RenameDialog(QWidget* parent, editor::RenameWalk& walk, editor::Questions& questions, const editor::Texts& texts,
                 const QPoint& place);
    ~RenameDialog() override;

    // The controls (object names: Label1, Edit1, Go1, Skip1, Stop1, Cancel1).
    QLabel* progressLabel = nullptr;
    QLineEdit* nameEdit = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* skipButton = nullptr;
    QPushButton* stopButton = nullptr;
    QPushButton* cancelButton = nullptr;

public slots:
    // The close box: the walk is cancelled.
    void reject() override;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Shows the walk's first member; runs once, when the dialog first comes up.
    void firstActivation();
    void confirm();
    void skip();
    void stop();
    void cancel();
    // Enter clicks OK, Esc puts the old name back; true when the key was one of them.
    bool editKeyPressed(int key);
    // What the view does after one of the walk's steps.
    void follow(int next);
    void showMember();
    void setEditText(const QString& text);
    void placeCaret();
    template <typename Handler>
    void guarded(Handler handler);

    editor::RenameWalk& walk_;
    editor::Questions& questions_;
    Cp932LengthValidator* validator_ = nullptr;
    bool activated_ = false;
};
