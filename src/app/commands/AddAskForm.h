#pragma once
// The replace question (unit "Addask"): asked when a file that is being added has the
// name of an existing member and the add policy says to ask. shouldReplace creates one
// for each question and runs it modally; exec() returns 1, 2, 4 or 5, and the asker
// reads askAgain() and the place the user left it at afterwards.

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

#include <string>

class AddAskDialog : public QDialog {
    Q_OBJECT

public:
    // The results of the four buttons (closing the window counts as Skip1).
    enum Result { Go1Result = 1, Skip1Result = 2, Go2Result = 4, Skip2Result = 5 };

    // `memberName`: raw CP932 bytes of the member the file would replace; `askAgain`:
    // whether the question is asked again after an answer for all files (the check
    // box shows its negation).
    AddAskDialog(QWidget* parent, std::string memberName, bool askAgain);

    // The check box's answer: false when the user ticked "do not ask again".
    bool askAgain() const;

    QLabel* Label1 = nullptr;
    QPushButton* Go1 = nullptr;
    QPushButton* Skip1 = nullptr;
    QPushButton* Go2 = nullptr;
    QPushButton* Skip2 = nullptr;
    QCheckBox* NoDialog = nullptr;

    void startUp();
    void firstActivation();

public slots:
    // Esc ends nothing: only the buttons and the close box end the question.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::string memberName_;
    bool askAgain_;
    bool activated_ = false;
};
