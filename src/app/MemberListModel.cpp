/*
 * Answers a Qt view's questions straight from the editor's member list, which it keeps only by
 * reference: that list must outlive the model. Since rows are read live, a change to the list has
 * to fall between beginReload and endReload; without that bracket views would go on using row
 * numbers the list no longer has.
 */
#include "app/MemberListModel.h"

#include "app/QtText.h"
#include "editor/member_list.h"

MemberListModel::MemberListModel(const editor::MemberList& list, QObject* parent)
    : QAbstractListModel(parent), list_(list) {}

void MemberListModel::beginReload() { beginResetModel(); }

void MemberListModel::endReload() { endResetModel(); }

// The list is flat: a valid parent is a row, and rows have no children.
int MemberListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : list_.rowCount(); }

int MemberListModel::memberCount() const { return list_.memberCount(); }

bool MemberListModel::isMemberRow(int row) const { return list_.isMemberRow(row); }

int MemberListModel::recordAt(int row) const { return list_.recordAt(row); }

std::string MemberListModel::nameAt(int row) const { return list_.nameAt(row); }

int MemberListModel::rowOfName(const std::string& name) const { return list_.rowOfName(name); }

QVariant MemberListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    switch (role) {
    case Qt::DisplayRole:
        return qtext(list_.shownAt(index.row()));
    case NameBytesRole: {
        const std::string bytes = list_.nameAt(index.row());
        // The array copies the bytes, so it outlives the local string.
        return QByteArray(bytes.data(), int(bytes.size()));
    }
    default:
        return {};
    }
}

Qt::ItemFlags MemberListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // The marker is shown like a line but never selected, so no command sees it.
    if (!list_.isMemberRow(index.row())) return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
