#pragma once
// What a save that stopped (a crash, a kill, a power loss) left beside a table, and
// what loading the table makes of it. Every loader (Open, a dropped archive, the
// command lines, morapack-tool) and every save runs this first, so the pair is whole
// before anything reads or replaces it.
//
// A save leaves evidence in its journal NAME.$j$ (save_journal.h). The recovery acts
// only on that evidence:
//   journal without its commit line, or the new pack NAME.$p$ still there
//                      nothing was renamed: the old pair is whole, and the save's
//                      files are removed (Discarded)
//   journal with its commit line, NAME.$p$ gone, NAME.$t$ there
//                      the new pack is in place (or the save did not rebuild it): the
//                      new table is put in place (Completed) when NAME.$t$ is exactly
//                      the table the journal names and the pack beside it is exactly
//                      the pack it names; otherwise nothing is touched (Unproven)
//   journal with its commit line, NAME.$t$ gone
//                      the save finished its renames; the journal goes (Nothing)
//   NAME.$p$ without a journal
//                      a save stopped before its first rename (also one of an earlier
//                      version, which kept no journal): removed (Discarded)
//   NAME.$t$ alone, without a journal
//                      no save of this program leaves that: it may be the only table
//                      of some pack, and nothing shows which, so nothing is touched
//                      (Unproven)
// Files that another running copy holds locked belong to a save in progress and are
// left alone (Busy), as is a table that another copy is reading. A link at any of the
// three names is never a save's file (a save creates them as new regular files): it is
// not followed, and is left for the next save to remove.

#include <string>

namespace archive {

enum class Recovery {
    Nothing,    // no file of a stopped save beside the table
    Completed,  // the waiting new table was put in place: the save is finished
    Discarded,  // the save's files were removed: the old pair stands
    Busy,       // another copy of the program holds them: a save in progress, left alone
    Pending,    // the waiting table is proven, but cannot be renamed over the table
    Unproven,   // a waiting table that nothing proves to belong to the pack: left as it is
};

struct RecoveryResult {
    Recovery outcome = Recovery::Nothing;
    // Pending: the rename's errno. Unproven: the file that failed the proof (the
    // waiting table, the pack, or the journal of another table's save).
    int error = 0;
    std::string file;
};

RecoveryResult recoverStoppedSave(const std::string& tablePath);
// The outcome alone.
Recovery recoverInterruptedSave(const std::string& tablePath);

}  // namespace archive
