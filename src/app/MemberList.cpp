// The member list: the model's rows shown again after a change, the selection of
// named members, and the two status texts.

#include <QItemSelection>
#include <QLabel>
#include <QSignalBlocker>

#include <algorithm>
#include <unordered_map>

#include "app/MainWindow.h"
#include "app/MemberListView.h"
#include "app/commands/Selection.h"
#include "archive/member_name_set.h"

namespace {

const char* const kSelectedSuffix = " files selected        ";
const char* const kTotalSuffix = " total files     ";

}  // namespace

void MainWindow::refreshList() {
    if (!listUpdating_) ListBox1->setUpdatesEnabled(false);
    {
        const QSignalBlocker blocker(ListBox1);
        members_.reload();
    }
    if (listUpdating_) return;
    ListBox1->setUpdatesEnabled(true);
    StatusPanel0->setText(QStringLiteral("0") + QString::fromLatin1(kSelectedSuffix));
    StatusPanel1->setText(QString::number(members_.memberCount()) + QString::fromLatin1(kTotalSuffix));
}

void MainWindow::refreshListSelecting(const std::vector<std::string>& names, bool scrollToTop) {
    listUpdating_ = true;
    ListBox1->setUpdatesEnabled(false);
    const int topRow = std::max(ListBox1->firstVisibleRow(), 0);
    refreshList();
    selectFirstLinesOf(names);
    StatusPanel0->setText(QString::number(ListBox1->selectedCount()) + QString::fromLatin1(kSelectedSuffix));
    StatusPanel1->setText(QString::number(members_.memberCount()) + QString::fromLatin1(kTotalSuffix));
    const int row = scrollToTop ? 0 : std::min(topRow, ListBox1->count() - 1);
    if (row >= 0 && ListBox1->count() > 0) ListBox1->scrollToRow(row, QAbstractItemView::PositionAtTop);
    ListBox1->setUpdatesEnabled(true);
    listUpdating_ = false;
}

void MainWindow::selectFirstLinesOf(const std::vector<std::string>& names) {
    // The first row of each folded name, so that many names cost one pass over the
    // list instead of one pass each.
    std::unordered_map<std::string, int> firstRow;
    for (int row = members_.memberCount() - 1; row >= 0; --row) firstRow[archive::nameKey(lineBytes(row))] = row;
    QItemSelection selection;
    for (const std::string& name : names) {
        const auto it = firstRow.find(archive::nameKey(name));
        if (it == firstRow.end()) continue;
        const QModelIndex index = members_.index(it->second);
        selection.select(index, index);
    }
    const QSignalBlocker blocker(ListBox1);
    ListBox1->selectionModel()->select(selection, QItemSelectionModel::Select);
}

bool MainWindow::hasSelection() const {
    // A range counts when it reaches a member row: the end marker, which a swept range
    // may hold, is not selected. Ranges, not rows, are looked at: this runs on every
    // change of the selection.
    for (const QItemSelectionRange& range : ListBox1->selectionModel()->selection())
        if (range.isValid() && range.top() < members_.memberCount()) return true;
    return false;
}

void MainWindow::showSelectionCount() {
    StatusPanel0->setText(QString::number(ListBox1->selectedCount()) + QString::fromLatin1(kSelectedSuffix));
}

std::string MainWindow::lineBytes(int row) const { return members_.nameAt(row); }

int MainWindow::indexOfLine(const std::string& name) const { return members_.rowOfName(name); }

std::vector<int> MainWindow::selectedRecords() const {
    std::vector<int> records;
    const std::vector<bool> marks = selectedLineMarks(*ListBox1);
    for (int row = 0; row < int(marks.size()); ++row)
        if (marks[std::size_t(row)]) records.push_back(members_.recordAt(row));
    return records;
}
