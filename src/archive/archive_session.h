#pragma once
// One open archive, as every front-end edits it: the window, its command line and
// morapack-tool all go through this object, so what keeps an archive whole is written
// once:
//
// - which pack belongs to the table (found at load, whatever its letter case, and the
//   one a save under the same table replaces);
// - whether the pair on disk is still the pair that was loaded: a save refuses to
//   write when another program has saved the archive since (its members would be read
//   from a pack that no longer holds them);
// - the staged files: created exclusively, each holding exactly the file as it was
//   when its staging began, and deleted when their member goes;
// - the leading span of the pack that a save keeps, which a deletion never widens;
// - a rebuild of the pack after members were deleted, so their bytes leave it.
//
// Adding many files is fast: names are looked up in an index, and the table is sorted
// once, when it is next read (table(), or any other operation), not after each file.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "archive/failure.h"
#include "archive/member_extract.h"
#include "archive/member_name_set.h"
#include "archive/member_read.h"
#include "archive/save_recovery.h"
#include "archive/save_target.h"
#include "archive/staging.h"
#include "archive/table.h"
#include "archive/workspace.h"
#include "platform/file_identity.h"

namespace archive {

enum class StageOutcome {
    Added,     // a new member
    Replaced,  // an existing member now holds the file
    Declined,  // a member of that name exists and was kept
};

// What staging one file did.
struct StagedMember {
    StageOutcome outcome = StageOutcome::Declined;
    std::string name;  // the member name the file gives (CP932 bytes, cut to 63)
    int record = -1;   // the member's record, until the table is next sorted (-1: declined)
};

// The events of an add operation (a list of files added one after the other).
struct AddEvents {
    // Asked when a member of a file's name exists: true replaces it. Gets the member
    // name before its cut to 63 bytes (what a question shows). Empty: replace.
    std::function<bool(const std::string& uncutName)> mayReplace;
    // Before each file (its place in the list); false stops the walk there, the files
    // before it staying members.
    std::function<bool(std::size_t index, const std::string& path)> beforeEach;
    // After each file staged or kept (a window repaints there).
    std::function<void()> afterEach;
    // During each file's copy into its staged file, between pieces of a megabyte at
    // the most, with its bytes copied so far and its size; false stops the walk at
    // that file, which does not become a member (the files before it do).
    std::function<bool(std::uint64_t copied, std::uint64_t size)> whileCopying;
};

// What an add operation did, gathered over every run of files of one operation.
struct AddReport {
    // A file that did not become a member, in the order the files were met.
    struct NotAdded {
        std::string path;
        bool archiveFile = false;  // a table or pack file, passed over
        std::string member;        // else: the member of its name, which was kept
    };
    std::size_t handled = 0;  // files staged, or kept by the replace policy
    MemberNameSet added;      // the members added or replaced
    std::vector<NotAdded> notAdded;
    bool stopped = false;     // beforeEach stopped the walk
    std::string failedPath;   // the file whose staging failed, when one did
};

class ArchiveSession {
public:
    // Works in `workspace` (its staging folder and codec), which outlives the session.
    explicit ArchiveSession(Workspace& workspace);
    // Discards the open archive (its staged files are deleted).
    ~ArchiveSession();
    ArchiveSession(const ArchiveSession&) = delete;
    ArchiveSession& operator=(const ArchiveSession&) = delete;

