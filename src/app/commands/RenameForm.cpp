#include "app/ShownName.h"
#include "app/commands/RenameForm.h"
#include "app/WindowFont.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QScreen>
#include <QValidator>

#include <exception>
#include <utility>

#include "app/ScreenEdge.h"
#include "app/DialogSeam.h"
#include "app/NameList.h"

namespace {

const char* const kRenameErrorTitle = "ファイル名の変更のエラー";
const char* const kSkipErrorTitle = "ファイル名の変更スキップのエラー - MoraPack";
const char* const kStopErrorTitle = "ファイル名の変更中止のエラー - MoraPack";
const char* const kEmptyNameText = "無名に変更する事はできません。名前を指定してください。";
const char* const kNameExistsText = " の名前を変更できません。指定されたファイル名は既に存在します。別の名前を指定してください。";
const char* const kMustRenameText = " の名前を変更する必要があります。このファイル名は既に使われています。別の名前を指定してください。";
const char* const kNotShiftJisText = " の名前はShift-JISで表せません。別の名前を指定してください。";

// Neither can come from the edit box, which holds at most 63 bytes and no control
// character; said all the same, should a name get there another way.
const char* const kTooLongText = " の名前は63バイトを超えています。別の名前を指定してください。";
const char* const kHoldsNulText = " の名前には使えない文字が含まれています。別の名前を指定してください。";

QString text(const char* utf8) { return QString::fromUtf8(utf8); }

const char* refusalFor(archive::NewNameProblem problem) {
    switch (problem) {
    case archive::NewNameProblem::NotShiftJis: return kNotShiftJisText;
    case archive::NewNameProblem::TooLong: return kTooLongText;
    case archive::NewNameProblem::HoldsNul: return kHoldsNulText;
    case archive::NewNameProblem::Taken: return kNameExistsText;
    case archive::NewNameProblem::Empty: break;
    }
    return kEmptyNameText;
}

}  // namespace

// Keeps the edit text within the 63 bytes a member name holds in CP932. Typing that
// would go beyond is refused; a longer paste is cut to what fits.
class Cp932LengthValidator : public QValidator {
public:
    Cp932LengthValidator(std::size_t maxBytes, QObject* parent) : QValidator(parent), maxBytes_(maxBytes) {}

    // The text of the name on show is accepted as it stands, even where its escapes
    // for undecodable bytes make it longer than the bytes themselves.
    void setOwnName(const QString& text) { ownName_ = text; }

    State validate(QString& input, int& pos) const override {
        if (input == ownName_ || names::cp932Length(input) <= maxBytes_) return Acceptable;
        // What was just typed or pasted stands before the caret: take it back from its
        // end until the rest fits.
        while (pos > 0 && names::cp932Length(input) > maxBytes_) {
            int width = 1;
            if (pos >= 2 && input.at(pos - 1).isLowSurrogate() && input.at(pos - 2).isHighSurrogate()) width = 2;
            input.remove(pos - width, width);
            pos -= width;
        }
        return names::cp932Length(input) <= maxBytes_ ? Acceptable : Invalid;
    }

private:
    std::size_t maxBytes_;
    QString ownName_;
};

RenameDialog::RenameDialog(QWidget* parent, DialogSeam& seam, RenameRequest request)
    : QDialog(parent),
      seam_(seam),
      oldNames_(std::move(request.oldNames)),
      newNames_(oldNames_.size()),
      takenNames_(std::move(request.takenNames)),
      requestedPlace_(request.place) {
    setObjectName(QStringLiteral("RenameForm"));
    setWindowTitle(QStringLiteral("Rename       "));
    setFont(windowFont());
    setFixedSize(349, 76);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(4, 4, 339, 12);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(4, 20, 339, 20);
    validator_ = new Cp932LengthValidator(63, this);
    Edit1->setValidator(validator_);
    Edit1->installEventFilter(this);

    auto makeButton = [this](QPushButton*& field, const char* name, const char* caption, int left) {
        field = new QPushButton(QString::fromUtf8(caption), this);
        field->setObjectName(QString::fromLatin1(name));
        field->setGeometry(left, 46, 75, 25);
    };
    makeButton(Go1, "Go1", "Ok", 5);
    makeButton(Skip1, "Skip1", "Skip file", 93);
    makeButton(Stop1, "Stop1", "Stop", 181);
    makeButton(Cancel1, "Cancel1", "Cancel", 269);
    Go1->setDefault(true);
    setTabOrder(Edit1, Go1);
    setTabOrder(Go1, Skip1);
    setTabOrder(Skip1, Stop1);
    setTabOrder(Stop1, Cancel1);
    Edit1->setFocus();

    connect(Go1, &QPushButton::clicked, this, [this] { guarded([this] { Go1Click(); }); });
    connect(Skip1, &QPushButton::clicked, this, [this] { guarded([this] { Skip1Click(); }); });
    connect(Stop1, &QPushButton::clicked, this, [this] { guarded([this] { Stop1Click(); }); });
    connect(Cancel1, &QPushButton::clicked, this, [this] { guarded([this] { Cancel1Click(); }); });

    startUp();
}

RenameDialog::~RenameDialog() = default;

