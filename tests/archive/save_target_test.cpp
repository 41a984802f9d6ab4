// Where a save lands: a Save as to a name that is a link to the open table (a symbolic
// link, a hard link such as a `cp -al` backup), an archive opened through links into a
// store folder, a dangling link, a link chain, and pairs that links would split. Each
// case lays out a few folders, saves through the session as every front-end does, and
// checks which entries changed (nothing but the pair the save is meant to write, links
// still links with their own text, no temporary left) and that every pair on disk
// loads afterwards with the right bytes.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "archive/archive_session.h"
#include "archive/save_recovery.h"
#include "archive/table_file.h"
#include "support/ArchiveBuilder.h"
#include "support/StoppedSave.h"

namespace {

using archive::ArchiveSession;
using archive::ErrorCode;
using testsupport::Member;

namespace fs = std::filesystem;

// The archive the cases open, another archive beside it, and the member a save adds.
const std::vector<Member> kOpened = {{"a.bmp", "[a: the first member]"}, {"b.bmp", "[b: the second]"}};
const std::vector<Member> kOther = {{"x.bmp", "[x: another archive's member]"}};
const Member kAdded = {"added.bmp", "[added: staged before the save]"};

// The members of `members` with kAdded, in table order.
std::vector<Member> withAdded(std::vector<Member> members) {
    members.push_back(kAdded);
    std::sort(members.begin(), members.end(), [](const Member& a, const Member& b) { return a.name < b.name; });
    return members;
}

class SaveTargetTest : public ::testing::Test {
public:
    std::string path(const std::string& name) const { return dir_.file(name); }

    void folders(std::initializer_list<const char*> names) {
        for (const char* name : names) fs::create_directories(path(name));
    }
    void pair(const std::string& table, const std::vector<Member>& members) {
        testsupport::writeArchive(path(table), members, "LEAD");
    }
    void link(const std::string& name, const std::string& text) { fs::create_symlink(text, path(name)); }
    void hardLink(const std::string& existing, const std::string& name) {
        fs::create_hard_link(path(existing), path(name));
    }
    void copy(const std::string& from, const std::string& to) { fs::copy_file(path(from), path(to)); }
    // A `cp -al` backup: every file of the folder hard-linked into a new one.
    void hardLinkedCopy(const std::string& from, const std::string& to) {
        fs::create_directories(path(to));
        for (const auto& entry : fs::directory_iterator(path(from)))
            fs::create_hard_link(entry.path(), path(to) + "/" + entry.path().filename().string());
    }

    // Every entry below the work folder as what it is: a link with its text, a file
    // with its bytes and inode, a folder.
    std::map<std::string, std::string> entries() const {
        std::map<std::string, std::string> tree;
        addEntries(dir_.path(), tree);
        return tree;
    }
    void addEntries(const fs::path& folder, std::map<std::string, std::string>& tree) const {
        // Walked by hand: a link loop must not stop the walk, nor a folder link lead it
        // elsewhere.
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().lexically_relative(dir_.path()).string();
            const fs::file_status status = fs::symlink_status(entry.path());
            if (fs::is_symlink(status)) {
                tree[name] = "link to " + fs::read_symlink(entry.path()).string();
            } else if (fs::is_directory(status)) {
                tree[name] = "folder";
                addEntries(entry.path(), tree);
            } else {
                const std::string bytes = testsupport::readFile(entry.path().string());
                tree[name] = "file, inode " + std::to_string(testsupport::stampOf(entry.path().string()).inode) + ", " +
                             std::to_string(bytes.size()) + " bytes, hash " +
                             std::to_string(std::hash<std::string>()(bytes));
            }
        }
    }

protected:
    testsupport::TempFolder dir_;
    testsupport::TempFolder files_;  // the files added, apart from the archives
    testsupport::TestWorkspace workspace_;
};

