#include "app/ListSelection.h"

#include <QItemSelection>
#include <QSignalBlocker>

#include <algorithm>

#include "app/MemberListModel.h"
#include "app/MemberListView.h"

std::vector<bool> selectedLineMarks(const MemberListView& list) {
    // A range the user swept over the end marker holds it too; only members count.
    std::vector<bool> marks(std::size_t(list.members().memberCount()), false);
    for (const QItemSelectionRange& range : list.selectionModel()->selection())
        for (int row = range.top(); row <= range.bottom(); ++row)
            if (row >= 0 && std::size_t(row) < marks.size()) marks[std::size_t(row)] = true;
    return marks;
}

int selectedMemberCount(const MemberListView& list) {
    // Ranges, not rows, are looked at: this runs on every change of the selection.
    const int members = list.members().memberCount();
    int count = 0;
    for (const QItemSelectionRange& range : list.selectionModel()->selection()) {
        if (!range.isValid()) continue;
        const int bottom = std::min(range.bottom(), members - 1);
        if (bottom >= range.top()) count += bottom - range.top() + 1;
    }
    return count;
}

namespace {

// The first visible line, kept across a change of many lines' selection.
void restoreFirstVisibleRow(MemberListView& list, int row) {
    if (row >= 0 && row < list.count()) list.scrollToRow(row, QAbstractItemView::PositionAtTop);
}

QModelIndex lineIndex(const MemberListView& list, int row) { return list.model()->index(row, 0); }

// Replaces the list's selection by `selection`, as the program's own change: the
// list's click handler does not see it. Replacing it whole (rather than adding and
// removing lines) leaves no half-finished range of the view's behind, so the next
// Shift+click or Shift+arrow of the user starts from a clean selection.
//
// Emptying the selection first and then selecting matters for speed: the selection
// model compares the old and the new selection range by range (quadratic in the
// number of ranges) unless one side is empty.
void replaceSelection(MemberListView& list, const QItemSelection& selection) {
    const QSignalBlocker blocker(&list);
    list.selectionModel()->clearSelection();
    list.selectionModel()->select(selection, QItemSelectionModel::Select);
}

}  // namespace

void replaceLineSelection(MemberListView& list, const std::vector<bool>& marks) {
    const int top = list.firstVisibleRow();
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
