#pragma once
// What a save that stopped (a crash, a kill, a power loss, a rename that failed) left
// beside a table, and what is done about it. Every loader (Open, a dropped archive, the
// command lines, morapack-tool) and every save runs this first, so the pair is whole
// before anything reads or replaces it.
//
// A save leaves evidence: its journal NAME.$j$ (save_journal.h) and its files NAME.$p$
// (the new pack) and NAME.$t$ (the new table), created after the journal's beginning
// is on disk. The recovery gathers the evidence (RecoveryEvidence) and decides from a
// table of every combination of it (decideRecovery), one of:
//   Finish       the journal's commit line names the waiting new table and the pack
//                beside it: the table is put in place
//   Discard      nothing was renamed: the table and the pack are as the save found
//                them; the save's files are removed, the old pair stands
//   DropJournal  only the journal is left, and the pair is whole either way
//   Wait         another copy of the program holds the table or a file of the save (a
//                save or a recovery in progress): nothing is read or touched
//   Refuse       anything else. Nothing is touched and the table is not loaded: the
//                evidence is missing or damaged, or the files disagree with it, so
//                neither table is known to describe the pack, or a file may be the
//                only copy of some table or pack.
// The default is Refuse: only evidence that the save itself wrote, matching the files
// on disk, leads to anything else, and nothing that may be the only copy of a table
// or pack is ever removed. A link, a folder or any other entry that is not a regular
// file at one of the three names is no file of a save: it is neither followed nor
// removed.

#include <string>

#include "archive/failure.h"

namespace archive {

// ---- The decision table ---------------------------------------------------------------

enum class JournalEvidence {
    Absent,         // no regular file NAME.$j$
    Unreadable,     // there, but it cannot be opened or read
    CutAtCreation,  // a beginning cut short as it was written: no other file of the save was made yet
    Damaged,        // anything else that is not a journal whole as the save wrote it
    OtherTable,     // whole, of a save of another table
    Begun,          // whole beginning, no commit
    Committed,      // whole beginning and commit
};

enum class EntryEvidence {
    Absent,  // nothing at the name
    Plain,   // a regular file
    Other,   // a link, a folder, anything else: not a file of a save
};

enum class PlanEvidence { Rebuild, KeepPack, Unknown };

struct RecoveryEvidence {
    bool heldElsewhere = false;  // another copy holds the table or a file of the save
    JournalEvidence journal = JournalEvidence::Absent;
    PlanEvidence plan = PlanEvidence::Unknown;  // with Begun or Committed
    EntryEvidence newPack = EntryEvidence::Absent;   // NAME.$p$
    EntryEvidence newTable = EntryEvidence::Absent;  // NAME.$t$
    // With Committed:
    bool newTableIsCommitted = false;  // NAME.$t$ is the table the commit line names
    bool tableIsCommitted = false;     // NAME.tbl is that table
    bool packIsCommitted = false;      // the pack is the one the commit line says it describes
    // With Begun or Committed: the table and the pack are as the save found them (each
    // absent then and now, or the same version).
    bool pairAsBegun = false;
};

enum class RecoveryAction { None, Finish, Discard, DropJournal, Wait, Refuse };

struct RecoveryDecision {
    RecoveryAction action = RecoveryAction::None;
    StoppedSaveProblem problem = StoppedSaveProblem::None;  // with Refuse
};

RecoveryDecision decideRecovery(const RecoveryEvidence& evidence);

// ---- Running it -----------------------------------------------------------------------

enum class Recovery {
    Nothing,    // no file of a stopped save beside the table, or only its journal, removed
    Completed,  // the waiting new table was put in place: the save is finished
    Discarded,  // the save's files were removed: the old pair stands
    Busy,       // another copy of the program holds them: a save or recovery in progress
    Pending,    // the waiting table is proven, but cannot be renamed over the table
    Unproven,   // refused: nothing touched (see the problem)
};

struct RecoveryResult {
    Recovery outcome = Recovery::Nothing;
    StoppedSaveProblem problem = StoppedSaveProblem::None;  // Unproven: why
    // Pending: the rename's errno; Unproven: the reason a file could not be read, if so.
    int error = 0;
    // Pending: the table; Unproven: the file the problem is about.
    std::string file;
    // The table beside which the files were judged: `tablePath`, or where its link leads.
    std::string table;
};

// Judges and settles what a stopped save left beside the table at `tablePath`. A table
// that is a link is saved where the link leads (save_target.h), so the files beside
// that file are judged too: after any files beside the link itself, which earlier
// versions left when they saved through a link by its own names.
RecoveryResult recoverStoppedSave(const std::string& tablePath);
// The file a refusal of the table at `tablePath` is about (the waiting table, the
// waiting pack, the journal, or the pack), for messages that name it.
std::string fileOfProblem(StoppedSaveProblem problem, const std::string& tablePath);
// The outcome alone.
Recovery recoverInterruptedSave(const std::string& tablePath);

}  // namespace archive
