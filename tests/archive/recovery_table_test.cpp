// The recovery's decision table, every combination of what a stopped save can leave
// (and of what users and other programs do to it afterwards) laid down as real files:
// the journal in each of its forms, the waiting pack and table (absent, a file, a
// link), the pack (as the save found it, rewritten, the new one, another version,
// absent) and the table (old or new). Whatever the recovery does, it never loads a
// table over a pack it does not describe when a journal of the save is there, never
// touches anything when it refuses, and never removes a file that no journal of ours
// vouches for.

#include "archive/save_recovery.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "archive/save_journal.h"
#include "platform/fault_injection.h"
#include "support/ArchiveBuilder.h"
#include "support/StoppedSave.h"

namespace {

namespace fs = std::filesystem;
using archive::Recovery;
using archive::SavePlan;

enum class JournalKind { Absent, CutAtCreation, Damaged, CommitCut, Begun, Committed, OtherTable };
enum class WaitingKind { Absent, Ours, Stale, Link };
enum class PackKind { AsFound, Rewritten, New, Other, Absent };
enum class TableKind { Old, New };

const char* nameOf(JournalKind kind) {
    const char* names[] = {"no journal", "journal cut at creation", "journal damaged", "commit line cut",
                           "begun", "committed", "journal of a.TBL"};
    return names[int(kind)];
}
const char* nameOf(WaitingKind kind) {
    const char* names[] = {"absent", "the save's", "another file", "a link"};
    return names[int(kind)];
}
const char* nameOf(PackKind kind) {
    const char* names[] = {"as the save found it", "rewritten with the same bytes", "the new pack", "another version",
                           "absent"};
    return names[int(kind)];
}

// Every entry of the folder: a file's bytes, a link's target.
std::map<std::string, std::string> snapshotOf(const std::string& folder) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        entries[name] = fs::is_symlink(entry.path()) ? "-> " + fs::read_symlink(entry.path()).string()
                                                     : testsupport::readFile(entry.path().string());
    }
    return entries;
}

class RecoveryTableTest : public ::testing::Test {
protected:
    testsupport::ScopedMasks masks_;
};

