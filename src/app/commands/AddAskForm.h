#pragma once
// The replace question (unit "Addask"): asked when a file that is being added has the
// name of an existing member and the add policy says to ask. StageFile creates one for
// each question, runs it modally and deletes it; exec() returns 1, 2, 4 or 5.

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class TMainForm;

class TAddAskForm : public QDialog {
    Q_OBJECT

public:
    // The results of the four buttons (closing the window counts as Skip1).
    enum Result { Go1Result = 1, Skip1Result = 2, Go2Result = 4, Skip2Result = 5 };

    // Reads FAskName and FShowAskDialog of the window; the check box writes
    // FShowAskDialog back, and destruction stores the position in FAskTop/FAskLeft.
    explicit TAddAskForm(TMainForm& owner);
    ~TAddAskForm() override;

    QLabel* Label1 = nullptr;
    QPushButton* Go1 = nullptr;
    QPushButton* Skip1 = nullptr;
    QPushButton* Go2 = nullptr;
    QPushButton* Skip2 = nullptr;
    QCheckBox* NoDialog = nullptr;

    void FormCreate();
    void FormActivate();
    void NoDialogClick();
    void FormDestroy();

public slots:
    // Esc ends nothing: only the buttons and the close box end the question.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    TMainForm& owner_;
    bool activated_ = false;
};

// The question while it is shown; null otherwise.
extern TAddAskForm* AddAskForm;
