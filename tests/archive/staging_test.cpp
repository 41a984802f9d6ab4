// Member names from file names, and the choice and creation of staged files.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "archive/staging.h"

#include "platform/cp932.h"
#include "platform/locked_file.h"
#include "platform/paths.h"
#include "support/TempFolder.h"

namespace {

using archive::StagedFile;
using archive::StagedFileAllocator;

using testsupport::readFile;
using testsupport::TempFolder;
using testsupport::writeFile;

// The number the staging names rule asks for: the smallest one without an entry.
std::string smallestFreeName(const std::string& folder) {
    for (std::uint32_t n = 0; n < archive::kStagedNameCount; ++n)
        if (!platform::entryExists(folder + archive::stagedFileName(n))) return archive::stagedFileName(n);
    return {};
}

}  // namespace

TEST(StagingNames, StagedFileNamesHaveFiveDigits) {
    EXPECT_EQ(archive::stagedFileName(0), "Te00000.$$$");
    EXPECT_EQ(archive::stagedFileName(42), "Te00042.$$$");
    EXPECT_EQ(archive::stagedFileName(99999), "Te99999.$$$");
    EXPECT_EQ(archive::stagingFolderFor("/opt/morapack/"), "/opt/morapack/Temp/");
}

TEST(StagingNames, MemberNameIsTheTextAfterTheFirstBang) {
    struct Case {
        std::string fileName;
        std::string member;
    };
    const Case cases[] = {
        {"tex.bmp", "tex.bmp"},
        {"01!tex.bmp", "tex.bmp"},
        {"a!b!c.bmp", "b!c.bmp"},
        {"!tex.bmp", "tex.bmp"},
        {"name!", ""},
        {"!", ""},
        // CP932 double-byte characters ("\x83\x65" is テ) keep their bytes.
        {"\x83\x65!\x83\x65.bmp", "\x83\x65.bmp"},
    };
    for (const Case& c : cases) EXPECT_EQ(archive::memberNameFromFileName(c.fileName), c.member) << c.fileName;
}

// On Linux "\\" and ":" are plain characters of a file name; the game reads member
// names on Windows, where they would make the name a path.
TEST(StagingNames, MemberNameDropsWindowsFoldersOfTheFileName) {
    struct Case {
        std::string path;  // UTF-8
        std::string member;  // CP932 bytes; "" for the empty-name refusal
    };
    const Case cases[] = {
        {"/in/p\\q.bmp", "q.bmp"},
        {"/in/c:tex.bmp", "tex.bmp"},
        {"/in/a:b\\c:d.x", "d.x"},
        {"/in/dir\\01!tex.bmp", "tex.bmp"},
        {"/in/01!x\\tex.bmp", "tex.bmp"},  // the "!" lay in the dropped folder part
        {"/in/p\\q/r.bmp", "r.bmp"},        // "/" is the folder of the path itself
        // 表 is 0x95 0x5C in CP932: its second byte is no "\\".
        {"/in/\xE8\xA1\xA8.bmp", "\x95\x5C.bmp"},
        {"/in/a\\\xE8\xA1\xA8\\b.bmp", "b.bmp"},
        // The edges of the CP932 lead-byte ranges 0x81-0x9F and 0xE0-0xFC (0xFC5C is no
        // character): a second byte 0x5C there is no "\\"; after 0xDF, a single-byte
        // katakana, it is one.
        {"/in/x\\" + platform::cp932ToUtf8("\x81\x5C") + ".bmp", "\x81\x5C.bmp"},
        {"/in/x\\" + platform::cp932ToUtf8("\x9F\x5C") + ".bmp", "\x9F\x5C.bmp"},
        {"/in/x\\" + platform::cp932ToUtf8("\xE0\x5C") + ".bmp", "\xE0\x5C.bmp"},
        {"/in/x\\" + platform::cp932ToUtf8("\xFB\x5C") + ".bmp", "\xFB\x5C.bmp"},
        {"/in/x" + platform::cp932ToUtf8("\xDF") + "\\b.bmp", "b.bmp"},
        {"/in/name\\", ""},
        {"/in/c:", ""},
    };
    for (const Case& c : cases) {
        std::string name;
        const archive::MaybeFailure failure = archive::memberNameForPath(c.path, name);
        EXPECT_EQ(name, c.member) << c.path;
        if (c.member.empty()) {
            ASSERT_TRUE(failure) << c.path;
            EXPECT_EQ(failure->code, archive::ErrorCode::EmptyMemberName);
            EXPECT_EQ(failure->path, c.path);
        } else {
            EXPECT_FALSE(failure) << c.path;
        }
    }
}