struct TargetCase {
    const char* name;
    std::function<void(SaveTargetTest&)> lay;
    std::string open;    // the table opened
    std::string saveAs;  // the name saved under ("": the name it was opened by)
    std::optional<ErrorCode> refusal;  // nullopt: the save succeeds
    // Saved: the archive's name afterwards. Refused: the link the failure names.
    std::string named;
    // The files the save writes (created or replaced); every other entry stays as it
    // was, byte for byte, and no entry appears besides these.
    std::set<std::string> written;
    // Every pair afterwards, loaded by the table name given (through its links): the
    // members it must hold.
    std::map<std::string, std::vector<Member>> pairs;
};

void PrintTo(const TargetCase& c, std::ostream* out) { *out << c.name; }

class SaveTargetCases : public SaveTargetTest, public ::testing::WithParamInterface<TargetCase> {};

const std::vector<Member> kNew = withAdded(kOpened);

const TargetCase kCases[] = {
    {"TheSourceItself", [](SaveTargetTest& t) { t.folders({"g"}), t.pair("g/a.tbl", kOpened); }, "g/a.tbl", "g/a.tbl",
     std::nullopt, "g/a.tbl", {"g/a.tbl", "g/a.pp"}, {{"g/a.tbl", kNew}}},
    {"ANewNameBesideIt",
     [](SaveTargetTest& t) { t.folders({"g", "o"}), t.pair("g/a.tbl", kOpened); }, "g/a.tbl", "o/c.tbl",
     std::nullopt, "o/c.tbl", {"o/c.tbl", "o/c.pp"}, {{"g/a.tbl", kOpened}, {"o/c.tbl", kNew}}},
    {"SymlinkToTheSourceInItsFolder",
     [](SaveTargetTest& t) {
         t.folders({"g"}), t.pair("g/a.tbl", kOpened);
         t.link("g/b.tbl", "a.tbl");
     },
     "g/a.tbl", "g/b.tbl", std::nullopt, "g/a.tbl", {"g/a.tbl", "g/a.pp"}, {{"g/a.tbl", kNew}}},
    {"SymlinkToTheSourceFromAnotherFolderAbsolute",
     [](SaveTargetTest& t) {
         t.folders({"g", "o"}), t.pair("g/a.tbl", kOpened);
         t.link("o/b.tbl", t.path("g/a.tbl"));
     },
     "g/a.tbl", "o/b.tbl", std::nullopt, "g/a.tbl", {"g/a.tbl", "g/a.pp"}, {{"g/a.tbl", kNew}}},
    {"SymlinkToTheSourceFromAnotherFolderRelative",
     [](SaveTargetTest& t) {
         t.folders({"g", "o"}), t.pair("g/a.tbl", kOpened);
         t.link("o/b.tbl", "../g/a.tbl");
     },
     "g/a.tbl", "o/b.tbl", std::nullopt, "g/a.tbl", {"g/a.tbl", "g/a.pp"}, {{"g/a.tbl", kNew}}},
    {"ALinkToTheSourcesFolder",
     [](SaveTargetTest& t) {
         t.folders({"g", "o"}), t.pair("g/a.tbl", kOpened);
         t.link("o/game", "../g");
     },
     "g/a.tbl", "o/game/a.tbl", std::nullopt, "g/a.tbl", {"g/a.tbl", "g/a.pp"}, {{"g/a.tbl", kNew}}},
    {"SymlinkChainToTheSource",
     [](SaveTargetTest& t) {
         t.folders({"g"}), t.pair("g/a.tbl", kOpened);
         t.link("g/b.tbl", "a.tbl");
         t.link("g/c.tbl", "b.tbl");
     },
     "g/a.tbl", "g/c.tbl", std::nullopt, "g/a.tbl", {"g/a.tbl", "g/a.pp"}, {{"g/a.tbl", kNew}}},
    // The hard links keep the old files: the backup stays a whole pair of its own.
    {"HardLinksToTheSourceInItsFolder",
     [](SaveTargetTest& t) {
         t.folders({"g"}), t.pair("g/a.tbl", kOpened);
         t.hardLink("g/a.tbl", "g/b.tbl");
         t.hardLink("g/a.pp", "g/b.pp");
     },
     "g/a.tbl", "g/b.tbl", std::nullopt, "g/a.tbl", {"g/a.tbl", "g/a.pp"}, {{"g/a.tbl", kNew}, {"g/b.tbl", kOpened}}},
    {"AHardLinkedBackupOfTheSourceSavedAs",
     [](SaveTargetTest& t) {
         t.folders({"g"}), t.pair("g/a.tbl", kOpened);
         t.hardLinkedCopy("g", "backup");
     },
     "g/a.tbl", "backup/a.tbl", std::nullopt, "g/a.tbl", {"g/a.tbl", "g/a.pp"},
     {{"g/a.tbl", kNew}, {"backup/a.tbl", kOpened}}},
    {"TheSourceWithAHardLinkedBackup",
     [](SaveTargetTest& t) {
         t.folders({"g"}), t.pair("g/a.tbl", kOpened);
         t.hardLinkedCopy("g", "backup");
     },
     "g/a.tbl", "", std::nullopt, "g/a.tbl", {"g/a.tbl", "g/a.pp"}, {{"g/a.tbl", kNew}, {"backup/a.tbl", kOpened}}},
    {"TheBackupItself",
     [](SaveTargetTest& t) {
         t.folders({"g"}), t.pair("g/a.tbl", kOpened);
         t.hardLinkedCopy("g", "backup");
     },
     "backup/a.tbl", "", std::nullopt, "backup/a.tbl", {"backup/a.tbl", "backup/a.pp"},
     {{"g/a.tbl", kOpened}, {"backup/a.tbl", kNew}}},
    // A game folder whose files are links into a mod store: the store's pair is written.
    {"BothFilesLinksIntoOneStoreFolder",
     [](SaveTargetTest& t) {
         t.folders({"g", "store"}), t.pair("store/a.tbl", kOpened);
         t.link("g/a.tbl", t.path("store/a.tbl"));
         t.link("g/a.pp", "../store/a.pp");
     },
     "g/a.tbl", "", std::nullopt, "g/a.tbl", {"store/a.tbl", "store/a.pp"},
     {{"g/a.tbl", kNew}, {"store/a.tbl", kNew}}},
    {"OpenedThroughLinksSavedAsTheStoresFile",
     [](SaveTargetTest& t) {
         t.folders({"g", "store"}), t.pair("store/a.tbl", kOpened);
         t.link("g/a.tbl", "../store/a.tbl");
         t.link("g/a.pp", "../store/a.pp");
     },
     "g/a.tbl", "store/a.tbl", std::nullopt, "g/a.tbl", {"store/a.tbl", "store/a.pp"},
     {{"g/a.tbl", kNew}, {"store/a.tbl", kNew}}},
    {"LinkChainsIntoTheStore",
     [](SaveTargetTest& t) {
         t.folders({"g", "store"}), t.pair("store/a.tbl", kOpened);
         t.link("g/a.tbl", "step.tbl");
         t.link("g/step.tbl", "../store/a.tbl");
         t.link("g/a.pp", "../store/a.pp");
     },
     "g/a.tbl", "", std::nullopt, "g/a.tbl", {"store/a.tbl", "store/a.pp"},
     {{"g/a.tbl", kNew}, {"store/a.tbl", kNew}}},
    {"LinksToAnotherArchivesPair",
     [](SaveTargetTest& t) {
         t.folders({"g", "store"}), t.pair("g/a.tbl", kOpened), t.pair("store/x.tbl", kOther);
         t.link("g/b.tbl", "../store/x.tbl");
         t.link("g/b.pp", "../store/x.pp");
     },
     "g/a.tbl", "g/b.tbl", std::nullopt, "g/b.tbl", {"store/x.tbl", "store/x.pp"},
     {{"g/a.tbl", kOpened}, {"g/b.tbl", kNew}, {"store/x.tbl", kNew}}},
    // Refusals: nothing is written.
    {"ALinkToAnotherArchivesTableAlone",
     [](SaveTargetTest& t) {
         t.folders({"g"}), t.pair("g/a.tbl", kOpened), t.pair("g/x.tbl", kOther);
         t.link("g/b.tbl", "x.tbl");
     },
     "g/a.tbl", "g/b.tbl", ErrorCode::PairAcrossLinks, "g/b.tbl", {}, {{"g/a.tbl", kOpened}, {"g/x.tbl", kOther}}},
    {"ATableLinkWhosePackIsAPlainFileElsewhere",
     [](SaveTargetTest& t) {
         t.folders({"g", "store"}), t.pair("store/a.tbl", kOpened);
         t.link("g/a.tbl", "../store/a.tbl");
         t.copy("store/a.pp", "g/a.pp");
     },
     "g/a.tbl", "", ErrorCode::PairAcrossLinks, "g/a.tbl", {}, {{"g/a.tbl", kOpened}, {"store/a.tbl", kOpened}}},
    {"LinksIntoTwoFolders",
     [](SaveTargetTest& t) {
         t.folders({"g", "store", "other"}), t.pair("store/a.tbl", kOpened);
         t.copy("store/a.pp", "other/a.pp");
         t.link("g/a.tbl", "../store/a.tbl");
         t.link("g/a.pp", "../other/a.pp");
     },
     "g/a.tbl", "", ErrorCode::PairAcrossLinks, "g/a.tbl", {}, {{"g/a.tbl", kOpened}, {"store/a.tbl", kOpened}}},
    {"APackLinkToAnotherTablesPack",
     [](SaveTargetTest& t) {
         t.folders({"g"}), t.pair("g/x.tbl", kOther);
         t.copy("g/x.tbl", "g/a.tbl");
         t.link("g/a.pp", "x.pp");
     },
     "g/a.tbl", "", ErrorCode::PairAcrossLinks, "g/a.pp", {}, {{"g/a.tbl", kOther}, {"g/x.tbl", kOther}}},
    {"APackLinkIntoAnotherFolder",
     [](SaveTargetTest& t) {
         t.folders({"g", "store"}), t.pair("store/a.tbl", kOpened);
         t.copy("store/a.tbl", "g/a.tbl");
         t.link("g/a.pp", "../store/a.pp");
     },
     "g/a.tbl", "", ErrorCode::PairAcrossLinks, "g/a.pp", {}, {{"g/a.tbl", kOpened}, {"store/a.tbl", kOpened}}},
    {"ANewNameWhosePackIsALinkToTheSourcesPack",
     [](SaveTargetTest& t) {
         t.folders({"g"}), t.pair("g/a.tbl", kOpened);
         t.link("g/c.pp", "a.pp");
     },
     "g/a.tbl", "g/c.tbl", ErrorCode::PairAcrossLinks, "g/c.pp", {}, {{"g/a.tbl", kOpened}}},
    {"ATableLinkToAPack",
     [](SaveTargetTest& t) {
         t.folders({"g"}), t.pair("g/a.tbl", kOpened);
         t.link("g/b.tbl", "a.pp");
         t.link("g/b.pp", "a.pp");
     },
     "g/a.tbl", "g/b.tbl", ErrorCode::PairAcrossLinks, "g/b.tbl", {}, {{"g/a.tbl", kOpened}}},
    {"ATableLinkToAFileOfASave",
     [](SaveTargetTest& t) {
         t.folders({"g"}), t.pair("g/a.tbl", kOpened);
         testsupport::writeFile(t.path("g/c.$t$"), "a table waiting from a stopped save");
         testsupport::writeFile(t.path("g/c.pp"), "its pack");
         t.link("g/b.tbl", "c.$t$");
         t.link("g/b.pp", "c.pp");
     },
     "g/a.tbl", "g/b.tbl", ErrorCode::PairAcrossLinks, "g/b.tbl", {}, {}},
    {"DanglingLinksToAPairInTheStore",
     [](SaveTargetTest& t) {
         t.folders({"g", "store"}), t.pair("g/a.tbl", kOpened);
         t.link("g/n.tbl", "../store/n.tbl");
         t.link("g/n.pp", "../store/n.pp");
     },
     "g/a.tbl", "g/n.tbl", ErrorCode::LinkLeadsNowhere, "g/n.tbl", {}, {{"g/a.tbl", kOpened}}},
    {"ADanglingTableLink",
     [](SaveTargetTest& t) {
         t.folders({"g"}), t.pair("g/a.tbl", kOpened);
         t.link("g/n.tbl", "nowhere.tbl");
     },
     "g/a.tbl", "g/n.tbl", ErrorCode::LinkLeadsNowhere, "g/n.tbl", {}, {{"g/a.tbl", kOpened}}},
    {"ADanglingPackLink",
     [](SaveTargetTest& t) {
         t.folders({"g"}), t.pair("g/a.tbl", kOpened);
         t.link("g/n.pp", "../gone/n.pp");
     },
     "g/a.tbl", "g/n.tbl", ErrorCode::LinkLeadsNowhere, "g/n.pp", {}, {{"g/a.tbl", kOpened}}},
    {"ALinkLoop",
     [](SaveTargetTest& t) {
         t.folders({"g"}), t.pair("g/a.tbl", kOpened);
         t.link("g/n.tbl", "m.tbl");
         t.link("g/m.tbl", "n.tbl");
     },
     "g/a.tbl", "g/n.tbl", ErrorCode::LinkLeadsNowhere, "g/n.tbl", {}, {{"g/a.tbl", kOpened}}},
    // The waiting table of a stopped save, opened to look into it: saving it would take
    // the table itself, and the journal that proves the stopped save, for leftovers.
    {"ATableNamedLikeASavesWaitingTable",
     [](SaveTargetTest& t) {
         t.folders({"g"}), t.pair("g/w.tbl", kOpened);
         fs::rename(t.path("g/w.tbl"), t.path("g/a.$t$"));
         fs::rename(t.path("g/w.pp"), t.path("g/a.pp"));
         testsupport::writeFile(t.path("g/a.$j$"), "the stopped save's journal");
     },
     "g/a.$t$", "", ErrorCode::SaveFileAsTable, "g/a.$t$", {}, {{"g/a.$t$", kOpened}}},
};

