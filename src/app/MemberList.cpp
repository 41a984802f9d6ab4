// The member list: one line per member in alphabetical order, the end marker last,
// the raw name bytes kept behind each line, and the two status texts.

#include <QItemSelection>
#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>

#include <algorithm>
#include <numeric>
#include <unordered_map>

#include "app/MainForm.h"
#include "app/ShownName.h"
#include "archive/member_name_set.h"
#include "platform/name_fold.h"

const char* const kEndMarker = "---EOF---";

namespace {

// Where a line keeps its member's raw CP932 name.
constexpr int kListRole = Qt::UserRole;

const char* const kSelectedSuffix = " files selected        ";
const char* const kTotalSuffix = " total files     ";

}  // namespace

void TMainForm::RefreshList() {
    if (!FListUpdating) ListBox1->setUpdatesEnabled(false);
    {
        const QSignalBlocker blocker(ListBox1);
        ListBox1->clear();
        const int count = FTable ? int(FTable->entryCount()) : 0;
        if (count > 0) {
            // The list's alphabetical order: decoded names without regard to letter
            // case, ties in byte order.
            struct Line {
                std::string bytes;
                QString text;
                std::string key;  // the decoded text case-folded, as the core folds names
            };
            std::vector<Line> lines(count);
            for (int i = 0; i < count; ++i) {
                lines[i].bytes = FTable->name(i);
                const std::string decoded = platform::cp932ToUtf8(lines[i].bytes);
                lines[i].text = QString::fromStdString(decoded);
                lines[i].key = platform::foldCase(decoded);
            }
            std::vector<int> order(count);
            std::iota(order.begin(), order.end(), 0);
            std::sort(order.begin(), order.end(), [&lines](int a, int b) {
                const int c = lines[a].key.compare(lines[b].key);
                return c != 0 ? c < 0 : lines[a].bytes < lines[b].bytes;
            });
            QStringList texts;
            texts.reserve(count + 1);
            for (int i : order) texts << lines[i].text;
            texts << QString::fromLatin1(kEndMarker);
            // One insertion for all lines, then the raw bytes on each, without
            // per-line notifications.
            ListBox1->addItems(texts);
            const QSignalBlocker modelBlocker(ListBox1->model());
            for (int row = 0; row < count; ++row) {
                const std::string& bytes = lines[order[row]].bytes;
                ListBox1->item(row)->setData(kListRole, QByteArray(bytes.data(), int(bytes.size())));
            }
            ListBox1->item(count)->setData(kListRole, QByteArray(kEndMarker));
        } else {
            auto* marker = new QListWidgetItem(QString::fromLatin1(kEndMarker));
            marker->setData(kListRole, QByteArray(kEndMarker));
            ListBox1->addItem(marker);
        }
        ListBox1->doItemsLayout();
    }
    if (FListUpdating) return;
    ListBox1->setUpdatesEnabled(true);
    StatusPanel0->setText(QStringLiteral("0") + QString::fromLatin1(kSelectedSuffix));
    StatusPanel1->setText(QString::number(ListBox1->count() - 1) + QString::fromLatin1(kTotalSuffix));
}

void TMainForm::BatchedRefresh(const std::vector<std::string>& names, bool scrollToTop) {
    FListUpdating = true;
    ListBox1->setUpdatesEnabled(false);
    const QModelIndex top = ListBox1->indexAt(QPoint(0, 0));
    const int topRow = top.isValid() ? top.row() : 0;
    RefreshList();
    {
        // First line of each folded text, so many names are found in one pass.
        std::unordered_map<std::string, int> firstRow;
        for (int row = ListBox1->count() - 1; row >= 0; --row) firstRow[archive::nameKey(lineBytes(row))] = row;
        const QSignalBlocker blocker(ListBox1);
        QItemSelection selection;
        for (const std::string& name : names) {
            const auto it = firstRow.find(archive::nameKey(name));
            if (it == firstRow.end()) continue;
            const QModelIndex index = ListBox1->model()->index(it->second, 0);
            selection.select(index, index);
        }
        ListBox1->selectionModel()->select(selection, QItemSelectionModel::Select);
    }
    StatusPanel0->setText(QString::number(ListBox1->selectedItems().count()) + QString::fromLatin1(kSelectedSuffix));
    StatusPanel1->setText(QString::number(ListBox1->count() - 1) + QString::fromLatin1(kTotalSuffix));
    const int row = scrollToTop ? 0 : std::min(topRow, ListBox1->count() - 1);
    if (row >= 0 && ListBox1->count() > 0) ListBox1->scrollToItem(ListBox1->item(row), QAbstractItemView::PositionAtTop);
    ListBox1->setUpdatesEnabled(true);
    FListUpdating = false;
}

bool TMainForm::hasMembers() const { return ListBox1->count() > 1; }

bool TMainForm::hasSelection() const { return !ListBox1->selectionModel()->selectedIndexes().isEmpty(); }

void TMainForm::showSelectionCount() {
    StatusPanel0->setText(QString::number(ListBox1->selectionModel()->selectedIndexes().count()) +
                          QString::fromLatin1(kSelectedSuffix));
}

std::string TMainForm::lineBytes(int row) const {
    const QByteArray bytes = ListBox1->item(row)->data(kListRole).toByteArray();
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

int TMainForm::indexOfLine(const std::string& name) const {
    const std::string key = archive::nameKey(name);
    for (int row = 0; row < ListBox1->count(); ++row)
        if (archive::nameKey(lineBytes(row)) == key) return row;
    return -1;
}
