// Where the window and morapack-tool keep their settings file and staging folder.

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/program_folder.h"
#include "support/TempFolder.h"

namespace {

// Sets (or, with nullopt, unsets) an environment variable for one test.
class EnvironmentValue {
public:
    // The old value is copied into a string before the variable changes, because the pointer from
    // getenv may no longer hold that value after setenv or unsetenv.
    EnvironmentValue(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }
    // A variable that was unset before goes back to unset, not to an empty string, so code that
    // tells the two apart sees the original state again.
    ~EnvironmentValue() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }
    // A copy would restore the same variable a second time when it is destroyed, so copying is
    // ruled out.
    EnvironmentValue(const EnvironmentValue&) = delete;
    EnvironmentValue& operator=(const EnvironmentValue&) = delete;

private:
    // Just the pointer is kept and the destructor uses it again, so the name must outlive the
    // object; the tests here pass string literals.
    const char* name_;
    // The value from before the test; nullopt records that the variable was not set, which differs
    // from set but empty.
    std::optional<std::string> old_;
};

// One row of the table below: the state of the environment and the program's folder, then the
// folders expected from it. A nullopt variable is removed for the row, while "" sets it to an
// empty value, so both forms of "no value" can be tested.
struct FolderCase {
    const char* label;
    std::optional<std::string> morapackHome;
    bool settingsBeside;  // a settings file lies beside the program
    std::optional<std::string> xdgConfigHome;
    std::optional<std::string> xdgDataHome;
    std::optional<std::string> home;
    std::string settings;  // "<own>" stands for the program's own folder, "<account>" for
    std::string data;      // the account's home folder of the user database
    // Expected earlierSettings: empty in the rows for MORAPACK_HOME and for a portable copy, and
    // the same as the data folder in the installed rows.
    std::string earlier;
    bool installed;
};

// The home folder the user database names for the running user, with its slash.
std::string accountHome() {
    // getpwuid points into storage that a later call may overwrite, so the path is copied into a
    // string at once. A user without an entry gives an empty string without the slash.
    const passwd* entry = ::getpwuid(::getuid());
    return entry && entry->pw_dir ? std::string(entry->pw_dir) + "/" : std::string();
}

// Turns a table entry into a real path, since neither the temp folder nor the running user's home
// is known when the table is written. "<own>" must be the whole entry, while "<account>" is a
// prefix: with the home folder /home/u, "<account>.config/morapack/" becomes
// "/home/u/.config/morapack/".
std::string expand(const std::string& expected, const std::string& own) {
    if (expected == "<own>") return own;
    const std::string account = "<account>";
    // An entry shorter than the marker, such as the empty one, compares unequal here and is
    // returned unchanged.
    if (expected.compare(0, account.size(), account) == 0) return accountHome() + expected.substr(account.size());
    return expected;
}

}  // namespace

TEST(ProgramFolders, TheEnvironmentThenAPortableCopyThenTheUsersFolders) {
    const FolderCase cases[] = {
        {"MORAPACK_HOME first", "/x/y", true, "/c", "/d", "/h", "/x/y/", "/x/y/", "", false},
        {"MORAPACK_HOME keeps its own slash", "/x/y/", false, std::nullopt, std::nullopt, std::nullopt, "/x/y/",
         "/x/y/", "", false},
        {"a settings file beside the program: a portable copy", std::nullopt, true, "/c", "/d", "/h", "<own>",
         "<own>", "", false},
        {"an empty MORAPACK_HOME counts as unset", "", true, "/c", "/d", "/h", "<own>", "<own>", "", false},
        // An installed program, whatever its folder's permissions: the user's folders.
        {"installed: XDG_CONFIG_HOME and XDG_DATA_HOME", std::nullopt, false, "/c", "/d", "/h", "/c/morapack/",
         "/d/morapack/", "/d/morapack/", true},
        {"installed: the home folder's", std::nullopt, false, std::nullopt, std::nullopt, "/h/", "/h/.config/morapack/",
         "/h/.local/share/morapack/", "/h/.local/share/morapack/", true},
        {"empty XDG variables count as unset", std::nullopt, false, "", "", "/h", "/h/.config/morapack/",
         "/h/.local/share/morapack/", "/h/.local/share/morapack/", true},
        // A relative path would put the folders wherever the program is started.
        {"relative XDG variables are ignored", std::nullopt, false, "rel/c", "./d", "/h", "/h/.config/morapack/",
         "/h/.local/share/morapack/", "/h/.local/share/morapack/", true},
        {"without HOME: the account's home folder", std::nullopt, false, std::nullopt, std::nullopt, std::nullopt,
         "<account>.config/morapack/", "<account>.local/share/morapack/", "<account>.local/share/morapack/", true},
        {"a relative HOME counts as none", std::nullopt, false, std::nullopt, std::nullopt, "h",
         "<account>.config/morapack/", "<account>.local/share/morapack/", "<account>.local/share/morapack/", true},
        {"without HOME the XDG variables still hold", std::nullopt, false, "/c", "/d", std::nullopt, "/c/morapack/",
         "/d/morapack/", "/d/morapack/", true},
    };
    // The environment objects live for one pass and are destroyed at its end, so no row sees the
    // variables of the row before it.
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh folder for each row; with a shared one, the morapack.ini of one row would turn
        // the later rows into portable copies.
        testsupport::TempFolder own;
        // The file is left empty, so its presence alone has to make the copy portable.
        if (c.settingsBeside) testsupport::writeFile(own.file("morapack.ini"), "");
        const EnvironmentValue morapackHome("MORAPACK_HOME", c.morapackHome);
        const EnvironmentValue xdgConfigHome("XDG_CONFIG_HOME", c.xdgConfigHome);
        const EnvironmentValue xdgDataHome("XDG_DATA_HOME", c.xdgDataHome);
        const EnvironmentValue home("HOME", c.home);
        const platform::ProgramFolders folders = platform::programFolders(own.folder());
        EXPECT_EQ(folders.settings, expand(c.settings, own.folder()));
        EXPECT_EQ(folders.data, expand(c.data, own.folder()));
        EXPECT_EQ(folders.earlierSettings, expand(c.earlier, own.folder()));
        EXPECT_EQ(folders.installed, c.installed);
    }
}

