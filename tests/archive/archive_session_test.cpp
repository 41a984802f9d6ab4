// ArchiveSession, the one object through which every front-end edits an open archive:
// what it keeps whole that no single save or load call can see on its own — another
// program saving the pair since it was loaded, a target whose name differs only in
// letter case from another archive's files, a file that changes while it is staged,
// and the bytes of deleted members that must leave the pack.

#include "archive/archive_session.h"

#include <gtest/gtest.h>

#include <optional>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "archive/table_file.h"
#include "support/ArchiveBuilder.h"

namespace {

using archive::ArchiveSession;
using archive::ErrorCode;
using archive::Operation;
using archive::StageOutcome;
using testsupport::Member;

namespace fs = std::filesystem;

const std::string kLead = "LEAD-0123456789!";  // 16 bytes in front of the members

// a.bmp, b.bmp, c.bmp in table order; readable bytes, so that a failure shows where
// they went.
const std::vector<Member> kMembers = {
    {"a.bmp", "[a: the first member]"},
    {"b.bmp", "[b: second]"},
    {"c.bmp", "[c: the third and last member]"},
};

std::string bytesOf(const std::string& name) {
    for (const Member& m : kMembers)
        if (m.name == name) return m.bytes;
    return "<no such member>";
}

// Members as (name, bytes), which compare and print.
using Contents = std::vector<std::pair<std::string, std::string>>;
using testsupport::contentsOf;  // the same, for a loaded archive: nullopt when there is none

// Every file of a folder (name -> bytes), subfolders left out.
std::map<std::string, std::string> filesIn(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file()) files[entry.path().filename().string()] = testsupport::readFile(entry.path().string());
    return files;
}

class ArchiveSessionTest : public ::testing::Test {
public:
    std::string path(const std::string& name) const { return dir_.file(name); }
    // A program folder apart from the work folder, shared by the test's sessions.
    archive::Workspace& workspace() {
        if (!workspace_) workspace_.emplace();
        return *workspace_;
    }

    void writePair(const std::string& table, const std::vector<Member>& members, const std::string& lead = {}) {
        testsupport::PackLayout layout;
        layout.leading = lead;
        testsupport::writePair(path(table), testsupport::buildArchive(members, layout));
    }

    // Loads `table` and returns its members in table order, read from the pack at
    // `pack`.
    Contents membersOf(const std::string& table, const std::string& pack) {
        archive::LoadResult loaded = archive::loadTableFile(path(table), testsupport::codec());
        EXPECT_FALSE(loaded.failure) << table;
        const std::string bytes = testsupport::readFile(path(pack));
        Contents members;
        for (int i = 0; i < int(loaded.table.entryCount()); ++i) {
            const std::uint64_t end = std::uint64_t(loaded.table.packOffset(i)) + loaded.table.storedLength(i);
            members.emplace_back(loaded.table.name(i), end <= bytes.size() ? testsupport::memberBytes(bytes, loaded.table, i)
                                                                             : "<outside the pack>");
        }
        return members;
    }

    testsupport::ScopedMasks masks_;
    testsupport::TempFolder dir_;
    std::optional<testsupport::TestWorkspace> workspace_;
};


// ---- Another program saved the pair since it was loaded ---------------------------

