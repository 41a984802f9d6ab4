// The Rename command: the rename dialog collects new names for the selected members,
// and only when it ends with OK are they written into the table.

#include <memory>
#include <utility>
#include <vector>

#include "app/MainWindow.h"
#include "app/MemberListView.h"
#include "app/commands/Selection.h"
#include "app/commands/RenameForm.h"

void MainWindow::renameSelected() {
    if (!table_) return;

    // The selected lines are walked through; every other line's name is taken. The end
    // marker is neither.
    RenameRequest request;
    const std::vector<bool> selected = selectedLineMarks(*ListBox1);
    for (int row = 0; row < members_.memberCount(); ++row)
        (selected[std::size_t(row)] ? request.oldNames : request.takenNames).push_back(lineBytes(row));
    if (request.oldNames.empty()) return;
    request.place = QPoint(settings_.renameLeft, settings_.renameTop);
    const std::vector<std::string> oldNames = request.oldNames;

    std::vector<std::string> newNames;
    {
        RenameDialog dialog(this, seam(), std::move(request));
        const int result = dialog.exec();
        settings_.renameTop = dialog.pos().y();
        settings_.renameLeft = dialog.pos().x();
        if (result != QDialog::Accepted) return;
        newNames = dialog.newNames();
    }

    // Each new name goes to the first record, in table order, that bears the old name
    // byte for byte and has not been renamed in this walk. A line left unchanged is
    // selected afterwards under its old name.
    std::vector<archive::ArchiveSession::Rename> renames;
    for (std::size_t i = 0; i < oldNames.size(); ++i) {
        std::string& newName = newNames[i];
        renames.push_back({oldNames[i], newName});
        if (newName.empty()) newName = oldNames[i];
    }
    document_.renameMembers(renames);
    refreshList();
    selectFirstLinesOf(newNames);
    showSelectionCount();
}
