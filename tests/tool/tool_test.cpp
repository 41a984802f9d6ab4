// morapack-tool run as a process, the way scripts use it: exit statuses, outputs, and
// the archives and files it leaves on disk.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "archive/program_folder_claim.h"
#include "support/ArchiveBuilder.h"
#include "archive/codec.h"
#include "archive/table_file.h"
#include "platform/cp932.h"
#include "platform/fault_injection.h"
#include "platform/locked_file.h"
#include "platform/text_encoding.h"
#include "editor/texts.h"
#include "support/StoppedSave.h"
#include "support/ToolProcess.h"
#include "version.h"

namespace {

using testsupport::Member;
using testsupport::patternBytes;
using testsupport::readFile;
using testsupport::writeFile;
using testsupport::ToolResult;

std::string cp932(const std::string& utf8) { return platform::utf8ToCp932(utf8).value(); }

class ToolTest : public ::testing::Test {
protected:
    ToolResult run(const std::vector<std::string>& arguments, std::map<std::string, std::string> environment = {}) {
        environment.emplace("MORAPACK_HOME", home());
        return testsupport::runTool(arguments, work.path(), environment);
    }
    std::string home() const { return work.file("home"); }
    std::string file(const std::string& name) const { return work.file(name); }
    void put(const std::string& name, const std::string& bytes) { writeFile(file(name), bytes); }

    // Entries of a folder below the work folder, sorted ({} when it is missing).
    std::vector<std::string> entries(const std::string& folder) const {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(file(folder), error))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Staged files never outlive a run of the tool.
    void expectNothingStaged() { EXPECT_EQ(entries("home/Temp"), std::vector<std::string>{}); }

    // Loads a table written by the tool with the codec settings it used.
    std::vector<testsupport::Entry> tableEntries(const std::string& name) {
        archive::LoadResult loaded = archive::loadTableFile(file(name), testsupport::codec());
        EXPECT_FALSE(loaded.failure) << name;
        return testsupport::entriesOf(loaded.table);
    }

