// A save keeps who may use the archive: the new table and pack (and the journal
// beside them while the save runs) take the owner, group, permissions, access control
// list and extended attributes of the files they replace, whoever saves, and a list
// that narrowed access is never lost on the way. Real saves of real pairs, looked at
// by the users the lists name (child processes that drop to them).

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>

#include "archive/archive_save.h"
#include "archive/pair_files.h"
#include "archive/table_file.h"
#include "support/AccessLists.h"
#include "support/ArchiveBuilder.h"

namespace {

using testsupport::accessList;
using testsupport::attributeOf;
using testsupport::kAccessListName;
using testsupport::mayRead;
using testsupport::Ownership;
using testsupport::ownershipOf;
using testsupport::setAttribute;
using testsupport::TestUser;

constexpr uid_t kNobody = 65534;
constexpr gid_t kModders = 4242;  // the group the archive is shared with
constexpr uid_t kNamedUser = 1234;

const TestUser kReader{kNamedUser, 1234, {}};        // named in the lists below
const TestUser kModder{2000, 2000, {kModders}};      // a member of the archive's group
const TestUser kRefusedModder{kNamedUser, 1234, {kModders}};

// What a file of the pair is to keep through a save.
struct Kept {
    Ownership ownership;
    std::optional<std::string> list;
    std::optional<std::string> origin;  // the attribute user.origin
};

Kept keptOf(const std::string& path) {
    return {ownershipOf(path), attributeOf(path, kAccessListName), attributeOf(path, "user.origin")};
}

void expectKept(const std::string& path, const Kept& expected) {
    SCOPED_TRACE(path);
    const Kept now = keptOf(path);
    EXPECT_EQ(now.ownership, expected.ownership);
    EXPECT_EQ(now.list, expected.list);
    EXPECT_EQ(now.origin, expected.origin);
}

class SaveAccessTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser to make files of other owners and to become them";
        const std::string missing = testsupport::attributeSupportMissing();
        if (!missing.empty()) GTEST_SKIP() << missing;
        ASSERT_EQ(::chmod(dir_.path().c_str(), 0755), 0);
        folder_ = dir_ / "archive";
        ASSERT_EQ(::mkdir(folder_.c_str(), 0755), 0);
    }

    std::string table() const { return folder_ + "/a.tbl"; }
    std::string pack() const { return folder_ + "/a.pp"; }
    archive::PairFiles pairFiles() const { return archive::pairFilesOf(table()); }

    // Lays down a.tbl and a.pp with the same owner, group, permissions, list ("" for
    // none, also none inherited from the folder) and user.origin.
    void layPair(uid_t owner, gid_t group, mode_t mode, const std::string& list) {
        testsupport::writeArchive(table(), {{"first.bmp", testsupport::patternBytes(300, 1)},
                                            {"second.wav", testsupport::patternBytes(700, 2)}});
        for (const std::string& file : {table(), pack()}) {
            ASSERT_EQ(::chown(file.c_str(), owner, group), 0);
            ::removexattr(file.c_str(), kAccessListName);
            ASSERT_EQ(::chmod(file.c_str(), mode), 0);
            if (!list.empty()) setAttribute(file, kAccessListName, accessList(list));
            setAttribute(file, "user.origin", "modder's notes");
        }
        tableBefore_ = keptOf(table());
        packBefore_ = keptOf(pack());
    }

    // Saves the pair over itself with its pack rebuilt; `whileSaving` runs with the
    // journal and the new files written, right before they are put in place.
    static bool savePair(const std::string& table, const std::function<void()>& whileSaving = {}) {
        archive::LoadResult loaded = archive::loadTableFile(table, testsupport::codec());
        if (loaded.failure) return false;
        archive::SaveOptions options;
        options.minOffset = loaded.table.minPackOffset();
        options.rebuildPack = true;
        options.beforeCommit = [&whileSaving]() -> archive::MaybeFailure {
            if (whileSaving) whileSaving();
            return std::nullopt;
        };
        return !archive::saveArchive(testsupport::codec(), loaded.table, table, table, options);
    }

    // The pair was saved (a new table and pack, the journal gone) and kept everything.
    void expectSavedAndKept() {
        EXPECT_EQ(testsupport::readArchive(table()).size(), 2u);
        EXPECT_FALSE(platform::entryExists(pairFiles().journal));
        expectKept(table(), tableBefore_);
        expectKept(pack(), packBefore_);
    }

    testsupport::ScopedMasks masks_;
    testsupport::TempFolder dir_;
    std::string folder_;
    Kept tableBefore_;
    Kept packBefore_;
};

// The list lets one named user read and keeps the archive's group out; without it the
// mode (whose group bits are the list's mask) would let the group in.
constexpr char kGroupRefused[] = "u::rw-,u:1234:r--,g::---,m::r--,o::---";

