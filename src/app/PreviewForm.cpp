/*
 * Shows the content of the list's current member in a window of its own, reading it on a worker
 * thread. A change in the list starts a timer, whose refresh() picks the row and makes a request;
 * start() hands that to loadPreview(), which touches no widget, and finished() puts the result on
 * one of three pages. A generation number, raised by refresh() for a new member and by
 * showEmpty(), travels with the request, so a result that comes too late is dropped. The form's
 * own state is used on the GUI thread only and needs no lock.
 */
#include "app/PreviewForm.h"

#include "app/ShownName.h"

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

#include "app/Document.h"
#include "app/MemberListModel.h"
#include "archive/archive_session.h"
#include "archive/member_content.h"
#include "platform/cp932.h"
#include "platform/ini_file.h"

namespace {

// readPlace and writePlace share these names; a changed spelling would leave places already stored
// unfound.
const char* const kDisplaySection = "表示";
const char* const kTopKey = "プレビュー縦位置";
const char* const kLeftKey = "プレビュー横位置";
const char* const kWidthKey = "プレビュー幅";
const char* const kHeightKey = "プレビュー高さ";

constexpr int kDefaultWidth = 600;
constexpr int kDefaultHeight = 420;

// A picture is kept no larger than this on either side: enough for a preview window
// on most screens, and a 4096 x 4096 texture then costs 60 MB less to keep.
constexpr int kKeptImageSide = 1024;
// A member that takes longer than this shows "loading" instead of the last one.
constexpr int kLoadingDelayMs = 150;


// %L1 groups the digits by the default locale: 1234567 reads "1,234,567 bytes" in an English one.
QString byteCount(std::uint64_t bytes) { return QStringLiteral("%L1 bytes").arg(qulonglong(bytes)); }

QString failureText(const archive::Failure& failure) {
    return QString::fromStdString(archive::textFor(failure));
}

// The extension of a member name, lower case, without its dot ("tga").
QByteArray extensionOf(const std::string& name) {
    // A dot counts only after the last separator: "a.b\c" has its dot at 1 and the separator at 3,
    // so no extension, while "dir\X.TGA" gives "tga".
    const std::size_t slash = name.find_last_of("\\/");
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return QByteArray();
    return QByteArray::fromStdString(name.substr(dot + 1)).toLower();
}

// A failure travels as an ordinary result with the request's generation, so finished() can drop it
// like any other when it comes late.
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
    // Both sides must fit; otherwise the longer one becomes 1024, so 4096 x 2048 is kept as 1024 x
    // 512.
    if (image.width() <= kKeptImageSide && image.height() <= kKeptImageSide) return image;
    return image.scaled(kKeptImageSide, kKeptImageSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// Plain 24- and 32-bit BMP pictures, the game's usual textures, are read a few rows
// at a time and shrunk as they are read: the general reader holds the whole file and
// the whole picture, several times over, which takes over a second at 4096 x 4096.
std::optional<PreviewResult> plainBitmap(const PreviewRequest& request, const archive::MemberHead& head, const QString& size) {
    // Nullopt passes the picture on to the general reader in loadImage: a compressed one, another
    // depth, or a height of 0 or beyond 65535 either way. A read that fails after this test does
    // not fall through; it ends as a message.
    const std::optional<archive::BitmapLayout> layout = archive::bitmapLayout(head.bytes);
    if (!layout || layout->compression != 0 || (layout->bitsPerPixel != 24 && layout->bitsPerPixel != 32) ||
        layout->width > 65535 || layout->height > 65535 || layout->height < -65535 || layout->height == 0)
        return std::nullopt;
    archive::ShrunkPicture picture;
    if (const archive::MaybeFailure failure = archive::readPlainBitmapShrunk(request.where, *layout, kKeptImageSide, picture))
        return message(request, size, failureText(*failure));
    PreviewResult result;
    result.generation = request.generation;
    result.kind = PreviewResult::Kind::Image;
    // A negative height means that the BMP stores its rows from the top down: -600 is told as 600
    // rows.
    const qint64 rows = layout->height < 0 ? -layout->height : layout->height;
    result.info = QStringLiteral("BMP, %1 x %2, %3 bit, %4").arg(layout->width).arg(rows).arg(layout->bitsPerPixel).arg(size);
    // The picture takes over the pixels without a copy.
    auto* pixels = new std::vector<std::uint32_t>(std::move(picture.pixels));
    // QImage uses the buffer in place, so the vector lives on the heap and the cleanup function
    // deletes it when the last copy of the image goes. The rows must lie without gaps, width x 4
    // bytes apart.
    result.image = QImage(reinterpret_cast<uchar*>(pixels->data()), picture.width, picture.height, QImage::Format_RGB32,
                          [](void* owned) { delete static_cast<std::vector<std::uint32_t>*>(owned); }, pixels);
    return result;
}

PreviewResult loadImage(const PreviewRequest& request, const archive::MemberHead& head) {
    const QString size = byteCount(head.length);
    // Refused before anything more is read, since the general reader below needs the whole member
    // in memory.
    if (head.length > archive::kImageReadLimit)
        return message(request, size, QString::fromUtf8("画像が大きすぎるため表示しません。"));
    const QString damaged = QString::fromUtf8("画像が壊れているか、読めない形式のため表示できません。");
    if (archive::isCutBitmap(head.bytes, head.length)) return message(request, size, damaged);
    if (std::optional<PreviewResult> plain = plainBitmap(request, head, size)) return *plain;
    archive::MemberHead whole = head;
    // The head may already be the whole member; only a longer one is read again, this time to its
    // full length.
    if (whole.bytes.size() < head.length) {
        whole = archive::readMemberHead(request.where, head.length);
        if (whole.failure) return message(request, size, failureText(*whole.failure));
    }
    const QByteArray extension = extensionOf(request.name);
    if (extension == "tga") whole.bytes = archive::tgaWithFooter(std::move(whole.bytes));
    // fromRawData copies nothing: whole.bytes must stay alive and unchanged while the reader
    // works. It is declared before buffer and reader, so it is destroyed after them, and the TGA
    // step that replaces it has to come first.
    QByteArray bytes = QByteArray::fromRawData(whole.bytes.data(), qsizetype(whole.bytes.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // TGA has no signature: its extension names the format; other formats are told
    // from their first bytes.
    if (extension == "tga") reader.setFormat("tga");
    reader.setDecideFormatFromContent(extension != "tga");
    // Both are asked before read() moves through the buffer. A format that cannot tell its size
    // gives an invalid one, and the decoded picture's size is shown instead.
    const QSize imageSize = reader.size();
    const QByteArray format = reader.format();
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        return message(request, size,
                       damaged +
                           (reader.errorString().isEmpty() ? QString() : QStringLiteral("\n(") + reader.errorString() + QLatin1Char(')')));
    }
    PreviewResult result;
    result.generation = request.generation;
    result.kind = PreviewResult::Kind::Image;
    // The size told is the file's, not the kept one: a 2048 x 2048 picture is told as such though
    // it is kept at 1024 x 1024.
    const QSize full = imageSize.isValid() ? imageSize : image.size();
    result.info = QStringLiteral("%1, %2 x %3, %4").arg(QString::fromLatin1(format.isEmpty() ? extension : format).toUpper())
                      .arg(full.width()).arg(full.height()).arg(size);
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
        // Without this a new picture with the same target size would pass paintEvent's size test,
        // and the old pixels would be drawn.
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
            // Whole division gives the step: 100 x 50 in 350 x 300 allows 3 and 6, so 3 is taken
            // and the picture is drawn at 300 x 150 from (25, 75). A 1000 x 500 picture in 600 x
            // 420 takes the branch above and becomes 600 x 300.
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

// Called on a worker thread by start(): it works from the request alone, and whatever goes wrong
// in reading comes back as a message to show.
PreviewResult loadPreview(const PreviewRequest& request) {
    try {
        const archive::MemberHead head = archive::readMemberHead(request.where, archive::kContentHeadBytes);
        if (head.failure) return message(request, byteCount(request.where.length), failureText(*head.failure));
        // The head may be only the member's beginning. Text is then shown as far as the head goes,
        // while an image goes on to loadImage, which reads further.
        const bool complete = head.bytes.size() == head.length;
        const QString size = byteCount(head.length);
        PreviewResult result;
        result.generation = request.generation;
        switch (archive::classifyMember(request.name, head.bytes, complete)) {
        case archive::ContentKind::Image:
            return loadImage(request, head);
        case archive::ContentKind::Wave: {
            archive::WaveProblem problem = archive::WaveProblem::None;
            const std::optional<archive::WaveInfo> wave = archive::parseWaveHeader(head.bytes, head.length, problem);
            if (!wave) return message(request, QStringLiteral("WAVE, ") + size, QString::fromUtf8("WAVE ファイルのヘッダーが壊れています。"));
            result.kind = PreviewResult::Kind::Wave;
            result.info = QStringLiteral("WAVE, ") + size;
            result.text = QString::fromStdString(archive::describeWave(*wave));
            return result;
        }
        case archive::ContentKind::Text:
            result.kind = PreviewResult::Kind::Text;
            result.info = QStringLiteral("Text, ") + size +
                          (complete ? QString() : QStringLiteral(" (first %L1 bytes shown)").arg(qulonglong(head.bytes.size())));
            result.text = QString::fromStdString(archive::memberText(head.bytes, complete));
            return result;
        case archive::ContentKind::Binary: {
            const std::string shown = head.bytes.substr(0, archive::kHexDumpBytes);
            result.kind = PreviewResult::Kind::Binary;
            // Compared with the member's full length, not by `complete`: a head that holds the
            // whole member may still be longer than the dump.
            result.info = size + (shown.size() < head.length
                                      ? QStringLiteral(" (first %L1 bytes shown)").arg(qulonglong(shown.size()))
                                      : QString());
            result.text = QString::fromStdString(archive::hexDump(shown));
            return result;
        }
        }
        return result;
    } catch (const std::bad_alloc&) {
        // Caught on the worker, or the exception would come out of watcher->result() in the GUI
        // thread. The size is the request's, as the head is out of scope here.
        return message(request, byteCount(request.where.length),
                       QString::fromStdString(archive::textFor(archive::ErrorCode::OutOfMemory)));
    }
}

// The owner is the parent and deletes the form with itself, yet Qt::Window makes it a window of
// its own. An invalid lastPlace asks for a first placement beside the owner.
PreviewForm::PreviewForm(QWidget& owner, Sources sources, const QRect& lastPlace)
    : QWidget(&owner, Qt::Window), owner_(owner), sources_(std::move(sources)) {
    setObjectName(QStringLiteral("PreviewForm"));
    setWindowTitle(QStringLiteral("Preview"));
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
    // Keeps the rows of a hex dump whole; long lines scroll sideways.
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

    // It has no interval of its own: followList starts it with 0, refresh with 100 while a command
    // works.
    followTimer_ = new QTimer(this);
    followTimer_->setSingleShot(true);
    connect(followTimer_, &QTimer::timeout, this, &PreviewForm::refresh);
    loadingTimer_ = new QTimer(this);
    loadingTimer_->setSingleShot(true);
    loadingTimer_->setInterval(kLoadingDelayMs);
    connect(loadingTimer_, &QTimer::timeout, this, &PreviewForm::showLoadingContent);

    // The list's current line, its selection and its lines.
    connect(&sources_.selection, &QItemSelectionModel::currentChanged, this, &PreviewForm::followList);
    connect(&sources_.selection, &QItemSelectionModel::selectionChanged, this, &PreviewForm::followList);
    connect(&sources_.members, &QAbstractItemModel::modelReset, this, &PreviewForm::followList);
    connect(&sources_.members, &QAbstractItemModel::rowsInserted, this, &PreviewForm::followList);
    connect(&sources_.members, &QAbstractItemModel::rowsRemoved, this, &PreviewForm::followList);

    // Its last place (where the user left it), or clear of the main window: to its
    // right, else to its left, else below or above it, whichever the screen has room
    // for; kept on the screen at the bottom and right edges as the dialogs are.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    QRect place = lastPlace;
    if (!place.isValid()) place = placeBeside(owner_.frameGeometry(), area);
    resize(place.size());
    int left = place.left();
    int top = place.top();
    // On an area 1024 wide, left 600 and width 600 would end at 1200, so left becomes 424; the
    // height is treated alike.
    if (area.height() < top + place.height()) top = area.height() - place.height();
    if (area.width() < left + place.width()) left = area.width() - place.width();
    move(left, top);
    // Lets place() answer before the window has been shown for the first time.
    lastPlace_ = QRect(QPoint(left, top), place.size());
    // Uses the labels, the pages and the loading timer, so it has to follow their making.
    showEmpty(QString());
}

PreviewForm::~PreviewForm() = default;

QString PreviewForm::nameText() const { return name_->text(); }
QString PreviewForm::infoText() const { return info_->text(); }

QString PreviewForm::contentText() const {
    // States without a case of their own read the message label. While loading, that label keeps
    // its earlier text until showLoadingContent() changes it.
    switch (state_) {
    case State::Text:
    case State::Binary: return textView_->toPlainText();
    case State::Image: return QStringLiteral("");
    default: return message_->text();
    }
}

QRect PreviewForm::placeBeside(const QRect& main, const QRect& area) {
    const QSize size(kDefaultWidth, kDefaultHeight);
    // With the main window at (1000, 100), 800 wide, on a 1920 x 1080 area, the right place would
    // start at 1808 and not fit; the left one starts at 1000 - 8 - 600 = 392 and is taken. The
    // sums use x() + width() because QRect's right() is one less.
    const QRect candidates[] = {
        QRect(QPoint(main.x() + main.width() + 8, main.top()), size),
        QRect(QPoint(main.left() - 8 - size.width(), main.top()), size),
        QRect(QPoint(main.left(), main.y() + main.height() + 8), size),
        QRect(QPoint(main.left(), main.top() - 8 - size.height()), size),
    };
    for (const QRect& candidate : candidates)
        if (area.contains(candidate)) return candidate;
    // Nothing fits: the right side is returned all the same, and the constructor moves it back
    // onto the screen.
    return candidates[0];
}

// pos() counts the window frame and size() does not, just as move() and resize() take them, so a
// place that is stored and restored does not drift by the frame.
QRect PreviewForm::place() const { return isVisible() ? QRect(pos(), size()) : lastPlace_; }

std::optional<QRect> PreviewForm::readPlace(const platform::IniFile& ini) {
    // One of the two keys is enough to count as a stored place; the values that are missing take
    // their defaults. A stored width or height below 120 is raised to 120, so the window cannot
    // come back too small to use.
    if (!ini.hasKey(kDisplaySection, kTopKey) && !ini.hasKey(kDisplaySection, kWidthKey)) return std::nullopt;
    const int width = ini.readInteger(kDisplaySection, kWidthKey, kDefaultWidth);
    const int height = ini.readInteger(kDisplaySection, kHeightKey, kDefaultHeight);
    return QRect(ini.readInteger(kDisplaySection, kLeftKey, 0), ini.readInteger(kDisplaySection, kTopKey, 0),
                 std::max(width, 120), std::max(height, 120));
}

void PreviewForm::writePlace(platform::IniFile& ini, const QRect& place) {
    ini.writeInteger(kDisplaySection, kTopKey, place.top());
    ini.writeInteger(kDisplaySection, kLeftKey, place.left());
    ini.writeInteger(kDisplaySection, kWidthKey, place.width());
    ini.writeInteger(kDisplaySection, kHeightKey, place.height());
}

void PreviewForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    emit visibilityChanged(true);
    // Changes in the list were ignored while the window was hidden, so it has to look once now.
    followList();
}

void PreviewForm::hideEvent(QHideEvent* event) {
    // Recorded before the signal, so that a listener asking place() of the hidden window gets
    // where it last stood.
    lastPlace_ = QRect(pos(), size());
    QWidget::hideEvent(event);
    emit visibilityChanged(false);
}

void PreviewForm::followList() {
    // One change in the list can send several signals; the first starts the timer and the others
    // find it running, so refresh() runs once, from the event loop, after the handlers have
    // returned. A wait for a working command is not cut short either.
    if (isVisible() && !followTimer_->isActive()) followTimer_->start(0);
}

void PreviewForm::refresh() {
    // The window may have been hidden between the timer's start and its end.
    if (!isVisible()) return;
    // While a command works (an add or a save lets events run) the table is not to
    // be read; look again once it is done.
    if (sources_.busy && sources_.busy()) {
        followTimer_->start(100);
        return;
    }
    const MemberListModel& members = sources_.members;
    // With 5 members the rows are 0 to 4 and the end marker is row 5, so a range that begins at 5
    // holds no member.
    const int lastMember = members.memberCount() - 1;
    int row = sources_.selection.currentIndex().isValid() ? sources_.selection.currentIndex().row() : -1;
    if (!members.isMemberRow(row)) {
        // No current member line (after the list was rebuilt, or on the end marker):
        // the first selected one, if any.
        row = -1;
        // The ranges need not come in row order, so the smallest top is sought: 7-9 and 2-3 give
        // row 2.
        for (const QItemSelectionRange& range : sources_.selection.selection())
            if (range.top() <= lastMember && (row < 0 || range.top() < row)) row = range.top();
    }
    // Checked before the session is asked for the member's location below.
    if (row < 0 || !sources_.document.isOpen()) {
        showEmpty(QString());
        return;
    }
    PreviewRequest request;
    request.name = members.nameAt(row);
    request.where = sources_.document.session().memberLocation(members.recordAt(row));
    // A selection change often leaves the same member current. Returning before the generation is
    // raised keeps a read under way valid and the shown content, with its scroll position, in
    // place.
    if (shown_ && shown_->name == request.name && shown_->where == request.where) return;
    // From here on a result still being read for an earlier member no longer matches and will be
    // dropped.
    request.generation = ++generation_;
    shown_ = request;
    name_->setText(shownName(request.name));
    setWindowTitle(QStringLiteral("Preview - ") + shownName(request.name));
    info_->setText(QStringLiteral("Loading..."));
    state_ = State::Loading;
    // The earlier content stays on its page until this runs out, so quick reads do not flicker.
    // Moving on to another member starts the delay afresh.
    loadingTimer_->start();
    start(request);
}

void PreviewForm::start(const PreviewRequest& request) {
    if (working_) {
        // One worker at a time: while the user moves through the list only the line
        // they stop at is read next.
        pending_ = std::make_unique<PreviewRequest>(request);
        return;
    }
    working_ = true;
    auto* watcher = new QFutureWatcher<PreviewResult>(this);
    // Connected before setFuture, so that even a read that ends at once is not missed. The handler
    // runs on the form's thread.
    connect(watcher, &QFutureWatcher<PreviewResult>::finished, this, [this, watcher] {
        watcher->deleteLater();
        // Cleared before the next start(), which would otherwise only put its request back into
        // pending_.
        working_ = false;
        finished(watcher->result());
        if (pending_) {
            // Taken out of pending_ first, so that it is not started a second time. If generations
            // 6 and 7 were asked for while 5 was being read, 7 has replaced 6: the result of 5 is
            // dropped, 6 is never read and 7 starts here.
            const std::unique_ptr<PreviewRequest> next = std::move(pending_);
            if (next->generation == generation_) start(*next);
        }
    });
    // The task gets its own copy of the request; the caller's may go while the worker still reads.
    watcher->setFuture(QtConcurrent::run(loadPreview, request));
}

void PreviewForm::finished(const PreviewResult& result) {
    if (result.generation != generation_) return;  // the user has moved on
    // Otherwise a delay that is still running could end after the result is on the page.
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
        // One text view serves both kinds, so the font is set either way; without the way back, a
        // text shown after a hex dump would stay in the dump's font.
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
        // Lets go of the last picture, which this page does not show.
        imageView_->setImage(QImage());
        message_->setText(result.text);
        pages_->setCurrentWidget(message_);
        break;
    }
    // Sent once the labels, the page and the state agree, so a listener can read them at once.
    emit updated();
}

void PreviewForm::showEmpty(const QString& why) {
    // A worker cannot be stopped once it reads; raising the generation keeps its result from
    // filling the emptied window.
    ++generation_;
    pending_.reset();
    // Forgotten, so that choosing the same member again loads it instead of being taken for
    // already shown.
    shown_.reset();
    loadingTimer_->stop();
    state_ = State::Empty;
    image_ = QImage();
    imageView_->setImage(QImage());
    name_->setText(QString());
    info_->setText(QString());
    setWindowTitle(QStringLiteral("Preview"));
    message_->setText(why);
    pages_->setCurrentWidget(message_);
    emit updated();
}

void PreviewForm::showLoadingContent() {
    // Only a read still under way may be covered; the name and "Loading..." above the page were
    // set by refresh() already.
    if (state_ != State::Loading) return;
    imageView_->setImage(QImage());
    message_->setText(QString::fromUtf8("読み込み中..."));
    pages_->setCurrentWidget(message_);
}