    testsupport::TempFolder work;
};

// ---- The round trip -----------------------------------------------------------------

TEST_F(ToolTest, CreateAddRenameDeleteExtractGivesBackTheAddedBytes) {
    const std::string first = patternBytes(1000, 1);
    const std::string texture = patternBytes(70000, 2);
    const std::string sound = "snd";
    const std::string newTexture = patternBytes(5000, 3);
    put("a.bmp", first);
    put("01!tex.bmp", texture);
    put("テスト.wav", sound);
    put("02!tex.bmp", newTexture);
    put("empty.x", "");

    ToolResult r = run({"create", "x.tbl", "a.bmp", "01!tex.bmp", "テスト.wav"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    expectNothingStaged();
    // Table order is byte order of the CP932 names; the pack holds them back to back.
    r = run({"list", "x.tbl"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "a.bmp\t0\t1000\ntex.bmp\t1000\t70000\nテスト.wav\t71000\t3\n");

    r = run({"add", "x.tbl", "02!tex.bmp", "empty.x"});
    ASSERT_EQ(r.status, 0) << r.err;
    expectNothingStaged();
    r = run({"rename", "x.tbl", "a.bmp", "renamed.bmp"});
    ASSERT_EQ(r.status, 0) << r.err;
    r = run({"delete", "x.tbl", "テスト.wav"});
    ASSERT_EQ(r.status, 0) << r.err;

    r = run({"list", "x.tbl"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "empty.x\t0\t0\nrenamed.bmp\t0\t1000\ntex.bmp\t1000\t5000\n");
    r = run({"verify", "x.tbl"});
    EXPECT_EQ(r.status, 0) << r.out;

    r = run({"extract", "x.tbl", "-C", "out"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(entries("out"), (std::vector<std::string>{"empty.x", "renamed.bmp", "tex.bmp"}));
    EXPECT_EQ(readFile(file("out/renamed.bmp")), first);
    EXPECT_EQ(readFile(file("out/tex.bmp")), newTexture);
    EXPECT_EQ(readFile(file("out/empty.x")), "");
    expectNothingStaged();
}

TEST_F(ToolTest, ExtractTakesMembersByTheNamesListShows) {
    // A name with a byte that is not CP932 is shown, and given back, as "\x81".
    testsupport::writePair(file("x.tbl"), testsupport::buildArchive({{"a.bmp", "AAA"}, {"b\x81", "BB"}, {"c.bmp", "C"}}));
    ToolResult r = run({"list", "x.pp"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("b\\x81\t3\t2\n"), std::string::npos) << r.out;

    r = run({"extract", "x.tbl", "b\\x81", "c.bmp", "missing.bmp", "-C", "out"});
    EXPECT_EQ(r.status, 1) << "a member that is not there fails the run";
    EXPECT_NE(r.err.find("missing.bmp"), std::string::npos) << r.err;
    EXPECT_EQ(entries("out"), (std::vector<std::string>{"b_x81", "c.bmp"}));
    EXPECT_EQ(readFile(file("out/b_x81")), "BB");
    EXPECT_EQ(readFile(file("out/c.bmp")), "C");
}

// ---- Extraction never leaves its folder ----------------------------------------------

TEST_F(ToolTest, UnsafeMemberNamesLandInsideTheChosenFolder) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        // member name (CP932 bytes)    file written in the folder
        {"../evil.bmp", ".._evil.bmp"},
        {"..", "_"},
        {"/etc/passwd", "_etc_passwd"},
        {"x/../../up", "x_.._.._up"},
        {"a\\b.bmp", "a_b.bmp"},
        {"tab\there", "tab_here"},
        {"nl\nx\x7F", "nl_x_"},
        {".hidden", ".hidden"},
    };
    std::vector<Member> members;
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        members.push_back({cases[i].first, patternBytes(10 + i, unsigned(i))});
        expected.push_back(cases[i].second);
    }
    std::sort(expected.begin(), expected.end());
    std::filesystem::create_directories(file("deep/out"));
    testsupport::writePair(file("deep/x.tbl"), testsupport::buildArchive(members));

    const ToolResult r = run({"extract", "deep/x.tbl", "-C", "deep/out"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(entries("deep/out"), expected);
    EXPECT_EQ(entries("deep"), (std::vector<std::string>{"out", "x.pp", "x.tbl"}));
    // Nor the program folder: extracting stages nothing, so it is not even made.
    EXPECT_EQ(entries(""), (std::vector<std::string>{"deep"}));
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(readFile(file("deep/out/" + cases[i].second)), members[i].bytes) << cases[i].second;
}

// Two members that become one file name: the first is written under it, the second
// beside it as "NAME (2).EXT", with or without --overwrite (which replaces files that
// were there before the run, never one the run itself wrote), and a line says so.
TEST_F(ToolTest, TwoMembersOfOneFileNameNeverOverwriteEachOther) {
    testsupport::writePair(file("x.tbl"), testsupport::buildArchive({{"p/q.bmp", "first"}, {"p\\q.bmp", "second"}}));
    for (const bool overwrite : {false, true}) {
        SCOPED_TRACE(overwrite ? "--overwrite" : "without --overwrite");
        std::filesystem::remove_all(file("out"));
        std::vector<std::string> arguments{"extract", "x.tbl", "-C", "out"};
        if (overwrite) arguments.push_back("--overwrite");
        const ToolResult r = run(arguments);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err,
                  "morapack-tool: p\\q.bmp: written to out/p_q (2).bmp; out/p_q.bmp is the file of another member of "
                  "this run\n");
        EXPECT_EQ(entries("out"), (std::vector<std::string>{"p_q (2).bmp", "p_q.bmp"}));
        EXPECT_EQ(readFile(file("out/p_q.bmp")), "first");
        EXPECT_EQ(readFile(file("out/p_q (2).bmp")), "second");
    }
}

TEST_F(ToolTest, ExistingFilesAreKeptUnlessOverwriteAndLinksAreNeverFollowed) {
    testsupport::writePair(file("x.tbl"), testsupport::buildArchive({{"a.bmp", "new a"}, {"b.bmp", "new b"}}));
    std::filesystem::create_directories(file("out"));
    put("out/a.bmp", "old a");
    put("target.txt", "outside");
    ASSERT_EQ(::symlink("../target.txt", file("out/b.bmp").c_str()), 0);

    ToolResult r = run({"extract", "x.tbl", "-C", "out"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("--overwrite"), std::string::npos) << r.err;
    EXPECT_EQ(readFile(file("out/a.bmp")), "old a");
    EXPECT_EQ(readFile(file("target.txt")), "outside");

    r = run({"extract", "x.tbl", "--overwrite", "-C", "out"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(file("out/a.bmp")), "new a");
    // The link itself is replaced by the member; the file it pointed to is untouched.
    EXPECT_FALSE(std::filesystem::is_symlink(file("out/b.bmp")));
    EXPECT_EQ(readFile(file("out/b.bmp")), "new b");
    EXPECT_EQ(readFile(file("target.txt")), "outside");
    EXPECT_EQ(entries("out"), (std::vector<std::string>{"a.bmp", "b.bmp"})) << "no temporary file left";
}

TEST_F(ToolTest, AMemberOutsideThePackIsReportedAndTheOthersAreExtracted) {
    testsupport::BuiltArchive built = testsupport::buildArchive({{"a.bmp", "AAAA"}, {"b.bmp", "BBBBBB"}, {"c.bmp", "CC"}});
    testsupport::writePair(file("x.tbl"), built);
    // c.bmp lies at 10..12: a pack cut at 11 loses its last byte.
    put("x.pp", built.pack.substr(0, 11));
    const ToolResult r = run({"extract", "x.tbl", "-C", "out"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "morapack-tool: c.bmp: the member's bytes lie outside the pack x.pp\n");
    EXPECT_EQ(entries("out"), (std::vector<std::string>{"a.bmp", "b.bmp"}));
    EXPECT_EQ(readFile(file("out/b.bmp")), "BBBBBB");
}

// Names that differ only in letter case are one file on Windows: both builds write
// the first member under its name and the second beside it, so the same archive gives
// the same files everywhere, and --overwrite never lets the second member's bytes into
// the first one's file. A file of the user's in another letter case is replaced only
// with --overwrite where the system takes it for the member's (Windows), and a name
// the run invents is free in every letter case.
TEST_F(ToolTest, MembersWhoseNamesDifferOnlyInLetterCaseAreBothWritten) {
    const std::string fullWidthA = cp932("Ａ.txt");
    const std::string fullWidthSmallA = cp932("ａ.txt");
    testsupport::writePair(file("x.tbl"), testsupport::buildArchive({{"A.bmp", "upper"},
                                                                     {"a.bmp", "lower"},
                                                                     {fullWidthA, "full-width upper"},
                                                                     {fullWidthSmallA, "full-width lower"}}));
    const std::map<std::string, std::string> expected = {{"A.bmp", "upper"},
                                                          {"a (2).bmp", "lower"},
                                                          {"Ａ.txt", "full-width upper"},
                                                          {"ａ (2).txt", "full-width lower"}};
    auto found = [&] {
        std::map<std::string, std::string> files;
        for (const std::string& name : entries("out")) files[name] = readFile(file("out/" + name));
        return files;
    };
    for (const bool overwrite : {false, true}) {
        SCOPED_TRACE(overwrite ? "--overwrite" : "without --overwrite");
        std::filesystem::remove_all(file("out"));
        std::vector<std::string> arguments{"extract", "x.tbl", "-C", "out"};
        if (overwrite) arguments.push_back("--overwrite");
        const ToolResult r = run(arguments);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find("a.bmp: written to out/a (2).bmp; out/A.bmp is the file of another member of this run"),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(found(), expected);
    }
    // Again into the same folder: every file is there before the run now, so each is
    // kept, or replaced with --overwrite; the names stay those of the first run.
    ToolResult r = run({"extract", "x.tbl", "-C", "out"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(found(), expected);
    put("out/a (2).bmp", "changed by the user");
    r = run({"extract", "x.tbl", "-C", "out", "--overwrite"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(found(), expected);
    // The names come from the archive alone: a member named like the name another
    // would be given keeps its own, and the other takes the next.
    testsupport::writePair(file("y.tbl"), testsupport::buildArchive({{"A.bmp", "upper"}, {"a.bmp", "lower"},
                                                                     {"A (2).bmp", "numbered"}}));
    std::filesystem::remove_all(file("out"));
    r = run({"extract", "y.tbl", "-C", "out"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(found(), (std::map<std::string, std::string>{
                           {"A.bmp", "upper"}, {"a (3).bmp", "lower"}, {"A (2).bmp", "numbered"}}));
    // To standard output the members simply follow each other.
    r = run({"extract", "x.tbl", "-O", "A.bmp", "a.bmp"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "upperlower");
}

// Another program writes the archive anew while the tool extracts from it (every
// member one byte later): nothing shifted is written or printed. The tool stops at one
// of its own operations (found in its trace) while the other program writes.
TEST_F(ToolTest, ExtractRefusesAPackAnotherProgramChangesMeanwhile) {
    const std::vector<Member> members = {{"a.bmp", "[a: the first member]"}, {"b.bmp", "[b: the second member]"}};
    auto writeArchive = [&](const std::string& lead) {
        testsupport::PackLayout layout;
        layout.leading = lead;
        testsupport::writePair(file("x.tbl"), testsupport::buildArchive(members, layout));
    };
    // The number of the tool's first operation `kind` on `name` in a run of `arguments`.
    auto operationOn = [&](const std::vector<std::string>& arguments, const std::string& kind, const std::string& name) {
        const ToolResult traced = run(arguments, {{"MORAPACK_FAULT", "trace"}});
        std::istringstream lines(traced.err);
        std::string line;
        const std::string prefix = "MORAPACK_FAULT " + kind + " ";
        while (std::getline(lines, line)) {
            if (line.compare(0, prefix.size(), prefix) != 0) continue;
            const std::string rest = line.substr(prefix.size());
            const std::string path = rest.substr(rest.find(' ') + 1);
            if (path.size() >= name.size() && path.compare(path.size() - name.size(), name.size(), name) == 0)
                return std::stoi(rest.substr(0, rest.find(' ')));
        }
        ADD_FAILURE() << "no " << kind << " of " << name << " in " << traced.err;
        return 0;
    };
    // Runs the tool, stopped after operation `point` while the archive is written anew.
    auto runWhileWritten = [&](const std::vector<std::string>& arguments, const std::string& point) {
        const std::string pause = file("paused");
        ToolResult result;
        std::thread extracting([&] { result = run(arguments, {{"MORAPACK_FAULT", "pause:" + point + ":" + pause}}); });
        for (int waited = 0; waited < 6000 && !std::filesystem::exists(pause); ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const bool paused = std::filesystem::exists(pause);
        EXPECT_TRUE(paused) << "the run never came to " << point;
        if (paused) writeArchive("LL");
        std::filesystem::remove(pause);
        extracting.join();
        return result;
    };

    {
        SCOPED_TRACE("extract -C out, the pair written anew once the first member is in place");
        writeArchive("L");
        const ToolResult r = runWhileWritten({"extract", "x.tbl", "-C", "out"}, "rename:1");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err,
                  "morapack-tool: b.bmp: not extracted from x.pp: another program changed it after the table was read\n");
        EXPECT_EQ(entries("out"), std::vector<std::string>{"a.bmp"});
        EXPECT_EQ(readFile(file("out/a.bmp")), members[0].bytes);
    }
    {
        SCOPED_TRACE("extract -O, the pair written anew right after the pack was opened");
        writeArchive("L");
        const std::vector<std::string> arguments{"extract", "x.tbl", "-O"};
        const int packOpen = operationOn(arguments, "open", "x.pp");
        const ToolResult r = runWhileWritten(arguments, "open:" + std::to_string(packOpen));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("a.bmp: not extracted from x.pp: another program changed it after the table was read"),
                  std::string::npos)
            << r.err;
    }
    // Opened again, the archive is read as the other program wrote it.
    const ToolResult r = run({"extract", "x.tbl", "-O"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, members[0].bytes + members[1].bytes);
}

// A member named like the pack is never written to the pack's own place, however the
// folder is spelled: the pack was found as A.PP, so no file has its exact name a.pp,
// and a file a.pp would be taken for the pack from then on.
TEST_F(ToolTest, ExtractNeverWritesThePacksOwnNameThroughAnotherSpellingOfItsFolder) {
    testsupport::writePair(file("a.tbl"), testsupport::buildArchive({{"a.pp", "not the pack"}, {"b.bmp", "B"}}));
    std::filesystem::rename(file("a.pp"), file("A.PP"));
    const std::string pack = readFile(file("A.PP"));
    std::filesystem::create_directories(file("sub"));
    const std::string self = "../" + std::filesystem::path(work.path()).filename().string();
    for (const std::string& folder : {std::string("sub/.."), self, self + "/sub/..", std::string(".")}) {
        SCOPED_TRACE(folder);
        const ToolResult r = run({"extract", "a.tbl", "-C", folder, "a.pp", "--overwrite"});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("a.pp: not extracted over "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("it is a file of the open archive"), std::string::npos) << r.err;
        EXPECT_EQ(entries(""), (std::vector<std::string>{"A.PP", "a.tbl", "sub"}));
        EXPECT_EQ(readFile(file("A.PP")), pack);
    }
    // Anywhere else the member is written as any other.
    const ToolResult r = run({"extract", "a.tbl", "-C", "sub", "a.pp"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(file("sub/a.pp")), "not the pack");
}

// ---- Messages -----------------------------------------------------------------------

TEST_F(ToolTest, AFailureSaysWhichFileAndTheSystemsReason) {
    testsupport::writePair(file("x.tbl"), testsupport::buildArchive({{"a.bmp", "A"}}));
    testsupport::writePair(file("nopack.tbl"), testsupport::buildArchive({{"a.bmp", "A"}}));
    std::filesystem::remove(file("nopack.pp"));
    std::filesystem::create_directories(file("folder.tbl"));
    put("plain", "a file where a folder should be");
    struct Case {
        std::vector<std::string> arguments;
        std::string message;  // the whole of standard error
    };
    const std::vector<Case> cases = {
        {{"list", "missing.tbl"}, "cannot open the table missing.tbl: No such file or directory"},
        {{"list", "folder.tbl"}, "cannot open the table folder.tbl: Is a directory"},
        {{"extract", "nopack.tbl", "-C", "out"}, "a.bmp: cannot open nopack.pp: No such file or directory"},
        {{"extract", "x.tbl", "-C", "plain/sub"}, "cannot create the folder plain/sub/: Not a directory"},
        {{"rename", "x.tbl", "missing.bmp", "b.bmp"}, "missing.bmp: no such member"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[0] + " " + c.arguments[1]);
        const ToolResult r = run(c.arguments);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "morapack-tool: " + c.message + "\n");
    }

    // A save that fails names the file it could not write or put in place, and the
    // system's reason; one that stopped between the two renames says where the new
    // table waits.
    // The next run then reads the old archive, or the new one where the pack was in
    // place already, and leaves no file of the save behind.
    struct Fault {
        std::string rule;
        std::string message;
        std::string listedAfter;
    };
    const std::vector<Fault> faults = {
        {"fail:fsync:1:ENOSPC", "cannot write the save's journal x.$j$: No space left on device", "a.bmp\nb.bmp\n"},
        {"fail:fsync:3:ENOSPC", "cannot write x.$p$: No space left on device", "a.bmp\nb.bmp\n"},
        {"fail:rename:1:EROFS", "cannot put the new pack in place as x.pp: Read-only file system", "a.bmp\nb.bmp\n"},
        {"fail:rename:2:EIO",
         "cannot put the new table in place as x.tbl: Input/output error; the new pack is in place and the new "
         "table waits in x.$t$; the save completes when the archive is next opened",
         "b.bmp\n"},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.rule);
        testsupport::writePair(file("x.tbl"), testsupport::buildArchive({{"a.bmp", "A"}, {"b.bmp", "B"}}));
        std::filesystem::remove(file("x.$t$"));
        const ToolResult r = run({"delete", "x.tbl", "a.bmp"}, {{"MORAPACK_FAULT", fault.rule}});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "morapack-tool: " + fault.message + "\n");
        const ToolResult listed = run({"list", "x.tbl"});
        EXPECT_EQ(listed.status, 0) << listed.err;
        std::string names;  // the first column of the list
        for (std::size_t at = 0; at < listed.out.size();) {
            const std::size_t end = listed.out.find('\n', at);
            const std::string line = listed.out.substr(at, end - at);
            names += line.substr(0, line.find('\t')) + "\n";
            at = end == std::string::npos ? listed.out.size() : end + 1;
        }
        EXPECT_EQ(names, fault.listedAfter);
        for (const char* leftover : {"x.$p$", "x.$t$", "x.$j$"})
            EXPECT_FALSE(std::filesystem::exists(file(leftover))) << leftover;
        EXPECT_EQ(run({"extract", "x.tbl", "-O", "b.bmp"}).out, "B");
    }
    std::filesystem::remove(file("x.$t$"));
    testsupport::writePair(file("x.tbl"), testsupport::buildArchive({{"a.bmp", "A"}}));

    // A file another program holds (its exclusive lock) is named as locked, not with
    // the system's "Resource temporarily unavailable". Held here by this Linux test,
    // which the Windows build under Wine sees too (the lock both builds see).
    const platform::LockedFile held = platform::LockedFile::openForReading(file("x.tbl"));
    ASSERT_TRUE(held);
    const ToolResult r = run({"delete", "x.tbl", "a.bmp"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "morapack-tool: cannot open the table x.tbl: in use by another program (locked)\n");
}

// Two runs of the same build on one archive: while one run is between the two renames
// of its save (its new pack in place, the old table still locked and its new table
// waiting), a second run can neither read the table nor save over it, and the first
// run then completes its save. The locks are the build's own (flock on Linux, share
// modes on Windows), so under Wine this checks the Windows ones.
TEST_F(ToolTest, ARunInTheMiddleOfItsSaveKeepsASecondRunOut) {
    testsupport::writePair(file("x.tbl"), testsupport::buildArchive({{"a.bmp", "A"}, {"b.bmp", "BB"}}));
    const std::string pause = file("paused");
    ToolResult first;
    std::thread saving([&] { first = run({"delete", "x.tbl", "a.bmp"}, {{"MORAPACK_FAULT", "pause:rename:1:" + pause}}); });
    for (int waited = 0; waited < 3000 && !std::filesystem::exists(pause); ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const bool paused = std::filesystem::exists(pause);
    EXPECT_TRUE(paused) << "the first run never reached its first rename";
    ToolResult second;
    ToolResult reader;
    if (paused) {
        second = run({"add", "x.tbl", "x.tbl"});
        reader = run({"list", "x.tbl"});
    }
    std::filesystem::remove(pause);
    saving.join();
    ASSERT_TRUE(paused);
    EXPECT_EQ(second.status, 1) << second.err;
    EXPECT_NE(second.err.find("in use by another program"), std::string::npos) << second.err;
    EXPECT_EQ(reader.status, 1) << reader.out;
    EXPECT_NE(reader.err.find("in use by another program"), std::string::npos) << reader.err;
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(tableEntries("x.tbl"), (std::vector<testsupport::Entry>{{"b.bmp", 0, 2}}));
    EXPECT_EQ(readFile(file("x.pp")), "BB");
    EXPECT_FALSE(std::filesystem::exists(file("x.$t$")));
    EXPECT_FALSE(std::filesystem::exists(file("x.$j$")));
}

// A save that finds the archive held by another program (a second run saving it at
// the same time, which loaded it before the first took its lock) is refused before it
// writes anything, and says so: not a new table that could not be put in place.
TEST_F(ToolTest, ASaveOfAnArchiveAnotherProgramHoldsSaysSoAndWritesNothing) {
    testsupport::writePair(file("x.tbl"), testsupport::buildArchive({{"a.bmp", "A"}}));
    put("c.bmp", "CCC");
    const std::vector<std::string> arguments = {"add", "x.tbl", "c.bmp"};
    // The run stops once it has loaded the table and is staging c.bmp.
    const ToolResult traced = run(arguments, {{"MORAPACK_FAULT", "trace"}});
    ASSERT_EQ(traced.status, 0) << traced.err;
    std::string staging;
    for (std::size_t at = 0; (at = traced.err.find("MORAPACK_FAULT open ", at)) != std::string::npos; ++at) {
        const std::size_t numberEnd = traced.err.find(' ', at + 20);
        const std::size_t lineEnd = traced.err.find('\n', at);
        if (traced.err.substr(numberEnd, lineEnd - numberEnd).find("Te00000.$$$") == std::string::npos) continue;
        staging = "open:" + traced.err.substr(at + 20, numberEnd - at - 20);
        break;
    }
    ASSERT_FALSE(staging.empty()) << traced.err;
    std::filesystem::remove_all(home());
    testsupport::writePair(file("x.tbl"), testsupport::buildArchive({{"a.bmp", "A"}}));
    const std::string tableBefore = readFile(file("x.tbl"));

    const std::string pause = file("paused");
    ToolResult second;
    std::thread saving([&] { second = run(arguments, {{"MORAPACK_FAULT", "pause:" + staging + ":" + pause}}); });
    for (int waited = 0; waited < 3000 && !std::filesystem::exists(pause); ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const bool paused = std::filesystem::exists(pause);
    EXPECT_TRUE(paused) << "the run never came to " << staging;
    // Another program takes the archive meanwhile, as a save of it does.
    platform::LockedFile held = platform::LockedFile::openForReading(file("x.tbl"));
    EXPECT_TRUE(held);
    std::filesystem::remove(pause);
    saving.join();
    ASSERT_TRUE(paused);
    EXPECT_EQ(second.status, 1);
    EXPECT_EQ(second.err,
              "morapack-tool: not saved over x.tbl: the archive is in use by another program (locked); nothing was "
              "written\n");
    EXPECT_EQ(readFile(file("x.tbl")), tableBefore);
    for (const char* leftover : {"x.$t$", "x.$p$", "x.$j$"})
        EXPECT_FALSE(std::filesystem::exists(file(leftover))) << leftover;
    expectNothingStaged();
}

// A run killed after any one of its file operations (as a crash or a power cut stops it
// with everything written so far on disk) leaves a pair that the next run reads as
// exactly the old archive or exactly the new one, with nothing of the stopped save
// left once it has read it. The operations are those the run itself traces; under Wine
// these are the Windows layer's (its handle renames, removals and flushes).
TEST_F(ToolTest, AKillAfterAnyFileOperationLeavesTheOldOrTheNewPair) {
    const std::vector<Member> members = {{"a.bmp", patternBytes(5000, 1)}, {"b.bmp", "BB"}};
    put("c.bmp", patternBytes(3000, 2));
    const struct {
        const char* what;
        std::vector<std::string> arguments;
    } cases[] = {
        {"a save that rebuilds the pack", {"add", "x.tbl", "c.bmp"}},
        {"a save of the table alone", {"rename", "x.tbl", "b.bmp", "d.bmp"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::writePair(file("x.tbl"), testsupport::buildArchive(members));
        const std::pair<std::string, std::string> before{readFile(file("x.tbl")), readFile(file("x.pp"))};
        const ToolResult traced = run(c.arguments, {{"MORAPACK_FAULT", "trace"}});
        ASSERT_EQ(traced.status, 0) << traced.err;
        const std::pair<std::string, std::string> after{readFile(file("x.tbl")), readFile(file("x.pp"))};
        ASSERT_NE(after, before);
        // "MORAPACK_FAULT KIND N PATH" for each operation, in order.
        std::vector<std::string> points;
        std::size_t at = 0;
        while ((at = traced.err.find("MORAPACK_FAULT ", at)) != std::string::npos) {
            const std::size_t kindEnd = traced.err.find(' ', at + 15);
            const std::size_t numberEnd = traced.err.find_first_of(" \n", kindEnd + 1);
            points.push_back("kill:" + traced.err.substr(at + 15, kindEnd - at - 15) + ":" +
                             traced.err.substr(kindEnd + 1, numberEnd - kindEnd - 1));
            at = numberEnd;
        }
        ASSERT_GT(points.size(), 10u) << traced.err;
        for (const std::string& point : points) {
            SCOPED_TRACE(point);
            testsupport::writePair(file("x.tbl"), testsupport::buildArchive(members));
            const ToolResult killed = run(c.arguments, {{"MORAPACK_FAULT", point}});
            EXPECT_EQ(killed.status, -1) << killed.err;
            const ToolResult next = run({"list", "x.tbl"});
            EXPECT_EQ(next.status, 0) << next.err;
            const std::pair<std::string, std::string> left{readFile(file("x.tbl")), readFile(file("x.pp"))};
            EXPECT_TRUE(left == before || left == after);
            for (const char* leftover : {"x.$t$", "x.$p$", "x.$j$"})
                EXPECT_FALSE(std::filesystem::exists(file(leftover))) << leftover;
            expectNothingStaged();
        }
    }
}

// A save that had stopped and that the next run settles is told once, on standard
// error, whether it was finished or undone; the run itself goes on as usual.
TEST_F(ToolTest, AStoppedSaveThatARunSettlesIsToldOnce) {
    const testsupport::BuiltArchive old = testsupport::buildArchive({{"a.bmp", "old bytes"}});
    const testsupport::BuiltArchive saved = testsupport::buildArchive({{"a.bmp", "new"}, {"b.bmp", "B"}});
    const struct {
        const char* what;
        bool renamed;  // stopped between its renames, or before the first
        const char* told;
        const char* members;
    } cases[] = {
        {"stopped between its renames", true, "x.tbl: an earlier save of it had stopped before its last step",
         "a.bmp\t0\t3\nb.bmp\t3\t1\n"},
        {"stopped before its first rename", false, "x.tbl: an earlier save of it had stopped before it replaced anything",
         "a.bmp\t0\t9\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::writePair(file("x.tbl"), old);
        testsupport::StoppedSave save(file("x.tbl"), archive::SavePlan::Rebuild);
        save.begin().writeNewPack(saved.pack).writeNewTable(testsupport::encodeTable(saved.table)).commit();
        if (c.renamed) save.renamePack();
        const ToolResult first = run({"list", "x.tbl"});
        EXPECT_EQ(first.status, 0) << first.err;
        EXPECT_EQ(first.out, c.members);
        EXPECT_EQ(first.err.rfind(std::string("morapack-tool: ") + c.told, 0), 0u) << first.err;
        EXPECT_EQ(std::count(first.err.begin(), first.err.end(), '\n'), 1) << first.err;
        const ToolResult second = run({"list", "x.tbl"});
        EXPECT_EQ(second.out, c.members);
        EXPECT_EQ(second.err, "");
    }
}

// A save of this build stopped between its renames is finished by the Linux build (in
// the Windows pass: a save of the .exe under Wine, judged by the Linux tool): both
// read one journal alike, its version stamps included.
TEST_F(ToolTest, AStoppedSaveIsFinishedByTheLinuxBuildAsByThisOne) {
    put("b.bmp", "B");
    // The Linux build lists x.tbl after this build's save was killed after `point`.
    const auto killedThenListed = [&](const std::string& point) {
        testsupport::writePair(file("x.tbl"), testsupport::buildArchive({{"a.bmp", "old bytes"}}));
        EXPECT_EQ(run({"add", "x.tbl", "b.bmp"}, {{"MORAPACK_FAULT", point}}).status, -1);
        EXPECT_TRUE(std::filesystem::exists(file("x.$j$")));
        const ToolResult listed = testsupport::runCommand(testsupport::linuxToolCommand(), {"list", "x.tbl"},
                                                          work.path(), {{"MORAPACK_HOME", home()}});
        EXPECT_EQ(listed.status, 0) << listed.err;
        for (const char* leftover : {"x.$t$", "x.$p$", "x.$j$"})
            EXPECT_FALSE(std::filesystem::exists(file(leftover))) << leftover;
        return listed;
    };
    // Killed right after the new pack's rename: the new table waits beside it.
    const ToolResult finished = killedThenListed("kill:rename:1");
    EXPECT_EQ(finished.out, "a.bmp\t0\t9\nb.bmp\t9\t1\n");
    EXPECT_NE(finished.err.find("so that save is finished"), std::string::npos) << finished.err;

    // Killed right before that rename, after its commit: nothing was replaced, and the
    // pair is judged as the save found it by the version stamps its journal holds.
    testsupport::writePair(file("x.tbl"), testsupport::buildArchive({{"a.bmp", "old bytes"}}));
    const ToolResult traced = run({"add", "x.tbl", "b.bmp"}, {{"MORAPACK_FAULT", "trace"}});
    ASSERT_EQ(traced.status, 0) << traced.err;
    std::string before;  // the operation before the first rename
    for (std::size_t at = 0; (at = traced.err.find("MORAPACK_FAULT ", at)) != std::string::npos;) {
        const std::size_t kindEnd = traced.err.find(' ', at + 15);
        const std::size_t numberEnd = traced.err.find_first_of(" \n", kindEnd + 1);
        const std::string kind = traced.err.substr(at + 15, kindEnd - at - 15);
        if (kind == "rename") break;
        before = "kill:" + kind + ":" + traced.err.substr(kindEnd + 1, numberEnd - kindEnd - 1);
        at = numberEnd;
    }
    ASSERT_FALSE(before.empty()) << traced.err;
    SCOPED_TRACE(before);
    const ToolResult undone = killedThenListed(before);
    EXPECT_EQ(undone.out, "a.bmp\t0\t9\n");
    EXPECT_NE(undone.err.find("before it replaced anything"), std::string::npos) << undone.err;
}

// In a shared (sticky) folder another user's file left where a save's file goes can be
// moved only by that user or an administrator: the refusal names whom to ask.
TEST_F(ToolTest, AnotherUsersFileInTheWayNamesItsOwner) {
    if (testsupport::toolUnderLauncher()) GTEST_SKIP() << "Windows does not let a file's owner decide who moves it";
    if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser to give the files to two users";
    char folderTemplate[] = "/tmp/morapack-shared-XXXXXX";
    ASSERT_NE(::mkdtemp(folderTemplate), nullptr);
    const std::string shared = folderTemplate;
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    testsupport::writePair(shared + "/a.tbl", testsupport::buildArchive({{"a.bmp", "A"}}));
    writeFile(shared + "/a.$t$", "somebody else's file");  // root's, as the superuser made it
    for (const char* name : {"a.tbl", "a.pp"}) {
        ASSERT_EQ(::chown((shared + "/" + name).c_str(), 65534, 65534), 0);
    }
    std::vector<std::string> command = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    for (const std::string& part : testsupport::linuxToolCommand()) command.push_back(part);
    const ToolResult r = testsupport::runCommand(command, {"list", shared + "/a.tbl"}, shared, {{"MORAPACK_HOME", shared + "/home"}});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(shared + "/a.$t$ belongs to the user root, and only they or an administrator may move it"),
              std::string::npos)
        << r.err;
    // The superuser is told no owner: it may move the file itself.
    const ToolResult asRoot = run({"list", shared + "/a.tbl"});
    EXPECT_EQ(asRoot.status, 1);
    EXPECT_EQ(asRoot.err.find("belongs to the user"), std::string::npos) << asRoot.err;
    std::filesystem::remove_all(shared);
}

// ---- verify -----------------------------------------------------------------------

// Record and slot places in a plain table block.
constexpr std::size_t kRecords = archive::kBucketAreaSize;
std::size_t nameAt(int record) { return kRecords + archive::kRecordSize * std::size_t(record) + 16; }
std::size_t slotCountAt(unsigned char first) { return 8 * std::size_t(first) + 4; }

TEST_F(ToolTest, VerifyPassesAGoodArchiveAndListsEachProblemOfADamagedOne) {
    const std::vector<Member> members = {{"a.bmp", "AAAA"}, {"b.bmp", "BB"}, {"c.bmp", "CCC"}};
    struct Case {
        const char* label;
        // Changes the plain table bytes and the pack before they are written.
        std::function<void(std::vector<std::uint8_t>& plain, std::string& pack)> damage;
        std::vector<std::string> problems;  // texts each line must contain, in order
    };
    const std::vector<Case> cases = {
        {"good", [](auto&, auto&) {}, {}},
        {"pack cut short",
         [](auto&, std::string& pack) { pack.resize(7); },
         {"member c.bmp: bytes 6 to 9 lie outside the pack (7 bytes)"}},
        {"pack missing", [](auto&, std::string& pack) { pack = "<no pack>"; }, {"is missing"}},
        {"duplicate name",
         [](std::vector<std::uint8_t>& plain, auto&) { plain[nameAt(1)] = 'a'; },
         {"bucket 0x61: counts 1 records, 2 names begin with its byte",
          "bucket 0x62: counts 1 records, 0 names begin with its byte",
          "name a.bmp appears 2 times (records 0, 1)"}},
        {"records out of order",
         [](std::vector<std::uint8_t>& plain, auto&) { std::swap_ranges(plain.begin() + long(nameAt(0)), plain.begin() + long(nameAt(0)) + 5, plain.begin() + long(nameAt(2))); },
         {"record 1 (b.bmp): out of name order after c.bmp", "record 2 (a.bmp): out of name order after b.bmp"}},
        {"bucket offset stale",
         [](std::vector<std::uint8_t>& plain, auto&) { plain[8 * 'c'] = 0; },
         {"bucket 0x63: offset 0, expected 160"}},
        {"empty name counted",
         [](std::vector<std::uint8_t>& plain, auto&) {
             plain[nameAt(2)] = 0;
             plain[slotCountAt('c')] = 0;
             plain[slotCountAt(0)] = 1;
         },
         {"record 2: empty name", "bucket 0x01: offset 0, expected 80"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        testsupport::BuiltArchive built = testsupport::buildArchive(members);
        std::vector<std::uint8_t> plain(built.table.block().begin(),
                                        built.table.block().begin() + built.table.used() + archive::kSlackBytes);
        std::string pack = built.pack;
        c.damage(plain, pack);
        std::filesystem::remove(file("x.pp"));
        writeFile(file("x.tbl"), testsupport::encodeBytes(plain.data(), plain.size(), true));
        if (pack != "<no pack>") writeFile(file("x.pp"), pack);

        const ToolResult r = run({"verify", "x.tbl"});
        if (c.problems.empty()) {
            EXPECT_EQ(r.status, 0) << r.out;
            EXPECT_EQ(r.out, "x.tbl: ok, 3 members\n");
            continue;
        }
        EXPECT_EQ(r.status, 1);
        std::vector<std::string> lines;
        for (std::size_t at = 0, end; (end = r.out.find('\n', at)) != std::string::npos; at = end + 1)
            lines.push_back(r.out.substr(at, end - at));
        // The "empty name" case may also put the records out of order; only the listed
        // problems are looked for, in their order.
        std::size_t line = 0;
        for (const std::string& problem : c.problems) {
            while (line < lines.size() && lines[line].find(problem) == std::string::npos) ++line;
            EXPECT_LT(line, lines.size()) << "missing: " << problem << "\n" << r.out;
        }
    }
}

TEST_F(ToolTest, VerifyReportsATableThatCannotBeRead) {
    put("x.tbl", "not a table at all");
    const ToolResult r = run({"verify", "x.tbl"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "morapack-tool: cannot read the table x.tbl: not a table, damaged, or masked with other codes (see --codes)\n");
}

// ---- add, delete, rename ---------------------------------------------------------------

TEST_F(ToolTest, AddReplacesByDefaultAndKeepsWithNoReplace) {
    testsupport::writePair(file("x.tbl"), testsupport::buildArchive({{"tex.bmp", "old"}}));
    std::filesystem::create_directories(file("dir1"));
    put("dir1/01!tex.bmp", "newer");
    put("Tex.bmp", "other case");

    ToolResult r = run({"add", "--no-replace", "x.tbl", "dir1/01!tex.bmp", "Tex.bmp"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("kept"), std::string::npos) << r.err;
    // Letter case makes another member: the table compares bytes.
    EXPECT_EQ(tableEntries("x.tbl"), (std::vector<testsupport::Entry>{{"Tex.bmp", 0, 10}, {"tex.bmp", 10, 3}}));

    r = run({"add", "x.tbl", "dir1/01!tex.bmp"});
    ASSERT_EQ(r.status, 0) << r.err;
    r = run({"extract", "x.tbl", "tex.bmp", "-C", "out"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(file("out/tex.bmp")), "newer");
    expectNothingStaged();
}

TEST_F(ToolTest, AFailedAddLeavesTheArchiveAndTheStagingFolderAsTheyWere) {
    testsupport::writePair(file("x.tbl"), testsupport::buildArchive({{"a.bmp", "A"}}));
    const std::string table = readFile(file("x.tbl"));
    const std::string pack = readFile(file("x.pp"));
    put("b.bmp", "B");
    put("c.tbl", "a table file is passed over");
    std::filesystem::create_directories(file("folder.bmp"));

    const std::vector<std::pair<std::string, std::string>> cases = {
        {"missing.bmp", "cannot open missing.bmp: No such file or directory"},
        {"folder.bmp", "cannot open folder.bmp: Is a directory"},
        {"nothing!", "cannot add nothing!: the file name gives an empty member name (nothing after its \"!\")"},
    };
    put("nothing!", "x");
    for (const auto& [path, message] : cases) {
        SCOPED_TRACE(path);
        const ToolResult r = run({"add", "x.tbl", "b.bmp", "c.tbl", path});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("morapack-tool: " + message + "\n"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("c.tbl: skipped"), std::string::npos) << r.err;
        EXPECT_EQ(readFile(file("x.tbl")), table);
        EXPECT_EQ(readFile(file("x.pp")), pack);
        expectNothingStaged();
    }
}

TEST_F(ToolTest, StagedFilesOfARunNeverOutliveItAndAnotherProgramsStay) {
    testsupport::writePair(file("x.tbl"), testsupport::buildArchive({{"a.bmp", "A"}}));
    const std::string table = readFile(file("x.tbl"));
    put("b.bmp", "B");
    put("c.bmp", "C");
    // The window, or another run of the tool, shares the staging folder: while it runs
    // (it holds its claim on the program folder), its staged file is not this run's to
    // delete.
    std::filesystem::create_directories(home() + "/Temp");
    const platform::FolderLock running = archive::claimProgramFolder(home() + "/");
    ASSERT_TRUE(running.isHeld());
    // The claim of this Linux test is no claim to a Windows program under Wine, which
    // then rightly removes the file as a leftover: there, only this run's own staged
    // files are looked for.
    const bool anotherProgramsFile = !testsupport::toolUnderLauncher();
    if (anotherProgramsFile) put("home/Temp/Te00000.$$$", "another program's member");
    const std::vector<std::string> stagedAfter =
        anotherProgramsFile ? std::vector<std::string>{"Te00000.$$$"} : std::vector<std::string>{};
    const std::vector<std::pair<std::vector<std::string>, int>> cases = {
        // Two files staged, then the third is missing: the run fails half-way.
        {{"add", "x.tbl", "b.bmp", "c.bmp", "missing.bmp"}, 1},
        {{"create", "y.tbl", "b.bmp", "missing.bmp"}, 1},
        {{"add", "--no-replace", "x.tbl", "b.bmp", "c.bmp"}, 0},
    };
    for (const auto& [arguments, status] : cases) {
        SCOPED_TRACE(arguments[0] + " " + arguments.back());
        const ToolResult r = run(arguments);
        EXPECT_EQ(r.status, status) << r.err;
        EXPECT_EQ(entries("home/Temp"), stagedAfter);
        if (anotherProgramsFile) {
            EXPECT_EQ(readFile(home() + "/Temp/Te00000.$$$"), "another program's member");
        }
        if (status != 0) {
            EXPECT_EQ(readFile(file("x.tbl")), table);
        }
    }
    EXPECT_FALSE(std::filesystem::exists(file("y.tbl")));
    EXPECT_EQ(tableEntries("x.tbl"), (std::vector<testsupport::Entry>{{"a.bmp", 0, 1}, {"b.bmp", 1, 1}, {"c.bmp", 2, 1}}));
}

TEST_F(ToolTest, DeleteOfAMissingMemberDeletesNothing) {
    testsupport::writePair(file("x.tbl"), testsupport::buildArchive({{"a.bmp", "A"}, {"b.bmp", "B"}}));
    const std::string table = readFile(file("x.tbl"));
    ToolResult r = run({"delete", "x.tbl", "a.bmp", "nope.bmp"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(readFile(file("x.tbl")), table);
    r = run({"delete", "x.tbl", "a.bmp"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The deleted member's bytes leave the pack.
    EXPECT_EQ(tableEntries("x.tbl"), (std::vector<testsupport::Entry>{{"b.bmp", 0, 1}}));
    EXPECT_EQ(readFile(file("x.pp")), "B");
}

TEST_F(ToolTest, RenameRefusesNamesTheWindowWouldRefuse) {
    testsupport::writePair(file("x.tbl"),
                       testsupport::buildArchive({{"tex.bmp", "T"}, {"a.bmp", "A"}, {cp932("ａｂ.bmp"), "W"},
                                              {cp932("Ⅳ.x"), "R"}, {cp932("σ.x"), "S"}}));
    const std::string table = readFile(file("x.tbl"));
    const std::vector<std::pair<std::string, std::string>> cases = {
        // new name for a.bmp     what the message says
        {"TEX.BMP", "in use"},
        {"ＡＢ.bmp", "in use"},  // full-width letters fold as the list folds them
        {"ⅳ.x", "in use"},
        {"Σ.x", "in use"},
        {"", "empty"},
        {std::string(64, 'n'), "longer than 63 bytes"},
        {"😀.bmp", "Shift-JIS"},
    };
    for (const auto& [name, message] : cases) {
        SCOPED_TRACE(name);
        const ToolResult r = run({"rename", "x.tbl", "a.bmp", name});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
        EXPECT_EQ(readFile(file("x.tbl")), table);
    }
    ToolResult r = run({"rename", "x.tbl", "missing.bmp", "new.bmp"});
    EXPECT_EQ(r.status, 1);
    // A name of 63 bytes fits; a change of letter case of the member's own name is no clash.
    r = run({"rename", "x.tbl", "a.bmp", std::string(63, 'n')});
    EXPECT_EQ(r.status, 0) << r.err;
    r = run({"rename", "x.tbl", "tex.bmp", "Tex.bmp"});
    EXPECT_EQ(r.status, 0) << r.err;
    r = run({"list", "x.tbl"});
    EXPECT_EQ(r.out.substr(0, 13), "Tex.bmp\t0\t1\n" + std::string("n")) << r.out;
}

// A game folder whose archives are links into a mod store: an edit writes the store's
// pair where the links lead and the links stay; a link that would part a table from
// its pack is refused, naming the link, with nothing written.
TEST_F(ToolTest, AnEditThroughLinksWritesWhereTheyLeadAndKeepsThem) {
    // Wine shows a Windows program a Linux link as the file it leads to, so the Windows
    // build cannot tell one there (on Windows its links are reparse points it follows).
    if (testsupport::toolUnderLauncher()) GTEST_SKIP() << "Linux links are not links to a Windows program under Wine";
    std::filesystem::create_directories(file("game"));
    std::filesystem::create_directories(file("store"));
    testsupport::writeArchive(file("store/a.tbl"), {{"a.bmp", "AAA"}});
    testsupport::writeArchive(file("store/b.tbl"), {{"b.bmp", "BBB"}});
    ASSERT_EQ(::symlink("../store/a.tbl", file("game/a.tbl").c_str()), 0);
    ASSERT_EQ(::symlink("../store/a.pp", file("game/a.pp").c_str()), 0);
    ASSERT_EQ(::symlink("../store/b.tbl", file("game/b.tbl").c_str()), 0);
    std::filesystem::copy_file(file("store/b.pp"), file("game/b.pp"));
    put("new.bmp", "NEW");

    ToolResult r = run({"add", "game/a.tbl", "new.bmp"});
    ASSERT_EQ(r.status, 0) << r.err;
    const testsupport::Contents added = testsupport::contentsOf({{"a.bmp", "AAA"}, {"new.bmp", "NEW"}});
    EXPECT_EQ(testsupport::readPair(file("store/a.tbl")), added);
    EXPECT_EQ(testsupport::readPair(file("game/a.tbl")), added);
    for (const char* link : {"game/a.tbl", "game/a.pp", "game/b.tbl"})
        EXPECT_TRUE(std::filesystem::is_symlink(file(link))) << link;
    EXPECT_EQ(entries("store"), (std::vector<std::string>{"a.pp", "a.tbl", "b.pp", "b.tbl"}));

    const std::string storeTable = readFile(file("store/b.tbl"));
    r = run({"add", "game/b.tbl", "new.bmp"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "morapack-tool: not saved through the link game/b.tbl: the table and its pack would not lie side by "
                     "side as one pair (a link leads one of them into another folder, or to another archive's file); "
                     "save under the files' own names\n");
    EXPECT_EQ(readFile(file("store/b.tbl")), storeTable);
    EXPECT_EQ(testsupport::readPair(file("game/b.tbl")), testsupport::contentsOf({{"b.bmp", "BBB"}}));
    EXPECT_EQ(entries("game"), (std::vector<std::string>{"a.pp", "a.tbl", "b.pp", "b.tbl"}));
    EXPECT_EQ(entries("store"), (std::vector<std::string>{"a.pp", "a.tbl", "b.pp", "b.tbl"}));
    expectNothingStaged();
}

TEST_F(ToolTest, CreateRefusesAnExistingArchive) {
    put("x.pp", "a pack without its table");
    put("a.bmp", "A");
    const ToolResult r = run({"create", "x.tbl", "a.bmp"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("exists"), std::string::npos) << r.err;
    EXPECT_EQ(readFile(file("x.pp")), "a pack without its table");
    EXPECT_FALSE(std::filesystem::exists(file("x.tbl")));
}

// ---- list --csv ---------------------------------------------------------------------

TEST_F(ToolTest, CsvListIsTheListExportFormat) {
    testsupport::PackLayout layout;
    layout.leading = std::string(16, 'L');
    testsupport::writePair(file("foo.tbl"), testsupport::buildArchive({{"a.bmp", std::string(100, 'a')},
                                                               {"b.bmp", std::string(50, 'b')},
                                                               {cp932("テ,x"), "t"}},
                                                              layout));
    ToolResult r = run({"list", "--csv", "foo.tbl"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "a.bmp,16,100,foo.tbl\r\nb.bmp,116,50,foo.tbl\r\n" + cp932("テ,x") + ",166,1,foo.tbl\r\n");
    r = run({"list", "foo.tbl"});
    EXPECT_EQ(r.out, "a.bmp\t16\t100\nb.bmp\t116\t50\nテ,x\t166\t1\n");
}

// ---- The options of tar and unzip users ---------------------------------------------

// What a terminal shows of `bytes`: "\r" goes back to the start of the line, every other
// byte overwrites the one under the cursor; lines without their trailing blanks.
std::string screenOf(const std::string& bytes) {
    std::vector<std::string> lines{""};
    std::size_t column = 0;
    for (const char c : bytes) {
        if (c == '\r') {
            column = 0;
        } else if (c == '\n') {
            lines.emplace_back();
            column = 0;
        } else {
            std::string& line = lines.back();
            if (column < line.size()) line[column] = c;
            else line += c;
            ++column;
        }
    }
    std::string screen;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string line = lines[i];
        line.erase(line.find_last_not_of(' ') + 1);
        screen += line + (i + 1 < lines.size() ? "\n" : "");
    }
    return screen;
}

TEST_F(ToolTest, VersionListsWildcardsStandardOutputProgressAndVerboseLines) {
    const std::vector<Member> members = {
        {"a.bmp", "AAA"},       {"b.bmp", "BB"},         {"b\x81", "R"},       {"c.wav", "C"},
        {"q\"\\\x01.x", "Q"},   {"s*.bmp", "S1"},        {"star.bmp", "S2"},   {cp932("テスト.bmp"), "TT"},
    };
    // Table order (CP932 byte order), as list shows the names.
    const std::vector<std::string> all = {"a.bmp", "b.bmp", "b\x81", "c.wav", "q\"\\\x01.x", "s*.bmp", "star.bmp",
                                          cp932("テスト.bmp")};
    const std::vector<std::string> allFiles = {"a.bmp", "b.bmp", "b_x81", "c.wav", "q___.x", "s_.bmp", "star.bmp",
                                               "テスト.bmp"};
    auto without = [&all](std::vector<std::string> gone) {
        std::vector<std::string> left;
        for (const std::string& name : all)
            if (std::find(gone.begin(), gone.end(), name) == gone.end()) left.push_back(name);
        return left;
    };
    auto with = [&all](std::vector<std::string> added) {
        added.insert(added.end(), all.begin(), all.end());
        std::sort(added.begin(), added.end());
        return added;
    };
    std::filesystem::create_directories(file("new"));
    std::filesystem::create_directories(file("keep"));
    put("new/01!d.bmp", "D");
    put("e.bmp", "E");
    put("keep/a.bmp", "not added");
    put("names.txt", "a.bmp\r\n\r\nb.bmp\n");
    put("empty.txt", "");

    struct Case {
        const char* label;
        std::vector<std::string> arguments;
        testsupport::ToolStreams streams;  // standard input; standard error on a terminal
        int status;
        std::string out;
        std::string err;       // as the screen shows it when standard error is a terminal
        std::string progress;  // a text the progress line shows ("": no progress line at all)
        std::vector<std::string> membersAfter;  // the archive's member names afterwards
        std::vector<std::string> written;       // the files in out/ afterwards
        std::function<void()> before = {};
    };
    const std::string version = std::string("morapack-tool ") + morapack::kVersion + "\n";
    const std::vector<Case> cases = {
        {"--version", {"--version"}, {}, 0, version, "", "", all, {}},
        // -T: the command line's names, then each list's in the order given.
        {"-T names", {"extract", "x.tbl", "c.wav", "-T", "names.txt", "-T", "-", "-v", "-C", "out"}, {"star.bmp\n"},
         0, "c.wav\na.bmp\nb.bmp\nstar.bmp\n", "", "", all, {"a.bmp", "b.bmp", "c.wav", "star.bmp"}},
        {"-T empty list extracts nothing", {"extract", "x.tbl", "-O", "-T", "empty.txt"}, {}, 0, "", "", "", all, {}},
        {"-T missing list", {"extract", "x.tbl", "-T", "missing.txt"}, {}, 1, "",
         "morapack-tool: cannot read the list missing.txt: No such file or directory\n", "", all, {}},
        {"-T files to add", {"add", "x.tbl", "-v", "--files-from=-"}, {"new/01!d.bmp\r\n\r\ne.bmp\n"}, 0,
         "d.bmp\ne.bmp\n", "", "", with({"d.bmp", "e.bmp"}), {}},
        {"-T names to delete", {"delete", "x.tbl", "-T", "-"}, {"c.wav\r\nb\\x81\n"}, 0, "", "", "",
         without({"c.wav", "b\x81"}), {}},
        // -O: the bytes of the members named, in that order; all in table order when none is.
        {"-O all", {"extract", "x.tbl", "-O"}, {}, 0, "AAABBRCQS1S2TT", "", "", all, {}},
        {"-O -v", {"extract", "x.tbl", "--to-stdout", "テスト.bmp", "-v", "a.bmp"}, {}, 0, "TTAAA",
         "テスト.bmp\na.bmp\n", "", all, {}},
        {"bundled -vO", {"extract", "x.tbl", "-vO", "c.wav"}, {}, 0, "C", "c.wav\n", "", all, {}},
        {"bundled -vCout", {"extract", "x.tbl", "-vCout", "c.wav"}, {}, 0, "c.wav\n", "", "", all, {"c.wav"}},
        // Wildcards: ? is one character (a Japanese one too), letter case counts, a
        // member of the very name is taken alone, a member named twice is written once.
        {"?.bmp", {"extract", "x.tbl", "-O", "?.bmp"}, {}, 0, "AAABB", "", "", all, {}},
        {"???.bmp", {"extract", "x.tbl", "-O", "???.bmp"}, {}, 0, "TT", "", "", all, {}},
        {"exact name wins", {"extract", "x.tbl", "-O", "s*.bmp"}, {}, 0, "S1", "", "", all, {}},
        {"s*", {"extract", "x.tbl", "-O", "s*"}, {}, 0, "S1S2", "", "", all, {}},
        {"escaped byte", {"extract", "x.tbl", "-O", "b*"}, {}, 0, "BBR", "", "", all, {}},
        {"overlapping", {"extract", "x.tbl", "-O", "*.bmp", "a.bmp"}, {}, 0, "AAABBS1S2TT", "", "", all, {}},
        {"no match", {"extract", "x.tbl", "-O", "A.*", "c.wav"}, {}, 1, "C",
         "morapack-tool: A.*: no such member\n", "", all, {}},
        {"delete *.bmp", {"delete", "x.tbl", "*.bmp", "-v"}, {}, 0, "a.bmp\nb.bmp\ns*.bmp\nstar.bmp\nテスト.bmp\n", "",
         "", without({"a.bmp", "b.bmp", "s*.bmp", "star.bmp", cp932("テスト.bmp")}), {}},
        {"delete no match", {"delete", "x.tbl", "c.wav", "nothing*"}, {}, 1, "",
         "morapack-tool: nothing*: no such member; nothing deleted\n", "", all, {}},
        // -v names the members that became, not a file whose member was kept.
        {"add -v --no-replace", {"add", "x.tbl", "-v", "--no-replace", "keep/a.bmp", "e.bmp"}, {}, 0, "e.bmp\n",
         "morapack-tool: keep/a.bmp: the member a.bmp exists and is kept (--no-replace)\n", "", with({"e.bmp"}), {}},
        {"rename -v", {"rename", "-v", "x.tbl", "c.wav", "d.wav"}, {}, 0, "c.wav -> d.wav\n", "", "",
         {"a.bmp", "b.bmp", "b\x81", "d.wav", "q\"\\\x01.x", "s*.bmp", "star.bmp", cp932("テスト.bmp")}, {}},
        // list --format.
        {"json", {"list", "x.tbl", "--format=json"}, {}, 0,
         "[\n"
         "  {\"name\": \"a.bmp\", \"offset\": 0, \"length\": 3},\n"
         "  {\"name\": \"b.bmp\", \"offset\": 3, \"length\": 2},\n"
         "  {\"name\": \"b\\\\x81\", \"offset\": 5, \"length\": 1, \"raw\": \"6281\"},\n"
         "  {\"name\": \"c.wav\", \"offset\": 6, \"length\": 1},\n"
         "  {\"name\": \"q\\\"\\\\\\u0001.x\", \"offset\": 7, \"length\": 1},\n"
         "  {\"name\": \"s*.bmp\", \"offset\": 8, \"length\": 2},\n"
         "  {\"name\": \"star.bmp\", \"offset\": 10, \"length\": 2},\n"
         "  {\"name\": \"テスト.bmp\", \"offset\": 12, \"length\": 2}\n"
         "]\n",
         "", "", all, {}},
        {"tsv", {"list", "x.tbl", "--format", "tsv"}, {}, 0,
         "a.bmp\t0\t3\nb.bmp\t3\t2\nb\\x81\t5\t1\nc.wav\t6\t1\nq\"\\\\\\x01.x\t7\t1\ns*.bmp\t8\t2\nstar.bmp\t10\t2\n"
         "テスト.bmp\t12\t2\n",
         "", "", all, {}},
        // Progress on a terminal: one line rewritten in place, gone at the end, cleared
        // before a message; none with --quiet.
        {"progress of extract", {"extract", "x.tbl", "-C", "out"}, {"", true}, 0, "", "",
         "extracting 0/8 members, 0 B of 14 B (0%)", all, allFiles},
        {"progress --quiet", {"extract", "x.tbl", "-q", "-C", "out"}, {"", true}, 0, "", "", "", all, allFiles},
        {"progress and a message", {"extract", "x.tbl", "-C", "out"}, {"", true}, 1, "",
         "morapack-tool: b.bmp: not written, out/b.bmp exists (--overwrite replaces it)\n", "extracting 0/8 members",
         all, allFiles, [&] {
             std::filesystem::create_directories(file("out"));
             put("out/b.bmp", "there before");
         }},
        {"progress of -O", {"extract", "x.tbl", "-O", "a.bmp"}, {"", true}, 0, "AAA", "", "extracting 0/1 members",
         all, {}},
        {"progress of add and save", {"add", "x.tbl", "e.bmp"}, {"", true}, 0, "", "", "adding 0/1 files",
         with({"e.bmp"}), {}},
        {"progress of a save", {"delete", "x.tbl", "a.bmp"}, {"", true}, 0, "", "", "saving 1/7 members",
         without({"a.bmp"}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Wine puts a console of its own between a Windows program and a terminal and
        // redraws what it writes there: the progress line is checked on Linux only.
        if (c.streams.errorOnTerminal && testsupport::toolUnderLauncher()) continue;
        testsupport::writePair(file("x.tbl"), testsupport::buildArchive(members));
        std::filesystem::remove_all(file("out"));
        if (c.before) c.before();
        const ToolResult r = testsupport::runTool(c.arguments, work.path(), {{"MORAPACK_HOME", home()}}, &c.streams);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(screenOf(r.err), c.err);
        if (c.progress.empty()) EXPECT_EQ(r.err.find('\r'), std::string::npos) << r.err;
        else EXPECT_NE(r.err.find("\r" + c.progress), std::string::npos) << r.err;
        std::vector<std::string> names;
        for (const testsupport::Entry& entry : tableEntries("x.tbl")) names.push_back(std::get<0>(entry));
        EXPECT_EQ(names, c.membersAfter);
        EXPECT_EQ(entries("out"), c.written);
        expectNothingStaged();
    }
}

// ---- The archive in another folder than the current one ----------------------------

// Every file below `folder` (relative path -> bytes), the subfolder `leftOut` not
// looked into.
std::map<std::string, std::string> filesBelow(const std::string& folder, const std::string& leftOut = {}) {
    std::map<std::string, std::string> files;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        const std::string relative = std::filesystem::relative(it->path(), folder).generic_string();
        if (!leftOut.empty() && relative == leftOut) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file()) files[relative] = readFile(it->path().string());
    }
    return files;
}

// A modder's archive lies in the game's folder while the run starts in another one,
// which holds a pair of the same name: every command that writes puts its files (the
// pair, the save's temporary files and journal, extracted members) beside the archive
// named, by a relative or a full path, and never writes in the current folder.
TEST_F(ToolTest, AnArchiveInAnotherFolderIsWrittenThereAndNothingInTheCurrentFolder) {
    const std::string current = file("current");
    std::filesystem::create_directories(current + "/new");
    testsupport::writePair(current + "/x.tbl", testsupport::buildArchive({{"own.bmp", "the current folder's own"}}));
    writeFile(current + "/a.bmp", "A");
    writeFile(current + "/b.bmp", "BB");
    writeFile(current + "/c.bmp", "CCC");
    writeFile(current + "/new/02!a.bmp", "new A");
    // Windows users type "\" and drive letters; Wine shows the root folder as Z:.
    const bool windows = testsupport::toolUnderLauncher();
    const auto windowsForm = [](std::string path, bool drive) {
        std::replace(path.begin(), path.end(), '/', '\\');
        return drive ? "Z:" + path : path;
    };
    struct Place {
        const char* label;
        std::string folder;     // the archive's folder, as the arguments name it
        std::string separator;  // between that folder and a name in it
        std::string onDisk;     // the same folder for this test
    };
    std::vector<Place> places = {
        {"a sibling folder", "../game/DATA", "/", file("game/DATA")},
        {"a subfolder", "sub", "/", current + "/sub"},
        {"a full path", file("game/DATA"), "/", file("game/DATA")},
    };
    if (windows) {
        places.push_back({"a sibling folder, Windows' form", windowsForm("../game/DATA", false), "\\", file("game/DATA")});
        places.push_back({"a subfolder, Windows' form", "sub", "\\", current + "/sub"});
        places.push_back({"a full path, Windows' form", windowsForm(file("game/DATA"), true), "\\", file("game/DATA")});
    }
    using Contents = std::map<std::string, std::string>;
    struct Step {
        std::vector<std::string> arguments;  // "@" stands for the archive's folder
        Contents members;                     // the pair's members afterwards
        Contents extracted;                   // the files in the folder's out/ afterwards
    };
    const std::vector<Step> steps = {
        {{"create", "@/x.tbl", "a.bmp", "b.bmp"}, {{"a.bmp", "A"}, {"b.bmp", "BB"}}, {}},
        {{"add", "@/x.tbl", windows ? "new\\02!a.bmp" : "new/02!a.bmp", "c.bmp"},
         {{"a.bmp", "new A"}, {"b.bmp", "BB"}, {"c.bmp", "CCC"}},
         {}},
        {{"rename", "@/x.tbl", "b.bmp", "d.bmp"}, {{"a.bmp", "new A"}, {"c.bmp", "CCC"}, {"d.bmp", "BB"}}, {}},
        {{"delete", "@/x.tbl", "c.bmp"}, {{"a.bmp", "new A"}, {"d.bmp", "BB"}}, {}},
        {{"extract", "@/x.tbl", "-C", "@/out"}, {{"a.bmp", "new A"}, {"d.bmp", "BB"}},
         {{"a.bmp", "new A"}, {"d.bmp", "BB"}}},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.label);
        std::filesystem::remove_all(place.onDisk);
        std::filesystem::create_directories(place.onDisk);
        const std::string leftOut = place.onDisk.rfind(current + "/", 0) == 0 ? place.onDisk.substr(current.size() + 1) : "";
        const std::map<std::string, std::string> currentBefore = filesBelow(current, leftOut);
        for (const Step& step : steps) {
            std::vector<std::string> arguments;
            for (std::string argument : step.arguments) {
                if (argument.rfind("@/", 0) == 0) argument = place.folder + place.separator + argument.substr(2);
                arguments.push_back(argument);
            }
            SCOPED_TRACE(arguments[0] + " " + arguments[1]);
            const ToolResult r = testsupport::runTool(arguments, current, {{"MORAPACK_HOME", home()}});
            ASSERT_EQ(r.status, 0) << r.err;
            const std::map<std::string, std::string> currentAfter = filesBelow(current, leftOut);
            std::string changed;  // the files written, added or removed there
            for (const auto& [name, bytes] : currentAfter)
                if (!currentBefore.count(name) || currentBefore.at(name) != bytes) changed += " " + name;
            for (const auto& [name, bytes] : currentBefore)
                if (!currentAfter.count(name)) changed += " -" + name;
            EXPECT_EQ(changed, "") << "written in the current folder";
            // The pair beside the archive named, and nothing else of the save.
            Contents members;
            const std::string pack = readFile(place.onDisk + "/x.pp");
            archive::LoadResult loaded = archive::loadTableFile(place.onDisk + "/x.tbl", testsupport::codec());
            ASSERT_FALSE(loaded.failure);
            for (const auto& [name, offset, length] : testsupport::entriesOf(loaded.table))
                members[name] = offset + length <= pack.size() ? pack.substr(offset, length) : "<outside the pack>";
            EXPECT_EQ(members, step.members);
            std::vector<std::string> names;
            for (const auto& entry : std::filesystem::directory_iterator(place.onDisk))
                names.push_back(entry.path().filename().string());
            std::sort(names.begin(), names.end());
            std::vector<std::string> expectedNames = {"x.pp", "x.tbl"};
            if (!step.extracted.empty()) expectedNames.insert(expectedNames.begin(), "out");
            EXPECT_EQ(names, expectedNames);
            EXPECT_EQ(filesBelow(place.onDisk + "/out"), step.extracted);
            expectNothingStaged();
        }
    }
}

// ---- Settings and codes -------------------------------------------------------------

TEST_F(ToolTest, CodesAndRingPositionsComeFromTheSettingsFileOrTheCommandLine) {
    std::filesystem::create_directories(home());
    writeFile(home() + "/morapack.ini",
              cp932("[マスク]\r\nコード１=0x12345678\r\nコード２=$9ABCDEF0\r\n[圧縮展開]\r\n"
                    "展開時初期位置=4196\r\n圧縮時初期位置=100\r\n"));
    put("a.bmp", std::string(40, 'z'));
    ToolResult r = run({"create", "x.tbl", "a.bmp"});
    ASSERT_EQ(r.status, 0) << r.err;
    r = run({"list", "x.tbl"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "a.bmp\t0\t40\n");
    // Other codes cannot read it; the same codes given on the command line can.
    r = run({"list", "--codes", "0", "0", "x.tbl"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot read the table x.tbl: "), std::string::npos) << r.err;
    r = run({"--codes", "305419896", "0x9abcdef0", "list", "x.tbl"});
    EXPECT_EQ(r.status, 0) << r.err;

    // The file itself: masked with those codes and encoded from ring position 100
    // (4196 keeps its low 12 bits: 100 too).
    const archive::CodecSettings saved = testsupport::codec().settings();
    testsupport::codec().settings().masks = {0x12345678u, 0x9ABCDEF0u};
    testsupport::codec().settings().DecodeRingStart = 100;
    testsupport::codec().settings().EncodeRingStart = 100;
    EXPECT_EQ(tableEntries("x.tbl"), (std::vector<testsupport::Entry>{{"a.bmp", 0, 40}}));
    testsupport::codec().settings() = saved;
}

// ---- The command line -----------------------------------------------------------------

TEST_F(ToolTest, BadUsageExitsWithTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frob", "x.tbl"},
        {"list"},
        {"list", "x.tbl", "extra"},
        {"rename", "x.tbl", "a"},
        {"add", "x.tbl"},
        {"delete", "x.tbl"},
        {"--bogus", "list", "x.tbl"},
        {"--codes", "1", "list", "x.tbl"},
        {"--codes", "0x1FFFFFFFF", "0", "list", "x.tbl"},
        {"--codes", "12ab", "0", "list", "x.tbl"},
        {"add", "--csv", "x.tbl", "a"},
        {"list", "-C", "out", "x.tbl"},
        {"extract", "x.tbl", "-C"},
        {"add", "--overwrite", "x.tbl", "a"},
        {"extract", "--no-replace", "x.tbl"},
        {"list", "--format=xml", "x.tbl"},
        {"list", "--format"},
        {"list", "--csv", "--format=json", "x.tbl"},
        {"extract", "--format=json", "x.tbl"},
        {"list", "-O", "x.tbl"},
        {"extract", "-O", "-C", "out", "x.tbl"},
        {"extract", "--to-stdout", "--overwrite", "x.tbl"},
        {"rename", "-T", "names.txt", "x.tbl", "a", "b"},
        {"extract", "x.tbl", "-T"},
        {"add", "x.tbl", "--files-from"},
        {"delete", "x.tbl", "-T", "-", "--files-from=-"},
        {"list", "-v", "x.tbl"},
        {"verify", "--verbose", "x.tbl"},
        {"-vx", "extract", "x.tbl"},
        {"-help", "list", "x.tbl"},  // no bundle of -h and others: refused, not the usage
        {"--quiet=1", "list", "x.tbl"},
    };
    for (const auto& arguments : cases) {
        std::string line;
        for (const auto& a : arguments) line += a + " ";
        SCOPED_TRACE(line);
        const ToolResult r = run(arguments);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("morapack-tool --help"), std::string::npos) << r.err;
    }
    const ToolResult help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: morapack-tool"), std::string::npos);
    // "--" ends the options: a member may begin with "-".
    put("-x.bmp", "dash");
    ToolResult r = run({"create", "x.tbl", "--", "-x.bmp"});
    ASSERT_EQ(r.status, 0) << r.err;
    r = run({"extract", "x.tbl", "-C", "out", "--", "-x.bmp"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(file("out/-x.bmp")), "dash");
}

TEST_F(ToolTest, HelpAndVersionThatCannotBeWrittenFailTheRun) {
    // A script that asks for the version and gets nothing must not be told that all
    // went well.
    for (const char* option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        testsupport::ToolStreams streams;
        streams.outputTo = "/dev/full";
        const ToolResult r = testsupport::runTool({option}, work.path(), {{"MORAPACK_HOME", home()}}, &streams);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err.rfind("morapack-tool: cannot write to standard output: ", 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

TEST_F(ToolTest, HelpSaysWhereThisBuildKeepsItsSettings) {
    const ToolResult help = run({"--help"});
    ASSERT_EQ(help.status, 0);
    EXPECT_EQ(help.out.find("writable"), std::string::npos) << "no rule of the folder's permissions";
    if (testsupport::toolUnderLauncher()) {
        EXPECT_NE(help.out.find("%MORAPACK_HOME%"), std::string::npos) << help.out;
        EXPECT_NE(help.out.find("%LOCALAPPDATA%\\MoraPack\\"), std::string::npos) << help.out;
        EXPECT_EQ(help.out.find("XDG_"), std::string::npos) << help.out;
    } else {
        EXPECT_NE(help.out.find("$MORAPACK_HOME"), std::string::npos) << help.out;
        EXPECT_NE(help.out.find("$XDG_CONFIG_HOME/morapack/"), std::string::npos) << help.out;
        EXPECT_NE(help.out.find("$XDG_DATA_HOME/morapack/"), std::string::npos) << help.out;
        EXPECT_EQ(help.out.find("LOCALAPPDATA"), std::string::npos) << help.out;
    }
}

// ---- Lists of names in the encodings editors write ------------------------------------

// A list as Windows PowerShell 5.1's ">" writes it: UTF-16 with a byte-order mark.
std::string utf16(const std::string& utf8, bool bigEndian) {
    return std::string(bigEndian ? "\xFE\xFF" : "\xFF\xFE") + platform::utf8ToUtf16(utf8, bigEndian).value();
}

TEST_F(ToolTest, ListsInEveryEncodingAnEditorWritesNameFilesAndMembers) {
    std::filesystem::create_directories(file("new"));
    put("new/テクスチャ.bmp", "TEX");
    put("plain.bmp", "P");
    const std::string lines = "new/テクスチャ.bmp\r\nplain.bmp\r\n";
    const std::string members = "テクスチャ.bmp\r\nplain.bmp\r\n";
    struct Case {
        const char* what;
        std::function<std::string(const std::string&)> encode;
    } const cases[] = {
        {"utf-8", [](const std::string& t) { return t; }},
        {"utf-8 with a byte-order mark (Notepad)", [](const std::string& t) { return "\xEF\xBB\xBF" + t; }},
        {"utf-16le (PowerShell 5.1)", [](const std::string& t) { return utf16(t, false); }},
        {"utf-16be", [](const std::string& t) { return utf16(t, true); }},
        {"cp932 (ANSI on a Japanese Windows)", [](const std::string& t) { return cp932(t); }},
        {"lone CR line ends", [](const std::string& t) {
             std::string text = t;
             text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
             return text;
         }},
        {"CR CR LF line ends (a list converted twice)", [](const std::string& t) {
             std::string text;
             for (const char c : t) text += c == '\r' ? std::string("\r\r") : std::string(1, c);
             return text;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(file("x.tbl"));
        std::filesystem::remove(file("x.pp"));
        put("files.txt", c.encode(lines));
        ToolResult r = run({"create", "x.tbl", "-T", "files.txt", "-v"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, "テクスチャ.bmp\nplain.bmp\n");
        EXPECT_EQ(tableEntries("x.tbl"), (std::vector<testsupport::Entry>{{"plain.bmp", 0, 1}, {cp932("テクスチャ.bmp"), 1, 3}}));
        put("members.txt", c.encode(members));
        r = run({"extract", "x.tbl", "-O", "-T", "members.txt"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "TEXP");
    }
}

TEST_F(ToolTest, AListLineThatIsNoTextIsNamedAndNothingIsDone) {
    put("a.bmp", "A");
    put("b.bmp", "B");
    ASSERT_EQ(run({"create", "x.tbl", "a.bmp"}).status, 0);
    const std::string before = readFile(file("x.tbl"));
    struct Case {
        const char* what;
        std::string list;
        std::string message;
    } const cases[] = {
        {"no utf-8 and no cp932", "b.bmp\r\n\r\nx\xFF\xFEy.bmp\r\n", "line 3 is not valid text (neither UTF-8 nor Shift-JIS (CP932))"},
        {"a cp932 lead byte cut off", "b.bmp\n\x83", "line 2 is not valid text (neither UTF-8 nor Shift-JIS (CP932))"},
        {"a NUL (utf-16 without its mark)", std::string("b\0.\0b\0m\0p\0\n\0", 12), "line 1 is not valid text (neither UTF-8 nor Shift-JIS (CP932))"},
        {"utf-8 mark, then no utf-8", "\xEF\xBB\xBF" "b.bmp\n\x83\x65.bmp\n",
         "line 2 is not valid UTF-8 (the list begins with a UTF-8 byte-order mark)"},
        {"utf-16 with a lone surrogate", utf16("b.bmp\r\n", false) + std::string("\x00\xDC\r\0\n\0", 6), "line 2 is not valid UTF-16"},
        {"utf-16 with an odd last byte", utf16("b.bmp\r\nb", false) + "x", "line 2 is not valid UTF-16"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put("list.txt", c.list);
        const ToolResult r = run({"add", "x.tbl", "-T", "list.txt"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "morapack-tool: the list list.txt: " + c.message + "\n");
        EXPECT_EQ(readFile(file("x.tbl")), before);
        testsupport::ToolStreams input{c.list};
        const ToolResult fromInput =
            testsupport::runTool({"delete", "x.tbl", "-T", "-"}, work.path(), {{"MORAPACK_HOME", home()}}, &input);
        EXPECT_EQ(fromInput.status, 1);
        EXPECT_EQ(fromInput.err, "morapack-tool: the list on standard input: " + c.message + "\n");
        EXPECT_EQ(readFile(file("x.tbl")), before);
    }
}

// unzip leaves the Japanese names of a zip made on Windows as CP932 bytes; Linux takes
// any bytes for a name. Such a file is added under its name's very bytes, named on the
// command line or in a list (as `ls` writes it), and a CP932 list still names a file
// whose name is UTF-8.
TEST_F(ToolTest, AFileWhoseNameIsCp932BytesIsAddedUnderThatName) {
    if (testsupport::toolUnderLauncher()) GTEST_SKIP() << "Windows file names are never CP932 bytes";
    std::filesystem::create_directories(file("zip"));
    const std::string sound = cp932("サウンド.wav");
    const std::string texture = cp932("テクスチャ.bmp");
    put("zip/" + sound, "SND");
    put("zip/" + texture, "TEX");
    put("zip/ファイル.txt", "UTF8");  // a name that is UTF-8 on disk
    ToolResult r = run({"create", "x.tbl", "zip/" + sound, "-v"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "サウンド.wav\n");
    put("ls.txt", "zip/" + texture + "\n" + cp932("zip/ファイル.txt") + "\n");
    r = run({"add", "x.tbl", "-T", "ls.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(tableEntries("x.tbl"), (std::vector<testsupport::Entry>{
                                         {sound, 0, 3}, {texture, 3, 3}, {cp932("ファイル.txt"), 6, 4}}));
    // A member name as the shell hands over such a file name: its bytes.
    r = run({"extract", "x.tbl", "-O", sound});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "SND");
    // A file of that kind that is missing is named as its CP932 text.
    r = run({"add", "x.tbl", "zip/" + cp932("ない.bmp")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot open zip/ない.bmp: No such file or directory"), std::string::npos) << r.err;
}

TEST_F(ToolTest, MessagesNeverHoldARawControlCharacterOrAStrayByte) {
    put("a.bmp", "A");
    ASSERT_EQ(run({"create", "x.tbl", "a.bmp"}).status, 0);
    struct Case {
        std::vector<std::string> arguments;
        std::string err;
        bool strayBytes = false;  // arguments no Windows program can be handed (it gets U+FFFD)
    } const cases[] = {
        {{"extract", "x.tbl", "-O", "x.bin\r"}, "morapack-tool: x.bin\\x0D: no such member\n"},
        {{"delete", "x.tbl", "a\x1B[2J.bmp"}, "morapack-tool: a\\x1B[2J.bmp: no such member; nothing deleted\n"},
        {{"extract", "x.tbl", "-O", "b\xFF.bmp"}, "morapack-tool: b\\xFF.bmp: no such member\n", true},
        {{"rename", "x.tbl", "a.bmp", "\xFF"}, "morapack-tool: \\xFF: the new name cannot be written in Shift-JIS (CP932)\n",
         true},
        {{"add", "x.tbl", "missing\t.bmp"}, "morapack-tool: cannot open missing\\x09.bmp: No such file or directory\n"},
        {{"list", "y\r.tbl"}, "morapack-tool: cannot open the table y\\x0D.tbl: No such file or directory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        if (c.strayBytes && testsupport::toolUnderLauncher()) continue;
        const ToolResult r = run(c.arguments);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.err);
    }
}

// A name holding the text "\x81#" and one holding the bytes 81 23 look alike once the
// stray byte is shown as "\x81": list doubles a name's backslash, so the two differ, and
// each line list shows names its own member again.
TEST_F(ToolTest, ListTellsANameHoldingABackslashFromAStrayByte) {
    testsupport::writePair(file("x.tbl"), testsupport::buildArchive({{"\\x81#", "TEXT"}, {"\x81#", "BYTES"},
                                                                     {"a\\b.bmp", "AB"}, {"plain.bmp", "P"}}));
    ToolResult r = run({"list", "x.tbl"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "\\\\x81#\t0\t4\na\\\\b.bmp\t4\t2\nplain.bmp\t6\t1\n\\x81#\t7\t5\n");
    struct Case {
        std::string argument;
        std::string out;
    } const cases[] = {
        {"\\\\x81#", "TEXT"},   // as list shows it
        {"\\x81#", "BYTES"},    // as list shows it
        {"a\\\\b.bmp", "AB"},   // as list shows it
        {"a\\b.bmp", "AB"},     // the name itself
        {"\\\\x81?", "TEXT"},   // patterns match what list shows
        {"\\x81?", "BYTES"},
        {"*\\\\*", "TEXTAB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        r = run({"extract", "x.tbl", "-O", c.argument});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
    }
}

// ---- The habits of the system's shells ----------------------------------------------

TEST_F(ToolTest, SlashQuestionMarkAsksForHelpAsDashDashHelpDoes) {
    const ToolResult help = run({"--help"});
    ASSERT_EQ(help.status, 0) << help.err;
    ASSERT_NE(help.out.find("Usage: morapack-tool"), std::string::npos) << help.out;
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"/?"}, {"-h"}, {"list", "/?"}, {"extract", "x.tbl", "-C", "out", "/?"}}) {
        SCOPED_TRACE(arguments.back() + " after " + std::to_string(arguments.size() - 1) + " arguments");
        const ToolResult r = run(arguments);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, help.out);
        EXPECT_EQ(r.err, "");
    }
    // After "--" it is an argument like any other: here the table, which is not there.
    const ToolResult r = run({"list", "--", "/?"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("cannot open the table /?"), std::string::npos) << r.err;
    // Nothing was written, so not even the program's folder was made.
    EXPECT_EQ(entries(""), std::vector<std::string>{});
}

// "extract -O ... | head": once the reader has gone, the run ends at once and says
// nothing, as a Linux program that SIGPIPE ends: status 141 where the program itself
// must end (Windows, which has no SIGPIPE, and Linux when a launcher ignores it).
TEST_F(ToolTest, AReaderThatClosesStandardOutputEndsTheRunQuietly) {
    const std::string big = patternBytes(3 << 20, 7);  // far more than a pipe holds
    testsupport::writePair(file("x.tbl"), testsupport::buildArchive({{"a.bin", big}, {"b.bin", big}}));
    struct Case {
        const char* label;
        std::vector<std::string> arguments;
        std::string firstBytes;
    };
    const std::vector<Case> cases = {
        {"extract -O", {"extract", "-O", "x.tbl"}, big.substr(0, 100)},
        {"extract -O of one member", {"extract", "x.tbl", "b.bin", "--to-stdout"}, big.substr(0, 100)},
    };
    for (const Case& c : cases) {
        for (const bool ignored : {false, true}) {
            SCOPED_TRACE(std::string(c.label) + (ignored ? ", SIGPIPE ignored" : ""));
            testsupport::ToolStreams streams;
            streams.outputClosedAfter = c.firstBytes.size();
            streams.pipeSignalIgnored = ignored;
            const ToolResult r = testsupport::runTool(c.arguments, work.path(), {{"MORAPACK_HOME", home()}}, &streams);
            EXPECT_EQ(r.out, c.firstBytes);
            EXPECT_EQ(r.err, "");
            if (ignored || testsupport::toolUnderLauncher()) {
                EXPECT_EQ(r.status, 141);
                EXPECT_EQ(r.signal, 0);
            } else {
                EXPECT_EQ(r.signal, SIGPIPE);
            }
        }
    }
    // An output that fails for another reason still says so, once, and fails the run.
    testsupport::ToolStreams full;
    full.outputTo = "/dev/full";
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"extract", "-O", "x.tbl"}, {"list", "x.tbl"}}) {
        SCOPED_TRACE(arguments[0]);
        const ToolResult r = testsupport::runTool(arguments, work.path(), {{"MORAPACK_HOME", home()}}, &full);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.signal, 0);
        const std::string reason = "standard output: No space left on device\n";
        EXPECT_EQ(r.err, arguments[0] == "list" ? "morapack-tool: cannot write to " + reason
                                                : "morapack-tool: a.bin: cannot write " + reason);
    }
}

// cmd and PowerShell hand "*" and "?" to a program as typed; a Windows program matches
// them against files itself, as cmd's dir and copy do. A POSIX shell has expanded them
// before the program starts: there a "*" in an argument is part of a file's name.
TEST_F(ToolTest, FileWildcardsMatchFilesOnWindowsAndNameThemselvesOnLinux) {
    const bool windows = testsupport::toolUnderLauncher();
    std::filesystem::create_directories(file("new/sub.bmp"));  // a folder is never a match
    put("new/02!grass.bmp", "grass 2");
    put("new/01!grass.bmp", "grass 1");
    put("new/Stone.BMP", "stone");
    put("new/readme", "no dot");
    put("new/x.bmpx", "not a bmp");
    put("new/テクスチャ.bmp", "texture");
    put("list.txt", "new/*.bmp\n");
    if (!windows) {
        std::filesystem::create_directories(file("literal"));
        put("literal/*.bmp", "a file named *.bmp");
    }
    // The folder as a Windows path of any length (Wine shows / as the drive Z:).
    std::string longFolder = "\\\\?\\Z:" + file("new\\");
    std::replace(longFolder.begin(), longFolder.end(), '/', '\\');
    struct Case {
        const char* label;
        std::vector<std::string> arguments;
        int status;
        std::string out;  // -v: the members, in the order the files were added
        std::string err;
        std::vector<testsupport::Entry> membersAfter;  // {} when no archive is made
    };
    const std::vector<Case> cases =
        windows
            ? std::vector<Case>{
                  // In the order of the names, letter case ignored: 02! replaces 01!.
                  {"*.bmp", {"create", "x.tbl", "-v", "new/*.bmp"}, 0,
                   "grass.bmp\ngrass.bmp\nStone.BMP\nテクスチャ.bmp\n", "",
                   {{"Stone.BMP", 0, 5}, {"grass.bmp", 5, 7}, {cp932("テクスチャ.bmp"), 12, 7}}},
                  {"letter case ignored, beside a plain name", {"create", "x.tbl", "-v", "new/x.bmpx", "new/S*.bmp"}, 0,
                   "x.bmpx\nStone.BMP\n", "", {{"Stone.BMP", 0, 5}, {"x.bmpx", 5, 9}}},
                  // (a Japanese one too)
                  {"? is one character", {"create", "x.tbl", "-v", "new/0?!grass.bmp", "new/?????.bmp"}, 0,
                   "grass.bmp\ngrass.bmp\nStone.BMP\nテクスチャ.bmp\n", "",
                   {{"Stone.BMP", 0, 5}, {"grass.bmp", 5, 7}, {cp932("テクスチャ.bmp"), 12, 7}}},
                  {"the ? of \\\\?\\ is no wildcard", {"create", "x.tbl", "-v", longFolder + "S*"}, 0, "Stone.BMP\n", "",
                   {{"Stone.BMP", 0, 5}}},
                  {"*.* takes names without a dot too", {"create", "x.tbl", "new/*.*"}, 0, "", "",
                   {{"Stone.BMP", 0, 5}, {"grass.bmp", 5, 7}, {"readme", 12, 6}, {"x.bmpx", 18, 9},
                    {cp932("テクスチャ.bmp"), 27, 7}}},
                  {"no match", {"create", "x.tbl", "new/x.bmpx", "new/*.gif"}, 1, "",
                   "morapack-tool: new/*.gif: no file matches\n", {}},
                  {"in a folder name", {"create", "x.tbl", "ne?/a.bmp"}, 1, "",
                   "morapack-tool: ne?/a.bmp: * and ? may stand only in the file name, not in a folder name\n", {}},
                  {"a missing folder", {"create", "x.tbl", "gone/*.bmp"}, 1, "",
                   "morapack-tool: gone/*.bmp: cannot read the folder gone/: No such file or directory\n", {}},
                  {"a -T list holds names, not patterns", {"create", "x.tbl", "-T", "list.txt"}, 1, "",
                   "morapack-tool: cannot open new/*.bmp: No such file or directory\n", {}},
              }
            : std::vector<Case>{
                  {"a file named *.bmp", {"create", "x.tbl", "-v", "literal/*.bmp"}, 0, "*.bmp\n", "",
                   {{"*.bmp", 0, 18}}},
                  {"no such file", {"create", "x.tbl", "new/*.bmp"}, 1, "",
                   "morapack-tool: cannot open new/*.bmp: No such file or directory\n", {}},
                  {"a -T list holds names, not patterns", {"create", "x.tbl", "-T", "list.txt"}, 1, "",
                   "morapack-tool: cannot open new/*.bmp: No such file or directory\n", {}},
              };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::filesystem::remove(file("x.tbl"));
        std::filesystem::remove(file("x.pp"));
        const ToolResult r = run(c.arguments);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        if (c.membersAfter.empty()) EXPECT_FALSE(std::filesystem::exists(file("x.tbl")));
        else EXPECT_EQ(tableEntries("x.tbl"), c.membersAfter);
        expectNothingStaged();
    }
    // add expands as create does; a pattern that matches nothing leaves the archive alone.
    ASSERT_EQ(run({"create", "x.tbl", "new/x.bmpx"}).status, 0);
    const std::string tableBefore = readFile(file("x.tbl"));
    const ToolResult r = run({"add", "x.tbl", "new/*.gif"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(readFile(file("x.tbl")), tableBefore);
    if (windows) {
        ASSERT_EQ(run({"add", "x.tbl", "new/*grass*"}).status, 0);
        EXPECT_EQ(tableEntries("x.tbl"), (std::vector<testsupport::Entry>{{"grass.bmp", 0, 7}, {"x.bmpx", 7, 9}}));
    }
}

// ---- Two programs at once -------------------------------------------------------------

// A pair whose save stopped between its renames (the new pack in place, its table
// waiting beside the journal that proves it), opened by two programs at the same
// moment, round after round. While one of them finishes the stopped save, the other
// must wait or refuse: never read the old table over the new pack. Each run either
// shows the new archive, its members with their bytes, or fails (status 1) with a line
// that says the files are in use; one of the two always finishes the save. (Windows
// renames over no open file: the one finishing lets go of the table just before its
// rename, and the other may open it in that moment; the rename then fails and the
// save stays stopped, intact, for the next opening to finish.)
TEST_F(ToolTest, TwoProgramsOpeningAStoppedSaveAtOnceNeverMixTheTables) {
    const testsupport::BuiltArchive oldArchive =
        testsupport::buildArchive({{"alpha.bmp", patternBytes(3000, 1)}, {"beta.x", "beta"}});
    const testsupport::BuiltArchive newArchive =
        testsupport::buildArchive({{"alpha.bmp", "replaced"}, {"new.bmp", patternBytes(4000, 7)}});
    std::string newList;
    std::string newBytes;
    for (const auto& [name, offset, length] : testsupport::entriesOf(newArchive.table)) {
        newList += name + "\t" + std::to_string(offset) + "\t" + std::to_string(length) + "\n";
        newBytes += newArchive.pack.substr(offset, length);
    }
    // Some of the new members' bytes, one after another in table order.
    const auto isMemberSequence = [&](const std::string& bytes) {
        std::size_t at = 0;
        for (const auto& [name, offset, length] : testsupport::entriesOf(newArchive.table))
            if (bytes.compare(at, length, newArchive.pack, offset, length) == 0) at += length;
        return at == bytes.size();
    };
    // The table in use, or (extracting) the pack, for each member it could not read;
    // the run that finished the stopped save says so first.
    const auto isInUse = [](const std::string& err) {
        const std::string table = "morapack-tool: cannot open the table a.tbl: in use by another program (locked)";
        const std::string pack = ": cannot open a.pp: in use by another program (locked)";
        const std::string finishedIt = "morapack-tool: a.tbl: an earlier save of it had stopped before its last step; "
                                       "its new table a.$t$ was put in place now, so that save is finished";
        std::istringstream lines(err);
        int count = 0;
        for (std::string line; std::getline(lines, line);) {
            if (count == 0 && line == finishedIt) continue;
            const bool packLine = line.rfind("morapack-tool: ", 0) == 0 && line.size() > pack.size() &&
                                  line.compare(line.size() - pack.size(), pack.size(), pack) == 0;
            if (line != table && !packLine) return false;
            ++count;
        }
        return count > 0;
    };
    const bool windows = testsupport::toolUnderLauncher();
    const auto isUnfinished = [](const std::string& err) {
        return err.rfind("morapack-tool: cannot open a.tbl: ", 0) == 0 &&
               err.find("an earlier save stopped with its new table in a.$t$, which cannot be put in place") !=
                   std::string::npos;
    };
    const std::vector<std::string> commands[] = {{"list", "a.tbl"}, {"extract", "-O", "a.tbl"}};
    // Under Wine each run starts a Windows process, which takes far longer.
    const int rounds = windows ? 12 : 100;
    int shown = 0;
    int refused = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::filesystem::remove_all(work.path());
        std::filesystem::create_directories(home());
        testsupport::writePair(file("a.tbl"), oldArchive);
        testsupport::StoppedSave(file("a.tbl"), archive::SavePlan::Rebuild)
            .begin()
            .writeNewPack(newArchive.pack)
            .writeNewTable(testsupport::encodeTable(newArchive.table))
            .commit()
            .renamePack();

        // Both commands of a round, the same or one of each.
        const std::vector<std::string>& first = commands[round % 2];
        const std::vector<std::string>& second = commands[(round / 2) % 2];
        ToolResult results[2];
        std::thread other([&] { results[1] = run(second); });
        results[0] = run(first);
        other.join();

        int finished = 0;
        for (int i = 0; i < 2; ++i) {
            const std::vector<std::string>& command = i == 0 ? first : second;
            const ToolResult& r = results[i];
            SCOPED_TRACE(command[0]);
            if (r.status == 0) {
                EXPECT_EQ(r.out, command[0] == "list" ? newList : newBytes) << "the old table read over the new pack";
                ++finished;
                ++shown;
            } else {
                EXPECT_EQ(r.status, 1) << r.err;
                // Refused as a whole (the table in use while the other finishes the
                // save), or, extracting, a member whose pack the other one holds while
                // it extracts too: what was written is the new members' bytes.
                if (command[0] == "list") {
                    EXPECT_EQ(r.out, "");
                } else {
                    EXPECT_TRUE(isMemberSequence(r.out)) << "not the new members' bytes";
                }
                // Only ever because the other one has the files: no false alarm about the
                // journal or the save, which the other one has just settled.
                EXPECT_TRUE(isInUse(r.err) || (windows && isUnfinished(r.err))) << r.err;
                ++refused;
            }
        }
        if (windows && finished == 0) {
            const ToolResult alone = run({"list", "a.tbl"});
            EXPECT_EQ(alone.status, 0) << alone.err;
            EXPECT_EQ(alone.out, newList);
            ++finished;
        }
        EXPECT_GE(finished, 1) << "neither finished the stopped save: " << results[0].err << results[1].err;
        // However they met, the save is finished and nothing of it is left.
        EXPECT_EQ(readFile(file("a.tbl")), testsupport::encodeTable(newArchive.table));
        EXPECT_EQ(readFile(file("a.pp")), newArchive.pack);
        EXPECT_EQ(entries(""), (std::vector<std::string>{"a.pp", "a.tbl", "home"}));
    }
    std::printf("%d runs showed the new archive, %d refused\n", shown, refused);
}

// The same meeting at its worst moment: this program has looked at the stopped save's
// files and opened the table, and is held there while another program finishes the
// save; the files it looked at are gone when it goes on. It must see the new archive
// (or refuse), not take the journal that vanished for one it cannot read.
TEST_F(ToolTest, AProgramThatLookedAtAStoppedSaveWhileAnotherFinishedItLoadsTheNewArchive) {
    const testsupport::BuiltArchive oldArchive =
        testsupport::buildArchive({{"alpha.bmp", patternBytes(3000, 1)}, {"beta.x", "beta"}});
    const testsupport::BuiltArchive newArchive =
        testsupport::buildArchive({{"alpha.bmp", "replaced"}, {"new.bmp", patternBytes(4000, 7)}});
    std::filesystem::create_directories(home());
    testsupport::writePair(file("a.tbl"), oldArchive);
    testsupport::StoppedSave(file("a.tbl"), archive::SavePlan::Rebuild)
        .begin()
        .writeNewPack(newArchive.pack)
        .writeNewTable(testsupport::encodeTable(newArchive.table))
        .commit()
        .renamePack();

    // This program's first file operation is the open of the table, after its look at
    // the files of the save; it waits there.
    testsupport::TempFolder signals;
    const std::string paused = signals.file("paused");
    platform::faults::configure(("pause:open:1:" + paused).c_str());
    archive::LoadResult loaded;
    std::atomic<bool> done{false};
    std::thread self([&] {
        loaded = archive::loadTableFile(file("a.tbl"), testsupport::codec());
        done = true;
    });
    while (!std::filesystem::exists(paused) && !done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!std::filesystem::exists(paused)) {
        self.join();
        platform::faults::configure(nullptr);
        FAIL() << "the load opened nothing";
    }
    const ToolResult other = run({"list", "a.tbl"});
    std::filesystem::remove(paused);
    self.join();
    platform::faults::configure(nullptr);

    EXPECT_EQ(other.status, 0) << other.err;
    ASSERT_FALSE(loaded.failure) << editor::Texts().failureMessage(*loaded.failure).text;
    EXPECT_EQ(testsupport::entriesOf(loaded.table), testsupport::entriesOf(newArchive.table));
    EXPECT_EQ(entries(""), (std::vector<std::string>{"a.pp", "a.tbl", "home"}));
}

}  // namespace
