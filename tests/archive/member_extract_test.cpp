// Taking members out of an archive: the bytes from the pack or from a staged file, an
// existing destination replaced only when the caller allows it (also one that appears
// while the member is written), and never a file of the open archive's own pair.

#include "archive/member_extract.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <thread>

#include "archive/pair_files.h"
#include "archive/table_file.h"
#include "platform/file_identity.h"
#include "support/ArchiveBuilder.h"
#include "platform/fault_injection.h"

namespace {

using archive::ErrorCode;
using archive::Failure;
using archive::Operation;
using testsupport::Member;

namespace fs = std::filesystem;

Failure extractFailure(ErrorCode code) { return Failure{code, Operation::ExtractFile}; }

const std::vector<Member> kMembers = {
    {"alpha.bmp", testsupport::patternBytes(3000, 1)},
    {"beta.x", testsupport::patternBytes(70000, 2)},
    {"empty", ""},
};

// A reader of the pair of the table file `tablePath` ("" for an archive never saved),
// as a session that has just loaded it makes one: the pack as it is now is the pack
// the table describes.
archive::MemberExtractor readerOf(const archive::TableImage& table, const std::string& tablePath) {
    const std::string pack = tablePath.empty() ? std::string() : archive::packPathFor(tablePath);
    return archive::MemberExtractor(table, tablePath, pack, platform::identityOf(pack));
}

// Every entry of a folder, links shown as links: equal snapshots mean nothing was
// created, removed, replaced or written.
std::map<std::string, std::string> snapshot(const std::string& folder) {
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string path = entry.path().string();
        if (entry.is_symlink()) {
            tree[path] = "link to " + fs::read_symlink(path).string();
        } else if (entry.is_directory()) {
            tree[path] = "<folder>";
        } else {
            tree[path] = testsupport::readFile(path) + " @" + std::to_string(testsupport::stampOf(path).inode);
        }
    }
    return tree;
}

// The pair a.tbl / a.pp (members behind a leading span), loaded, and one member
// staged over "beta.x" as adding a file leaves it.
class MemberExtractTest : public ::testing::Test {
public:
    MemberExtractTest() {
        testsupport::writePair(path("a.tbl"), testsupport::buildArchive(kMembers, {"LEAD", {}, 2}));
        archive::LoadResult loaded = archive::loadTableFile(path("a.tbl"), testsupport::codec());
        EXPECT_FALSE(loaded.failure);
        table_ = std::move(loaded.table);
        fs::create_directories(path("out"));
        testsupport::writeFile(path("staged.$$$"), kStaged);
        const int beta = table_.findByName("beta.x");
        table_.setPackOffset(beta, 0);
        table_.setStoredLength(beta, std::uint32_t(kStaged.size()));
        table_.setStagedPath(beta, path("staged.$$$"));
    }
    ~MemberExtractTest() override { platform::faults::configure(nullptr); }

    std::string path(const std::string& name) const { return dir_.file(name); }
    int index(const std::string& name) const { return table_.findByName(name); }

protected:

    const std::string kStaged = "staged replacement bytes";
    testsupport::ScopedMasks masks_;
    testsupport::TempFolder dir_;
    archive::TableImage table_ = archive::TableImage::newEmpty();
};

TEST_F(MemberExtractTest, MembersComeFromThePackOrTheirStagedFile) {
    archive::MemberExtractor extractor = readerOf(table_, path("a.tbl"));
    const std::pair<std::string, std::string> expected[] = {
        {"alpha.bmp", kMembers[0].bytes}, {"beta.x", kStaged}, {"empty", ""}};
    for (const bool replace : {true, false}) {
        SCOPED_TRACE(replace ? "may replace" : "must not replace");
        fs::remove_all(path("out"));
        fs::create_directories(path("out"));
        for (const auto& [name, bytes] : expected) {
            SCOPED_TRACE(name);
            EXPECT_FALSE(extractor.extract(index(name), path("out/" + name), replace));
            EXPECT_TRUE(testsupport::readFile(path("out/" + name)) == bytes);
        }
        // Nothing else: no temporary file left beside them.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(path("out"))) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"alpha.bmp", "beta.x", "empty"}));
    }
}