TEST_F(RecoveryTableTest, NoCombinationMixesAPairOrRemovesWhatNothingVouchesFor) {
    const testsupport::BuiltArchive oldArchive =
        testsupport::buildArchive({{"alpha.bmp", testsupport::patternBytes(3000, 1)}, {"beta.x", "beta"}});
    const testsupport::BuiltArchive rebuilt =
        testsupport::buildArchive({{"alpha.bmp", "replaced"}, {"new.bmp", testsupport::patternBytes(4000, 7)}});
    // A table-only save's new table: the old members renamed, over the old pack.
    testsupport::BuiltArchive renamed = testsupport::buildArchive(
        {{"alpha.bmp", testsupport::patternBytes(3000, 1)}, {"beta.x", "beta"}});
    renamed.table.setName(renamed.table.findByName("beta.x"), "gamma.x");
    renamed.table.sortAndReindex();
    const std::string oldTable = testsupport::encodeTable(oldArchive.table);
    const std::string otherPack = testsupport::patternBytes(oldArchive.pack.size(), 11);
    const std::string staleTable =
        testsupport::encodeTable(testsupport::buildArchive({{"big.bin", testsupport::patternBytes(500, 8)}}).table);

    for (const SavePlan plan : {SavePlan::Rebuild, SavePlan::KeepPack}) {
        const bool rebuild = plan == SavePlan::Rebuild;
        const std::string newTable = testsupport::encodeTable(rebuild ? rebuilt.table : renamed.table);
        const std::string newPack = rebuilt.pack;
        // What a table and a pack are, by their bytes, and which tables describe which packs.
        const auto tableLabel = [&](const std::string& bytes) {
            return bytes == oldTable ? "old" : bytes == newTable ? "new" : "?";
        };
        const auto packLabel = [&](const std::optional<std::string>& bytes) {
            if (!bytes) return "none";
            return *bytes == oldArchive.pack ? "old" : *bytes == newPack ? "new" : "other";
        };
        const auto describes = [&](const std::string& table, const std::string& pack) {
            return (table == "old" && pack == "old") || (table == "new" && pack == (rebuild ? "new" : "old"));
        };

        for (const JournalKind journal : {JournalKind::Absent, JournalKind::CutAtCreation, JournalKind::Damaged,
                                          JournalKind::CommitCut, JournalKind::Begun, JournalKind::Committed,
                                          JournalKind::OtherTable})
        for (const WaitingKind waitingPack : {WaitingKind::Absent, WaitingKind::Ours, WaitingKind::Link})
        for (const WaitingKind waitingTable : {WaitingKind::Absent, WaitingKind::Ours, WaitingKind::Stale, WaitingKind::Link})
        for (const PackKind pack : {PackKind::AsFound, PackKind::Rewritten, PackKind::New, PackKind::Other, PackKind::Absent})
        for (const TableKind table : {TableKind::Old, TableKind::New}) {
            const std::string what = std::string(rebuild ? "rebuild" : "table only") + "; " + nameOf(journal) +
                                     "; new pack " + nameOf(waitingPack) + "; new table " + nameOf(waitingTable) +
                                     "; pack " + nameOf(pack) + "; table " + (table == TableKind::Old ? "old" : "new");
            SCOPED_TRACE(what);
            testsupport::TempFolder dir;
            const std::string tablePath = dir.file("a.tbl");
            // The pair as the save found it, and the journal's beginning made from it.
            testsupport::writeFile(tablePath, oldTable);
            testsupport::writeFile(dir.file("a.pp"), oldArchive.pack);
            testsupport::StoppedSave save(tablePath, plan);
            // The commit line is made from the save's own files, as the save made it.
            testsupport::writeFile(dir.file("a.$t$"), newTable);
            if (rebuild) testsupport::writeFile(dir.file("a.$p$"), newPack);
            if (journal != JournalKind::Absent) {
                save.begin(journal == JournalKind::OtherTable ? "a.TBL" : "");
                if (journal != JournalKind::Begun) save.commit();
            }
            const std::string journalText = journal == JournalKind::Absent ? "" : testsupport::readFile(dir.file("a.$j$"));
            const std::size_t commitAt = journalText.find("commit");
            switch (journal) {
            case JournalKind::CutAtCreation: testsupport::writeFile(dir.file("a.$j$"), journalText.substr(0, 30)); break;
            case JournalKind::Damaged: {
                std::string changed = journalText;
                changed[commitAt + 9] ^= 1;
                testsupport::writeFile(dir.file("a.$j$"), changed);
                break;
            }
            case JournalKind::CommitCut: testsupport::writeFile(dir.file("a.$j$"), journalText.substr(0, commitAt + 20)); break;
            default: break;
            }
            // Then whatever renames, losses and changes happened.
            fs::remove(dir.file("a.$t$"));
            fs::remove(dir.file("a.$p$"));
            const auto place = [&](WaitingKind kind, const std::string& name, const std::string& ours, const std::string& stale) {
                if (kind == WaitingKind::Ours) testsupport::writeFile(dir.file(name), ours);
                if (kind == WaitingKind::Stale) testsupport::writeFile(dir.file(name), stale);
                if (kind == WaitingKind::Link) {
                    testsupport::writeFile(dir.file("elsewhere" + name), ours);
                    fs::create_symlink(dir.file("elsewhere" + name), dir.file(name));
                }
            };
            place(waitingPack, "a.$p$", newPack, otherPack);
            place(waitingTable, "a.$t$", newTable, staleTable);
            switch (pack) {
            case PackKind::AsFound: break;
            case PackKind::Rewritten: testsupport::writeFile(dir.file("a.pp"), oldArchive.pack); break;
            case PackKind::New: testsupport::writeFile(dir.file("a.pp"), newPack); break;
            case PackKind::Other: testsupport::writeFile(dir.file("a.pp"), otherPack); break;
            case PackKind::Absent: fs::remove(dir.file("a.pp")); break;
            }
            if (table == TableKind::New) testsupport::writeFile(tablePath, newTable);

            const auto before = snapshotOf(dir.path());
            const archive::RecoveryResult result = archive::recoverStoppedSave(tablePath);
            const auto after = snapshotOf(dir.path());

            const bool loads = result.outcome == Recovery::Nothing || result.outcome == Recovery::Completed ||
                               result.outcome == Recovery::Discarded;
            if (!loads) {
                EXPECT_EQ(after, before) << "refused, but touched the folder";
                continue;
            }
            // Nothing but the save's own files goes, and only those a journal of this
            // table's save vouches for: its waiting table and pack, its journal.
            const bool ownJournal = journal == JournalKind::Begun || journal == JournalKind::Committed ||
                                    journal == JournalKind::CommitCut;
            for (const auto& [name, bytes] : before) {
                if (after.count(name)) continue;
                if (name == "a.$t$" && before.at("a.tbl") != after.at("a.tbl")) continue;  // renamed into place
                EXPECT_TRUE(name == "a.$j$" || name == "a.$p$" || name == "a.$t$") << name << " removed";
                if (name == "a.$p$") {
                    EXPECT_TRUE(ownJournal && rebuild) << "a.$p$ removed";
                }
                if (name == "a.$t$") {
                    EXPECT_TRUE(ownJournal) << "a.$t$ removed";
                }
                EXPECT_NE(bytes.rfind("-> ", 0), 0u) << name << ", a link, removed";
            }
            for (const auto& [name, bytes] : after) {
                if (name.rfind("elsewhere", 0) == 0) {
                    EXPECT_EQ(bytes, before.at(name)) << "a link's target changed";
                }
            }
            // With a journal of the save there, the pair that loads is a pair.
            if (ownJournal) {
                const auto pairPack = after.count("a.pp") ? std::optional<std::string>(after.at("a.pp")) : std::nullopt;
                EXPECT_TRUE(describes(tableLabel(after.at("a.tbl")), packLabel(pairPack)))
                    << "loads table " << tableLabel(after.at("a.tbl")) << " over pack " << packLabel(pairPack);
            }
            // A load goes on: nothing of the save is left to judge.
            EXPECT_EQ(after.count("a.$j$"), 0u) << "the journal stayed";
        }
    }
}

