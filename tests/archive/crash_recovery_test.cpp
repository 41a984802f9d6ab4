// Saves that stop half-way: the files a stopped save leaves, what loading the table
// makes of them (recoverInterruptedSave), and saves killed after every single file
// operation (through the fault seam), each followed by a load that must give the old
// archive or the new one, byte for byte, and by a save that must work.

#include "archive/table_file.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>

#include "archive/archive_save.h"
#include "archive/codec.h"
#include "support/ArchiveBuilder.h"
#include "platform/fault_injection.h"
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

// Names of the temporary files of a save in the folder.
std::vector<std::string> tempFiles(const testsupport::TempFolder& dir) {
    std::vector<std::string> found;
    for (const std::string& name : dir.entries())
        if (name.find(".$p$") != std::string::npos || name.find(".$t$") != std::string::npos) found.push_back(name);
    return found;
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

TEST_F(CrashRecoveryTest, LoadingFinishesOrUndoesAStoppedSave) {
    const Members kNew = {{"alpha.bmp", "replaced"}, {"new.bmp", testsupport::patternBytes(4000, 7)}};
    // A table that the old pack still satisfies: what a save without pack rebuild writes.
    const Members kRenamed = {{"alpha.bmp", kOld[0].bytes}, {"beta.x", kOld[1].bytes}};

    struct Case {
        const char* what;
        // Leaves a.tbl/a.pp and the temporary files as a stopped save would.
        std::function<void(CrashRecoveryTest&)> leave;
        Recovery expected;
        Contents loads;  // nullopt: a.tbl cannot be loaded
        std::vector<std::string> remaining;  // temporary files left afterwards
    };
    auto newFiles = [&](CrashRecoveryTest&) { return testsupport::buildArchive(kNew, {"", {}, 0}); };
    auto tableBytes = [](const testsupport::BuiltArchive& built) { return testsupport::encodeTable(built.table, true); };
    const Case cases[] = {
        {"no temporary files", [](CrashRecoveryTest&) {}, Recovery::Nothing, contentsOf(kOld), {}},
        {"stopped before the first rename",
         [&](CrashRecoveryTest& t) {
             const auto built = newFiles(t);
             testsupport::writeFile(t.path("a.$p$"), built.pack);
             testsupport::writeFile(t.path("a.$t$"), tableBytes(built));
         },
         Recovery::Discarded, contentsOf(kOld), {}},
        {"stopped while writing the table, after the pack",
         [&](CrashRecoveryTest& t) {
             const auto built = newFiles(t);
             testsupport::writeFile(t.path("a.$p$"), built.pack);
             testsupport::writeFile(t.path("a.$t$"), tableBytes(built).substr(0, 9));
         },
         Recovery::Discarded, contentsOf(kOld), {}},
        {"stopped while writing the pack",
         [&](CrashRecoveryTest& t) { testsupport::writeFile(t.path("a.$p$"), newFiles(t).pack.substr(0, 100)); },
         Recovery::Discarded, contentsOf(kOld), {}},
        {"stopped between the two renames",
         [&](CrashRecoveryTest& t) {
             const auto built = newFiles(t);
             testsupport::writeFile(t.path("a.pp"), built.pack);
             testsupport::writeFile(t.path("a.$t$"), tableBytes(built));
         },
         Recovery::Completed, contentsOf(kNew), {}},
        {"table-only save stopped before its rename",
         [&](CrashRecoveryTest& t) {
             testsupport::BuiltArchive built = testsupport::buildArchive(kOld, {"LEAD", {}, 0});
             built.table.markDeleted(built.table.findByName("zeta.wav"));
             built.table.sortAndReindex();
             built.table.releaseRemoved(1);
             testsupport::writeFile(t.path("a.$t$"), testsupport::encodeTable(built.table, false));
         },
         Recovery::Completed, contentsOf(kRenamed), {}},
        {"table-only save cut short while writing",
         [&](CrashRecoveryTest& t) {
             const std::string whole = testsupport::encodeTable(testsupport::buildArchive(kRenamed, {"LEAD", {}, 0}).table, false);
             testsupport::writeFile(t.path("a.$t$"), whole.substr(0, whole.size() / 2));
         },
         Recovery::Discarded, contentsOf(kOld), {}},
        {"table-only save that wrote nothing yet",
         [](CrashRecoveryTest& t) { testsupport::writeFile(t.path("a.$t$"), ""); }, Recovery::Discarded, contentsOf(kOld), {}},
        {"a foreign file named like the new table",
         [](CrashRecoveryTest& t) { testsupport::writeFile(t.path("a.$t$"), testsupport::patternBytes(3000, 99)); },
         Recovery::Discarded, contentsOf(kOld), {}},
        {"save under a new name stopped between the renames",
         [&](CrashRecoveryTest& t) {
             fs::remove(t.path("a.tbl"));
             const auto built = newFiles(t);
             testsupport::writeFile(t.path("a.pp"), built.pack);
             testsupport::writeFile(t.path("a.$t$"), tableBytes(built));
         },
         Recovery::Completed, contentsOf(kNew), {}},
        {"save under a new name stopped before the first rename",
         [&](CrashRecoveryTest& t) {
             fs::remove(t.path("a.tbl"));
             fs::remove(t.path("a.pp"));
             const auto built = newFiles(t);
             testsupport::writeFile(t.path("a.$p$"), built.pack);
             testsupport::writeFile(t.path("a.$t$"), tableBytes(built));
         },
         Recovery::Discarded, std::nullopt, {}},
        // A save never makes its temporary files links: a link at either name is not
        // followed, and tells nothing about a save.
        {"a link as the new pack beside a table waiting between the renames",
         [&](CrashRecoveryTest& t) {
             const auto built = newFiles(t);
             testsupport::writeFile(t.path("a.pp"), built.pack);
             testsupport::writeFile(t.path("a.$t$"), tableBytes(built));
             testsupport::writeFile(t.path("elsewhere"), "someone else's file");
             fs::create_symlink(t.path("elsewhere"), t.path("a.$p$"));
         },
         Recovery::Completed, contentsOf(kNew), {"a.$p$"}},
        {"a link as the new table to a whole table elsewhere",
         [&](CrashRecoveryTest& t) {
             testsupport::writeFile(t.path("other.tbl"), tableBytes(newFiles(t)));
             fs::create_symlink(t.path("other.tbl"), t.path("a.$t$"));
         },
         Recovery::Nothing, contentsOf(kOld), {"a.$t$"}},
        // A temporary file in another letter case is the save of another table (A.tbl
        // beside a.tbl on Linux), never one of a.tbl's.
        {"temporary files in another letter case belong to another table",
         [&](CrashRecoveryTest& t) {
             const auto built = newFiles(t);
             testsupport::writeFile(t.path("A.$T$"), tableBytes(built));
         },
         Recovery::Nothing, contentsOf(kOld), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir_.path());
        fs::create_directory(dir_.path());
        writePair("a.tbl", kOld);
        c.leave(*this);

        EXPECT_EQ(archive::recoverInterruptedSave(path("a.tbl")), c.expected);
        EXPECT_EQ(tempFiles(dir_), c.remaining);
        const Contents loaded = readPair(path("a.tbl"));
        EXPECT_EQ(describe(loaded), describe(c.loads));
        EXPECT_TRUE(loaded == c.loads);
        // Nothing is left to do the second time.
        EXPECT_EQ(archive::recoverInterruptedSave(path("a.tbl")), Recovery::Nothing);
    }
}

// Codec settings other than the ones the pair was written with: neither the old table
// nor NAME.$t$ loads, and nothing is decided until the right settings are back.
TEST_F(CrashRecoveryTest, OtherCodecSettingsDecideNothing) {
    writePair("a.tbl", kOld);
    const testsupport::BuiltArchive fresh = testsupport::buildArchive({{"new.bmp", "new"}}, {"", {}, 0});
    testsupport::writeFile(path("a.pp"), fresh.pack);
    testsupport::writeFile(path("a.$t$"), testsupport::encodeTable(fresh.table, true));
    const archive::CodecSettings written = archive::codecSettings();

    archive::codecSettings().masks.LengthCode ^= 0x00FF0000u;
    EXPECT_EQ(archive::recoverInterruptedSave(path("a.tbl")), Recovery::Nothing);
    EXPECT_TRUE(fs::exists(path("a.$t$")));

    archive::codecSettings() = written;
    EXPECT_EQ(archive::recoverInterruptedSave(path("a.tbl")), Recovery::Completed);
    EXPECT_TRUE(readPair(path("a.tbl")) == contentsOf({{"new.bmp", "new"}}));
}

// A whole table always completes the pair, however its body ends: with a body code,
// the decoder leaves a final partial word masked, and the items in it come out wrong.
TEST_F(CrashRecoveryTest, EveryWholeTableIsPutInPlace) {
    int partialWords = 0;
    for (int count = 1; count <= 12; ++count) {
        for (const bool lzss : {true, false}) {
            SCOPED_TRACE(::testing::Message() << count << " members, " << (lzss ? "LZSS" : "literal"));
            fs::remove_all(dir_.path());
            fs::create_directory(dir_.path());
            writePair("a.tbl", kOld);
            Members members;
            for (int i = 0; i < count; ++i)
                members.push_back({"m" + std::to_string(i * 7919 % 1000) + ".bmp", testsupport::patternBytes(i * 13 + 1, i)});
            const testsupport::BuiltArchive built = testsupport::buildArchive(members, {"", {}, 0});
            const std::string table = testsupport::encodeTable(built.table, lzss);
            partialWords += (table.size() - 4) % 4 != 0;
            testsupport::writeFile(path("a.pp"), built.pack);
            testsupport::writeFile(path("a.$t$"), table);

            EXPECT_EQ(archive::recoverInterruptedSave(path("a.tbl")), Recovery::Completed);
            const Contents loaded = readPair(path("a.tbl"));
            ASSERT_TRUE(loaded);
            EXPECT_EQ(loaded->size(), members.size());
        }
    }
    EXPECT_GT(partialWords, 0);
}

// A save stopped between its renames whose whole new table cannot be put in place:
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
         [](CrashRecoveryTest&) { platform::faults::configure("fail:rename:1:EACCES,fail:rename:2:EACCES"); },
         [](CrashRecoveryTest&) { platform::faults::configure(nullptr); }, EACCES},
    };
    const testsupport::BuiltArchive fresh = testsupport::buildArchive(kOther, {"", {}, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir_.path());
        fs::create_directory(dir_.path());
        writePair("a.tbl", kOld);
        testsupport::writeFile(path("a.pp"), fresh.pack);
        const std::string newTable = testsupport::encodeTable(fresh.table, true);
        testsupport::writeFile(path("a.$t$"), newTable);
        c.block(*this);

        const archive::LoadResult loaded = archive::loadTableFile(path("a.tbl"));
        ASSERT_TRUE(loaded.failure);
        EXPECT_EQ(*loaded.failure, (archive::Failure{archive::ErrorCode::SaveUnfinished, archive::Operation::OpenFile}));
        EXPECT_EQ(loaded.failure->path, path("a.tbl"));
        EXPECT_EQ(loaded.failure->systemError, c.systemError);
        EXPECT_EQ(archive::recoverInterruptedSave(path("a.tbl")), Recovery::Pending);
        EXPECT_EQ(testsupport::readFile(path("a.$t$")), newTable);
        EXPECT_EQ(testsupport::readFile(path("a.pp")), fresh.pack);

        c.unblock(*this);
        EXPECT_TRUE(readPair(path("a.tbl")) == contentsOf(kOther));
        EXPECT_TRUE(tempFiles(dir_).empty());
    }
}

