#pragma once
// The progress of long work (adding files, extracting members, a save that copies the
// members into a new pack), shown as rsync --info=progress2 and pv show theirs: one
// line on standard error, rewritten in place, "extracting 120/800 members, 1.2 MiB of
// 9.6 MiB (12%)". Drawn only on a terminal and without --quiet; a script's log never
// gets it.

#include <chrono>
#include <cstdint>
#include <string>

#include "editor/texts.h"

namespace tool {

class Progress {
public:
    // `shown`: draw at all. `counting` names the work and its items ("extracting %1/%2
    // members"), `total` the count of its items and `totalBytes` their bytes (0 when not
    // known: the line then shows counts only).
    Progress(const editor::Texts& texts, bool shown, editor::TextId counting, std::uint64_t total,
             std::uint64_t totalBytes = 0);
    // Clears the line.
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // `done` items and `doneBytes` of their bytes are done. The first update is drawn,
    // later ones at most ten times a second: a run of small files is not slowed down
    // by the terminal.
    void update(std::uint64_t done, std::uint64_t doneBytes = 0);

private:
    const editor::Texts& texts_;
    bool shown_;
    editor::TextId counting_;
    std::uint64_t total_;
    std::uint64_t totalBytes_;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point lastDrawn_;
};

}  // namespace tool
