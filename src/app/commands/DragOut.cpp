#include "app/commands/DragOut.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

#include <cerrno>

#include "app/MainWindow.h"
#include "app/MemberListModel.h"
#include "app/MemberListView.h"
#include "app/WaitCursor.h"
#include "archive/drag_folder.h"
#include "archive/member_extract.h"
#include "archive/staging.h"
#include "app/CommandProgress.h"
#include "app/commands/ExtractMembers.h"
#include "platform/locked_file.h"
#include "platform/paths.h"

namespace {

constexpr int kProgressDelayMs = 500;

QString extractTitle() { return QString::fromStdString(archive::titleFor(archive::Operation::ExtractFile)); }

}  // namespace

MemberDragOut::MemberDragOut(MainWindow& form)
    : QObject(&form), form_(form), list_(form.controls().ListBox1), viewport_(form.controls().ListBox1->viewport()) {}

MemberDragOut::~MemberDragOut() {
    for (const std::string& folder : kept_) platform::removeFolderTree(folder);
}

QMimeData* MemberDragOut::prepare(std::string& folder) {
    folder.clear();
    notWritten_.clear();
    if (!form_.table()) return nullptr;
    const std::vector<int> records = form_.selectedRecords();
    if (records.empty()) return nullptr;

    // In the staging folder, where the run's claim keeps another copy from removing it
    // and the next run alone removes what a killed run left.
    int error = ENOENT;
    const std::string staging = form_.workspace().prepareStaging();
    folder = staging.empty() ? std::string() : archive::createDragFolder(staging, error);
    if (folder.empty()) {
        form_.showFailure(archive::withCause(
            archive::Failure{archive::ErrorCode::ExtractCreate, archive::Operation::ExtractFile}, staging, error));
        return nullptr;
    }

    // Everything is decided before the drag begins: no question may come while the
    // user holds the button. Two members of one file name are both written, the second
    // under another name; what could not be written is told once the drag is over.
    archive::ExtractReport report;
    {
        BusyScope busy(form_);
        CommandProgress progress(&form_, extractTitle(), int(records.size()), kProgressDelayMs);
        report = extractRecords(form_, records, folder, progress, NameClash::AnotherName);
    }
    // Cancel: no drag at all, and nothing of it left.
    if (report.stopped) {
        platform::removeFolderTree(folder);
        folder.clear();
        return nullptr;
    }
    notWritten_ = report.failed;

    // The files written; members that could not be written have none.
    QList<QUrl> urls;
    for (const std::string& entry : platform::listFolder(folder)) {
        if (entry.rfind(".morapack-", 0) == 0) continue;  // a part file that failed
        urls << QUrl::fromLocalFile(QString::fromStdString(folder + entry));
    }
    if (urls.isEmpty()) {
        platform::removeFolderTree(folder);
        folder.clear();
        tellNotWritten();
        return nullptr;
    }
    auto* data = new QMimeData;
    data->setUrls(urls);
    return data;
}

void MemberDragOut::tellNotWritten() {
    if (notWritten_.empty()) return;
    const std::vector<archive::ExtractReport::Failed> failed = std::move(notWritten_);
    notWritten_.clear();
    form_.errorBox(extractFailureList(failed), extractTitle());
}

void MemberDragOut::finish(const std::string& folder, bool dropped) {
    if (folder.empty()) return;
    if (dropped) kept_.push_back(folder);
    else platform::removeFolderTree(folder);
    emit dragFinished(dropped);
}

void MemberDragOut::startDrag() {
    std::string folder;
    QMimeData* data = prepare(folder);
    if (!data) return;
    // The drag object belongs to Qt from here on: on X11 the drop's target reads its
    // data after exec() has returned.
    auto* drag = new QDrag(form_.controls().ListBox1);
    drag->setMimeData(data);
    Qt::DropAction action;
    {
        BusyScope busy(form_);
        action = drag->exec(Qt::CopyAction, Qt::CopyAction);
    }
    finish(folder, action != Qt::IgnoreAction);
    tellNotWritten();
}

bool MemberDragOut::eventFilter(QObject* watched, QEvent* event) {
    // The viewport's events also come while the window and the list are being torn
    // down, when neither is what it was any more: nothing of them is looked at until
    // the event is known to be one of the mouse's.
    if (watched != viewport_) return false;
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    MemberListView* list = list_;
    if (!list) return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        pressRow_ = -1;
        if (mouse->button() == Qt::LeftButton) {
            pressPosition_ = mouse->position().toPoint();
            const QModelIndex index = list->indexAt(pressPosition_);
            // The end marker is never dragged.
            if (index.isValid() && list->members().isMemberRow(index.row())) pressRow_ = index.row();
        }
        return false;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (pressRow_ < 0 || !(mouse->buttons() & Qt::LeftButton)) return false;
        // A press on a line that is not selected (after the list's own handling of
        // it) sweeps a selection instead.
        if (!list->isRowSelected(pressRow_) || form_.busy()) {
            pressRow_ = -1;
            return false;
        }
        // Below the drag distance the list must not start a drag of its own either.
        if ((mouse->position().toPoint() - pressPosition_).manhattanLength() < QApplication::startDragDistance())
            return true;
        pressRow_ = -1;
        startDrag();
        return true;
    }
    case QEvent::MouseButtonRelease:
        pressRow_ = -1;
        return false;
    default:
        return false;
    }
}

MemberDragOut* installMemberDragOut(MainWindow& form) {
    auto* dragOut = new MemberDragOut(form);
    // A press on one of several selected lines keeps the selection until the button
    // is released (it may start a drag). The list's own item drags never start: the
    // list offers none (MemberListView), and its gesture is this one.
    form.controls().ListBox1->setDragEnabled(true);
    form.controls().ListBox1->viewport()->installEventFilter(dragOut);
    return dragOut;
}