TEST_P(SaveTargetCases, WritesOnlyTheTargetsOwnPair) {
    const TargetCase& c = GetParam();
    c.lay(*this);
    const std::map<std::string, std::string> before = entries();

    ArchiveSession session(workspace_);
    ASSERT_FALSE(session.open(path(c.open)));
    const std::string added = files_.file(kAdded.name);
    testsupport::writeFile(added, kAdded.bytes);
    archive::StagedMember staged;
    ASSERT_FALSE(session.stageFile(added, {}, staged));
    const std::uint64_t members = session.memberCount();
    const std::string requested = path(c.saveAs.empty() ? c.open : c.saveAs);
    session.setTablePath(requested);
    const archive::MaybeFailure failure = session.save(true);

    if (c.refusal) {
        ASSERT_TRUE(failure) << "saved";
        EXPECT_EQ(failure->code, *c.refusal);
        EXPECT_EQ(failure->path, path(c.named));
        // The archive waits, unchanged, to be saved elsewhere.
        EXPECT_TRUE(session.isModified());
        EXPECT_EQ(session.tablePath(), requested);
        EXPECT_EQ(session.memberCount(), members);
    } else {
        ASSERT_FALSE(failure) << int(failure->code) << " " << failure->path;
        EXPECT_FALSE(session.isModified());
        EXPECT_EQ(session.tablePath(), path(c.named));
        EXPECT_EQ(session.sourcePath(), path(c.named));
    }

    const std::map<std::string, std::string> after = entries();
    for (const auto& [name, was] : before) {
        if (c.written.count(name)) continue;
        const auto now = after.find(name);
        EXPECT_TRUE(now != after.end() && now->second == was) << name << " changed";
    }
    for (const auto& [name, is] : after) {
        if (!before.count(name)) {
            EXPECT_TRUE(c.written.count(name)) << name << " appeared: " << is;
        }
    }
    for (const std::string& name : c.written) {
        ASSERT_TRUE(after.count(name)) << name << " was not written";
        EXPECT_EQ(after.at(name).rfind("file", 0), 0u) << name << " is " << after.at(name);
        if (before.count(name)) {
            EXPECT_NE(after.at(name), before.at(name)) << name << " was not written";
        }
    }
    for (const auto& [table, members] : c.pairs)
        EXPECT_EQ(testsupport::readPair(path(table)), testsupport::contentsOf(members)) << table;
    if (failure) return;

    // The next save under the archive's name goes to the same files, whose names it
    // now knows (the pack is kept: only the table is written again).
    const std::map<std::string, std::string> saved = entries();
    ASSERT_FALSE(session.save(true));
    for (const auto& [name, was] : entries()) {
        if (!c.written.count(name)) {
            EXPECT_EQ(was, saved.at(name)) << name << " changed in the second save";
        }
    }
    for (const auto& [table, members] : c.pairs)
        EXPECT_EQ(testsupport::readPair(path(table)), testsupport::contentsOf(members)) << table;
}

