#pragma once
// The preview window: shows the member of the main list's current line (or, while no
// line is current, its first selected line) without extracting it, as the editor
// describes it (editor/member_preview.h): pictures drawn fitted with their size and
// format, WAVE sounds described from their header, texts shown as text and anything
// else as a hex dump of its first bytes.
//
// Members are read (never more than what is shown) and decoded on a worker thread;
// the window shows "loading" meanwhile, and a result for a line the user has left is
// thrown away. Damaged content, members outside their pack and a pack that another
// program changed since the archive was opened (whose bytes are not shown) are told
// in the window itself, never in a box.

#include <QImage>
#include <QRect>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>

#include "archive/member_read.h"

class MemberListModel;
class QItemSelectionModel;
class QLabel;
class QPlainTextEdit;
class QStackedWidget;
class QTimer;
class PreviewImageView;

namespace editor {
class Editor;
class Texts;
}

// What a worker was asked to show, and what it found.
struct PreviewRequest {
    quint64 generation = 0;
    std::string name;  // CP932 bytes
    archive::MemberLocation where;
};

struct PreviewResult {
    enum class Kind { Image, Wave, Text, Binary, Message };
    quint64 generation = 0;
    Kind kind = Kind::Message;
    QString info;     // the line under the name: size, format, description
    QString text;     // text, hex dump, or the message
    QImage image;     // the picture, no larger than the preview needs
};

// Reads and decodes one member (runs on a worker thread; touches nothing shared).
PreviewResult loadPreview(const editor::Texts& texts, const PreviewRequest& request);

class PreviewWindow : public QWidget {
    Q_OBJECT

public:
    enum class State { Empty, Loading, Image, Wave, Text, Binary, Message };

    // A window of its own, beside `owner` (the main window), following the list's rows
    // and its selection (with the current row) over the editor's open archive.
    // `lastPlace`: where it stood when last shown (nothing: beside the main window).
    PreviewWindow(QWidget& owner, editor::Editor& editor, const MemberListModel& members,
                  QItemSelectionModel& selection, const std::optional<QRect>& lastPlace);
    ~PreviewWindow() override;

    State state() const { return state_; }
    QString nameText() const;
    QString infoText() const;
    // The text, hex dump, description or message on show ("" for a picture).
    QString contentText() const;
    // The picture on show (null unless state() is Image).
    const QImage& image() const { return image_; }

    // The place (frame position) and size (client area) to keep in the settings file.
    QRect place() const;

public slots:
    // Looks at the list again soon (coalesced): called when its current line, its
    // selection or its lines change.
    void followList();
    // Shows what it shows again, in the editor's language of now.
    void sayAgain();

signals:
    // A result was put on show (or the preview emptied).
    void updated();
    void visibilityChanged(bool visible);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    void start(const PreviewRequest& request);
    void finished(const PreviewResult& result);
    void showEmpty(const QString& why);
    void showLoadingContent();

    editor::Editor& editor_;
    const MemberListModel& members_;
    QItemSelectionModel& selection_;
    QLabel* name_ = nullptr;
    QLabel* info_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    PreviewImageView* imageView_ = nullptr;
    QPlainTextEdit* textView_ = nullptr;
    QLabel* message_ = nullptr;
    QTimer* followTimer_ = nullptr;
    QTimer* loadingTimer_ = nullptr;

    State state_ = State::Empty;
    QImage image_;
    quint64 generation_ = 0;
    bool working_ = false;                           // a worker is running
    std::unique_ptr<PreviewRequest> pending_;        // the latest request while one runs
    std::optional<PreviewRequest> shown_;            // what the window shows or loads
    QRect lastPlace_;
};
