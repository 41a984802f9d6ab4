// The workspace a front-end builds at start: its folders, its settings file and codec,
// and a settings file an earlier version kept elsewhere.

#include "archive/workspace.h"

#include <gtest/gtest.h>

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

}  // namespace
