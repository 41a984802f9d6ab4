// The Delete command: the selected members leave the table in memory. Nothing on disk
// changes but the staged files of members added since the archive was opened.

#include "commands/Delete.h"

#include <QListWidget>

#include <cstdint>
#include <unordered_map>

#include "app/MainForm.h"
#include "app/Selection.h"
#include "app/WaitCursor.h"
#include "platform/locked_file.h"

void removeMember(archive::TableImage& table, int index) {
    const std::string& staged = table.stagedPath(index);
    if (!staged.empty()) platform::removeFile(staged);
    table.markDeleted(index);
}

void TMainForm::Delete1Click() {
    TWaitCursor waitCursor;
    if (!FTable) return;
    const std::vector<bool> selected = selectedLineMarks(*ListBox1);
    // The end marker, the last line, is never looked at.
    std::vector<std::string> lines;
    for (int row = 0; row < ListBox1->count() - 1; ++row)
        if (selected[std::size_t(row)]) lines.push_back(lineBytes(row));

    // Each line removes the first record, in table order, that bears its name byte for
    // byte. A removed record's name is empty, so the next line of the same name finds
    // the next such record: one queue of records per name, filled in one pass over the
    // table, gives the same records as a search per line, without a walk over the
    // whole table for every line.
    std::unordered_map<std::string, RecordQueue> recordsByName;
    for (const std::string& line : lines) recordsByName.emplace(line, RecordQueue());
    const int count = int(FTable->entryCount());
    for (int index = 0; index < count; ++index) {
        const auto found = recordsByName.find(FTable->name(index));
        if (found != recordsByName.end()) found->second.records.push_back(index);
    }
    std::uint32_t removed = 0;
    for (const std::string& line : lines) {
        RecordQueue& queue = recordsByName[line];
        if (queue.empty()) continue;
        removeMember(*FTable, queue.take());
        ++removed;
    }
    if (removed == 0) return;
    FTable->sortAndReindex();
    FTable->releaseRemoved(removed);
    RefreshList();
    UpdateCommandState(CommandEvent::MembersDeleted);
}
