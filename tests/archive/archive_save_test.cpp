// Saving the archive pair: when the pack is rebuilt and when it is left alone, what a
// rebuilt pack holds, staged members, and that every failure leaves the archive in
// memory and the files on disk as they were (or, once the new pack is in place,
// loses nothing).

#include "archive/archive_save.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "archive/pair_files.h"
#include "archive/save_journal.h"
#include "archive/table_file.h"
#include "support/ArchiveBuilder.h"
#include "support/CrashStates.h"
#include "platform/fault_injection.h"
#include "platform/file_status.h"
#include "platform/locked_file.h"

namespace {

using archive::ErrorCode;
using archive::Failure;
using archive::Operation;
using archive::TableImage;
using testsupport::Member;

namespace fs = std::filesystem;

Failure saveFailure(ErrorCode code) { return Failure{code, Operation::SaveFile}; }

const std::vector<Member> kMembers = {
    {"alpha.bmp", testsupport::patternBytes(1000, 1)},
    {"Beta.x", testsupport::patternBytes(77, 2)},
    {"gamma.wav", testsupport::patternBytes(5000, 3)},
    {"\x82\xa0.txt", "abc"},
    {"empty", ""},
};

// Every entry below a folder with its bytes, inode and modification time: equal
// snapshots mean that nothing was created, removed, written or replaced.
std::map<std::string, std::string> snapshot(const std::string& folder) {
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string path = entry.path().string();
        if (entry.is_directory()) {
            tree[path] = "<folder>";
            continue;
        }
        const testsupport::FileStamp stamp = testsupport::stampOf(path);
        const std::string bytes = testsupport::readFile(path);
        tree[path] = std::to_string(bytes.size()) + " bytes, hash " + std::to_string(std::hash<std::string>()(bytes)) +
                     ", inode " + std::to_string(stamp.inode) + ", mtime " + std::to_string(stamp.mtimeNs);
    }
    return tree;
}

std::vector<std::string> stagedPaths(const TableImage& table) {
    std::vector<std::string> paths;
    for (int i = 0; i < int(table.entryCount()); ++i) paths.push_back(table.stagedPath(i));
    return paths;
}

class ArchiveSaveTest : public ::testing::Test {
public:
    std::string path(const std::string& name) const { return dir_.file(name); }

    // Writes NAME.tbl / NAME.pp with the given layout and loads the table back.
    TableImage openPair(const std::string& name, const testsupport::PackLayout& layout) {
        const testsupport::BuiltArchive built = testsupport::buildArchive(kMembers, layout);
        testsupport::writePair(path(name), built);
        for (const Member& member : kMembers) contents_[member.name] = member.bytes;
        archive::LoadResult loaded = archive::loadTableFile(path(name), testsupport::codec());
        EXPECT_FALSE(loaded.failure);
        return std::move(loaded.table);
    }

    // Stages `bytes` as member `name`, new or replacing, as adding a file does.
    void stage(TableImage& table, const std::string& name, const std::string& bytes) {
        fs::create_directories(path("Temp"));
        const std::string file = path("Temp/Te" + std::to_string(10000 + stagedCount_++) + ".$$$");
        testsupport::writeFile(file, bytes);
        int index = table.findByName(name);
        if (index < 0) {
            ASSERT_TRUE(table.grow());
            index = table.append(name);
        }
        table.setPackOffset(index, 0);
        table.setStoredLength(index, std::uint32_t(bytes.size()));
        table.setStagedPath(index, file);
        table.sortAndReindex();
        contents_[name] = bytes;
    }

    // The pack a save must write: the leading span, then the members in table order.
    std::string expectedPack(const TableImage& table, const std::string& leading) {
        std::string pack = leading;
        for (int i = 0; i < int(table.entryCount()); ++i) pack += contents_.at(table.name(i));
        return pack;
    }

    // Each member's bytes are at its offset in `pack`, and the offsets run back to back
    // from `start` in table order.
    void expectPackDescribes(const TableImage& table, const std::string& pack, std::uint32_t start) {
        std::uint32_t expected = start;
        for (int i = 0; i < int(table.entryCount()); ++i) {
            EXPECT_EQ(table.packOffset(i), expected) << table.name(i);
            EXPECT_EQ(testsupport::memberBytes(pack, table, i), contents_.at(table.name(i))) << table.name(i);
            expected += table.storedLength(i);
        }
    }

    archive::SaveOptions options(const TableImage& table, bool recompress = true) {
        archive::SaveOptions result;
        result.recompress = recompress;
        result.minOffset = table.minPackOffset();
        result.afterEachMember = [this] { return ++membersCopied_ != cancelAfter_; };
        return result;
    }

    void expectNoTempFiles() {
        for (const std::string& name : dir_.entries()) {
            EXPECT_EQ(name.find(".$p$"), std::string::npos) << name;
            EXPECT_EQ(name.find(".$t$"), std::string::npos) << name;
        }
    }

    testsupport::ScopedMasks masks_;
    testsupport::TempFolder dir_;
    std::map<std::string, std::string> contents_;
    int stagedCount_ = 0;
    int membersCopied_ = 0;
    int cancelAfter_ = -1;  // afterEachMember stops the save after this many members
    platform::LockedFile holder_;  // holds a file locked, as another program would
};