INSTANTIATE_TEST_SUITE_P(Targets, SaveTargetCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TargetCase>& info) { return std::string(info.param.name); });

// Which files a save under a name replaces, as the Save as dialog asks about them: the
// files really written, by their own names (where the links lead), or none when the
// save would be refused.
TEST_F(SaveTargetTest, TheFilesASaveReplacesAreTheFilesItWrites) {
    folders({"g", "store"});
    pair("g/a.tbl", kOpened);
    pair("store/x.tbl", kOther);
    link("g/b.tbl", "a.tbl");
    hardLink("g/a.tbl", "g/h.tbl");
    link("g/l.tbl", "../store/x.tbl");
    link("g/l.pp", "../store/x.pp");
    link("g/split.tbl", "../store/x.tbl");
    const std::string store = fs::canonical(path("store")).string() + "/";
    ArchiveSession session(workspace_);
    ASSERT_FALSE(session.open(path("g/a.tbl")));
    const std::map<std::string, std::vector<std::string>> expected = {
        {"g/a.tbl", {path("g/a.tbl"), path("g/a.pp")}},
        {"g/b.tbl", {path("g/a.tbl"), path("g/a.pp")}},
        {"g/h.tbl", {path("g/a.tbl"), path("g/a.pp")}},
        {"g/new.tbl", {path("g/new.tbl"), path("g/new.pp")}},
        {"g/l.tbl", {store + "x.tbl", store + "x.pp"}},
        {"g/split.tbl", {}},
    };
    for (const auto& [name, files] : expected) EXPECT_EQ(session.filesReplacedBy(path(name)), files) << name;
}