TEST_F(SaveAccessTest, TheSuperuserSavingAUsersArchiveLeavesItTheirs) {
    layPair(kNobody, kModders, 0640, kGroupRefused);
    std::optional<Kept> journal, newTable, newPack;
    bool readerReadsJournal = false, modderReadsJournal = true;
    ASSERT_TRUE(savePair(table(), [&] {
        journal = keptOf(pairFiles().journal);
        newTable = keptOf(pairFiles().newTable);
        newPack = keptOf(pairFiles().newPack);
        readerReadsJournal = mayRead(pairFiles().journal, kReader);
        modderReadsJournal = mayRead(pairFiles().journal, kModder);
    }));
    expectSavedAndKept();
    EXPECT_TRUE(mayRead(table(), kReader));
    EXPECT_FALSE(mayRead(table(), kModder));
    EXPECT_FALSE(mayRead(pack(), kModder));

    // Before they were put in place: the new files as the ones they replace, and the
    // journal as the table, read by whoever may read the table and nobody else.
    ASSERT_TRUE(journal && newTable && newPack);
    EXPECT_EQ(newTable->ownership, tableBefore_.ownership);
    EXPECT_EQ(newTable->list, tableBefore_.list);
    EXPECT_EQ(newPack->ownership, packBefore_.ownership);
    EXPECT_EQ(newPack->list, packBefore_.list);
    EXPECT_EQ(journal->ownership, tableBefore_.ownership);
    EXPECT_EQ(journal->list, tableBefore_.list);
    EXPECT_TRUE(readerReadsJournal);
    EXPECT_FALSE(modderReadsJournal);
}

// The same archive saved by its owner, a member of its group: they may keep it all.
TEST_F(SaveAccessTest, AUserSavingTheirArchiveKeepsItsGroupListAndAttributes) {
    ASSERT_EQ(::chown(folder_.c_str(), kNobody, kNobody), 0);
    layPair(kNobody, kModders, 0640, kGroupRefused);
    const std::string path = table();
    const int result = testsupport::runAs({kNobody, kNobody, {kModders}}, [&path] { return savePair(path) ? 0 : 1; });
    ASSERT_NE(result, 100) << "cannot become nobody";
    ASSERT_EQ(result, 0) << "the save failed";
    expectSavedAndKept();
    EXPECT_TRUE(mayRead(table(), kReader));
    EXPECT_FALSE(mayRead(table(), kModder));
}

// A folder shared with a group (setgid, so new files take its group) and a user who
// saves with umask 077: the group still reads the journal and the new pair, and a
// member whom the table's list refuses reads neither.
TEST_F(SaveAccessTest, InASharedFolderTheJournalIsReadByWhoeverReadsTheTable) {
    ASSERT_EQ(::chown(folder_.c_str(), 0, kModders), 0);
    ASSERT_EQ(::chmod(folder_.c_str(), 02770), 0);
    layPair(0, kModders, 0640, "u::rw-,u:1234:---,g::r--,m::r--,o::---");
    const mode_t umask = ::umask(077);
    bool modderReadsJournal = false, refusedReadsJournal = true;
    std::optional<Kept> journal;
    const bool saved = savePair(table(), [&] {
        journal = keptOf(pairFiles().journal);
        modderReadsJournal = mayRead(pairFiles().journal, kModder);
        refusedReadsJournal = mayRead(pairFiles().journal, kRefusedModder);
    });
    ::umask(umask);
    ASSERT_TRUE(saved);
    expectSavedAndKept();
    ASSERT_TRUE(journal);
    EXPECT_EQ(journal->ownership, tableBefore_.ownership);
    EXPECT_TRUE(modderReadsJournal);
    EXPECT_FALSE(refusedReadsJournal);
    EXPECT_TRUE(mayRead(table(), kModder));
    EXPECT_TRUE(mayRead(pack(), kModder));
    EXPECT_FALSE(mayRead(table(), kRefusedModder));
}

// A folder whose default list lets a user in: a table made before that list, without
// one of its own, does not gain that user through a save (a new file would inherit
// the folder's list; the replaced file's access is what counts).
TEST_F(SaveAccessTest, AFoldersDefaultListDoesNotOpenAPlainTable) {
    setAttribute(folder_, testsupport::kDefaultListName, accessList("u::rwx,u:1234:rwx,g::r-x,m::rwx,o::---"));
    layPair(0, 0, 0640, "");
    ASSERT_FALSE(tableBefore_.list);
    ASSERT_FALSE(mayRead(table(), kReader));
    ASSERT_TRUE(savePair(table()));
    expectSavedAndKept();
    EXPECT_FALSE(mayRead(table(), kReader));
    EXPECT_FALSE(mayRead(pack(), kReader));
}

}  // namespace
