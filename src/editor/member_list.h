#pragma once
// The member list as every window shows it: one row per member of the open archive,
// in the list's order (the decoded names compared without regard to letter case, ties
// in byte order), and after them the end marker, which can never be selected. It
// keeps only that order (record indices of the session's table); a name is read when
// its row is asked for, so 100,000 members cost 400 KB here and nothing per row in a
// window.
//
// The editor reads the list again after every change of the table, between its
// listAboutToChange and listChanged notifications (editor_view.h): outside them every
// row names a record the table has.

#include <string>
#include <vector>

namespace archive {
class ArchiveSession;
}

namespace editor {

class MemberList {
public:
    // `endMarker`: the text of the last row.
    MemberList(archive::ArchiveSession& session, std::string endMarker);

    // Reads the session's table again: its members in the list's order, then the
    // marker. Without an open archive, the marker alone.
    void reload();
    // No archive: no rows at all, not even the marker.
    void clear();

    // Rows, the marker included (0 after clear()).
    int rowCount() const { return markerShown_ ? memberCount() + 1 : 0; }
    // Member rows (every row but the marker).
    int memberCount() const { return int(order_.size()); }
    bool isMemberRow(int row) const { return row >= 0 && row < memberCount(); }
    // The table record shown in a member row.
    int recordAt(int row) const { return order_[std::size_t(row)]; }
    // Raw name bytes (CP932) of a row; the marker's text for the marker row.
    std::string nameAt(int row) const;
    // The text a row shows (UTF-8; bytes CP932 cannot decode as "\xNN").
    std::string shownAt(int row) const;
    // The first row whose name equals `name` without regard to letter case (the
    // marker counts by its text); -1 when none.
    int rowOfName(const std::string& name) const;
    // The first member row of each name, equal without regard to letter case (names
    // without one are passed over), each row once, ascending. One pass over the list
    // for any number of names.
    std::vector<int> firstRowsOf(const std::vector<std::string>& names) const;

    // Of marks, one per member row (true where selected; the marker has none): the
    // records of the marked rows, in the list's order, and their names.
    std::vector<int> recordsOf(const std::vector<bool>& marks) const;
    std::vector<std::string> namesOf(const std::vector<bool>& marks) const;

private:
    archive::ArchiveSession& session_;
    std::string endMarker_;
    std::vector<int> order_;
    bool markerShown_ = false;
};

}  // namespace editor
