// A power loss at any moment of a save: the file operations of a real save are
// recorded, every state a file system may leave after a crash at each of them (see
// support/CrashStates.h for the model: unsynced data lost or cut, unsynced creates,
// renames and unlinks kept or lost) is laid down as a folder, and the archive is then
// opened through a session, which runs the real recovery. Every state must read as
// exactly the archive before the save or exactly the one after it, member for member,
// and leave no file of a save behind.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "archive/archive_session.h"
#include "support/ArchiveBuilder.h"
#include "support/CrashStates.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Contents;
using testsupport::Member;

const std::vector<Member> kOld = {
    {"alpha.bmp", testsupport::patternBytes(3000, 1)},
    {"beta.x", testsupport::patternBytes(5000, 2)},
    {"zeta.wav", testsupport::patternBytes(700, 3)},
};
const std::vector<Member> kOther = {{"b.bmp", "bbb"}, {"c.bmp", testsupport::patternBytes(9000, 4)}};

std::string describe(const Contents& contents) {
    if (!contents) return "<no archive>";
    std::string text;
    for (const auto& [name, bytes] : *contents) text += name + "(" + std::to_string(bytes.size()) + " bytes) ";
    return text;
}

bool isSaveFile(const std::string& name) {
    for (const char* extension : {".$p$", ".$t$", ".$j$"})
        if (name.size() > 4 && name.compare(name.size() - 4, 4, extension) == 0) return true;
    return false;
}

struct Scenario {
    const char* what;
    const char* target;                    // the table the save writes
    bool otherArchive;                     // b.tbl/b.pp exist before the save
    // The edits made in the session before it saves; `files` is where files to add lie.
    std::function<void(archive::ArchiveSession&, const std::string& files)> edit;
};

void addFile(archive::ArchiveSession& session, const std::string& path, const std::string& bytes) {
    testsupport::writeFile(path, bytes);
    archive::StagedMember staged;
    ASSERT_FALSE(session.stageFile(path, [](const std::string&) { return true; }, staged));
}

void addTwoFiles(archive::ArchiveSession& session, const std::string& files) {
    addFile(session, files + "alpha.bmp", "replacement");
    addFile(session, files + "new.bmp", testsupport::patternBytes(4500, 9));
    session.finishAdding();
}

const Scenario kScenarios[] = {
    {"save in place, members added (the pack rebuilt with them)", "a.tbl", false, addTwoFiles},
    {"save in place, a member deleted (the pack rebuilt without it)", "a.tbl", false,
     [](archive::ArchiveSession& session, const std::string&) { ASSERT_EQ(session.removeMembers({"beta.x"}), 1u); }},
    {"save in place, a member renamed (the table alone written)", "a.tbl", false,
     [](archive::ArchiveSession& session, const std::string&) { session.renameMembers({{"zeta.wav", "zz.wav"}}); }},
    {"save as under a new name", "b.tbl", false, addTwoFiles},
    {"save as over another archive", "b.tbl", true, addTwoFiles},
};

TEST(SaveCrashStates, EveryStateReadsAsTheOldOrTheNewArchive) {
    testsupport::ScopedMasks masks;
    std::size_t total = 0;
    for (const Scenario& scenario : kScenarios) {
        SCOPED_TRACE(scenario.what);
        testsupport::TempFolder pair;
        testsupport::TempFolder home;
        testsupport::writePair(pair.file("a.tbl"), testsupport::buildArchive(kOld, {"LEAD", {}, 0}));
        if (scenario.otherArchive) testsupport::writeArchive(pair.file("b.tbl"), kOther);
        const std::string target = pair.file(scenario.target);
        const Contents before = testsupport::readPair(target);
        const Contents source = testsupport::readPair(pair.file("a.tbl"));

        testsupport::TestWorkspace workspace(home.folder());
        archive::ArchiveSession session(workspace);
        ASSERT_FALSE(session.open(pair.file("a.tbl")));
        scenario.edit(session, home.folder());
        session.setTablePath(target);

        testsupport::crash::Recording recording(pair.path());
        ASSERT_FALSE(session.save(true));
        recording.stop();
        const Contents after = testsupport::readPair(target);
        ASSERT_TRUE(after);
        ASSERT_NE(describe(after), describe(before));

        bool sawOld = false;
        bool sawNew = false;
        const std::size_t states = testsupport::crash::exploreCrashStates(recording, [&](const std::string& folder,
                                                                                         const std::string& what) {
            const std::string table = folder + "/" + scenario.target;
            archive::ArchiveSession reader(workspace);
            const archive::MaybeFailure failure = reader.open(table);
            reader.discard();
            // The only refusal allowed is that of a target that never existed.
            if (failure) {
                EXPECT_FALSE(before) << what << "\nrefused: " << "code " << int(failure->code);
                EXPECT_EQ(failure->code, archive::ErrorCode::TableOpen) << what;
            }
            const Contents loaded = testsupport::readPair(table);
            const bool isOld = loaded == before;
            const bool isNew = loaded == after;
            EXPECT_TRUE(isOld || isNew) << what << "\nloaded: " << describe(loaded);
            sawOld = sawOld || isOld;
            sawNew = sawNew || isNew;
            if (std::string(scenario.target) != "a.tbl") {
                EXPECT_TRUE(testsupport::readPair(folder + "/a.tbl") == source) << what << ": the source pair changed";
            }
            for (const auto& entry : fs::directory_iterator(folder))
                EXPECT_FALSE(isSaveFile(entry.path().filename().string()))
                    << what << ": " << entry.path().filename() << " left behind";
        });
        std::printf("%s: %zu crash states\n", scenario.what, states);
        total += states;
        EXPECT_TRUE(sawOld && sawNew) << "the states must include the archive before and after the save";
    }
    std::printf("%zu crash states in all\n", total);
}

}  // namespace