// What is at the destination beforehand: replaced when the caller allows it (a link
// itself, never what it points to); otherwise left exactly as it is.
TEST_F(MemberExtractTest, AnExistingDestinationIsReplacedOnlyWhenAllowed) {
    struct Case {
        const char* what;
        std::function<void(MemberExtractTest&)> place;  // puts something at out/alpha.bmp
    };
    const Case cases[] = {
        {"a file", [](MemberExtractTest& t) { testsupport::writeFile(t.path("out/alpha.bmp"), "earlier file"); }},
        {"a link to a file elsewhere",
         [](MemberExtractTest& t) {
             testsupport::writeFile(t.path("elsewhere"), "someone else's file");
             fs::create_symlink(t.path("elsewhere"), t.path("out/alpha.bmp"));
         }},
        {"a dangling link", [](MemberExtractTest& t) { fs::create_symlink(t.path("nowhere"), t.path("out/alpha.bmp")); }},
    };
    for (const Case& c : cases) {
        for (const bool replace : {true, false}) {
            SCOPED_TRACE(::testing::Message() << c.what << (replace ? ", may replace" : ", must not replace"));
            fs::remove_all(path("out"));
            fs::remove(path("elsewhere"));
            fs::create_directories(path("out"));
            c.place(*this);
            const auto before = snapshot(path("out"));
            const auto outsideBefore = snapshot(dir_.path());

            archive::MemberExtractor extractor = readerOf(table_, path("a.tbl"));
            const archive::MaybeFailure failure = extractor.extract(index("alpha.bmp"), path("out/alpha.bmp"), replace);

            EXPECT_EQ(snapshot(dir_.path()), outsideBefore);  // "elsewhere" and "nowhere" untouched
            if (replace) {
                EXPECT_FALSE(failure);
                EXPECT_EQ(fs::symlink_status(path("out/alpha.bmp")).type(), fs::file_type::regular);
                EXPECT_TRUE(testsupport::readFile(path("out/alpha.bmp")) == kMembers[0].bytes);
                EXPECT_EQ(snapshot(path("out")).size(), 1u);
            } else {
                ASSERT_TRUE(failure);
                EXPECT_EQ(*failure, extractFailure(ErrorCode::ExtractCreate));
                EXPECT_EQ(failure->path, path("out/alpha.bmp"));
                EXPECT_EQ(failure->systemError, EEXIST);
                EXPECT_EQ(snapshot(path("out")), before);
            }
        }
    }
}

// The caller looked and found no file, then one appeared while the member was being
// written: without leave to replace, it stays, and the extraction fails.
TEST_F(MemberExtractTest, AFileThatAppearsWhileWritingIsNotReplaced) {
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "may replace" : "must not replace");
        fs::remove_all(path("out"));
        fs::create_directories(path("out"));
        const std::string pauseFile = path("paused");
        const std::string rules = "pause:open:1:" + pauseFile;
        platform::faults::configure(rules.c_str());  // the first open is the new file's

        archive::MemberExtractor extractor = readerOf(table_, "");  // only the staged member is read
        archive::MaybeFailure failure;
        std::thread extracting([&] { failure = extractor.extract(index("beta.x"), path("out/beta.x"), replace); });
        for (int waited = 0; waited < 2000 && !fs::exists(pauseFile); ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_TRUE(fs::exists(pauseFile));
        testsupport::writeFile(path("out/beta.x"), "written by someone else meanwhile");
        fs::remove(pauseFile);
        extracting.join();
        platform::faults::configure(nullptr);

        if (replace) {
            EXPECT_FALSE(failure);
            EXPECT_EQ(testsupport::readFile(path("out/beta.x")), kStaged);
        } else {
            ASSERT_TRUE(failure);
            EXPECT_EQ(*failure, extractFailure(ErrorCode::ExtractCreate));
            EXPECT_EQ(failure->systemError, EEXIST);
            EXPECT_EQ(testsupport::readFile(path("out/beta.x")), "written by someone else meanwhile");
        }
        EXPECT_EQ(snapshot(path("out")).size(), 1u);  // no temporary file left
    }
}

