/*
 * Asks one question with four buttons and a check box, and gives the choice as the result of
 * exec(). The constructor builds and places the window; the first show event fills in the text and
 * the tick. The buttons and the close box end it through done() with a code of the Result enum,
 * while reject() is empty because QDialog's own would end exec() with 0, which is none of them.
 * The tick is read separately, through askAgain().
 */
#include "app/commands/AddAskForm.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <utility>

#include "app/ShownName.h"
#include "app/WindowFont.h"

namespace {

// The callers step `left` by 88, a width of 75 and a gap of 13, so the last button, at 269, ends
// at 344 inside the dialog's 349.
QPushButton* makeButton(QWidget* parent, const char* objectName, const QString& caption, int left) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setGeometry(left, 22, 75, 25);
    // No default button: Enter presses whichever button has the focus (keyPressEvent).
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

}  // namespace

AddAskDialog::AddAskDialog(QWidget* parent, std::string memberName, bool askAgain)
    : QDialog(parent), memberName_(std::move(memberName)), askAgain_(askAgain) {
    startUp();
}

// Meaningful only after the first show: until then the box is unticked and this gives true
// whatever the constructor received.
bool AddAskDialog::askAgain() const { return !NoDialog->isChecked(); }

void AddAskDialog::startUp() {
    setObjectName(QStringLiteral("AddAskForm"));
    setWindowTitle(QStringLiteral("入れ替えの確認"));
    // A dialog frame: title bar and close box, no resizing, no other buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(349, 73);
    setFont(windowFont());

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(4, 4, 339, 12);
    Label1->setWordWrap(false);

    Go1 = makeButton(this, "Go1", QStringLiteral("入れ替え"), 5);
    Skip1 = makeButton(this, "Skip1", QStringLiteral("スキップ"), 93);
    Go2 = makeButton(this, "Go2", QStringLiteral("以降入替"), 181);
    Skip2 = makeButton(this, "Skip2", QStringLiteral("以降ｽｷｯﾌﾟ"), 269);
    connect(Go1, &QPushButton::clicked, this, [this] { done(Go1Result); });
    connect(Skip1, &QPushButton::clicked, this, [this] { done(Skip1Result); });
    connect(Go2, &QPushButton::clicked, this, [this] { done(Go2Result); });
    connect(Skip2, &QPushButton::clicked, this, [this] { done(Skip2Result); });

    NoDialog = new QCheckBox(QStringLiteral("以降、確認しない（「以降入替」「以降ｽｷｯﾌﾟ」押下時のみ有効）"), this);
    NoDialog->setObjectName(QStringLiteral("NoDialog"));
    NoDialog->setGeometry(5, 52, 340, 17);

    setTabOrder(Go1, Skip1);
    setTabOrder(Skip1, Go2);
    setTabOrder(Go2, Skip2);
    setTabOrder(Skip2, NoDialog);
    Go1->setFocus();

    // Centred on the screen (never beyond its top or left edge).
    QScreen* screen = parentWidget() && parentWidget()->screen() ? parentWidget()->screen()
                                                                 : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->geometry();
        // Relies on the fixed size set above: a 1024 by 768 screen at 0,0 puts the dialog at
        // 337,347.
        move(area.x() + std::max(0, (area.width() - width()) / 2),
             area.y() + std::max(0, (area.height() - height()) / 2));
    }
}

void AddAskDialog::firstActivation() {
    NoDialog->setChecked(!askAgain_);
    Label1->setText(shownName(memberName_) +
                    QStringLiteral(" は既に存在します。入れ替えますか？"));
}

void AddAskDialog::reject() {}

void AddAskDialog::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // With the focus on the check box the cast gives null, and Enter neither ticks nor
        // answers.
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()); button && button->isEnabled())
            button->click();
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void AddAskDialog::closeEvent(QCloseEvent* event) {
    // The close box (or Alt+F4) skips this file.
    if (isVisible()) done(Skip1Result);
    // QDialog::closeEvent is not called: it closes through reject(), which does nothing here, so
    // the window would stay open.
    event->accept();
}

void AddAskDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first show fills the dialog in; a later one would otherwise undo a tick the user
    // had made.
    if (!activated_) {
        activated_ = true;
        firstActivation();
    }
}