// A save through links leaves its temporaries and journal beside the real files, so the
// recovery must find them there when the archive is opened through the link: each
// state a stopped save leaves in the store is judged as it is when the store's table
// is opened itself, and the links stay.
TEST_F(SaveTargetTest, AStoppedSaveInTheStoreIsJudgedThroughTheLink) {
    struct State {
        const char* name;
        std::function<void(testsupport::StoppedSave&, const testsupport::BuiltArchive&)> stop;
        archive::Recovery outcome;
        testsupport::Contents loads;  // nullopt: loading is refused
    };
    const std::vector<State> states = {
        {"the new pack in place, its table waiting",
         [](testsupport::StoppedSave& s, const testsupport::BuiltArchive& next) {
             s.begin().writeNewPack(next.pack).writeNewTable(testsupport::encodeTable(next.table)).commit().renamePack();
         },
         archive::Recovery::Completed, testsupport::contentsOf(kNew)},
        {"nothing renamed yet",
         [](testsupport::StoppedSave& s, const testsupport::BuiltArchive& next) {
             s.begin().writeNewPack(next.pack).writeNewTable(testsupport::encodeTable(next.table));
         },
         archive::Recovery::Discarded, testsupport::contentsOf(kOpened)},
        {"a table waiting without a journal",
         [](testsupport::StoppedSave& s, const testsupport::BuiltArchive& next) {
             s.writeNewTable(testsupport::encodeTable(next.table));
         },
         archive::Recovery::Unproven, std::nullopt},
    };
    for (const bool loading : {false, true}) {
        for (const State& state : states) {
            SCOPED_TRACE(std::string(state.name) + (loading ? ", loaded" : ", recovered"));
            fs::remove_all(path("g"));
            fs::remove_all(path("store"));
            folders({"g", "store"});
            pair("store/a.tbl", kOpened);
            link("g/a.tbl", "../store/a.tbl");
            link("g/a.pp", "../store/a.pp");
            testsupport::StoppedSave save(path("store/a.tbl"), archive::SavePlan::Rebuild);
            state.stop(save, testsupport::buildArchive(kNew));
            const std::set<std::string> leftovers = {"a.$j$", "a.$p$", "a.$t$"};

            if (loading) {
                const archive::LoadResult loaded = archive::loadTableFile(path("g/a.tbl"), testsupport::codec());
                EXPECT_EQ(!loaded.failure, state.loads.has_value());
                if (loaded.failure) {
                    EXPECT_EQ(loaded.failure->code, ErrorCode::SaveUnproven);
                }
            } else {
                EXPECT_EQ(archive::recoverStoppedSave(path("g/a.tbl")).outcome, state.outcome);
            }
            EXPECT_TRUE(fs::is_symlink(path("g/a.tbl")));
            EXPECT_TRUE(fs::is_symlink(path("g/a.pp")));
            EXPECT_EQ(fs::read_symlink(path("g/a.tbl")), "../store/a.tbl");
            std::set<std::string> left;
            for (const auto& entry : fs::directory_iterator(path("store")))
                if (leftovers.count(entry.path().filename().string())) left.insert(entry.path().filename().string());
            if (state.loads) {
                EXPECT_EQ(left, std::set<std::string>{});
                EXPECT_EQ(testsupport::readPair(path("g/a.tbl")), state.loads);
            } else {
                EXPECT_EQ(left, std::set<std::string>{"a.$t$"}) << "a refusal touches nothing";
            }
        }
    }
}

