#pragma once
// The rename dialog: walks through the selected members one at a time and collects a
// new name for each into the main window's rename lists (FRenameOld, FRenameNew,
// FRenameTaken). It closes with Accepted (OK) once a member got a name that differs
// from its old one, with Rejected (Cancel) otherwise or when cancelled.

#include <QDialog>

#include <memory>
#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class TMainForm;
class Cp932LengthValidator;
namespace names {
class GrowingNameLookup;
}

class TRenameForm : public QDialog {
    Q_OBJECT

public:
    // Places itself at the owner's FRenameTop / FRenameLeft (FormCreate).
    explicit TRenameForm(TMainForm& owner);
    // Stores its position back into the owner (FormDestroy).
    ~TRenameForm() override;

    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* Go1 = nullptr;
    QPushButton* Skip1 = nullptr;
    QPushButton* Stop1 = nullptr;
    QPushButton* Cancel1 = nullptr;

    // Index into FRenameOld of the member on show.
    int FCurrent = 0;
    // The result the dialog closes with when the last member is done.
    int FDoneResult = QDialog::Rejected;

    void FormCreate();
    // Shows the first member; runs once, when the dialog first comes up.
    void FormActivate();
    void FormDestroy();
    void Go1Click();
    void Skip1Click();
    void Stop1Click();
    void Cancel1Click();
    // Enter clicks Ok, Esc puts the old name back; true when the key was one of them.
    bool Edit1KeyDown(int key);

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int memberCount() const;
    void showMember(int index);
    void setEditText(const QString& text);
    void placeCaret();
    void advance();
    // The CP932 bytes of the edit text: the member's own bytes while the text is the
    // one its old name shows (a name with undecodable bytes keeps them); nullopt when
    // a character has no CP932 form.
    std::optional<std::string> typedBytes() const;
    bool isTaken(const QString& text);
    void refuse(const QString& text, const QString& title);
    template <typename Handler>
    void guarded(Handler handler);

    TMainForm& owner_;
    Cp932LengthValidator* validator_ = nullptr;
    std::unique_ptr<names::GrowingNameLookup> taken_;  // over FRenameTaken
    bool activated_ = false;
};

// The dialog while it runs; null otherwise.
extern TRenameForm* RenameForm;
