#pragma once
// The member list's widget: a QListWidget that never starts a drag of its own lines.
// Dragging members out of the window is the drag-out gesture's (commands/DragOut.h),
// which carries files; an item drag would let a drop target take a line away from the
// list while its member stays in the table, invisible and unselectable.

#include <QListWidget>

class MemberListWidget : public QListWidget {
public:
    using QListWidget::QListWidget;

protected:
    void startDrag(Qt::DropActions) override {}
};
