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
        // The old value is copied because the text getenv points to may change once setenv is
        // called.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }
    // Puts the variable back as it was, also when a failed assertion leaves the test early. One
    // that was not set before is removed, not set to an empty text.
    ~EnvironmentValue() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }
    // A copy would restore the variable a second time, at a moment of its own.
    EnvironmentValue(const EnvironmentValue&) = delete;
    EnvironmentValue& operator=(const EnvironmentValue&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object. The callers here pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

struct FolderCase {
    const char* label;
    std::optional<std::string> morapackHome;
    bool settingsBeside;  // a settings file lies beside the program
    std::optional<std::string> xdgConfigHome;
    std::optional<std::string> xdgDataHome;
    std::optional<std::string> home;
    std::string settings;  // "<own>" stands for the program's own folder
    std::string data;
    // Empty when MORAPACK_HOME or a portable copy decides; in the rows for an installed program it
    // equals the data folder.
    std::string earlier;
};

}  // namespace

TEST(ProgramFolders, TheEnvironmentThenAPortableCopyThenTheUsersFolders) {
    // The rows follow the order of precedence. The first has all sources set and MORAPACK_HOME
    // wins; each later group takes the winner away and shows the next. Results end in exactly one
    // slash: "/x/y" and "/x/y/" both give "/x/y/".
    const FolderCase cases[] = {
        {"MORAPACK_HOME first", "/x/y", true, "/c", "/d", "/h", "/x/y/", "/x/y/", ""},
        {"MORAPACK_HOME keeps its own slash", "/x/y/", false, std::nullopt, std::nullopt, std::nullopt, "/x/y/",
         "/x/y/", ""},
        {"a settings file beside the program: a portable copy", std::nullopt, true, "/c", "/d", "/h", "<own>",
         "<own>", ""},
        {"an empty MORAPACK_HOME counts as unset", "", true, "/c", "/d", "/h", "<own>", "<own>", ""},
        // An installed program, whatever its folder's permissions: the user's folders.
        {"installed: XDG_CONFIG_HOME and XDG_DATA_HOME", std::nullopt, false, "/c", "/d", "/h", "/c/morapack/",
         "/d/morapack/", "/d/morapack/"},
        {"installed: the home folder's", std::nullopt, false, std::nullopt, std::nullopt, "/h/", "/h/.config/morapack/",
         "/h/.local/share/morapack/", "/h/.local/share/morapack/"},
        {"empty XDG variables count as unset", std::nullopt, false, "", "", "/h", "/h/.config/morapack/",
         "/h/.local/share/morapack/", "/h/.local/share/morapack/"},
    };
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.label);
        testsupport::TempFolder own;
        // An empty file is enough, as its presence alone marks a portable copy.
        if (c.settingsBeside) testsupport::writeFile(own.file("morapack.ini"), "");
        // These four objects live for one pass of the loop, so each row starts from the original
        // environment.
        const EnvironmentValue morapackHome("MORAPACK_HOME", c.morapackHome);
        const EnvironmentValue xdgConfigHome("XDG_CONFIG_HOME", c.xdgConfigHome);
        const EnvironmentValue xdgDataHome("XDG_DATA_HOME", c.xdgDataHome);
        const EnvironmentValue home("HOME", c.home);
        const platform::ProgramFolders folders = platform::programFolders(own.folder());
        // The program's folder gets its name at run time, so the table can hold only a placeholder
        // for it.
        EXPECT_EQ(folders.settings, c.settings == "<own>" ? own.folder() : c.settings);
        EXPECT_EQ(folders.data, c.data == "<own>" ? own.folder() : c.data);
        EXPECT_EQ(folders.earlierSettings, c.earlier);
    }
}

TEST(ProgramFolders, WithoutAnOwnFolderTheUsersFoldersAreUsed) {
    // It must be unset, or a value from the caller's environment would take precedence over both
    // XDG variables. HOME can stay as it is because both of those are set.
    const EnvironmentValue morapackHome("MORAPACK_HOME", std::nullopt);
    const EnvironmentValue xdgConfigHome("XDG_CONFIG_HOME", "/c");
    const EnvironmentValue xdgDataHome("XDG_DATA_HOME", "/d");
    EXPECT_EQ(platform::programFolders("").settings, "/c/morapack/");
    EXPECT_EQ(platform::programFolders("").data, "/d/morapack/");
}
