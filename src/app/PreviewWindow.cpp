#include "app/PreviewWindow.h"

#include <QBuffer>
#include <QCloseEvent>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QImageReader>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

#include "app/MemberListModel.h"
#include "app/QtText.h"
#include "archive/archive_session.h"
#include "editor/editor.h"
#include "editor/member_preview.h"
#include "editor/screen_edge.h"
#include "platform/cp932.h"

namespace {

// A member that takes longer than this shows "loading" instead of the last one.
constexpr int kLoadingDelayMs = 150;
// The largest picture decoded for the preview, a side, and what decoding it may take:
// 8192 x 8192 at 8 bytes a pixel (16 bits a channel).
constexpr int kLargestDecodedSide = 8192;
constexpr int kDecodeAllocationMb = 512;

PreviewResult message(const PreviewRequest& request, const QString& info, const QString& text) {
    PreviewResult result;
    result.generation = request.generation;
    result.kind = PreviewResult::Kind::Message;
    result.info = info;
    result.text = text;
    return result;
}

// A picture no larger than the preview keeps.
QImage keptSize(const QImage& image) {
    const int side = editor::kPreviewImageSide;
    if (image.width() <= side && image.height() <= side) return image;
    return image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// A picture the editor did not read itself, decoded by Qt's readers.
PreviewResult decodedImage(const editor::Texts& texts, const PreviewRequest& request, editor::MemberPreview& preview) {
    QByteArray bytes = QByteArray::fromRawData(preview.imageBytes.data(), qsizetype(preview.imageBytes.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (preview.formatByExtension) reader.setFormat(QByteArray::fromStdString(preview.imageFormat));
    reader.setDecideFormatFromContent(!preview.formatByExtension);
    const QSize imageSize = reader.size();
    const QByteArray format = reader.format();
    // Qt's readers refuse pictures of more than 128 MB decoded, which a valid
    // 8000 x 8000 PNG is: taken for "damaged". Pictures up to kLargestDecodedSide a side
    // are decoded (and shrunk at once); larger ones are said to be too large.
    if (imageSize.isValid() && std::max(imageSize.width(), imageSize.height()) > kLargestDecodedSide)
        return message(request, qtext(preview.info), qtext(texts(editor::TextId::ImageTooLarge)));
    reader.setAllocationLimit(kDecodeAllocationMb);
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return message(request, qtext(preview.info), qtext(editor::undecodableImageText(texts, utf8(reader.errorString()))));
    PreviewResult result;
    result.generation = request.generation;
    result.kind = PreviewResult::Kind::Image;
    const QSize full = imageSize.isValid() ? imageSize : image.size();
    result.info = qtext(editor::decodedImageInfo(texts, preview, format.toStdString(), full.width(), full.height()));
    result.image = keptSize(image);
    return result;
}

}  // namespace

// Draws a picture as large as fits, keeping its proportions; small pictures are
// enlarged by whole steps so that their pixels stay sharp.
class PreviewImageView : public QWidget {
public:
    explicit PreviewImageView(QWidget* parent) : QWidget(parent) { setMinimumSize(64, 64); }
    void setImage(const QImage& image) {
        image_ = image;
        scaled_ = QImage();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
        if (image_.isNull()) return;
        const QSize available = size();
        QSize target = image_.size();
        if (target.width() > available.width() || target.height() > available.height()) {
            target.scale(available, Qt::KeepAspectRatio);
        } else {
            const int factor = std::max(1, std::min(available.width() / target.width(), available.height() / target.height()));
            target *= factor;
        }
        const QRect place(QPoint((available.width() - target.width()) / 2, (available.height() - target.height()) / 2), target);
        // Scaled once per size, not at every paint.
        if (scaled_.size() != target) scaled_ = image_.scaled(target, Qt::IgnoreAspectRatio, target.width() < image_.width() ? Qt::SmoothTransformation : Qt::FastTransformation);
        painter.drawImage(place.topLeft(), scaled_);
    }

private:
    QImage image_;
    QImage scaled_;
};

PreviewResult loadPreview(const editor::Texts& texts, const PreviewRequest& request) {
    editor::MemberPreview preview = editor::previewMember(texts, request.name, request.where);
    PreviewResult result;
    result.generation = request.generation;
    result.info = qtext(preview.info);
    result.text = qtext(preview.text);
    switch (preview.kind) {
    case editor::MemberPreview::Kind::Image: {
        if (!preview.imageBytes.empty() || preview.picture.pixels.empty()) return decodedImage(texts, request, preview);
        result.kind = PreviewResult::Kind::Image;
        // The picture takes over the pixels without a copy.
        auto* pixels = new std::vector<std::uint32_t>(std::move(preview.picture.pixels));
        result.image = QImage(reinterpret_cast<uchar*>(pixels->data()), preview.picture.width, preview.picture.height,
                              QImage::Format_RGB32,
                              [](void* owned) { delete static_cast<std::vector<std::uint32_t>*>(owned); }, pixels);
        return result;
    }
    case editor::MemberPreview::Kind::Wave: result.kind = PreviewResult::Kind::Wave; return result;
    case editor::MemberPreview::Kind::Text: result.kind = PreviewResult::Kind::Text; return result;
    case editor::MemberPreview::Kind::Binary: result.kind = PreviewResult::Kind::Binary; return result;
    case editor::MemberPreview::Kind::Message: result.kind = PreviewResult::Kind::Message; return result;
    }
    return result;
}

PreviewWindow::PreviewWindow(QWidget& owner, editor::Editor& editor, const MemberListModel& members,
                             QItemSelectionModel& selection, const std::optional<QRect>& lastPlace)
    : QWidget(&owner, Qt::Window), editor_(editor), members_(members), selection_(selection) {
    setObjectName(QStringLiteral("PreviewForm"));
    setWindowTitle(qtext(editor_.texts(), editor::TextId::PreviewTitle));
    // Shown beside the main window, it leaves the keyboard to the list it follows.
    setAttribute(Qt::WA_ShowWithoutActivating);

    name_ = new QLabel(this);
    name_->setObjectName(QStringLiteral("PreviewName"));
    name_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    info_ = new QLabel(this);
    info_->setObjectName(QStringLiteral("PreviewInfo"));
    pages_ = new QStackedWidget(this);
    imageView_ = new PreviewImageView(pages_);
    textView_ = new QPlainTextEdit(pages_);
    textView_->setObjectName(QStringLiteral("PreviewText"));
    textView_->setReadOnly(true);
    textView_->setLineWrapMode(QPlainTextEdit::NoWrap);
    message_ = new QLabel(pages_);
    message_->setObjectName(QStringLiteral("PreviewMessage"));
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    pages_->addWidget(imageView_);
    pages_->addWidget(textView_);
    pages_->addWidget(message_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(name_);
    layout->addWidget(info_);
    layout->addWidget(pages_, 1);

    followTimer_ = new QTimer(this);
    followTimer_->setSingleShot(true);
    connect(followTimer_, &QTimer::timeout, this, &PreviewWindow::refresh);
    loadingTimer_ = new QTimer(this);
    loadingTimer_->setSingleShot(true);
    loadingTimer_->setInterval(kLoadingDelayMs);
    connect(loadingTimer_, &QTimer::timeout, this, &PreviewWindow::showLoadingContent);

    // The list's current line, its selection and its lines.
    connect(&selection_, &QItemSelectionModel::currentChanged, this, &PreviewWindow::followList);
    connect(&selection_, &QItemSelectionModel::selectionChanged, this, &PreviewWindow::followList);
    connect(&members_, &QAbstractItemModel::modelReset, this, &PreviewWindow::followList);
    connect(&members_, &QAbstractItemModel::rowsInserted, this, &PreviewWindow::followList);
    connect(&members_, &QAbstractItemModel::rowsRemoved, this, &PreviewWindow::followList);

    // Its last place (where the user left it), or clear of the main window: to its
    // right, else to its left, else below or above it, whichever the screen has room
    // for; kept on the screen at the bottom and right edges as the dialogs are.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    const QRect main = owner.frameGeometry();
    std::optional<editor::ScreenRect> last;
    if (lastPlace) last = editor::ScreenRect{lastPlace->left(), lastPlace->top(), lastPlace->width(), lastPlace->height()};
    const editor::ScreenRect place =
        editor::previewPlace(last, {main.left(), main.top(), main.width(), main.height()},
                             {area.left(), area.top(), area.width(), area.height()});
    resize(place.width, place.height);
    move(place.left, place.top);
    lastPlace_ = QRect(place.left, place.top, place.width, place.height);
    showEmpty(QString());
}

PreviewWindow::~PreviewWindow() = default;

QString PreviewWindow::nameText() const { return name_->text(); }
QString PreviewWindow::infoText() const { return info_->text(); }

QString PreviewWindow::contentText() const {
    switch (state_) {
    case State::Text:
    case State::Binary: return textView_->toPlainText();
    case State::Image: return QStringLiteral("");
    default: return message_->text();
    }
}

QRect PreviewWindow::place() const { return isVisible() ? QRect(pos(), size()) : lastPlace_; }

void PreviewWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    emit visibilityChanged(true);
    followList();
}

void PreviewWindow::hideEvent(QHideEvent* event) {
    lastPlace_ = QRect(pos(), size());
    QWidget::hideEvent(event);
    emit visibilityChanged(false);
}

void PreviewWindow::followList() {
    if (isVisible() && !followTimer_->isActive()) followTimer_->start(0);
}

void PreviewWindow::sayAgain() {
    shown_.reset();
    setWindowTitle(qtext(editor_.texts(), editor::TextId::PreviewTitle));
    followList();
}

void PreviewWindow::refresh() {
    if (!isVisible()) return;
    // While a command works (an add or a save lets events run) the table is not to
    // be read; look again once it is done.
    if (editor_.busy()) {
        followTimer_->start(100);
        return;
    }
    const MemberListModel& members = members_;
    const int lastMember = members.memberCount() - 1;
    int row = selection_.currentIndex().isValid() ? selection_.currentIndex().row() : -1;
    if (!members.isMemberRow(row)) {
        // No current member line (after the list was rebuilt, or on the end marker):
        // the first selected one, if any.
        row = -1;
        for (const QItemSelectionRange& range : selection_.selection())
            if (range.top() <= lastMember && (row < 0 || range.top() < row)) row = range.top();
    }
    if (row < 0 || !editor_.document().isOpen()) {
        showEmpty(QString());
        return;
    }
    PreviewRequest request;
    request.name = members.nameAt(row);
    request.where = editor_.document().session().memberLocation(members.recordAt(row));
    if (shown_ && shown_->name == request.name && shown_->where == request.where) return;
    request.generation = ++generation_;
    shown_ = request;
    const std::string shown = platform::cp932ToUtf8(request.name);
    name_->setText(qtext(shown));
    setWindowTitle(qtext(editor_.texts()(editor::TextId::PreviewTitleOf, shown)));
    info_->setText(qtext(editor_.texts(), editor::TextId::PreviewLoadingInfo));
    state_ = State::Loading;
    loadingTimer_->start();
    start(request);
}

void PreviewWindow::start(const PreviewRequest& request) {
    if (working_) {
        // One worker at a time: while the user moves through the list only the line
        // they stop at is read next.
        pending_ = std::make_unique<PreviewRequest>(request);
        return;
    }
    working_ = true;
    auto* watcher = new QFutureWatcher<PreviewResult>(this);
    connect(watcher, &QFutureWatcher<PreviewResult>::finished, this, [this, watcher] {
        watcher->deleteLater();
        working_ = false;
        finished(watcher->result());
        if (pending_) {
            const std::unique_ptr<PreviewRequest> next = std::move(pending_);
            if (next->generation == generation_) start(*next);
        }
    });
    // The worker takes its own copy of the catalogue's language: it may outlive the window.
    watcher->setFuture(QtConcurrent::run([texts = editor_.texts(), request] { return loadPreview(texts, request); }));
}

void PreviewWindow::finished(const PreviewResult& result) {
    if (result.generation != generation_) return;  // the user has moved on
    loadingTimer_->stop();
    info_->setText(result.info);
    image_ = QImage();
    switch (result.kind) {
    case PreviewResult::Kind::Image:
        state_ = State::Image;
        image_ = result.image;
        imageView_->setImage(image_);
        pages_->setCurrentWidget(imageView_);
        break;
    case PreviewResult::Kind::Text:
    case PreviewResult::Kind::Binary: {
        const bool hex = result.kind == PreviewResult::Kind::Binary;
        state_ = hex ? State::Binary : State::Text;
        QFont font = textView_->font();
        font.setStyleHint(hex ? QFont::Monospace : QFont::AnyStyle);
        font.setFamilies(hex ? QStringList{QStringLiteral("Monospace")} : this->font().families());
        textView_->setFont(font);
        textView_->setPlainText(result.text);
        pages_->setCurrentWidget(textView_);
        break;
    }
    case PreviewResult::Kind::Wave:
    case PreviewResult::Kind::Message:
        state_ = result.kind == PreviewResult::Kind::Wave ? State::Wave : State::Message;
        imageView_->setImage(QImage());
        message_->setText(result.text);
        pages_->setCurrentWidget(message_);
        break;
    }
    emit updated();
}

void PreviewWindow::showEmpty(const QString& why) {
    ++generation_;
    pending_.reset();
    shown_.reset();
    loadingTimer_->stop();
    state_ = State::Empty;
    image_ = QImage();
    imageView_->setImage(QImage());
    name_->setText(QString());
    info_->setText(QString());
    setWindowTitle(qtext(editor_.texts(), editor::TextId::PreviewTitle));
    message_->setText(why);
    pages_->setCurrentWidget(message_);
    emit updated();
}

void PreviewWindow::showLoadingContent() {
    if (state_ != State::Loading) return;
    imageView_->setImage(QImage());
    message_->setText(qtext(editor_.texts(), editor::TextId::PreviewLoading));
    pages_->setCurrentWidget(message_);
}