TEST_F(ArchiveSessionTest, ASaveAfterAnotherProgramsSaveIsRefusedAndWritesNothing) {
    struct Case {
        const char* label;
        // What the other program does to a.tbl / a.pp between our load and our save.
        std::function<void(ArchiveSessionTest&)> otherProgram;
        bool refused;
    };
    const std::vector<Case> cases = {
        {"nobody else", [](ArchiveSessionTest&) {}, false},
        {"adds a file: pack rebuilt",
         [](ArchiveSessionTest& t) {
             testsupport::writeFile(t.path("new.bmp"), "added elsewhere");
             ArchiveSession other(t.workspace());
             ASSERT_FALSE(other.open(t.path("a.tbl")));
             archive::StagedMember staged;
             ASSERT_FALSE(other.stageFile(t.path("new.bmp"), {}, staged));
             other.finishAdding();
             ASSERT_FALSE(other.save(true));
         },
         true},
        {"renames a member: only the table rewritten",
         [](ArchiveSessionTest& t) {
             ArchiveSession other(t.workspace());
             ASSERT_FALSE(other.open(t.path("a.tbl")));
             other.renameMembers({{"b.bmp", "bb.bmp"}});
             ASSERT_FALSE(other.save(true));
         },
         true},
        // Written over in place, not renamed into place: the same file, another size.
        {"pack written over in place",
         [](ArchiveSessionTest& t) { testsupport::writeFile(t.path("a.pp"), testsupport::readFile(t.path("a.pp")) + "more"); },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(dir_.path());
        fs::create_directories(dir_.path());
        testsupport::writeFile(path("keep.txt"), "");
        writePair("a.tbl", kMembers, kLead);

        ArchiveSession ours(workspace());
        ASSERT_FALSE(ours.open(path("a.tbl")));
        c.otherProgram(*this);
        const auto written = filesIn(dir_.path());

        ASSERT_EQ(ours.removeMembers({"a.bmp"}), 1u);
        const std::vector<testsupport::Entry> before = testsupport::entriesOf(ours.table());
        const archive::MaybeFailure failure = ours.save(true);
        if (!c.refused) {
            EXPECT_FALSE(failure);
            EXPECT_EQ(membersOf("a.tbl", "a.pp"), *contentsOf({kMembers[1], kMembers[2]}));
            continue;
        }
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->code, ErrorCode::SourceChanged);
        EXPECT_EQ(failure->operation, Operation::SaveFile);
        // Nothing written: the pair is the other program's, no temporary file is left.
        EXPECT_EQ(filesIn(dir_.path()), written);
        // The open archive is as it was before the save: a.bmp gone, offsets untouched.
        EXPECT_EQ(testsupport::entriesOf(ours.table()), before);
        EXPECT_EQ(ours.sourcePath(), path("a.tbl"));
        // And it stays refused: the pack it would read from is still not its own.
        ASSERT_TRUE(ours.save(true));
        EXPECT_EQ(filesIn(dir_.path()), written);
    }
}

// ---- Save under a name that differs only in letter case ----------------------------

