// The Linux build and the Windows build (under Wine) of morapack-tool on one archive at
// once, as a modder who runs the game under Wine may use them: their own locks (flock,
// share modes) do not see each other, so these check the lock both see. Run in the
// Windows pass only, where the tests are given the .exe (MORAPACK_TOOL_LAUNCHER).

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "archive/table_file.h"
#include "support/ArchiveBuilder.h"
#include "support/ToolProcess.h"

namespace {

using testsupport::patternBytes;
using testsupport::readFile;
using testsupport::ToolResult;
using testsupport::writeFile;

using Contents = std::map<std::string, std::string>;  // member name -> bytes

struct Build {
    const char* name;
    std::vector<std::string> command;
};

class TwoBuildsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testsupport::toolUnderLauncher()) GTEST_SKIP() << "needs the Windows build (the Windows pass)";
        linux_ = {"the Linux build", testsupport::linuxToolCommand()};
        windows_ = {"the Windows build", testsupport::toolCommand()};
    }

    // Each build keeps its own settings and staging folder, as on a modder's machine.
    ToolResult run(const Build& build, const std::vector<std::string>& arguments,
                   const std::map<std::string, std::string>& extra = {}) {
        std::map<std::string, std::string> environment = extra;
        environment["MORAPACK_HOME"] = work.file(std::string("home-") + (&build == &linux_ ? "linux" : "windows"));
        environment.emplace("MORAPACK_FAULT", "");
        return testsupport::runCommand(build.command, arguments, work.path(), environment);
    }

    // The members as the pair on disk holds them: the table's records read from the
    // pack ("<outside the pack>" for a record past its end); {} when the table cannot
    // be loaded.
    Contents pairContents() {
        archive::LoadResult loaded = archive::loadTableFile(work.file("x.tbl"), testsupport::codec());
        if (loaded.failure) return {};
        const std::string pack = readFile(work.file("x.pp"));
        Contents contents;
        for (const auto& [name, offset, length] : testsupport::entriesOf(loaded.table))
            contents[name] = std::uint64_t(offset) + length <= pack.size() ? pack.substr(offset, length) : "<outside the pack>";
        return contents;
    }

    void expectNoFileOfASave() {
        for (const char* leftover : {"x.$p$", "x.$t$", "x.$j$"})
            EXPECT_FALSE(std::filesystem::exists(work.file(leftover))) << leftover;
    }

    testsupport::TempFolder work;
    Build linux_;
    Build windows_;
};

// A run that is refused because the other build holds the archive says so, and exits 1.
void expectRefusedAsInUse(const ToolResult& r) {
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("in use by another program"), std::string::npos) << r.err;
}

// A run that does not save says why, and exits 1: the other build held the archive, or
// saved it after this run had read it.
void expectRefusedAsInUseOrChanged(const ToolResult& r) {
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(r.err.find("in use by another program") != std::string::npos ||
                r.err.find("another program changed it since it was opened") != std::string::npos)
        << r.err;
}

// One build stopped in the middle of its save (its journal just written; or all its
// files written, right before its first rename): the other build can neither read the
// archive nor save it, and the save then completes as if alone.
TEST_F(TwoBuildsTest, ASaveOfOneBuildKeepsTheOtherBuildOut) {
    const Contents before = {{"a.bmp", patternBytes(3000, 1)}, {"b.bmp", "BB"}};
    writeFile(work.file("c.bmp"), patternBytes(500, 2));
    const struct {
        Build* saving;
        Build* other;
    } pairs[] = {{&linux_, &windows_}, {&windows_, &linux_}};
    for (const auto& [saving, other] : pairs) {
        for (const char* point : {"fsync:1", "rename:1"}) {
            SCOPED_TRACE(std::string(saving->name) + " stopped at " + point);
            std::vector<testsupport::Member> members;
            for (const auto& [name, bytes] : before) members.push_back({name, bytes});
            testsupport::writePair(work.file("x.tbl"), testsupport::buildArchive(members));
            const std::string pause = work.file("paused");
            ToolResult saved;
            std::thread saver([&] { saved = run(*saving, {"delete", "x.tbl", "a.bmp"}, {{"MORAPACK_FAULT", std::string("pause:") + point + ":" + pause}}); });
            for (int waited = 0; waited < 3000 && !std::filesystem::exists(pause); ++waited)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            const bool paused = std::filesystem::exists(pause);
            ToolResult reader;
            ToolResult writer;
            if (paused) {
                reader = run(*other, {"list", "x.tbl"});
                writer = run(*other, {"add", "x.tbl", "c.bmp"});
            }
            std::filesystem::remove(pause);
            saver.join();
            ASSERT_TRUE(paused) << "the save never reached " << point << ": " << saved.err;
            expectRefusedAsInUse(reader);
            EXPECT_EQ(reader.out, "");
            expectRefusedAsInUse(writer);
            EXPECT_EQ(saved.status, 0) << saved.err;
            EXPECT_EQ(pairContents(), (Contents{{"b.bmp", "BB"}}));
            expectNoFileOfASave();
        }
    }
}

