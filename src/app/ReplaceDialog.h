#pragma once
// The replace question (the form "AddAskForm"): asked when a file that is being added
// has the name of an existing member and the add policy says to ask. The editor's
// replace policy (editor/adding.h) decides when; DialogQuestions runs one of these
// modally for each question. exec() returns one of the Result values, and the asker
// reads askAgain() and the place the user left it at afterwards.

#include <QDialog>

#include <string>

class QCheckBox;
class QLabel;
class QPushButton;

namespace editor {
class Texts;
}

class ReplaceDialog : public QDialog {
    Q_OBJECT

public:
    // The results of the four buttons (closing the window counts as Skip).
    enum Result { ReplaceResult = 1, SkipResult = 2, ReplaceAllResult = 4, SkipAllResult = 5 };

    // `memberName`: raw CP932 bytes of the member the file would replace; `askAgain`:
    // whether the question is asked again after an answer for all files (the check
    // box shows its negation).
    ReplaceDialog(QWidget* parent, const editor::Texts& texts, std::string memberName, bool askAgain);

    // The check box's answer: false when the user ticked "do not ask again".
    bool askAgain() const;

    // The controls (object names: Label1, Go1, Skip1, Go2, Skip2, NoDialog).
    QLabel* questionLabel = nullptr;
    QPushButton* replaceButton = nullptr;
    QPushButton* skipButton = nullptr;
    QPushButton* replaceAllButton = nullptr;
    QPushButton* skipAllButton = nullptr;
    QCheckBox* doNotAskBox = nullptr;

public slots:
    // Esc ends nothing: only the buttons and the close box end the question.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Fills in the question and the check box, once, when the dialog first shows.
    void showQuestion();

    const editor::Texts& texts_;
    std::string memberName_;
    bool askAgain_;
    bool shown_ = false;
};