TEST_F(ArchiveSaveTest, RebuildDecision) {
    const std::string target = path("a.tbl");
    struct Case {
        const char* what;
        testsupport::PackLayout layout;
        std::string source;
        bool stageOne;
        std::int64_t minOffset;  // -1: the table's smallest offset
        bool expected;
    };
    const Case cases[] = {
        {"back to back behind a leading span", {"LEAD", {}, 0}, target, false, -1, false},
        {"back to back from 0", {"", {}, 0}, target, false, -1, false},
        {"another target", {"", {}, 0}, path("b.tbl"), false, -1, true},
        {"a target differing in letter case only", {"", {}, 0}, path("A.tbl"), false, -1, true},
        {"untitled", {"", {}, 0}, "", false, -1, true},
        {"a gap after each member", {"", {}, 1}, target, false, -1, true},
        {"pack order differs from table order",
         {"", {"gamma.wav", "alpha.bmp", "Beta.x", "\x82\xa0.txt", "empty"}, 0}, target, false, -1, true},
        {"first member not at the smallest offset given", {"LEAD", {}, 0}, target, false, 0, true},
        {"a staged member", {"", {}, 0}, target, true, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::BuiltArchive built = testsupport::buildArchive(kMembers, c.layout);
        if (c.stageOne) built.table.setStagedPath(2, path("staged"));
        const std::uint32_t minOffset = c.minOffset < 0 ? built.table.minPackOffset() : std::uint32_t(c.minOffset);
        EXPECT_EQ(archive::packRebuildNeeded(built.table, target, c.source, minOffset), c.expected);
    }
    EXPECT_FALSE(archive::packRebuildNeeded(TableImage::newEmpty(), target, target, 0));
}

TEST_F(ArchiveSaveTest, SaveWithoutRebuildWritesOnlyTheTable) {
    TableImage table = openPair("a.tbl", {"LEADING", {}, 0});
    // A change that keeps the members in pack order: a new name in the same place.
    const int index = table.findByName("Beta.x");
    table.setName(index, "Beta2.x");
    table.sortAndReindex();
    ASSERT_EQ(table.findByName("Beta2.x"), index);
    contents_["Beta2.x"] = contents_["Beta.x"];

    const std::string packBefore = testsupport::readFile(path("a.pp"));
    const testsupport::FileStamp packStamp = testsupport::stampOf(path("a.pp"));
    const testsupport::FileStamp tableStamp = testsupport::stampOf(path("a.tbl"));
    const auto entriesBefore = testsupport::entriesOf(table);
    // The pack is held locked by someone else: a save that opened it would fail.
    platform::LockedFile holder = platform::LockedFile::openForReading(path("a.pp"));
    ASSERT_TRUE(holder.isOpen());

    ASSERT_FALSE(archive::saveArchive(testsupport::codec(), table, path("a.tbl"), path("a.tbl"), options(table, false)));

    EXPECT_EQ(membersCopied_, 0);
    EXPECT_EQ(testsupport::readFile(path("a.pp")), packBefore);
    EXPECT_EQ(testsupport::stampOf(path("a.pp")), packStamp);
    EXPECT_NE(testsupport::stampOf(path("a.tbl")).inode, tableStamp.inode);  // a new file put in place
    EXPECT_EQ(testsupport::entriesOf(table), entriesBefore);
    const archive::LoadResult saved = archive::loadTableFile(path("a.tbl"), testsupport::codec());
    ASSERT_FALSE(saved.failure);
    EXPECT_EQ(testsupport::entriesOf(saved.table), entriesBefore);
    EXPECT_EQ(dir_.entries(), (std::vector<std::string>{"a.pp", "a.tbl"}));
}

TEST_F(ArchiveSaveTest, RebuildPutsMembersBackToBackBehindTheLeadingSpan) {
    const std::string leading = "LEADING SPAN";
    TableImage table = openPair("a.tbl", {leading, {"\x82\xa0.txt", "gamma.wav", "empty", "alpha.bmp", "Beta.x"}, 9});
    ASSERT_EQ(table.minPackOffset(), leading.size());

    ASSERT_FALSE(archive::saveArchive(testsupport::codec(), table, path("a.tbl"), path("a.tbl"), options(table)));

    const std::string pack = testsupport::readFile(path("a.pp"));
    EXPECT_EQ(pack, expectedPack(table, leading));
    expectPackDescribes(table, pack, std::uint32_t(leading.size()));
    EXPECT_EQ(membersCopied_, int(kMembers.size()));
    const archive::LoadResult saved = archive::loadTableFile(path("a.tbl"), testsupport::codec());
    ASSERT_FALSE(saved.failure);
    EXPECT_EQ(testsupport::entriesOf(saved.table), testsupport::entriesOf(table));
    EXPECT_EQ(dir_.entries(), (std::vector<std::string>{"a.pp", "a.tbl"}));

    // Now back to back: the next save leaves the pack alone.
    EXPECT_FALSE(archive::packRebuildNeeded(table, path("a.tbl"), path("a.tbl"), table.minPackOffset()));
}

TEST_F(ArchiveSaveTest, DeletedMemberLeavesThePack) {
    TableImage table = openPair("a.tbl", {"LEAD", {}, 0});
    table.markDeleted(table.findByName("gamma.wav"));
    table.sortAndReindex();
    table.releaseRemoved(1);

    ASSERT_FALSE(archive::saveArchive(testsupport::codec(), table, path("a.tbl"), path("a.tbl"), options(table)));
    const std::string pack = testsupport::readFile(path("a.pp"));
    EXPECT_EQ(pack, expectedPack(table, "LEAD"));
    EXPECT_EQ(pack.size(), 4 + 1000 + 77 + 3 + 0u);
    expectPackDescribes(table, pack, 4);
}

TEST_F(ArchiveSaveTest, StagedMembersGoIntoThePackAndTheirFilesAway) {
    TableImage table = openPair("a.tbl", {"LEAD", {}, 2});
    stage(table, "Beta.x", testsupport::patternBytes(3000, 9));  // replaces a member
    stage(table, "zeta.new", testsupport::patternBytes(1 << 20, 10));
    const std::vector<std::string> staged = {path("Temp/Te10000.$$$"), path("Temp/Te10001.$$$")};
    // A staged member has offset 0, so the leading span is dropped.
    ASSERT_EQ(table.minPackOffset(), 0u);

    ASSERT_FALSE(archive::saveArchive(testsupport::codec(), table, path("a.tbl"), path("a.tbl"), options(table)));

    const std::string pack = testsupport::readFile(path("a.pp"));
    EXPECT_EQ(pack, expectedPack(table, ""));
    expectPackDescribes(table, pack, 0);
    EXPECT_FALSE(table.hasStagedFiles());
    for (const std::string& file : staged) EXPECT_FALSE(fs::exists(file)) << file;
    const archive::LoadResult saved = archive::loadTableFile(path("a.tbl"), testsupport::codec());
    ASSERT_FALSE(saved.failure);
    EXPECT_EQ(testsupport::entriesOf(saved.table), testsupport::entriesOf(table));
}

TEST_F(ArchiveSaveTest, UntitledArchiveIsAllStaged) {
    TableImage table = TableImage::newEmpty();
    stage(table, "one", "first member");
    stage(table, "two", testsupport::patternBytes(70000, 4));
    stage(table, "Three", "");

    ASSERT_FALSE(archive::saveArchive(testsupport::codec(), table, path("new.tbl"), "", options(table)));

    const std::string pack = testsupport::readFile(path("new.pp"));
    EXPECT_EQ(pack, expectedPack(table, ""));
    expectPackDescribes(table, pack, 0);
    EXPECT_FALSE(table.hasStagedFiles());
    EXPECT_TRUE(fs::is_empty(path("Temp")));
    const archive::LoadResult saved = archive::loadTableFile(path("new.tbl"), testsupport::codec());
    ASSERT_FALSE(saved.failure);
    EXPECT_EQ(testsupport::entriesOf(saved.table), testsupport::entriesOf(table));
}

TEST_F(ArchiveSaveTest, SaveAsLeavesTheOldPairUntouched) {
    TableImage table = openPair("old.tbl", {"LEAD", {"empty", "gamma.wav", "alpha.bmp", "Beta.x", "\x82\xa0.txt"}, 0});
    stage(table, "added", "added bytes");
    const auto oldPair = snapshot(dir_.path());

    ASSERT_FALSE(archive::saveArchive(testsupport::codec(), table, path("new.tbl"), path("old.tbl"), options(table)));

    auto now = snapshot(dir_.path());
    EXPECT_EQ(now.at(path("old.tbl")), oldPair.at(path("old.tbl")));
    EXPECT_EQ(now.at(path("old.pp")), oldPair.at(path("old.pp")));
    const std::string pack = testsupport::readFile(path("new.pp"));
    EXPECT_EQ(pack, expectedPack(table, ""));
    expectPackDescribes(table, pack, 0);
    EXPECT_EQ(dir_.entries(), (std::vector<std::string>{"Temp", "new.pp", "new.tbl", "old.pp", "old.tbl"}));
}

TEST_F(ArchiveSaveTest, SaveAsKeepsTheLeadingSpan) {
    TableImage table = openPair("old.tbl", {"0123456789", {}, 1});
    ASSERT_FALSE(archive::saveArchive(testsupport::codec(), table, path("new.tbl"), path("old.tbl"), options(table)));
    const std::string pack = testsupport::readFile(path("new.pp"));
    EXPECT_EQ(pack, expectedPack(table, "0123456789"));
    expectPackDescribes(table, pack, 10);
}

TEST_F(ArchiveSaveTest, TargetPackInAnotherLetterCaseIsReplaced) {
    TableImage table = openPair("abc.tbl", {"", {}, 4});
    fs::rename(path("abc.pp"), path("ABC.PP"));
    ASSERT_FALSE(archive::saveArchive(testsupport::codec(), table, path("abc.tbl"), path("abc.tbl"), options(table)));
    EXPECT_EQ(dir_.entries(), (std::vector<std::string>{"ABC.PP", "abc.tbl"}));
    expectPackDescribes(table, testsupport::readFile(path("ABC.PP")), 0);
}

TEST_F(ArchiveSaveTest, LiteralTableSize) {
    TableImage table = openPair("a.tbl", {"", {}, 0});
    const std::size_t plain = table.used() + 256;
    ASSERT_FALSE(archive::saveArchive(testsupport::codec(), table, path("a.tbl"), path("a.tbl"), options(table, false)));
    EXPECT_EQ(fs::file_size(path("a.tbl")), 4 + plain + plain / 8 + 1);
    ASSERT_FALSE(archive::saveArchive(testsupport::codec(), table, path("a.tbl"), path("a.tbl"), options(table, true)));
    EXPECT_LT(fs::file_size(path("a.tbl")), plain / 2);
}

// Failures before anything is put in place: the archive in memory and every file in
// the folder stay exactly as they were.
TEST_F(ArchiveSaveTest, FailedSaveChangesNothing) {
    struct Case {
        const char* what;
        std::string target;  // "a.tbl" is also the source
        void (*prepare)(ArchiveSaveTest& test);
        ErrorCode expected;
        const char* faults = "";  // the fault seam's rules during the save
    };
    const Case cases[] = {
        // Another copy of the program reading the file the save would replace.
        {"the table is held by another copy", "a.tbl",
         [](ArchiveSaveTest& t) { t.holder_ = platform::LockedFile::openForReading(t.path("a.tbl")); },
         ErrorCode::ArchiveInUse},
        {"the pack of the pair a save as replaces is held by another copy", "b.tbl",
         [](ArchiveSaveTest& t) {
             testsupport::writeArchive(t.path("b.tbl"), {{"b.bmp", "bbb"}});
             t.holder_ = platform::LockedFile::openForReading(t.path("b.pp"));
         },
         ErrorCode::ArchiveInUse},
        // The save's first reads are those of the pair's stamps for its journal.
        {"the table's stamp cannot be read", "a.tbl", [](ArchiveSaveTest&) {}, ErrorCode::TableRead, "fail:read:1:EIO"},
        {"the pack's stamp cannot be read", "a.tbl", [](ArchiveSaveTest&) {}, ErrorCode::ContentRead, "fail:read:2:EIO"},
        {"a staged file vanished", "a.tbl",
         [](ArchiveSaveTest& t) { fs::remove(t.path("Temp/Te10001.$$$")); }, ErrorCode::ContentOpen},
        {"a staged file is locked", "a.tbl",
         [](ArchiveSaveTest& t) {
             t.holder_ = platform::LockedFile::openForReading(t.path("Temp/Te10000.$$$"));
         },
         ErrorCode::ContentOpen},
        {"the source pack is missing", "a.tbl", [](ArchiveSaveTest& t) { fs::remove(t.path("a.pp")); },
         ErrorCode::ContentRead},
        // Held by another program, the pack is in use, not unreadable: nothing is written.
        {"the source pack is locked", "a.tbl",
         [](ArchiveSaveTest& t) { t.holder_ = platform::LockedFile::openForReading(t.path("a.pp")); },
         ErrorCode::ArchiveInUse},
        {"the source pack ends inside a member", "a.tbl",
         [](ArchiveSaveTest& t) {
             // "LEAD" and 10 bytes of gamma.wav, the first member in the pack.
             testsupport::writeFile(t.path("a.pp"), testsupport::readFile(t.path("a.pp")).substr(0, 14));
         },
         ErrorCode::ContentRead},
        {"the new pack cannot be created", "a.tbl",
         [](ArchiveSaveTest& t) { fs::create_directory(t.path("a.$p$")); }, ErrorCode::ImageCreate},
        {"the new table cannot be created", "a.tbl",
         [](ArchiveSaveTest& t) {
             fs::create_directories(t.path("a.$t$/inside"));
         },
         ErrorCode::TableCreate},
        // What the renames need is checked before anything is written.
        {"a folder stands at the target pack", "b.tbl",
         [](ArchiveSaveTest& t) { fs::create_directories(t.path("b.pp/inside")); }, ErrorCode::TargetNotReplaceable},
        {"a folder stands at the target table", "b.tbl",
         [](ArchiveSaveTest& t) { fs::create_directories(t.path("b.tbl/inside")); }, ErrorCode::TargetNotReplaceable},
        {"the table is read-only", "a.tbl", [](ArchiveSaveTest& t) { fs::permissions(t.path("a.tbl"), fs::perms(0444)); },
         ErrorCode::ReadOnlyTarget},
        {"the pack is read-only", "a.tbl", [](ArchiveSaveTest& t) { fs::permissions(t.path("a.pp"), fs::perms(0444)); },
         ErrorCode::ReadOnlyTarget},
        {"the other table of a save as is read-only", "b.tbl",
         [](ArchiveSaveTest& t) {
             testsupport::writeFile(t.path("b.tbl"), "b's table");
             fs::permissions(t.path("b.tbl"), fs::perms(0444));
         },
         ErrorCode::ReadOnlyTarget},
        {"stopped after the second member", "a.tbl", [](ArchiveSaveTest& t) { t.cancelAfter_ = 2; },
         ErrorCode::Cancelled},
        {"a save as stopped after the last member", "b.tbl", [](ArchiveSaveTest& t) { t.cancelAfter_ = 6; },
         ErrorCode::Cancelled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir_.path());
        fs::create_directory(dir_.path());
        stagedCount_ = 0;
        membersCopied_ = 0;
        cancelAfter_ = -1;
        TableImage table = openPair("a.tbl", {"LEAD", {"gamma.wav", "alpha.bmp", "Beta.x", "\x82\xa0.txt", "empty"}, 1});
        stage(table, "alpha.bmp", "replacement");
        stage(table, "new member", testsupport::patternBytes(5000, 5));
        c.prepare(*this);
        const auto entriesBefore = testsupport::entriesOf(table);
        const auto stagedBefore = stagedPaths(table);
        const auto filesBefore = snapshot(dir_.path());

        platform::faults::configure(c.faults);
        EXPECT_EQ(archive::saveArchive(testsupport::codec(), table, path(c.target), path("a.tbl"), options(table)),
                  saveFailure(c.expected));
        const unsigned long writes = platform::faults::operations(platform::faults::Kind::Write);
        platform::faults::configure(nullptr);
        // What the renames need is found out before anything is written.
        if (c.expected == ErrorCode::ReadOnlyTarget || c.expected == ErrorCode::TargetNotReplaceable) {
            EXPECT_EQ(writes, 0u);
        }

        EXPECT_EQ(testsupport::entriesOf(table), entriesBefore);
        EXPECT_EQ(stagedPaths(table), stagedBefore);
        EXPECT_EQ(snapshot(dir_.path()), filesBefore);
        holder_.close();
    }
}

// What happens to the files a save replaces while it writes its own (another program
// ignores this one's locks): found just before the commit, it stops the save, which
// takes back what it wrote. A file another program put at one of the names stays.
TEST_F(ArchiveSaveTest, TargetsChangedWhileTheSaveWritesStopIt) {
    struct Case {
        const char* what;
        bool rebuild;  // a member is staged: the pack is rebuilt
        void (*meanwhile)(ArchiveSaveTest& test);
        ErrorCode expected;
        const char* file;  // the file the failure names ("" for none)
        int systemError;
        bool callerRefuses = false;  // the caller's own last look refuses the commit
    };
    const Case cases[] = {
        {"the caller's last look finds the source changed", true, [](ArchiveSaveTest&) {}, ErrorCode::SourceChanged,
         "", 0, true},
        {"the table made read-only", false,
         [](ArchiveSaveTest& t) { fs::permissions(t.path("a.tbl"), fs::perms(0444)); }, ErrorCode::ReadOnlyTarget,
         "a.tbl", 0},
        {"the table made read-only, the pack rebuilt", true,
         [](ArchiveSaveTest& t) { fs::permissions(t.path("a.tbl"), fs::perms(0444)); }, ErrorCode::ReadOnlyTarget,
         "a.tbl", 0},
        {"the pack made read-only", true, [](ArchiveSaveTest& t) { fs::permissions(t.path("a.pp"), fs::perms(0444)); },
         ErrorCode::ReadOnlyTarget, "a.pp", 0},
        {"the pack replaced by a folder", true,
         [](ArchiveSaveTest& t) {
             fs::rename(t.path("a.pp"), t.path("kept.pp"));
             fs::create_directories(t.path("a.pp/inside"));
         },
         ErrorCode::TargetNotReplaceable, "a.pp", EISDIR},
        {"another program's table renamed onto the table", false,
         [](ArchiveSaveTest& t) {
             testsupport::writeFile(t.path("theirs"), "their table");
             fs::rename(t.path("theirs"), t.path("a.tbl"));
         },
         ErrorCode::TableReplace, "a.tbl", platform::kReplacedMeanwhile},
        {"another program's pack renamed onto the pack", true,
         [](ArchiveSaveTest& t) {
             testsupport::writeFile(t.path("theirs"), "their pack");
             fs::rename(t.path("theirs"), t.path("a.pp"));
         },
         ErrorCode::PackReplace, "a.pp", platform::kReplacedMeanwhile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir_.path());
        fs::create_directory(dir_.path());
        stagedCount_ = 0;
        TableImage table = openPair("a.tbl", {"LEAD", {}, 0});
        if (c.rebuild) stage(table, "added", "added bytes");
        if (!c.rebuild) {
            table.setName(table.findByName("Beta.x"), "Beta2.x");  // the table alone is written
            table.sortAndReindex();
        }
        ASSERT_EQ(archive::packRebuildNeeded(table, path("a.tbl"), path("a.tbl"), table.minPackOffset()), c.rebuild);
        const auto entriesBefore = testsupport::entriesOf(table);
        const auto stagedBefore = stagedPaths(table);
        std::map<std::string, std::string> meddled;  // the pair's files once changed
        archive::SaveOptions saveOptions = options(table);
        saveOptions.beforeCommit = [&]() -> archive::MaybeFailure {
            EXPECT_TRUE(fs::exists(path("a.$t$")));  // the save's files are written
            c.meanwhile(*this);
            for (const char* name : {"a.tbl", "a.pp"})
                if (fs::is_regular_file(path(name))) meddled[name] = snapshot(dir_.path()).at(path(name));
            if (c.callerRefuses) return saveFailure(ErrorCode::SourceChanged);
            return std::nullopt;
        };

        const archive::MaybeFailure failure =
            archive::saveArchive(testsupport::codec(), table, path("a.tbl"), path("a.tbl"), saveOptions);
        EXPECT_EQ(failure, saveFailure(c.expected));
        if (failure) {
            EXPECT_EQ(failure->path, *c.file ? path(c.file) : std::string());
            EXPECT_EQ(failure->systemError, c.systemError);
        }
        // The pair as the other program left it, nothing of the save's.
        for (const auto& [name, stamp] : meddled) EXPECT_EQ(snapshot(dir_.path()).at(path(name)), stamp) << name;
        for (const std::string& name : dir_.entries()) EXPECT_FALSE(archive::isSaveFile(name)) << name;
        EXPECT_EQ(testsupport::entriesOf(table), entriesBefore);
        EXPECT_EQ(stagedPaths(table), stagedBefore);
        for (const std::string& file : stagedBefore) {
            if (!file.empty()) {
                EXPECT_TRUE(fs::exists(file)) << file;
            }
        }
    }
}

// The commit names the new files by their bytes as read back from the disk once they
// are synced; a new file that cannot be read back is not committed: the save stops and
// takes back what it wrote.
TEST_F(ArchiveSaveTest, ANewFileThatCannotBeReadBackIsNotCommitted) {
    for (const std::string file : {"a.$t$", "a.$p$"}) {
        SCOPED_TRACE(file);
        const auto prepare = [&] {
            fs::remove_all(dir_.path());
            fs::create_directory(dir_.path());
            stagedCount_ = 0;
            TableImage table = openPair("a.tbl", {"LEAD", {}, 0});
            stage(table, "added", "added bytes");
            return table;
        };
        // The save's first read of the file, found in a traced run of the same save.
        TableImage dry = prepare();
        ::testing::internal::CaptureStderr();
        platform::faults::configure("trace");
        ASSERT_FALSE(archive::saveArchive(testsupport::codec(), dry, path("a.tbl"), path("a.tbl"), options(dry)));
        platform::faults::configure(nullptr);
        std::istringstream lines(::testing::internal::GetCapturedStderr());
        std::string rule;
        for (std::string line; std::getline(lines, line) && rule.empty();) {
            std::istringstream fields(line);
            std::string prefix, kind, number, what;
            fields >> prefix >> kind >> number >> what;
            if (kind == "read" && fs::path(what).filename() == file) rule = "fail:read:" + number + ":EIO";
        }
        ASSERT_FALSE(rule.empty());

        TableImage table = prepare();
        const auto entriesBefore = testsupport::entriesOf(table);
        const auto filesBefore = snapshot(dir_.path());
        platform::faults::configure(rule.c_str());
        const archive::MaybeFailure failure =
            archive::saveArchive(testsupport::codec(), table, path("a.tbl"), path("a.tbl"), options(table));
        platform::faults::configure(nullptr);
        EXPECT_EQ(failure, saveFailure(file == "a.$t$" ? ErrorCode::TableWrite : ErrorCode::ImageWrite));
        if (failure) {
            EXPECT_EQ(failure->path, path(file));
            EXPECT_EQ(failure->systemError, EIO);
        }
        EXPECT_EQ(snapshot(dir_.path()), filesBefore);
        EXPECT_EQ(testsupport::entriesOf(table), entriesBefore);
    }
}

// The pack held by another copy while a save would replace it: told as the archive in
// use by another program, with nothing written, whether or not the save would read
// members from it.
TEST_F(ArchiveSaveTest, AHeldPackIsTheArchiveInUseWhetherOrNotTheSaveReadsIt) {
    for (const bool everyMemberStaged : {false, true}) {
        SCOPED_TRACE(everyMemberStaged ? "every member staged" : "members read from the pack");
        fs::remove_all(dir_.path());
        fs::create_directory(dir_.path());
        stagedCount_ = 0;
        TableImage table = openPair("a.tbl", {"", {}, 0});
        stage(table, "alpha.bmp", "replacement");
        if (everyMemberStaged) {
            for (const Member& member : kMembers) stage(table, member.name, "new " + member.name);
        }
        holder_ = platform::LockedFile::openForReading(path("a.pp"));
        ASSERT_TRUE(holder_.isOpen());
        const auto filesBefore = snapshot(dir_.path());
        EXPECT_EQ(archive::saveArchive(testsupport::codec(), table, path("a.tbl"), path("a.tbl"), options(table)),
                  saveFailure(ErrorCode::ArchiveInUse));
        EXPECT_EQ(snapshot(dir_.path()), filesBefore);
        holder_.close();
    }
}

// A link planted where the save writes its temporary files, dangling or to a file
// elsewhere, is never written through: the file outside stays as it was (or is never
// created), and the pair ends as regular files in the folder with the new content.
TEST_F(ArchiveSaveTest, TemporaryFilesNeverFollowALink) {
    testsupport::TempFolder outside;
    for (const std::string planted : {"a.$j$", "a.$p$", "a.$t$"}) {
        for (const bool dangling : {true, false}) {
            SCOPED_TRACE(planted + (dangling ? ", dangling link" : ", link to a file elsewhere"));
            fs::remove_all(dir_.path());
            fs::create_directory(dir_.path());
            fs::remove_all(outside.path());
            fs::create_directory(outside.path());
            stagedCount_ = 0;
            TableImage table = openPair("a.tbl", {"LEAD", {}, 1});
            stage(table, "added", "added bytes");  // the pack is rebuilt: both files are written
            const std::string target = outside.file("target");
            if (!dangling) testsupport::writeFile(target, "someone else's file");
            const auto outsideBefore = snapshot(outside.path());
            fs::create_symlink(target, path(planted));

            ASSERT_FALSE(archive::saveArchive(testsupport::codec(), table, path("a.tbl"), path("a.tbl"), options(table)));

            EXPECT_EQ(snapshot(outside.path()), outsideBefore);
            for (const char* name : {"a.pp", "a.tbl"})
                EXPECT_EQ(fs::symlink_status(path(name)).type(), fs::file_type::regular) << name;
            expectPackDescribes(table, testsupport::readFile(path("a.pp")), 0);
            const archive::LoadResult saved = archive::loadTableFile(path("a.tbl"), testsupport::codec());
            ASSERT_FALSE(saved.failure);
            EXPECT_EQ(testsupport::entriesOf(saved.table), testsupport::entriesOf(table));
            EXPECT_EQ(dir_.entries(), (std::vector<std::string>{"Temp", "a.pp", "a.tbl"}));
        }
    }
}

// The temporary file of a save that another copy of the program is running (it holds
// the file locked) is neither removed nor written: the save fails before it writes.
TEST_F(ArchiveSaveTest, TemporaryFileOfAnotherCopysSaveStays) {
    for (const std::string held : {"b.$p$", "b.$t$"}) {
        SCOPED_TRACE(held);
        fs::remove_all(dir_.path());
        fs::create_directory(dir_.path());
        stagedCount_ = 0;
        TableImage table = openPair("a.tbl", {"LEAD", {}, 1});
        // A save as under a new name: no table there to lock yet.
        testsupport::writeFile(path(held), "the other save's bytes");
        holder_ = platform::LockedFile::openForReading(path(held));
        ASSERT_TRUE(holder_.isOpen());
        const auto filesBefore = snapshot(dir_.path());
        const auto entriesBefore = testsupport::entriesOf(table);

        // Told as the archive being in use by another program, not as a table that could
        // not be put in place: nothing was written.
        const archive::MaybeFailure failure = archive::saveArchive(testsupport::codec(), table, path("b.tbl"), path("a.tbl"), options(table));
        EXPECT_EQ(failure, saveFailure(ErrorCode::ArchiveInUse));
        if (failure) {
            EXPECT_EQ(failure->path, path("b.tbl"));
            EXPECT_EQ(failure->systemError, EWOULDBLOCK);
        }
        EXPECT_EQ(snapshot(dir_.path()), filesBefore);
        EXPECT_EQ(testsupport::entriesOf(table), entriesBefore);
        holder_.close();
    }
}

// Two copies saving to one new name at once: the second finds nothing of a save when
// it looks (before the first one began), and then a file that the first one has just
// created and holds. It stops, and leaves that file as it is; above all the first
// copy's journal, without which the first copy's save could not be judged.
TEST_F(ArchiveSaveTest, AFileAnotherCopyCreatedMeanwhileIsLeftToIt) {
    struct Case {
        const char* held;
        ErrorCode expected;
    };
    const Case cases[] = {
        {"b.$j$", ErrorCode::TableCreate},
        {"b.$p$", ErrorCode::ImageCreate},
        {"b.$t$", ErrorCode::TableCreate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held);
        fs::remove_all(dir_.path());
        fs::create_directory(dir_.path());
        stagedCount_ = 0;
        TableImage table = openPair("a.tbl", {"LEAD", {}, 1});
        const auto entriesBefore = testsupport::entriesOf(table);
        archive::SaveOptions saveOptions = options(table);
        // Past the save's look for a stopped save, before it writes anything.
        saveOptions.beforeWriting = [&]() -> archive::MaybeFailure {
            testsupport::writeFile(path(c.held), "the other copy's file");
            holder_ = platform::LockedFile::openForReading(path(c.held));
            EXPECT_TRUE(holder_.isOpen());
            return std::nullopt;
        };

        const archive::MaybeFailure failure =
            archive::saveArchive(testsupport::codec(), table, path("b.tbl"), path("a.tbl"), saveOptions);
        EXPECT_EQ(failure, saveFailure(c.expected));
        if (failure) {
            EXPECT_EQ(failure->path, path(c.held));
            EXPECT_EQ(failure->systemError, EWOULDBLOCK);
        }
        EXPECT_EQ(testsupport::readFile(path(c.held)), "the other copy's file");
        EXPECT_EQ(dir_.entries(), (std::vector<std::string>{"a.pp", "a.tbl", c.held}));
        EXPECT_EQ(testsupport::entriesOf(table), entriesBefore);
        holder_.close();
    }
}

// What makes a save survive a power loss at any moment is the order of its file
// operations: each new file synced before it is renamed into place, and the folder
// synced after the pack's rename (so that the new pack's name is on disk before the
// table that describes it is) and after the table's. Traced through the fault seam.
TEST_F(ArchiveSaveTest, EachFileIsSyncedBeforeItsRenameAndTheFolderAfterEach) {
    struct Case {
        const char* what;
        std::string target;
        bool stageOne;  // a staged member: the pack is rebuilt
        bool rebuild;
    };
    const Case cases[] = {
        {"save with pack rebuild", "a.tbl", true, true},
        {"save as under a new name", "b.tbl", false, true},
        {"save of the table alone", "a.tbl", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir_.path());
        fs::create_directory(dir_.path());
        stagedCount_ = 0;
        TableImage table = openPair("a.tbl", {"LEAD", {}, 0});
        if (c.stageOne) stage(table, "added", "added bytes");
        ASSERT_EQ(archive::packRebuildNeeded(table, path(c.target), path("a.tbl"), table.minPackOffset()), c.rebuild);

        ::testing::internal::CaptureStderr();
        platform::faults::configure("trace");
        const archive::MaybeFailure failure = archive::saveArchive(testsupport::codec(), table, path(c.target), path("a.tbl"), options(table));
        platform::faults::configure(nullptr);
        const std::string trace = ::testing::internal::GetCapturedStderr();
        ASSERT_FALSE(failure);

        // "MORAPACK_FAULT KIND N WHAT": an fsync shows the file (or folder) behind its
        // descriptor, a rename "FROM -> TO" as given.
        std::vector<std::pair<std::string, std::string>> operations;  // kind, what
        std::istringstream lines(trace);
        for (std::string line; std::getline(lines, line);) {
            std::istringstream fields(line);
            std::string prefix, kind, number, what;
            fields >> prefix >> kind >> number;
            std::getline(fields >> std::ws, what);
            if (prefix == "MORAPACK_FAULT") operations.emplace_back(kind, what);
        }
        const std::string folder = fs::canonical(dir_.path()).string();
        const std::string stem = c.target.substr(0, 1);
        // Index of the first operation of `kind` on `what` at or after `from`; npos when none.
        auto find = [&](const std::string& kind, const std::string& what, std::size_t from = 0) {
            for (std::size_t i = from; i < operations.size(); ++i)
                if (operations[i].first == kind && operations[i].second == what) return i;
            return std::string::npos;
        };
        constexpr std::size_t none = std::string::npos;

        const std::size_t tableSync = find("fsync", folder + "/" + stem + ".$t$");
        const std::size_t tableRename = find("rename", path(stem + ".$t$") + " -> " + path(c.target));
        ASSERT_NE(tableSync, none) << trace;
        ASSERT_NE(tableRename, none) << trace;
        EXPECT_LT(tableSync, tableRename);
        EXPECT_NE(find("fsync", folder, tableRename), none) << "no folder sync after the table's rename";
        if (c.rebuild) {
            const std::size_t packSync = find("fsync", folder + "/" + stem + ".$p$");
            const std::size_t packRename = find("rename", path(stem + ".$p$") + " -> " + path(stem + ".pp"));
            ASSERT_NE(packSync, none) << trace;
            ASSERT_NE(packRename, none) << trace;
            EXPECT_LT(packSync, packRename);
            EXPECT_LT(packRename, tableRename);
            const std::size_t folderSync = find("fsync", folder, packRename);
            EXPECT_LT(folderSync, tableRename) << "no folder sync between the two renames";
        } else {
            EXPECT_EQ(find("rename", path("a.$p$") + " -> " + path("a.pp")), none);
        }
    }
}

// The journal a real save writes (read back from its recorded writes, the save having
// removed it): its beginning says what the save set out to do and how it found the
// pair, its commit line names the new table and the pack that table describes, by
// their prints or, for a kept pack, its stamp.
TEST_F(ArchiveSaveTest, TheJournalSaysWhatTheSaveDidAndHowItFoundThePair) {
    struct Case {
        const char* what;
        const char* target;
        bool rebuild;
    };
    const Case cases[] = {
        {"the pack rebuilt", "a.tbl", true},
        {"the table alone", "a.tbl", false},
        {"under a new name", "b.tbl", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir_.path());
        fs::create_directory(dir_.path());
        stagedCount_ = 0;
        TableImage table = openPair("a.tbl", {"LEAD", {}, 0});
        if (c.rebuild) stage(table, "added", "added bytes");
        if (!c.rebuild) {
            table.setName(table.findByName("Beta.x"), "Beta2.x");
            table.sortAndReindex();
        }
        const std::string stem = std::string(c.target).substr(0, 1);
        int error = 0;
        const std::optional<archive::VersionStamp> tableBefore = archive::versionStampOf(path(c.target), error);
        const std::optional<archive::VersionStamp> packBefore = archive::versionStampOf(path(stem + ".pp"), error);

        testsupport::crash::Recording recording(dir_.path());
        ASSERT_FALSE(archive::saveArchive(testsupport::codec(), table, path(c.target), path("a.tbl"), options(table)));
        recording.stop();
        EXPECT_FALSE(fs::exists(path(stem + ".$j$")));
        // The journal's bytes, as they were written.
        const testsupport::crash::Recording::Log log = recording.log();
        std::optional<std::size_t> journalObject;
        std::string text;
        for (const auto& event : log.events) {
            using Kind = testsupport::crash::Recording::Event::Kind;
            if (event.kind == Kind::Create && event.name == stem + ".$j$") journalObject = event.object;
            if (event.kind == Kind::Write && journalObject && event.object == *journalObject) {
                text.resize(std::max<std::size_t>(text.size(), event.offset + event.bytes.size()));
                text.replace(event.offset, event.bytes.size(), event.bytes);
            }
        }
        const archive::Journal journal = archive::readJournal(text, c.target);
        ASSERT_EQ(journal.form, archive::JournalForm::Committed) << text;
        EXPECT_EQ(journal.begin.tableName, c.target);
        EXPECT_EQ(journal.begin.plan, c.rebuild ? archive::SavePlan::Rebuild : archive::SavePlan::KeepPack);
        EXPECT_EQ(journal.begin.table, tableBefore);
        EXPECT_EQ(journal.begin.pack, packBefore);
        EXPECT_EQ(journal.begin.packName, packBefore ? stem + ".pp" : "");

        const archive::JournalCommit& commit = *journal.commit;
        EXPECT_EQ(commit.table, archive::contentPrintOf(path(c.target), error));
        EXPECT_EQ(commit.packName, stem + ".pp");
        if (c.rebuild) {
            EXPECT_EQ(commit.pack.kind, archive::PackProof::Kind::Content);
            EXPECT_EQ(commit.pack.content, archive::contentPrintOf(path(stem + ".pp"), error));
        } else {
            EXPECT_EQ(commit.pack.kind, archive::PackProof::Kind::Stamp);
            EXPECT_EQ(commit.pack.stamp, archive::versionStampOf(path(stem + ".pp"), error));
            EXPECT_EQ(commit.pack.stamp, packBefore);
        }
    }
}

TEST_F(ArchiveSaveTest, PackOf4GiBIsRefusedBeforeAnythingIsCreated) {
    struct Case {
        std::uint32_t minOffset;
        std::uint32_t first, second;
        ErrorCode expected;
    };
    const Case cases[] = {
        {0, 0x80000000u, 0x80000000u, ErrorCode::PackTooLarge},
        {1, 0x80000000u, 0x7FFFFFFFu, ErrorCode::PackTooLarge},
        {0, 0xFFFFFFFFu, 0xFFFFFFFFu, ErrorCode::PackTooLarge},
        // One byte below 4 GiB passes the check; the copy then finds no staged file.
        {0, 0x80000000u, 0x7FFFFFFFu, ErrorCode::ContentOpen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minOffset << " " << c.first << " " << c.second);
        TableImage table = TableImage::newEmpty();
        for (const char* name : {"first", "second"}) {
            ASSERT_TRUE(table.grow());
            const int index = table.append(name);
            table.setStagedPath(index, path(std::string("missing-") + name));
        }
        table.sortAndReindex();
        table.setStoredLength(table.findByName("first"), c.first);
        table.setStoredLength(table.findByName("second"), c.second);
        archive::SaveOptions saveOptions;
        saveOptions.minOffset = c.minOffset;
        EXPECT_EQ(archive::saveArchive(testsupport::codec(), table, path("big.tbl"), "", saveOptions), saveFailure(c.expected));
        EXPECT_TRUE(dir_.entries().empty());
        EXPECT_TRUE(table.hasStagedFiles());
    }
}

// The new pack is in place but the table cannot be: nothing may be lost. The new
// table stays in NAME.$t$, the staged files stay, and the records describe packs that
// really hold their bytes, so a later save completes the work.
TEST_F(ArchiveSaveTest, TableThatCannotBeReplacedLosesNothing) {
    for (const bool sameName : {true, false})
    for (const bool syncFails : {false, true}) {
        SCOPED_TRACE(std::string(sameName ? "save" : "save as") +
                     (syncFails ? ", the folder sync after the pack's rename fails" : ", the table's rename refused"));
        const std::string target = sameName ? "a.tbl" : "b.tbl";
        const auto prepare = [&] {
            fs::remove_all(dir_.path());
            fs::create_directory(dir_.path());
            stagedCount_ = 0;
            TableImage table = openPair("a.tbl", {"LEAD", {"gamma.wav", "alpha.bmp", "Beta.x", "\x82\xa0.txt", "empty"}, 1});
            stage(table, "staged member", "staged bytes");
            return table;
        };
        // The rule that stops the save between its renames: the second rename (the
        // table's) refused, or the first fsync after the first rename (the folder's).
        std::string rule = "fail:rename:2:EIO";
        if (syncFails) {
            TableImage dry = prepare();
            ::testing::internal::CaptureStderr();
            platform::faults::configure("trace");
            archive::saveArchive(testsupport::codec(), dry, path(target), path("a.tbl"), options(dry));
            platform::faults::configure(nullptr);
            std::istringstream lines(::testing::internal::GetCapturedStderr());
            bool renamed = false;
            for (std::string line; std::getline(lines, line);) {
                std::istringstream fields(line);
                std::string prefix, kind, number;
                fields >> prefix >> kind >> number;
                if (kind == "rename") renamed = true;
                if (renamed && kind == "fsync") {
                    rule = "fail:fsync:" + number + ":EIO";
                    break;
                }
            }
            ASSERT_NE(rule, "fail:rename:2:EIO");
        }
        TableImage table = prepare();
        const std::string oldPack = testsupport::readFile(path("a.pp"));
        const auto entriesBefore = testsupport::entriesOf(table);
        const auto stagedBefore = stagedPaths(table);

        // Saved in part, and said so: the next load finishes the save.
        platform::faults::configure(rule.c_str());
        EXPECT_EQ(archive::saveArchive(testsupport::codec(), table, path(target), path("a.tbl"), options(table)),
                  saveFailure(ErrorCode::TableReplacedLater));
        platform::faults::configure(nullptr);

        const std::string stem = target.substr(0, 1);
        const std::string newPack = testsupport::readFile(path(stem + ".pp"));
        EXPECT_FALSE(fs::exists(path(stem + ".$p$")));
        // The complete new table, describing the new pack.
        const archive::LoadResult pending = archive::loadTableFile(path(stem + ".$t$"), testsupport::codec());
        ASSERT_FALSE(pending.failure);
        expectPackDescribes(pending.table, newPack, 0);
        EXPECT_EQ(stagedPaths(table), stagedBefore);
        for (const std::string& file : stagedBefore) {
            if (!file.empty()) {
                EXPECT_TRUE(fs::exists(file)) << file;
            }
        }
        // Each record still finds its bytes: a staged member in its staged file, the
        // others in the source pack as it now is.
        const std::string sourcePack = testsupport::readFile(path("a.pp"));
        if (!sameName) {
            EXPECT_EQ(sourcePack, oldPack);
        }
        for (int i = 0; i < int(table.entryCount()); ++i) {
            const std::string bytes = table.stagedPath(i).empty() ? testsupport::memberBytes(sourcePack, table, i)
                                                                  : testsupport::readFile(table.stagedPath(i));
            if (!table.stagedPath(i).empty()) {
                EXPECT_EQ(table.packOffset(i), 0u) << table.name(i);
            }
            EXPECT_EQ(bytes, contents_.at(table.name(i))) << table.name(i);
        }
        if (!sameName) {
            EXPECT_EQ(testsupport::entriesOf(table), entriesBefore);
        }

        // Saving again completes the pair.
        ASSERT_FALSE(archive::saveArchive(testsupport::codec(), table, path(target), path("a.tbl"), options(table)));
        const std::string pack = testsupport::readFile(path(stem + ".pp"));
        expectPackDescribes(table, pack, 0);
        EXPECT_FALSE(table.hasStagedFiles());
        const archive::LoadResult saved = archive::loadTableFile(path(target), testsupport::codec());
        ASSERT_FALSE(saved.failure);
        EXPECT_EQ(testsupport::entriesOf(saved.table), testsupport::entriesOf(table));
    }
}

}  // namespace