TEST_F(ArchiveSessionTest, SaveAsANameInAnotherLetterCaseNeverWritesOverAnotherArchivesFiles) {
    struct Case {
        const char* label;
        std::vector<std::string> beside;  // files of another archive next to x.tbl
    };
    const std::vector<Case> cases = {
        {"another archive Foo", {"Foo.tbl", "Foo.pp"}},
        {"a lone pack Foo.pp", {"Foo.pp"}},
        {"a lone pack FOO.PP", {"FOO.PP"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(dir_.path());
        fs::create_directories(dir_.path());
        writePair("x.tbl", kMembers, kLead);
        writePair("other.tbl", {{"other.bmp", "another archive's member"}});
        for (const std::string& name : c.beside) {
            const bool table = name.substr(name.size() - 3) == "tbl";
            fs::copy_file(path(table ? "other.tbl" : "other.pp"), path(name));
        }
        fs::remove(path("other.tbl"));
        fs::remove(path("other.pp"));
        const auto others = filesIn(dir_.path());

        ArchiveSession session(workspace());
        ASSERT_FALSE(session.open(path("x.tbl")));
        session.setTablePath(path("foo.tbl"));
        ASSERT_FALSE(session.save(true));
        EXPECT_EQ(membersOf("foo.tbl", "foo.pp"), *contentsOf(kMembers));
        for (const std::string& name : c.beside) EXPECT_EQ(testsupport::readFile(path(name)), others.at(name)) << name;

        // foo.tbl is the source now: a save under it rewrites foo.pp, still not the
        // other archive's pack.
        ASSERT_EQ(session.removeMembers({"b.bmp"}), 1u);
        ASSERT_FALSE(session.save(true));
        EXPECT_EQ(membersOf("foo.tbl", "foo.pp"), *contentsOf({kMembers[0], kMembers[2]}));
        for (const std::string& name : c.beside) EXPECT_EQ(testsupport::readFile(path(name)), others.at(name)) << name;
        EXPECT_EQ(membersOf("x.tbl", "x.pp"), *contentsOf(kMembers));
    }
}

// Every edit marks the archive modified, an edit that changes nothing does not, and
// a save, an opening and a close clear it.
TEST_F(ArchiveSessionTest, EditsMarkTheArchiveModifiedAndASaveClearsIt) {
    writePair("a.tbl", kMembers);
    testsupport::writeFile(path("new.bmp"), "new");
    testsupport::writeFile(path("a.bmp"), "another a");
    struct Step {
        const char* what;
        std::function<void(ArchiveSession&)> act;
        bool modified;
    };
    const Step steps[] = {
        {"opened", [this](ArchiveSession& s) { ASSERT_FALSE(s.open(path("a.tbl"))); }, false},
        {"a rename to the same name", [](ArchiveSession& s) { s.renameMembers({{"a.bmp", "a.bmp"}}); }, false},
        {"a delete of no member", [](ArchiveSession& s) { EXPECT_EQ(s.removeMembers({"none.bmp"}), 0u); }, false},
        {"a file declined", [this](ArchiveSession& s) {
             archive::StagedMember staged;
             ASSERT_FALSE(s.stageFile(path("a.bmp"), [](const std::string&) { return false; }, staged));
             EXPECT_EQ(staged.outcome, StageOutcome::Declined);
         }, false},
        {"a rename", [](ArchiveSession& s) { s.renameMembers({{"a.bmp", "z.bmp"}}); }, true},
        {"saved", [](ArchiveSession& s) { ASSERT_FALSE(s.save(true)); }, false},
        {"a file added", [this](ArchiveSession& s) {
             archive::StagedMember staged;
             ASSERT_FALSE(s.stageFile(path("new.bmp"), {}, staged));
             EXPECT_EQ(staged.outcome, StageOutcome::Added);
         }, true},
        {"closed", [](ArchiveSession& s) { s.discard(); }, false},
        {"opened again", [this](ArchiveSession& s) { ASSERT_FALSE(s.open(path("a.tbl"))); }, false},
        {"a member deleted", [](ArchiveSession& s) { EXPECT_EQ(s.removeMembers({"b.bmp"}), 1u); }, true},
        {"a new archive", [](ArchiveSession& s) { ASSERT_FALSE(s.startNew()); }, false},
    };
    ArchiveSession session(workspace());
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act(session);
        EXPECT_EQ(session.isModified(), step.modified);
    }
}

TEST_F(ArchiveSessionTest, SaveUnderItsOwnTableReplacesThePackItWasLoadedWith) {
    // Copied from a Windows install: the pack of x.tbl is spelled X.PP.
    writePair("x.tbl", kMembers, kLead);
    fs::rename(path("x.pp"), path("X.PP"));
    testsupport::writeFile(path("new.bmp"), "new member");

    ArchiveSession session(workspace());
    ASSERT_FALSE(session.open(path("x.tbl")));
    archive::StagedMember staged;
    ASSERT_FALSE(session.stageFile(path("new.bmp"), {}, staged));
    ASSERT_EQ(session.removeMembers({"a.bmp"}), 1u);
    ASSERT_FALSE(session.save(true));

    EXPECT_FALSE(fs::exists(path("x.pp")));
    EXPECT_EQ(membersOf("x.tbl", "X.PP"), *contentsOf({kMembers[1], kMembers[2], {"new.bmp", "new member"}}));
    // The next session finds the same pack again.
    ArchiveSession again(workspace());
    ASSERT_FALSE(again.open(path("x.tbl")));
    ASSERT_EQ(again.removeMembers({"new.bmp"}), 1u);
    ASSERT_FALSE(again.save(true));
    EXPECT_FALSE(fs::exists(path("x.pp")));
    EXPECT_EQ(membersOf("x.tbl", "X.PP"), *contentsOf({kMembers[1], kMembers[2]}));
}

// ---- A file that changes while it is staged -----------------------------------------

TEST_F(ArchiveSessionTest, AFileChangedInTheReplaceQuestionIsStagedWithItsNewContentWhole) {
    // The question comes before the file's size is taken: whatever the file holds
    // once it is answered is what the member holds, not a span cut to the old size.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"grows", "[b: written while the question was open, longer than before]"},
        {"shrinks", "tiny"},
        {"becomes empty", ""},
    };
    for (const auto& [label, newContent] : cases) {
        SCOPED_TRACE(label);
        fs::remove_all(dir_.path());
        fs::create_directories(dir_.path());
        writePair("a.tbl", kMembers);
        const std::string source = path("b.bmp");
        testsupport::writeFile(source, "[b: the file as it was]");

        ArchiveSession session(workspace());
        ASSERT_FALSE(session.open(path("a.tbl")));
        int asked = 0;
        const std::string content = newContent;
        const auto question = [&](const std::string& name) {
            ++asked;
            EXPECT_EQ(name, "b.bmp");
            testsupport::writeFile(source, content);
            return true;
        };
        archive::StagedMember staged;
        ASSERT_FALSE(session.stageFile(source, question, staged));
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(staged.outcome, StageOutcome::Replaced);
        session.finishAdding();
        const int index = session.table().findByName("b.bmp");
        ASSERT_GE(index, 0);
        EXPECT_EQ(session.table().storedLength(index), content.size());
        EXPECT_EQ(testsupport::readFile(session.table().stagedPath(index)), content);

        ASSERT_FALSE(session.save(true));
        EXPECT_EQ(membersOf("a.tbl", "a.pp"), *contentsOf({kMembers[0], {"b.bmp", content}, kMembers[2]}));
    }
}