// Temporary files that another running copy holds belong to a save in progress;
// the table it is replacing is not touched either.
TEST_F(CrashRecoveryTest, FilesHeldByAnotherCopyAreLeftAlone) {
    const testsupport::BuiltArchive fresh = testsupport::buildArchive({{"new.bmp", "new"}}, {"", {}, 0});
    for (const std::string held : {"a.$t$", "a.$p$", "a.tbl"}) {
        SCOPED_TRACE(held);
        fs::remove_all(dir_.path());
        fs::create_directory(dir_.path());
        writePair("a.tbl", kOld);
        if (held != "a.$p$") {
            // Between the renames of the other copy's save.
            testsupport::writeFile(path("a.pp"), fresh.pack);
        } else {
            testsupport::writeFile(path("a.$p$"), fresh.pack);
        }
        testsupport::writeFile(path("a.$t$"), testsupport::encodeTable(fresh.table, true));
        const std::string tableBefore = testsupport::readFile(path("a.tbl"));
        platform::LockedFile holder = platform::LockedFile::openForReading(path(held));
        ASSERT_TRUE(holder.isOpen());

        EXPECT_EQ(archive::recoverInterruptedSave(path("a.tbl")), Recovery::Busy);
        EXPECT_EQ(testsupport::readFile(path("a.tbl")), tableBefore);
        EXPECT_TRUE(fs::exists(path("a.$t$")));
        if (held == "a.tbl") {
            EXPECT_EQ(archive::loadTableFile(path("a.tbl")).failure,
                      (archive::Failure{archive::ErrorCode::TableOpen, archive::Operation::OpenFile}));
        }
        holder.close();
        EXPECT_NE(archive::recoverInterruptedSave(path("a.tbl")), Recovery::Busy);
        EXPECT_TRUE(tempFiles(dir_).empty());
    }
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
    archive::LoadResult loaded = archive::loadTableFile(dir.file("a.tbl"));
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
         archive::LoadResult loaded = archive::loadTableFile(dir.file("a.tbl"));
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
    EXPECT_FALSE(archive::saveArchive(table, dir.file(scenario.target), dir.file("a.tbl"), options));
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
                    archive::saveArchive(table, path(scenario.target), path("a.tbl"), options);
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
            ASSERT_FALSE(archive::saveArchive(again, path(scenario.target), path("a.tbl"), againOptions));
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
    testsupport::writeFile(path("a.pp"), first.pack);
    testsupport::writeFile(path("a.$t$"), testsupport::encodeTable(first.table, true));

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
            platform::faults::configure("kill:fsync:2");  // the folder sync of the recovery, then the new pack
            archive::saveArchive(fresh, path("a.tbl"), "", archive::SaveOptions());
            std::exit(0);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    EXPECT_TRUE(fs::exists(path("a.$p$")));
    EXPECT_TRUE(readPair(path("a.tbl")) == contentsOf(kOther));
}

}  // namespace
