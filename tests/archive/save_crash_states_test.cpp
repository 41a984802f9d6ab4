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
#include <stdexcept>
#include <string>
#include <vector>

#include "archive/archive_session.h"
#include "support/ArchiveBuilder.h"
#include "support/CrashStates.h"
#include "platform/fault_injection.h"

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

// The pair folder of a scenario before its save, and a session over it with the
// scenario's edits made, ready to save.
class PreparedSave {
public:
    explicit PreparedSave(const Scenario& scenario) : workspace_(home_.folder()), session_(workspace_) {
        testsupport::writePair(pair_.file("a.tbl"), testsupport::buildArchive(kOld, {"LEAD", {}, 0}));
        if (scenario.otherArchive) testsupport::writeArchive(pair_.file("b.tbl"), kOther);
        if (session_.open(pair_.file("a.tbl"))) throw std::runtime_error("cannot open a.tbl");
        scenario.edit(session_, home_.folder());
        session_.setTablePath(pair_.file(scenario.target));
    }
    const testsupport::TempFolder& pair() const { return pair_; }
    testsupport::TestWorkspace& workspace() { return workspace_; }
    archive::ArchiveSession& session() { return session_; }

private:
    testsupport::TempFolder pair_;
    testsupport::TempFolder home_;
    testsupport::TestWorkspace workspace_;
    archive::ArchiveSession session_;
};

// Lays down every crash state of what `recording` recorded and opens the target of
// each through a session, which runs the real recovery: it must read as exactly
// `before` or `after`, leave the source pair of a Save as alone, and leave no file of
// a save behind. Returns how many states were checked; `sawOld`, `sawNew` tell
// whether some state read as either.
std::size_t checkEveryState(const testsupport::crash::Recording& recording, const Scenario& scenario,
                            const Contents& before, const Contents& after, const Contents& source,
                            testsupport::TestWorkspace& workspace, bool& sawOld, bool& sawNew) {
    return testsupport::crash::exploreCrashStates(recording, [&](const std::string& folder, const std::string& what) {
        const std::string table = folder + "/" + scenario.target;
        archive::ArchiveSession reader(workspace);
        const archive::MaybeFailure failure = reader.open(table);
        reader.discard();
        // The only refusal allowed is that of a target that never existed.
        if (failure) {
            EXPECT_FALSE(before) << what << "\nrefused: code " << int(failure->code);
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
}

TEST(SaveCrashStates, EveryStateReadsAsTheOldOrTheNewArchive) {
    testsupport::ScopedMasks masks;
    std::size_t total = 0;
    for (const Scenario& scenario : kScenarios) {
        SCOPED_TRACE(scenario.what);
        PreparedSave prepared(scenario);
        const std::string target = prepared.pair().file(scenario.target);
        const Contents before = testsupport::readPair(target);
        const Contents source = testsupport::readPair(prepared.pair().file("a.tbl"));

        testsupport::crash::Recording recording(prepared.pair().path());
        ASSERT_FALSE(prepared.session().save(true));
        recording.stop();
        const Contents after = testsupport::readPair(target);
        ASSERT_TRUE(after);
        ASSERT_NE(describe(after), describe(before));

        bool sawOld = false;
        bool sawNew = false;
        const std::size_t states =
            checkEveryState(recording, scenario, before, after, source, prepared.workspace(), sawOld, sawNew);
        std::printf("%s: %zu crash states\n", scenario.what, states);
        total += states;
        EXPECT_TRUE(sawOld && sawNew) << "the states must include the archive before and after the save";
    }
    std::printf("%zu crash states in all\n", total);
}

// A save that fails once it has begun to write: one of its renames refused, one of its
// syncs failing, one of its removals failing (while it takes back its files, say).
// What it does then (taking its files back, or leaving the new table waiting beside
// its journal) is cut short by a power loss at any point as well, and every state must
// still read as the old or the new archive once opened, with nothing of the save left.
TEST(SaveCrashStates, AFailedSaveAndWhatItTakesBackReadAsTheOldOrTheNewArchive) {
    using platform::faults::Kind;
    testsupport::ScopedMasks masks;
    std::size_t total = 0;
    for (const Scenario& scenario : kScenarios) {
        // The save uninterrupted: the archive it writes, and its operations counted.
        PreparedSave clean(scenario);
        const std::string cleanTarget = clean.pair().file(scenario.target);
        const Contents before = testsupport::readPair(cleanTarget);
        const Contents source = testsupport::readPair(clean.pair().file("a.tbl"));
        platform::faults::configure("");
        ASSERT_FALSE(clean.session().save(true));
        const unsigned long counts[] = {platform::faults::operations(Kind::Rename),
                                        platform::faults::operations(Kind::Fsync),
                                        platform::faults::operations(Kind::Unlink)};
        platform::faults::configure(nullptr);
        const Contents after = testsupport::readPair(cleanTarget);
        ASSERT_TRUE(after);

        // Each single failure; and each failed rename or sync with one of the removals
        // that follow it failing too (the removals of the files it takes back).
        std::vector<std::string> rules;
        const char* kinds[] = {"rename", "fsync", "unlink"};
        for (int kind = 0; kind < 3; ++kind) {
            for (unsigned long n = 1; n <= counts[kind]; ++n) {
                const std::string rule = std::string("fail:") + kinds[kind] + ":" + std::to_string(n) + ":EIO";
                rules.push_back(rule);
                if (kind == 2) continue;
                for (int removal = 1; removal <= 3; ++removal)
                    rules.push_back(rule + ",fail:unlink:" + std::to_string(removal) + ":EIO");
            }
        }
        bool sawOld = false;
        bool sawNew = false;
        for (const std::string& rule : rules) {
            SCOPED_TRACE(std::string(scenario.what) + "; " + rule);
            PreparedSave prepared(scenario);
            testsupport::crash::Recording recording(prepared.pair().path());
            platform::faults::configure(rule.c_str());
            prepared.session().save(true);
            platform::faults::configure(nullptr);
            recording.stop();
            total += checkEveryState(recording, scenario, before, after, source, prepared.workspace(), sawOld, sawNew);
        }
        EXPECT_TRUE(sawOld && sawNew) << scenario.what;
    }
    std::printf("%zu crash states of failed saves\n", total);
}

}  // namespace