// The open archive's own table and pack, under any name that reaches them, are never
// written over, whatever the caller allows; nothing is written at all.
TEST_F(MemberExtractTest, TheOpenArchivesOwnFilesAreRefused) {
    struct Case {
        const char* what;
        std::function<void(MemberExtractTest&)> prepare;
        std::string destination;  // in the folder
    };
    const Case cases[] = {
        {"the table", [](MemberExtractTest&) {}, "a.tbl"},
        {"the pack", [](MemberExtractTest&) {}, "a.pp"},
        {"the pack, spelled through its folder", [](MemberExtractTest&) {}, "out/../a.pp"},
        {"the table under another name (a hard link)",
         [](MemberExtractTest& t) { fs::create_hard_link(t.path("a.tbl"), t.path("other.tbl")); }, "other.tbl"},
        {"the pack through a link", [](MemberExtractTest& t) { fs::create_symlink(t.path("a.pp"), t.path("link.pp")); },
         "link.pp"},
        {"the pack found in another letter case",
         [](MemberExtractTest& t) { fs::rename(t.path("a.pp"), t.path("A.PP")); }, "A.PP"},
        {"the exact name of a pack found in another letter case",
         [](MemberExtractTest& t) { fs::rename(t.path("a.pp"), t.path("A.PP")); }, "a.pp"},
        {"the pack's name while the pack is missing", [](MemberExtractTest& t) { fs::remove(t.path("a.pp")); }, "a.pp"},
        // With no file of the pack's exact name, one in any letter case is the pack.
        {"the pack's name in another letter case while the pack is missing",
         [](MemberExtractTest& t) { fs::remove(t.path("a.pp")); }, "A.pP"},
        {"the pack's name in another letter case, spelled through its folder",
         [](MemberExtractTest& t) { fs::remove(t.path("a.pp")); }, "out/../A.PP"},
    };
    for (const Case& c : cases) {
        for (const bool replace : {true, false}) {
            SCOPED_TRACE(::testing::Message() << c.what << (replace ? ", may replace" : ", must not replace"));
            fs::remove_all(dir_.path());
            fs::create_directory(dir_.path());
            testsupport::writePair(path("a.tbl"), testsupport::buildArchive(kMembers, {"LEAD", {}, 2}));
            fs::create_directories(path("out"));
            testsupport::writeFile(path("staged.$$$"), kStaged);
            c.prepare(*this);
            const auto before = snapshot(dir_.path());

            archive::MemberExtractor extractor = readerOf(table_, path("a.tbl"));
            for (const std::string name : {"alpha.bmp", "beta.x"}) {  // from the pack, from a staged file
                const archive::MaybeFailure failure = extractor.extract(index(name), path(c.destination), replace);
                ASSERT_TRUE(failure) << name;
                EXPECT_EQ(*failure, extractFailure(ErrorCode::ExtractOverArchive)) << name;
                EXPECT_EQ(failure->path, path(c.destination));
            }
            EXPECT_EQ(snapshot(dir_.path()), before);
        }
    }
    // A file beside the pair that is not one of its own is written as usual.
    testsupport::writePair(path("a.tbl"), testsupport::buildArchive(kMembers, {"LEAD", {}, 2}));
    archive::MemberExtractor extractor = readerOf(table_, path("a.tbl"));
    EXPECT_FALSE(extractor.extract(index("alpha.bmp"), path("a.tbl.bak"), true));
    EXPECT_TRUE(testsupport::readFile(path("a.tbl.bak")) == kMembers[0].bytes);
}

// Failures before anything is written name the file they concern and why.
TEST_F(MemberExtractTest, FailuresNameTheirFile) {
    archive::MemberExtractor extractor = readerOf(table_, path("a.tbl"));
    const archive::MaybeFailure noFolder = extractor.extract(index("beta.x"), path("no such folder/beta.x"), false);
    ASSERT_TRUE(noFolder);
    EXPECT_EQ(*noFolder, extractFailure(ErrorCode::ExtractCreate));
    EXPECT_EQ(noFolder->path, path("no such folder/beta.x"));
    EXPECT_EQ(noFolder->systemError, ENOENT);

    fs::remove(path("staged.$$$"));
    const archive::MaybeFailure missingStaged = extractor.extract(index("beta.x"), path("out/beta.x"), false);
    ASSERT_TRUE(missingStaged);
    EXPECT_EQ(*missingStaged, extractFailure(ErrorCode::ContentOpen));
    EXPECT_EQ(missingStaged->path, path("staged.$$$"));
    EXPECT_EQ(missingStaged->systemError, ENOENT);

    fs::remove(path("a.pp"));
    const archive::MaybeFailure missingPack = extractor.extract(index("alpha.bmp"), path("out/alpha.bmp"), false);
    ASSERT_TRUE(missingPack);
    EXPECT_EQ(*missingPack, extractFailure(ErrorCode::ContentOpen));
    EXPECT_EQ(missingPack->path, path("a.pp"));
    EXPECT_EQ(missingPack->systemError, ENOENT);
    EXPECT_EQ(snapshot(path("out")).size(), 0u);
}

