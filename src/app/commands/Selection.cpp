// The selection commands of the member list: Select all, Invert, keeping the end
// marker out of every selection, and the list's popup menu.

#include "app/commands/Selection.h"

#include <QItemSelection>
#include <QListWidget>
#include <QMenu>
#include <QSignalBlocker>

#include <algorithm>

#include "app/MainForm.h"

std::vector<bool> selectedLineMarks(const QListWidget& list) {
    std::vector<bool> marks(std::size_t(std::max(list.count(), 0)), false);
    for (const QItemSelectionRange& range : list.selectionModel()->selection())
        for (int row = range.top(); row <= range.bottom(); ++row)
            if (row >= 0 && std::size_t(row) < marks.size()) marks[std::size_t(row)] = true;
    return marks;
}

namespace {

// The first visible line, kept across a change of many lines' selection.
int firstVisibleRow(const QListWidget& list) {
    const QModelIndex top = list.indexAt(QPoint(0, 0));
    return top.isValid() ? top.row() : -1;
}

void restoreFirstVisibleRow(QListWidget& list, int row) {
    if (row >= 0 && row < list.count()) list.scrollToItem(list.item(row), QAbstractItemView::PositionAtTop);
}

QModelIndex lineIndex(const QListWidget& list, int row) { return list.model()->index(row, 0); }

// Replaces the list's selection by `selection`, as the program's own change: the
// list's click handler does not see it. Replacing it whole (rather than adding and
// removing lines) leaves no half-finished range of the view's behind, so the next
// Shift+click or Shift+arrow of the user starts from a clean selection.
//
// Emptying the selection first and then selecting matters for speed: the selection
// model compares the old and the new selection range by range (quadratic in the
// number of ranges) unless one side is empty.
void replaceSelection(QListWidget& list, const QItemSelection& selection) {
    const QSignalBlocker blocker(&list);
    list.selectionModel()->clearSelection();
    list.selectionModel()->select(selection, QItemSelectionModel::Select);
}

}  // namespace

void TMainForm::SelectAll1Click() {
    std::vector<bool> marks = selectedLineMarks(*ListBox1);
    // Every member line; the end marker keeps its state, it is never selected.
    if (!marks.empty()) std::fill(marks.begin(), marks.end() - 1, true);
    replaceLineSelection(*ListBox1, marks);
    UpdateCommandState(CommandEvent::AllSelected);
    showSelectionCount();
}

void TMainForm::SelectTurn1Click() {
    std::vector<bool> marks = selectedLineMarks(*ListBox1);
    // The lines before the end marker flip; the marker keeps its state.
    for (std::size_t row = 0; row + 1 < marks.size(); ++row) marks[row] = !marks[row];
    replaceLineSelection(*ListBox1, marks);
    UpdateCommandState(CommandEvent::SelectionChanged);
    showSelectionCount();
}

void TMainForm::ListBox1Click() {
    const int marker = ListBox1->count() - 1;
    if (marker >= 0 && ListBox1->item(marker)->isSelected()) {
        QItemSelection kept = ListBox1->selectionModel()->selection();
        kept.merge(QItemSelection(lineIndex(*ListBox1, marker), lineIndex(*ListBox1, marker)),
                   QItemSelectionModel::Deselect);
        replaceSelection(*ListBox1, kept);
    }
    UpdateCommandState(CommandEvent::SelectionChanged);
    showSelectionCount();
}

void TMainForm::ListBox1MouseUp(Qt::MouseButton button, const QPoint& position) {
    // The position is in the list's viewport, where the lines are drawn.
    if (button != Qt::RightButton) return;
    PopupMenu1->popup(ListBox1->viewport()->mapToGlobal(position));
}

void replaceLineSelection(QListWidget& list, const std::vector<bool>& marks) {
    const int top = firstVisibleRow(list);
    list.setUpdatesEnabled(false);
    // Runs of marked lines become one range each.
    QItemSelection selection;
    const int count = std::min(list.count(), int(marks.size()));
    int runStart = -1;
    for (int row = 0; row <= count; ++row) {
        const bool wanted = row < count && marks[std::size_t(row)];
        if (wanted && runStart < 0) runStart = row;
        if (!wanted && runStart >= 0) {
            selection.select(lineIndex(list, runStart), lineIndex(list, row - 1));
            runStart = -1;
        }
    }
    replaceSelection(list, selection);
    restoreFirstVisibleRow(list, top);
    list.setUpdatesEnabled(true);
}
