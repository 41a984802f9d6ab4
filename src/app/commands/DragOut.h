#pragma once
// Dragging members out of the list: the selected members are written, as Extract
// writes them, to a new private folder, and the drag carries those files
// ("text/uri-list"), offered as a copy. A file manager (or any folder window) that
// takes the drop copies them where they were dropped; the window itself never takes
// a drag that comes from its own list.
//
// The files are written before the drag starts, so they exist whenever the drop's
// target reads them (on X11 that is after the drag has ended). A drag that nobody
// took removes its folder at once; after a drop the folder stays until the window
// closes, because the target may still be copying from it then.

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <string>
#include <vector>

#include "archive/member_extract.h"

class MemberListView;
class QMimeData;
class QWidget;
class MainWindow;

class MemberDragOut : public QObject {
    Q_OBJECT

public:
    explicit MemberDragOut(MainWindow& form);
    ~MemberDragOut() override;

    // Writes the selected members into a new private folder and returns the drag's
    // data for them (owned by the caller), with `folder` set; null when there is
    // nothing to drag, the folder cannot be made (an error box says so) or Cancel was
    // pressed while the members were written (nothing of them is left). Members that
    // could not be written are left out and told by tellNotWritten(); two members of
    // one file name are both carried, the second under another name.
    QMimeData* prepare(std::string& folder);
    // After the drag: a drag nobody took removes its folder, a dropped one keeps it
    // until the window closes.
    void finish(const std::string& folder, bool dropped);
    // Starts a drag of the selected members (the list's drag gesture runs it).
    void startDrag();

    // The folders kept for drops that were taken.
    const std::vector<std::string>& keptFolders() const { return kept_; }
    // Says which members the last drag could not carry (once the drag is over).
    void tellNotWritten();

signals:
    // A drag ended (for tests and the benchmark).
    void dragFinished(bool dropped);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MainWindow& form_;
    QPointer<MemberListView> list_;
    QPointer<QWidget> viewport_;
    QPoint pressPosition_;
    int pressRow_ = -1;
    std::vector<std::string> kept_;
    // The members the drag being prepared could not write, told after the drag.
    std::vector<archive::ExtractReport::Failed> notWritten_;
};

// Makes the list's drag gesture drag members out; the object lives with the window.
MemberDragOut* installMemberDragOut(MainWindow& form);