// A save that earlier versions made through the links left its files beside the links
// (and may have replaced the pack's link by the new pack): those are judged as a save
// of the links' own names first, so the store's old table is never loaded over that
// new pack.
TEST_F(SaveTargetTest, AStoppedSaveBesideTheLinksIsJudgedFirst) {
    folders({"g", "store"});
    pair("store/a.tbl", kOpened);
    link("g/a.tbl", "../store/a.tbl");
    link("g/a.pp", "../store/a.pp");
    const testsupport::BuiltArchive next = testsupport::buildArchive(kNew);
    testsupport::StoppedSave(path("g/a.tbl"), archive::SavePlan::Rebuild)
        .begin()
        .writeNewPack(next.pack)
        .writeNewTable(testsupport::encodeTable(next.table))
        .commit()
        .renamePack();
    ASSERT_FALSE(fs::is_symlink(path("g/a.pp")));

    EXPECT_EQ(testsupport::readPair(path("g/a.tbl")), testsupport::contentsOf(kNew));
    EXPECT_EQ(testsupport::readPair(path("store/a.tbl")), testsupport::contentsOf(kOpened));
    for (const char* leftover : {"g/a.$j$", "g/a.$p$", "g/a.$t$"}) EXPECT_FALSE(fs::exists(path(leftover))) << leftover;
}

}  // namespace