// ---- Deleted members leave the pack -------------------------------------------------

TEST_F(ArchiveSessionTest, DeletedMembersBytesLeaveThePackAndTheLeadingSpanStays) {
    struct Case {
        const char* label;
        std::string lead;
        std::vector<std::string> deleted;
        std::vector<std::string> kept;  // in table order
    };
    const std::vector<Case> cases = {
        // The others still lie back to back: only the rebuild drops the bytes.
        {"last member", kLead, {"c.bmp"}, {"a.bmp", "b.bmp"}},
        {"last member, no leading span", "", {"c.bmp"}, {"a.bmp", "b.bmp"}},
        // The smallest offset moves up past the deleted bytes: they must not become
        // part of the leading span.
        {"first member", kLead, {"a.bmp"}, {"b.bmp", "c.bmp"}},
        {"first and last", kLead, {"c.bmp", "a.bmp"}, {"b.bmp"}},
        {"middle member", kLead, {"b.bmp"}, {"a.bmp", "c.bmp"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(dir_.path());
        fs::create_directories(dir_.path());
        writePair("a.tbl", kMembers, c.lead);

        ArchiveSession session(workspace());
        ASSERT_FALSE(session.open(path("a.tbl")));
        ASSERT_EQ(session.removeMembers(c.deleted), c.deleted.size());
        ASSERT_FALSE(session.save(true));

        std::string expected = c.lead;
        std::vector<testsupport::Entry> entries;
        for (const std::string& name : c.kept) {
            entries.emplace_back(name, std::uint32_t(expected.size()), std::uint32_t(bytesOf(name).size()));
            expected += bytesOf(name);
        }
        EXPECT_EQ(testsupport::readFile(path("a.pp")), expected);
        archive::LoadResult saved = archive::loadTableFile(path("a.tbl"), testsupport::codec());
        ASSERT_FALSE(saved.failure);
        EXPECT_EQ(testsupport::entriesOf(saved.table), entries);
        EXPECT_EQ(testsupport::entriesOf(session.table()), entries);
        EXPECT_EQ(session.leadingSpan(), c.lead.size());
        EXPECT_EQ(dir_.entries(), (std::vector<std::string>{"a.pp", "a.tbl"}));
    }
}

}  // namespace
