// Whether two paths name one file or one place for a file: the same file through any
// name, and the same name in the same folder however the folder is spelled (".",
// "..", links, relative or absolute), also when no file is there yet.

#include "platform/file_copy.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include <unistd.h>

#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// Runs `body` with the working folder `folder`, and puts the old one back after.
void inFolder(const std::string& folder, const std::function<void()>& body) {
    const fs::path before = fs::current_path();
    fs::current_path(folder);
    body();
    fs::current_path(before);
}

// In the test's folder: deep/sub/, a link "up" to deep/sub (so "up/.." is deep, not
// the test's folder), the file deep/a.pp with a hard link deep/hard.pp and a symbolic
// link deep/soft.pp; the names "x" and "X" name nothing.
class SameEntryTest : public ::testing::Test {
protected:
    SameEntryTest() {
        fs::create_directories(dir.file("deep/sub"));
        fs::create_directory_symlink(dir.file("deep/sub"), dir.file("up"));
        testsupport::writeFile(dir.file("deep/a.pp"), "pack");
        fs::create_hard_link(dir.file("deep/a.pp"), dir.file("deep/hard.pp"));
        fs::create_symlink("a.pp", dir.file("deep/soft.pp"));
    }
    testsupport::TempFolder dir;
};

TEST_F(SameEntryTest, ResolvesTheFolderAsTheSystemDoes) {
    struct Case {
        const char* what;
        std::string a;
        std::string b;
        bool same;
    };
    const std::string d = dir.path();
    const Case cases[] = {
        {"one spelling", d + "/deep/x", d + "/deep/x", true},
        {"\".\" and \"..\" in the folder", d + "/deep/sub/../x", d + "/./deep/x", true},
        {"\"..\" after a link goes up from where the link leads", d + "/up/../x", d + "/deep/x", true},
        {"... not from where the link lies", d + "/up/../x", d + "/x", false},
        {"a link to the folder", d + "/up/x", d + "/deep/sub/x", true},
        {"another name in the same folder", d + "/deep/x", d + "/deep/y", false},
        {"the same name in another folder", d + "/deep/x", d + "/x", false},
        {"another letter case names another file here", d + "/deep/x", d + "/deep/X", false},
        {"a file under another name (a hard link)", d + "/deep/hard.pp", d + "/deep/a.pp", true},
        {"a file through a link", d + "/up/../soft.pp", d + "/deep/a.pp", true},
        {"an existing file and a free name", d + "/deep/a.pp", d + "/deep/x", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(platform::sameEntry(c.a, c.b), c.same) << c.a << " / " << c.b;
        EXPECT_EQ(platform::sameEntry(c.b, c.a), c.same) << c.b << " / " << c.a;
    }
}

// Paths relative to the working folder meet absolute ones: extracting into
// "sub/../a.pp" names the pack's own place, however the pack's path was given.
TEST_F(SameEntryTest, RelativePathsMeetAbsoluteOnes) {
    inFolder(dir.file("deep"), [&] {
        EXPECT_TRUE(platform::sameEntry("sub/../x", dir.file("deep/x")));
        EXPECT_TRUE(platform::sameEntry("x", dir.file("deep/x")));
        EXPECT_TRUE(platform::sameEntry("./x", "sub/../x"));
        EXPECT_TRUE(platform::sameEntry("../deep/x", "x"));
        EXPECT_TRUE(platform::sameEntry("../up/../x", dir.file("deep/x")));
        EXPECT_FALSE(platform::sameEntry("sub/x", dir.file("deep/x")));
        EXPECT_FALSE(platform::sameEntry("../x", "x"));
    });
}

// A folder that is not there cannot be looked up: the paths are then taken for one
// place when they are spelled alike once "." and ".." are dropped, relative ones
// against the working folder (a command may make the folder before it writes).
TEST_F(SameEntryTest, AMissingFolderIsComparedBySpelling) {
    const std::string d = dir.path();
    EXPECT_TRUE(platform::sameEntry(d + "/none/../deep/x", d + "/deep/x"));
    EXPECT_TRUE(platform::sameEntry(d + "/none/x", d + "/none/./x"));
    EXPECT_FALSE(platform::sameEntry(d + "/none/x", d + "/deep/x"));
    inFolder(d, [&] { EXPECT_TRUE(platform::sameEntry("none/x", d + "/none/x")); });
}

}  // namespace
