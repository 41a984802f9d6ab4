#include "platform/paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "platform/temp_folder.h"

using testing_support::TempFolder;
using testing_support::writeBytes;

namespace {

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
        EXPECT_EQ(platform::equalsIgnoringAsciiCase(c.b, c.a), c.equal);
    }
}

class ResolveCaseTest : public ::testing::Test {
protected:
    TempFolder folder;
};

TEST_F(ResolveCaseTest, FindsTheSiblingThatDiffersOnlyInCase) {
    writeBytes(folder / "ARC.PP", "pack");
    writeBytes(folder / "arc.tbl", "table");
    writeBytes(folder / "Two.pp", "one");
    writeBytes(folder / "TWO.pp", "other");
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

TEST_F(ResolveCaseTest, ListFolderLeavesOutDotEntries) {
    writeBytes(folder / "b.tbl", "");
    writeBytes(folder / "a.pp", "");
    writeBytes(folder / ".hidden", "");
    ASSERT_EQ(::mkdir((folder / "Temp").c_str(), 0755), 0);
    std::vector<std::string> names = platform::listFolder(folder.path());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".hidden", "Temp", "a.pp", "b.tbl"}));

    EXPECT_TRUE(platform::listFolder(folder / "Temp").empty());
    EXPECT_TRUE(platform::listFolder(folder / "missing").empty());
    EXPECT_TRUE(platform::listFolder(folder / "a.pp").empty());
}

}  // namespace
