// The crash-state explorer (support/CrashStates.h) on small sequences of changes made
// by the real file layer: the states it lays down are exactly those the model of a
// file system allows, each once.

#include "support/CrashStates.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "platform/locked_file.h"
#include "support/TempFolder.h"

using platform::LockedFile;
using testsupport::readFile;
using testsupport::TempFolder;
using testsupport::writeFile;

namespace {

using Files = std::map<std::string, std::string>;  // name -> bytes

// Reads a folder into a value that can be compared, so two states are equal when names and bytes
// are, wherever the folders lie.
Files filesIn(const std::string& folder) {
    Files files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files[entry.path().filename().string()] = readFile(entry.path().string());
    return files;
}

// `sync` covers the file's bytes only. The new name stays an unsynced change of the folder until
// syncParentFolder, so a crash may still lose the whole file.
void create(const TempFolder& folder, const std::string& name, const std::string& bytes, bool sync) {
    LockedFile file = LockedFile::createExclusive(folder / name);
    ASSERT_TRUE(file.isOpen());
    ASSERT_TRUE(file.writeAll(bytes.data(), bytes.size()));
    if (sync) {
        ASSERT_TRUE(file.sync());
    }
}

// Records the changes of each case, lets the explorer lay down the states, and compares what was
// found with the full list. A state too many fails just like one missing.
TEST(CrashStates, EachStateTheModelAllowsOnce) {
    struct Case {
        const char* what;
        Files start;
        std::function<void(const TempFolder&)> changes;
        std::set<Files> expected;
    };
    const Case cases[] = {
        {"unsynced bytes of an unsynced create go with the rename: the target may be empty or cut",
         {},
         [](const TempFolder& folder) {
             // A write that was cut short shows up as its first half, rounded down: 6 of these 12
             // bytes, and in later cases 1 of 3 ("two", "new") and 1 of 2 ("ab").
             create(folder, "tmp", "hello world!", false);
             // Seven states: no file, then the name tmp or target, each with 0, 6 or 12 bytes.
             // Nothing was synced, so the rename can survive without the bytes.
             ASSERT_TRUE(platform::renameFile(folder / "tmp", folder / "target"));
         },
         {{},
          {{"tmp", ""}},
          {{"tmp", "hello "}},
          {{"tmp", "hello world!"}},
          {{"target", ""}},
          {{"target", "hello "}},
          {{"target", "hello world!"}}}},
        {"bytes synced before the rename: the target is whole once it appears",
         {},
         [](const TempFolder& folder) {
             // The cut states of tmp come from a crash before the sync. The rename is made only
             // after it, so target has one state. Without the sync this would be the case above.
             create(folder, "tmp", "hello world!", true);
             ASSERT_TRUE(platform::renameFile(folder / "tmp", folder / "target"));
             ASSERT_TRUE(platform::syncParentFolder(folder / "target"));
         },
         {{}, {{"tmp", ""}}, {{"tmp", "hello "}}, {{"tmp", "hello world!"}}, {{"target", "hello world!"}}}},
        {"an unsynced rename may or may not have happened",
         {{"a", "data"}},
         [](const TempFolder& folder) { ASSERT_TRUE(platform::renameFile(folder / "a", folder / "b")); },
         {{{"a", "data"}}, {{"b", "data"}}}},
        {"unsynced creates of different names survive each on its own",
         {},
         [](const TempFolder& folder) {
             // Two independent changes, each kept or lost, give the four subsets.
             ASSERT_TRUE(LockedFile::createExclusive(folder / "a").isOpen());
             ASSERT_TRUE(LockedFile::createExclusive(folder / "b").isOpen());
         },
         {{}, {{"a", ""}}, {{"b", ""}}, {{"a", ""}, {"b", ""}}}},
        {"a create on a name renamed away survives only with the rename",
         {{"a", "one"}},
         [](const TempFolder& folder) {
             // The second "a" needs the name to be free, so it cannot appear while the rename is
             // lost. No state may be without "one", under either name.
             ASSERT_TRUE(platform::renameFile(folder / "a", folder / "b"));
             create(folder, "a", "two", true);
         },
         {{{"a", "one"}},
          {{"b", "one"}},
          {{"b", "one"}, {"a", ""}},
          {{"b", "one"}, {"a", "t"}},
          {{"b", "one"}, {"a", "two"}}}},
        {"folder changes before an fsync of the folder are there for good",
         {{"a", "data"}},
         [](const TempFolder& folder) {
             ASSERT_TRUE(platform::removeFile(folder / "a"));
             // From here on the removal is certain. "a" and "b" together are therefore not in the
             // list: that would need the create kept and the removal lost.
             ASSERT_TRUE(platform::syncParentFolder(folder / "a"));
             ASSERT_TRUE(LockedFile::createExclusive(folder / "b").isOpen());
         },
         {{{"a", "data"}}, {}, {{"b", ""}}}},
        {"a file emptied and rewritten keeps its old bytes, or a prefix of the new changes",
         {{"f", "old contents"}},
         [](const TempFolder& folder) {
             // Opening empties the file as a change of its own, before the write. The two are kept
             // in order, so old and new bytes are never mixed.
             LockedFile file = LockedFile::createOrTruncate(folder / "f");
             ASSERT_TRUE(file.writeAll("new", 3));
             ASSERT_TRUE(file.sync());
         },
         {{{"f", "old contents"}}, {{"f", ""}}, {{"f", "n"}}, {{"f", "new"}}}},
        {"a write past the end leaves zeros before it; a path of another spelling is the same file",
         {{"f", "0123456789"}},
         [](const TempFolder& folder) {
             LockedFile file = LockedFile::createOrTruncate(folder.path() + "/./f");
             // The file was just emptied, so the write at 12 leaves twelve zero bytes in front of
             // it. They come with the write: the seek alone adds no state.
             ASSERT_TRUE(file.seekTo(12));
             ASSERT_TRUE(file.writeAll("ab", 2));
         },
         {{{"f", "0123456789"}},
          {{"f", ""}},
          {{"f", std::string(12, '\0') + "a"}},
          {{"f", std::string(12, '\0') + "ab"}}}},
        {"files in other folders are not part of the states",
         {{"a", "data"}},
         [](const TempFolder&) {
             // Changes are made and synced here, yet the only state is the start, since the
             // recording is for the other folder.
             TempFolder elsewhere;
             create(elsewhere, "other", "bytes", true);
             ASSERT_TRUE(platform::removeFile(elsewhere / "other"));
         },
         {{{"a", "data"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        // Written before the recording starts, so these files are the ground every state is built
        // on and not changes that could be lost.
        for (const auto& [name, bytes] : c.start) writeFile(folder / name, bytes);
        testsupport::crash::Recording recording(folder.path());
        c.changes(folder);
        // Stopped before the states are explored, so only what the case did is in the recording.
        recording.stop();

        std::set<Files> states;
        std::size_t checks = 0;
        const std::size_t explored =
            testsupport::crash::exploreCrashStates(recording, [&](const std::string& state, const std::string& what) {
                ++checks;
                // insert reports false for a state already seen, which catches a state laid down
                // twice; the set alone would hide it.
                EXPECT_TRUE(states.insert(filesIn(state)).second) << "checked twice: " << what;
            });
        EXPECT_EQ(explored, checks);
        EXPECT_EQ(states, c.expected);
    }
}

// Past ten unsynced folder changes not every subset is laid down (2^11 here), but the
// sample still holds none of them, all of them, and each one lost on its own.
TEST(CrashStates, ManyUnsyncedFolderChangesAreSampled) {
    TempFolder folder;
    testsupport::crash::Recording recording(folder.path());
    // Eleven names, one more than the ten changes up to which every subset is laid down.
    const std::string names = "abcdefghijk";
    for (const char name : names) ASSERT_TRUE(LockedFile::createExclusive(folder / std::string(1, name)).isOpen());
    recording.stop();

    std::set<std::string> states;  // the names present in each state
    testsupport::crash::exploreCrashStates(recording, [&](const std::string& state, const std::string&) {
        std::string present;
        // The map is sorted, so the letters come out in alphabetical order and can be compared
        // with `names` directly.
        for (const auto& [name, bytes] : filesIn(state)) present += name;
        states.insert(present);
    });
    EXPECT_EQ(states.count(""), 1u);
    EXPECT_EQ(states.count(names), 1u);
    // For lost = 0 the state looked for is "bcdefghijk", and so on up to the one without "k".
    for (std::size_t lost = 0; lost < names.size(); ++lost)
        EXPECT_EQ(states.count(std::string(names).erase(lost, 1)), 1u) << names[lost] << " lost";
    // Strictly fewer than 2^11 = 2048 states, which shows that a sample was taken.
    EXPECT_LT(states.size(), std::size_t(1) << names.size());
}

// The folder a state lies in is the check's own: what it leaves there is gone before
// the next state, and the folder of the recording is never touched.
TEST(CrashStates, ChecksRunOnFreshCopies) {
    // Each check leaves a file behind on purpose; the next check and the recorded folder must not
    // see it.
    TempFolder folder;
    writeFile(folder / "a", "data");
    testsupport::crash::Recording recording(folder.path());
    create(folder, "b", "more", true);
    recording.stop();

    std::set<std::string> folders;
    testsupport::crash::exploreCrashStates(recording, [&](const std::string& state, const std::string&) {
        EXPECT_TRUE(folders.insert(state).second);
        EXPECT_EQ(filesIn(state).count("left"), 0u);
        writeFile(state + "/left", "by the check");
        // canonical resolves links and odd spellings, so one folder under two paths would be found
        // out.
        EXPECT_NE(std::filesystem::canonical(state), std::filesystem::canonical(folder.path()));
    });
    EXPECT_EQ(filesIn(folder.path()), (Files{{"a", "data"}, {"b", "more"}}));
}

}  // namespace