template <typename Handler>
void RenameDialog::guarded(Handler handler) {
    // Nothing may pass through the event loop: an exception becomes an error box.
    try {
        handler();
    } catch (const std::exception& error) {
        refuse(QString::fromUtf8(error.what()), windowTitle());
    }
}

void RenameDialog::startUp() {
    // Back where it was last time, pulled inside the bottom and right screen edges
    // only: a dialog left at a negative place stays there.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QSize size = frameSize();
    move(pulledInsideScreen(requestedPlace_.x(), size.width(), screen.width()),
         pulledInsideScreen(requestedPlace_.y(), size.height(), screen.height()));
    current_ = 0;
    doneResult_ = QDialog::Rejected;
}

void RenameDialog::firstActivation() {
    if (activated_) return;
    activated_ = true;
    // A button pressed before this (typed ahead) may have moved on already, or past
    // the last member: the member now due is shown, if any.
    if (current_ < memberCount()) showMember(current_);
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
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        bool consumed = false;
        guarded([&] { consumed = Edit1KeyDown(static_cast<QKeyEvent*>(event)->key()); });
        if (consumed) return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool RenameDialog::Edit1KeyDown(int key) {
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Go1->click();
        return true;
    case Qt::Key_Escape:
        if (current_ < memberCount()) {
            setEditText(shownName(oldNames_[std::size_t(current_)]));
            placeCaret();
        }
        return true;
    default:
        return false;
    }
}

int RenameDialog::memberCount() const { return int(oldNames_.size()); }

void RenameDialog::showMember(int index) {
    Label1->setText(QString::number(index + 1) + QStringLiteral("個目のファイルのリネーム\u3000残り") +
                    QString::number(memberCount() - index - 1) + QStringLiteral("個"));
    setEditText(shownName(oldNames_[std::size_t(index)]));
    placeCaret();
}

void RenameDialog::setEditText(const QString& text) {
    validator_->setOwnName(text);
    Edit1->setText(text);
}

std::optional<std::string> RenameDialog::typedBytes() const {
    const std::string& old = oldNames_[std::size_t(current_)];
    const QString typed = Edit1->text();
    if (typed == shownName(old)) return old;
    return names::encoded(typed);
}

void RenameDialog::placeCaret() {
    // Just before the extension, so that typing replaces the name and keeps the type.
    const QString typed = Edit1->text();
    int position = int(typed.size());
    if (const auto bytes = typedBytes()) {
        position = int(shownName(bytes->substr(0, names::extensionStart(*bytes))).size());
    } else {
        for (int i = int(typed.size()) - 1; i >= 0; --i) {
            const QChar c = typed.at(i);
            if (c == u'\\' || c == u':') break;
            if (c == u'.') {
                position = i;
                break;
            }
        }
    }
    Edit1->setFocus(Qt::OtherFocusReason);
    Edit1->deselect();
    Edit1->setCursorPosition(position);
}

archive::MemberNameSet& RenameDialog::taken() {
    if (!taken_) {
        taken_.emplace();
        for (const std::string& name : takenNames_) taken_->add(name);
    }
    return *taken_;
}

void RenameDialog::refuse(const QString& text, const QString& title) {
    seam_.messageBox(this, text, title, DialogSeam::Icon::Error, DialogSeam::Buttons::Ok);
}

void RenameDialog::advance() {
    ++current_;
    if (current_ < memberCount()) showMember(current_);
    else done(doneResult_);
}

void RenameDialog::Go1Click() {
    if (current_ >= memberCount()) return;
    const QString typed = Edit1->text();
    const std::optional<std::string> bytes = typedBytes();
    const std::size_t i = std::size_t(current_);
    if (const std::optional<archive::NewNameProblem> problem = archive::newNameProblem(bytes, oldNames_[i], taken())) {
        refuse(*problem == archive::NewNameProblem::Empty ? text(kEmptyNameText) : typed + text(refusalFor(*problem)),
               text(kRenameErrorTitle));
        placeCaret();
        return;
    }
    if (*bytes != oldNames_[i]) {
        newNames_[i] = *bytes;
        doneResult_ = QDialog::Accepted;
    } else {
        newNames_[i].clear();
    }
    taken().add(*bytes);
    advance();
}

bool RenameDialog::keepCurrentName(const char* refusalTitle) {
    const std::size_t i = std::size_t(current_);
    const std::string old = oldNames_[i];
    const QString oldText = shownName(old);
    if (taken().contains(old)) {
        refuse(oldText + text(kMustRenameText), text(refusalTitle));
        return false;
    }
    newNames_[i].clear();
    taken().add(old);
    return true;
}

void RenameDialog::Skip1Click() {
    if (current_ >= memberCount()) return;
    if (!keepCurrentName(kSkipErrorTitle)) {
        placeCaret();
        return;
    }
    advance();
}

void RenameDialog::Stop1Click() {
    while (current_ < memberCount()) {
        if (!keepCurrentName(kStopErrorTitle)) {
            showMember(current_);
            return;
        }
        ++current_;
    }
    done(doneResult_);
}

void RenameDialog::Cancel1Click() { done(QDialog::Rejected); }
