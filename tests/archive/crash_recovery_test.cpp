// Saves that stop half-way: the files a stopped save leaves, what loading the table
// makes of them (recoverInterruptedSave), and saves killed after every single file
// operation (through the fault seam), each followed by a load that must give the old
// archive or the new one, byte for byte, and by a save that must work.

#include "archive/table_file.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <thread>

#include "archive/archive_save.h"
#include "archive/codec.h"
#include "archive/save_journal.h"
#include "support/ArchiveBuilder.h"
#include "support/StoppedSave.h"
#include "platform/fault_injection.h"
#include "platform/file_status.h"
#include "platform/locked_file.h"

namespace {

using archive::Recovery;
using archive::TableImage;
using testsupport::Member;
using platform::faults::Kind;

namespace fs = std::filesystem;

using Members = std::vector<Member>;
using testsupport::Contents;
using testsupport::contentsOf;
using testsupport::readPair;

std::string describe(const Contents& contents) {
    if (!contents) return "<no archive>";
    std::string text;
    for (const auto& [name, bytes] : *contents) text += name + "(" + std::to_string(bytes.size()) + " bytes) ";
    return text;
}

// Names of the files of a save in the folder.
std::vector<std::string> tempFiles(const testsupport::TempFolder& dir) {
    std::vector<std::string> found;
    for (const std::string& name : dir.entries())
        if (name.find(".$p$") != std::string::npos || name.find(".$t$") != std::string::npos ||
            name.find(".$j$") != std::string::npos)
            found.push_back(name);
    return found;
}

// Every entry of the folder with its bytes (a link as "-> target").
std::map<std::string, std::string> snapshotOf(const testsupport::TempFolder& dir) {
    std::map<std::string, std::string> files;
    for (const std::string& name : dir.entries()) {
        const fs::path entry = dir.file(name);
        files[name] = fs::is_symlink(entry) ? "-> " + fs::read_symlink(entry).string() : testsupport::readFile(entry);
    }
    return files;
}

const Members kOld = {
    {"alpha.bmp", testsupport::patternBytes(3000, 1)},
    {"beta.x", testsupport::patternBytes(5000, 2)},
    {"zeta.wav", testsupport::patternBytes(700, 3)},
};
const Members kOther = {{"b.bmp", "bbb"}, {"c.bmp", testsupport::patternBytes(9000, 4)}};

class CrashRecoveryTest : public ::testing::Test {
public:
    ~CrashRecoveryTest() override { platform::faults::configure(nullptr); }

    std::string path(const std::string& name) const { return dir_.file(name); }

    // NAME.tbl and NAME.pp of `members`, the members behind a leading span.
    testsupport::BuiltArchive writePair(const std::string& name, const Members& members, bool lzss = true) {
        const testsupport::BuiltArchive built = testsupport::buildArchive(members, {"LEAD", {}, 0});
        testsupport::writePair(path(name), built, lzss);
        return built;
    }