TEST(StagingNames, AnExtensionFollowsTheLastWindowsFolderAndWholeCharacters) {
    const std::string so = platform::utf8ToCp932("ソ").value();  // its second byte is 0x5C, "\\"
    struct Case {
        std::string name;
        std::string extension;
    } const cases[] = {
        {"a.BMP", ".bmp"},
        {"a.b.tga", ".tga"},
        {"noext", ""},
        {"dir.x\\file", ""},
        {"c:a.wav", ".wav"},
        {"a.x:b", ""},
        {"a." + so, "." + so},  // no folder inside a double-byte character
        {so + ".bmp", ".bmp"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(archive::memberExtension(c.name), c.extension);
        EXPECT_EQ(archive::memberExtensionStart(c.name), c.name.size() - c.extension.size());
    }
}

TEST(StagingNames, CutKeepsTheFirst63BytesEvenInsideACharacter) {
    const std::string seventy(70, 'n');
    EXPECT_EQ(archive::cutMemberName(seventy), std::string(63, 'n'));
    EXPECT_EQ(archive::cutMemberName("short.bmp"), "short.bmp");
    // 62 single bytes, then a double-byte character: only its lead byte survives.
    const std::string split = std::string(62, 'a') + "\x83\x65";
    EXPECT_EQ(archive::cutMemberName(split), std::string(62, 'a') + "\x83");
}

TEST(StagedFileAllocator, TakesTheGapsAndCreatesAMissingFolder) {
    TempFolder temp;
    const std::string folder = temp.folder() + "deep/er/Temp/";
    StagedFileAllocator allocator(folder);
    StagedFile first;
    ASSERT_FALSE(allocator.create(first));
    EXPECT_EQ(first.path, folder + "Te00000.$$$");
    EXPECT_TRUE(first.file.isOpen());

    TempFolder temp2;
    writeFile(temp2.folder() + "Te00000.$$$", "other");
    writeFile(temp2.folder() + "Te00002.$$$", "other");
    StagedFileAllocator gaps(temp2.folder());
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i) {
        StagedFile staged;
        ASSERT_FALSE(gaps.create(staged));
        names.push_back(platform::fileNamePart(staged.path));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Te00001.$$$", "Te00003.$$$", "Te00004.$$$"}));
    EXPECT_EQ(readFile(temp2.folder() + "Te00002.$$$"), "other");
}

// A staged copy of a user's file waits in a folder others may look into: whatever
// the umask, only its owner may read it.
TEST(StagedFileAllocator, AStagedFileIsItsOwnersAlone) {
    TempFolder temp;
    StagedFileAllocator allocator(temp.folder());
    const mode_t umask = ::umask(0);
    StagedFile staged;
    const bool created = !allocator.create(staged);
    ::umask(umask);
    ASSERT_TRUE(created);
    struct stat info {};
    ASSERT_EQ(::stat(staged.path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// Whatever is created and deleted during an operation, each new staged file gets the
// smallest free number, as if the folder were probed from 0 every time.
TEST(StagedFileAllocator, MatchesProbingFromZeroWhileFilesComeAndGo) {
    TempFolder temp;
    for (int n : {1, 3, 4, 9}) writeFile(temp.folder() + archive::stagedFileName(n), "left behind");
    StagedFileAllocator allocator(temp.folder());
    std::vector<std::string> ours;
    std::mt19937 random(7);
    for (int step = 0; step < 300; ++step) {
        if (!ours.empty() && random() % 3 == 0) {
            // A member staged again: its earlier staged file is deleted.
            const std::size_t victim = random() % ours.size();
            ASSERT_TRUE(platform::removeFile(ours[victim]));
            allocator.released(ours[victim]);
            ours.erase(ours.begin() + std::ptrdiff_t(victim));
            continue;
        }
        const std::string expected = smallestFreeName(temp.folder());
        StagedFile staged;
        ASSERT_FALSE(allocator.create(staged));
        ASSERT_EQ(platform::fileNamePart(staged.path), expected) << "step " << step;
        ours.push_back(staged.path);
    }
}

// Another running copy takes a name between our look and our create: its file is
// left alone and the next number is used.
TEST(StagedFileAllocator, NeverReplacesAFileThatAppearedAfterTheLook) {
    TempFolder temp;
    const std::string contested = temp.folder() + "Te00001.$$$";
    StagedFileAllocator::FileSystem fs;
    fs.exists = [&](const std::string& path) {
        const bool present = platform::entryExists(path);
        if (path == contested && !present) writeFile(contested, "another program's member");
        return present;  // the look still saw it free
    };
    writeFile(temp.folder() + "Te00000.$$$", "taken");
    StagedFileAllocator allocator(temp.folder(), fs);
    StagedFile staged;
    ASSERT_FALSE(allocator.create(staged));
    EXPECT_EQ(staged.path, temp.folder() + "Te00002.$$$");
    EXPECT_EQ(readFile(contested), "another program's member");
}

TEST(StagedFileAllocator, AllNamesTakenIsAFailureThatCreatesNothing) {
    int looks = 0;
    bool created = false;
    StagedFileAllocator::FileSystem fs;
    fs.exists = [&](const std::string&) {
        ++looks;
        return true;
    };
    fs.createExclusive = [&](const std::string& path) {
        created = true;
        return platform::LockedFile::createExclusive(path);
    };
    fs.makeFolders = [](const std::string&) { return true; };
    fs.folderExists = [](const std::string&) { return true; };
    StagedFileAllocator allocator("/nonexistent-staging/Temp/", fs);
    StagedFile staged;
    const archive::MaybeFailure failure = allocator.create(staged);
    ASSERT_TRUE(failure);
    EXPECT_EQ(*failure, (archive::Failure{archive::ErrorCode::StagedCreate, archive::Operation::AddFile}));
    EXPECT_FALSE(created);
    EXPECT_FALSE(staged.file.isOpen());
    // Every name was looked at once.
    EXPECT_EQ(looks, int(archive::kStagedNameCount));
}

TEST(StagedFileAllocator, TheLastNameIsStillUsed) {
    TempFolder temp;
    StagedFileAllocator::FileSystem fs;
    fs.exists = [&](const std::string& path) {
        return path != temp.folder() + "Te99999.$$$";
    };
    StagedFileAllocator allocator(temp.folder(), fs);
    StagedFile staged;
    ASSERT_FALSE(allocator.create(staged));
    EXPECT_EQ(staged.path, temp.folder() + "Te99999.$$$");
    // Now everything is taken for this operation.
    StagedFile next;
    EXPECT_TRUE(allocator.create(next));
}

// Names taken when the operation looked may be freed by another copy of the program
// later; a full folder is looked at again from 0 before the operation gives up.
TEST(StagedFileAllocator, LooksAgainFromZeroBeforeGivingUp) {
    TempFolder temp;
    std::set<std::uint32_t> taken;
    for (std::uint32_t n = 0; n < archive::kStagedNameCount; ++n) taken.insert(n);
    taken.erase(5);
    StagedFileAllocator::FileSystem fs;
    fs.exists = [&](const std::string& path) {
        const std::uint32_t n = std::uint32_t(std::stoul(platform::fileNamePart(path).substr(2, 5)));
        return taken.count(n) > 0;
    };
    StagedFileAllocator allocator(temp.folder(), fs);
    StagedFile staged;
    ASSERT_FALSE(allocator.create(staged));
    EXPECT_EQ(staged.path, temp.folder() + "Te00005.$$$");
    taken.insert(5);
    taken.erase(2);  // freed by someone else, below where this operation got to
    StagedFile again;
    ASSERT_FALSE(allocator.create(again));
    EXPECT_EQ(again.path, temp.folder() + "Te00002.$$$");
}

TEST(StagedFileAllocator, AFolderRemovedDuringTheOperationIsMadeAgain) {
    TempFolder temp;
    const std::string folder = temp.folder() + "Temp/";
    StagedFileAllocator allocator(folder);
    StagedFile first;
    ASSERT_FALSE(allocator.create(first));
    first.file.close();
    std::system(("rm -rf '" + folder + "'").c_str());
    StagedFile second;
    ASSERT_FALSE(allocator.create(second));
    EXPECT_TRUE(second.file.isOpen());
    EXPECT_TRUE(platform::fileExists(second.path));
}

TEST(StagedFileAllocator, AFolderThatCannotBeMadeIsAFailure) {
    TempFolder temp;
    writeFile(temp.folder() + "plainfile", "x");
    StagedFileAllocator allocator(temp.folder() + "plainfile/Temp/");
    StagedFile staged;
    const archive::MaybeFailure failure = allocator.create(staged);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code, archive::ErrorCode::StagedCreate);
    EXPECT_FALSE(staged.file.isOpen());
}
