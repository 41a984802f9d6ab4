// The workspace a front-end builds at start: its folders, its settings file and codec,
// and a settings file an earlier version kept elsewhere.

#include "archive/workspace.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "archive/archive_session.h"
#include "platform/cp932.h"
#include "support/TempFolder.h"

namespace {

// "[マスク]" with "コード１" and "コード２", in CP932 as users keep the file.
std::string masks(const char* first, const char* second) {
    return platform::utf8ToCp932(std::string("[マスク]\r\nコード１=") + first + "\r\nコード２=" + second + "\r\n").value();
}

TEST(Workspace, AnEarlierSettingsFileIsBroughtOnceAndNeverOverAnewOne) {
    struct Case {
        const char* what;
        const char* current;  // the settings file in the settings folder (nullptr: none)
        std::uint32_t lengthCode;
    } const cases[] = {
        {"only the earlier place has one: it is brought", nullptr, 0x1234},
        {"the settings folder has one: the earlier one is left alone", "0x99", 0x99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempFolder root;
        const std::string settings = root.folder() + "config/morapack/";
        const std::string data = root.folder() + "data/morapack/";
        platform::makeFolders(data);
        testsupport::writeFile(data + "morapack.ini", masks("0x1234", "0x5678"));
        if (c.current) {
            platform::makeFolders(settings);
            testsupport::writeFile(settings + "morapack.ini", masks(c.current, "0"));
        }
        const archive::Workspace workspace(platform::ProgramFolders{settings, data, data}, "morapack.ini");
        EXPECT_EQ(workspace.settingsFile(), settings + "morapack.ini");
        EXPECT_EQ(workspace.stagingFolder(), data + "Temp/");
        EXPECT_EQ(workspace.codec().settings().masks.LengthCode, c.lengthCode);
        EXPECT_EQ(testsupport::readFile(data + "morapack.ini"), masks("0x1234", "0x5678")) << "the earlier file stays";
    }
}

TEST(Workspace, ARunThatWritesNothingMakesNoFolder) {
    // A plain look at an archive (list, verify, a window closed before it writes) must
    // not leave empty folders in the user's home.
    testsupport::TempFolder root;
    const std::string settings = root.folder() + "config/morapack/";
    const std::string data = root.folder() + "data/morapack/";
    {
        archive::Workspace workspace(platform::ProgramFolders{settings, data, data, true}, "morapack.ini");
        EXPECT_EQ(workspace.settingsFile(), settings + "morapack.ini");
        EXPECT_EQ(workspace.stagingFolder(), data + "Temp/");
        archive::ArchiveSession session(workspace);
        ASSERT_FALSE(session.startNew());
    }
    EXPECT_EQ(root.entries(), std::vector<std::string>{});

    // Writing the settings file makes its folder; staging makes the data folder.
    archive::Workspace workspace(platform::ProgramFolders{settings, data, data, true}, "morapack.ini");
    EXPECT_TRUE(workspace.prepareSettingsFolder());
    EXPECT_TRUE(platform::folderExists(settings));
    EXPECT_FALSE(platform::entryExists(root.folder() + "data"));
    testsupport::writeFile(root.file("a.bmp"), "abc");
    archive::ArchiveSession session(workspace);
    ASSERT_FALSE(session.startNew());
    archive::StagedMember staged;
    ASSERT_FALSE(session.stageFile(root.file("a.bmp"), [](const std::string&) { return true; }, staged));
    EXPECT_TRUE(platform::entryExists(data + "Temp/Te00000.$$$"));
}

TEST(Workspace, AClaimTakenWhenTheFirstFileIsStagedKeepsItFromALaterRun) {
    // Two runs start while the data folder does not exist yet, so neither can claim it
    // at start. The one that stages first claims it before its staged file exists; the
    // other, claiming later, finds it held and removes nothing of it.
    testsupport::TempFolder root;
    const std::string data = root.folder() + "data/";
    const platform::ProgramFolders folders{root.folder() + "config/", data, std::string(), true};
    auto first = std::make_unique<archive::Workspace>(folders, "morapack.ini");
    auto second = std::make_unique<archive::Workspace>(folders, "morapack.ini");
    EXPECT_FALSE(platform::entryExists(data));

    EXPECT_EQ(first->prepareStaging(), data + "Temp/");
    ASSERT_TRUE(platform::makeFolders(data + "Temp/"));
    testsupport::writeFile(data + "Temp/Te00000.$$$", "the first run's member");
    EXPECT_FALSE(platform::FolderLock::tryTake(data, platform::FolderLock::Mode::Exclusive).isHeld())
        << "the first run holds its claim";

    second->prepareStaging();
    EXPECT_TRUE(platform::entryExists(data + "Temp/Te00000.$$$"));
    // Asked again, the first run does not claim a second time (it would find its own
    // file unclaimed and remove it, were it alone).
    first->prepareStaging();
    EXPECT_TRUE(platform::entryExists(data + "Temp/Te00000.$$$"));

    // A run that starts while one of them still holds its claim removes nothing; once
    // both have ended, the next run alone removes what they left.
    first.reset();
    std::make_unique<archive::Workspace>(folders, "morapack.ini").reset();
    EXPECT_TRUE(platform::entryExists(data + "Temp/Te00000.$$$")) << "the second run still holds its claim";
    second.reset();
    archive::Workspace alone(folders, "morapack.ini");
    EXPECT_FALSE(platform::entryExists(data + "Temp/Te00000.$$$"));
}

TEST(Workspace, WithoutFoldersNothingIsWrittenInTheCurrentFolder) {
    // A user without a home folder: no settings file, and staging fails, rather than
    // files named against the current folder.
    testsupport::TempFolder root;
    struct InFolder {
        explicit InFolder(const std::string& folder) : before(std::filesystem::current_path()) {
            std::filesystem::current_path(folder);
        }
        ~InFolder() { std::filesystem::current_path(before); }
        std::filesystem::path before;
    };
    {
        const InFolder inRoot(root.path());
        archive::Workspace workspace(platform::ProgramFolders{"", "", "", true}, "morapack.ini");
        EXPECT_EQ(workspace.settingsFile(), "");
        EXPECT_EQ(workspace.stagingFolder(), "");
        EXPECT_FALSE(workspace.prepareSettingsFolder());
        testsupport::writeFile(root.file("a.bmp"), "abc");
        archive::ArchiveSession session(workspace);
        ASSERT_FALSE(session.startNew());
        archive::StagedMember staged;
        const archive::MaybeFailure failure =
            session.stageFile(root.file("a.bmp"), [](const std::string&) { return true; }, staged);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->code, archive::ErrorCode::StagedCreate);
    }
    EXPECT_EQ(root.entries(), std::vector<std::string>{"a.bmp"});
}

}  // namespace