    testsupport::ScopedMasks masks_;
    testsupport::TempFolder dir_;
};

// ---- The files a stopped save leaves ------------------------------------------------

using testsupport::StoppedSave;
using archive::SavePlan;
using Problem = archive::StoppedSaveProblem;

TEST_F(CrashRecoveryTest, LoadingActsOnlyOnWhatTheJournalProves) {
    const Members kNew = {{"alpha.bmp", "replaced"}, {"new.bmp", testsupport::patternBytes(4000, 7)}};
    // A table that the old pack still satisfies: what a save without pack rebuild writes.
    const Members kRenamed = {{"alpha.bmp", kOld[0].bytes}, {"beta.x", kOld[1].bytes}};
    // A table of another pack altogether, left by some earlier save.
    const Members kStale = {{"big.bin", testsupport::patternBytes(50000, 8)}};

    struct Case {
        const char* what;
        // Leaves a.tbl/a.pp and the files of a save as a stopped save (or something
        // else) would.
        std::function<void(CrashRecoveryTest&)> leave;
        Recovery expected;
        Contents loads;  // nullopt: a.tbl cannot be loaded
        std::vector<std::string> remaining;  // files of a save left afterwards
        Problem problem = Problem::None;     // with Unproven
    };
    auto built = [](const Members& members) { return testsupport::buildArchive(members, {"", {}, 0}); };
    auto tableBytes = [](const testsupport::BuiltArchive& archive) { return testsupport::encodeTable(archive.table, true); };
    auto renamedTable = [&] {
        testsupport::BuiltArchive archive = testsupport::buildArchive(kOld, {"LEAD", {}, 0});
        archive.table.markDeleted(archive.table.findByName("zeta.wav"));
        archive.table.sortAndReindex();
        archive.table.releaseRemoved(1);
        return testsupport::encodeTable(archive.table, false);
    };
    // A save of a.tbl that rebuilds the pack, up to its commit.
    auto committedRebuild = [&](CrashRecoveryTest& t) {
        return StoppedSave(t.path("a.tbl"), SavePlan::Rebuild)
            .begin()
            .writeNewPack(built(kNew).pack)
            .writeNewTable(tableBytes(built(kNew)))
            .commit();
    };
    const Case cases[] = {
        {"no files of a save", [](CrashRecoveryTest&) {}, Recovery::Nothing, contentsOf(kOld), {}},
        // Not committed: nothing was renamed, whatever the save got to write.
        {"stopped right after beginning its journal",
         [](CrashRecoveryTest& t) { StoppedSave(t.path("a.tbl"), SavePlan::Rebuild).begin(); }, Recovery::Discarded,
         contentsOf(kOld), {}},
        {"journal cut short at its creation", [](CrashRecoveryTest& t) { testsupport::writeFile(t.path("a.$j$"), "MoraPa"); },
         Recovery::Discarded, contentsOf(kOld), {}},
        {"journal created empty", [](CrashRecoveryTest& t) { testsupport::writeFile(t.path("a.$j$"), ""); },
         Recovery::Discarded, contentsOf(kOld), {}},
        {"stopped while writing the pack",
         [&](CrashRecoveryTest& t) {
             StoppedSave(t.path("a.tbl"), SavePlan::Rebuild).begin().writeNewPack(built(kNew).pack.substr(0, 100));
         },
         Recovery::Discarded, contentsOf(kOld), {}},
        {"stopped before its commit, both new files whole",
         [&](CrashRecoveryTest& t) {
             StoppedSave(t.path("a.tbl"), SavePlan::Rebuild)
                 .begin()
                 .writeNewPack(built(kNew).pack)
                 .writeNewTable(tableBytes(built(kNew)));
         },
         Recovery::Discarded, contentsOf(kOld), {}},
        // A power loss may keep the new table's entry and lose the new pack's.
        {"stopped before its commit, the new pack's entry lost",
         [&](CrashRecoveryTest& t) {
             StoppedSave(t.path("a.tbl"), SavePlan::Rebuild).begin().writeNewTable(tableBytes(built(kNew)));
         },
         Recovery::Discarded, contentsOf(kOld), {}},
        {"table-only save cut short while writing",
         [&](CrashRecoveryTest& t) {
             const std::string whole = renamedTable();
             StoppedSave(t.path("a.tbl"), SavePlan::KeepPack).begin().writeNewTable(whole.substr(0, whole.size() / 2));
         },
         Recovery::Discarded, contentsOf(kOld), {}},
        {"commit line cut short",
         [&](CrashRecoveryTest& t) {
             committedRebuild(t);
             const std::string journal = testsupport::readFile(t.path("a.$j$"));
             testsupport::writeFile(t.path("a.$j$"), journal.substr(0, journal.size() - 5));
         },
         Recovery::Discarded, contentsOf(kOld), {}},
        // Committed, but the new pack is still under its temporary name: its rename never
        // happened, and the table is renamed only after it.
        {"committed, stopped before the pack's rename", [&](CrashRecoveryTest& t) { committedRebuild(t); },
         Recovery::Discarded, contentsOf(kOld), {}},
        // Committed, the pack in place: the new table is proven and completes the pair.
        {"stopped between the two renames", [&](CrashRecoveryTest& t) { committedRebuild(t).renamePack(); },
         Recovery::Completed, contentsOf(kNew), {}},
        {"table-only save stopped before its rename",
         [&](CrashRecoveryTest& t) {
             StoppedSave(t.path("a.tbl"), SavePlan::KeepPack).begin().writeNewTable(renamedTable()).commit();
         },
         Recovery::Completed, contentsOf(kRenamed), {}},
        {"stopped after both renames, the journal left",
         [&](CrashRecoveryTest& t) { committedRebuild(t).renamePack().renameTable(); }, Recovery::Nothing,
         contentsOf(kNew), {}},
        {"table-only save stopped after its rename, the journal left",
         [&](CrashRecoveryTest& t) {
             StoppedSave(t.path("a.tbl"), SavePlan::KeepPack).begin().writeNewTable(renamedTable()).commit().renameTable();
         },
         Recovery::Nothing, contentsOf(kRenamed), {}},
        {"save under a new name stopped between the renames",
         [&](CrashRecoveryTest& t) {
             fs::remove(t.path("a.tbl"));
             fs::remove(t.path("a.pp"));
             committedRebuild(t).renamePack();
         },
         Recovery::Completed, contentsOf(kNew), {}},
        {"save under a new name stopped before the first rename",
         [&](CrashRecoveryTest& t) {
             fs::remove(t.path("a.tbl"));
             fs::remove(t.path("a.pp"));
             committedRebuild(t);
         },
         Recovery::Discarded, std::nullopt, {}},
        // Without a journal nothing is known of the save that left its files. Some saves
        // delete the pack before renaming the new one (an earlier version, other tools):
        // a waiting pack or table may be the only copy there is.
        {"a save without a journal stopped before its first rename",
         [&](CrashRecoveryTest& t) {
             testsupport::writeFile(t.path("a.$p$"), built(kNew).pack);
             testsupport::writeFile(t.path("a.$t$"), tableBytes(built(kNew)));
         },
         Recovery::Unproven, std::nullopt, {"a.$p$", "a.$t$"}, Problem::PackWithoutJournal},
        {"a save without a journal that deleted the pack and failed to rename the new one",
         [&](CrashRecoveryTest& t) {
             fs::remove(t.path("a.pp"));
             testsupport::writeFile(t.path("a.$p$"), built(kNew).pack);
             testsupport::writeFile(t.path("a.$t$"), tableBytes(built(kNew)));
         },
         Recovery::Unproven, std::nullopt, {"a.$p$", "a.$t$"}, Problem::PackWithoutJournal},
        {"a stale table waiting without a journal",
         [&](CrashRecoveryTest& t) { testsupport::writeFile(t.path("a.$t$"), tableBytes(built(kStale))); },
         Recovery::Unproven, std::nullopt, {"a.$t$"}, Problem::TableWithoutJournal},
        {"a foreign file named like the new table",
         [](CrashRecoveryTest& t) { testsupport::writeFile(t.path("a.$t$"), testsupport::patternBytes(3000, 99)); },
         Recovery::Unproven, std::nullopt, {"a.$t$"}, Problem::TableWithoutJournal},
        // The pack is not the one the journal proves, nor the one the save found.
        {"the pair restored from a backup after a save stopped between its renames",
         [&](CrashRecoveryTest& t) {
             const std::string oldPack = testsupport::readFile(t.path("a.pp"));
             committedRebuild(t).renamePack();
             testsupport::writeFile(t.path("a.pp"), oldPack);
         },
         Recovery::Unproven, std::nullopt, {"a.$j$", "a.$t$"}, Problem::PackNotAsCommitted},
        // A copy that keeps the write time (cp -a) of the pack as the save found it is
        // that pack: the old table describes it, and the waiting one goes.
        {"the old pack put back with its times after a save stopped between its renames",
         [&](CrashRecoveryTest& t) {
             fs::copy_file(t.path("a.pp"), t.path("backup"));
             const auto written = fs::last_write_time(t.path("a.pp"));
             committedRebuild(t).renamePack();
             fs::rename(t.path("backup"), t.path("a.pp"));
             fs::last_write_time(t.path("a.pp"), written);
         },
         Recovery::Discarded, contentsOf(kOld), {}},
        {"the pack changed in place after the save stopped",
         [&](CrashRecoveryTest& t) {
             committedRebuild(t).renamePack();
             std::string pack = testsupport::readFile(t.path("a.pp"));
             pack[pack.size() / 2] ^= 1;
             testsupport::writeFile(t.path("a.pp"), pack);
         },
         Recovery::Unproven, std::nullopt, {"a.$j$", "a.$t$"}, Problem::PackNotAsCommitted},
        {"another table waiting in place of the one the journal names",
         [&](CrashRecoveryTest& t) {
             committedRebuild(t).renamePack();
             testsupport::writeFile(t.path("a.$t$"), tableBytes(built(kStale)));
         },
         Recovery::Unproven, std::nullopt, {"a.$j$", "a.$t$"}, Problem::NewTableNotCommitted},
        // The new pack is in place; its table is gone (removed by hand, as "a temporary
        // file"), or a link stands in its place: the old table does not describe the pack.
        {"the waiting table removed after the pack's rename",
         [&](CrashRecoveryTest& t) {
             committedRebuild(t).renamePack();
             fs::remove(t.path("a.$t$"));
         },
         Recovery::Unproven, std::nullopt, {"a.$j$"}, Problem::NewTableMissing},
        {"the waiting table replaced by a link after the pack's rename",
         [&](CrashRecoveryTest& t) {
             committedRebuild(t).renamePack();
             fs::rename(t.path("a.$t$"), t.path("kept.tbl"));
             fs::create_symlink(t.path("kept.tbl"), t.path("a.$t$"));
         },
         Recovery::Unproven, std::nullopt, {"a.$j$", "a.$t$"}, Problem::NewTableMissing},
        {"a journal of another table's save",
         [&](CrashRecoveryTest& t) {
             testsupport::writeFile(t.path("a.$t$"), tableBytes(built(kNew)));
             StoppedSave(t.path("a.tbl"), SavePlan::KeepPack).begin("A.tbl").commit();
         },
         Recovery::Unproven, std::nullopt, {"a.$j$", "a.$t$"}, Problem::JournalOfAnotherTable},
        // On Linux a.TBL and a.tbl share a.$j$, a.$t$ and a.pp: a.TBL's stopped save,
        // every file of it proven, is still not a.tbl's to finish.
        {"a proven save of the table in another letter case",
         [&](CrashRecoveryTest& t) {
             StoppedSave(t.path("a.tbl"), SavePlan::Rebuild)
                 .begin("a.TBL")
                 .writeNewPack(built(kNew).pack)
                 .writeNewTable(tableBytes(built(kNew)))
                 .commit()
                 .renamePack();
         },
         Recovery::Unproven, std::nullopt, {"a.$j$", "a.$t$"}, Problem::JournalOfAnotherTable},
        // The journal names the pack as it was found, in its own letter case.
        {"a pair whose pack is spelt in capitals, stopped between the renames",
         [&](CrashRecoveryTest& t) {
             fs::rename(t.path("a.pp"), t.path("A.PP"));
             committedRebuild(t).renamePack();
         },
         Recovery::Completed, contentsOf(kNew), {}},
        // The Windows build names the pack as it asked for it (a.pp), whatever the letter
        // case of the file it found; the Linux build finds the same pack as A.PP.
        {"a pair whose pack is spelt in capitals, stopped between the renames by the Windows build",
         [&](CrashRecoveryTest& t) {
             fs::rename(t.path("a.pp"), t.path("A.PP"));
             StoppedSave(t.path("a.tbl"), SavePlan::Rebuild)
                 .begin("", "a.pp")
                 .writeNewPack(built(kNew).pack)
                 .writeNewTable(tableBytes(built(kNew)))
                 .commit("a.pp")
                 .renamePack();
         },
         Recovery::Completed, contentsOf(kNew), {}},
        {"a table-only save by the Windows build of a table whose pack is spelt in capitals",
         [&](CrashRecoveryTest& t) {
             fs::rename(t.path("a.pp"), t.path("A.PP"));
             StoppedSave(t.path("a.tbl"), SavePlan::KeepPack).begin("", "a.pp").writeNewTable(renamedTable()).commit("a.pp");
         },
         Recovery::Completed, contentsOf(kRenamed), {}},
        {"a table-only save of a table whose pack is spelt in capitals",
         [&](CrashRecoveryTest& t) {
             fs::rename(t.path("a.pp"), t.path("A.PP"));
             StoppedSave(t.path("a.tbl"), SavePlan::KeepPack).begin().writeNewTable(renamedTable()).commit();
         },
         Recovery::Completed, contentsOf(kRenamed), {}},
        // The new table describes no pack (there was none), but one has been put beside
        // it since: that pack is no part of the save.
        {"a pack put beside a table-only save of a table that had none",
         [&](CrashRecoveryTest& t) {
             fs::remove(t.path("a.pp"));
             StoppedSave(t.path("a.tbl"), SavePlan::KeepPack).begin().writeNewTable(renamedTable()).commit();
             testsupport::writeFile(t.path("a.pp"), built(kOld).pack);
         },
         Recovery::Unproven, std::nullopt, {"a.$j$", "a.$t$"}, Problem::PackNotAsCommitted},
        {"a new pack beside a journal of a table-only save",
         [&](CrashRecoveryTest& t) {
             StoppedSave(t.path("a.tbl"), SavePlan::KeepPack).begin().writeNewTable(renamedTable()).commit();
             testsupport::writeFile(t.path("a.$p$"), built(kNew).pack);
         },
         Recovery::Unproven, std::nullopt, {"a.$j$", "a.$p$", "a.$t$"}, Problem::StrayNewPack},
        {"the pack changed after a table-only save stopped",
         [&](CrashRecoveryTest& t) {
             StoppedSave(t.path("a.tbl"), SavePlan::KeepPack).begin().writeNewTable(renamedTable()).commit();
             testsupport::writeFile(t.path("a.pp"), built(kStale).pack);
         },
         Recovery::Unproven, std::nullopt, {"a.$j$", "a.$t$"}, Problem::PackNotAsCommitted},
        {"the pack changed after a save began, which never committed",
         [&](CrashRecoveryTest& t) {
             StoppedSave(t.path("a.tbl"), SavePlan::Rebuild).begin().writeNewTable(tableBytes(built(kNew)));
             testsupport::writeFile(t.path("a.pp"), built(kStale).pack);
         },
         Recovery::Unproven, std::nullopt, {"a.$j$", "a.$t$"}, Problem::PairChangedSinceSaveBegan},
        // The journal proves only the pack of this table, and only the pair it began over.
        {"a commit line that names another pack",
         [&](CrashRecoveryTest& t) {
             StoppedSave(t.path("a.tbl"), SavePlan::Rebuild)
                 .begin()
                 .writeNewPack(built(kNew).pack)
                 .writeNewTable(tableBytes(built(kNew)))
                 .commit("b.pp")
                 .renamePack();
         },
         Recovery::Unproven, std::nullopt, {"a.$j$", "a.$t$"}, Problem::PackNotAsCommitted},
        {"a save that began over another pack",
         [&](CrashRecoveryTest& t) {
             StoppedSave(t.path("a.tbl"), SavePlan::Rebuild).begin("", "b.pp").writeNewTable(tableBytes(built(kNew)));
         },
         Recovery::Unproven, std::nullopt, {"a.$j$", "a.$t$"}, Problem::PairChangedSinceSaveBegan},
        // Saves the earlier version left waiting: finished where its fingerprints of
        // whole files prove them; it recorded nothing of the pair it began over.
        {"a save of the earlier version stopped between the renames",
         [&](CrashRecoveryTest& t) {
             StoppedSave(t.path("a.tbl"), SavePlan::Rebuild)
                 .writeNewPack(built(kNew).pack)
                 .writeNewTable(tableBytes(built(kNew)))
                 .commitEarlier()
                 .renamePack();
         },
         Recovery::Completed, contentsOf(kNew), {}},
        {"a save of the earlier version stopped between the renames, its pack restored since",
         [&](CrashRecoveryTest& t) {
             const std::string oldPack = testsupport::readFile(t.path("a.pp"));
             StoppedSave(t.path("a.tbl"), SavePlan::Rebuild)
                 .writeNewPack(built(kNew).pack)
                 .writeNewTable(tableBytes(built(kNew)))
                 .commitEarlier()
                 .renamePack();
             testsupport::writeFile(t.path("a.pp"), oldPack);
         },
         Recovery::Unproven, std::nullopt, {"a.$j$", "a.$t$"}, Problem::PackNotAsCommitted},
        {"a save of the earlier version stopped after both renames, the journal left",
         [&](CrashRecoveryTest& t) {
             StoppedSave(t.path("a.tbl"), SavePlan::Rebuild)
                 .writeNewPack(built(kNew).pack)
                 .writeNewTable(tableBytes(built(kNew)))
                 .commitEarlier()
                 .renamePack()
                 .renameTable();
         },
         Recovery::Nothing, contentsOf(kNew), {}},
        {"a save of the earlier version of a table without a pack, stopped before its rename",
         [&](CrashRecoveryTest& t) {
             fs::remove(t.path("a.pp"));
             StoppedSave(t.path("a.tbl"), SavePlan::KeepPack)
                 .writeNewTable(testsupport::encodeTable(TableImage::newEmpty()))
                 .commitEarlier();
         },
         Recovery::Completed, contentsOf({}), {}},
        // The earlier version may have deleted the pack before renaming the new one:
        // what it left before its renames may be the only copy.
        {"a save of the earlier version under a new name stopped before its renames",
         [&](CrashRecoveryTest& t) {
             fs::remove(t.path("a.tbl"));
             fs::remove(t.path("a.pp"));
             StoppedSave(t.path("a.tbl"), SavePlan::Rebuild)
                 .writeNewPack(built(kNew).pack)
                 .writeNewTable(tableBytes(built(kNew)))
                 .commitEarlier();
         },
         Recovery::Unproven, std::nullopt, {"a.$j$", "a.$p$", "a.$t$"}, Problem::PairChangedSinceSaveBegan},
        // A save never makes its files links: a link at any of the names is not
        // followed, and tells nothing about a save.
        {"a link as the new pack beside a table waiting between the renames",
         [&](CrashRecoveryTest& t) {
             committedRebuild(t).renamePack();
             testsupport::writeFile(t.path("elsewhere"), "someone else's file");
             fs::create_symlink(t.path("elsewhere"), t.path("a.$p$"));
         },
         Recovery::Completed, contentsOf(kNew), {"a.$p$"}},
        {"a link as the new table to a whole table elsewhere",
         [&](CrashRecoveryTest& t) {
             testsupport::writeFile(t.path("other.tbl"), tableBytes(built(kNew)));
             fs::create_symlink(t.path("other.tbl"), t.path("a.$t$"));
         },
         Recovery::Nothing, contentsOf(kOld), {"a.$t$"}},
        // A file of a save in another letter case is the save of another table (A.tbl
        // beside a.tbl on Linux), never one of a.tbl's.
        {"files of a save in another letter case belong to another table",
         [&](CrashRecoveryTest& t) { testsupport::writeFile(t.path("A.$T$"), tableBytes(built(kNew))); }, Recovery::Nothing,
         contentsOf(kOld), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir_.path());
        fs::create_directory(dir_.path());
        writePair("a.tbl", kOld);
        c.leave(*this);
        const auto before = snapshotOf(dir_);

        const archive::RecoveryResult recovery = archive::recoverStoppedSave(path("a.tbl"));
        EXPECT_EQ(recovery.outcome, c.expected);
        EXPECT_EQ(recovery.problem, c.problem);
        EXPECT_EQ(tempFiles(dir_), c.remaining);
        if (c.expected == Recovery::Unproven) {
            // Nothing touched, and loading says so, naming the file in the way: the file
            // that may be the only copy, the journal, or the pack that does not fit.
            const std::map<Problem, std::string> fileOf = {
                {Problem::PackWithoutJournal, "a.$p$"},   {Problem::StrayNewPack, "a.$p$"},
                {Problem::TableWithoutJournal, "a.$t$"},  {Problem::NewTableNotCommitted, "a.$t$"},
                {Problem::NewTableMissing, "a.$t$"},      {Problem::JournalUnreadable, "a.$j$"},
                {Problem::JournalDamaged, "a.$j$"},       {Problem::JournalOfAnotherTable, "a.$j$"},
                {Problem::PackNotAsCommitted, "a.pp"},    {Problem::PairChangedSinceSaveBegan, "a.pp"},
            };
            EXPECT_EQ(recovery.file, path(fileOf.at(c.problem)));
            EXPECT_EQ(recovery.file, archive::fileOfProblem(c.problem, path("a.tbl")));
            EXPECT_EQ(snapshotOf(dir_), before);
            const archive::LoadResult refused = archive::loadTableFile(path("a.tbl"), testsupport::codec());
            ASSERT_TRUE(refused.failure);
            EXPECT_EQ(*refused.failure, (archive::Failure{archive::ErrorCode::SaveUnproven, archive::Operation::OpenFile}));
            EXPECT_EQ(refused.failure->problem, c.problem);
            EXPECT_EQ(snapshotOf(dir_), before);
            // Nor does a save over it write anything; it says why, as loading does.
            TableImage empty = TableImage::newEmpty();
            const archive::MaybeFailure saved =
                archive::saveArchive(testsupport::codec(), empty, path("a.tbl"), "", archive::SaveOptions());
            ASSERT_TRUE(saved);
            EXPECT_EQ(*saved, (archive::Failure{archive::ErrorCode::SaveUnproven, archive::Operation::SaveFile}));
            EXPECT_EQ(saved->problem, c.problem);
            EXPECT_EQ(snapshotOf(dir_), before);
            continue;
        }
        const Contents loaded = readPair(path("a.tbl"));
        EXPECT_EQ(describe(loaded), describe(c.loads));
        EXPECT_TRUE(loaded == c.loads);
        // Nothing is left to do the second time.
        EXPECT_EQ(archive::recoverInterruptedSave(path("a.tbl")), Recovery::Nothing);
    }
}

// The journal, not the codec settings, decides: a proven table is put in place also
// while the settings cannot read it (the user starts without the game's codes), and
// loading then fails on the table as it would on any table of the game.
TEST_F(CrashRecoveryTest, CodecSettingsDoNotDecide) {
    writePair("a.tbl", kOld);
    const testsupport::BuiltArchive fresh = testsupport::buildArchive({{"new.bmp", "new"}}, {"", {}, 0});
    StoppedSave(path("a.tbl"), SavePlan::Rebuild)
        .begin()
        .writeNewPack(fresh.pack)
        .writeNewTable(testsupport::encodeTable(fresh.table, true))
        .commit()
        .renamePack();
    const archive::CodecSettings written = testsupport::codec().settings();

    testsupport::codec().settings().masks.LengthCode ^= 0x00FF0000u;
    EXPECT_EQ(archive::recoverInterruptedSave(path("a.tbl")), Recovery::Completed);
    EXPECT_FALSE(fs::exists(path("a.$t$")));
    EXPECT_TRUE(archive::loadTableFile(path("a.tbl"), testsupport::codec()).failure);

    testsupport::codec().settings() = written;
    EXPECT_TRUE(readPair(path("a.tbl")) == contentsOf({{"new.bmp", "new"}}));
}

// A save stopped between its renames whose proven new table cannot be put in place:
// the old table may not describe the new pack, so loading refuses it and says why,
// leaving everything as it is; once the rename can happen, loading completes the save.
TEST_F(CrashRecoveryTest, StoppedSaveThatCannotBeFinishedIsNotLoaded) {
    struct Case {
        const char* what;
        std::function<void(CrashRecoveryTest&)> block;
        std::function<void(CrashRecoveryTest&)> unblock;
        int systemError;
    };
    const Case cases[] = {
        {"the table replaced by a folder with something in it",
         [](CrashRecoveryTest& t) {
             fs::remove(t.path("a.tbl"));
             fs::create_directories(t.path("a.tbl/inside"));
         },
         [](CrashRecoveryTest& t) { fs::remove_all(t.path("a.tbl")); }, EISDIR},
        {"the rename refused",
         [](CrashRecoveryTest&) { platform::faults::configure("fail:rename:1:EACCES,fail:rename:2:EACCES,fail:rename:3:EACCES"); },
         [](CrashRecoveryTest&) { platform::faults::configure(nullptr); }, EACCES},
    };
    const testsupport::BuiltArchive fresh = testsupport::buildArchive(kOther, {"", {}, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir_.path());
        fs::create_directory(dir_.path());
        writePair("a.tbl", kOld);
        const std::string newTable = testsupport::encodeTable(fresh.table, true);
        StoppedSave(path("a.tbl"), SavePlan::Rebuild)
            .begin()
            .writeNewPack(fresh.pack)
            .writeNewTable(newTable)
            .commit()
            .renamePack();
        c.block(*this);

        const archive::LoadResult loaded = archive::loadTableFile(path("a.tbl"), testsupport::codec());
        ASSERT_TRUE(loaded.failure);
        EXPECT_EQ(*loaded.failure, (archive::Failure{archive::ErrorCode::SaveUnfinished, archive::Operation::OpenFile}));
        EXPECT_EQ(loaded.failure->path, path("a.tbl"));
        EXPECT_EQ(loaded.failure->systemError, c.systemError);
        EXPECT_EQ(archive::recoverInterruptedSave(path("a.tbl")), Recovery::Pending);
        // A save over it stops before it writes anything, and says why.
        TableImage other = TableImage::newEmpty();
        const archive::MaybeFailure saved =
            archive::saveArchive(testsupport::codec(), other, path("a.tbl"), "", archive::SaveOptions());
        EXPECT_EQ(saved, (archive::Failure{archive::ErrorCode::SaveUnfinished, archive::Operation::SaveFile}));
        EXPECT_EQ(testsupport::readFile(path("a.$t$")), newTable);
        EXPECT_EQ(testsupport::readFile(path("a.pp")), fresh.pack);
        EXPECT_TRUE(fs::exists(path("a.$j$")));

        c.unblock(*this);
        EXPECT_TRUE(readPair(path("a.tbl")) == contentsOf(kOther));
        EXPECT_TRUE(tempFiles(dir_).empty());
    }
}

// Files of a save that another running copy holds belong to a save in progress; the
// table it is replacing is not touched either.
TEST_F(CrashRecoveryTest, FilesHeldByAnotherCopyAreLeftAlone) {
    const testsupport::BuiltArchive fresh = testsupport::buildArchive({{"new.bmp", "new"}}, {"", {}, 0});
    for (const std::string held : {"a.$j$", "a.$t$", "a.$p$", "a.tbl"}) {
        SCOPED_TRACE(held);
        fs::remove_all(dir_.path());
        fs::create_directory(dir_.path());
        writePair("a.tbl", kOld);
        const bool betweenRenames = held != "a.$p$";
        StoppedSave save(path("a.tbl"), SavePlan::Rebuild);
        save.begin().writeNewPack(fresh.pack).writeNewTable(testsupport::encodeTable(fresh.table, true)).commit();
        if (betweenRenames) save.renamePack();
        const std::string tableBefore = testsupport::readFile(path("a.tbl"));
        platform::LockedFile holder = platform::LockedFile::openForReading(path(held));
        ASSERT_TRUE(holder.isOpen());

        EXPECT_EQ(archive::recoverInterruptedSave(path("a.tbl")), Recovery::Busy);
        EXPECT_EQ(testsupport::readFile(path("a.tbl")), tableBefore);
        EXPECT_TRUE(fs::exists(path("a.$t$")));
        // A reader never reads past a save or recovery in progress: not the table the
        // other copy may be about to replace.
        const archive::LoadResult refused = archive::loadTableFile(path("a.tbl"), testsupport::codec());
        ASSERT_TRUE(refused.failure);
        EXPECT_EQ(*refused.failure, (archive::Failure{archive::ErrorCode::TableOpen, archive::Operation::OpenFile}));
        EXPECT_EQ(refused.failure->systemError, EWOULDBLOCK);
        holder.close();
        EXPECT_NE(archive::recoverInterruptedSave(path("a.tbl")), Recovery::Busy);
        EXPECT_TRUE(tempFiles(dir_).empty());
    }
}

// Another program renames its own file onto the table while the recovery, holding
// the table, judges the stopped save (advisory locks bind only this program): the new
// table is not put in place of that file, and loading says the save is unfinished.
TEST_F(CrashRecoveryTest, AFileAnotherProgramPutsAtTheTableMeanwhileIsNotReplaced) {
    writePair("a.tbl", kOld);
    const testsupport::BuiltArchive fresh = testsupport::buildArchive(kOther, {"", {}, 0});
    StoppedSave(path("a.tbl"), SavePlan::Rebuild)
        .begin()
        .writeNewPack(fresh.pack)
        .writeNewTable(testsupport::encodeTable(fresh.table, true))
        .commit()
        .renamePack();
    // The recovery holds the table, the journal and the waiting table (its first three
    // opens), then reads and renames.
    const std::string paused = path("../" + fs::path(dir_.path()).filename().string() + ".paused");
    platform::faults::configure(("pause:open:3:" + paused).c_str());
    archive::RecoveryResult recovery;
    std::atomic<bool> done{false};
    std::thread recovering([&] {
        recovery = archive::recoverStoppedSave(path("a.tbl"));
        done = true;
    });
    while (!fs::exists(paused) && !done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(fs::exists(paused)) << "the recovery ended before its third open";
    if (fs::exists(paused)) {
        testsupport::writeFile(path("theirs"), "their table");
        fs::rename(path("theirs"), path("a.tbl"));
        fs::remove(paused);
    }
    recovering.join();
    platform::faults::configure(nullptr);

    EXPECT_EQ(recovery.outcome, Recovery::Pending);
    EXPECT_EQ(recovery.error, platform::kReplacedMeanwhile);
    EXPECT_EQ(testsupport::readFile(path("a.tbl")), "their table");
    EXPECT_TRUE(fs::exists(path("a.$t$")));
    EXPECT_TRUE(fs::exists(path("a.$j$")));
}

// A journal is a few lines: a file of gigabytes at its name (a disk image, say) is read
// no further than a journal goes, and is no journal.
TEST_F(CrashRecoveryTest, AHugeFileAtTheJournalsNameIsReadNoFurtherThanAJournalGoes) {
    writePair("a.tbl", kOld);
    StoppedSave(path("a.tbl"), SavePlan::Rebuild).begin();
    fs::resize_file(path("a.$j$"), std::uintmax_t(1) << 30);  // sparse: costs no disk
    platform::faults::configure("");
    const archive::RecoveryResult recovery = archive::recoverStoppedSave(path("a.tbl"));
    const unsigned long reads = platform::faults::operations(Kind::Read);
    platform::faults::configure(nullptr);
    EXPECT_EQ(recovery.outcome, Recovery::Unproven);
    EXPECT_EQ(recovery.problem, Problem::JournalDamaged);
    EXPECT_LE(reads, 8u);
    EXPECT_EQ(fs::file_size(path("a.$j$")), std::uintmax_t(1) << 30);
}

// ---- Saves killed after each file operation ------------------------------------------

struct SaveScenario {
    const char* what;
    const char* target;
    // The pairs on disk before the save.
    std::function<void(CrashRecoveryTest&)> disk;
    // Loads the source and makes the changes; the table then goes to saveArchive.
    std::function<TableImage(const testsupport::TempFolder&)> edit;
    Contents before;  // the target before the save (nullopt: none)
    Contents after;   // the target after it
};

// The source table a.tbl with alpha.bmp replaced and new.bmp added through staged
// files, as adding files leaves it.
TableImage addTwoFiles(const testsupport::TempFolder& dir) {
    archive::LoadResult loaded = archive::loadTableFile(dir.file("a.tbl"), testsupport::codec());
    EXPECT_FALSE(loaded.failure);
    TableImage table = std::move(loaded.table);
    fs::create_directories(dir.file("Temp"));
    const std::pair<const char*, std::string> files[] = {{"alpha.bmp", "replacement"},
                                                         {"new.bmp", testsupport::patternBytes(4500, 9)}};
    int number = 0;
    for (const auto& [name, bytes] : files) {
        const std::string staged = dir.file("Temp/Te0000" + std::to_string(number++) + ".$$$");
        testsupport::writeFile(staged, bytes);
        int index = table.findByName(name);
        if (index < 0) {
            EXPECT_TRUE(table.grow());
            index = table.append(name);
        }
        table.setPackOffset(index, 0);
        table.setStoredLength(index, std::uint32_t(bytes.size()));
        table.setStagedPath(index, staged);
        table.sortAndReindex();
    }
    return table;
}

const Contents kAdded = contentsOf({{"alpha.bmp", "replacement"},
                        {"beta.x", kOld[1].bytes},
                        {"new.bmp", testsupport::patternBytes(4500, 9)},
                        {"zeta.wav", kOld[2].bytes}});

const SaveScenario kScenarios[] = {
    {"save with pack rebuild", "a.tbl", [](CrashRecoveryTest&) {}, addTwoFiles, contentsOf(kOld), kAdded},
    {"save without pack rebuild", "a.tbl", [](CrashRecoveryTest&) {},
     [](const testsupport::TempFolder& dir) {
         archive::LoadResult loaded = archive::loadTableFile(dir.file("a.tbl"), testsupport::codec());
         TableImage table = std::move(loaded.table);
         const int zeta = table.findByName("zeta.wav");
         if (zeta >= 0) {
             table.markDeleted(zeta);
             table.sortAndReindex();
             table.releaseRemoved(1);
         }
         EXPECT_FALSE(archive::packRebuildNeeded(table, dir.file("a.tbl"), dir.file("a.tbl"), table.minPackOffset()));
         return table;
     },
     contentsOf(kOld), contentsOf({kOld[0], kOld[1]})},
    {"save as over another pair", "b.tbl", [](CrashRecoveryTest& t) { t.writePair("b.tbl", kOther, false); }, addTwoFiles,
     contentsOf(kOther), kAdded},
    {"save as under a new name", "b.tbl", [](CrashRecoveryTest&) {}, addTwoFiles, std::nullopt, kAdded},
};

// Kill points of one save: "KIND:N" for every operation it makes, and torn writes
// (half the bytes written, then the kill) for every write.
std::vector<std::string> killPoints(const SaveScenario& scenario,
                                    const std::function<void()>& prepare, const testsupport::TempFolder& dir) {
    prepare();
    TableImage table = scenario.edit(dir);
    archive::SaveOptions options;
    options.minOffset = table.minPackOffset();
    platform::faults::configure("");
    EXPECT_FALSE(archive::saveArchive(testsupport::codec(), table, dir.file(scenario.target), dir.file("a.tbl"), options));
    std::vector<std::string> points;
    const std::pair<Kind, const char*> kinds[] = {{Kind::Open, "open"},     {Kind::Read, "read"},
                                                  {Kind::Write, "write"},   {Kind::Fsync, "fsync"},
                                                  {Kind::Rename, "rename"}, {Kind::Unlink, "unlink"},
                                                  {Kind::Copy, "copy"}};
    for (const auto& [kind, name] : kinds) {
        const unsigned long count = platform::faults::operations(kind);
        for (unsigned long n = 1; n <= count; ++n) {
            points.push_back(std::string("kill:") + name + ":" + std::to_string(n));
            if (kind == Kind::Write)
                points.push_back(std::string("short:write:") + std::to_string(n) + ",kill:write:" + std::to_string(n));
        }
    }
    platform::faults::configure(nullptr);
    return points;
}

TEST_F(CrashRecoveryTest, SaveKilledAfterAnyOperationLosesNothing) {
    int runs = 0;
    for (const SaveScenario& scenario : kScenarios) {
        SCOPED_TRACE(scenario.what);
        auto prepare = [&] {
            fs::remove_all(dir_.path());
            fs::create_directory(dir_.path());
            writePair("a.tbl", kOld);
            scenario.disk(*this);
        };
        const std::vector<std::string> points = killPoints(scenario, prepare, dir_);
        ASSERT_GE(points.size(), 5u);
        for (const std::string& point : points) {
            SCOPED_TRACE(point);
            prepare();
            const std::string sourceTable = testsupport::readFile(path("a.tbl"));
            const std::string sourcePack = testsupport::readFile(path("a.pp"));
            TableImage table = scenario.edit(dir_);
            archive::SaveOptions options;
            options.minOffset = table.minPackOffset();
            EXPECT_EXIT(
                {
                    platform::faults::configure(point.c_str());
                    archive::saveArchive(testsupport::codec(), table, path(scenario.target), path("a.tbl"), options);
                    std::exit(0);
                },
                ::testing::KilledBySignal(SIGKILL), "");
            ++runs;

            // Loading gives the old archive or the new one, never a mix.
            const Contents loaded = readPair(path(scenario.target));
            EXPECT_TRUE(loaded == scenario.before || loaded == scenario.after) << describe(loaded);
            EXPECT_TRUE(tempFiles(dir_).empty());
            if (std::string(scenario.target) != "a.tbl") {
                EXPECT_EQ(testsupport::readFile(path("a.tbl")), sourceTable);
                EXPECT_EQ(testsupport::readFile(path("a.pp")), sourcePack);
            }

            // The next save works, from whichever archive is there.
            TableImage again = scenario.edit(dir_);
            archive::SaveOptions againOptions;
            againOptions.minOffset = again.minPackOffset();
            ASSERT_FALSE(archive::saveArchive(testsupport::codec(), again, path(scenario.target), path("a.tbl"), againOptions));
            EXPECT_EQ(describe(readPair(path(scenario.target))), describe(scenario.after));
            EXPECT_TRUE(readPair(path(scenario.target)) == scenario.after);
        }
    }
    EXPECT_GT(runs, 40);
}

// A save stopped between its renames, and then a second save of the pair that
// stops after writing its new pack: the second save finishes the first one before
// it begins, so the first one's table is never taken for the second one's pack.
TEST_F(CrashRecoveryTest, NextSaveFinishesAStoppedOneFirst) {
    writePair("a.tbl", kOld);
    const testsupport::BuiltArchive first = testsupport::buildArchive(kOther, {"", {}, 0});
    StoppedSave(path("a.tbl"), SavePlan::Rebuild)
        .begin()
        .writeNewPack(first.pack)
        .writeNewTable(testsupport::encodeTable(first.table, true))
        .commit()
        .renamePack();

    // A new archive written over a.tbl, killed once its new pack is synced.
    TableImage fresh = TableImage::newEmpty();
    fs::create_directories(path("Temp"));
    testsupport::writeFile(path("Temp/Te00000.$$$"), "fresh");
    ASSERT_TRUE(fresh.grow());
    const int index = fresh.append("fresh.bmp");
    fresh.setStoredLength(index, 5);
    fresh.setStagedPath(index, path("Temp/Te00000.$$$"));
    fresh.sortAndReindex();
    EXPECT_EXIT(
        {
            // The recovery's folder syncs after its rename and after removing the
            // journal; the new journal and its folder entry; then the new pack.
            platform::faults::configure("kill:fsync:5");
            archive::saveArchive(testsupport::codec(), fresh, path("a.tbl"), "", archive::SaveOptions());
            std::exit(0);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    EXPECT_TRUE(fs::exists(path("a.$p$")));
    EXPECT_TRUE(readPair(path("a.tbl")) == contentsOf(kOther));
}

}  // namespace
