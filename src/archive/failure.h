#pragma once
// Failures of the archive core as values. The core never shows anything and holds no
// text: a front-end says a Failure in the user's language through the catalogue
// (editor/texts.h: a window's box with failureMessage(), the tool's line with its own
// wording of the same codes), so every caller uses the same texts and titles.

#include <optional>
#include <string>

namespace archive {

enum class ErrorCode {
    OutOfMemory,          // no memory for the work
    TableOpen,            // the table file cannot be opened
    TableRead,            // the table file cannot be read, or is malformed
    ContentOpen,          // a staged file or source pack cannot be opened
    ContentRead,          // ... cannot be positioned or read
    ImageWrite,           // the new pack (or a staged file) cannot be written
    ImageCreate,          // the new pack cannot be created
    TableCreate,          // the new table cannot be created
    TableWrite,           // the new table cannot be written
    PackReplace,          // the new pack cannot be put in place of the old one
    TableReplace,         // the new table cannot be put in place of the old one
    PackTooLarge,         // the new pack would reach 4 GiB
    StagedCreate,         // a staged file cannot be created
    FileTooLarge,         // a file of 4 GiB or more cannot be a member
    NameNotShiftJis,      // a file name that CP932 cannot hold
    EmptyMemberName,      // the member-name rule gives an empty name
    MemberOutsidePack,    // a member's span reaches past the end of its pack
    ExtractCreate,        // the file a member is written out to cannot be created
    ExtractWrite,         // ... cannot be written or put in place
    Cancelled,            // the user stopped the operation (no box is shown for it)
    SourceChanged,        // the pair on disk is no longer the one the archive was loaded from
                          // (a save refuses to write, a read of a member to read it)
    TableReplacedLater,   // the new pack is in place, the new table waits in NAME.$t$
    SaveUnfinished,       // a save of this pair stopped with its table in NAME.$t$, which cannot be put in place
    ExtractOverArchive,   // a member would be written over the open archive's own table or pack
    TableNotLoaded,       // a command line would save over a table that failed to load in the same run
    ListOverOpenArchive,  // the list export's target is the open archive's own table or pack
    ListOverArchive,      // the list export's target is the table or pack of another archive
    SaveUnproven,         // a table waits from a stopped save, and nothing proves it belongs to the pack
    ReadOnlyTarget,       // a file a save would replace is read-only
    TargetNotReplaceable, // a file a save would replace cannot be replaced (a folder, another user's ...)
    NotRegularFile,       // a file to add is not a regular file (a FIFO, a device)
    PairAcrossLinks,      // through a link, a save's table and pack would not lie side by side as one pair
    LinkLeadsNowhere,     // a link at a file a save writes leads to no file (dangling, or in a loop)
    SaveFileAsTable,      // a save under a name of a save's own files (NAME.$p$, NAME.$t$, NAME.$j$)
    ArchiveInUse,         // a save found the pair (or a stopped save's files) held by another program,
                          // before it wrote anything
    SourceMissing,        // the table or pack the archive was loaded from is gone (moved, deleted,
                          // its folder with it): a save cannot read the members that lie there
};

// Why loading or saving was refused because of what a stopped save left (see
// save_recovery.h): what the user is told, and what they may do about it.
enum class StoppedSaveProblem {
    None,
    TableWithoutJournal,      // NAME.$t$ without a journal: a table that may be the only copy of some table
    PackWithoutJournal,       // NAME.$p$ without a journal: it may be the only copy of the pack
    JournalUnreadable,        // NAME.$j$ cannot be read (no permission, an I/O error)
    JournalDamaged,           // NAME.$j$ is not whole as the save wrote it
    JournalOfAnotherTable,    // NAME.$j$ belongs to a save of another table (another letter case)
    StrayNewPack,             // NAME.$p$ beside a journal of a save that wrote no pack
    NewTableNotCommitted,     // NAME.$t$ is not the table the journal's commit line names
    PackNotAsCommitted,       // the pack is neither the one the new table describes nor the one the save found
    NewTableMissing,          // the new pack is in place, its table NAME.$t$ is gone
    PairChangedSinceSaveBegan,  // the table or the pack changed since the save began
};

// The operation whose words make the box title ("... - MoraPack").
enum class Operation {
    CreateFile,
    OpenFile,
    AddFile,
    SaveFile,
    ExtractFile,
};

struct Failure {
    ErrorCode code;
    Operation operation;
    // The file concerned and the system's reason (errno), where known: the window's
    // boxes show only the text and title of code and operation, morapack-tool also
    // says which file and why.
    std::string path = {};
    int systemError = 0;
    // SaveUnproven: what the stopped save left that stands in the way, and the user who
    // owns that file when it is another user's (who alone may move it, in a shared
    // folder): "" when it is the user's own.
    StoppedSaveProblem problem = StoppedSaveProblem::None;
    std::string problemFile = {};
    std::string problemOwner = {};

    // Two failures are alike when the user is told the same thing (text and title).
    bool operator==(const Failure& other) const {
        return code == other.code && operation == other.operation;
    }
};

// `failure` with the file and the system's reason filled in.
Failure withCause(Failure failure, std::string path, int systemError);

// An operation's result: nullopt on success.
using MaybeFailure = std::optional<Failure>;

}  // namespace archive
