// Where the window and morapack-tool keep their settings file and staging folder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/program_folder.h"
#include "support/TempFolder.h"

namespace {

// Sets (or, with nullopt, unsets) an environment variable for one test.
class EnvironmentValue {
public:
    EnvironmentValue(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }
    ~EnvironmentValue() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }
    EnvironmentValue(const EnvironmentValue&) = delete;
    EnvironmentValue& operator=(const EnvironmentValue&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

struct FolderCase {
    const char* label;
    std::optional<std::string> morapackHome;
    std::optional<std::string> xdgDataHome;
    std::optional<std::string> home;
    bool ownFolderWritable;
    std::string expected;  // "<own>" stands for the program's own folder
};

}  // namespace

TEST(ProgramFolder, FollowsTheEnvironmentThenTheProgramsFolderThenTheUsersData) {
    const FolderCase cases[] = {
        {"MORAPACK_HOME first", "/x/y", "/d", "/h", true, "/x/y/"},
        {"MORAPACK_HOME keeps its own slash", "/x/y/", std::nullopt, std::nullopt, true, "/x/y/"},
        {"an empty MORAPACK_HOME counts as unset", "", std::nullopt, "/h", true, "<own>"},
        {"the program's own folder when writable", std::nullopt, "/d", "/h", true, "<own>"},
        {"else XDG_DATA_HOME", std::nullopt, "/d", "/h", false, "/d/morapack/"},
        {"else the home folder's data folder", std::nullopt, std::nullopt, "/h/", false,
         "/h/.local/share/morapack/"},
        {"an empty XDG_DATA_HOME counts as unset", std::nullopt, "", "/h", false, "/h/.local/share/morapack/"},
    };
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.label);
        testsupport::TempFolder own;
        const std::string ownFolder = c.ownFolderWritable ? own.folder() : own.file("missing/");
        const EnvironmentValue morapackHome("MORAPACK_HOME", c.morapackHome);
        const EnvironmentValue xdgDataHome("XDG_DATA_HOME", c.xdgDataHome);
        const EnvironmentValue home("HOME", c.home);
        EXPECT_EQ(platform::programFolder(ownFolder), c.expected == "<own>" ? ownFolder : c.expected);
    }
}

TEST(ProgramFolder, WithoutAnOwnFolderTheUsersDataFolderIsUsed) {
    const EnvironmentValue morapackHome("MORAPACK_HOME", std::nullopt);
    const EnvironmentValue xdgDataHome("XDG_DATA_HOME", "/d");
    EXPECT_EQ(platform::programFolder(""), "/d/morapack/");
}
