#include "app/ReplaceDialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <utility>

#include "app/QtText.h"
#include "app/WindowFont.h"
#include "editor/texts.h"
#include "platform/cp932.h"

namespace {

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

ReplaceDialog::ReplaceDialog(QWidget* parent, const editor::Texts& texts, std::string memberName, bool askAgain)
    : QDialog(parent), texts_(texts), memberName_(std::move(memberName)), askAgain_(askAgain) {
    using editor::TextId;
    setObjectName(QStringLiteral("AddAskForm"));
    setWindowTitle(qtext(texts_, TextId::ReplaceTitle));
    // A dialog frame: title bar and close box, no resizing, no other buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(349, 73);
    setFont(windowFont());

    questionLabel = new QLabel(this);
    questionLabel->setObjectName(QStringLiteral("Label1"));
    questionLabel->setGeometry(4, 4, 339, 12);
    questionLabel->setWordWrap(false);

    replaceButton = makeButton(this, "Go1", qtext(texts_, TextId::ReplaceButton), 5);
    skipButton = makeButton(this, "Skip1", qtext(texts_, TextId::SkipButton), 93);
    replaceAllButton = makeButton(this, "Go2", qtext(texts_, TextId::ReplaceAllButton), 181);
    skipAllButton = makeButton(this, "Skip2", qtext(texts_, TextId::SkipAllButton), 269);
    connect(replaceButton, &QPushButton::clicked, this, [this] { done(ReplaceResult); });
    connect(skipButton, &QPushButton::clicked, this, [this] { done(SkipResult); });
    connect(replaceAllButton, &QPushButton::clicked, this, [this] { done(ReplaceAllResult); });
    connect(skipAllButton, &QPushButton::clicked, this, [this] { done(SkipAllResult); });

    doNotAskBox = new QCheckBox(qtext(texts_, TextId::DoNotAskAgain), this);
    doNotAskBox->setObjectName(QStringLiteral("NoDialog"));
    doNotAskBox->setGeometry(5, 52, 340, 17);

    setTabOrder(replaceButton, skipButton);
    setTabOrder(skipButton, replaceAllButton);
    setTabOrder(replaceAllButton, skipAllButton);
    setTabOrder(skipAllButton, doNotAskBox);
    replaceButton->setFocus();

    // Centred on the screen (never beyond its top or left edge).
    QScreen* screen = parentWidget() && parentWidget()->screen() ? parentWidget()->screen()
                                                                 : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->geometry();
        move(area.x() + std::max(0, (area.width() - width()) / 2),
             area.y() + std::max(0, (area.height() - height()) / 2));
    }
}

bool ReplaceDialog::askAgain() const { return !doNotAskBox->isChecked(); }

void ReplaceDialog::showQuestion() {
    doNotAskBox->setChecked(!askAgain_);
    const QString name = qtext(platform::cp932ToUtf8(memberName_));
    const QString question = qtext(texts_(editor::TextId::ReplaceQuestionText, utf8(name)));
    // The label has the form's width: a long member name (up to 63 bytes) would push
    // the question itself out of it, in every language. The name is shortened in its
    // middle instead, so that its start, its end and the question read; the tool tip
    // holds the whole text.
    const QFontMetrics metrics(questionLabel->font());
    const int room = questionLabel->width();
    if (metrics.horizontalAdvance(question) <= room) {
        questionLabel->setText(question);
        return;
    }
    const int rest = metrics.horizontalAdvance(question) - metrics.horizontalAdvance(name);
    const QString shortened = metrics.elidedText(name, Qt::ElideMiddle, std::max(0, room - rest));
    questionLabel->setText(qtext(texts_(editor::TextId::ReplaceQuestionText, utf8(shortened))));
    questionLabel->setToolTip(question);
}

void ReplaceDialog::reject() {}

void ReplaceDialog::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()); button && button->isEnabled()) button->click();
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void ReplaceDialog::closeEvent(QCloseEvent* event) {
    // The close box (or Alt+F4) skips this file.
    if (isVisible()) done(SkipResult);
    event->accept();
}

void ReplaceDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!shown_) {
        shown_ = true;
        showQuestion();
    }
}
