// The recovery's decision table, every combination of what a stopped save can leave
// (and of what users and other programs do to it afterwards) laid down as real files:
// the journal in each of its forms (or a folder in its place), the waiting pack and
// table (absent, the save's, another file, a link or a folder), the pack (as the save
// found it, rewritten, the new one, another version, absent) and the table (old, new,
// absent), over a pair or where the save began without one. Whatever the recovery
// does, it never loads a table over a pack it does not describe when a journal of the
// save is there, never touches anything when it refuses, and never removes a file that
// no journal of ours vouches for. A power loss while the recovery itself works leaves
// nothing that the next recovery finishes differently. And the decision table itself,
// as a function of the evidence, is total: every combination of evidence maps to one
// action, and each action only where the evidence allows it.

#include "archive/save_recovery.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "archive/save_journal.h"
#include "platform/fault_injection.h"
#include "support/ArchiveBuilder.h"
#include "support/CrashStates.h"
#include "support/OtherUser.h"
#include "support/StoppedSave.h"

namespace {

namespace fs = std::filesystem;
using archive::Recovery;
using archive::SavePlan;
using Problem = archive::StoppedSaveProblem;

enum class JournalKind { Absent, Folder, CutAtCreation, Damaged, CommitCut, Begun, Committed, OtherTable };
// NotAFile: a folder or a link, whichever the combination's plan puts there (both
// kinds stand at both names across the plans).
enum class WaitingKind { Absent, Ours, Stale, NotAFile };
enum class PackKind { AsFound, Rewritten, New, Other, Absent };
enum class TableKind { Old, New, Absent };

const char* nameOf(JournalKind kind) {
    const char* names[] = {"no journal",       "a folder as the journal", "journal cut at creation",
                           "journal damaged",  "commit line cut",         "begun",
                           "committed",        "journal of a.TBL"};
    return names[int(kind)];
}
const char* nameOf(WaitingKind kind) {
    const char* names[] = {"absent", "the save's", "another file", "no file"};
    return names[int(kind)];
}
const char* nameOf(PackKind kind) {
    const char* names[] = {"as the save found it", "rewritten with the same bytes", "the new pack", "another version",
                           "absent"};
    return names[int(kind)];
}
const char* nameOf(TableKind kind) {
    const char* names[] = {"old", "new", "absent"};
    return names[int(kind)];
}

// One state a stopped save (and whatever happened afterwards) can leave.
struct Combination {
    SavePlan plan;
    bool pairAtStart;  // the save began over a pair; false: under a new name, with none there
    JournalKind journal;
    WaitingKind waitingPack;
    WaitingKind waitingTable;
    PackKind pack;    // without a pair at the start, "as found" is none
    TableKind table;  // without a pair at the start, "old" is a table that appeared since

