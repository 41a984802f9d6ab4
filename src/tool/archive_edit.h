#pragma once
// One archive changed by one run of the tool, the way the window changes it: added
// files are staged first (copied into the staging folder), the table changes in
// memory, and one save writes the pair through temporary files. Staged files never
// outlive the run: a save deletes them, and so does the end of a run that did not
// save.

#include <memory>
#include <string>

#include "archive/failure.h"
#include "archive/staging.h"
#include "archive/table.h"
#include "tool/settings.h"

namespace tool {

class ArchiveEdit {
public:
    ArchiveEdit(std::string tablePath, const std::string& programFolder, const ToolSettings& settings);
    ~ArchiveEdit();
    ArchiveEdit(const ArchiveEdit&) = delete;
    ArchiveEdit& operator=(const ArchiveEdit&) = delete;

    // Loads the existing pair (title of opening a file on failure).
    archive::MaybeFailure open();
    // Starts a new, empty archive that the save writes from nothing.
    void startNew();

    archive::TableImage& table() { return *table_; }
    const std::string& tablePath() const { return target_; }

    enum class Added { New, Replaced, Kept };
    // Stages one file as the member `name` (see memberNameForFile): a member of that
    // name is replaced when `replace`, else kept. Failures (title of adding a file):
    // ContentOpen (missing, a folder, locked), FileTooLarge, StagedCreate, and the
    // copy's ContentRead / ImageWrite. The table is unchanged after a failure.
    archive::MaybeFailure addFile(const std::string& path, const std::string& name, bool replace, Added& added);

    // Sorts the table and writes the pair (title of saving a file on failure).
    archive::MaybeFailure save();

private:
    void discardStaged(const std::string& path);

    std::string target_;
    std::string source_;  // "" for a new archive
    ToolSettings settings_;
    std::unique_ptr<archive::TableImage> table_;
    archive::StagedFileAllocator allocator_;
};

}  // namespace tool