    // ---- The open archive ----------------------------------------------------------
    bool isOpen() const { return table_ != nullptr; }
    // The table, sorted. Only while an archive is open.
    const TableImage& table();
    // Members of the open archive (0 when none is open); needs no sort.
    std::uint64_t memberCount() const;
    // The archive has changes that are not on disk: a member added, replaced, deleted
    // or renamed since it was opened, started or last saved. Every edit sets it and a
    // save clears it; a front-end with rules of its own on top (the window's command
    // states: an add operation that handled a file counts as a change, an archive left
    // without members has nothing to save) sets it with setModified().
    bool isModified() const { return modified_; }
    void setModified(bool modified) { modified_ = modified; }
    // The table file a save writes ("" while untitled).
    const std::string& tablePath() const { return tablePath_; }
    // The table whose pack holds the members that are not staged ("" when none does).
    const std::string& sourcePath() const { return sourcePath_; }
    // Names the table file the next save writes (Save as); a failed save keeps it.
    // A name that is the source table under another name (a link to it, a hard link)
    // saves the source's own pair, whose name the archive then bears (save_target.h).
    void setTablePath(std::string path) { tablePath_ = std::move(path); }
    // Whether `path` names the table the archive was loaded from or last saved as: the
    // same path, or the same file under another name.
    bool isSourceTable(const std::string& path) const;
    // The table a save under a name the user gave writes. The table the archive was
    // loaded from is saved where it was found, whatever its letter case; any other name
    // is written exactly as given (`named`), so that a table that differs only in
    // letter case, another archive on Linux, is never written over. `asOpened` is the
    // name as opening finds a table (A.TBL stays A.TBL even when a.tbl lies beside it):
    // when that is the loaded table it decides, not `named`, which may then be another
    // archive's table. Where a name that is the loaded table (a link to it, a hard link)
    // writes is the rule every save follows (saveTargetFor).
    std::string tableToSave(const std::string& named, const std::string& asOpened) const;
    // Where a save under the table `path` writes, or why it would be refused: the rule
    // every save follows (save_target.h).
    SaveTarget saveTargetFor(const std::string& path) const;
    // The files a save under the table `path` writes, by their own names (where links
    // lead): the table, then its pack. None when that save would be refused.
    std::vector<std::string> filesReplacedBy(const std::string& path) const;
    // The first bytes of the source pack that a save keeps in front of the members:
    // the smallest pack offset (0 while a member is staged), but never more than it
    // was when the pack was loaded or last written, so that the bytes of a deleted
    // first member do not become part of it.
    std::uint32_t leadingSpan() const;

    // ---- Opening and closing -------------------------------------------------------
    // Loads the table file (a save of it that stopped half-way is finished or undone
    // first). On success whatever was open is discarded and the loaded archive is
    // open under `path`, its pack found beside it. On failure nothing changes.
    MaybeFailure open(const std::string& path);
    // What the last open() did about a save of the pair that had stopped before it
    // read the table: Completed (its new table put in place), Discarded (its files
    // removed, the pair as it was before it), or Nothing. Front-ends say it once.
    Recovery settledStoppedSave() const { return settledOnOpen_; }
    // Discards whatever was open and starts a new, untitled, empty archive (fails only
    // with OutOfMemory, title of creating a file; nothing is then open).
    MaybeFailure startNew();
    // Closes the archive: its staged files are deleted, the pair on disk is untouched.
    void discard();

    // ---- Adding files --------------------------------------------------------------
    // Asked when a member of the file's name exists: true replaces it. Gets the
    // member name before its cut to 63 bytes (what a question shows).
    using ReplaceQuestion = std::function<bool(const std::string& uncutName)>;

    // Stages one file (UTF-8 path) as a member by the member-name rule. The question
    // comes before anything is opened or created; the file's size is taken when its
    // copy begins, and the staged file holds exactly the file as it was then: a file
    // that changes during the copy is refused. Failures (nothing changed, no staged
    // file left): NameNotShiftJis, EmptyMemberName, NotRegularFile (a FIFO, a device),
    // FileTooLarge, StagedCreate, OutOfMemory (title of adding a file); and the copy's
    // own failures, title of saving a file (ContentOpen, ContentRead, ImageWrite,
    // OutOfMemory), after which the window also says that the staged file could not
    // be made.
    // `watch`, when given, runs during the copy (see copySpan); false stops it, and the
    // staging fails with Cancelled, nothing changed.
    MaybeFailure stageFile(const std::string& path, const ReplaceQuestion& mayReplace, StagedMember& staged,
                           const std::function<bool(std::uint64_t copied, std::uint64_t size)>& watch = {});
    // Adds files one after the other, as every front-end adds them (the window's Add
    // and drop, its command line, morapack-tool): table and pack files (.tbl, .pp, any
    // letter case) are passed over, every other file is staged. The walk stops at the
    // first file that fails (its failure is returned; the files before it stay
    // members) or when beforeEach says so. `report` gathers what was done.
    MaybeFailure addFiles(const std::vector<std::string>& paths, const AddEvents& events, AddReport& report);
    // Ends a run of stagings (one add operation): the table is sorted, and the next
    // staging probes for staged-file names from the start again.
    void finishAdding();

