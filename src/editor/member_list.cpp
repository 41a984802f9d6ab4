#include "editor/member_list.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <numeric>
#include <string_view>
#include <unordered_map>

#include "archive/archive_session.h"
#include "archive/member_name_set.h"
#include "platform/cp932.h"
#include "platform/name_fold.h"
#include "platform/paths.h"

namespace editor {
namespace {

bool isAscii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The list's order of the table's records: decoded names without regard to letter
// case, ties in byte order. A name of ASCII bytes decodes to itself and folds to its
// lower case, so it is compared in place; only the other names keep a folded copy
// while the order is worked out (100,000 copies would cost more than the list).
class ListOrder {
public:
    explicit ListOrder(const archive::TableImage& table)
        : table_(table), foldedOf_(std::size_t(table.entryCount()), -1), prefixOf_(std::size_t(table.entryCount())) {
        std::string lowered;
        // The count is summed over the 256 bucket slots: taken once, not per record.
        const int count = int(table.entryCount());
        for (int i = 0; i < count; ++i) {
            const std::string_view name = table.nameView(i);
            if (!isAscii(name)) {
                foldedOf_[std::size_t(i)] = int(folded_.size());
                folded_.push_back(platform::foldCase(platform::cp932ToUtf8(std::string(name))));
            }
            prefixOf_[std::size_t(i)] = prefix(keyOf(i, lowered));
        }
    }

    bool operator()(int a, int b) const {
        // Most names differ in their first eight key bytes: one integer comparison.
        const std::uint64_t x = prefixOf_[std::size_t(a)];
        const std::uint64_t y = prefixOf_[std::size_t(b)];
        if (x != y) return x < y;
        const int c = compareFolded(a, b);
        return c != 0 ? c < 0 : table_.nameView(a) < table_.nameView(b);
    }

private:
    std::string_view keyOf(int record, std::string& lowered) const {
        const int folded = foldedOf_[std::size_t(record)];
        if (folded >= 0) return folded_[std::size_t(folded)];
        const std::string_view name = table_.nameView(record);
        lowered.assign(name.begin(), name.end());
        std::transform(lowered.begin(), lowered.end(), lowered.begin(), platform::lowerAsciiLetter);
        return lowered;
    }

    int compareFolded(int a, int b) const {
        if (foldedOf_[std::size_t(a)] < 0 && foldedOf_[std::size_t(b)] < 0) {
            const std::string_view x = table_.nameView(a);
            const std::string_view y = table_.nameView(b);
            const std::size_t common = std::min(x.size(), y.size());
            for (std::size_t i = 0; i < common; ++i) {
                const char p = platform::lowerAsciiLetter(x[i]);
                const char q = platform::lowerAsciiLetter(y[i]);
                if (p != q) return p < q ? -1 : 1;
            }
            return x.size() == y.size() ? 0 : x.size() < y.size() ? -1 : 1;
        }
        std::string loweredA;
        std::string loweredB;
        return keyOf(a, loweredA).compare(keyOf(b, loweredB));
    }

    // The first eight bytes of a key as a number that orders as the bytes do (a
    // shorter key is padded with zeros, and no key holds a zero byte).
    static std::uint64_t prefix(std::string_view key) {
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < 8; ++i)
            value = (value << 8) | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
        return value;
    }

    const archive::TableImage& table_;
    std::vector<int> foldedOf_;  // index into folded_, -1 for an ASCII name
    std::vector<std::string> folded_;
    std::vector<std::uint64_t> prefixOf_;
};

}  // namespace

MemberList::MemberList(archive::ArchiveSession& session, std::string endMarker)
    : session_(session), endMarker_(std::move(endMarker)) {}

void MemberList::reload() {
    order_.clear();
    markerShown_ = true;
    if (session_.isOpen()) {
        const archive::TableImage& table = session_.table();
        order_.resize(std::size_t(table.entryCount()));
        std::iota(order_.begin(), order_.end(), 0);
        const ListOrder listOrder(table);
        // By reference: the sort copies its comparison at every level.
        std::sort(order_.begin(), order_.end(), std::cref(listOrder));
        order_.shrink_to_fit();
    }
}

void MemberList::clear() {
    order_.clear();
    order_.shrink_to_fit();
    markerShown_ = false;
}

std::string MemberList::nameAt(int row) const {
    if (!isMemberRow(row)) return endMarker_;
    if (!session_.isOpen()) return std::string();
    return session_.table().name(recordAt(row));
}

std::string MemberList::shownAt(int row) const { return platform::cp932ToUtf8(nameAt(row)); }

int MemberList::rowOfName(const std::string& name) const {
    const std::string key = archive::nameKey(name);
    for (int row = 0; row < rowCount(); ++row)
        if (archive::nameKey(nameAt(row)) == key) return row;
    return -1;
}

std::vector<int> MemberList::firstRowsOf(const std::vector<std::string>& names) const {
    std::vector<int> rows;
    if (names.empty()) return rows;
    // The first row of each folded name, so that many names cost one pass over the
    // list instead of one pass each.
    std::unordered_map<std::string, int> firstRow;
    for (int row = memberCount() - 1; row >= 0; --row) firstRow[archive::nameKey(nameAt(row))] = row;
    for (const std::string& name : names) {
        const auto it = firstRow.find(archive::nameKey(name));
        if (it != firstRow.end()) rows.push_back(it->second);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

std::vector<int> MemberList::recordsOf(const std::vector<bool>& marks) const {
    std::vector<int> records;
    for (int row = 0; row < memberCount() && std::size_t(row) < marks.size(); ++row)
        if (marks[std::size_t(row)]) records.push_back(recordAt(row));
    return records;
}

std::vector<std::string> MemberList::namesOf(const std::vector<bool>& marks) const {
    std::vector<std::string> names;
    for (int row = 0; row < memberCount() && std::size_t(row) < marks.size(); ++row)
        if (marks[std::size_t(row)]) names.push_back(nameAt(row));
    return names;
}

}  // namespace editor