// What cannot be laid down as files here (the tests run as root, who reads every file):
// a journal that cannot be read, and files another copy holds, in every combination of
// the rest.
TEST(RecoveryDecisionTest, UnreadableOrHeldEvidenceDecidesNothing) {
    using archive::EntryEvidence;
    using archive::JournalEvidence;
    using archive::RecoveryAction;
    for (const EntryEvidence newPack : {EntryEvidence::Absent, EntryEvidence::Plain, EntryEvidence::Other})
    for (const EntryEvidence newTable : {EntryEvidence::Absent, EntryEvidence::Plain, EntryEvidence::Other})
    for (int flags = 0; flags < 16; ++flags) {
        archive::RecoveryEvidence evidence;
        evidence.newPack = newPack;
        evidence.newTable = newTable;
        evidence.newTableIsCommitted = flags & 1;
        evidence.tableIsCommitted = flags & 2;
        evidence.packIsCommitted = flags & 4;
        evidence.pairAsBegun = flags & 8;
        evidence.journal = JournalEvidence::Unreadable;
        EXPECT_EQ(archive::decideRecovery(evidence).action, RecoveryAction::Refuse);
        EXPECT_EQ(archive::decideRecovery(evidence).problem, archive::StoppedSaveProblem::JournalUnreadable);
        for (const JournalEvidence journal : {JournalEvidence::Absent, JournalEvidence::Committed, JournalEvidence::Begun}) {
            evidence.journal = journal;
            evidence.heldElsewhere = true;
            EXPECT_EQ(archive::decideRecovery(evidence).action, RecoveryAction::Wait);
            evidence.heldElsewhere = false;
        }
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

}  // namespace