    // ---- Deleting and renaming -----------------------------------------------------
    // Each name removes the first member, in table order, that bears it byte for byte
    // and was not removed by an earlier name; a name without such a member is passed
    // over. Staged files of removed members are deleted. Returns how many went.
    std::uint32_t removeMembers(const std::vector<std::string>& names);
    struct Rename {
        std::string oldName;
        std::string newName;
    };
    // Renames in one walk: each new name goes to the first member, in table order,
    // that bears the old name and was not renamed in this walk (so swaps and chains
    // come out right). An empty new name leaves that member alone.
    void renameMembers(const std::vector<Rename>& renames);

    // ---- Saving --------------------------------------------------------------------
    struct SaveProgress {
        // After each member written into a rebuilt pack; false cancels the save.
        std::function<bool()> afterEachMember;
        // During the copies into a rebuilt pack, with the bytes it holds so far (see
        // SaveOptions::whileCopying); false cancels the save.
        std::function<bool(std::uint64_t packBytes)> whileCopying;
        // After each staged file deleted once the new pair is in place.
        std::function<void()> afterEachStagedRemoved;
    };
    // Writes the pair under tablePath() (which must not be empty), reading unstaged
    // members from the source pack: the files saveTargetFor() names, refused as it
    // refuses (PairAcrossLinks, LinkLeadsNowhere). Refuses with SourceChanged, before
    // anything is written, when the source pair on disk is no longer the one that was
    // loaded, and with SourceMissing when a file of it is gone (moved or deleted).
    // On success the saved pair is the source from then on; on failure the archive is
    // as it was (see saveArchive for TableReplacedLater).
    MaybeFailure save(bool recompress, const SaveProgress& progress = {});

    // ---- Reading -------------------------------------------------------------------
    // The list export's lines, "name,offset,length,table" + CR LF per member in table
    // order, with the offsets a save gives the members (the leading span, then the
    // members back to back); numbers as signed 32-bit values. The table field is the
    // file name of `tableFile` (the table the list is of; "" while untitled) in CP932
    // like the names beside it, as it is named on disk when CP932 cannot hold it.
    std::string listLines(const std::string& tableFile);
    // Whether the list export may write `path`: refused with ListOverOpenArchive when it
    // is this archive's own table or pack (or the pair its unsaved members come from),
    // and with ListOverArchive when it is a table with its pack beside it or a pack
    // with its table (title of saving a file): a list written there destroys an archive.
    MaybeFailure checkListTarget(const std::string& path) const;
    // A reader of the members for extraction (valid while the archive stays open and
    // unchanged). It refuses to write over this archive's own table or pack, and to
    // read a pack that another program has changed since it was loaded or last saved
    // (SourceChanged, as a save refuses).
    MemberExtractor extractor();
    // Writes the records (as table() numbers them) into `folder`, as every front-end
    // extracts (see archive::extractMembers).
    ExtractReport extractMembers(const std::vector<int>& records, const std::string& folder,
                                 const ExtractEvents& events);
    // Where the bytes of record `index` lie (the record as table() numbers it): its
    // staged file, or its span of the pack the archive was loaded with, with that
    // pack's identity (its readers refuse another pack with SourceChanged).
    MemberLocation memberLocation(int index);

private:
    void settle();
    void forgetIndex();
    int findMember(const std::string& name);
    StagedFileAllocator& allocator();
    void removeStagedFile(const std::string& path);
    void takeIdentity();
    MaybeFailure checkSourceUnchanged() const;
    void becomeOpen(std::unique_ptr<TableImage> table, const std::string& tablePath, const std::string& sourcePath);

    Workspace& workspace_;
    std::unique_ptr<TableImage> table_;
    std::string tablePath_;
    std::string sourcePath_;
    std::string sourcePack_;  // the pack of sourcePath_, as found at load
    platform::FileIdentity sourceTableIdentity_;
    platform::FileIdentity sourcePackIdentity_;
    std::uint32_t spanLimit_ = 0;       // the leading span at load or at the last save
    bool removedPackedMembers_ = false;  // members whose bytes lie in the pack were deleted
    bool modified_ = false;
    bool ownSaveWaiting_ = false;        // our last save's table waits in NAME.$t$
    Recovery settledOnOpen_ = Recovery::Nothing;

    // The work of an add operation: where probing for staged-file names got to, and
    // names -> records while the table waits for its sort.
    std::optional<StagedFileAllocator> allocator_;
    std::unordered_map<std::string, int> index_;
    bool indexValid_ = false;
    bool sortPending_ = false;
};

}  // namespace archive
