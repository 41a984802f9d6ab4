#pragma once
// The member list's model: the editor's member list (editor/member_list.h) as a Qt
// list model, one row per member in the list's order and the end marker "---EOF---"
// as the last row, which can never be selected. It holds no rows of its own: it reads
// the editor's, and resets when the editor says the list changes (beginReload,
// endReload from the editor's notifications), never otherwise.

#include <QAbstractListModel>

#include <string>

namespace editor {
class MemberList;
}

class MemberListModel : public QAbstractListModel {
    Q_OBJECT

public:
    // The raw CP932 bytes of a row's name (the marker's: its text), as a QByteArray.
    static constexpr int NameBytesRole = Qt::UserRole;

    explicit MemberListModel(const editor::MemberList& list, QObject* parent = nullptr);

    // The editor's list is about to be read again, and has been.
    void beginReload();
    void endReload();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Member rows (every row but the marker).
    int memberCount() const;
    bool isMemberRow(int row) const;
    // The table record shown in a member row.
    int recordAt(int row) const;
    // Raw name bytes of a row; the marker's text for the marker row.
    std::string nameAt(int row) const;
    // The first row whose name equals `name` without regard to letter case (the
    // marker counts by its text); -1 when none.
    int rowOfName(const std::string& name) const;

private:
    const editor::MemberList& list_;
};
