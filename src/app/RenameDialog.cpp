#include "app/RenameDialog.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QScreen>
#include <QValidator>

#include <exception>

#include "app/QtText.h"
#include "app/WindowFont.h"
#include "editor/questions.h"
#include "editor/renaming.h"
#include "editor/screen_edge.h"
#include "editor/texts.h"

// Keeps the edit text within the bytes a member name holds in CP932. Typing that
// would go beyond is refused; a longer paste is cut to what fits.
class Cp932LengthValidator : public QValidator {
public:
    explicit Cp932LengthValidator(QObject* parent) : QValidator(parent) {}

    // The text of the name on show is accepted as it stands, even where its escapes
    // for undecodable bytes make it longer than the bytes themselves.
    void setOwnName(const QString& text) { ownName_ = text; }

    State validate(QString& input, int& pos) const override {
        if (input == ownName_ || fits(input)) return Acceptable;
        // What was just typed or pasted stands before the caret: take it back from its
        // end until the rest fits.
        while (pos > 0 && !fits(input)) {
            int width = 1;
            if (pos >= 2 && input.at(pos - 1).isLowSurrogate() && input.at(pos - 2).isHighSurrogate()) width = 2;
            input.remove(pos - width, width);
            pos -= width;
        }
        return fits(input) ? Acceptable : Invalid;
    }

private:
    static bool fits(const QString& text) {
        return editor::RenameWalk::cp932Length(utf8(text)) <= editor::RenameWalk::kMaxNameBytes;
    }
    QString ownName_;
};

RenameDialog::RenameDialog(QWidget* parent, editor::RenameWalk& walk, editor::Questions& questions,
                           const editor::Texts& texts, const QPoint& place)
    : QDialog(parent), walk_(walk), questions_(questions) {
    using editor::TextId;
    setObjectName(QStringLiteral("RenameForm"));
    setWindowTitle(qtext(texts, TextId::RenameTitle));
    setFont(windowFont());
    setFixedSize(349, 76);

    progressLabel = new QLabel(this);
    progressLabel->setObjectName(QStringLiteral("Label1"));
    progressLabel->setGeometry(4, 4, 339, 12);

    nameEdit = new QLineEdit(this);
    nameEdit->setObjectName(QStringLiteral("Edit1"));
    nameEdit->setGeometry(4, 20, 339, 20);
    validator_ = new Cp932LengthValidator(this);
    nameEdit->setValidator(validator_);
    nameEdit->installEventFilter(this);

    auto makeButton = [this](const char* name, const QString& caption, int left) {
        auto* button = new QPushButton(caption, this);
        button->setObjectName(QString::fromLatin1(name));
        button->setGeometry(left, 46, 75, 25);
        return button;
    };
    okButton = makeButton("Go1", qtext(texts, TextId::RenameOkButton), 5);
    skipButton = makeButton("Skip1", qtext(texts, TextId::RenameSkipButton), 93);
    stopButton = makeButton("Stop1", qtext(texts, TextId::RenameStopButton), 181);
    cancelButton = makeButton("Cancel1", qtext(texts, TextId::CancelButton), 269);
    okButton->setDefault(true);
    setTabOrder(nameEdit, okButton);
    setTabOrder(okButton, skipButton);
    setTabOrder(skipButton, stopButton);
    setTabOrder(stopButton, cancelButton);
    nameEdit->setFocus();

    connect(okButton, &QPushButton::clicked, this, [this] { guarded([this] { confirm(); }); });
    connect(skipButton, &QPushButton::clicked, this, [this] { guarded([this] { skip(); }); });
    connect(stopButton, &QPushButton::clicked, this, [this] { guarded([this] { stop(); }); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { guarded([this] { cancel(); }); });

    // Back where it was last time, pulled inside the bottom and right screen edges
    // only: a dialog left at a negative place stays there.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QSize size = frameSize();
    move(editor::pulledInsideScreen(place.x(), size.width(), screen.width()),
         editor::pulledInsideScreen(place.y(), size.height(), screen.height()));
}

RenameDialog::~RenameDialog() = default;

template <typename Handler>
void RenameDialog::guarded(Handler handler) {
    // Nothing may pass through the event loop: an exception becomes an error box.
    try {
        handler();
    } catch (const std::exception& error) {
        questions_.show(editor::Message{error.what(), utf8(windowTitle()), editor::Icon::Error, editor::Buttons::Ok});
    }
}

void RenameDialog::firstActivation() {
    if (activated_) return;
    activated_ = true;
    // A button pressed before this (typed ahead) may have moved on already, or past
    // the last member: the member now due is shown, if any.
    if (!walk_.isOver()) showMember();
}

bool RenameDialog::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate && !activated_) guarded([this] { firstActivation(); });
    return QDialog::event(event);
}

void RenameDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Showing gives the edit box the focus as a Tab would, selecting its text; the
    // first member is put up after that, with the caret in its place.
    if (!activated_)
        QMetaObject::invokeMethod(this, [this] { guarded([this] { firstActivation(); }); }, Qt::QueuedConnection);
}

void RenameDialog::keyPressEvent(QKeyEvent* event) {
    // Esc does not close the dialog (only Cancel and the close box do).
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool RenameDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == nameEdit && event->type() == QEvent::KeyPress) {
        bool consumed = false;
        guarded([&] { consumed = editKeyPressed(static_cast<QKeyEvent*>(event)->key()); });
        if (consumed) return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool RenameDialog::editKeyPressed(int key) {
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        okButton->click();
        return true;
    case Qt::Key_Escape:
        if (!walk_.isOver()) {
            setEditText(qtext(walk_.shownName()));
            placeCaret();
        }
        return true;
    default:
        return false;
    }
}

void RenameDialog::follow(int next) {
    switch (editor::RenameWalk::Next(next)) {
    case editor::RenameWalk::Next::StayOnMember: placeCaret(); break;
    case editor::RenameWalk::Next::ShowMember: showMember(); break;
    case editor::RenameWalk::Next::Close: done(walk_.accepted() ? QDialog::Accepted : QDialog::Rejected); break;
    }
}

// A click that comes after the last member (typed ahead) does nothing.
void RenameDialog::confirm() {
    if (!walk_.isOver()) follow(int(walk_.confirm(utf8(nameEdit->text()))));
}

void RenameDialog::skip() {
    if (!walk_.isOver()) follow(int(walk_.skip()));
}

void RenameDialog::stop() { follow(int(walk_.stop())); }

void RenameDialog::cancel() {
    walk_.cancel();
    done(QDialog::Rejected);
}

void RenameDialog::reject() {
    walk_.cancel();
    QDialog::reject();
}

void RenameDialog::showMember() {
    progressLabel->setText(qtext(walk_.label()));
    setEditText(qtext(walk_.shownName()));
    placeCaret();
}

void RenameDialog::setEditText(const QString& text) {
    validator_->setOwnName(text);
    nameEdit->setText(text);
}

void RenameDialog::placeCaret() {
    // Just before the extension, so that typing replaces the name and keeps the type.
    const int position = int(qtext(walk_.textBeforeExtension(utf8(nameEdit->text()))).size());
    nameEdit->setFocus(Qt::OtherFocusReason);
    nameEdit->deselect();
    nameEdit->setCursorPosition(position);
}
