#pragma once
// Dragging members out of the list: the gesture on the list's rows, and the drag that
// carries the files the editor wrote for it (Editor::prepareDragOut: the selected
// members, as Extract writes them, in a new private folder) as "text/uri-list",
// offered as a copy. A file manager (or any folder window) that takes the drop copies
// them where they were dropped; the window itself never takes a drag that comes from
// its own list.
//
// The files are written before the drag starts, so they exist whenever the drop's
// target reads them (on X11 that is after the drag has ended), and no box can come
// while the user holds the button: why a drag was not made, or what it could not
// carry, is said once the button is released. A drag that nobody took removes its folder at
// once; after a drop the folder stays until the window closes, because the target may
// still be copying from it then.

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <string>
#include <vector>

#include "editor/extracting.h"

class MemberListView;
class QMimeData;
class QWidget;

namespace editor {
class Editor;
}

class MemberDragOut : public QObject {
    Q_OBJECT

public:
    // Makes the list's drag gesture drag members out; lives with `list`.
    MemberDragOut(editor::Editor& editor, MemberListView& list);

    // Writes the selected members into a new private folder and returns the drag's
    // data for them (owned by the caller), with `folder` set; null when there is
    // nothing to drag, the folder cannot be made (an error box says so) or Cancel was
    // pressed while the members were written (nothing of them is left). Members that
    // could not be written are left out and told by tellNotWritten().
    QMimeData* prepare(std::string& folder);
    // After the drag: a drag nobody took removes its folder, a dropped one keeps it
    // until the window closes.
    void finish(const std::string& folder, bool dropped);
    // Starts a drag of the selected members (the list's drag gesture runs it).
    void startDrag();
    // Says which members the last drag could not carry (once the drag is over).
    void tellNotWritten();

signals:
    // A drag ended (for tests and the benchmark).
    void dragFinished(bool dropped);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    editor::Editor& editor_;
    QPointer<MemberListView> list_;
    QPointer<QWidget> viewport_;
    QPoint pressPosition_;
    int pressRow_ = -1;
    // The drag being prepared or under way.
    editor::DragOutFiles files_;
    // A drag that could not be prepared, told once the button is released.
    bool toldAtRelease_ = false;
    // The selection when that drag began, which the gesture leaves as it was.
    std::vector<bool> selectionAtPress_;
};
