#pragma once
// Removing members from the open table.

#include <cstddef>
#include <vector>

#include "archive/table.h"

// Takes one member out of the table: deletes its staged file from disk (a file that
// cannot be deleted is left behind and forgotten all the same) and marks its record
// deleted. The record keeps its place and the bucket counts stay as they are until
// the caller sorts and reindexes the table and releases the removed records' room.
void removeMember(archive::TableImage& table, int index);

// The records that bear one name, in table order, handed out one at a time.
struct RecordQueue {
    std::vector<int> records;
    std::size_t next = 0;
    bool empty() const { return next == records.size(); }
    int take() { return records[next++]; }
};
