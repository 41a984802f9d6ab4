/*
 * Checks which names a folder listing offers for wildcard matching and how it reports failure. The
 * tests build a real temporary folder, call the listing with a folder prefix, and compare the
 * names it fills in and the errno value it returns, 0 being success.
 */
#include "platform/wildcard_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "support/TempFolder.h"

namespace {

using testsupport::TempFolder;
using testsupport::writeFile;

// The files a wildcard could stand for, as a shell's "*" takes them on POSIX.
TEST(WildcardFiles, CandidatesAreTheFilesAndLinksToFilesButNoFoldersOrDotNames) {
    TempFolder work;
    writeFile(work.file("a.bmp"), "a");
    writeFile(work.file("テクスチャ.bmp"), "t");
    writeFile(work.file(".hidden.bmp"), "h");
    std::filesystem::create_directories(work.file("folder.bmp"));
    // Link targets are relative and resolve against the folder holding the link, so the current
    // folder does not matter.
    ASSERT_EQ(::symlink("a.bmp", work.file("link.bmp").c_str()), 0);
    ASSERT_EQ(::symlink("folder.bmp", work.file("folder-link.bmp").c_str()), 0);
    ASSERT_EQ(::symlink("gone", work.file("dangling.bmp").c_str()), 0);

    std::vector<std::string> names;
    ASSERT_EQ(platform::listWildcardCandidates(work.path() + "/", names), 0);
    // The order of a folder listing is not fixed, so the names are sorted before the comparison.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.bmp", "link.bmp", "テクスチャ.bmp"}));
}

TEST(WildcardFiles, TheCurrentFolderAndAFolderThatCannotBeListed) {
    TempFolder work;
    writeFile(work.file("here.bmp"), "h");
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(work.path());
    std::vector<std::string> names;
    const int error = platform::listWildcardCandidates("", names);
    // Restored before the checks, so the process does not stay in a folder that is about to be
    // removed.
    std::filesystem::current_path(before);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(names, std::vector<std::string>{"here.bmp"});

    // Starts with an old entry to show that a failing call empties the list too.
    names = {"left over"};
    EXPECT_EQ(platform::listWildcardCandidates(work.file("missing/"), names), ENOENT);
    EXPECT_EQ(names, std::vector<std::string>{});
    EXPECT_EQ(platform::listWildcardCandidates(work.file("here.bmp/"), names), ENOTDIR);
}

}  // namespace
