#pragma once
// The rename dialog: walks through the selected members one at a time and collects a
// new name for each. It closes with Accepted (OK) once a member got a name that
// differs from its old one, with Rejected (Cancel) otherwise or when cancelled; the
// asker then reads newNames() and the place the user left the dialog at.

#include <QDialog>
#include <QPoint>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive/member_name_set.h"

class QLabel;
class QLineEdit;
class QPushButton;
class DialogSeam;
class Cp932LengthValidator;

// What the dialog walks through. Names are the raw CP932 bytes of the members.
struct RenameRequest {
    std::vector<std::string> oldNames;    // the selected members, in list order
    std::vector<std::string> takenNames;  // every other member's name
    QPoint place;                         // where the user last left the dialog
};

class RenameDialog : public QDialog {
    Q_OBJECT

public:
    // Places itself at `request.place`, pulled inside the screen (startUp); its
    // refusals go through `seam`.
    RenameDialog(QWidget* parent, DialogSeam& seam, RenameRequest request);
    ~RenameDialog() override;

    // The new name of each old name, in the same order; "" where the name stays.
    const std::vector<std::string>& newNames() const { return newNames_; }

    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* Go1 = nullptr;
    QPushButton* Skip1 = nullptr;
    QPushButton* Stop1 = nullptr;
    QPushButton* Cancel1 = nullptr;

    void startUp();
    // Shows the first member; runs once, when the dialog first comes up.
    void firstActivation();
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
    archive::MemberNameSet& taken();
    // The current member keeps its old name; refused (with a box titled
    // `refusalTitle`) when another member has already taken it.
    bool keepCurrentName(const char* refusalTitle);
    void refuse(const QString& text, const QString& title);
    template <typename Handler>
    void guarded(Handler handler);

    DialogSeam& seam_;
    std::vector<std::string> oldNames_;
    std::vector<std::string> newNames_;
    // The names a new name may not take: the unselected members' and those given so
    // far. Gathered into taken_ when first needed (a large archive's names are folded
    // only once someone confirms a name).
    std::vector<std::string> takenNames_;
    QPoint requestedPlace_;
    // Index into oldNames_ of the member on show.
    int current_ = 0;
    // The result the dialog closes with when the last member is done.
    int doneResult_ = QDialog::Rejected;
    Cp932LengthValidator* validator_ = nullptr;
    std::optional<archive::MemberNameSet> taken_;
    bool activated_ = false;
};
