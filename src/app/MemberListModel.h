#pragma once
// The member list's model: one row per member of the open archive in the list's
// order, and the end marker "---EOF---" as the last row, which can never be selected.
// It keeps only that order (record indices of the session's table); a name is decoded
// when its row is drawn or asked for, so 100,000 members cost 400 KB here and no
// list items.

#include <QAbstractListModel>

#include <string>
#include <vector>

namespace archive {
class ArchiveSession;
}

class MemberListModel : public QAbstractListModel {
    Q_OBJECT

public:
    // The raw CP932 bytes of a row's name (the marker's: its text), as a QByteArray.
    static constexpr int NameBytesRole = Qt::UserRole;

    explicit MemberListModel(archive::ArchiveSession& session, QObject* parent = nullptr);

    // Reads the session's table again: its members in the list's order (decoded names
    // without regard to letter case, ties in byte order), then the marker. Without an
    // open archive, the marker alone.
    void reload();
    // No archive: no rows at all, not even the marker.
    void clear();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Member rows (every row but the marker).
    int memberCount() const { return int(order_.size()); }
    bool isMemberRow(int row) const { return row >= 0 && row < memberCount(); }
    // The table record shown in a member row.
    int recordAt(int row) const { return order_[std::size_t(row)]; }
    // Raw name bytes of a row; the marker's text for the marker row.
    std::string nameAt(int row) const;
    // The first row whose name equals `name` without regard to letter case (the
    // marker counts by its text); -1 when none.
    int rowOfName(const std::string& name) const;

private:
    // Read, never changed (its table sorts itself when first read after an edit).
    archive::ArchiveSession& session_;
    std::vector<int> order_;
    bool markerShown_ = false;
};

extern const char* const kEndMarker;  // "---EOF---"
