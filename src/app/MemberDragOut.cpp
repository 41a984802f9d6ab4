#include "app/MemberDragOut.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>

#include "app/ListSelection.h"
#include "app/MemberListModel.h"
#include "app/MemberListView.h"
#include "app/QtText.h"
#include "editor/editor.h"

MemberDragOut::MemberDragOut(editor::Editor& editor, MemberListView& list)
    : QObject(&list), editor_(editor), list_(&list), viewport_(list.viewport()) {
    // A press on one of several selected lines keeps the selection until the button
    // is released (it may start a drag). The list's own item drags never start: the
    // list offers none (MemberListView), and its gesture is this one.
    list.setDragEnabled(true);
    list.viewport()->installEventFilter(this);
}

QMimeData* MemberDragOut::prepare(std::string& folder) {
    folder.clear();
    files_ = editor::DragOutFiles{};
    if (!list_) return nullptr;
    if (!editor_.prepareDragOut(selectedLineMarks(*list_), files_)) return nullptr;
    folder = files_.folder;
    QList<QUrl> urls;
    for (const std::string& file : files_.files) urls << QUrl::fromLocalFile(qtext(file));
    auto* data = new QMimeData;
    data->setUrls(urls);
    return data;
}

void MemberDragOut::tellNotWritten() {
    editor::DragOutFiles told = std::move(files_);
    files_ = editor::DragOutFiles{};
    editor_.tellNotWritten(told);
}

void MemberDragOut::finish(const std::string& folder, bool dropped) {
    if (folder.empty()) return;
    editor::DragOutFiles finished = files_;
    finished.folder = folder;
    editor_.finishDragOut(finished, dropped);
    emit dragFinished(dropped);
}

void MemberDragOut::startDrag() {
    std::string folder;
    QMimeData* data = prepare(folder);
    if (!data) {
        // The reason waits for the button's release, wherever the pointer is then.
        if (!toldAtRelease_) qApp->installEventFilter(this);
        toldAtRelease_ = true;
        selectionAtPress_ = selectedLineMarks(*list_);
        return;
    }
    // The drag object belongs to Qt from here on: on X11 the drop's target reads its
    // data after exec() has returned.
    auto* drag = new QDrag(list_.data());
    drag->setMimeData(data);
    Qt::DropAction action;
    {
        const auto busy = editor_.holdBusy();
        action = drag->exec(Qt::CopyAction, Qt::CopyAction);
    }
    finish(folder, action != Qt::IgnoreAction);
    tellNotWritten();
}

bool MemberDragOut::eventFilter(QObject* watched, QEvent* event) {
    // The viewport's events also come while the window and the list are being torn
    // down, when neither is what it was any more: nothing of them is looked at until
    // the event is known to be one of the mouse's.
    const QEvent::Type type = event->type();
    if (toldAtRelease_) {
        // A drag that was not made changes nothing either: the rest of the gesture
        // does not sweep a selection in the list, nor does its release end a click.
        const bool onList = watched == viewport_;
        if (type == QEvent::MouseMove) return onList;
        if (type == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            toldAtRelease_ = false;
            qApp->removeEventFilter(this);
            // After the release: the box is the gesture's end. The list, which saw a
            // press and no click, may have dropped its selection meanwhile (a window
            // that opens while a button is held ends the press where the pointer
            // is): it gets it back, as the user left it.
            QTimer::singleShot(0, this, [this] {
                tellNotWritten();
                if (list_ && selectedLineMarks(*list_) != selectionAtPress_) {
                    replaceLineSelection(*list_, selectionAtPress_);
                    editor_.selectionChanged(selectedMemberCount(*list_));
                }
            });
            return onList;
        }
    }
    if (watched != viewport_) return false;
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
        if (!list->isRowSelected(pressRow_) || editor_.busy()) {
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