// Both builds replace one member of one archive at once, round after round: each
// round leaves the pair that one of the runs that succeeded wrote, whole (never one
// build's table beside the other's pack), and a run refused says so and exits 1.
TEST_F(TwoBuildsTest, BothBuildsSavingOneArchiveAtOnceLeaveOneEditWhole) {
    const Contents base = {{"a.bmp", "base"}, {"b.bmp", patternBytes(20000, 3)}};
    std::filesystem::create_directories(work.file("linux"));
    std::filesystem::create_directories(work.file("windows"));
    // Of other lengths, so that a table beside the other build's pack shows.
    const Contents byLinux = {{"a.bmp", patternBytes(300000, 4)}, {"b.bmp", base.at("b.bmp")}};
    const Contents byWindows = {{"a.bmp", patternBytes(200000, 5)}, {"b.bmp", base.at("b.bmp")}};
    writeFile(work.file("linux/a.bmp"), byLinux.at("a.bmp"));
    writeFile(work.file("windows/a.bmp"), byWindows.at("a.bmp"));
    int windowsSaved = 0;
    int linuxSaved = 0;
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<testsupport::Member> members;
        for (const auto& [name, bytes] : base) members.push_back({name, bytes});
        testsupport::writePair(work.file("x.tbl"), testsupport::buildArchive(members));
        // The Linux build saves again and again while the Windows build's one run
        // starts, loads and saves, with a pause between its runs that grows from round
        // to round: the Windows run meets it at other points of its save each time.
        std::atomic<bool> windowsDone{false};
        std::vector<ToolResult> linuxRuns;
        std::thread linuxSide([&] {
            while (!windowsDone) {
                linuxRuns.push_back(run(linux_, {"add", "x.tbl", "linux/a.bmp"}));
                std::this_thread::sleep_for(std::chrono::milliseconds(10 * round));
            }
        });
        const ToolResult windowsRun = run(windows_, {"add", "x.tbl", "windows\\a.bmp"});
        windowsDone = true;
        linuxSide.join();

        std::vector<Contents> possible;
        if (windowsRun.status == 0) {
            possible.push_back(byWindows);
            ++windowsSaved;
        } else {
            expectRefusedAsInUseOrChanged(windowsRun);
        }
        bool linuxSucceeded = false;
        for (const ToolResult& r : linuxRuns) {
            if (r.status == 0) linuxSucceeded = true;
            else expectRefusedAsInUseOrChanged(r);
        }
        if (linuxSucceeded) {
            possible.push_back(byLinux);
            ++linuxSaved;
        }
        if (possible.empty()) possible.push_back(base);
        const Contents left = pairContents();
        EXPECT_NE(std::find(possible.begin(), possible.end(), left), possible.end())
            << "a.bmp holds " << (left.count("a.bmp") ? left.at("a.bmp").size() : 0) << " bytes, b.bmp "
            << (left.count("b.bmp") ? left.at("b.bmp").size() : 0);
        const ToolResult verified = run(linux_, {"verify", "x.tbl"});
        EXPECT_EQ(verified.status, 0) << verified.out << verified.err;
        expectNoFileOfASave();
    }
    // Not a count to reach: the rounds are only worth something where both saved.
    std::printf("the Windows build saved in %d rounds, the Linux build in %d\n", windowsSaved, linuxSaved);
}

}  // namespace
