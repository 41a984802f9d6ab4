// Either file of a pair names the pair, in any letter case.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/pair_files.h"
#include "support/TempFolder.h"

TEST(PairFiles, ArchiveFilesAreTablesAndPacksInAnyLetterCase) {
    for (const char* path : {"a.tbl", "a.TBL", "dir/a.Pp", "a.pp", "x.y.tbl"})
        EXPECT_TRUE(archive::isArchiveFile(path)) << path;
    // Only the ending after the last dot counts: "a.tbl.bak" ends in "bak", "tbl" has no dot, and
    // the "pp" of "pp/x.txt" is a folder.
    for (const char* path : {"a.bmp", "a.tbl.bak", "a.ppp", "tbl", "a.", "pp/x.txt"})
        EXPECT_FALSE(archive::isArchiveFile(path)) << path;
}

TEST(PairFiles, ThePairsTableIsFoundWhateverTheLetterCase) {
    struct Case {
        const char* label;
        std::vector<std::string> onDisk;
        std::string chosen;
        // A name in the case's folder that need not exist there: with A.tbl and A.TBL beside a.pp,
        // the answer is still a.tbl.
        std::string expected;
    };
    const Case cases[] = {
        {"a table names itself", {"a.tbl", "a.pp"}, "a.tbl", "a.tbl"},
        {"a pack names its table", {"a.tbl", "a.pp"}, "a.pp", "a.tbl"},
        {"upper-case pack, upper-case table", {"NAME.TBL", "NAME.PP"}, "NAME.PP", "NAME.TBL"},
        {"mixed case", {"Name.Tbl", "name.pp"}, "name.pp", "Name.Tbl"},
        {"a table named in another case", {"NAME.TBL"}, "name.tbl", "NAME.TBL"},
        {"the exact name wins", {"a.tbl", "A.tbl", "a.pp"}, "a.pp", "a.tbl"},
        {"two other spellings: none is more right", {"A.tbl", "A.TBL", "a.pp"}, "a.pp", "a.tbl"},
        {"no table: the name it would have", {"a.pp"}, "a.pp", "a.tbl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new folder for each case, since a table left by an earlier one could be found instead.
        // The file system must tell letter case apart, or a.tbl and A.tbl would be one file.
        testsupport::TempFolder folder;
        for (const std::string& name : c.onDisk) testsupport::writeFile(folder / name, "x");
        EXPECT_EQ(archive::tableOfPair(folder / c.chosen), folder / c.expected);
    }
}
