// The Delete command: the selected members leave the table in memory. Nothing on disk
// changes but the staged files of members added since the archive was opened.

#include <string>
#include <vector>

#include "app/MainWindow.h"
#include "app/MemberListView.h"
#include "app/commands/Selection.h"
#include "app/WaitCursor.h"

void MainWindow::deleteSelected() {
    WaitCursor waitCursor;
    if (!table_) return;
    const std::vector<bool> selected = selectedLineMarks(*ListBox1);
    // Each line removes the first record, in table order, that bears its name byte
    // for byte.
    std::vector<std::string> lines;
    for (int row = 0; row < members_.memberCount(); ++row)
        if (selected[std::size_t(row)]) lines.push_back(lineBytes(row));
    if (document_.removeMembers(lines) == 0) return;
    refreshList();
}