    bool rebuild() const { return plan == SavePlan::Rebuild; }
    // A journal of this table's save, whole in its first lines.
    bool ownJournal() const {
        return journal == JournalKind::Begun || journal == JournalKind::Committed || journal == JournalKind::CommitCut;
    }
    // Only regular files at the names, which the crash-state explorer replays.
    bool onlyFiles() const {
        return journal != JournalKind::Folder && waitingPack != WaitingKind::NotAFile &&
               waitingTable != WaitingKind::NotAFile;
    }
    // Where NotAFile stands for a folder (else for a link).
    bool folderAt(const std::string& name) const { return (name == "a.$p$") == rebuild(); }
    std::string what() const {
        return std::string(rebuild() ? "rebuild" : "table only") + (pairAtStart ? "" : " under a new name") + "; " +
               nameOf(journal) + "; new pack " + nameOf(waitingPack) + "; new table " + nameOf(waitingTable) +
               "; pack " + nameOf(pack) + "; table " + nameOf(table);
    }
};

std::vector<Combination> everyCombination() {
    std::vector<Combination> all;
    for (const SavePlan plan : {SavePlan::Rebuild, SavePlan::KeepPack})
    for (const bool pairAtStart : {true, false})
    for (const JournalKind journal : {JournalKind::Absent, JournalKind::Folder, JournalKind::CutAtCreation,
                                      JournalKind::Damaged, JournalKind::CommitCut, JournalKind::Begun,
                                      JournalKind::Committed, JournalKind::OtherTable})
    for (const WaitingKind waitingPack : {WaitingKind::Absent, WaitingKind::Ours, WaitingKind::NotAFile})
    for (const WaitingKind waitingTable : {WaitingKind::Absent, WaitingKind::Ours, WaitingKind::Stale, WaitingKind::NotAFile})
    for (const PackKind pack : {PackKind::AsFound, PackKind::Rewritten, PackKind::New, PackKind::Other, PackKind::Absent})
    for (const TableKind table : {TableKind::Old, TableKind::New, TableKind::Absent}) {
        // A save under a new name always rebuilds; with no pack found, "as found",
        // "rewritten" and "absent" are one.
        if (!pairAtStart && (plan != SavePlan::Rebuild || pack == PackKind::Rewritten || pack == PackKind::Absent))
            continue;
        all.push_back({plan, pairAtStart, journal, waitingPack, waitingTable, pack, table});
    }
    return all;
}

// The tables and packs the combinations are made of.
struct Pairs {
    testsupport::BuiltArchive oldArchive =
        testsupport::buildArchive({{"alpha.bmp", testsupport::patternBytes(3000, 1)}, {"beta.x", "beta"}});
    testsupport::BuiltArchive rebuilt =
        testsupport::buildArchive({{"alpha.bmp", "replaced"}, {"new.bmp", testsupport::patternBytes(4000, 7)}});
    std::string oldTable = testsupport::encodeTable(oldArchive.table);
    // A table-only save's new table: the old members renamed, over the old pack.
    std::string renamedTable = [this] {
        testsupport::BuiltArchive renamed = oldArchive;
        renamed.table.setName(renamed.table.findByName("beta.x"), "gamma.x");
        renamed.table.sortAndReindex();
        return testsupport::encodeTable(renamed.table);
    }();
    std::string otherPack = testsupport::patternBytes(oldArchive.pack.size(), 11);
    std::string staleTable =
        testsupport::encodeTable(testsupport::buildArchive({{"big.bin", testsupport::patternBytes(500, 8)}}).table);

    std::string newTable(SavePlan plan) const { return plan == SavePlan::Rebuild ? testsupport::encodeTable(rebuilt.table) : renamedTable; }
    const std::string& newPack() const { return rebuilt.pack; }

