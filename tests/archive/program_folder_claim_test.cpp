// Leftovers of runs that ended without cleaning (killed, crashed) are removed by the
// next run that finds no other copy running, and never while one is.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "archive/program_folder_claim.h"
#include "support/ArchiveBuilder.h"

namespace fs = std::filesystem;

namespace {

TEST(ProgramFolderClaimTest, NamesOfRunLeftoversAreToldApart) {
    const struct {
        const char* name;
        bool staged;
        bool settingsTemporary;
    } cases[] = {
        {"Te00000.$$$", true, false},
        {"Te99999.$$$", true, false},
        {"Te0000.$$$", false, false},    // four digits
        {"Te000000.$$$", false, false},  // six digits
        {"te00001.$$$", false, false},   // the program writes "Te"
        {"Te0000a.$$$", false, false},
        {"Te00001.$$$.bak", false, false},
        {".morapack.ini.4242.0.tmp", false, true},
        {".MoraPack.INI.1.17.tmp", false, true},
        {".morapack.ini.4242.tmp", false, false},  // no attempt number
        {".morapack.ini.x.0.tmp", false, false},
        {"morapack.ini.4242.0.tmp", false, false},  // not hidden
        {".notes.txt.4242.0.tmp", false, false},
        {"morapack.ini", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(archive::isStagedFileName(c.name), c.staged);
        EXPECT_EQ(archive::isSettingsTemporaryName(c.name), c.settingsTemporary);
    }
}

class ProgramFolderClaimRun : public ::testing::Test {
protected:
    std::string folder() const { return dir_.path() + "/"; }
    // What killed runs leave, beside files of the user's that must stay.
    void leaveLeftovers() {
        fs::create_directories(dir_.file("Temp"));
        for (const char* name : {"Temp/Te00000.$$$", "Temp/Te00007.$$$", ".morapack.ini.99.0.tmp"})
            testsupport::writeFile(dir_.file(name), "left");
        for (const char* name : {"Temp/notes.txt", "morapack.ini", "a.tbl"}) testsupport::writeFile(dir_.file(name), "kept");
    }
    std::vector<std::string> remaining() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(dir_.path()))
            if (entry.is_regular_file()) names.push_back(fs::relative(entry.path(), dir_.path()).string());
        std::sort(names.begin(), names.end());
        return names;
    }

    testsupport::TempFolder dir_;
};

TEST_F(ProgramFolderClaimRun, AloneItRemovesWhatEarlierRunsLeft) {
    leaveLeftovers();
    const platform::FolderLock claim = archive::claimProgramFolder(folder());
    EXPECT_TRUE(claim.isHeld());
    EXPECT_EQ(remaining(), (std::vector<std::string>{"Temp/notes.txt", "a.tbl", "morapack.ini"}));
}

TEST_F(ProgramFolderClaimRun, WhileAnotherCopyRunsNothingIsRemoved) {
    const platform::FolderLock running = archive::claimProgramFolder(folder());
    ASSERT_TRUE(running.isHeld());
    leaveLeftovers();  // the running copy's staged files, as far as anyone can tell
    const std::vector<std::string> before = remaining();
    {
        const platform::FolderLock second = archive::claimProgramFolder(folder());
        EXPECT_TRUE(second.isHeld());  // both run side by side
        EXPECT_EQ(remaining(), before);
    }
    // Still running: a third copy leaves them alone too.
    EXPECT_TRUE(archive::claimProgramFolder(folder()).isHeld());
    EXPECT_EQ(remaining(), before);
}

TEST_F(ProgramFolderClaimRun, AfterTheLastCopyEndedTheNextRunCleans) {
    {
        const platform::FolderLock earlier = archive::claimProgramFolder(folder());
        leaveLeftovers();
    }  // ended (a killed process drops its lock the same way)
    const platform::FolderLock next = archive::claimProgramFolder(folder());
    EXPECT_EQ(remaining(), (std::vector<std::string>{"Temp/notes.txt", "a.tbl", "morapack.ini"}));
}

}  // namespace
