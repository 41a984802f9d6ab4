#include "archive/save_recovery.h"

#include <cerrno>
#include <optional>

#include "archive/file_print.h"
#include "archive/pair_files.h"
#include "archive/save_journal.h"
#include "platform/file_status.h"
#include "platform/link_destination.h"
#include "platform/locked_file.h"
#include "platform/paths.h"

namespace archive {

RecoveryDecision decideRecovery(const RecoveryEvidence& e) {
    using P = StoppedSaveProblem;
    const auto refuse = [](StoppedSaveProblem problem) { return RecoveryDecision{RecoveryAction::Refuse, problem}; };
    const auto act = [](RecoveryAction action) { return RecoveryDecision{action, StoppedSaveProblem::None}; };
    const bool newPack = e.newPack == EntryEvidence::Plain;
    const bool newTable = e.newTable == EntryEvidence::Plain;

    if (e.heldElsewhere) return act(RecoveryAction::Wait);
    switch (e.journal) {
    case JournalEvidence::Absent:
        // No save of this program leaves these without a journal. Some saves delete the
        // pack before they rename the new one into place (an earlier version, other
        // tools): either file may be the only copy of a pack or a table.
        if (newPack) return refuse(P::PackWithoutJournal);
        if (newTable) return refuse(P::TableWithoutJournal);
        return act(RecoveryAction::None);
    case JournalEvidence::Unreadable: return refuse(P::JournalUnreadable);
    case JournalEvidence::CutAtCreation:
        // A save creates its other files only once its beginning is on disk whole: with
        // one of them there, the journal was whole once and has been damaged since.
        if (newPack || newTable) return refuse(P::JournalDamaged);
        return act(RecoveryAction::DropJournal);
    case JournalEvidence::Damaged: return refuse(P::JournalDamaged);
    case JournalEvidence::OtherTable: return refuse(P::JournalOfAnotherTable);
    case JournalEvidence::Begun:
    case JournalEvidence::Committed: break;
    }
    const bool committed = e.journal == JournalEvidence::Committed;

    // The new pack is renamed before the table: while it still waits under its own
    // name, this save renamed nothing. Its files go when the pair is as it found it;
    // but a commit line names its new table, and another file in its place is no file
    // of this save.
    if (newPack) {
        if (e.plan == PlanEvidence::KeepPack) return refuse(P::StrayNewPack);
        if (committed && newTable && !e.newTableIsCommitted) return refuse(P::NewTableNotCommitted);
        if (e.pairAsBegun) return act(RecoveryAction::Discard);
        return refuse(P::PairChangedSinceSaveBegan);
    }
    if (committed && e.packIsCommitted) {
        if (newTable && e.newTableIsCommitted) return act(RecoveryAction::Finish);
        if (!newTable && e.tableIsCommitted) return act(RecoveryAction::DropJournal);
    }
    if (e.pairAsBegun) {
        // Nothing this save renamed is in place (a rebuilt pack would have replaced the
        // pack), or it kept the pack, which both tables describe.
        if (committed && newTable && !e.newTableIsCommitted) return refuse(P::NewTableNotCommitted);
        return act(newTable ? RecoveryAction::Discard : RecoveryAction::DropJournal);
    }
    // The pair is not as the save found it, and not as the commit says.
    if (!committed) return refuse(P::PairChangedSinceSaveBegan);
    if (newTable) return refuse(e.newTableIsCommitted ? P::PackNotAsCommitted : P::NewTableNotCommitted);
    return refuse(e.packIsCommitted ? P::NewTableMissing : P::PackNotAsCommitted);
}

namespace {

// A journal is a few lines; anything longer is not one of ours.
constexpr std::size_t kJournalLimit = 4096;

EntryEvidence entryAt(const std::string& path) {
    if (platform::isPlainFile(path)) return EntryEvidence::Plain;
    return platform::entryExists(path) ? EntryEvidence::Other : EntryEvidence::Absent;
}

// The journal's text, read through the held file; nullopt when it cannot be read.
std::optional<std::string> journalText(platform::LockedFile& file) {
    std::string text;
    char buffer[1024];
    for (;;) {
        const long long got = file.readSome(buffer, sizeof buffer);
        if (got < 0) return std::nullopt;
        if (got == 0) return text;
        text.append(buffer, std::size_t(got));
        if (text.size() > kJournalLimit) return text;
    }
}

bool matchesPrint(const ContentPrint& print, bool earlier, platform::LockedFile& file) {
    if (!file.isOpen()) return false;
    if (earlier) return earlierPrintMatches(print, file);
    int error = 0;
    const std::optional<ContentPrint> found = contentPrintOf(file, error);
    return found && *found == print;
}

// The pack the journal names is the pack of this table: the same file name, in
// whatever letter case it is found (a pair copied from Windows), never another file.
bool namesThePack(const std::string& journalName, const std::string& packPath) {
    return journalName.find('/') == std::string::npos &&
           platform::equalsIgnoringAsciiCase(journalName, platform::fileNamePart(packPath));
}

bool packMatchesProof(const JournalCommit& commit, const std::string& packPath) {
    const bool exists = platform::fileExists(packPath);
    if (commit.pack.kind == PackProof::Kind::None) return !exists;
    if (!exists || !namesThePack(commit.packName, packPath)) return false;
    int error = 0;
    switch (commit.pack.kind) {
    case PackProof::Kind::Content: {
        const std::optional<ContentPrint> found = contentPrintOf(packPath, error);
        return found && *found == commit.pack.content;
    }
    case PackProof::Kind::Stamp: {
        const std::optional<VersionStamp> found = versionStampOf(packPath, error);
        return found && *found == commit.pack.stamp;
    }
    case PackProof::Kind::Earlier: return earlierPrintMatches(commit.pack.content, packPath);
    case PackProof::Kind::None: break;
    }
    return false;
}

// A file is as the save found it: absent then and now, or the same version.
bool asBegun(const std::optional<VersionStamp>& then, const std::string& path) {
    const bool exists = platform::fileExists(path);
    if (!then) return !exists;
    if (!exists) return false;
    int error = 0;
    const std::optional<VersionStamp> now = versionStampOf(path, error);
    return now && *now == *then;
}

bool pairAsBegun(const Journal& journal, const std::string& tablePath, const std::string& packPath) {
    if (journal.version < 2) return false;  // the earlier format did not record it
    if (journal.begin.pack && !namesThePack(journal.begin.packName, packPath)) return false;
    return asBegun(journal.begin.table, tablePath) && asBegun(journal.begin.pack, packPath);
}

PlanEvidence planOf(SavePlan plan) {
    switch (plan) {
    case SavePlan::Rebuild: return PlanEvidence::Rebuild;
    case SavePlan::KeepPack: return PlanEvidence::KeepPack;
    case SavePlan::Unknown: break;
    }
    return PlanEvidence::Unknown;
}

RecoveryResult result(Recovery outcome, std::string file = {}, int error = 0,
                      StoppedSaveProblem problem = StoppedSaveProblem::None) {
    RecoveryResult r;
    r.outcome = outcome;
    r.file = std::move(file);
    r.error = error;
    r.problem = problem;
    return r;
}

// One look at the files of a save beside the table at `tablePath`, by the names the
// path itself gives (a link there is not followed to find them), and what is done
// about them. `vanished` is set when a file the look found is gone by the time it is
// held: another copy has finished or discarded the save in that moment, and what was
// seen is no evidence any more. Nothing is then judged or touched.
RecoveryResult judgeBeside(const std::string& tablePath, bool& vanished) {
    const PairFiles pair = pairFilesOf(tablePath);
    RecoveryEvidence evidence;
    evidence.newPack = entryAt(pair.newPack);
    evidence.newTable = entryAt(pair.newTable);
    const EntryEvidence journalEntry = entryAt(pair.journal);
    if (journalEntry != EntryEvidence::Plain && evidence.newPack != EntryEvidence::Plain &&
        evidence.newTable != EntryEvidence::Plain)
        return result(Recovery::Nothing);

    // The table and the save's files are held until the recovery is done. Another copy
    // of the program that holds any of them is saving or recovering this pair right
    // now: nothing is judged, and the caller must not read past it. Holding them, two
    // copies never judge one stopped save at once, and none reads the table while
    // another puts the new one in place.
    platform::LockedFile table;
    platform::LockedFile journal;
    platform::LockedFile newTable;
    platform::LockedFile newPack;
    const auto hold = [&vanished](const std::string& path, platform::LockedFile& file) {
        file = platform::LockedFile::openForReading(path);
        // Gone, or another file at its name by the time it was held: acted on by
        // another copy in that moment.
        if (!file && (file.openError() == ENOENT || file.openError() == platform::kReplacedMeanwhile)) vanished = true;
        return !file.heldElsewhere();
    };
    if (platform::fileExists(tablePath) && !hold(tablePath, table)) return result(Recovery::Busy);
    if (journalEntry == EntryEvidence::Plain && !hold(pair.journal, journal)) return result(Recovery::Busy);
    if (evidence.newTable == EntryEvidence::Plain && !hold(pair.newTable, newTable)) return result(Recovery::Busy);
    if (evidence.newPack == EntryEvidence::Plain && !hold(pair.newPack, newPack)) return result(Recovery::Busy);
    if (vanished) return result(Recovery::Busy);

    int readError = 0;
    Journal read;
    if (journalEntry == EntryEvidence::Plain) {
        std::optional<std::string> text;
        if (journal.isOpen()) text = journalText(journal);
        if (!text) {
            evidence.journal = JournalEvidence::Unreadable;
            readError = journal.isOpen() ? journal.lastError() : journal.openError();
        } else {
            // Longer than any journal: not one of ours, whatever its first lines say
            // (Journal's default form is Damaged).
            if (text->size() <= kJournalLimit) read = readJournal(*text, platform::fileNamePart(tablePath));
            switch (read.form) {
            case JournalForm::CutAtCreation: evidence.journal = JournalEvidence::CutAtCreation; break;
            case JournalForm::Damaged: evidence.journal = JournalEvidence::Damaged; break;
            case JournalForm::Begun:
            case JournalForm::Committed:
                // Exactly this table's: on Linux a.TBL and a.tbl share a.$j$, a.$t$ and
                // a.pp, and a.TBL's stopped save is not a.tbl's to finish.
                if (read.begin.tableName != platform::fileNamePart(tablePath))
                    evidence.journal = JournalEvidence::OtherTable;
                else
                    evidence.journal =
                        read.form == JournalForm::Committed ? JournalEvidence::Committed : JournalEvidence::Begun;
                break;
            }
        }
    }

    if (evidence.journal == JournalEvidence::Begun || evidence.journal == JournalEvidence::Committed) {
        evidence.plan = planOf(read.begin.plan);
        evidence.pairAsBegun = pairAsBegun(read, tablePath, pair.pack);
    }
    if (evidence.journal == JournalEvidence::Committed) {
        const JournalCommit& commit = *read.commit;
        if (evidence.newTable == EntryEvidence::Plain)
            evidence.newTableIsCommitted = matchesPrint(commit.table, commit.earlierTablePrint, newTable);
        // The pack and the table count only once the new pack no longer waits: while
        // it does, the pack can only be the one the save found (or the save is
        // refused), and reading all of it would prove nothing.
        if (evidence.newPack != EntryEvidence::Plain) {
            evidence.packIsCommitted = packMatchesProof(commit, pair.pack);
            if (evidence.newTable != EntryEvidence::Plain)
                evidence.tableIsCommitted = matchesPrint(commit.table, commit.earlierTablePrint, table);
        }
    }

    const RecoveryDecision decision = decideRecovery(evidence);
    switch (decision.action) {
    case RecoveryAction::None: return result(Recovery::Nothing);
    case RecoveryAction::Wait: return result(Recovery::Busy);
    case RecoveryAction::Refuse:
        return result(Recovery::Unproven, fileOfProblem(decision.problem, tablePath), readError, decision.problem);
    case RecoveryAction::Finish: {
        if (!platform::replaceHeldFile(newTable, tablePath, table))
            return result(Recovery::Pending, tablePath, errno);
        // The journal goes only once the rename is on disk: the other way round, a power
        // loss could leave the new table waiting without the journal that proves it.
        if (platform::syncParentFolder(tablePath)) {
            platform::removeHeldOrNamed(journal, pair.journal);
            platform::syncParentFolder(tablePath);
        }
        return result(Recovery::Completed);
    }
    case RecoveryAction::Discard: {
        // The new table first, and that on disk before the new pack goes, then the
        // journal last: each state a crash can leave on the way is one this table
        // decides the same way. A file that cannot be removed, or a folder that cannot
        // be synced, stops it there with the journal kept, so that what is left is
        // judged again at the next load rather than found without its journal. The old
        // pair stands either way.
        const auto removeSynced = [&](EntryEvidence entry, platform::LockedFile& file, const std::string& path) {
            return entry != EntryEvidence::Plain ||
                   (platform::removeHeldOrNamed(file, path) && platform::syncParentFolder(tablePath));
        };
        if (removeSynced(evidence.newTable, newTable, pair.newTable) &&
            removeSynced(evidence.newPack, newPack, pair.newPack)) {
            platform::removeHeldOrNamed(journal, pair.journal);
            platform::syncParentFolder(tablePath);
        }
        return result(Recovery::Discarded);
    }
    case RecoveryAction::DropJournal:
        platform::removeHeldOrNamed(journal, pair.journal);
        platform::syncParentFolder(tablePath);
        // Finished when the pair on disk is the one the commit names; otherwise the old
        // pair stands, and the save's changes are gone.
        return result(evidence.tableIsCommitted && evidence.packIsCommitted ? Recovery::Nothing : Recovery::Discarded);
    }
    return result(Recovery::Nothing);
}

RecoveryResult recoverBeside(const std::string& tablePath) {
    // A file that vanished between the look and its hold was acted on by another copy
    // in that moment (it finished the save, say): look again. Should that keep
    // happening, the pair is busy.
    RecoveryResult judged = result(Recovery::Busy);
    for (int look = 0; look < 3; ++look) {
        bool vanished = false;
        judged = judgeBeside(tablePath, vanished);
        if (!vanished) break;
        judged = result(Recovery::Busy);
    }
    judged.table = tablePath;
    return judged;
}

}  // namespace

RecoveryResult recoverStoppedSave(const std::string& tablePath) {
    // The files of a save are never the table of a pair.
    if (isSaveFile(tablePath)) return result(Recovery::Nothing);
    const platform::LinkDestination destination = platform::linkDestinationOf(tablePath);
    if (!destination.throughLink) return recoverBeside(tablePath);
    // A table that is a link is saved where the link leads (save_target.h), and a save
    // that stopped left its files there. Files of a save beside the link itself come
    // first: earlier versions saved through a link by its own names, and may have put
    // their new pack in place of the pack's link; the table the link leads to must not
    // be loaded over that pack before that save is settled.
    const RecoveryResult besideLink = recoverBeside(tablePath);
    if (besideLink.outcome != Recovery::Nothing && besideLink.outcome != Recovery::Discarded &&
        besideLink.outcome != Recovery::Completed)
        return besideLink;
    const platform::LinkDestination now = platform::linkDestinationOf(tablePath);
    // Settled by putting its table in place of the link; or a link that leads nowhere,
    // beside which no save can have been made.
    if (!now.throughLink || now.error != 0 || isSaveFile(now.path)) return besideLink;
    const RecoveryResult beside = recoverBeside(now.path);
    return beside.outcome == Recovery::Nothing ? besideLink : beside;
}

std::string fileOfProblem(StoppedSaveProblem problem, const std::string& tablePath) {
    const PairFiles pair = pairFilesOf(tablePath);
    switch (problem) {
    case StoppedSaveProblem::PackWithoutJournal:
    case StoppedSaveProblem::StrayNewPack: return pair.newPack;
    case StoppedSaveProblem::TableWithoutJournal:
    case StoppedSaveProblem::NewTableNotCommitted:
    case StoppedSaveProblem::NewTableMissing: return pair.newTable;
    case StoppedSaveProblem::JournalUnreadable:
    case StoppedSaveProblem::JournalDamaged:
    case StoppedSaveProblem::JournalOfAnotherTable: return pair.journal;
    case StoppedSaveProblem::PackNotAsCommitted:
    case StoppedSaveProblem::PairChangedSinceSaveBegan:
    case StoppedSaveProblem::None: break;
    }
    return pair.pack;
}

Recovery recoverInterruptedSave(const std::string& tablePath) { return recoverStoppedSave(tablePath).outcome; }

}  // namespace archive