    // What a table and a pack are, by their bytes, and which tables describe which packs.
    std::string tableLabel(const std::string* bytes, SavePlan plan) const {
        if (!bytes) return "none";
        return *bytes == oldTable ? "old" : *bytes == newTable(plan) ? "new" : "?";
    }
    std::string packLabel(const std::string* bytes) const {
        if (!bytes) return "none";
        return *bytes == oldArchive.pack ? "old" : *bytes == newPack() ? "new" : "other";
    }
    static bool describes(const std::string& table, const std::string& pack, SavePlan plan) {
        // No table loads nothing: no pair is mixed.
        return table == "none" || (table == "old" && pack == "old") ||
               (table == "new" && pack == (plan == SavePlan::Rebuild ? "new" : "old"));
    }
};

// Lays the combination down in `folder`: a.tbl and a.pp, the journal made by the save
// from them, and its waiting files, then whatever happened to them since.
void layDown(const Combination& c, const Pairs& pairs, const std::string& folder) {
    const auto file = [&](const std::string& name) { return folder + "/" + name; };
    const std::string tablePath = file("a.tbl");
    const std::string newTable = pairs.newTable(c.plan);
    if (c.pairAtStart) {
        testsupport::writeFile(tablePath, pairs.oldTable);
        testsupport::writeFile(file("a.pp"), pairs.oldArchive.pack);
    }
    testsupport::StoppedSave save(tablePath, c.plan);
    // The commit line is made from the save's own files, as the save made it.
    testsupport::writeFile(file("a.$t$"), newTable);
    if (c.rebuild()) testsupport::writeFile(file("a.$p$"), pairs.newPack());
    if (c.journal != JournalKind::Absent && c.journal != JournalKind::Folder) {
        save.begin(c.journal == JournalKind::OtherTable ? "a.TBL" : "");
        if (c.journal != JournalKind::Begun) save.commit();
        const std::string journal = testsupport::readFile(file("a.$j$"));
        const std::size_t commitAt = journal.find("commit");
        switch (c.journal) {
        case JournalKind::CutAtCreation: testsupport::writeFile(file("a.$j$"), journal.substr(0, 30)); break;
        case JournalKind::Damaged: {
            std::string changed = journal;
            changed[commitAt + 9] ^= 1;
            testsupport::writeFile(file("a.$j$"), changed);
            break;
        }
        case JournalKind::CommitCut: testsupport::writeFile(file("a.$j$"), journal.substr(0, commitAt + 20)); break;
        default: break;
        }
    }
    if (c.journal == JournalKind::Folder) fs::create_directories(file("a.$j$/inside"));
    // Then whatever renames, losses and changes happened.
    fs::remove(file("a.$t$"));
    fs::remove(file("a.$p$"));
    const auto place = [&](WaitingKind kind, const std::string& name, const std::string& ours, const std::string& stale) {
        if (kind == WaitingKind::Ours) testsupport::writeFile(file(name), ours);
        if (kind == WaitingKind::Stale) testsupport::writeFile(file(name), stale);
        if (kind == WaitingKind::NotAFile && c.folderAt(name)) fs::create_directories(file(name + "/inside"));
        if (kind == WaitingKind::NotAFile && !c.folderAt(name)) {
            testsupport::writeFile(file("elsewhere" + name), ours);
            fs::create_symlink(file("elsewhere" + name), file(name));
        }
    };
    place(c.waitingPack, "a.$p$", pairs.newPack(), pairs.otherPack);
    place(c.waitingTable, "a.$t$", newTable, pairs.staleTable);
    switch (c.pack) {
    case PackKind::AsFound: break;
    case PackKind::Rewritten: testsupport::writeFile(file("a.pp"), pairs.oldArchive.pack); break;
    case PackKind::New: testsupport::writeFile(file("a.pp"), pairs.newPack()); break;
    case PackKind::Other: testsupport::writeFile(file("a.pp"), pairs.otherPack); break;
    case PackKind::Absent: fs::remove(file("a.pp")); break;
    }
    switch (c.table) {
    case TableKind::Old:
        // The table as the save found it, untouched; without a pair then, one put there since.
        if (!c.pairAtStart) testsupport::writeFile(tablePath, pairs.oldTable);
        break;
    case TableKind::New: testsupport::writeFile(tablePath, newTable); break;
    case TableKind::Absent: fs::remove(tablePath); break;
    }
}

// Every entry of the folder: a file's bytes, a link's target, a folder as such.
std::map<std::string, std::string> snapshotOf(const std::string& folder) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (fs::is_symlink(entry.path())) entries[name] = "-> " + fs::read_symlink(entry.path()).string();
        else if (fs::is_directory(entry.path())) entries[name] = "<folder>";
        else entries[name] = testsupport::readFile(entry.path().string());
    }
    return entries;
}

bool loads(Recovery outcome) {
    return outcome == Recovery::Nothing || outcome == Recovery::Completed || outcome == Recovery::Discarded;
}

class RecoveryTableTest : public ::testing::Test {
protected:
    ~RecoveryTableTest() override { platform::faults::configure(nullptr); }
    testsupport::ScopedMasks masks_;
};

