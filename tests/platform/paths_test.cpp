/*
 * Checks the platform's path functions in three groups. The first works on strings alone:
 * splitting a path, changing its extension and folding ASCII case. The second looks into real
 * folders for names that differ only in case, and lists entries. The last sets modes and owners on
 * files and folders and asks which of them stands in the way of writing; its check for another
 * user runs in forked children that give up the superuser's rights.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/TempFolder.h"

using testsupport::TempFolder;
using testsupport::writeFile;

namespace {

// folder keeps its closing slash and extension its dot, so in each row folder and name joined give
// path again.
struct PathCase {
    std::string path;
    std::string name;
    std::string folder;
    std::string extension;
    std::string asPack;  // changeExtension(path, ".pp")
};

class PathParts : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathParts, SplitsAtTheLastSlashAndDot) {
    const PathCase& c = GetParam();
    EXPECT_EQ(platform::fileNamePart(c.path), c.name);
    EXPECT_EQ(platform::folderPart(c.path), c.folder);
    EXPECT_EQ(platform::extensionOf(c.path), c.extension);
    EXPECT_EQ(platform::changeExtension(c.path, ".pp"), c.asPack);
}

// A dot counts only in the name part: "a/b.c/name" has no extension and gets ".pp" appended. A
// leading dot counts as well, so ".hidden" is all extension and becomes ".pp". A path that ends in
// a slash, or is empty, has an empty name, to which the new extension is simply added.
INSTANTIATE_TEST_SUITE_P(
    Paths, PathParts,
    ::testing::Values(
        PathCase{"/data/x.tbl", "x.tbl", "/data/", ".tbl", "/data/x.pp"},
        PathCase{"x.tbl", "x.tbl", "", ".tbl", "x.pp"},
        PathCase{"a/b.c/name", "name", "a/b.c/", "", "a/b.c/name.pp"},
        PathCase{"a/arc.old.tbl", "arc.old.tbl", "a/", ".tbl", "a/arc.old.pp"},
        PathCase{"a/trailing.", "trailing.", "a/", ".", "a/trailing.pp"},
        PathCase{"a/.hidden", ".hidden", "a/", ".hidden", "a/.pp"},
        PathCase{"/folder/", "", "/folder/", "", "/folder/.pp"},
        PathCase{"/", "", "/", "", "/.pp"},
        PathCase{"", "", "", "", ".pp"},
        PathCase{"日本/無題.tbl", "無題.tbl", "日本/", ".tbl", "日本/無題.pp"}));

TEST(PathsTest, ChangeExtensionToNothingDropsIt) {
    EXPECT_EQ(platform::changeExtension("a/NAME.tbl", ""), "a/NAME");
    EXPECT_EQ(platform::changeExtension("a/NAME.tbl", ".$t$"), "a/NAME.$t$");
}

TEST(PathsTest, AsciiCaseFolding) {
    // '@', '[', '`' and '{' are the direct neighbours of the two letter ranges, so a range check
    // that is off by one would change one of them.
    EXPECT_EQ(platform::asciiLower("ABC.Tbl-Z@[`{"), "abc.tbl-z@[`{");
    // Non-ASCII bytes (UTF-8 of full-width letters) stay as they are.
    EXPECT_EQ(platform::asciiLower("ＡＢＣ"), "ＡＢＣ");

    struct Case {
        const char* a;
        const char* b;
        bool equal;
    } const cases[] = {
        {"NAME.PP", "name.pp", true},
        {"name.pp", "name.pp", true},
        {"", "", true},
        {"name.pp", "name.p", false},
        {"@", "`", false},  // 0x40 and 0x60 differ by the case bit but are no letters
        {"[", "{", false},
        {"ＡＢＣ", "ａｂｃ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(platform::equalsIgnoringAsciiCase(c.a, c.b), c.equal);
        // Compared both ways round, so that a shorter first name is covered as well as a shorter
        // second one.
        EXPECT_EQ(platform::equalsIgnoringAsciiCase(c.b, c.a), c.equal);
    }
}

class ResolveCaseTest : public ::testing::Test {
protected:
    TempFolder folder;
};

// The asked path comes back unchanged unless exactly one sibling matches it but for case. The test
// needs a file system that tells case apart, as "Two.pp" and "TWO.pp" must be two files.
TEST_F(ResolveCaseTest, FindsTheSiblingThatDiffersOnlyInCase) {
    writeFile(folder / "ARC.PP", "pack");
    writeFile(folder / "arc.tbl", "table");
    writeFile(folder / "Two.pp", "one");
    writeFile(folder / "TWO.pp", "other");
    ASSERT_EQ(::mkdir((folder / "Sub").c_str(), 0755), 0);

    struct Case {
        std::string asked;
        std::string expected;
    } const cases[] = {
        {folder / "arc.pp", folder / "ARC.PP"},
        {folder / "arc.tbl", folder / "arc.tbl"},  // exact name wins
        {folder / "ARC.TBL", folder / "arc.tbl"},
        {folder / "two.pp", folder / "two.pp"},    // two candidates: none is chosen
        {folder / "Two.pp", folder / "Two.pp"},
        {folder / "missing.pp", folder / "missing.pp"},
        {folder / "sub", folder / "Sub"},          // folders too
        {folder / "nofolder/arc.pp", folder / "nofolder/arc.pp"},
        {folder.path() + "/", folder.path() + "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        EXPECT_EQ(platform::resolveCaseInsensitive(c.asked), c.expected);
    }
}

TEST_F(ResolveCaseTest, CaseVariantsAreEveryEntryOfTheSameNameButForCase) {
    writeFile(folder / "Two.pp", "one");
    writeFile(folder / "TWO.pp", "other");
    // Begins with the whole name asked for, so a comparison that stopped at the shorter length
    // would wrongly include it.
    writeFile(folder / "two.ppx", "not the name");
    std::vector<std::string> variants = platform::caseVariantsOf(folder / "two.PP");
    // A folder is read in no fixed order, so the names are sorted before comparing. Upper case
    // sorts first, which puts "TWO.pp" before "Two.pp".
    std::sort(variants.begin(), variants.end());
    EXPECT_EQ(variants, (std::vector<std::string>{folder / "TWO.pp", folder / "Two.pp"}));
    // The exact name is one of them; a name without a file-name part has none.
    EXPECT_EQ(platform::caseVariantsOf(folder / "two.ppx"), std::vector<std::string>{folder / "two.ppx"});
    EXPECT_TRUE(platform::caseVariantsOf(folder.path() + "/").empty());
    EXPECT_TRUE(platform::caseVariantsOf(folder / "missing/two.pp").empty());
}

// The entries left out are "." and ".."; a name such as ".hidden" is listed like any other.
TEST_F(ResolveCaseTest, ListFolderLeavesOutDotEntries) {
    writeFile(folder / "b.tbl", "");
    writeFile(folder / "a.pp", "");
    writeFile(folder / ".hidden", "");
    ASSERT_EQ(::mkdir((folder / "Temp").c_str(), 0755), 0);
    std::vector<std::string> names = platform::listFolder(folder.path());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".hidden", "Temp", "a.pp", "b.tbl"}));

    // An empty folder, a missing one and a plain file all give an empty list, so a caller cannot
    // tell them apart by the result.
    EXPECT_TRUE(platform::listFolder(folder / "Temp").empty());
    EXPECT_TRUE(platform::listFolder(folder / "missing").empty());
    EXPECT_TRUE(platform::listFolder(folder / "a.pp").empty());
}

}  // namespace

namespace {

using platform::WriteProtection;

// Each case: what lies at the place and the protection seen there.
struct ProtectionCase {
    const char* label;
    mode_t fileMode;    // 0: no file
    mode_t folderMode;  // the folder holding the file
    WriteProtection expected;
};

// As the superuser, too: a file without any write permission counts as read-only, as
// Windows' read-only attribute does for every user.
TEST(WriteProtection, ReadOnlyFilesAndProtectedFoldersAreNamed) {
    const ProtectionCase cases[] = {
        {"writable file", 0644, 0755, WriteProtection::None},
        {"no file in a writable folder", 0, 0755, WriteProtection::None},
        {"file without write permission", 0444, 0755, WriteProtection::File},
        {"no file in a folder without write permission", 0, 0555, WriteProtection::Folder},
        {"writable file in a folder without write permission", 0644, 0555, WriteProtection::Folder},
    };
    for (const ProtectionCase& c : cases) {
        TempFolder temp;
        const std::string folder = temp / "f/";
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
        const std::string file = folder + "list.tbl";
        // With mode 0 no file is made, and the protection is asked for a name that does not exist
        // yet.
        if (c.fileMode) {
            writeFile(file, "x");
            ASSERT_EQ(::chmod(file.c_str(), c.fileMode), 0);
        }
        // Set only after the file is in place, because an ordinary user could not create it in a
        // folder without write permission. The mode is put back after the check, so that the
        // folder can be emptied again.
        ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
        EXPECT_EQ(platform::writeProtectionOf(file), c.expected) << c.label;
        ::chmod(folder.c_str(), 0755);
    }
    // A missing folder protects nothing: writing there fails later, with its own box.
    EXPECT_EQ(platform::writeProtectionOf("/nonexistent-folder/x.tbl"), WriteProtection::None);
}

// For a user who owns neither the file nor the folder, write permission for others is
// what counts. Run in a child process that drops to the user "nobody".
TEST(WriteProtection, AnotherUsersFilesAreReadOnlyForThisUser) {
    // Only the superuser can switch to another user, so the test is skipped for everyone else.
    if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser to make files of another owner";
    TempFolder temp;
    const std::string folder = temp / "owned/";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    // The other user has to be able to pass through the temporary folder to reach anything below
    // it.
    ASSERT_EQ(::chmod(temp.path().c_str(), 0755), 0);
    const std::string file = folder + "list.tbl";
    writeFile(file, "x");
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    const std::string open = temp / "open/";
    ASSERT_EQ(::mkdir(open.c_str(), 0777), 0);
    // mkdir's mode is cut by the umask, for example 0777 to 0755 under 022; chmod sets it exactly.
    ASSERT_EQ(::chmod(open.c_str(), 0777), 0);
    const std::string shared = open + "shared.tbl";
    writeFile(shared, "x");
    ASSERT_EQ(::chmod(shared.c_str(), 0666), 0);

    // Giving up the superuser's rights cannot be undone within a process, so a child does it and
    // reports through its exit status.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int failures = 0;
        // The group goes first, since after setuid the process would no longer be allowed to
        // change it. Status 100 cannot be mistaken for a count of failures, which reaches five at
        // most.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(100);
        failures += platform::writeProtectionOf(file) != WriteProtection::File;
        // No such file exists, so the folder decides: 0755 gives others no write permission there.
        failures += platform::writeProtectionOf(folder + "new.tbl") != WriteProtection::Folder;
        failures += platform::writeProtectionOf(shared) != WriteProtection::None;
        failures += platform::writeProtectionOf(open + "new.tbl") != WriteProtection::None;
        // Only the owner or the superuser may change a mode, so a chmod that succeeds would mean
        // the switch of user did not take effect.
        failures += ::chmod(shared.c_str(), 0644) != -1;  // really another user: not the owner
        ::_exit(failures);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The exit status means something only if the child ended by itself and was not killed by a
    // signal.
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 100) << "cannot become nobody";
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // The file itself read-only for that user, in a folder they may write.
    ASSERT_EQ(::chmod(shared.c_str(), 0644), 0);
    // The first child has ended, and this process is still the superuser, so the changed mode
    // needs a second child.
    const pid_t second = ::fork();
    ASSERT_GE(second, 0);
    if (second == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(100);
        ::_exit(platform::writeProtectionOf(shared) == WriteProtection::File ? 0 : 1);
    }
    ASSERT_EQ(::waitpid(second, &status, 0), second);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
