#include "archive/save_recovery.h"

#include <cerrno>
#include <optional>

#include "archive/pair_files.h"
#include "archive/save_journal.h"
#include "platform/locked_file.h"
#include "platform/paths.h"

namespace archive {
namespace {

// A journal is a few lines; anything longer is not one of ours.
constexpr std::size_t kJournalLimit = 4096;


std::string readJournalText(platform::LockedFile& file) {
    std::string text;
    char buffer[1024];
    for (;;) {
        const long long got = file.readSome(buffer, sizeof buffer);
        if (got <= 0) return text;
        text.append(buffer, std::size_t(got));
        if (text.size() > kJournalLimit) return std::string();
    }
}

// The pack the commit line names, in the table's folder: the pack of this table in
// some letter case, never another file.
std::optional<std::string> committedPack(const std::string& tablePath, const JournalCommit& commit) {
    const std::string ownName = platform::fileNamePart(packNameFor(tablePath));
    if (commit.packName.find('/') != std::string::npos ||
        !platform::equalsIgnoringAsciiCase(commit.packName, ownName))
        return std::nullopt;
    return platform::folderPart(tablePath) + commit.packName;
}

// The pack beside the table is the one the new table describes.
bool packProven(const std::string& tablePath, const JournalCommit& commit) {
    if (commit.packName.empty()) return !platform::fileExists(packPathFor(tablePath));
    const std::optional<std::string> pack = committedPack(tablePath, commit);
    if (!pack) return false;
    int error = 0;
    const std::optional<Fingerprint> found = fingerprintOf(*pack, error);
    return found && *found == commit.pack;
}

RecoveryResult result(Recovery outcome, std::string file = {}, int error = 0) {
    RecoveryResult r;
    r.outcome = outcome;
    r.file = std::move(file);
    r.error = error;
    return r;
}

}  // namespace

RecoveryResult recoverStoppedSave(const std::string& tablePath) {
    // The files of a save are never the table of a pair.
    if (isSaveFile(tablePath)) return result(Recovery::Nothing);

    const PairFiles pair = pairFilesOf(tablePath);
    const std::string& tempTable = pair.newTable;
    const std::string& tempPack = pair.newPack;
    const std::string& journalPath = pair.journal;
    const bool haveJournal = platform::isPlainFile(journalPath);
    const bool haveTable = platform::isPlainFile(tempTable);
    const bool havePack = platform::isPlainFile(tempPack);
    if (!haveJournal && !haveTable && !havePack) return result(Recovery::Nothing);

    // A save holds its files locked until it ends: files that another copy of the
    // program holds belong to a save in progress, not to one that stopped. Ours are
    // held until the recovery is done, so two copies never judge them at once.
    platform::LockedFile journal;
    platform::LockedFile newTable;
    platform::LockedFile newPack;
    if (haveJournal && (journal = platform::LockedFile::openForReading(journalPath)).heldElsewhere())
        return result(Recovery::Busy);
    if (haveTable && (newTable = platform::LockedFile::openForReading(tempTable)).heldElsewhere())
        return result(Recovery::Busy);
    if (havePack && (newPack = platform::LockedFile::openForReading(tempPack)).heldElsewhere())
        return result(Recovery::Busy);

    // Removes what a save left before its first rename. The new table goes first, and
    // its removal is synced before the new pack's: a crash in between never leaves a
    // committed journal and the new table beside the old pack.
    const auto discard = [&] {
        if (haveTable) {
            platform::removeHeldOrNamed(newTable, tempTable);
            platform::syncParentFolder(tablePath);
        }
        if (havePack) platform::removeHeldOrNamed(newPack, tempPack);
        if (haveJournal) platform::removeHeldOrNamed(journal, journalPath);
        platform::syncParentFolder(tablePath);
        return result(Recovery::Discarded);
    };

    if (!haveJournal) {
        if (havePack) return discard();
        return result(Recovery::Unproven, tempTable);
    }

    const Journal read = readJournal(readJournalText(journal));
    // A journal of another table (A.tbl beside a.tbl on Linux shares the save's file
    // names) is that table's business.
    if (read.begun && read.tableName != platform::fileNamePart(tablePath))
        return result(Recovery::Unproven, journalPath);
    // Not committed, or committed but stopped before the pack was renamed: nothing was
    // renamed (the table is renamed only after the pack's rename is synced).
    if (!read.commit || havePack) return discard();

    if (!haveTable) {
        // Both renames are done; only the journal was left.
        platform::removeHeldOrNamed(journal, journalPath);
        return result(Recovery::Nothing);
    }

    int error = 0;
    const std::optional<Fingerprint> waiting = fingerprintOf(tempTable, error);
    if (!waiting || *waiting != read.commit->table) return result(Recovery::Unproven, tempTable);
    if (!packProven(tablePath, *read.commit)) {
        const std::optional<std::string> pack = committedPack(tablePath, *read.commit);
        return result(Recovery::Unproven, pack ? *pack : packPathFor(tablePath));
    }

    // Not over a table that another copy is reading at this moment.
    platform::LockedFile oldTable = platform::LockedFile::openForReading(tablePath);
    if (oldTable.heldElsewhere()) return result(Recovery::Busy);
    if (!newTable.isOpen()) return result(Recovery::Pending, tempTable, newTable.openError());
    if (!platform::replaceHeldFile(newTable, tablePath, oldTable)) return result(Recovery::Pending, tablePath, errno);
    // The journal goes only once the rename is on disk: the other way round, a power
    // loss could leave the new table waiting without the journal that proves it.
    if (platform::syncParentFolder(tablePath)) platform::removeHeldOrNamed(journal, journalPath);
    return result(Recovery::Completed);
}

Recovery recoverInterruptedSave(const std::string& tablePath) { return recoverStoppedSave(tablePath).outcome; }

}  // namespace archive