TEST_F(RecoveryTableTest, NoCombinationMixesAPairOrRemovesWhatNothingVouchesFor) {
    const Pairs pairs;
    for (const Combination& c : everyCombination()) {
        SCOPED_TRACE(c.what());
        testsupport::TempFolder dir(testsupport::memoryFolderBase());
        layDown(c, pairs, dir.path());
        const std::string tablePath = dir.file("a.tbl");

        const auto before = snapshotOf(dir.path());
        const archive::RecoveryResult result = archive::recoverStoppedSave(tablePath);
        const auto after = snapshotOf(dir.path());

        // What some evidence decides alone, whatever the rest.
        const bool plainPack = c.waitingPack == WaitingKind::Ours || c.waitingPack == WaitingKind::Stale;
        const bool plainTable = c.waitingTable == WaitingKind::Ours || c.waitingTable == WaitingKind::Stale;
        switch (c.journal) {
        case JournalKind::Absent:
        case JournalKind::Folder:
            // Without a journal (a folder is none), a waiting file may be the only copy.
            EXPECT_EQ(result.outcome, plainPack || plainTable ? Recovery::Unproven : Recovery::Nothing);
            EXPECT_EQ(result.problem, plainPack ? Problem::PackWithoutJournal
                                                : plainTable ? Problem::TableWithoutJournal : Problem::None);
            break;
        case JournalKind::CutAtCreation:
            // Nothing else of a save exists before its beginning is whole.
            EXPECT_EQ(result.outcome, plainPack || plainTable ? Recovery::Unproven : Recovery::Discarded);
            EXPECT_EQ(result.problem, plainPack || plainTable ? Problem::JournalDamaged : Problem::None);
            break;
        case JournalKind::Damaged:
            EXPECT_EQ(result.outcome, Recovery::Unproven);
            EXPECT_EQ(result.problem, Problem::JournalDamaged);
            break;
        case JournalKind::OtherTable:
            EXPECT_EQ(result.outcome, Recovery::Unproven);
            EXPECT_EQ(result.problem, Problem::JournalOfAnotherTable);
            break;
        default: break;
        }

        if (!loads(result.outcome)) {
            EXPECT_EQ(after, before) << "refused, but touched the folder";
            continue;
        }
        if (result.outcome == Recovery::Nothing && !c.ownJournal()) {
            EXPECT_EQ(after, before) << "nothing to do, but touched the folder";
        }
        // Nothing but the save's own files goes, and only those a journal of this
        // table's save vouches for: its waiting table and pack, its journal.
        for (const auto& [name, bytes] : before) {
            if (after.count(name)) continue;
            const bool renamedIntoPlace = name == "a.$t$" && after.count("a.tbl") &&
                                          (!before.count("a.tbl") || before.at("a.tbl") != after.at("a.tbl"));
            if (renamedIntoPlace) continue;
            EXPECT_TRUE(name == "a.$j$" || name == "a.$p$" || name == "a.$t$") << name << " removed";
            if (name == "a.$p$") {
                EXPECT_TRUE(c.ownJournal() && c.rebuild()) << "a.$p$ removed";
            }
            if (name == "a.$t$") {
                // A commit line names the new table: it vouches for no other.
                EXPECT_TRUE(c.ownJournal() && !(c.journal == JournalKind::Committed && c.waitingTable == WaitingKind::Stale))
                    << "a.$t$ removed";
            }
            EXPECT_NE(bytes.rfind("-> ", 0), 0u) << name << ", a link, removed";
            EXPECT_NE(bytes, "<folder>") << name << ", a folder, removed";
        }
        for (const auto& [name, bytes] : after) {
            if (name.rfind("elsewhere", 0) == 0 || bytes == "<folder>" || bytes.rfind("-> ", 0) == 0) {
                EXPECT_EQ(bytes, before.at(name)) << name << ", no file of a save, changed";
            }
        }
        // With a journal of the save there, the pair that loads is a pair.
        if (c.ownJournal()) {
            const std::string table = pairs.tableLabel(after.count("a.tbl") ? &after.at("a.tbl") : nullptr, c.plan);
            const std::string pack = pairs.packLabel(after.count("a.pp") ? &after.at("a.pp") : nullptr);
            EXPECT_TRUE(Pairs::describes(table, pack, c.plan)) << "loads table " << table << " over pack " << pack;
        }
        // A load goes on: nothing of the save is left to judge.
        if (after.count("a.$j$")) {
            EXPECT_EQ(after.at("a.$j$"), "<folder>") << "the journal stayed";
        }
    }
}

