/*
 * Answers questions about rows by turning a row number into a model index and asking the model,
 * the selection model or QListView. The constructor has to call setModel() before anything else is
 * used, since that call creates the selection model. Selection changes leave again as one signal
 * without arguments.
 */
#include "app/MemberListView.h"

#include "app/MemberListModel.h"

MemberListView::MemberListView(MemberListModel& members, QWidget* parent) : QListView(parent), members_(members) {
    setModel(&members_);
    // Every row has the font's height: the view lays out 100,000 rows without asking
    // the model for each.
    setUniformItemSizes(true);
}

int MemberListView::count() const { return members_.rowCount(); }

QString MemberListView::rowText(int row) const { return members_.data(members_.index(row), Qt::DisplayRole).toString(); }

bool MemberListView::isRowSelected(int row) const { return selectionModel()->isSelected(members_.index(row)); }

void MemberListView::setRowSelected(int row, bool selected) {
    // Neither flag clears anything: the other rows keep their selection and the current row stays
    // where it is.
    selectionModel()->select(members_.index(row),
                             selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

int MemberListView::selectedCount() const { return int(selectionModel()->selectedIndexes().size()); }

int MemberListView::currentRow() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

QRect MemberListView::rowRect(int row) const { return visualRect(members_.index(row)); }

void MemberListView::scrollToRow(int row, ScrollHint hint) { scrollTo(members_.index(row), hint); }

int MemberListView::firstVisibleRow() const {
    // The viewport's top left corner, so a row partly scrolled off the top still counts.
    const QModelIndex top = indexAt(QPoint(0, 0));
    return top.isValid() ? top.row() : -1;
}

void MemberListView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    QListView::selectionChanged(selected, deselected);
    emit selectedRowsChanged();
}
