#pragma once
// The member list's view: a QListView over the member model, with the few questions
// about rows that the window's commands (and tests) ask of it. It never starts a drag
// of its own rows: dragging members out of the window is the drag-out gesture's
// (commands/DragOut.h), which carries files; an item drag would let a drop target
// take a row away while its member stays in the table.

#include <QListView>

class MemberListModel;

class MemberListView : public QListView {
    Q_OBJECT

public:
    MemberListView(MemberListModel& members, QWidget* parent);

    MemberListModel& members() const { return members_; }
    // Rows, the end marker included.
    int count() const;
    QString rowText(int row) const;
    bool isRowSelected(int row) const;
    void setRowSelected(int row, bool selected);
    // Selected member rows.
    int selectedCount() const;
    // The current row (the focus frame), -1 when none.
    int currentRow() const;
    // Where a row is drawn, in the viewport.
    QRect rowRect(int row) const;
    void scrollToRow(int row, ScrollHint hint = EnsureVisible);
    // The first row drawn at the top of the viewport, -1 when none.
    int firstVisibleRow() const;

signals:
    // The selection changed (not emitted while the view's signals are blocked, as the
    // program blocks them for its own changes).
    void selectedRowsChanged();

protected:
    void startDrag(Qt::DropActions) override {}
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    MemberListModel& members_;
};