// A power loss while the recovery works: its file operations are recorded and every
// state the file system may be left in at any point of them is laid down (see
// support/CrashStates.h), and the next recovery, run on each, must end exactly where
// the recovery uninterrupted ends: the same pair, nothing of the save left. The same
// when one of the recovery's folder syncs, removals or renames fails (the disk full,
// an I/O error): what it then leaves, after any crash, is finished the same way.
TEST_F(RecoveryTableTest, APowerLossDuringTheRecoveryLeavesWhatTheNextOneFinishesAlike) {
    using platform::faults::Kind;
    const Pairs pairs;
    std::size_t explored = 0;
    std::size_t runs = 0;
    for (const Combination& c : everyCombination()) {
        if (!c.onlyFiles()) continue;
        // The recovery uninterrupted, with its operations counted.
        testsupport::TempFolder clean(testsupport::memoryFolderBase());
        layDown(c, pairs, clean.path());
        platform::faults::configure("");
        const Recovery outcome = archive::recoverInterruptedSave(clean.file("a.tbl"));
        const unsigned long counts[] = {platform::faults::operations(Kind::Fsync),
                                        platform::faults::operations(Kind::Unlink),
                                        platform::faults::operations(Kind::Rename)};
        platform::faults::configure(nullptr);
        if (!loads(outcome)) continue;
        const auto finished = snapshotOf(clean.path());

        std::vector<std::string> rules = {""};
        const char* kinds[] = {"fsync", "unlink", "rename"};
        for (int kind = 0; kind < 3; ++kind)
            for (unsigned long n = 1; n <= counts[kind]; ++n)
                rules.push_back(std::string("fail:") + kinds[kind] + ":" + std::to_string(n) + ":EIO");
        for (const std::string& rule : rules) {
            SCOPED_TRACE(c.what() + (rule.empty() ? "" : "; " + rule));
            testsupport::TempFolder dir(testsupport::memoryFolderBase());
            layDown(c, pairs, dir.path());
            testsupport::crash::Recording recording(dir.path());
            platform::faults::configure(rule.c_str());
            archive::recoverStoppedSave(dir.file("a.tbl"));
            platform::faults::configure(nullptr);
            recording.stop();
            ++runs;
            explored += testsupport::crash::exploreCrashStates(recording, [&](const std::string& folder,
                                                                              const std::string& what) {
                const archive::RecoveryResult again = archive::recoverStoppedSave(folder + "/a.tbl");
                EXPECT_TRUE(loads(again.outcome)) << what << ": the next recovery refused, problem "
                                                  << int(again.problem);
                EXPECT_EQ(snapshotOf(folder), finished) << what;
            });
        }
    }
    std::printf("%zu recoveries recorded, %zu crash states\n", runs, explored);
    EXPECT_GT(runs, 100u);
}

// A journal that another user's save left and this user may not read: nothing can be
// judged, in whatever state the rest is, and nothing is touched (the folder is one
// this user may write in, so touching would show).
TEST_F(RecoveryTableTest, AJournalThisUserMayNotReadDecidesNothing) {
    const Pairs pairs;
    std::size_t checked = 0;
    for (const Combination& c : everyCombination()) {
        if (c.journal != JournalKind::Begun && c.journal != JournalKind::Committed) continue;
        if (!c.pairAtStart || c.waitingTable == WaitingKind::NotAFile) continue;
        SCOPED_TRACE(c.what());
        testsupport::TempFolder dir(testsupport::memoryFolderBase());
        layDown(c, pairs, dir.path());
        for (const auto& entry : fs::directory_iterator(dir.path()))
            if (!fs::is_symlink(entry.path())) fs::permissions(entry.path(), fs::perms(0666));
        ASSERT_EQ(::chmod(dir.file("a.$j$").c_str(), 0600), 0);
        ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
        const auto before = snapshotOf(dir.path());

        const std::optional<int> decided = testsupport::runAsOtherUser([&] {
            const archive::RecoveryResult result = archive::recoverStoppedSave(dir.file("a.tbl"));
            if (result.error != EACCES) return 254;
            return int(result.outcome) * 16 + int(result.problem);
        });
        if (!decided) GTEST_SKIP() << "cannot run as another user";
        EXPECT_EQ(*decided, int(Recovery::Unproven) * 16 + int(Problem::JournalUnreadable));
        EXPECT_EQ(snapshotOf(dir.path()), before);
        ++checked;
    }
    EXPECT_GT(checked, 100u);
}