// A member whose record reaches past the end of its pack, and a member of an archive
// that was never saved and is not staged: nothing to read, so nothing is written.
TEST_F(MemberExtractTest, AMemberWithoutBytesToReadIsNotWritten) {
    const std::uint64_t packSize = fs::file_size(path("a.pp"));
    struct Case {
        const char* what;
        std::uint32_t offset;        // alpha.bmp's pack offset
        std::string sourceTable;     // the table file whose pack is read
        bool inside;                 // what insidePack() says
        ErrorCode code;
        std::string failurePath;
    };
    const Case cases[] = {
        {"the last byte lies one past the end", std::uint32_t(packSize - kMembers[0].bytes.size() + 1), path("a.tbl"),
         false, ErrorCode::MemberOutsidePack, path("a.pp")},
        {"it starts past the end", std::uint32_t(packSize) + 10, path("a.tbl"), false, ErrorCode::MemberOutsidePack,
         path("a.pp")},
        {"the archive was never saved", 4, "", false, ErrorCode::ContentOpen, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        table_.setPackOffset(index("alpha.bmp"), c.offset);
        archive::MemberExtractor extractor = readerOf(table_, c.sourceTable);
        EXPECT_EQ(extractor.insidePack(index("alpha.bmp")), c.inside);
        EXPECT_TRUE(extractor.insidePack(index("beta.x")));  // staged: its file is checked by the copy
        const archive::MaybeFailure failure = extractor.extract(index("alpha.bmp"), path("out/alpha.bmp"), true);
        ASSERT_TRUE(failure);
        EXPECT_EQ(*failure, extractFailure(c.code));
        EXPECT_EQ(failure->path, c.failurePath);
        EXPECT_TRUE(snapshot(path("out")).empty());
        // The staged member of the same archive is still taken out.
        EXPECT_FALSE(extractor.extract(index("beta.x"), path("out/beta.x"), false));
        EXPECT_EQ(testsupport::readFile(path("out/beta.x")), kStaged);
        fs::remove(path("out/beta.x"));
    }
    // The member that ends exactly at the end of the pack is read whole.
    const std::uint32_t lastFit = std::uint32_t(packSize - kMembers[0].bytes.size());
    testsupport::writeFile(path("a.pp"), testsupport::readFile(path("a.pp")).substr(0, lastFit) + kMembers[0].bytes);
    table_.setPackOffset(index("alpha.bmp"), lastFit);
    archive::MemberExtractor extractor = readerOf(table_, path("a.tbl"));
    EXPECT_TRUE(extractor.insidePack(index("alpha.bmp")));
    EXPECT_FALSE(extractor.extract(index("alpha.bmp"), path("out/alpha.bmp"), false));
    EXPECT_TRUE(testsupport::readFile(path("out/alpha.bmp")) == kMembers[0].bytes);
}

// A read, write or rename that fails while the member is copied: the failure says
// which file and why, and the destination is as it was (absent, or the earlier file)
// with no partial file left beside it.
TEST_F(MemberExtractTest, AFailedCopyLeavesTheDestinationAsItWas) {
    struct Case {
        const char* what;
        const char* rules;
        const char* member;
        bool replace;
        ErrorCode code;
        std::string failurePath;
        int systemError;
    };
    const Case cases[] = {
        {"the disk is full (from the pack)", "fail:copy:1:EXDEV,fail:write:1:ENOSPC", "alpha.bmp", false,
         ErrorCode::ExtractWrite, path("out/alpha.bmp"), ENOSPC},
        {"the disk is full (from a staged file)", "fail:copy:1:EXDEV,fail:write:1:ENOSPC", "beta.x", true,
         ErrorCode::ExtractWrite, path("out/beta.x"), ENOSPC},
        {"the pack cannot be read", "fail:copy:1:EXDEV,fail:read:1:EIO", "alpha.bmp", true, ErrorCode::ContentRead,
         path("a.pp"), EIO},
        {"the staged file cannot be read", "fail:copy:1:EXDEV,fail:read:1:EIO", "beta.x", false,
         ErrorCode::ContentRead, path("staged.$$$"), EIO},
        {"the finished file cannot be put in place", "fail:rename:1:EACCES", "alpha.bmp", true,
         ErrorCode::ExtractWrite, path("out/alpha.bmp"), EACCES},
    };
    for (const Case& c : cases) {
        for (const bool earlier : {false, true}) {
            SCOPED_TRACE(::testing::Message() << c.what << (earlier ? ", over an earlier file" : ""));
            fs::remove_all(path("out"));
            fs::create_directories(path("out"));
            const std::string destination = path(std::string("out/") + c.member);
            // Without leave to replace, an earlier file would fail before the copy.
            if (earlier && !c.replace) continue;
            if (earlier) testsupport::writeFile(destination, "earlier file");
            const auto before = snapshot(path("out"));

            archive::MemberExtractor extractor = readerOf(table_, path("a.tbl"));
            ASSERT_TRUE(extractor.insidePack(index(c.member)));  // the pack is open before the fault
            platform::faults::configure(c.rules);
            const archive::MaybeFailure failure = extractor.extract(index(c.member), destination, c.replace);
            platform::faults::configure(nullptr);

            ASSERT_TRUE(failure);
            EXPECT_EQ(*failure, extractFailure(c.code));
            EXPECT_EQ(failure->path, c.failurePath);
            EXPECT_EQ(failure->systemError, c.systemError);
            EXPECT_EQ(snapshot(path("out")), before);
        }
    }
}

// The extraction job: members whose file names meet ("." and ".." give "_", as "_"
// does) are written beside each other, each with its own bytes and without a question
// about each other's files; a file of the user's in the way of a name given is the
// caller's question; a stop during a member's copy leaves no file of that member and
// stops the job.
TEST(ExtractMembers, AnotherNameAndAStopDuringTheCopy) {
    testsupport::ScopedMasks masks;
    testsupport::TempFolder dir;
    const std::string big = testsupport::patternBytes(std::size_t(3) << 20, 7);
    const std::vector<Member> members = {
        {".", "dot"}, {"..", "dot dot"}, {"_", "underscore"}, {"big.bin", big}, {"after", "after"}};
    testsupport::writePair(dir.file("a.tbl"), testsupport::buildArchive(members));
    archive::LoadResult loaded = archive::loadTableFile(dir.file("a.tbl"), testsupport::codec());
    ASSERT_FALSE(loaded.failure);
    const archive::TableImage& table = loaded.table;
    auto records = [&](std::initializer_list<const char*> names) {
        std::vector<int> found;
        for (const char* name : names) found.push_back(table.findByName(name));
        return found;
    };

    {
        SCOPED_TRACE("another name");
        fs::create_directories(dir.file("clash"));
        testsupport::writeFile(dir.file("clash/_ (2)"), "the user's");
        archive::MemberExtractor extractor = readerOf(table, dir.file("a.tbl"));
        archive::ExtractEvents events;
        std::vector<std::string> asked;
        events.whenTaken = [&](const std::string& name, const std::string&) {
            asked.push_back(name);
            return archive::ExtractChoice::AnotherName;
        };
        std::vector<std::string> beside;
        events.whenBeside = [&](const std::string& name, const std::string& met, const std::string& destination) {
            beside.push_back(name + ": " + destination + ", not " + met);
        };
        const archive::ExtractReport report =
            archive::extractMembers(extractor, table, records({".", "..", "_"}), dir.file("clash/"), events);
        EXPECT_FALSE(report.stopped);
        EXPECT_EQ(report.written, 3u);
        EXPECT_TRUE(report.failed.empty());
        // ".." is given "_ (2)", and "_" "_ (3)"; "_ (2)" is the user's, so ".." is
        // the one question, and goes to the first name free and no member's.
        EXPECT_EQ(asked, std::vector<std::string>{".."});
        EXPECT_EQ(beside, (std::vector<std::string>{
                              "..: " + dir.file("clash/_ (4)") + ", not " + dir.file("clash/_"),
                              "_: " + dir.file("clash/_ (3)") + ", not " + dir.file("clash/_"),
                          }));
        const std::map<std::string, std::string> expected = {
            {dir.file("clash/_"), "dot"},
            {dir.file("clash/_ (2)"), "the user's"},
            {dir.file("clash/_ (3)"), "underscore"},
            {dir.file("clash/_ (4)"), "dot dot"},
        };
        std::map<std::string, std::string> found;
        for (const auto& entry : fs::directory_iterator(dir.file("clash")))
            found[entry.path().string()] = testsupport::readFile(entry.path().string());
        EXPECT_EQ(found, expected);
    }
    for (const char* rules : {"", "fail:copy:1:EXDEV"}) {
        SCOPED_TRACE(*rules ? "a stop during a copy through the buffer" : "a stop during a copy in the kernel");
        fs::remove_all(dir.file("stop"));
        fs::create_directories(dir.file("stop"));
        archive::MemberExtractor extractor = readerOf(table, dir.file("a.tbl"));
        archive::ExtractEvents events;
        std::vector<std::string> begun;
        events.beforeEach = [&](std::size_t, const std::string& name) {
            begun.push_back(name);
            return true;
        };
        int asked = 0;
        events.whileCopying = [&](std::uint64_t) { return ++asked < 2; };
        platform::faults::configure(*rules ? rules : nullptr);
        const archive::ExtractReport report =
            archive::extractMembers(extractor, table, records({"_", "big.bin", "after"}), dir.file("stop/"), events);
        platform::faults::configure(nullptr);
        EXPECT_TRUE(report.stopped);
        EXPECT_EQ(report.written, 1u);
        EXPECT_TRUE(report.failed.empty());
        EXPECT_EQ(begun, (std::vector<std::string>{"_", "big.bin"}));
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(dir.file("stop")))
            left.push_back(entry.path().filename().string());
        EXPECT_EQ(left, (std::vector<std::string>{"_"}));
    }
}

