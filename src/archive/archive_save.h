#pragma once
// Writing the archive pair: a new pack NAME.$p$ (only when the pack must be rebuilt)
// and a new table NAME.$t$, each synced and then renamed over NAME.pp and NAME.tbl.
// The old pair is never deleted first, and staged files are deleted only after the
// pair is in place.

#include <cstdint>
#include <functional>
#include <string>

#include "archive/failure.h"
#include "archive/table.h"

namespace archive {

struct SaveOptions {
    // Encode the table with LZSS (true) or as literals only (false).
    bool recompress = true;
    // Smallest pack offset, as the member list computed it: the leading span of the
    // source pack that a rebuilt pack keeps.
    std::uint32_t minOffset = 0;
    // Runs after each member copied into a rebuilt pack (the window repaints there and
    // shows its progress). Returning false stops the save: it fails with Cancelled and,
    // like every failure before the pair is replaced, leaves the table, its staged
    // files and the pair on disk as they were, the new pack removed.
    std::function<bool()> afterEachMember;
};

// True when the pack must be rewritten: another target than the source, a staged
// member, or members not back to back in table order from minOffset on.
bool packRebuildNeeded(const TableImage& table, const std::string& target,
                       const std::string& source, std::uint32_t minOffset);

// Saves `table` as the pair of `target` (a table path), taking unstaged members from
// the pack of `source` ("" when there is none). On success the records address the
// new pack and no staged file is left. On failure the table, its staged files and
// the pair on disk are as they were (title "ファイルの保存"); a save stopped by
// afterEachMember fails with Cancelled.
MaybeFailure saveArchive(TableImage& table, const std::string& target,
                         const std::string& source, const SaveOptions& options);

}  // namespace archive