// The waiting table, or the table after both renames, that this user may not read:
// its print cannot be taken, so it proves nothing, and nothing is touched.
TEST_F(RecoveryTableTest, AFileThisUserMayNotReadProvesNothing) {
    const Pairs pairs;
    struct Case {
        const char* what;
        bool renameTable;        // the table's rename happened too (the journal left)
        const char* unreadable;  // the file this user may not read
        Problem problem;
    };
    const Case cases[] = {
        {"the waiting table", false, "a.$t$", Problem::NewTableNotCommitted},
        {"the table after both renames", true, "a.tbl", Problem::NewTableMissing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempFolder dir(testsupport::memoryFolderBase());
        testsupport::writePair(dir.file("a.tbl"), pairs.oldArchive);
        testsupport::StoppedSave save(dir.file("a.tbl"), SavePlan::Rebuild);
        save.begin().writeNewPack(pairs.newPack()).writeNewTable(pairs.newTable(SavePlan::Rebuild)).commit().renamePack();
        if (c.renameTable) save.renameTable();
        for (const auto& entry : fs::directory_iterator(dir.path())) fs::permissions(entry.path(), fs::perms(0666));
        ASSERT_EQ(::chmod(dir.file(c.unreadable).c_str(), 0600), 0);
        ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
        const auto before = snapshotOf(dir.path());

        const std::optional<int> decided = testsupport::runAsOtherUser([&] {
            const archive::RecoveryResult result = archive::recoverStoppedSave(dir.file("a.tbl"));
            return int(result.outcome) * 16 + int(result.problem);
        });
        if (!decided) GTEST_SKIP() << "cannot run as another user";
        EXPECT_EQ(*decided, int(Recovery::Unproven) * 16 + int(c.problem));
        EXPECT_EQ(snapshotOf(dir.path()), before);
    }
}

// A journal the recovery cannot read, as a failed read gives it: nothing is touched.
TEST_F(RecoveryTableTest, AJournalThatCannotBeReadIsNoEvidence) {
    testsupport::TempFolder dir;
    const testsupport::BuiltArchive oldArchive = testsupport::buildArchive({{"alpha.bmp", "old"}});
    const testsupport::BuiltArchive rebuilt = testsupport::buildArchive({{"alpha.bmp", "new bytes"}});
    testsupport::writePair(dir.file("a.tbl"), oldArchive);
    testsupport::StoppedSave(dir.file("a.tbl"), SavePlan::Rebuild)
        .begin()
        .writeNewPack(rebuilt.pack)
        .writeNewTable(testsupport::encodeTable(rebuilt.table))
        .commit()
        .renamePack();
    const auto before = snapshotOf(dir.path());
    // The recovery's first read is the journal's.
    platform::faults::configure("fail:read:1:EIO");
    const archive::RecoveryResult result = archive::recoverStoppedSave(dir.file("a.tbl"));
    platform::faults::configure(nullptr);
    EXPECT_EQ(result.outcome, Recovery::Unproven);
    EXPECT_EQ(result.problem, archive::StoppedSaveProblem::JournalUnreadable);
    EXPECT_EQ(result.error, EIO);
    EXPECT_EQ(snapshotOf(dir.path()), before);
    // Once it can be read, it proves the save, which is finished.
    EXPECT_EQ(archive::recoverInterruptedSave(dir.file("a.tbl")), Recovery::Completed);
}

// ---- The decision table as a function of the evidence ------------------------------

// Every combination of evidence, those no files can show included (a journal that
// cannot be read, files another copy holds): each maps to one action, and each action
// is taken only where the evidence allows it. Finish and the loads after Discard and
// DropJournal never put a table over a pack it does not describe; Discard removes
// the save's files only while the pair is as the save found it (so they are no only
// copy); an entry that is no regular file counts as none.
TEST(RecoveryDecisionTest, EveryCombinationOfEvidenceHasOneAllowedAction) {
    using archive::EntryEvidence;
    using archive::JournalEvidence;
    using archive::PlanEvidence;
    using archive::RecoveryAction;
    std::size_t combinations = 0;
    for (const bool held : {false, true})
    for (const JournalEvidence journal : {JournalEvidence::Absent, JournalEvidence::Unreadable,
                                          JournalEvidence::CutAtCreation, JournalEvidence::Damaged,
                                          JournalEvidence::OtherTable, JournalEvidence::Begun, JournalEvidence::Committed})
    for (const PlanEvidence plan : {PlanEvidence::Rebuild, PlanEvidence::KeepPack, PlanEvidence::Unknown})
    for (const EntryEvidence newPack : {EntryEvidence::Absent, EntryEvidence::Plain, EntryEvidence::Other})
    for (const EntryEvidence newTable : {EntryEvidence::Absent, EntryEvidence::Plain, EntryEvidence::Other})
    for (int flags = 0; flags < 16; ++flags) {
        archive::RecoveryEvidence e;
        e.heldElsewhere = held;
        e.journal = journal;
        e.plan = plan;
        e.newPack = newPack;
        e.newTable = newTable;
        e.newTableIsCommitted = flags & 1;
        e.tableIsCommitted = flags & 2;
        e.packIsCommitted = flags & 4;
        e.pairAsBegun = flags & 8;
        SCOPED_TRACE(::testing::Message() << "held " << held << ", journal " << int(journal) << ", plan " << int(plan)
                                          << ", new pack " << int(newPack) << ", new table " << int(newTable)
                                          << ", flags " << flags);
        ++combinations;
        const archive::RecoveryDecision d = archive::decideRecovery(e);
        const bool own = journal == JournalEvidence::Begun || journal == JournalEvidence::Committed;
        const bool committed = journal == JournalEvidence::Committed;
        const bool plainPack = newPack == EntryEvidence::Plain;
        const bool plainTable = newTable == EntryEvidence::Plain;

        EXPECT_EQ(d.action == RecoveryAction::Refuse, d.problem != Problem::None);
        EXPECT_EQ(d.action == RecoveryAction::Wait, held);
        EXPECT_EQ(d.action == RecoveryAction::None, !held && journal == JournalEvidence::Absent && !plainPack && !plainTable);
        switch (d.action) {
        case RecoveryAction::Finish:
            EXPECT_TRUE(committed && plainTable && e.newTableIsCommitted && e.packIsCommitted && !plainPack);
            break;
        case RecoveryAction::Discard:
            EXPECT_TRUE(own && e.pairAsBegun && (plainPack || plainTable));
            EXPECT_FALSE(plainPack && plan == PlanEvidence::KeepPack);
            // A commit line vouches only for the new table it names.
            EXPECT_FALSE(committed && plainTable && !e.newTableIsCommitted);
            break;
        case RecoveryAction::DropJournal:
            EXPECT_FALSE(plainPack || plainTable);
            EXPECT_TRUE(journal == JournalEvidence::CutAtCreation ||
                        (own && (e.pairAsBegun || (committed && e.tableIsCommitted && e.packIsCommitted))));
            break;
        case RecoveryAction::None:
        case RecoveryAction::Wait:
        case RecoveryAction::Refuse: break;
        }
        if (!held) {
            if (journal == JournalEvidence::Unreadable) {
                EXPECT_EQ(d.problem, Problem::JournalUnreadable);
            }
            if (journal == JournalEvidence::Damaged) {
                EXPECT_EQ(d.problem, Problem::JournalDamaged);
            }
            if (journal == JournalEvidence::OtherTable) {
                EXPECT_EQ(d.problem, Problem::JournalOfAnotherTable);
            }
            if (own && plainPack && plan == PlanEvidence::KeepPack) {
                EXPECT_EQ(d.problem, Problem::StrayNewPack);
            }
        }
        // A link or a folder at a name decides as nothing there.
        archive::RecoveryEvidence asAbsent = e;
        if (asAbsent.newPack == EntryEvidence::Other) asAbsent.newPack = EntryEvidence::Absent;
        if (asAbsent.newTable == EntryEvidence::Other) asAbsent.newTable = EntryEvidence::Absent;
        const archive::RecoveryDecision absent = archive::decideRecovery(asAbsent);
        EXPECT_EQ(d.action, absent.action);
        EXPECT_EQ(d.problem, absent.problem);
    }
    EXPECT_EQ(combinations, 2u * 7 * 3 * 3 * 3 * 16);
}

}  // namespace