// Names meet as Windows compares them, on every system: letters that differ only in
// case (ASCII, full-width Latin, Greek, Cyrillic, Roman numerals) make one file name,
// so the second member goes beside the first as "NAME (n).EXT", also when the caller
// replaces files that were there before (Windows would otherwise give the first
// member's file the second one's bytes). Forms that Windows keeps apart (full- and
// half-width, kana) stay apart, and the name given is no other member's as Windows
// sees names.
TEST(ExtractMembers, NamesThatDifferOnlyInLetterCaseAreWrittenBesideEachOther) {
    struct Case {
        const char* what;
        std::vector<std::string> names;      // CP932, in the order extracted
        std::vector<std::string> userFiles;  // in the folder before (UTF-8)
        std::map<std::string, std::string> files;  // UTF-8 file name -> member name's bytes, or the user's
    };
    const Case cases[] = {
        {"ASCII", {"A.bmp", "a.bmp"}, {}, {{"A.bmp", "A.bmp"}, {"a (2).bmp", "a.bmp"}}},
        {"the extension too", {"x.BMP", "x.bmp", "X.Bmp"}, {},
         {{"x.BMP", "x.BMP"}, {"x (2).bmp", "x.bmp"}, {"X (3).Bmp", "X.Bmp"}}},
        {"full-width Latin", {"\x82\x60.bmp", "\x82\x81.bmp"}, {},
         {{"Ａ.bmp", "\x82\x60.bmp"}, {"ａ (2).bmp", "\x82\x81.bmp"}}},
        {"Greek", {"\x83\xB0", "\x83\xD0"}, {}, {{"Σ", "\x83\xB0"}, {"σ (2)", "\x83\xD0"}}},
        {"Cyrillic Ё", {"\x84\x46", "\x84\x76"}, {}, {{"Ё", "\x84\x46"}, {"ё (2)", "\x84\x76"}}},
        {"Roman numerals", {"\x87\x54.txt", "\xFA\x40.txt"}, {},
         {{"Ⅰ.txt", "\x87\x54.txt"}, {"ⅰ (2).txt", "\xFA\x40.txt"}}},
        {"full- and half-width stay apart", {"A", "\x82\x60", "\xB1", "\x83\x41", "\x82\xA0"}, {},
         {{"A", "A"}, {"Ａ", "\x82\x60"}, {"ｱ", "\xB1"}, {"ア", "\x83\x41"}, {"あ", "\x82\xA0"}}},
        {"the given name is no other member's, in any letter case", {"a.bmp", "A.bmp", "a (2).BMP"}, {},
         {{"a.bmp", "a.bmp"}, {"A (3).bmp", "A.bmp"}, {"a (2).BMP", "a (2).BMP"}}},
        {"a file of the user's is replaced, this run's never", {"a.bmp", "A.bmp"}, {"a.bmp"},
         {{"a.bmp", "a.bmp"}, {"A (2).bmp", "A.bmp"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::ScopedMasks masks;
        testsupport::TempFolder dir;
        std::vector<Member> members;
        for (const std::string& name : c.names) members.push_back({name, name});
        testsupport::writePair(dir.file("a.tbl"), testsupport::buildArchive(members));
        archive::LoadResult loaded = archive::loadTableFile(dir.file("a.tbl"), testsupport::codec());
        ASSERT_FALSE(loaded.failure);
        std::vector<int> records;
        for (const std::string& name : c.names) records.push_back(loaded.table.findByName(name));
        fs::create_directories(dir.file("out"));
        for (const std::string& file : c.userFiles) testsupport::writeFile(dir.file("out/" + file), "the user's");

        archive::MemberExtractor extractor = readerOf(loaded.table, dir.file("a.tbl"));
        archive::ExtractEvents events;
        // As with --overwrite, or Yes to all.
        events.whenTaken = [](const std::string&, const std::string&) { return archive::ExtractChoice::Replace; };
        const archive::ExtractReport report = archive::extractMembers(extractor, loaded.table, records, dir.file("out/"), events);
        EXPECT_EQ(report.written, c.names.size());
        EXPECT_TRUE(report.failed.empty());
        std::map<std::string, std::string> found;
        for (const auto& entry : fs::directory_iterator(dir.file("out")))
            found[entry.path().filename().string()] = testsupport::readFile(entry.path().string());
        EXPECT_EQ(found, c.files);
    }
}

// The file name a member is written under names one entry of the chosen folder,
// whatever the archive's maker put into the member's name.
TEST(ExtractedFileName, NamesOneEntryOfTheChosenFolder) {
    const struct {
        const char* what;
        std::string memberName;  // CP932 bytes
        std::string fileName;    // UTF-8
    } cases[] = {
        {"a plain name", "alpha.bmp", "alpha.bmp"},
        {"Japanese", "\x83\x65\x83\x58\x83\x67.bmp", "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88.bmp"},
        {"a trail byte that is a backslash in ASCII (\"ソ\")", "\x83\x5C.txt", "\xE3\x82\xBD.txt"},
        {"a full-width backslash", "a\x81\x5F" "b", "a\xEF\xBC\xBC" "b"},
        {"a sub-folder", "data/alpha.bmp", "data_alpha.bmp"},
        {"Windows folders upwards", "..\\..\\evil.dll", ".._.._evil.dll"},
        {"an absolute path", "/etc/passwd", "_etc_passwd"},
        {"control characters", std::string("a\tb\nc\x7F", 6) + std::string(1, '\x01'), "a_b_c__"},
        {"the folder itself", ".", "_"},
        {"the folder above", "..", "_"},
        {"an empty name", "", "_"},
        {"three dots: Windows would drop the last ones", "...", ".._"},
        {"a byte that is not Shift-JIS", "a\xA0.bin", "a_xA0.bin"},
        // The same names on Windows: never a device, a stream, a wildcard or a name
        // Windows shortens.
        {"a device name", "aux", "_aux"},
        {"a device name with an extension, in another letter case", "Con.bmp", "_Con.bmp"},
        {"a device name with two extensions", "nul.tar.gz", "_nul.tar.gz"},
        {"a device name with blanks before its extension", "prn  .txt", "_prn  .txt"},
        {"numbered devices at both ends of their range", "COM1.wav", "_COM1.wav"},
        {"the last numbered device", "lpt9", "_lpt9"},
        {"no device: a number beyond the range", "com10.bmp", "com10.bmp"},
        {"no device: the name only begins like one", "console.bmp", "console.bmp"},
        {"no device: a device name after the first dot", "a.aux", "a.aux"},
        {"no device: COM without a number", "com.bmp", "com.bmp"},
        {"a colon would name a stream on NTFS", "a:b.bmp", "a_b.bmp"},
        {"wildcards", "x?y*.bmp", "x_y_.bmp"},
        {"the other characters Windows refuses", "<a>|\"b\".txt", "_a___b_.txt"},
        {"a trailing dot", "name.", "name_"},
        {"a trailing blank", "name ", "name_"},
        {"a leading blank and dot stay", " .name", " .name"},
        {"full-width forms of the refused characters stay", "\x81\x48\x81\x96.bmp", "\xEF\xBC\x9F\xEF\xBC\x8A.bmp"},
    };
    for (const auto& c : cases) EXPECT_EQ(archive::extractedFileName(c.memberName), c.fileName) << c.what;
}

}  // namespace