TEST(ProgramFolders, AUserWithoutAHomeFolderHasNoFolders) {
    // A user the user database does not know (a container's arbitrary user id), with
    // neither HOME nor XDG variables: no folder at all, rather than folders named
    // against whatever the current folder is.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to become a user without an account";
    // Starts at an arbitrary id and moves up while the id belongs to an account: if 54321 is
    // taken, 54322 is tried next.
    uid_t unknown = 54321;
    while (::getpwuid(unknown)) ++unknown;
    // The child's results come back through this pipe, because a failed expectation inside the
    // child would not be counted in the parent.
    int answer[2];
    ASSERT_EQ(::pipe(answer), 0);
    // Giving up root through all three ids cannot be undone, so it happens in a child and the test
    // process keeps its rights and its environment for the tests that follow.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit on each path, so it never returns into GoogleTest to run the
    // remaining tests a second time. Status 2 means the ids could not be changed, 3 that the
    // answer was not written in full.
    if (child == 0) {
        ::close(answer[0]);
        ::unsetenv("MORAPACK_HOME");
        ::unsetenv("HOME");
        ::unsetenv("XDG_CONFIG_HOME");
        ::unsetenv("XDG_DATA_HOME");
        // The group ids go first: once the user ids are dropped, the process no longer has the
        // right to change its groups.
        if (::setresgid(unknown, unknown, unknown) != 0 || ::setresuid(unknown, unknown, unknown) != 0) ::_exit(2);
        const platform::ProgramFolders folders = platform::programFolders("");
        // The separators keep the four results apart, so a mismatch shows which one was not empty;
        // four empty results give exactly "|||".
        const std::string seen = platform::homeFolder() + "|" + folders.settings + "|" + folders.data + "|" +
                                 folders.earlierSettings;
        const bool written = ::write(answer[1], seen.data(), seen.size()) == ssize_t(seen.size());
        ::_exit(written ? 0 : 3);
    }
    ::close(answer[1]);
    std::string seen;
    char buffer[256];
    // Reads until end of file, which comes once no write end is open; the parent has to close its
    // own copy first or this loop would wait forever. Draining the pipe before waitpid also means
    // the child cannot block on a full pipe while the parent waits for it.
    for (ssize_t n; (n = ::read(answer[0], buffer, sizeof buffer)) > 0;) seen.append(buffer, std::size_t(n));
    ::close(answer[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The child's status is checked before its text, so a failed change of user is reported as
    // such and not as a wrong answer.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(seen, "|||");
}

TEST(ProgramFolders, WithoutAnOwnFolderTheUsersFoldersAreUsed) {
    // MORAPACK_HOME would be taken before the XDG variables, so a value inherited from the
    // developer's shell must be removed for this test.
    const EnvironmentValue morapackHome("MORAPACK_HOME", std::nullopt);
    const EnvironmentValue xdgConfigHome("XDG_CONFIG_HOME", "/c");
    const EnvironmentValue xdgDataHome("XDG_DATA_HOME", "/d");
    EXPECT_EQ(platform::programFolders("").settings, "/c/morapack/");
    EXPECT_EQ(platform::programFolders("").data, "/d/morapack/");
}
